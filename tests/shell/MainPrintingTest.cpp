// The main window's thermal printer ports and its locate thread.
#include "tests/shell/ShellTestSupport.h"

#include "printing/PrinterIDThread.h"
#include "printing/options/PrintServices.h"

#include <QThread>

using namespace shelltest;

namespace {

class MainPrintingTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        ResetLocateHooks();
    }
};

} // namespace

TEST_F(MainPrintingTest, TheLocatorSetsBothPorts)
{
    ASSERT_TRUE(LocateHooks().SetPort && LocateHooks().SetPort2);
    LocateHooks().SetPort(QStringLiteral("QvPort1"));
    LocateHooks().SetPort2(QStringLiteral("QvPort2"));
    EXPECT_EQ(main->FPort, QStringLiteral("QvPort1"));
    EXPECT_EQ(PrintServices().SecondPort(), QStringLiteral("QvPort2"));
    LocateHooks().ShowStatus(QStringLiteral("Probing"));
    EXPECT_EQ(main->StatusPanels[2]->text(), QStringLiteral("Probing"));
}

// The window's destruction waits for a search still running and frees it;
// the search never reaches the window afterwards.
TEST_F(MainPrintingTest, DestructionWaitsForARunningSearch)
{
    std::atomic<bool> searching{false};
    LocateHooks().Devices = [&searching] {
        searching = true;
        QThread::msleep(300);
        return QList<plat::SpoolDevice>{};
    };
    main->FireUpLocateThread();
    ASSERT_TRUE(WaitFor([&] { return searching.load(); }));
    ASSERT_TRUE(MainHooks().LocateThreadRunning && MainHooks().LocateThreadRunning());
    main.reset();
    EXPECT_EQ(PrinterIDThread(), nullptr);
    EXPECT_FALSE(LocateHooks().SetPort);
    EXPECT_FALSE(LocateHooks().ShowStatus);
    EXPECT_FALSE(MainHooks().LocateThreadRunning);
}
