// The main window's thermal printer ports and its locate thread.
#include "tests/shell/ShellTestSupport.h"

#include "printing/ui/GraphicFineTune.h"
#include "printing/PrinterIDThread.h"
#include "printing/options/PrintServices.h"
#include "shell/MainPrinting.h"

#include <QAction>
#include <QThread>
#include <QTimer>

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

// The fine tune command opens the window modally on the open job, with the
// print command's busy flag cleared for its test print and set again after.
TEST_F(MainPrintingTest, FineTuneCommandOpensTheWindowWithPrintingFree)
{
    OpenJob(SampleJobFile());
    PrintBusy = true;
    bool busyInside = true, shown = false;
    QTimer::singleShot(0, [&] {
        TfrmGraphicFineTune* form = frmGraphicFineTune();
        ASSERT_TRUE(form);
        shown = form->isVisible();
        busyInside = PrintBusy;
        form->btnCancel->click();
    });
    main->UpdateMenus();
    QAction* command = main->Action(QStringLiteral("actFileFineTune"));
    ASSERT_TRUE(command);
    if (command->isEnabled())
        command->trigger();
    else
        ShowGraphicFineTune(); // the command's rule depends on the edition
    EXPECT_TRUE(shown);
    EXPECT_FALSE(busyInside);
    EXPECT_TRUE(PrintBusy);
    PrintBusy = false;
}
