// The update tool's launch and result codes against a stand-in tool: this
// executable's child entry behind a script named like the tool, which records
// its arguments, listens as the tool's endpoint and sends a result code.
#include "foundation/Features.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegistryPlus.h"
#include "foundation/regutils.h"
#include "platform/ipc/LocalInstance.h"
#include "platform/rtl/DateTime.h"
#include "shell/UpdateCheck.h"
#include "webupdate/UpdateObj.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace shelltest;

// Drives the main window's update check against a real child process and then reads back what that
// process was given. The fixture writes the script, points the hooks at its folder and passes the
// child its orders in QV_STANDIN_* environment variables, so a test sets these before it triggers
// a launch. The child appends its arguments to a record file that calls() parses, while the
// WebUpdate registry values decide whether a start-up check is due. Prompts, terminations and
// hWndUpdate show the window's side. One plain test outside the fixture covers the move of a
// distributor's folder, registry key and INI.
QV_CHILD_ENTRY(UpdateToolStandIn, "Shell.UpdateToolStandIn")
{
    // Comes before any endpoint is opened: the child takes the runtime folder the fixture saved
    // from the test process, so both look for each other's named endpoints in the same place.
    qputenv("XDG_RUNTIME_DIR", qgetenv("QV_STANDIN_RUNTIME"));
    // Drops the executable's path and the --qv-child switch the script adds, which leaves just
    // what the launcher passed.
    const QStringList args = QCoreApplication::arguments().mid(2);
    QFile record(qEnvironmentVariable("QV_STANDIN_RECORD"));
    if (record.open(QIODevice::Append)) {
        // One line per launch, the arguments parted by 0x1F, so spaces and quotes in a caption
        // survive the round trip. Append mode keeps the earlier launches of the same test.
        record.write((args.join(QChar(0x1F)) + QLatin1Char('\n')).toUtf8());
        record.close();
    }
    // The launch is already recorded, but no endpoint ever opens, so the launcher sees a tool that
    // started and never came up.
    if (qEnvironmentVariableIsSet("QV_STANDIN_NEVER_UP"))
        return 0;
    plat::InstanceServer endpoint;
    if (!endpoint.Listen(QStringLiteral("TfrmUpdate"), [](const QStringList&) { return false; }))
        return 1;
    const bool busy = qEnvironmentVariableIsSet("QV_STANDIN_BUSY");
    // CloseWindow is always accepted; other requests are accepted only by a busy tool. The quit is
    // queued so that the handler can return its answer before the event loop ends.
    endpoint.SetRequestHandler([busy](plat::InstanceRequest r) {
        if (r == plat::InstanceRequest::CloseWindow)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return r == plat::InstanceRequest::CloseWindow || busy;
    });
    if (qEnvironmentVariableIsSet("QV_STANDIN_CODE")) {
        // Base 0 lets a test write the code as decimal or with a 0x prefix.
        const auto code = uint16_t(qEnvironmentVariable("QV_STANDIN_CODE").toUInt(nullptr, 0));
        QTimer::singleShot(100, [code] { plat::SendResultCode(QStringLiteral("TformMain"), code, 2000); });
    }
    // An unset life counts as 0, so the child lasts at least 300 ms and the code timer at 100 ms
    // fires first. A life of 200 ends it after 500 ms.
    QTimer::singleShot(qEnvironmentVariableIntValue("QV_STANDIN_LIFE_MS") + 300, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

namespace {

// Gives each test a fresh tool folder, hooks back at their defaults and registry values under
// which no start-up check is due; a test then changes just what it is about.
class UpdateCheckTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFeatures({swWebUpdateMenu}, fmAdd);
        // The update tool's side: the embedded switch (on by default) off.
        SetFeatures({swWebUpdate}, fmRemove);
        ASSERT_TRUE(folder.isValid());
        const QString script = folder.filePath(GetUpdateToolFileName());
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // exec puts the child in the shell's place, and the quoted "$@" hands on each argument
        // whole, whatever spaces or quotes it holds.
        f.write(QStringLiteral("#!/bin/sh\nexec '%1' --qv-child=Shell.UpdateToolStandIn \"$@\"\n")
                    .arg(QCoreApplication::applicationFilePath())
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("QV_STANDIN_RUNTIME", qgetenv("XDG_RUNTIME_DIR"));
        qputenv("QV_STANDIN_RECORD", folder.filePath(QStringLiteral("calls")).toLocal8Bit());
        // The environment outlives a test, so orders left by an earlier one would otherwise reach
        // this test's child.
        for (const char* v : {"QV_STANDIN_NEVER_UP", "QV_STANDIN_BUSY", "QV_STANDIN_CODE", "QV_STANDIN_LIFE_MS"})
            qunsetenv(v);
        UpdateCheckHooks() = TUpdateCheckHooks();
        UpdateCheckHooks().ToolFolder = [this] { return folder.path(); };
        // Counts the request to end the program instead of carrying it out, which would take the
        // test run down with it.
        UpdateCheckHooks().Terminate = [this] { ++terminated; };
        UpdateCheckHooks().ToolWaitMs = 5000;
        InstallUpdateCheck(*main);
        // Nothing due unless a test says so.
        setWebUpdate("WebUpdDownCount", "0");
        // The last check is stored as a whole day number; today's number together with a down
        // count of 0 means not due.
        setWebUpdate("WebUpdLastCheck", QString::number(int(plat::Date())));
        setWebUpdate("WebUpdReadyAndWaiting", "0");
    }
    void TearDown() override
    {
        // Let a tool that is still up go before the next test.
        plat::SendRequest(QStringLiteral("TfrmUpdate"), plat::InstanceRequest::CloseWindow, 500);
        WaitFor([] { return !plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); }, 3000);
        // The hooks' lambdas hold this fixture, so they are dropped before it goes.
        UpdateCheckHooks() = TUpdateCheckHooks();
        ShellTest::TearDown();
    }
    static void setWebUpdate(const char* name, const QString& value)
    {
        WriteRegString(0, QStringLiteral("WebUpdate"), QString::fromLatin1(name), value);
    }
    static QString webUpdate(const char* name) { return ReadRegString(0, QStringLiteral("WebUpdate"), QString::fromLatin1(name)); }
    // Empty when the record file does not exist, which is how a test sees that no tool was
    // launched. The newline after the last record yields an empty piece, which is skipped.
    QList<QStringList> calls() const
    {
        QFile f(folder.filePath(QStringLiteral("calls")));
        QList<QStringList> out;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QString::fromUtf8(line).split(QChar(0x1F));
        return out;
    }

    QTemporaryDir folder;
    int terminated = 0;
};

TEST_F(UpdateCheckTest, TheToolGetsOneArgumentPerParameterWhateverTheCaption)
{
    // A caption that would add a parameter to a quoted command line.
    main->setWindowTitle(QStringLiteral("Job \" /perform=1 \"x"));
    // Built before the launch so that the same list can be compared with what the child really
    // received.
    QStringList params = BuildUpdateToolParams(main->windowTitle());
    ASSERT_EQ(params.size(), 6);
    const QStringList names{"/version=", "/from=", "/title=", "/regkey=", "/product=", "/oem="};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(params[i].startsWith(names[i])) << params[i].toStdString();
    EXPECT_EQ(params[2], QStringLiteral("/title=Job \" /perform=1 \"x"));
    EXPECT_EQ(params[3], QStringLiteral("/regkey=") + ProductInfo().BaseRegKey);
    EXPECT_EQ(BuildUpdateToolParams(QString(), true).last(), QStringLiteral("/perform=1"));

    qputenv("QV_STANDIN_LIFE_MS", "200");
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    // Needs no wait of its own: the child writes its record before it listens, and the launch
    // waits for the tool to come up.
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls().first(), params);
    EXPECT_NE(main->hWndUpdate, 0);
}

