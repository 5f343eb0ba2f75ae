// The update threads against the stand-in service: progress and
// completion on the GUI thread, settings commands deployed there, and
// terminate requests that end a running exchange at once.
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ModUpdThread.h"
#include "webupdate/WebUpdThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QFile>

namespace {

// The thread that owns the application object is taken as the GUI thread. The callbacks use this
// to record where they were run.
bool onGui()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class UpdateThreads : public WebUpdateFixture {
protected:
    void SetUp() override
    {
        WebUpdateFixture::SetUp();
        // The sink writes to the fixture's log, so TearDown has to remove it before the fixture
        // goes away.
        TLogThread::SetLineSink([this](const QString& line) { log << line; });
        // The feature set is shared by the whole program. It is saved and emptied here, so a
        // feature found later must come from the test, and TearDown puts the old set back.
        features = CurrentFeatures();
        ReplaceFeatures(TFeatureSet());
    }
    void TearDown() override
    {
        TLogThread::SetLineSink({});
        // The hooks refer to local variables of a test body that no longer exist by now, so they
        // must not stay installed.
        SetAppSettingsHooks({});
        ReplaceFeatures(features);
        WebUpdateFixture::TearDown();
    }
    // Waits while the GUI thread's events run; the milliseconds it took.
    static qint64 waitFinished(const TUpdateThread& t, int limitMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        // Events have to be run while waiting, because the update thread delivers its log lines,
        // progress and completion through the GUI thread. A plain wait() here would hold them all
        // up.
        while (!t.Finished() && clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return clock.elapsed();
    }
    static bool waitFor(const std::function<bool()>& cond, int limitMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The condition is asked once more, so one that became true just as the time ran out still
        // counts.
        return cond();
    }
    void transferOf(TUpdateThread& t)
    {
        prepare(*t.Connection());
        // Set after prepare so that this logger is the one in force. Lines then take the thread's
        // own route to the sink instead of being written to the log from the worker.
        t.Connection()->SetLogger([&t](const QString& line, bool append) {
            // The thread's own log routine, as the thread set it.
            static_cast<TLogThread&>(t).LogText(line, append);
        });
    }
    // Creates a file on the service, remembers its bytes for later comparison and returns the
    // matching list line, such as addon:50000:digest:1:Rack.qzt. Size and digest come from the
    // content itself, so the line always fits the file.
    QString served(const char* mode, const QString& name, const QString& id, qint64 size, quint32 seed)
    {
        const QByteArray content = makeServedFile(name, size, seed);
        contents[name] = content;
        return QStringLiteral("%1:%2:%3:%4:%5").arg(QLatin1String(mode)).arg(size).arg(md5Hex(content), id, name);
    }
    TFeatureSet features;
    QMap<QString, QByteArray> contents;
};

TEST_F(UpdateThreads, AModuleThreadDeploysAndReportsCompletionOnceOnTheGuiThread)
{
    // The list mixes all the kinds: two add-ons that go to different folders, a news item with
    // extra fields at its end, and two commands, whose size and digest fields are empty.
    QStringList lines{"ack"};
    lines << served("addon", "Rack.qzt", "1", 50000, 1) << served("addon", "Patch.png", "2", 2000, 2)
          << served("news", "Startup.mp4", "3", 90000, 3) + ":https://x.test/v:9" << "command:::4:toggle:RFID:on"
          << "command:::5:regsetting:settings|Region:UK" << "end";
    ASSERT_TRUE(server->SetSubmit(QJsonObject{
        {"features", lines.join("\r\n") + "\r\n"},
        {"assets", QJsonObject{{"1", QJsonObject{{"file", "Rack.qzt"}}},
                               {"2", QJsonObject{{"file", "Patch.png"}}},
                               {"3", QJsonObject{{"file", "Startup.mp4"}}}}}}));
    QStringList hookThreads;
    // Each hook notes the thread it runs on and reports success. The list checked later therefore
    // shows both the thread and that each was called once.
    SetAppSettingsHooks({[&] { hookThreads << (onGui() ? "gui" : "worker"); return true; },
                         [&] { hookThreads << (onGui() ? "gui" : "worker"); return true; }});

    auto* t = new TModUpdateThread(true, {});
    transferOf(*t);
    int completions = 0;
    bool completedOnGui = false;
    // Set before start(), so that even a quick run cannot finish without the handler.
    t->SetOnComplete([&] {
        ++completions;
        completedOnGui = onGui();
    });
    t->start();
    waitFinished(*t);
    ASSERT_TRUE(t->Finished());
    // Runs what was still queued when the thread ended, so a late or second completion would be
    // counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedOnGui);
    EXPECT_EQ(readAll(GetUserDataFolder() + "User Templates/Rack.qzt"), contents["Rack.qzt"]);
    EXPECT_EQ(readAll(GetDataFolder() + "Browser/Category/Patch.png"), contents["Patch.png"]);
    EXPECT_EQ(readAll(TUpdateObject::NewsFolder() + "/Startup.mp4"), contents["Startup.mp4"]);
    EXPECT_TRUE(HasFeature(swRFID));
    EXPECT_EQ(ReadRegString(0, "settings", "Region"), QStringLiteral("UK"));
    EXPECT_EQ(hookThreads, (QStringList{"gui", "gui"})) << "settings are saved and reloaded on the GUI thread";
    EXPECT_TRUE(t->ReloadTemplates());
    EXPECT_TRUE(t->UpdItem()->SettingsUpdated());
    EXPECT_TRUE(logHas("AssetAck")) << "the transfer logs through the thread to the GUI thread";
    // Stops the thread if needed and frees it, so t must not be used after this call.
    EXPECT_TRUE(TUpdateThread::StopAndFree(t, 1000));
}

TEST_F(UpdateThreads, ATerminateEndsAModuleDownloadWithinOneWaitCycle)
{
    const QString line = served("addon", "Big.qzt", "7", 200000, 5);
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", "ack\r\n" + line + "\r\nend\r\n"},
                                              {"assets", QJsonObject{{"7", QJsonObject{{"file", "Big.qzt"}}}}}}));
    // "after":1 lets the first post, the one for the list, pass, so that the stall hits the
    // AssetGrab. It stops at 70000 of 200000 bytes and holds for 8 seconds.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":70000,"seconds":8,"script":"submit","after":1}])"));
    auto* t = new TModUpdateThread(true, {});
    transferOf(*t);
    // Waits of a second for each block: the stop must not sit them out.
    TTransferTimeouts to = t->Connection()->Timeouts();
    to.BlockMs = 6000;
    t->Connection()->SetTimeouts(to);
    int completions = 0;
    t->SetOnComplete([&] { ++completions; });
    t->start();
    ASSERT_TRUE(waitFor([&] { return server->Posts(QStringLiteral("AssetGrab")).size() == 1; }));
    // Time for the first bytes to arrive and the stall to begin. The ASSERT that follows makes
    // sure the thread is still busy, since a finished one would prove nothing about Terminate.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    ASSERT_FALSE(t->Finished());
    t->Terminate();
    // 1500 ms is far below both the 6 s block wait and the 8 s stall, so neither of them running
    // out can satisfy it.
    EXPECT_LT(waitFinished(*t), 1500) << "the stalled answer would hold it for seconds";
    QCoreApplication::processEvents();
    // A run that was stopped midway still reports completion once, unlike a thread that was
    // terminated before it started.
    EXPECT_EQ(completions, 1);
    // The file was not received whole, so it is not acknowledged, and no part of it appears in the
    // target folder.
    EXPECT_TRUE(server->Posts(QStringLiteral("AssetAck")).isEmpty());
    EXPECT_EQ(server->Posts(QStringLiteral("AssetGrab")).size(), 1) << "no new attempt after the stop";
    EXPECT_FALSE(QFileInfo::exists(GetUserDataFolder() + "User Templates/Big.qzt"));
    EXPECT_TRUE(TUpdateThread::StopAndFree(t, 1000));
}

