// build/bin/orlenby-update as a process of its own: background downloads
// that resume after a kill, installations that run only what was listed,
// the result codes the caller receives and the runs that end at once.
#include "tests/updatetool/UpdateToolFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace {

TEST_F(UpdateToolTest, ABackgroundRunDownloadsTheNewerVersionAndEndsWithoutACode)
{
    const QByteArray content = offerServed(QStringLiteral("Setup.run"), 100000);

    const Run r = run(callerArgs());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(queriedVersions(), QStringList{"5.2.0.30"});
    EXPECT_EQ(readAll(downloads() + QStringLiteral("/Setup.run")), content);
    // The pending state the install run reads.
    EXPECT_EQ(setting(QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("1"));
    EXPECT_EQ(setting(QStringLiteral("WebUpdDownCount")), QStringLiteral("1"));
    EXPECT_EQ(setting(QStringLiteral("Received"), QStringLiteral("update1")), QStringLiteral("100000"));
    EXPECT_EQ(setting(QStringLiteral("VersionNumber"), QStringLiteral("update1")), QStringLiteral("5.2.0.31"));
    // The tool's own log, at the stored level ("Detailed").
    EXPECT_TRUE(toolLog().contains(QStringLiteral(">> Params \"/version=5.2.0.30 /regkey=")));
}

TEST_F(UpdateToolTest, AKilledDownloadResumesAtTheSavedByteOffset)
{
    const QByteArray content = offerServed(QStringLiteral("Setup.run"), 300000);
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":150000,"seconds":20}])"));

    std::unique_ptr<QProcess> first = start(callerArgs());
    // Four whole chunks come before the stall.
    EXPECT_TRUE(waitFor([&] { return setting(QStringLiteral("Received"), QStringLiteral("update1")).toLongLong() >= 4 * 32768; },
                        15000));
    ::kill(pid_t(first->processId()), SIGKILL);
    first->waitForFinished(5000);
    ASSERT_EQ(setting(QStringLiteral("Received"), QStringLiteral("update1")), QString::number(4 * 32768));

    const Run again = run(callerArgs());
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exit, 0) << again.err.toStdString();
    const QJsonArray downloadsSeen = server->Requests(QStringLiteral("SoftwareDownloadFile.php"));
    ASSERT_GE(downloadsSeen.size(), 2);
    EXPECT_EQ(downloadsSeen.last().toObject().value(QStringLiteral("byteoffset")).toInt(), 4 * 32768);
    EXPECT_EQ(md5Hex(readAll(downloads() + QStringLiteral("/Setup.run"))), md5Hex(content));
    EXPECT_EQ(setting(QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("1"));
    EXPECT_TRUE(codes.empty());
}

TEST_F(UpdateToolTest, AnInstallRunDropsOlderEntriesFirstThenRunsTheMatchingInstaller)
{
    offer(QStringLiteral("Setup.run"), installerScript());
    ASSERT_TRUE(run(callerArgs()).finished);
    ASSERT_EQ(setting(QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("1"));

    // A complete download of a version the caller already runs.
    pendingDownload(2, QStringLiteral("Old.run"), "#!/bin/sh\nexit 0\n", QStringLiteral("5.2.0.29"));

    const Run r = run(callerArgs() << QStringLiteral("/perform=0"));
    ASSERT_TRUE(r.finished) << "the tool stayed open";
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    const QString ran = QString::fromLocal8Bit(readAll(marker()));
    EXPECT_TRUE(ran.startsWith(QStringLiteral("old-gone\n"))) << ran.toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("ran in ") + QDir(downloads()).canonicalPath())) << ran.toStdString();
    EXPECT_FALSE(QFileInfo::exists(downloads() + QStringLiteral("/Old.run")));
    EXPECT_EQ(setting(QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("WebUpdDownCount")), QStringLiteral("0"));
    EXPECT_TRUE(codes.empty());
}

