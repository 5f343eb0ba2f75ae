/*
 * Runs one lwserver.py process for the test program and gives the tests a fixture that points the
 * client at it. The first call to instance() creates the certificates with openssl, starts the
 * server and reads its ports from standard output. From then on the two processes share files in a
 * temporary folder: control.json carries settings to the server and requests.log carries requests
 * back. A failed start is kept as an error text, which the fixture asserts on before it touches
 * the client.
 */
#include "tests/linkware/LinkwareTestSupport.h"

#include "linkware/classLinkwareLiveAPI.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// A plain pointer rather than a static object, so that stop() decides when the QProcess is
// destroyed instead of leaving it to static destruction after main.
LinkwareTestServer* g_server = nullptr;

// Stops the server after the last test, while the application still runs.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { LinkwareTestServer::stop(); }
};

// GoogleTest takes ownership of the environment. The variable exists so that registration happens
// during static initialisation, before the tests are run.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

} // namespace

LinkwareTestServer& LinkwareTestServer::instance()
{
    // A server that failed to start is stored too, so later callers see the same error instead of
    // waiting for another start.
    if (!g_server)
        g_server = new LinkwareTestServer;
    return *g_server;
}

void LinkwareTestServer::stop()
{
    // Deleting null is harmless, so this also works when no test used the server. Resetting the
    // pointer lets a later instance() start a new one.
    delete g_server;
    g_server = nullptr;
}

bool LinkwareTestServer::run(const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(m_tls);
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished is also false when openssl could not be started at all, so a missing program
    // ends up here as well, with an empty error output.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2").arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool LinkwareTestServer::makeCertificates()
{
    // Every test runs in a process of its own: the certificates are made
    // once per build tree (under a lock) and renewed after a week.
    m_tls = QStringLiteral(QV_BIN_DIR "/../linkware-tls");
    QDir().mkpath(m_tls);
    // The lock is held until the function returns, on whichever path. A second process waits here
    // up to 60 seconds and then normally finds the finished set.
    QLockFile lock(m_tls + QStringLiteral("/.lock"));
    lock.setStaleLockTime(60000);
    if (!lock.tryLock(60000)) {
        m_error = QStringLiteral("certificate folder is locked");
        return false;
    }
    // The marker is written last, after the five certificates succeeded, so its presence means a
    // whole set and its modification time is the set's age.
    const QFileInfo done(m_tls + QStringLiteral("/complete"));
    if (done.exists() && done.lastModified().daysTo(QDateTime::currentDateTime()) < 7)
        return true;
    // Removed before anything is rewritten: if this run is interrupted, the next one finds no
    // marker and starts over instead of using a half-made mix.
    QFile::remove(done.filePath());

    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(m_tls + '/' + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // With -nodes the private keys are stored unencrypted, so nothing has to answer a passphrase
    // prompt.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    auto ca = [&](const QString& name) {
        return run(QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "30", "-subj",
                                 "/CN=" + name + " test CA"});
    };
    // Three steps joined by &&: write the extension file, create key and request, sign with the
    // named CA. The subject alternative name must come from the extension file, because the
    // request made here does not contain it. The millisecond clock serves as serial number.
    auto leaf = [&](const QString& name, const QString& caName, const QString& san) {
        return write(name + ".ext", "subjectAltName=" + san.toLatin1()
                                        + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature"
                                          "\nextendedKeyUsage=serverAuth\n")
            && run(QStringList{"req"} + ec
                   + QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name})
            && run({"x509", "-req", "-in", name + ".csr", "-CA", caName + ".pem", "-CAkey", caName + ".key",
                    "-set_serial", QString::number(QDateTime::currentMSecsSinceEpoch()), "-days", "30", "-out",
                    name + ".pem", "-extfile", name + ".ext"});
    };
    // Both CAs come first because the leaves are signed with their keys. The first failure stops
    // the chain and leaves its message in m_error.
    const bool ok = ca("ca") && ca("otherca") && leaf("server", "ca", "IP:127.0.0.1,DNS:localhost")
        && leaf("wrongname", "ca", "DNS:wrong.example")
        && leaf("othercaserver", "otherca", "IP:127.0.0.1,DNS:localhost");
    return ok && write("complete", "");
}

