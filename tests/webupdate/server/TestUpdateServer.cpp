/*
 * Runs a Python script as a child process and steers it with small HTTP requests to its plain
 * port. Start must succeed first, because the ports come from the JSON that the script prints once
 * it is ready. The setters post to control paths and take the answer "ok" as success, while the
 * log readers fetch the whole log at each call and filter it here. All calls block the calling
 * thread and need no running event loop.
 */
#include "tests/webupdate/server/TestUpdateServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>

namespace qvtest {

QByteArray TestUpdateServer::ScriptPath()
{
    return QByteArray(QV_SOURCE_DIR "/tests/webupdate/server/update_server.py");
}

bool TestUpdateServer::Start(const QString& root)
{
    // A second Start replaces the running server instead of leaving it behind.
    Stop();
    FProcess = std::make_unique<QProcess>();
    // The script's errors appear in the test's own output, while standard output stays free for
    // the READY line.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Certificates are made once per build tree and shared by all tests.
    const QString certs = QDir::cleanPath(QStringLiteral(QV_BIN_DIR "/../webupdate-certs"));
    // The system's interpreter starts quickest (no version-manager shims).
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    FProcess->start(python,
                    {QString::fromLocal8Bit(ScriptPath()), QStringLiteral("--root"), root, QStringLiteral("--certs"), certs});
    if (!FProcess->waitForStarted(10000))
        return false;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 30000) {
        // A wait without output is no failure as long as the process lives; only a server that has
        // ended stops the loop early.
        if (!FProcess->waitForReadyRead(1000) && FProcess->state() != QProcess::Running)
            return false;
        // Output is collected, as the line may come in pieces. It is parsed only once its line
        // break is there: the JSON starts 6 characters after the start of "READY " and ends before
        // the break.
        out += FProcess->readAllStandardOutput();
        const qsizetype at = out.indexOf("READY ");
        const qsizetype end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            FInfo = QJsonDocument::fromJson(out.mid(at + 6, end - at - 6)).object();
            return Port("http") > 0;
        }
    }
    return false;
}

void TestUpdateServer::Stop()
{
    if (!FProcess)
        return;
    if (FProcess->state() == QProcess::Running) {
        FProcess->closeWriteChannel(); // the server ends when its input closes
        if (!FProcess->waitForFinished(3000)) {
            FProcess->kill();
            FProcess->waitForFinished(3000);
        }
    }
    FProcess.reset();
}

QString TestUpdateServer::Base(const char* which) const
{
    // The scheme depends on the prefix alone, but the port is looked up by the full name, so
    // several names may share one scheme.
    const QString scheme = QByteArray(which).startsWith("https") ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(Port(which));
}

// Any failure gives an empty result, which can't be told from an empty body. The setters therefore
// compare with "ok".
QByteArray TestUpdateServer::Control(const QByteArray& method, const QByteArray& path, const QByteArray& body) const
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(Port("http")));
    if (!s.waitForConnected(5000))
        return QByteArray();
    // With "Connection: close" the end of the connection marks the end of the reply, so its length
    // need not be parsed.
    s.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
        reply += s.readAll();
    // Bytes that arrived together with the close are still buffered when the loop ends.
    reply += s.readAll();
    const qsizetype split = reply.indexOf("\r\n\r\n");
    // In "HTTP/1.1 200 OK" the status starts at position 9.
    if (!reply.startsWith("HTTP/1.") || split < 0 || reply.mid(9, 3) != "200")
        return QByteArray();
    return reply.mid(split + 4);
}

bool TestUpdateServer::SetInventory(const QByteArray& text)
{
    return Control("POST", "/_control/inventory", text) == "ok";
}

bool TestUpdateServer::SetFaults(const QByteArray& json)
{
    return Control("POST", "/_control/faults", json) == "ok";
}

bool TestUpdateServer::SetProxyAuth(const QString& user, const QString& password)
{
    QJsonObject o;
    // Without a user an empty object is sent, and the password is ignored.
    if (!user.isEmpty()) {
        o[QStringLiteral("user")] = user;
        o[QStringLiteral("password")] = password;
    }
    return Control("POST", "/_control/proxyauth", QJsonDocument(o).toJson(QJsonDocument::Compact)) == "ok";
}

bool TestUpdateServer::SetSubmit(const QJsonObject& setup)
{
    return Control("POST", "/_control/submit", QJsonDocument(setup).toJson(QJsonDocument::Compact)) == "ok";
}

QJsonArray TestUpdateServer::Posts(const QString& topic) const
{
    QJsonArray out;
    for (const QJsonValue& v : Requests(QStringLiteral("ClientSubmit.php")))
        if (topic.isEmpty() || v.toObject().value(QStringLiteral("topic")).toString() == topic)
            out.append(v);
    return out;
}

QList<QPair<QString, QString>> TestUpdateServer::Fields(const QJsonValue& post)
{
    // A list of pairs keeps the order of the fields and repeated names, which a map would lose.
    QList<QPair<QString, QString>> out;
    for (const QJsonValue& f : post.toObject().value(QStringLiteral("fields")).toArray())
        out.append({f.toArray().at(0).toString(), f.toArray().at(1).toString()});
    return out;
}

bool TestUpdateServer::Reset()
{
    return Control("POST", "/_control/reset") == "ok";
}

QJsonArray TestUpdateServer::Log() const
{
    return QJsonDocument::fromJson(Control("GET", "/_control/log")).array();
}

QJsonArray TestUpdateServer::Requests(const QString& script) const
{
    QJsonArray out;
    // The slash before the name makes the match whole: "Submit.php" does not find
    // "/ClientSubmit.php". Entries keep the log's order.
    for (const QJsonValue& v : Log())
        if (v.toObject().value(QStringLiteral("path")).toString().endsWith(QLatin1Char('/') + script))
            out.append(v);
    return out;
}

} // namespace qvtest
