/*
 * Checks the timing and logging helpers, partly against a tick count set by hand and partly
 * against the real clock. The fixture tests move `now` and then ask the timer or profiler what it
 * sees, so results at the 32-bit wrap are exact and need no waiting. The task profiler and
 * event-wait tests use real time and so check only signs, order and totals. The last test runs a
 * worker thread and follows its text to the line sink on the application's thread.
 */
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/LogThread.h"
#include "foundation/TimeTrack.h"
#include "foundation/classQzProfiler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the tick count by hand.
class FakeClock : public ::testing::Test {
protected:
    // The lambda reads the fixture's `now` at each call, so assigning to it moves time at once.
    void SetUp() override { SetTickCountSource([this] { return now; }); }
    // The source captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { SetTickCountSource(nullptr); }
    uint32_t now = 0;
};

} // namespace

TEST_F(FakeClock, ZeroLengthIsExpired)
{
    TTimeTrack t(0);
    EXPECT_TRUE(t.TimeUp());
    EXPECT_FALSE(t.Running());
}

TEST_F(FakeClock, TimeOutAcrossTheWrap)
{
    now = 0xFFFFFFFFu - 1999; // 2000 ms before the wrap
    TTimeTrack t(5000);
    EXPECT_TRUE(t.EndWrap());
    EXPECT_EQ(t.EndAt(), 3000u);
    EXPECT_TRUE(t.Running());
    now = 0xFFFFFFFFu;
    EXPECT_TRUE(t.Running());
    now = 0;
    EXPECT_TRUE(t.Running());
    now = 2999;
    EXPECT_TRUE(t.Running());
    // Unsigned subtraction carries over the wrap: 2000 ms before it plus 2999 ms after it make
    // 4999.
    EXPECT_EQ(t.Elapsed(), 4999u);
    now = 3000;
    EXPECT_TRUE(t.TimeUp());
    now = 3001;
    EXPECT_TRUE(t.TimeUp()); // stays expired
}

TEST_F(FakeClock, EndOnTickZeroIsAValidEnd)
{
    now = 0xFFFFFFFFu - 999; // start + 1000 lands exactly on 0
    TTimeTrack t(1000);
    EXPECT_EQ(t.EndAt(), 0u);
    EXPECT_TRUE(t.Running());
    now = 0xFFFFFFFFu;
    EXPECT_TRUE(t.Running());
    now = 0;
    EXPECT_TRUE(t.TimeUp());
}

TEST_F(FakeClock, HighTickCountsBehaveAlike)
{
    // The start lies above 2^31, where a signed 32-bit reading would be negative.
    now = 2147483648u + 12345u;
    TTimeTrack t(100);
    EXPECT_FALSE(t.EndWrap());
    now += 99;
    EXPECT_TRUE(t.Running());
    now += 1;
    EXPECT_TRUE(t.TimeUp());
}

TEST_F(FakeClock, ProfilerReport)
{
    TProfiler p;
    EXPECT_EQ(p.ReportText(), "No profiling information recorded");
    p.Start("draw");
    now += 10;
    p.Stop("draw");
    p.Start("draw");
    now += 15;
    p.Stop("draw");
    p.getProfile("idle"); // never stopped: not listed
    EXPECT_EQ(p.ReportText(), "draw: 2 passes took 25ms \r\n");
    // Asking for "idle" created an entry, so the count is 2 although the report lists only "draw".
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.getProfile(5), nullptr);
    QString shown;
    SetDialogAutomation([&](TfrmConfirm& f) {
        shown = f.Header() + "|" + f.windowTitle();
        return int(plat::mrCancel);
    });
    p.Show();
    SetDialogAutomation(nullptr);
    EXPECT_EQ(shown, "Profiling data|Code Profiling");
}

TEST(TaskProfiler, StopStartAndLookup)
{
    TQzTaskProfiler p;
    // With no task running, Stop answers -1 and records nothing.
    EXPECT_EQ(p.Stop(), -1);
    EXPECT_TRUE(p.Results().empty());
    p.Start("LOADING DATA ENTRY");
    p.Start("  LoadSettings"); // closes the first
    EXPECT_GE(p.Stop(), 0);
    ASSERT_EQ(p.Results().size(), 2u);
    EXPECT_EQ(p.Results()[0].first, "LOADING DATA ENTRY");
    EXPECT_EQ(p.getTaskMS("loading data entry"), p.Results()[0].second);
    EXPECT_EQ(p.getTaskMS("missing"), 0);
    p.Clear();
    EXPECT_EQ(p.TotalMS(), 0);
}

TEST(TimeTrackWait, ProcessMessagesDispatchesEvents)
{
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    TTimeTrack::processMessages(60);
    EXPECT_TRUE(fired);
}

namespace {

class Worker : public TLogThread {
public:
    std::function<void(Worker&)> body;
    QThread* guiSeenOn = nullptr;

protected:
    void Execute() override { body(*this); }
};

} // namespace

TEST(LogThread, LinesReachTheGuiThreadWhole)
{
    QStringList lines;
    QList<QThread*> threads;
    TLogThread::SetLineSink([&](const QString& l) {
        // No lock guards these lists: the worker reads `lines` only after LogText has returned,
        // when the sink has finished.
        lines << l;
        threads << QThread::currentThread();
    });
    Worker w;
    QStringList seenBeforeReturn;
    w.body = [&](Worker& self) {
        // True keeps the line open, so the next text joins it after a space.
        self.LogText("first part", true);
        self.LogText("second part", false);
        self.LogText("alone", false);
        // The line is written before LogText returns.
        seenBeforeReturn = lines;
    };
    w.start();
    w.WaitFor();
    TLogThread::SetLineSink(nullptr);
    EXPECT_EQ(lines, (QStringList{"first part second part", "alone"}));
    EXPECT_EQ(seenBeforeReturn, lines);
    for (QThread* t : threads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
}