TEST_F(UpdateToolTest, AnInstallerChangedAfterItsDownloadIsNotRun)
{
    offer(QStringLiteral("Setup.run"), installerScript());
    ASSERT_TRUE(run(callerArgs()).finished);
    // One byte changed, the size kept: only the digest can tell.
    const QString installer = downloads() + QStringLiteral("/Setup.run");
    QByteArray changed = readAll(installer);
    ASSERT_FALSE(changed.isEmpty());
    changed[changed.size() - 2] = changed[changed.size() - 2] == 'x' ? 'y' : 'x';
    ASSERT_TRUE(writeFile(installer, changed));

    std::unique_ptr<QProcess> tool = start(callerArgs() << QStringLiteral("/perform=0"));
    // The window stays open for the user; the log says why.
    EXPECT_TRUE(endedOrLeftWaiting(*tool, QStringLiteral("Setup.run does not match its listed digest")))
        << toolLog().toStdString();
    EXPECT_EQ(tool->state(), QProcess::Running);
    EXPECT_TRUE(toolLog().contains(QStringLiteral("Setup.run does not match its listed digest")));
    tool->kill();
    tool->waitForFinished(5000);
    EXPECT_FALSE(QFileInfo::exists(marker()));
    EXPECT_EQ(setting(QStringLiteral("WebUpdDownCount")), QStringLiteral("1"));
    EXPECT_TRUE(codes.empty());
}

TEST_F(UpdateToolTest, AnInstallerCountsAsStartedWhenItDidNotFailWithinTheWait)
{
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("InstallerWaitMs"), QStringLiteral("400"));
    const struct {
        const char* name;
        QByteArray script;
        bool started;
    } cases[] = {
        {"still running after the wait", "#!/bin/sh\nsleep 3\n", true},
        {"ended well within it", "#!/bin/sh\nexit 0\n", true},
        {"failed within it", "#!/bin/sh\nexit 3\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pendingDownload(1, QStringLiteral("Setup.run"), c.script, QStringLiteral("5.2.0.31"));
        std::unique_ptr<QProcess> tool = start(callerArgs() << QStringLiteral("/perform=1"));
        // A failed installer leaves the window open: the flag is the sign.
        EXPECT_TRUE(endedOrLeftWaiting(*tool, QStringLiteral("Setup.run failed")));
        EXPECT_EQ(tool->state() == QProcess::NotRunning, c.started);
        EXPECT_EQ(setting(QStringLiteral("WebUpdReadyAndWaiting")), c.started ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(setting(QStringLiteral("WebUpdDownCount")), c.started ? QStringLiteral("0") : QStringLiteral("1"));
        tool->kill();
        tool->waitForFinished(5000);
        QFile::remove(root.path() + QStringLiteral("/user/Orlenby Update Error.log"));
    }
    EXPECT_TRUE(codes.empty());
}

TEST_F(UpdateToolTest, ResultCodesAndRunsThatEndAtOnce)
{
    // A download folder that cannot be made: its parent is a file, and so
    // is the fallback's.
    ASSERT_TRUE(writeFile(root.path() + QStringLiteral("/blocker"), "x"));
    QProcessEnvironment blocked = QProcessEnvironment::systemEnvironment();
    blocked.insert(QStringLiteral("QV_USER_DIR"), root.path() + QStringLiteral("/blocker/user"));
    blocked.insert(QStringLiteral("XDG_CACHE_HOME"), root.path() + QStringLiteral("/blocker/cache"));

    struct Case {
        const char* name;
        QStringList args;
        QProcessEnvironment env;
        std::vector<uint16_t> codes;
        QStringList queried; // versions the service was asked about
    } cases[] = {
        {"install asked for with nothing waiting", callerArgs() << QStringLiteral("/perform=1"), {}, {0xF004}, {}},
        {"no download folder", callerArgs(), blocked, {0xF002}, {}},
        {"'/perform' without '=' names no argument", callerArgs() << QStringLiteral("/perform"), {}, {}, {}},
        {"an unknown argument, before the caller is looked for",
         {QStringLiteral("/title=Quibrel Vextane - Advanced"), QStringLiteral("show")}, {}, {}, {}},
        {"names ignore case", {QStringLiteral("/Version=5.2"), QStringLiteral("/REGKEY=") + regKey}, {}, {}, {"5.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->Reset());
        codes.clear();
        const Run r = run(c.args, c.env, 20000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(queriedVersions(), c.queried);
    }
}

// The tool looked for beside another program's files: a link to it in a
// folder of its own.
class CallingProgram : public UpdateToolTest {
protected:
    QString toolIn(const QString& folder)
    {
        QDir().mkpath(folder);
        const QString linked = folder + QStringLiteral("/orlenby-update");
        if (::link(QFile::encodeName(toolProgram()).constData(), QFile::encodeName(linked).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(toolProgram(), linked));
        }
        return linked;
    }
};

TEST_F(CallingProgram, WithoutASettingsKeyTheProgramBesideTheToolIsTheCaller)
{
    ASSERT_TRUE(server->SetInventory("end\r\n"));
    const QStringList args{QStringLiteral("/version=5.2.0.30"), QStringLiteral("/title=Quibrel Vextane - Advanced")};

    const Run alone = run(args, {}, 20000, toolIn(root.path() + QStringLiteral("/alone")));
    ASSERT_TRUE(alone.finished);
    EXPECT_TRUE(alone.err.contains("Update failed: Unable to determine software version")) << alone.err.toStdString();
    EXPECT_TRUE(codes.empty()); // the caller is looked for only later
    EXPECT_TRUE(queriedVersions().isEmpty());

    const QString beside = root.path() + QStringLiteral("/installed");
    ASSERT_TRUE(writeFile(beside + QStringLiteral("/quibrel-vextane"), "#!/bin/sh\n"));
    // The program's own folders, as the program names them: no per-user
    // folder given, so the tool's come from the product it found.
    QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    own.remove(QStringLiteral("QV_USER_DIR"));
    const Run found = run(args, own, 20000, toolIn(beside));
    ASSERT_TRUE(found.finished);
    EXPECT_EQ(found.exit, 0) << found.err.toStdString();
    // Settings key "Software\Orlenby\Quibrel Vextane Software" (where the
    // service address is) and the program's product name.
    const QJsonArray q = server->Requests(QStringLiteral("SoftwareUpdateQuery.php"));
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0].toObject().value(QStringLiteral("query")).toObject().value(QStringLiteral("version")).toString(),
              QStringLiteral("Quibrel Vextane"));
    const QString shared = root.path() + QStringLiteral("/shared/");
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("Quibrel Vextane Software/Updates")).isDir());
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("Quibrel Vextane Software Software")));
}

