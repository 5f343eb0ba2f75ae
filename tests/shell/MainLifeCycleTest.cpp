// The main window's close request and shut-down steps, the messages of a
// second start, and the window order of the start-up.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/ConfigManT.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "editing/LabMan.h"
#include "editing/LISTMAN.h"
#include "editing/ListManDialogs.h"
#include "editing/NewPos.h"
#include "editing/PrnOpts.h"
#include "editing/TLISTMAN.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "printing/ui/DblRetry.h"
#include "printing/options/PrintServices.h"
#include "shell/HelpWindowHooks.h"
#include "shell/Startup.h"
#include "shell/VideoMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace shelltest;

namespace {

class MainLifeCycleTest : public ShellTest {};

} // namespace

TEST_F(MainLifeCycleTest, ClosingWhilePrintingAsksAndNeverAbandonsTheRun)
{
    bool printing = true;
    MainHooks().PagePrinterPrinting = [&] { return printing; };
    QStringList steps;
    MainHooks().ExitWindowDoing = [&](const QString& s) { steps << s; };

    answers = {plat::mrCancel}; // "No"
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(PrintAbort);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("Printing in operation. Do you wish to abort print job?"));

    answers = {plat::mrOk}; // "Yes"
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(PrintAbort);
    EXPECT_EQ(main->ShutdownRuns, 0);

    // Once the run stopped the window closes; asking again runs nothing.
    printing = false;
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(main->close());
    EXPECT_EQ(main->ShutdownRuns, 1);
    EXPECT_TRUE(main->ShutdownDone());
    EXPECT_TRUE(steps.contains(QStringLiteral("Save closed jobs...")));
    EXPECT_EQ(ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("Running")),
              QStringLiteral("False"));
}

// Shut-down's job clean-up leaves nothing selected: the page view's
// selection, the label manager's fields and the field editor's field.
TEST_F(MainLifeCycleTest, ShutDownClearsEverySelection)
{
    OpenJob(SampleJobFile());
    TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
    ASSERT_TRUE(def);
    TQzBaseField* field = def->FieldSet->getField(0);
    ASSERT_TRUE(field);
    TFormLabMan* labMan = FormLabMan();
    ASSERT_TRUE(labMan && labMan->SelectedFields);
    labMan->SelectedFields->Replacewith({nullptr, field});
    ASSERT_EQ(labMan->SelectedFields->GetCount(), 1);
    main->SelectedBricks()->Replacewith({nullptr, field});
    ASSERT_GT(main->SelectedBricks()->GetCount(), 0);
    answers = {plat::mrNo};
    EXPECT_TRUE(main->close());
    EXPECT_EQ(labMan->SelectedFields->GetCount(), 0);
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
}

// The page canvas draws on the window's page image: a window made after this
// one went must not be handed it (a job load measures its texts on the
// record's canvas before the first redraw).
TEST_F(MainLifeCycleTest, ThePageCanvasGoesWithTheWindow)
{
    OpenJob(SampleJobFile());
    ASSERT_NE(PageImageCanvas(), nullptr);
    main.reset();
    EXPECT_EQ(PageImageCanvas(), nullptr);
    EXPECT_EQ(PrnRec().Canvas, nullptr);
    main = std::make_unique<TformMain>();
    main->QuitOnClose = false;
    main->show();
    OpenJob(SampleJobFile());
    EXPECT_EQ(PrnRec().Canvas, PageImageCanvas());
}

TEST_F(MainLifeCycleTest, ClosedJobsListTheCurrentJobOnceAndFirst)
{
    const QString a = CopyOfSampleJob(QStringLiteral("closed/a.qzj"));
    const QString b = CopyOfSampleJob(QStringLiteral("closed/b.qzj"));
    const QString c = CopyOfSampleJob(QStringLiteral("closed/c.qzj"));
    OpenJob(a);
    OpenJob(b);
    OpenJob(c);
    OpenJob(b); // b is current and also in the Reopen menu
    ASSERT_TRUE(main->JobMode());
    EXPECT_TRUE(main->close());
    QStringList closed;
    ASSERT_TRUE(ReadRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), closed));
    EXPECT_EQ(closed, (QStringList{b, c, a}));
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), b);
}

TEST_F(MainLifeCycleTest, SecondStartArgumentsApplySwitchesAndOpenTheFile)
{
    ReplaceFeatures(DefaultFeatures());
    SetFeatures(TFeatureSet{swNoSplash}, fmRemove);
    const QString job = CopyOfSampleJob(QStringLiteral("handed over/a job with blanks.qzj"));
    main->ExecMessageEvent({QStringLiteral("-NOSPLASH+"), job});
    EXPECT_TRUE(HasFeature(swNoSplash));
    EXPECT_FALSE(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("featNOSPLASH")).isEmpty());
    // The file opens once the sender has its answer.
    EXPECT_TRUE(main->JobFullFileName().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return main->JobFullFileName() == job; }));
    EXPECT_TRUE(main->JobMode());
}