TEST_F(UpdateThreads, AModuleThreadTerminatedBeforeItStartsDoesNothing)
{
    auto* t = new TModUpdateThread(true, {});
    transferOf(*t);
    int completions = 0;
    t->SetOnComplete([&] { ++completions; });
    // The stop request comes before start() and must survive it: the thread then ends without
    // contacting the service or reporting completion.
    t->Terminate();
    t->start();
    waitFinished(*t);
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(server->Posts().isEmpty());
    EXPECT_TRUE(TUpdateThread::StopAndFree(t, 1000));
    // A null pointer counts as a finished thread, so owners can ask without testing for one first.
    EXPECT_TRUE(TUpdateThread::GetFinished(nullptr));
}

TEST_F(UpdateThreads, ASoftwareThreadReportsProgressOnlyWithAHandler)
{
    const QByteArray content = makeServedFile("Setup.run", 100000, 9);
    ASSERT_TRUE(server->SetInventory(
        QStringLiteral("update:100000:%1:99.0.0.1:Setup.run\r\nend\r\n").arg(md5Hex(content)).toLatin1()));
    for (bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler ? "with a handler" : "without");
        int calls = 0;
        bool allOnGui = true;
        qint64 lastReceived = -1;
        // Left empty in the second round, which is how the thread is told that nobody wants
        // progress.
        TProgressProc progress;
        if (withHandler)
            progress = [&](TUpdateObject* upd) {
                ++calls;
                allOnGui = allOnGui && onGui();
                // The handler may be called without an object, so the pointer is tested before
                // use.
                if (upd)
                    lastReceived = upd->Received();
            };
        auto* t = new TWebUpdateThread(true, progress);
        transferOf(*t);
        EXPECT_EQ(t->Connection()->HasOnProgress(), withHandler);
        t->start();
        waitFinished(*t);
        ASSERT_TRUE(t->Finished());
        TWebUpdate* w = TWebUpdateThread::GetUpdObj(t);
        EXPECT_EQ(w->Doing(), updIdle);
        EXPECT_EQ(w->DLAvailable(), true);
        if (withHandler) {
            EXPECT_GT(calls, 2);
            EXPECT_TRUE(allOnGui);
            // The last report has to carry the full size of 100000 bytes, not the state of some
            // earlier chunk.
            EXPECT_EQ(lastReceived, 100000);
        } else {
            EXPECT_EQ(calls, 0);
        }
        EXPECT_TRUE(TUpdateThread::StopAndFree(t, 1000));
        // The next round downloads again.
        QFile::remove(TUpdateObject::DownloadFolder() + "/Setup.run");
        WriteRegString(0, "WebUpdate", "WebUpdDownCount", "0");
    }
}

