// The main window's thermal printer ports and its locate thread.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "printing/ui/FormOptions.h"
#include "printing/ui/GraphicFineTune.h"
#include "printing/PrinterIDThread.h"
#include "printing/options/PrintServices.h"
#include "shell/MainPrinting.h"
#include "shell/MainPrint.h"
#include "document/DocumentHooks.h"
#include "foundation/ui/bmp.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/ThermalOptions.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "tests/support/TestSupport.h"
#include "tools/qv-job/JobTool.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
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

namespace {

QString thermalJobFile(const QString& name)
{
    const QString path = QDir(qvtest::sandboxDir()).filePath(name);
    TJobSet job(nullptr);
    jobtool::MakeSampleJob(job, 10, true);
    EXPECT_TRUE(job.SaveTofile(path));
    SetCurrentJob(nullptr);
    return path;
}

} // namespace

// Every way a thermal job opens starts the printer search: the command line
// (also the last job at start-up), Open and Reopen; a known port or the
// search switched off starts none.
TEST_F(MainPrintingTest, OpeningAThermalJobSearchesForItsPrinter)
{
    std::atomic<int> searches{0};
    LocateHooks().Devices = [&searches] {
        ++searches;
        return QList<plat::SpoolDevice>{};
    };
    const QString first = thermalJobFile(QStringLiteral("locate first.qzj"));
    const QString second = thermalJobFile(QStringLiteral("locate second.qzj"));
    OpenJob(first);
    EXPECT_TRUE(WaitFor([&] { return searches.load() >= 1 && !LocateThreadRunning(); }));
    OpenJob(second);
    const int afterOpen = searches.load();
    QAction* entry = nullptr;
    for (QAction* a : main->mnuReopen->actions())
        if (a->text() == first)
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(main->JobFullFileName(), first);
    EXPECT_TRUE(WaitFor([&] { return searches.load() > afterOpen && !LocateThreadRunning(); }));

    // A paper job never searches.
    int before = searches.load();
    OpenJob(SampleJobFile());
    QApplication::processEvents();
    EXPECT_TRUE(WaitFor([] { return !LocateThreadRunning(); }));
    EXPECT_EQ(searches.load(), before);

    // With the port known, none either.
    main->SetPort(QStringLiteral("QvKnown"));
    OpenJob(second);
    EXPECT_TRUE(WaitFor([] { return !LocateThreadRunning(); }));
    EXPECT_EQ(searches.load(), before);
    FreeLocateThread();
}

// The port found reaches the main window and the open options window, even
// when the options window's list does not offer it yet.
TEST_F(MainPrintingTest, TheFoundPortReachesAnOptionsWindowWithAnEmptyList)
{
    TFormOptions options;
    options.cboThermConnect->clear();
    ASSERT_TRUE(LocateHooks().OptionsPort);
    const std::optional<int> index = LocateHooks().OptionsPort(QStringLiteral("QvFound"));
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(*index, -1);
    EXPECT_EQ(options.ThermOpts().Port, QStringLiteral("QvFound"));
}

// "Show and Print Lines" in the options window is the main window's command
// both ways: the box shows its state and a click sets it, the print record
// and the stored setting with it.
TEST_F(MainPrintingTest, ShowLinesBoxIsTheMainWindowsCommand)
{
    QAction* command = main->Action(QStringLiteral("actSetShowLines"));
    ASSERT_TRUE(command);
    command->setChecked(true);
    main->ViewToggled(QStringLiteral("actSetShowLines"));
    TFormOptions options;
    options.SetOptMode(optOptions);
    options.show();
    EXPECT_TRUE(options.cbxShowLines->isChecked());
    options.cbxShowLines->click();
    EXPECT_FALSE(command->isChecked());
    EXPECT_FALSE(PrnRec().ShowLines);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("ShowLinePrinting")), QStringLiteral("False"));
    options.cbxShowLines->click();
    EXPECT_TRUE(command->isChecked());
    EXPECT_TRUE(PrnRec().ShowLines);
    options.hide();
}

// The BITMAP diagnostic's three previews reach the page viewer: the page
// printer's page, the thermal driver's page file and each field's thermal
// page image with " printed to " and the port.
TEST_F(MainPrintingTest, TheBitmapDiagnosticShowsItsPagesInThePageViewer)
{
    PrintCommandHooks() = TPrintCommandHooks();
    InstallMainPrintCommands(*main);
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::black);
    ASSERT_TRUE(PrintCommandHooks().ShowBitmap);
    PrintCommandHooks().ShowBitmap(page, QStringLiteral("Non-thermal print preview"));
    ASSERT_TRUE(PageViewer());
    EXPECT_EQ(PageViewer()->windowTitle(), QStringLiteral("Non-thermal print preview : 40x30"));
    EXPECT_EQ(PageViewer()->Shown().size(), page.size());

    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("preview.bmp"));
    QImage other(24, 12, QImage::Format_RGB32);
    other.fill(Qt::white);
    ASSERT_TRUE(other.save(file, "BMP"));
    PrintServices().PreviewPage(file, QStringLiteral("Ready to print to QvPort"));
    EXPECT_TRUE(PageViewer()->windowTitle().startsWith(QStringLiteral("Ready to print to QvPort")))
        << PageViewer()->windowTitle().toStdString();

    TThermalOptions o;
    o.Clear(false);
    o.SetDevice(tptCitizen200);
    o.Port.clear();
    std::unique_ptr<ThermalPrinter> printer = ThermalPrinter::CreatePrinter(o, false, false);
    ASSERT_TRUE(printer);
    printer->ThermOptsRef().Port = QStringLiteral("QvPort");
    DocumentHooks().ShowPrinterPage(printer.get(), QStringLiteral("Label1.Field1"));
    EXPECT_TRUE(PageViewer()->windowTitle().startsWith(QStringLiteral("Label1.Field1 printed to QvPort : ")))
        << PageViewer()->windowTitle().toStdString();
    PrintCommandHooks() = TPrintCommandHooks();
}