TEST_F(UpdateToolTest, ASecondStartEndsAtOnce)
{
    offerServed(QStringLiteral("Setup.run"), 200000);
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":40000,"seconds":20,"times":3}])"));
    std::unique_ptr<QProcess> first = start(callerArgs());
    ASSERT_TRUE(waitFor([] { return plat::InstanceRunning(kUpdateToolWindowClass, 100); }, 10000));
    // The window can show before the first has queried (slow builds): a later
    // query would be counted against the second.
    ASSERT_TRUE(waitFor([&] { return queriedVersions().size() == 1; }, 10000));

    const Run second = run(callerArgs(), {}, 10000);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exit, 0);
    EXPECT_EQ(queriedVersions().size(), 1); // the first one's only
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished(5000);
}

} // namespace

namespace {

// The labelling program asks a running tool whether it is busy and may ask
// it to close (before an installation or at its shut-down).
TEST_F(UpdateToolTest, ARunningToolAnswersBusyAndClosesWhenAsked)
{
    offerServed(QStringLiteral("Setup.run"), 300000);
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":150000,"seconds":20}])"));
    std::unique_ptr<QProcess> tool = start(callerArgs());
    ASSERT_TRUE(waitFor([] { return plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); }, 10000));
    auto ask = [](plat::InstanceRequest r) {
        return plat::SendRequest(QStringLiteral("TFrmUpdate"), r, 2000);
    };
    EXPECT_EQ(ask(plat::InstanceRequest::IsBusy), plat::HandOverResult::Delivered);
    EXPECT_EQ(ask(plat::InstanceRequest::CloseWindow), plat::HandOverResult::Delivered);
    EXPECT_TRUE(tool->waitForFinished(15000));
    EXPECT_EQ(ask(plat::InstanceRequest::IsBusy), plat::HandOverResult::NoInstance);
}

} // namespace
