// qv-update as a process of its own against the stand-in service: its
// output, its exit status and a download that resumes after the tool was
// killed.
#include "tests/webupdate/WebUpdateFixture.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

namespace {

// Runs the built tool as a child process, so these tests see just what a caller would: the exit
// status and the two output streams. The child inherits the environment that the sandbox's SetUp
// prepared, so the tool and the test use the same private settings and folders.
class UpdateTool : public WebUpdateFixture {
protected:
    // A crashed run is reported as -1, which a normal exit status (0 to 255) can't equal, so a
    // crash never passes for the status 1 of a handled failure.
    struct Run {
        int exit = -1;
        QByteArray out, err;
    };
    QStringList common(const char* base = "https") const
    {
        return {QStringLiteral("--service"), server->Base(base), QStringLiteral("--ca"), server->CAFile()};
    }
    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(QV_BIN_DIR "/qv-update"), args);
        Run r;
        if (!p.waitForFinished(30000))
            p.kill();
        r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    QString folder() const { return root.path() + QStringLiteral("/downloads"); }
    // Reads the first entry's key only, so it suits tests with a single download. The value comes
    // back as text, and callers convert it where they compare counts.
    static QString saved(const char* name)
    {
        return ReadRegString(0, QStringLiteral("WebUpdate\\update1"), QLatin1String(name));
    }
};

TEST_F(UpdateTool, QueryPrintsTheListedEntries)
{
    ASSERT_TRUE(server->SetInventory("update:1000:0123456789abcdef0123456789abcdef:5.2.1.31:Setup.run\r\n"
                                     "update:10:abc:5.2.1.29:Old.run\r\n"
                                     "help:20:fedcba:5.2.1.40:Menu.xml\r\nend\r\n"));
    const Run r = run(common() + QStringList{"query", "--version", "5.2.1.30"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("update\tSetup.run\t5.2.1.31\t1000\t0123456789abcdef0123456789abcdef\n"
                                "help\tMenu.xml\t5.2.1.40\t20\tfedcba\n"));
    const QJsonObject q = server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).last().toObject();
    EXPECT_EQ(q.value(QStringLiteral("query")).toObject().value(QStringLiteral("currentversion")),
              QStringLiteral("5.2.1.30"));
}

TEST_F(UpdateTool, AKilledDownloadResumesAtTheSavedCount)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup.run"), 300000);
    ASSERT_TRUE(server->SetInventory(
        QStringLiteral("update:300000:%1:5.2.1.31:Setup.run\r\nend\r\n").arg(md5Hex(content)).toLatin1()));
    // Four chunks are 131072 bytes and five would be 163840, so a stall at 150000 leaves the fifth
    // chunk incomplete. The 20 seconds outlast the 15 second polling below.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":150000,"seconds":20}])"));
    QProcess first;
    first.start(QStringLiteral(QV_BIN_DIR "/qv-update"),
                common() + QStringList{"download", "--version", "5.2.1.30", "--folder", folder()});
    ASSERT_TRUE(first.waitForStarted());
    // Four whole chunks come before the stall.
    QElapsedTimer t;
    t.start();
    // The tool writes its count from another process. Resetting the hives after each pause makes
    // the next read see the stored value and not one remembered here. If the count never arrives,
    // the loop ends after 15 seconds and the assertion below fails.
    while (saved("Received").toLongLong() < 4 * 32768 && t.elapsed() < 15000) {
        QThread::msleep(20);
        plat::RegistryHive::resetAll();
    }
    // The kill gives the tool no chance to tidy up, so the count must have been stored during the
    // transfer. Waiting for the end keeps the second run from overlapping the first.
    first.kill();
    first.waitForFinished();
    const qint64 kept = saved("Received").toLongLong();
    ASSERT_EQ(kept, 4 * 32768);

    const Run again = run(common() + QStringList{"download", "--version", "5.2.1.30", "--folder", folder()});
    EXPECT_EQ(again.exit, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QByteArray("Setup.run\n"));
    EXPECT_EQ(readAll(folder() + QStringLiteral("/Setup.run")), content);
    QList<qint64> offsets;
    for (const QJsonValue& v : server->Requests(QStringLiteral("SoftwareDownloadFile.php")))
        offsets << qint64(v.toObject().value(QStringLiteral("byteoffset")).toDouble());
    // Exactly two requests are expected: one from 0 and one from 131072. A second 0 would mean
    // that the tool threw the partial file away and began again.
    EXPECT_EQ(offsets, (QList<qint64>{0, kept}));
    plat::RegistryHive::resetAll();
    EXPECT_EQ(saved("Received"), QStringLiteral("300000"));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("1"));
}

TEST_F(UpdateTool, HttpsAndTheProxy)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup.run"), 40000);
    ASSERT_TRUE(server->SetInventory(
        QStringLiteral("update:40000:%1:5.2.1.31:Setup.run\r\nend\r\n").arg(md5Hex(content)).toLatin1()));
    // The list from common already holds --ca, so the tool must also accept the option given
    // twice.
    const Run r = run(common("https") + QStringList{"--ca", server->CAFile(), "--proxy",
                                                     QStringLiteral("http://127.0.0.1:%1").arg(server->Port("proxy")),
                                                     "download", "--version", "5.2.1.30", "--folder", folder()});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("Setup.run\n"));
    int tunnels = 0;
    for (const QJsonValue& v : server->Log())
        tunnels += v.toObject().value(QStringLiteral("proxy")).toString() == QLatin1String("CONNECT");
    // Each comparison adds 1 for a logged CONNECT. Two are expected, one for the query and one for
    // the download of the single file.
    EXPECT_EQ(tunnels, 2);
}

TEST_F(UpdateTool, FailuresEndWithOneLineAndStatusOne)
{
    // Only the first case is meant to meet this fault. The second ends at the certificate, and the
    // others are refused for their arguments.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"fail","status":500,"script":"query"}])"));
    struct Case {
        QStringList args;
        const char* message;
    } cases[] = {
        {common() + QStringList{"query", "--version", "5.2.1.30"}, "qv-update: the update service answered 500\n"},
        // A service whose certificate is not trusted (no --ca).
        {QStringList{"--service", server->Base("https"), "query", "--version", "5.2.1.30"},
         "qv-update: the update service did not answer\n"},
        {common() + QStringList{"query", "--version", "5.2.1.30", "--bogus"}, "qv-update: unknown argument \"--bogus\"\n"},
        {common() + QStringList{"download", "--version", "5.2.1.30"}, "qv-update: download needs --folder DIR\n"},
        {common() + QStringList{"--proxy", "ftp://x:1", "query", "--version", "1.1.1.1"},
         "qv-update: the proxy must be http://, socks5://, socks4:// or socks4a://HOST:PORT\n"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.exit, 1) << c.args.join(' ').toStdString();
        // Standard error is compared as a whole, so an extra line before or after the message
        // fails too.
        EXPECT_EQ(r.err, QByteArray(c.message)) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