TEST_F(UpdateCheckTest, ToolFileNamesFollowTheBrand)
{
    // Several brands share one file name, and oemOther gets the same name as oemQz.
    const std::pair<TOEMVersion, const char*> table[] = {{oemQz, "orlenby-update"},
                                                          {oemQzLaser, "orlenby-update"},
                                                          {oemTormaque, "dravonel-update"},
                                                          {oemVandrel, "vandrel-labeling-update"},
                                                          {oemQuessor, "merrowin-pro-update"},
                                                          {oemOther, "orlenby-update"}};
    for (const auto& [brand, name] : table)
        EXPECT_EQ(GetUpdateToolFileName(brand), QString::fromLatin1(name));
}

TEST_F(UpdateCheckTest, ResultCodesShowTheirMessages)
{
    // Codes travel as unsigned 16-bit values but are shown as signed ones: 0xF006 is 61446, and
    // 61446 - 65536 gives the -4090 in its message, while 0x7FFF stays 32767. Code 0 is silent for
    // a start-up check and announced otherwise.
    struct Case {
        uint16_t code;
        bool startup;
        const char* prompt; // empty: nothing shown
    } const cases[] = {
        {0, true, ""},
        {0, false, "No updates available at this time"},
        {2, false, "Update tool configuration complete"},
        {0xF001, false, "Download folder not specified"},
        {0xF002, false, "Download folder missing"},
        {0xF003, false, "Software version not specified on calling"},
        {0xF004, false, "Cannot perform update - no update available"},
        {0xF005, false, "Cannot perform update - error in server response"},
        {0xF006, false, "Unknown response code -4090 from Update tool"},
        {0xF007, false, "Cannot perform update - download not yet completed"},
        {0x7FFF, false, "Unknown response code 32767 from Update tool"},
    };
    for (const Case& c : cases) {
        prompts.clear();
        main->m_bStartup = c.startup;
        main->UpdateCallback(c.code);
        // Compares the whole list, so a second prompt for the same code fails as well as a wrong
        // one.
        EXPECT_EQ(prompts, c.prompt[0] ? QStringList{c.prompt} : QStringList{}) << c.code;
    }
    EXPECT_EQ(UpdateResultMessage(int16_t(0xF006), false).Header, QStringLiteral("Web Update Error"));
}