TEST_F(UpdateThreads, AHandlerClearedWhileTheThreadRunsIsNotCalledAgain)
{
    const QByteArray content = makeServedFile("Setup.run", 200000, 10);
    ASSERT_TRUE(server->SetInventory(
        QStringLiteral("update:200000:%1:99.0.0.1:Setup.run\r\nend\r\n").arg(md5Hex(content)).toLatin1()));
    int calls = 0;
    // Declared ahead of the thread because the handler refers to the variable; it is assigned
    // before start(), and so before the first call.
    TWebUpdateThread* t = nullptr;
    t = new TWebUpdateThread(true, [&](TUpdateObject*) {
        ++calls;
        t->SetOnProgress({});
    });
    transferOf(*t);
    t->start();
    waitFinished(*t);
    EXPECT_EQ(calls, 1);
    // Removing the handler ends only the reports; the download itself runs to its end.
    EXPECT_TRUE(TWebUpdateThread::GetUpdObj(t)->DLAvailable());
    EXPECT_TRUE(TUpdateThread::StopAndFree(t, 1000));
}

TEST_F(UpdateThreads, TerminatingASoftwareQueryEndsItWithinOneWaitCycle)
{
    ASSERT_TRUE(server->SetInventory("update:10:abc:99.0.0.1:Setup.run\r\nend\r\n"));
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"silent","seconds":6,"script":"query"}])"));
    auto* t = new TWebUpdateThread(true, {});
    transferOf(*t);
    TTransferTimeouts to = t->Connection()->Timeouts();
    // The header wait is longer than the service's 6 s of silence, so it cannot be what ends the
    // query within the 1500 ms allowed below.
    to.HeaderMs = 8000;
    t->Connection()->SetTimeouts(to);
    t->start();
    ASSERT_TRUE(waitFor([&] { return server->Requests("SoftwareUpdateQuery.php").size() == 1; }));
    t->Terminate();
    EXPECT_LT(waitFinished(*t), 1500) << "the stalled answer would hold it for seconds";
    EXPECT_TRUE(TUpdateThread::StopAndFree(t, 1000));

}

