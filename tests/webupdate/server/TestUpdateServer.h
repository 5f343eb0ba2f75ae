#pragma once
// Starts the stand-in update service (update_server.py) for a test and
// talks to its control interface over a plain socket of its own, so that
// the checks never go through the transfer under test.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <memory>

namespace qvtest {

class TestUpdateServer {
public:
    // Serves the files of root; false when it did not come up.
    bool Start(const QString& root);
    void Stop();
    ~TestUpdateServer() { Stop(); }

    bool Running() const { return FProcess && FProcess->state() == QProcess::Running; }
    int Port(const char* which) const { return FInfo.value(QLatin1String(which)).toInt(); }
    // "https://127.0.0.1:<port>/" of "https" or "https_other_ca" (the CA of
    // CAFile, another CA); "http" is the plain port the transfers refuse.
    QString Base(const char* which = "https") const;
    QString CAFile() const { return FInfo.value(QStringLiteral("ca")).toString(); }
    QString OtherCAFile() const { return FInfo.value(QStringLiteral("other_ca")).toString(); }

    bool SetInventory(const QByteArray& text);
    // A JSON list of faults, for example [{"kind":"cut","at":70000}].
    bool SetFaults(const QByteArray& json);
    bool SetProxyAuth(const QString& user, const QString& password);
    // The answers of the submission script (see update_server.py): the
    // features text, the assets by id and queued replies per topic.
    bool SetSubmit(const QJsonObject& setup);
    bool Reset();
    QJsonArray Log() const;
    // The requests of one script in the log.
    QJsonArray Requests(const QString& script) const;
    // The form posts seen, of one topic or all.
    QJsonArray Posts(const QString& topic = QString()) const;
    // The fields of a logged post as name/value pairs, in order.
    static QList<QPair<QString, QString>> Fields(const QJsonValue& post);

    static QByteArray ScriptPath();


private:
    QByteArray Control(const QByteArray& method, const QByteArray& path, const QByteArray& body = QByteArray()) const;

    std::unique_ptr<QProcess> FProcess;
    QJsonObject FInfo;
};

} // namespace qvtest