TEST_F(UpdateCheckTest, CodesArriveFromTheToolOverTheEndpoint)
{
    plat::InstanceServer endpoint;
    // The test itself listens under the main window's name, and does so before the launch, because
    // the child sends its code 100 ms after setting itself up.
    ASSERT_TRUE(endpoint.Listen(QStringLiteral("TformMain"), [](const QStringList&) { return true; }));
    endpoint.SetCodeHandler([this](uint16_t code) {
        main->UpdateCallback(code);
        return true;
    });
    qputenv("QV_STANDIN_CODE", "0");
    qputenv("QV_STANDIN_LIFE_MS", "500");
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    EXPECT_TRUE(WaitFor([this] { return prompts.contains(QStringLiteral("No updates available at this time")); }));
}

TEST_F(UpdateCheckTest, TheDueRuleHoldsBackOnlyTheStartupCheck)
{
    qputenv("QV_STANDIN_LIFE_MS", "0");
    // Nothing is due, so no tool starts, yet the call still marks the check as a start-up one.
    CheckForUpdate(*main, updCheckStartup);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(main->m_bStartup);
    // A pending download makes it due; so does a day gone by.
    setWebUpdate("WebUpdDownCount", "1");
    CheckForUpdate(*main, updCheckStartup);
    EXPECT_EQ(calls().size(), 1);
    setWebUpdate("WebUpdDownCount", "0");
    setWebUpdate("WebUpdLastCheck", QString::number(int(plat::Date()) - 1));
    // The first child lives about 300 ms; the next check must not find it still answering.
    WaitFor([] { return !plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); });
    // Cleared by hand so that the next check does not take the finished tool for one still open.
    main->hWndUpdate = 0;
    CheckForUpdate(*main, updCheckStartup);
    EXPECT_EQ(calls().size(), 2);
    // Back to not due, so the third launch can come only from the user's request passing over the
    // rule.
    setWebUpdate("WebUpdLastCheck", QString::number(int(plat::Date())));
    WaitFor([] { return !plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); });
    main->hWndUpdate = 0;
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    EXPECT_EQ(calls().size(), 3);
    // The start-up checks tell the tool so (it says nothing when they fail);
    // the one the user asked for does not.
    EXPECT_EQ(calls()[0].last(), QStringLiteral("/startup=1"));
    EXPECT_EQ(calls()[1].last(), QStringLiteral("/startup=1"));
    EXPECT_FALSE(calls()[2].contains(QStringLiteral("/startup=1")));
    EXPECT_FALSE(main->m_bStartup);
    EXPECT_FALSE(main->fInWebUpdate);
}

TEST_F(UpdateCheckTest, ABusyToolIsNotStartedAgainAndAMissingOneIsReported)
{
    qputenv("QV_STANDIN_BUSY", "1");
    // Keeps the child up for about 3.3 s, long enough to answer the second request as busy.
    qputenv("QV_STANDIN_LIFE_MS", "3000");
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    ASSERT_EQ(calls().size(), 1);
    prompts.clear();
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(prompts, QStringList{"Please wait for the current update process to complete"});
    // Ends the busy child at once instead of waiting out its life, so the next part starts with no
    // tool running.
    plat::SendRequest(QStringLiteral("TfrmUpdate"), plat::InstanceRequest::CloseWindow, 500);
    WaitFor([] { return !plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); });

    // Takes effect although QV_STANDIN_BUSY is still set, since the child returns before it reads
    // that one.
    qputenv("QV_STANDIN_NEVER_UP", "1");
    // The endpoint will never appear, so the full wait is spent; a short one keeps the test quick.
    UpdateCheckHooks().ToolWaitMs = 600;
    prompts.clear();
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    EXPECT_EQ(prompts, QStringList{"Unable to start Update process"});
    EXPECT_EQ(main->hWndUpdate, 0);
}