TEST_F(MainLifeCycleTest, PagePrintRunsOnTheRequestsRecordAndRestoresTheCurrentOne)
{
    TPrnRec request;
    request.PageNumber = 7;
    int copy = -1, page = -1;
    MainHooks().PrintCurrentPage = [&](int c) {
        copy = c;
        page = PrnRec().PageNumber;
    };
    PrnRec().PageNumber = 2;
    main->ExecPagePrint({&request, 3});
    EXPECT_EQ(copy, 3);
    EXPECT_EQ(page, 7);
    EXPECT_EQ(PrnRec().PageNumber, 2);
}

TEST_F(MainLifeCycleTest, CommandsAreRefusedWhileTemplatesLoad)
{
    int runs = 0;
    main->SetCommandHandler(QStringLiteral("actFilePrint"), [&] { ++runs; });
    main->LoadingTemplates = true;
    main->ExecuteMainAction(QStringLiteral("actFilePrint"));
    main->LoadingTemplates = false;
    main->ExecuteMainAction(QStringLiteral("actFilePrint"));
    EXPECT_EQ(runs, 1);
}

TEST(StartupOrderTest, MainWindowFirstThenTheRegistryOrder)
{
    RegisterProgramClasses();
    QStringList created;
    ASSERT_TRUE(SetStartupWindowFactory(QStringLiteral("TfrmPrintLog"), [&] {
        created << QStringLiteral("TfrmPrintLog");
        return new QWidget;
    }));
    EXPECT_FALSE(SetStartupWindowFactory(QStringLiteral("TformMain"), [] { return nullptr; }));
    EXPECT_FALSE(SetStartupWindowFactory(QStringLiteral("TNoSuchWindow"), [] { return nullptr; }));
    std::unique_ptr<TformMain> main(CreateProgramWindows());
    main->QuitOnClose = false;
    const QStringList made = StartupWindowsMade();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.front(), QStringLiteral("TformMain"));
    EXPECT_EQ(formMain(), main.get());
    // Every window made keeps the registry's order.
    int last = -1;
    for (const QString& name : made) {
        const int at = StartupWindowOrder().indexOf(name);
        EXPECT_GT(at, last) << name.toStdString();
        last = at;
        EXPECT_NE(StartupWindow(name), nullptr) << name.toStdString();
        EXPECT_FALSE(StartupWindow(name)->isVisible()) << name.toStdString();
    }
    EXPECT_TRUE(made.contains(QStringLiteral("TfrmPrintLog")));
    EXPECT_EQ(created.size(), 1);
    EXPECT_FALSE(frmConfirm()->isVisible());
    delete StartupWindow(QStringLiteral("TfrmPrintLog"));
    // The factory holds this test's list: later starts must not call it.
    SetStartupWindowFactory(QStringLiteral("TfrmPrintLog"), nullptr);
}

