// "&New Job" through the template browser, the configuration choice and the
// data-entry window; "Label &Ridurado" on an open job; "&Close Job". Each
// runs from the main window's command on templates written by the job model,
// with the real browser and data-entry windows driven offscreen; the jobs
// made are saved and read back.
#include "tests/shell/ShellTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/ConfigManT.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"
#include "shell/AppSettings.h"
#include "shell/Browser.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "shell/NewJobWizard.h"
#include "foundation/ui/ImageMenu.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

// The two captions are what chooseTemplate looks for, and the file names match the templates SetUp
// writes into the user folder's Templates directory. Renaming one side alone leaves a tile missing
// or without its template.
const char* kNewJobCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<Templates dir="Templates\">
  <Browser caption="Choose your labels"/>
  <Item><Caption>Wraps</Caption><TemplateFile>wraps.qzt</TemplateFile></Item>
  <Item><Caption>Options</Caption><TemplateFile>options.qzt</TemplateFile></Item>
</Templates>)";

// Each test first arms handlers for the windows it expects, then triggers a main window command
// through run(), and finally checks the window and the current job once no modal window is left.
// The handlers do their work while the command is running, so arming them after run() would be too
// late.
class NewJobWizardTest : public ShellTest {
protected:
    void SetUp() override
    {
        static int n = 0;
        root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("shell-new-job-%1").arg(++n));
        QDir(root).removeRecursively();
        const QString user = root + QStringLiteral("/user/");
        // The folders must exist before the templates and the catalogue are written, as QFile does
        // not create missing directories. Here mkpath also makes the user folder above Templates.
        QDir().mkpath(user + QStringLiteral("Templates"));
        QDir().mkpath(root + QStringLiteral("/shared/Browser/Category"));
        qputenv("QV_USER_DIR", user.toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
        ResetDataFolderCache();
        // Templates and catalogue are complete before the base class sets up, so its set-up
        // already finds this test's data.
        writeTemplate(user + QStringLiteral("Templates/wraps.qzt"), 1);
        writeTemplate(user + QStringLiteral("Templates/options.qzt"), 2);
        QFile xml(user + QStringLiteral("Templates.xml"));
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write(kNewJobCatalogue);
        xml.close();
        ShellTest::SetUp();
        // The classic editor: the Alt key down differs from the VIVOR switch.
        SetFeatures(TFeatureSet{swVivor}, fmRemove);
        SetDataEntryKeyboardQuery([] { return Qt::AltModifier; });
        // Needs the main window, which is available only after the base set-up.
        InstallMainJobCommands(*main);
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        FormBrowser = browser.get();
        AppOptions() = TAppOptions();
    }
    // Takes away what SetUp put in place outside the fixture, namely the browser pointer, the
    // keyboard query, the options and the folder variables, so that the next test does not inherit
    // them. The browser pointer is cleared before its object is destroyed, and the hooks are
    // emptied before the base class tears down.
    void TearDown() override
    {
        FormBrowser = nullptr;
        browser.reset();
        FreeFormConfigManT();
        SetDataEntryKeyboardQuery(nullptr);
        RFIDUtilsHooks() = {};
        ShellTest::TearDown();
        AppOptions() = TAppOptions();
        qunsetenv("QV_USER_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        ResetDataFolderCache();
    }

    // A4 with two 50 x 30 mm templates in one list; with two configurations
    // the second holds one template in each of two lists.
    static void writeTemplate(const QString& path, int configurations)
    {
        TTemplateSet ts(nullptr);
        // Lengths are in thousandths of a millimetre: 210000 by 297000 is A4.
        ts.SetPaperMuWidth(210000);
        ts.SetPaperMuHeight(297000);
        ts.SetApplication(QStringLiteral("Cable"));
        ts.SetTemplateName(configurations == 1 ? QStringLiteral("Wrap 30") : QStringLiteral("Two options"));
        ts.SetQzPartNum(configurations == 1 ? QStringLiteral("QZ-W1") : QStringLiteral("QZ-O2"));
        // The first label runs from 10 to 60 mm and the second from 70 to 120 mm, which leaves a
        // 10 mm gap and fits well within the 210 mm width. The user templates below repeat the
        // same two rectangles.
        ts.MakeCutTemplate(10000, 10000, 50000, 30000);
        ts.MakeCutTemplate(70000, 10000, 50000, 30000);
        ts.UserTemplateListSet->SetUsername(QStringLiteral("One"));
        ts.MakeUserTemplate(10000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
        ts.MakeUserTemplate(70000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
        if (configurations > 1) {
            ts.MakeNewUTLS(QStringLiteral("Two"));
            // The new configuration is made current so that the following templates go into it and
            // not into "One".
            ts.MakeCurrentUTLS(1);
            ts.MakeUserTemplate(10000, 10000, 50000, 30000, 0, QStringLiteral("Left"));
            ts.MakeUserTemplate(70000, 10000, 50000, 30000, 0, QStringLiteral("Right"));
            // The file is saved with the first configuration current. A job that ends up with
            // "Two" can therefore only have got it from the user's choice.
            ts.MakeCurrentUTLS(0);
        }
        ASSERT_TRUE(ts.Save(path)) << path.toStdString();
    }

    // Chooses the catalogue's tile of that caption in the browser when it shows.
    void chooseTemplate(const QString& caption)
    {
        // Runs when the browser is modal, so the caption is captured by value. It returns straight
        // after the click, since the tiles may no longer be the same afterwards.
        qvtest::WhenModal<TFormBrowser>([caption](TFormBrowser& w) {
            QApplication::processEvents();
            for (int i = 0; i < w.ImageMenu->Images().Count(); ++i)
                if (w.ImageMenu->Images().Label(i)->text() == caption) {
                    QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no tile " << caption.toStdString();
            // Ends the modal browser after the failure is recorded; otherwise the command would
            // not return.
            w.SetModalResult(plat::mrCancel);
        });
    }

    // Types the lines into the data-entry window's first line when it shows,
    // then closes it with its button.
    void typeAndClose(const QString& lines, const QString& shot = QString())
    {
        // With empty lines nothing is typed and sessionOutput keeps its value, which serves the
        // test that leaves without data. With a file name in shot, the window is saved as a
        // picture just before it closes.
        qvtest::WhenModal<TfrmDataEntry>([lines, shot, this](TfrmDataEntry& w) {
            QApplication::processEvents();
            if (!lines.isEmpty()) {
                TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
                ASSERT_NE(line, nullptr);
                auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
                w.activateWindow();
                memo->setFocus();
                // "A1\nA2\nA3" gives three parts, typed with a Return between them and none after
                // the last.
                const QStringList parts = lines.split(QLatin1Char('\n'));
                for (int i = 0; i < parts.size(); ++i) {
                    if (i > 0)
                        QTest::keyClick(memo, Qt::Key_Return);
                    QTest::keyClicks(memo, parts[i]);
                }
                // Waits until the header has changed from its bare "Output", then runs the buffer
                // step directly. The result of the wait is not tested; a session that never got
                // that far shows up in the output lines.
                WaitFor([&] { return w.OutputHeaderText() != QStringLiteral("Output"); });
                w.RunBufferTimer();
                // Read while the window is still open, for the test to compare after the session
                // has ended.
                sessionOutput = w.OutputLines();
            }
            if (!shot.isEmpty())
                w.grab().save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(shot));
            QTest::mouseClick(w.btnFinish, Qt::LeftButton);
        });
    }

    void run(const char* command)
    {
        QAction* a = main->Action(QString::fromLatin1(command));
        ASSERT_NE(a, nullptr);
        // Triggering a disabled QAction does nothing, so without this check a test could pass or
        // fail for the wrong reason.
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
        QApplication::processEvents();
    }

    // Every value of every series of the job as saved and read back.
    static QStringList savedValues(const QString& file)
    {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a list.
        EXPECT_TRUE(WriteJobFile(file));
        TJobSet reread(nullptr);
        EXPECT_TRUE(reread.LoadFromFile(file, false));
        QStringList values;
        // The values of all series go into one flat list, so callers ask whether a value is
        // contained and do not rely on its position.
        for (int i = 0; i < reread.CounterSet->NumOfCounters(); ++i)
            for (int64_t v = 0; v < reread.CounterSet->getCounter(i)->CounterCount(); ++v)
                values << reread.CounterSet->getCounter(i)->GetString(v);
        return values;
    }

    QString root;
    std::unique_ptr<TFormBrowser> browser;
    QStringList sessionOutput;
};

// Follows a new job from the tile to the saved file: the lines typed, the template loaded, the
// state of the main window, and finally the values read back from disk.
TEST_F(NewJobWizardTest, NewJobRunsTheBrowserAndTheDataEntryAndShowsTheJob)
{
    chooseTemplate(QStringLiteral("Wraps"));
    typeAndClose(QStringLiteral("A1\nA2\nA3"), QStringLiteral("shell-new-job-data-entry.png"));
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(sessionOutput, (QStringList{"A1", "A2", "A3"}));
    TJobSet* job = CurrentJob();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->TemplateExists());
    // The name comes from writeTemplate with one configuration, so this also shows that the
    // clicked tile loaded its own template.
    EXPECT_EQ(job->TemplateSet->FTYP, QStringLiteral("Wrap 30"));
    EXPECT_TRUE(main->JobMode());
    // The job has been made but not saved, so it has no file name yet.
    EXPECT_TRUE(main->JobFullFileName().isEmpty());
    EXPECT_FALSE(main->fDavivUredozerOpen);
    // The page shows instead of the start tiles, with labels to print.
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_FALSE(main->ScrollBoxGraphicMenu->isVisible());
    EXPECT_TRUE(main->PanelMainBase->isVisible());
    EXPECT_GE(job->PageCount(true), 1);
    EXPECT_TRUE(main->Action(QStringLiteral("actFileSaveAs"))->isEnabled());
    EXPECT_TRUE(main->MainActionChecked(QStringLiteral("actViewLabels")));
    SaveShot(QStringLiteral("shell-new-job.png"));
    // The values survive a save and a reload.
    const QString file = QDir(root).filePath(QStringLiteral("new job.qzj"));
    const QStringList values = savedValues(file);
    // Each value is looked for on its own, so further series in the job would not disturb the
    // check.
    for (const char* v : {"A1", "A2", "A3"})
        EXPECT_TRUE(values.contains(QLatin1String(v))) << values.join(',').toStdString();
}

TEST_F(NewJobWizardTest, CancelledSessionsAndBrowserCloseTheJobAgain)
{
    // Two ways to leave without a job, each expected to end in the same state.
    struct Case {
        const char* name;
        bool browserCancelled;
    };
    for (const Case c : {Case{"data entry closed without data", false}, Case{"browser cancelled", true}}) {
        SCOPED_TRACE(c.name);
        // Escape is sent to the browser itself, so no data-entry handler is armed for this case.
        if (c.browserCancelled)
            qvtest::WhenModal<TFormBrowser>([](TFormBrowser& w) { QTest::keyClick(&w, Qt::Key_Escape); });
        else {
            chooseTemplate(QStringLiteral("Wraps"));
            typeAndClose(QString());
        }
        run("actFileNew");
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
        // The job object itself stays after closing; what goes is its template, and TemplateExists
        // is how an empty job is told from an open one.
        ASSERT_NE(CurrentJob(), nullptr);
        EXPECT_FALSE(CurrentJob()->TemplateExists());
        EXPECT_FALSE(main->JobMode());
        EXPECT_FALSE(main->fDavivUredozerOpen);
        EXPECT_TRUE(main->ScrollBoxGraphicMenu->isVisible()) << "the start tiles again";
    }
    // Checked once for both cases: an abandoned new job must not ask whether to save.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

TEST_F(NewJobWizardTest, ATemplateWithTwoConfigurationsAsksWhichOne)
{
    chooseTemplate(QStringLiteral("Options"));
    // Set only inside the handler, so a wizard that skipped the choice and took a configuration by
    // itself would be caught.
    bool asked = false;
    qvtest::WhenModal<TFormConfigManT>([&](TFormConfigManT& w) {
        asked = true;
        QApplication::processEvents();
        ASSERT_EQ(w.ImageMenu->Images().Count(), 2);
        // Index 1 is the second configuration, the one not current in the file. The click picks it
        // and the Use button confirms it.
        QTest::mouseClick(w.ImageMenu->Images().Picture(1), Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(w.btnUse, Qt::LeftButton);
        // Armed from within the choice window, because the data entry follows only after Use has
        // been clicked.
        typeAndClose(QStringLiteral("L1\nL2"));
    });
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(asked);
    ASSERT_TRUE(CurrentJob()->TemplateExists());
    EXPECT_EQ(CurrentJob()->TemplateSet->UserTemplateListSet->UserName(), QStringLiteral("Two"));
    EXPECT_TRUE(AppOptions().AutoCreateLabels) << "the auto-create box is restored";
    const QString file = QDir(root).filePath(QStringLiteral("two options.qzj"));
    EXPECT_TRUE(savedValues(file).contains(QStringLiteral("L2")));
    // The chosen configuration must also survive saving, so it is read again from the file just
    // written by savedValues.
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    EXPECT_EQ(reread.TemplateSet->UserTemplateListSet->UserName(), QStringLiteral("Two"));
}

TEST_F(NewJobWizardTest, LabelRiduradoEditsTheOpenJob)
{
    const QString file = CopyOfSampleJob(QStringLiteral("ridurado/job.qzj"));
    OpenJob(file);
    const int counters = CurrentJob()->CounterSet->NumOfCounters();
    // With no series to begin with, the later check that none were lost could not fail.
    ASSERT_GT(counters, 0);
    // Refused while a print runs.
    ThermalRunActive = true;
    run("actEditDavivUredozer");
    ThermalRunActive = false;
    EXPECT_EQ(prompts, QStringList{"Unable to start Vuzer Ovodirod while printing"});
    EXPECT_FALSE(main->fDavivUredozerOpen);
    bool shown = false;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        shown = true;
        EXPECT_FALSE(w.NewJob());
        // The flag is raised only while the window is open: it is false after the refusal, true
        // here, and false again after Finish.
        EXPECT_TRUE(main->fDavivUredozerOpen);
        // Unlike a new job's session, editing the open job leaves the page
        // view to the classic editor, which updates it at once.
        EXPECT_FALSE(main->ScrollBoxGraphicMenu->isVisible());
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    run("actEditDavivUredozer");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(main->fDavivUredozerOpen);
    EXPECT_FALSE(main->ScrollBoxGraphicMenu->isVisible());
    // Opening and finishing without typing must not lose any series, and the job keeps its file
    // name.
    EXPECT_GE(CurrentJob()->CounterSet->NumOfCounters(), counters);
    EXPECT_EQ(main->JobFullFileName(), file);
    EXPECT_TRUE(main->JobMode());
}

TEST_F(NewJobWizardTest, CloseJobAsksToSaveAndRefusesWhilePrinting)
{
    // The list of answers has two uses: it is handed to the prompts, and its length is the number
    // of questions expected. An empty list means that Close must not ask at all.
    struct Case {
        const char* name;
        bool printing;
        QList<int> answers;
        bool closed, abort;
    };
    const Case cases[] = {
        {"unchanged", false, {}, true, false},
        {"changed, not saved", false, {plat::mrNo}, true, false},
        {"changed, cancelled", false, {plat::mrCancel}, false, false},
        {"printing, abort", true, {plat::mrOk}, false, true}, // "Yes"
        {"printing, go on", true, {plat::mrCancel}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = CopyOfSampleJob(QStringLiteral("close/job.qzj"));
        OpenJob(file);
        prompts.clear();
        // Only the cases that expect a save question change the job. With a print running, the
        // question is about the print instead, so the job stays unaltered.
        if (c.answers.size() && !c.printing)
            CurrentJob()->SetAltered(true);
        answers = c.answers;
        ThermalRunActive = c.printing;
        // Reset in each round, so that a true value afterwards comes from this round's answer.
        PrintAbort = false;
        // A known text is put into the panel so that clearing it can be seen; it must be gone
        // exactly when the job was closed.
        main->StatusPanels[1]->setText(QStringLiteral("2 Labels Selected"));
        run("actFileClose");
        ThermalRunActive = false;
        // A closed job leaves nothing of its own in the status bar.
        EXPECT_EQ(main->StatusPanels[1]->text().isEmpty(), c.closed);
        EXPECT_EQ(prompts.size(), c.answers.size());
        // For example, "printing, abort" answers Yes to one question: the job stays open with its
        // file name, and only PrintAbort changes.
        EXPECT_EQ(CurrentJob()->TemplateExists(), !c.closed);
        EXPECT_EQ(main->JobFullFileName().isEmpty(), c.closed);
        EXPECT_EQ(bool(PrintAbort), c.abort);
        if (c.closed) {
            EXPECT_FALSE(main->JobMode());
            EXPECT_EQ(AppOptions().Alignment, QStringLiteral("Centre"));
            EXPECT_TRUE(main->ScrollBoxGraphicMenu->isVisible());
        }
        // A job left open may still be marked as changed. Clearing the mark keeps the next round's
        // OpenJob, or the end of the test, from meeting an altered job.
        if (!c.closed)
            CurrentJob()->SetAltered(false);
    }
    PrintAbort = false;
}

TEST_F(NewJobWizardTest, StockUtilityJobCommandsAreFilled)
{
    const TRFIDUtilsHooks& r = RFIDUtilsHooks();
    // Checked before use, because calling an empty std::function throws.
    ASSERT_TRUE(r.NewJobFromTag && r.CloseJob && r.OpenJob);
    OpenJob(CopyOfSampleJob(QStringLiteral("stock/job.qzj")));
    // The job has just been opened and not changed, so closing it reports success.
    EXPECT_TRUE(r.CloseJob());
    EXPECT_FALSE(CurrentJob()->TemplateExists());
}

} // namespace

namespace {

// A new job starts from its own template's fine tune, never from the shifts
// of the job before it.
TEST_F(NewJobWizardTest, ANewJobLoadsItsOwnFineTune)
{
    // Both shifts are non-zero and have different signs, so a value carried over from the earlier
    // job would show in either direction. The template written by the fixture sets no shift, which
    // is why zero is expected.
    CurrentFineTune().SetmuLeftShift(700);
    CurrentFineTune().SetmuTopShift(-300);
    chooseTemplate(QStringLiteral("Wraps"));
    typeAndClose(QStringLiteral("B1"), QString());
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    TJobSet* job = CurrentJob();
    ASSERT_TRUE(job && job->TemplateExists());
    EXPECT_TRUE(CurrentFineTune().IsZero());
    // The job's own shifts are checked as well as the current fine tune, as the two are read
    // through different objects.
    EXPECT_EQ(job->GetTemplatemuLeftShift(), 0);
    EXPECT_EQ(job->GetTemplatemuTopShift(), 0);
}

} // namespace