TEST_F(UpdateCheckTest, AWaitingUpdateIsInstalledOrLeftForLater)
{
    bool queryOk = true;
    // A null result stands for a failed query. Otherwise the update has received 10 of 10, a
    // finished download.
    UpdateCheckHooks().QueryWaitingUpdate = [&queryOk]() -> std::unique_ptr<TUpdateObject> {
        if (!queryOk)
            return nullptr;
        auto upd = std::make_unique<TUpdateSoftware>();
        upd->SetSize(10);
        upd->SetReceived(10);
        return upd;
    };
    qputenv("QV_STANDIN_LIFE_MS", "0");
    // "&Ignore and update later": the flag stays, nothing starts.
    setWebUpdate("WebUpdReadyAndWaiting", "1");
    // Answers are button numbers counted from 1.
    answers << 2; // the second button
    prompts.clear();
    CheckForUpdate(*main, updCheckStartup);
    EXPECT_EQ(prompts, QStringList{"A software update has been downloaded and is ready to install."});
    EXPECT_EQ(webUpdate("WebUpdReadyAndWaiting"), QStringLiteral("1"));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(terminated, 0);

    // "&Update Now": the tool starts to install and the program ends.
    answers << 1;
    main->bClosing = true; // the shut-down questions already ran
    CheckForUpdate(*main, updCheckStartup);
    // Stops the test here when nothing was launched, as first() needs a non-empty list.
    ASSERT_FALSE(calls().isEmpty());
    EXPECT_EQ(calls().first().last(), QStringLiteral("/perform=1"));
    EXPECT_EQ(webUpdate("WebUpdReadyAndWaiting"), QStringLiteral("0"));
    EXPECT_EQ(terminated, 1);

    // A failed query clears the flag silently.
    queryOk = false;
    // Set again because the installation just cleared it; otherwise the silent clearing could not
    // be seen.
    setWebUpdate("WebUpdReadyAndWaiting", "1");
    prompts.clear();
    CheckForUpdate(*main, updCheckStartup);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(webUpdate("WebUpdReadyAndWaiting"), QStringLiteral("0"));
}

