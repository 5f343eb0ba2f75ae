#pragma once
// The LinkWare Live stand-in service (lwserver.py) for the client's tests:
// certificates from CAs made here with openssl, one server process per test
// process (started on first use, stopped after the last test), its request
// log read with Qt's own JSON reader.
#include "linkware/classLinkwareLiveAPI.h"
#include "tests/foundation/SettingsFixture.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

class LinkwareTestServer {
public:
    static LinkwareTestServer& instance();
    static void stop();

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Host and port of the server with a certificate for 127.0.0.1 and
    // localhost from the test CA.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_ports.value(0)); }
    int port() const { return m_ports.value(0); }
    // A certificate of the test CA for another host name.
    int wrongNamePort() const { return m_ports.value(1); }
    // A certificate for 127.0.0.1 from another CA.
    int otherCaPort() const { return m_ports.value(2); }
    QString caFile() const { return m_tls + QStringLiteral("/ca.pem"); }
    QString dir() const { return m_dir->path(); }

    static constexpr const char* AccountUser = "orlenbyapi-0a1b2c3d4e5f";
    static constexpr const char* AccountPassword = "9f8e-7d6c5b4a3f2e";

    // Every request since the last clearLog, oldest first.
    QList<QJsonObject> requests() const;
    QByteArray rawLog() const;
    void clearLog();
    void setControl(const QByteArray& json);
    void clearControl() { setControl("{}"); }

private:
    LinkwareTestServer();
    ~LinkwareTestServer();
    bool run(const QStringList& opensslArgs);
    bool makeCertificates();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tls; // certificates, shared by the suite's processes
    std::unique_ptr<QProcess> m_process;
    QList<int> m_ports;
    QString m_error;
};

// Personas and users of the stand-in service.
namespace lwdata {
inline const QString AliceUser = QStringLiteral("alice");
inline const QString AlicePassword = QStringLiteral("correct horse");
inline const QString AcmeId = QStringLiteral("p-100");
inline const QString AcmeToken = QStringLiteral("tok-ACME-7f3a9c1e5b");
inline const QString BetaId = QStringLiteral("p-200");
inline const QString BetaToken = QStringLiteral("tok-BETA-2d8e4f6a0c");
inline const QString UserToken = QStringLiteral("tok-USER-alice");
} // namespace lwdata

// Cable IDs as a compact answer gives them: name and status.
std::unique_ptr<TLinkwareLabels> MakeCableIds(const std::vector<std::pair<QString, int>>& items);

// Settings of its own per test, the client pointed at the stand-in service.
class LinkwareServerFixture : public SettingsFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    LinkwareTestServer& server() { return LinkwareTestServer::instance(); }
    // Requests logged for a path (exact), in order.
    QList<QJsonObject> requestsTo(const QString& path) const;
};