TEST(StartupOrderTest, AWindowMadeOnFirstUseWaitsForItsFirstCall)
{
    RegisterProgramClasses();
    registerHelpWindowHooks();
    int makes = 0;
    ASSERT_TRUE(SetStartupWindowFactory(
        QStringLiteral("TfrmDownload"),
        [&] {
            ++makes;
            return new QWidget;
        },
        TStartupMaking::OnFirstUse));
    std::unique_ptr<TformMain> main(CreateProgramWindows());
    main->QuitOnClose = false;
    EXPECT_EQ(makes, 0);
    for (const char* name : {"TfrmDownload", "TfrmXMLMenu", "TfrmVideoMenu"})
        EXPECT_FALSE(StartupWindowsMade().contains(QLatin1String(name))) << name;

    QWidget* w = StartupWindow(QStringLiteral("TfrmDownload"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(StartupWindow(QStringLiteral("TfrmDownload")), w);
    EXPECT_EQ(makes, 1);
    EXPECT_FALSE(w->isVisible());
    // The help menus: one window each, whichever way it is reached first.
    EXPECT_EQ(StartupWindow(QStringLiteral("TfrmVideoMenu")), static_cast<QWidget*>(VideoMenu()));
    QWidget* xmlMenu = StartupWindow(QStringLiteral("TfrmXMLMenu"));
    ASSERT_NE(xmlMenu, nullptr);
    EXPECT_EQ(StartupWindow(QStringLiteral("TfrmXMLMenu")), xmlMenu);
    EXPECT_FALSE(xmlMenu->isVisible());
    delete xmlMenu;
    delete VideoMenu();
    delete w;
    SetStartupWindowFactory(QStringLiteral("TfrmDownload"), nullptr);
}

// The windows of the order that no start step reaches are not made by the
// start; the first call makes each once, hidden, and a window that has an
// accessor of its own is the accessor's one window.
TEST(StartupOrderTest, WindowsNothingReachesAtTheStartWaitForTheirFirstUse)
{
    RegisterProgramClasses();
    std::unique_ptr<TformMain> main(CreateProgramWindows());
    main->QuitOnClose = false;
    const QStringList made = StartupWindowsMade();
    EXPECT_TRUE(made.contains(QStringLiteral("TfrmRetry")));

    const struct {
        const char* name;
        std::function<QWidget*()> accessor; // empty: only the registry holds it
    } rows[] = {
        {"TfrmQzOK", {}},
        {"TfrmSendData", {}},
        {"TFormAlign", {}},
        {"TFormALIGNINWINDOW", {}},
        {"TfrmBmp", {}},
        {"TfrmProbReport", {}},
        {"TfrmSelFolder", {}},
        {"TfrmSendToSat", {}},
        {"TFormSIZE", {}},
        {"TfrmTempDetails", {}},
        {"TfrmPrnOpts", {}},
        {"TfrmJobOptions", {}},
        {"TfrmUpdateSettings", {}},
        {"TFormConfigManT", [] { return FormConfigManT(); }},
        {"TFormListLength", [] { return FormListLength(); }},
        {"TFormLISTMAN", [] { return FormLISTMAN(); }},
        {"TFormNewPos", [] { return FormNewPos(); }},
        {"TFormSORT", [] { return FormSORT(); }},
        {"TFormStartPos", [] { return FormStartPos(); }},
        {"TFormSTEPRPT", [] { return FormSTEPRPT(); }},
        {"TFormTLISTMAN", [] { return FormTLISTMAN(); }},
        {"TfrmFieldEdit", [] { return frmFieldEdit(); }},
        {"TfrmDblRetry", [] { return frmDblRetry(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QLatin1String(row.name);
        EXPECT_FALSE(made.contains(name));
        QWidget* w = StartupWindow(name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(StartupWindow(name), w);
        EXPECT_FALSE(w->isVisible());
        if (row.accessor) {
            EXPECT_EQ(row.accessor(), w);
        }
    }
}

// File > Exit ends the message loop even while a modeless window is showing:
// the list manager left open used to veto Qt's quit (which first closes every
// visible window), so the program stayed running with no main window, and
// SIGTERM, which closed the main window again, changed nothing.
TEST_F(MainLifeCycleTest, ExitEndsTheLoopWhileAModelessWindowShows)
{
    OpenJob(SampleJobFile());
    main->QuitOnClose = true;
    TFormLISTMAN* lists = FormLISTMAN();
    lists->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lists));
    QTimer::singleShot(0, main.get(), [this] { main->Action(QStringLiteral("actFileExit"))->trigger(); });
    QTimer::singleShot(8000, qApp, [] { QCoreApplication::exit(99); }); // the loop never ended
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_TRUE(main->ShutdownDone());
    EXPECT_FALSE(main->isVisible());
    lists->hide();
}

// SIGTERM while a modal dialog shows: every loop ends, the dialog's too, and
// the shut-down steps then run without a question (the changed job is not
// asked about), saving the settings.
TEST_F(MainLifeCycleTest, TerminatingEndsModalDialogsAndRunsTheShutDownWithoutQuestions)
{
    OpenJob(SampleJobFile());
    CurrentJob()->SetAltered(true);
    main->QuitOnClose = true;
    int dialogResult = -1;
    QTimer::singleShot(0, main.get(), [&] {
        plat::Form dialog(main.get());
        dialog.setWindowTitle(QStringLiteral("A modal dialog"));
        QTimer::singleShot(100, main.get(), [this] { main->TerminateSession(); });
        dialogResult = dialog.ShowModal();
    });
    QTimer::singleShot(8000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_NE(dialogResult, -1); // the dialog's loop ended
    const int asked = int(prompts.size());
    main->EndTerminatedSession();
    EXPECT_TRUE(main->ShutdownDone());
    EXPECT_EQ(prompts.size(), asked); // no save question
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), SampleJobFile());
}

// The first showing runs the start-up update check (a waiting update is
// offered there) and the shut-down the shut-down check, before the update
// threads stop.
TEST_F(MainLifeCycleTest, UpdateChecksRunAtStartUpAndShutDown)
{
    main.reset();
    QStringList order;
    MainHooks().CheckForUpdate = [&](int mode) { order << QStringLiteral("check %1").arg(mode); };
    MainHooks().StopUpdateThreads = [&] { order << QStringLiteral("stop"); };
    main = std::make_unique<TformMain>();
    main->QuitOnClose = false;
    main->show();
    QApplication::processEvents();
    EXPECT_EQ(order, QStringList{QStringLiteral("check 0")});
    EXPECT_TRUE(main->close());
    EXPECT_EQ(order, (QStringList{QStringLiteral("check 0"), QStringLiteral("check 3"), QStringLiteral("stop")}));
}