TEST(DistributorMigrationTest, FolderKeyAndIniMoveToTheProductsNames)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    qputenv("QV_SHARED_DATA_DIR", data.path().toLocal8Bit());
    // The folder found earlier is cached, so the new environment value counts only after this
    // reset; the end of the test undoes both in the same order.
    ResetDataFolderCache();
    const QString product = ProductInfo().ProductTitle;
    QDir d(data.path());
    ASSERT_TRUE(d.mkpath("Kavoth Labeling Software/Jobs/Old"));
    ASSERT_TRUE(d.mkpath(product + "/Jobs"));
    ASSERT_TRUE(d.mkpath("Settings"));
    auto write = [&](const QString& rel, const QByteArray& text) {
        QFile f(d.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Each file stands for one case: a.job exists only in the old folder, b.job in both, and .keep
    // is a dot entry. The INI's name is spelled with a double l, unlike the folder's.
    write("Kavoth Labeling Software/Jobs/Old/a.job", "old a");
    write("Kavoth Labeling Software/Jobs/b.job", "old b");
    write("Kavoth Labeling Software/.keep", "");
    write(product + "/Jobs/b.job", "new b");
    write("Settings/Kavoth Labelling Software.ini", "[x]\n");
    {
        TRegistry reg;
        reg.SetRootKey(plat::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quessor\\Kavoth Labeling Software\\Files\\Current", true));
        reg.WriteString("BrowserDir", "C:\\old");
        reg.WriteString("Job", "kept.job");
        reg.CloseKey();
        // A value already under the product's own key, to show that the old key's content replaces
        // that key rather than being merged into it.
        ASSERT_TRUE(reg.OpenKey("\\" + ProductInfo().BaseRegKey + "\\Stale", true));
        reg.WriteString("Gone", "1");
        reg.CloseKey();
    }

    MigrateDistributorSettings();

    auto read = [&](const QString& rel) {
        QFile f(d.filePath(rel));
        // The marker text tells a file that is absent from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(product + "/Jobs/Old/a.job"), "old a");
    EXPECT_EQ(read(product + "/Jobs/b.job"), "new b"); // the newer copy wins
    EXPECT_TRUE(QFileInfo::exists(d.filePath("Kavoth Labeling Software/.keep"))); // dot entries stay
    // The old Jobs folder goes completely, including the b.job that lost to the newer copy.
    EXPECT_FALSE(QFileInfo::exists(d.filePath("Kavoth Labeling Software/Jobs")));
    EXPECT_TRUE(QFileInfo::exists(d.filePath("Settings/" + product + ".ini")));
    EXPECT_FALSE(QFileInfo::exists(d.filePath("Settings/Kavoth Labelling Software.ini")));
    TRegistry reg;
    reg.SetRootKey(plat::HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quessor\\Kavoth Labeling Software"));
    EXPECT_FALSE(reg.KeyExists("\\" + ProductInfo().BaseRegKey + "\\Stale"));
    ASSERT_TRUE(reg.OpenKey("\\" + ProductInfo().BaseRegKey + "\\Files\\Current", false));
    // The folder path is left behind while the job name beside it is carried over.
    EXPECT_FALSE(reg.ValueExists("BrowserDir"));
    EXPECT_EQ(reg.ReadString("Job"), QStringLiteral("kept.job"));
    reg.CloseKey();

    // An INI of the new name already there: the old one is only deleted.
    write("Settings/Kavoth Labelling Software.ini", "[old]\n");
    write("Settings/" + product + ".ini", "[new]\n");
    MigrateDistributorSettings();
    EXPECT_EQ(read("Settings/" + product + ".ini"), "[new]\n");
    EXPECT_FALSE(QFileInfo::exists(d.filePath("Settings/Kavoth Labelling Software.ini")));
    qunsetenv("QV_SHARED_DATA_DIR");
    ResetDataFolderCache();
}

} // namespace

namespace {

TEST_F(UpdateCheckTest, TheEmbeddedInstallationRunsOnlyTheInstallerTheUpdateNames)
{
    // Turns back on the switch SetUp took away, so the installation runs inside the program and
    // not through the tool.
    SetFeatures({swWebUpdate}, fmAdd);
    // A program lying in the download folder that nothing names.
    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    TUpdateObject::SetDownloadFolder(downloads.path());
    const QString marker = downloads.filePath(QStringLiteral("ran"));
    QFile stray(downloads.filePath(QStringLiteral("setup.exe")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    // Leaves a trace file if it is ever run, which is the test's only evidence of a wrong start.
    stray.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    stray.close();
    stray.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The update names a file that is not there: nothing runs, the user is told.
    UpdateCheckHooks().QueryWaitingUpdate = []() -> std::unique_ptr<TUpdateObject> {
        auto upd = std::make_unique<TUpdateSoftware>();
        upd->SetSize(10);
        upd->SetReceived(10);
        return upd;
    };
    setWebUpdate("WebUpdReadyAndWaiting", "1");
    answers << 1; // "&Update Now"
    main->bClosing = true;
    prompts.clear();
    CheckForUpdate(*main, updCheckStartup);
    // A program started by mistake would run on its own; the pause gives it time to leave its
    // trace before the check.
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(calls().isEmpty()); // the embedded path starts no tool
    EXPECT_TRUE(prompts.contains(QStringLiteral("Unable to install downloaded update")));
    // A failed installation must leave the program running.
    EXPECT_EQ(terminated, 0);
    // The download folder is set on the class and not on an object, so it would carry over into
    // later tests.
    TUpdateObject::SetDownloadFolder(QString());
}

} // namespace

namespace {

// The update tool this instance started closes with the program: the
// shut-down's check closes it; the destruction closes it too when the
// session was terminated before that check.
TEST_F(UpdateCheckTest, TheToolThisInstanceStartedClosesWithTheProgram)
{
    // About 20 s of life, far beyond the 5 s waits below, so the tool's disappearance must come
    // from closing the window.
    qputenv("QV_STANDIN_LIFE_MS", "20000");
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    ASSERT_NE(main->hWndUpdate, 0);
    ASSERT_TRUE(WaitFor([] { return plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); }, 5000));
    EXPECT_TRUE(main->close());
    EXPECT_EQ(main->hWndUpdate, 0);
    EXPECT_TRUE(WaitFor([] { return !plat::InstanceRunning(QStringLiteral("TfrmUpdate"), 50); }, 5000));

    int closed = 0;
    // Replaces the real closing with a counter, because no tool is running in this second part.
    MainHooks().CloseUpdateTool = [&closed] { ++closed; };
    // Any nonzero value serves: it makes the window believe that it still has a tool open, as when
    // the shut-down check never ran.
    main->hWndUpdate = 4242;
    main.reset();
    EXPECT_EQ(closed, 1);
}

} // namespace