LinkwareTestServer::LinkwareTestServer()
{
    const QString sandbox = qEnvironmentVariable("QV_TEST_SANDBOX", QDir::tempPath());
    m_dir = std::make_unique<QTemporaryDir>(sandbox + QStringLiteral("/linkware-server-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!makeCertificates())
        return;
    clearControl();
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_dir->path());
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    const QString d = m_tls + '/';
    // Debian's interpreter: a version manager's shim costs a second a start.
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // The order of the --serve pairs matters: host() and port() read the first reported port,
    // wrongNamePort() the second and otherCaPort() the third.
    m_process->start(python,
                     {QStringLiteral(QV_SOURCE_DIR "/tests/linkware/lwserver.py"), "--dir", m_dir->path(),
                      "--account", QString::fromLatin1(AccountUser) + ':' + QString::fromLatin1(AccountPassword),
                      "--serve", d + "server.pem:" + d + "server.key", "--serve", d + "wrongname.pem:" + d + "wrongname.key",
                      "--serve", d + "othercaserver.pem:" + d + "othercaserver.key"});
    QByteArray line;
    // Output may arrive in pieces, so they are collected up to the first line end. The loop also
    // ends when the process exits or stays silent for 20 seconds; the prefix check then reports
    // the failure.
    while (!line.contains('\n') && m_process->waitForReadyRead(20000))
        line += m_process->readAllStandardOutput();
    if (!line.startsWith("PORTS ")) {
        m_error = QStringLiteral("server did not start: %1 %2")
                      .arg(QString::fromLocal8Bit(line), QString::fromLocal8Bit(m_process->readAllStandardError()));
        return;
    }
    // "PORTS " is six characters long, so "PORTS 5001 5002 5003" gives the list 5001, 5002, 5003.
    for (const QByteArray& p : line.trimmed().mid(6).split(' '))
        m_ports << p.toInt();
}

LinkwareTestServer::~LinkwareTestServer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Closing standard input comes first as the request to end; the process is killed only if
        // it is still running after three seconds.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

QByteArray LinkwareTestServer::rawLog() const
{
    // A missing log reads as empty, which is the state right after clearLog().
    QFile f(m_dir->path() + QStringLiteral("/requests.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QJsonObject> LinkwareTestServer::requests() const
{
    QList<QJsonObject> out;
    // The log holds one JSON object per line. A line that does not parse still counts, as an empty
    // object.
    for (const QByteArray& line : rawLog().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

void LinkwareTestServer::clearLog()
{
    QFile::remove(m_dir->path() + QStringLiteral("/requests.log"));
}

void LinkwareTestServer::setControl(const QByteArray& json)
{
    // QSaveFile writes to a temporary file and renames it on commit, so the server cannot read a
    // half-written control file.
    QSaveFile f(m_dir->path() + QStringLiteral("/control.json"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(json);
        f.commit();
    }
}

void LinkwareServerFixture::SetUp()
{
    SettingsFixture::SetUp();
    // A failed ASSERT leaves SetUp at once and GoogleTest skips the test body, so no test runs
    // against a server that is not there.
    ASSERT_TRUE(server().ok()) << server().error().toStdString();
    SetLinkwareApiHost(server().host());
    SetLinkwareCAFile(server().caFile());
    SetLinkwareApiAccount(QString::fromLatin1(LinkwareTestServer::AccountUser),
                          QString::fromLatin1(LinkwareTestServer::AccountPassword));
    server().clearLog();
    server().clearControl();
    // The project cache is static and would otherwise carry lists over from an earlier test in the
    // same process.
    TLinkwareCache::InvalidateCache(true);
}

void LinkwareServerFixture::TearDown()
{
    server().clearControl();
    SettingsFixture::TearDown();
}

QList<QJsonObject> LinkwareServerFixture::requestsTo(const QString& path) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : LinkwareTestServer::instance().requests())
        if (r.value("path").toString() == path)
            out << r;
    return out;
}

std::unique_ptr<TLinkwareLabels> MakeCableIds(const std::vector<std::pair<QString, int>>& items)
{
    plat::JsonArray a;
    for (const auto& [name, status] : items) {
        plat::JsonObject& o = a.addObject();
        o.add("name", name);
        o.add("status", status);
    }
    plat::JsonObject answer;
    answer.add("items", a);
    auto list = std::make_unique<TLinkwareLabels>();
    // Set before loading, because the records carry a status as in the compact answer.
    list->Expanded = true;
    list->LoadFromResponse(answer);
    return list;
}