// A worker that does not look at its stop request for a while.
class StubbornThread : public TUpdateThread {
public:
    explicit StubbornThread(std::atomic<bool>& release) : TUpdateThread(true, {}), FRelease(release)
    {
        // Gives the thread a transfer although Execute never uses it, so a test can see through
        // Connection() that a stop request also aborts the transfer.
        Attach(std::make_unique<TFileTransfer>());
    }
    ~StubbornThread() override { Detach(); }

protected:
    void Execute() override
    {
        // Only the release flag ends this loop. The flag is atomic because the test sets it from
        // another thread, and it is held by reference, so it must outlive the thread.
        while (!FRelease)
            QThread::msleep(5);
    }
    std::atomic<bool>& FRelease;
};

TEST_F(UpdateThreads, AThreadStillRunningAfterTheOwnersWaitIsFreedOnlyWhenItEnds)
{
    std::atomic<bool> release{false};
    auto* t = new StubbornThread(release);
    // A QPointer turns null when its object is destroyed, so the test can tell whether the thread
    // was freed without touching a dead pointer.
    QPointer<StubbornThread> watch(t);
    t->start();
    EXPECT_FALSE(TUpdateThread::StopAndFree(t, 50));
    ASSERT_FALSE(watch.isNull());
    EXPECT_TRUE(watch->isRunning());
    EXPECT_TRUE(watch->Connection()->Stopped()) << "its transfer is aborted";
    release = true;
    // The object is freed while events are being run after the thread's end, so this waits with
    // the event loop going and not with a plain sleep.
    EXPECT_TRUE(waitFor([&] { return watch.isNull(); }));
}

} // namespace

namespace {

// At shut-down no event loop is left to free a thread later: a thread that
// ends within the wait is freed; one that keeps running is logged with code
// 140 and never deleted while it runs.
TEST_F(UpdateThreads, TheShutDownStopLogsAStuckThreadAndNeverDeletesItRunning)
{
    std::atomic<bool> release{false};
    auto* t = new StubbornThread(release);
    QPointer<StubbornThread> watch(t);
    t->start();
    const QString logFile = GetUserDataFolder() + QStringLiteral("Error.log");
    // Removed first so that the lines found afterwards come from this call.
    QFile::remove(logFile);
    EXPECT_FALSE(TUpdateThread::StopAtShutdown(t, QStringLiteral("StubbornThread"), 100, 100));
    ASSERT_FALSE(watch.isNull());
    EXPECT_TRUE(watch->isRunning());
    EXPECT_TRUE(readAll(logFile).contains("Thread StubbornThread ignored terminate request at shutdown"));
    EXPECT_TRUE(readAll(logFile).contains("140"));
    release = true;
    // StopAtShutdown left the object alone, so the test frees it, but only once wait() has
    // returned: destroying a QThread that is still running ends the program.
    EXPECT_TRUE(watch->wait(5000));
    delete t;

    // One that ends in time is freed at once, without a log line.
    std::atomic<bool> quick{false};
    auto* u = new StubbornThread(quick);
    QPointer<StubbornThread> watchU(u);
    u->start();
    // The timer fires in this thread, so quick turns true only if StopAtShutdown runs events while
    // it waits. After 50 ms of the 3000 allowed the thread can then end.
    QTimer::singleShot(50, [&quick] { quick = true; });
    QFile::remove(logFile);
    EXPECT_TRUE(TUpdateThread::StopAtShutdown(u, QStringLiteral("StubbornThread"), 3000, 100));
    // Checked without running events in between: the object must already be gone when the call
    // returns.
    EXPECT_TRUE(watchU.isNull());
    EXPECT_FALSE(readAll(logFile).contains("ignored terminate request"));
}

} // namespace
