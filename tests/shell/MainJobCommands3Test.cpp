// "Si&ze", "&Align", "&Create Labels", "Opt&ions", "Colour &Options" and
// "Header" from the main window on jobs written by the job model; their
// windows answered offscreen and the edits checked after a save and reload.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/AlignDialogs.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "editing/MakeLab.h"
#include "editing/frmJobOptions.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "printing/ui/FormOptions.h"
#include "shell/AppSettings.h"
#include "shell/MainJobCommands.h"
#include "shell/MainJobCommands3.h"
#include "shell/OneOrAll.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QSlider>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstring>

using namespace shelltest;

namespace {

// Runs the main window's editing commands against jobs on disk, answers the windows they open, and
// checks the outcome on a second copy of the job loaded from the saved file. A test sets its
// answer with WhenModal before it starts the command, because the window is up while the command
// is still running. select() and labelBricks() prepare the page's selection, run() takes the
// command through its rule, and reread() saves the current job and loads it into a set the test
// owns. The program options are shared by the whole process, so they go back to their defaults
// before and after a test.
class MainJobCommands3Test : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        AppOptions() = TAppOptions();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        // Done after the base class has taken the window down, so the next test in the process
        // starts from the default options whatever this one ticked.
        AppOptions() = TAppOptions();
    }
    // Runs a command its rule enables; one the rules hide (as "&Align")
    // runs as the window's own callers run it.
    void run(const char* command)
    {
        // The rules are read after an update, so that they answer for the job and selection the
        // test has just set up.
        main->UpdateMenus();
        const QString name = QString::fromLatin1(command);
        QAction* a = main->Action(name);
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // to its own checks.
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(main->CommandRule(name).Enabled) << command;
        if (main->CommandRule(name).Visible) {
            ASSERT_TRUE(a->isEnabled()) << command;
            a->trigger();
        } else {
            ASSERT_TRUE(main->ExecuteMainAction(name));
        }
        // Lets events the command has queued be handled before the caller looks at the result.
        QApplication::processEvents();
    }
    QString file(const char* name) const { return QDir(qvtest::sandboxDir()).filePath(QLatin1String(name)); }
    // Writes a job into the sandbox and returns its path. With labels set, "List1" starts with two
    // label bricks; without, the job starts with none, so a test can count the labels it makes
    // from zero.
    QString templateJob(const char* name, bool labels) { return ThreeTemplateJob(file(name), labels); }
    // Replaces the whole selection. An entry pairs a brick with a field; the field is null here
    // because whole bricks are selected.
    void select(const std::vector<TBrick*>& bricks)
    {
        main->SelectedBricks()->ClearNOReDraw();
        for (TBrick* b : bricks)
            main->SelectedBricks()->Add({b, nullptr}, false);
    }
    // Gives the label bricks of "List1" in list order, or an empty vector when the current job has
    // no such list.
    std::vector<TBrick*> labelBricks() const
    {
        std::vector<TBrick*> out;
        TLabelList* list = CurrentJob()->GetLabelListByUserName(QStringLiteral("List1"));
        for (int i = 0; list && i < list->Count(); ++i)
            out.push_back(list->GetBrick(i));
        return out;
    }
    // Saves the current job to the path first, so the loaded copy shows what reached the file and
    // not what is only in memory. The caller owns the set and must keep it alive while it uses the
    // returned pointer. EXPECT is used because a function that returns a value cannot hold a fatal
    // assertion.
    static TJobSet* reread(const QString& path, TJobSet& into)
    {
        EXPECT_TRUE(WriteJobFile(path));
        EXPECT_TRUE(into.LoadFromFile(path, false));
        return &into;
    }
};

// The second label of "List1" starts at 20000 by 10000. Taking the largest width and the first
// label's height turns it into 40000 by 15000; pressing OK with no rule chosen must leave both the
// size and the redraw count alone.
TEST_F(MainJobCommands3Test, SizeAppliesTheChosenRulesAndNoChangeDrawsNothing)
{
    struct Case {
        const char* name;
        bool widthLargest, heightFirst;
        int32_t width, height; // of the narrow label afterwards
        bool redrawn;
    };
    const Case cases[] = {
        {"no change", false, false, 20000, 10000, false},
        {"largest width, first height", true, true, 40000, 15000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write the same file name, so the second starts from a fresh job and not from
        // the sizes the first one saved.
        const QString path = templateJob("size.qzj", true);
        OpenJob(path);
        const std::vector<TBrick*> bricks = labelBricks();
        ASSERT_EQ(bricks.size(), 2u);
        select(bricks);
        // Opening and selecting may still have a redraw pending. It is waited out before the
        // counter is read, otherwise it would be counted as the command's own.
        main->UpdateMenus();
        ASSERT_TRUE(WaitForRedraw());
        const int before = main->RedrawCount;
        qvtest::WhenModal<TFormSIZE>([&](TFormSIZE& d) {
            if (c.widthLargest)
                d.RadioButtonWLARGEST->setChecked(true);
            if (c.heightFirst)
                d.RadioButtonHFIRST->setChecked(true);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
        // The command itself, without a command update that may redraw.
        ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actEditSize")));
        // The result is left unchecked on purpose: when nothing should be redrawn this waits out
        // its full limit, and the next line compares the outcome with the case.
        WaitFor([&] { return main->RedrawCount > before; }, 300);
        EXPECT_EQ(main->RedrawCount > before, c.redrawn);
        TJobSet again(nullptr);
        reread(path, again);
        TLabelList* list = again.GetLabelListByUserName(QStringLiteral("List1"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetBrick(1)->GetmuWidth(), c.width);
        EXPECT_EQ(list->GetBrick(1)->GetmuHeight(), c.height);
    }
}

// Two different choices are applied in turn, so a command that did nothing could not pass both by
// matching the alignment the job already had.
TEST_F(MainJobCommands3Test, AlignSetsEveryTextFieldOfTheJob)
{
    const QString path = CopyOfSampleJob(QStringLiteral("align/job.qzj"));
    OpenJob(path);
    for (const char* choice : {"Right", "Left"}) {
        SCOPED_TRACE(choice);
        qvtest::WhenModal<TfrmJobOptions>([&](TfrmJobOptions& d) {
            // The same window class serves the header too; for this command only the alignment
            // panel may show.
            EXPECT_TRUE(d.pnlAlign->isVisible());
            EXPECT_FALSE(d.pnlJobHeader->isVisible());
            d.SetAlignment(QLatin1String(choice));
            if (QLatin1String(choice) == QLatin1String("Right"))
                d.grab().save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("shell-align.png")));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
        run("actEditAlign");
        TJobSet again(nullptr);
        reread(path, again);
        int texts = 0;
        QStringList names;
        std::vector<TLabelDefinition*> defs;
        again.Labelset->LabelDefinitionSet->GetLabelDefinitionNames(names, &defs);
        // A definition without a field set contributes an empty list. Both arms of the conditional
        // give a vector by value, which the loop keeps alive until it ends.
        for (TLabelDefinition* def : defs)
            for (TQzBaseField* f : def->FieldSet ? def->FieldSet->FieldList : std::vector<TQzBaseField*>{})
                if (auto* t = dynamic_cast<TQzTextField*>(f); t && !dynamic_cast<IBarCodeFieldAccess*>(f)) {
                    // Only plain text fields get here: a bar code field can also be a text field,
                    // and the second cast leaves it out.
                    ++texts;
                    EXPECT_EQ(t->Alignment(), QLatin1String(choice));
                }
        // Without this count the test would pass on a job in which the loop found nothing to
        // check.
        EXPECT_EQ(texts, 2);
    }
    // Cancel changes nothing.
    qvtest::WhenModal<TfrmJobOptions>([](TfrmJobOptions& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); });
    // Cleared right before the command, so a set flag afterwards can only come from the cancelled
    // run.
    CurrentJob()->SetAltered(false);
    run("actEditAlign");
    EXPECT_FALSE(CurrentJob()->GetAltered());
}

// The list holds three templates, so "all" makes three labels and "one" makes a single label.
// Cancelling the choice makes none, yet the template mode message is still expected, since it
// comes before the choice.
TEST_F(MainJobCommands3Test, CreateLabelsForOneTemplateOrItsWholeList)
{
    struct Case {
        const char* name;
        bool all;
        bool cancelChoice;
        int labels;
    };
    const Case cases[] = {
        {"single", false, false, 1},
        {"all in sequence", true, false, 3},
        {"cancelled", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts gather over the whole test; emptying them here lets each case expect exactly
        // one.
        prompts.clear();
        const QString path = templateJob("create.qzj", false);
        OpenJob(path);
        // The command belongs to template editing.
        SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
        main->SetTemplateMode(true);
        TUserTemplateList* list = CurrentJob()->TemplateSet->GetUserTemplateListSet()->getUTL(0);
        select({list->GetBrick(0)});
        // The maker opens only after the choice is accepted, so its answer is set from inside this
        // one, and not at all when the choice is cancelled: an answer left waiting could be taken
        // by a later case.
        qvtest::WhenModal<TFormONEORALL>([&](TFormONEORALL& d) {
            (c.all ? d.RadioButtonALL : d.RadioButtonONE)->setChecked(true);
            QTest::mouseClick(c.cancelChoice ? d.btnCancel : d.btnOk, Qt::LeftButton);
            if (!c.cancelChoice)
                qvtest::WhenModal<TFormMakeLAB>([](TFormMakeLAB& m) {
                    // An empty text from Calc() is required before OK is pressed, so the labels
                    // are made from values it had no complaint about.
                    EXPECT_EQ(m.Calc(), QString());
                    QTest::mouseClick(m.btnOk, Qt::LeftButton);
                });
        });
        run("actEditCreateLabels");
        // Makes sure neither window is still open before the labels are counted.
        EXPECT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
        EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), c.labels);
        EXPECT_EQ(prompts, QStringList{"Creating Label definition in Template Mode."});
        TJobSet again(nullptr);
        reread(path, again);
        EXPECT_EQ(again.NumOfLabelBricks(), c.labels);
    }
    // The maker reopens with the values last accepted.
    OpenJob(templateJob("create again.qzj", false));
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->SetTemplateMode(true);
    TUserTemplateList* list = CurrentJob()->TemplateSet->GetUserTemplateListSet()->getUTL(0);
    QStringList shown;
    // The first pass finds "1", enters "2" and has Calc() take it; the second must then find "2".
    // Both passes leave by Cancel, so it is Calc() that makes the value stay.
    for (int pass = 0; pass < 2; ++pass) {
        select({list->GetBrick(0)});
        qvtest::WhenModal<TFormONEORALL>([&](TFormONEORALL& d) {
            d.RadioButtonONE->setChecked(true);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            qvtest::WhenModal<TFormMakeLAB>([&shown, pass](TFormMakeLAB& m) {
                shown << m.EditNumDown->text();
                if (pass == 0) {
                    m.EditNumDown->setText(QStringLiteral("2"));
                    m.Calc();
                }
                QTest::mouseClick(m.btnCancel, Qt::LeftButton);
            });
        });
        run("actEditCreateLabels");
        EXPECT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    }
    EXPECT_EQ(shown, (QStringList{"1", "2"}));
    // A cut template is no template to make labels in.
    OpenJob(templateJob("create cut.qzj", false));
    select({CurrentJob()->TemplateSet->GetCutTemplateList()->GetBrick(0)});
    prompts.clear();
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->SetTemplateMode(true);
    run("actEditCreateLabels");
    // Two messages in this order: the template mode notice, then the refusal. No window answer is
    // set here because the command must stop before it opens one.
    EXPECT_EQ(prompts, (QStringList{"Creating Label definition in Template Mode.", "Select one or more Templates first."}));
}

// Follows one box from the options into the window, back on OK, and out to the registry as text,
// then checks that Cancel in the colour mode takes nothing over.
TEST_F(MainJobCommands3Test, OptionsShowAndKeepTheStoredBoxes)
{
    // Kept so the window can be examined after it closes: closing only hides it, and the colour
    // part below reads its mode again.
    TFormOptions* window = nullptr;
    // Set in the options and not in the window, so the ticked box shows that opening the window
    // reads the stored values.
    AppOptions().PrintPageInfo = true;
    qvtest::WhenModal<TFormOptions>([&](TFormOptions& d) {
        window = &d;
        EXPECT_EQ(d.FOptMode, optOptions);
        EXPECT_TRUE(d.cbxAutoCreate->isChecked());
        EXPECT_TRUE(d.cbxPageInfo->isChecked());
        d.cbxAutoCreate->setChecked(false);
        // It fits the screen (its panels scroll) and squashes no button.
        EXPECT_LE(d.frameGeometry().height(), d.screen()->availableGeometry().height());
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            // Buttons on panels that are hidden within the window are not laid out for show, so
            // their sizes say nothing.
            if (!b->isVisibleTo(&d))
                continue;
            // The push button's own measure (the program's buttons answer
            // their current size as their size hint).
            const QSize needed = b->QPushButton::sizeHint();
            EXPECT_GE(b->height(), needed.height()) << b->text().toStdString();
            EXPECT_GE(b->width(), needed.width()) << b->text().toStdString();
        }
        d.grab().save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("shell-options.png")));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    run("actSetOptions");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(AppOptions().AutoCreateLabels);
    ASSERT_TRUE(SaveAppSettings());
    // The registry keeps the box as the word "False", under a name slightly different from the
    // option's.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("AutoCreateLabs")), QStringLiteral("False"));

    // Colour options: its own mode while shown, the options mode after;
    // cancelling keeps the stored boxes.
    TOptMode shownIn = optOptions;
    qvtest::WhenModal<TFormOptions>([&](TFormOptions& d) {
        shownIn = d.FOptMode;
        d.cbxAutoCreate->setChecked(true);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    OpenJob(SampleJobFile());
    run("actEditColourCoding");
    EXPECT_EQ(shownIn, optColour);
    EXPECT_EQ(window->FOptMode, optOptions);
    EXPECT_FALSE(AppOptions().AutoCreateLabels);
}

// The command has a handler but its menu entry is hidden. Calling it by name must return with no
// window open and the job unmarked.
TEST_F(MainJobCommands3Test, HeaderIsEditedElsewhereAndChangesNothing)
{
    const QString path = CopyOfSampleJob(QStringLiteral("header/job.qzj"));
    OpenJob(path);
    CurrentJob()->SetAltered(false);
    ASSERT_TRUE(main->HasCommandHandler(QStringLiteral("actEditHeader")));
    EXPECT_FALSE(main->Action(QStringLiteral("actEditHeader"))->isVisible());
    main->ExecuteMainAction(QStringLiteral("actEditHeader"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(CurrentJob()->GetAltered());
}

} // namespace

namespace {

// Builds a job whose "Header1" label holds one text field, types into the main window's detail
// boxes, and reads the outcome back from the file.
TEST_F(MainJobCommands3Test, TypingInTheDetailBoxesChangesTheJob)
{
    struct Case {
        const char* description;
        const char* typed;
        const char* headerText; // of "Header1"'s "Field1" afterwards
    };
    const Case cases[] = {
        {"Double sided run", "Double sided run B", "Double sided run B"},
        {"Rack A", "Rack B", "old"}, // only a double-sided job's header follows the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const QString path = file("details.qzj");
        {
            TJobSet job(nullptr);
            // The job is made the current one while its templates and labels are built and saved.
            SetCurrentJob(&job);
            job.MakeNewTemplate(210000, 297000);
            job.MakeCutTemplate(10000, 10000, 50000, 20000);
            job.MakeUserTemplate(10000, 10000, 50000, 20000, 0, QStringLiteral("List1"));
            job.JobInfo->FJobDescription = QLatin1String(c.description);
            TLabelDefinition* def = job.MakeLabelDefinition(50000, 20000, 0, QStringLiteral("Header1"));
            auto* field = dynamic_cast<TQzTextField*>(def->MakeTextField(1000, 1000, 30000, 5000, QString()));
            ASSERT_NE(field, nullptr);
            // The text "old" and the maximum of 3 are marks to compare with later: a header that
            // was rewritten no longer has either.
            field->SetFixedText(QStringLiteral("old"));
            field->SetMAXValue(3);
            ASSERT_TRUE(job.SaveTofile(path));
            // The job lives only in this block, so the current job must stop pointing at it before
            // the block ends.
            SetCurrentJob(nullptr);
        }
        OpenJob(path);
        ASSERT_EQ(main->EditJobDesc1->text(), QLatin1String(c.description));
        // The cursor goes to the end so that what is typed extends the text. For "Double sided
        // run" the first 16 characters are already there and only " B" is typed.
        QTest::keyClick(main->EditJobDesc1, Qt::Key_End);
        QTest::keyClicks(main->EditJobDesc1, QString::fromLatin1(c.typed).mid(int(strlen(c.description))));
        // The template's boxes are typed in template editing only.
        SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
        main->SetTemplateMode(true);
        main->ShowJobDetails();
        // A read-only box would ignore the keys, so this is settled before anything is typed.
        ASSERT_FALSE(main->EditApp1->isReadOnly());
        main->EditApp1->clear();
        QTest::keyClicks(main->EditApp1, QStringLiteral("Fibre"));
        main->editQzp1->clear();
        QTest::keyClicks(main->editQzp1, QStringLiteral("QZ-9"));
        main->SetTemplateMode(false);
        TJobSet again(nullptr);
        reread(path, again);
        auto* field = dynamic_cast<TQzTextField*>(
            again.GetLabelDefinitionByUserName(QStringLiteral("Header1"))->GetFieldByUserName(QStringLiteral("Field1")));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->FixedText(), QLatin1String(c.headerText));
        EXPECT_EQ(again.TemplateSet->FAPP, QStringLiteral("Fibre"));
        EXPECT_EQ(again.TemplateSet->FQzPartNum, QStringLiteral("QZ-9"));
        // A header that followed the box is also centred, and its maximum goes from 3 to -1.
        if (QLatin1String(c.headerText) != QLatin1String("old")) {
            EXPECT_EQ(again.JobInfo->FJobDescription, QLatin1String(c.typed));
            EXPECT_EQ(field->Alignment(), QStringLiteral("Centre"));
            EXPECT_EQ(field->MAXValue(), -1);
        }
    }
}

} // namespace

namespace {

// Checks both directions between the registry and an options window that already exists.
TEST_F(MainJobCommands3Test, TheOptionsWindowFollowsTheStoredSettings)
{
    // Starts from an empty settings key, so the two values written next are the only ones stored.
    DeleteRegKeyTree(0, QStringLiteral("settings"));
    WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("AutoCreateLabs"), QStringLiteral("False"));
    WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("PrintPageInfo"), QStringLiteral("True"));
    // The window is fetched before the settings are loaded, which shows that loading updates a
    // window already made.
    TFormOptions& window = MainOptionsWindow(*main);
    ASSERT_TRUE(LoadAppSettings());
    EXPECT_FALSE(window.cbxAutoCreate->isChecked());
    EXPECT_TRUE(window.cbxPageInfo->isChecked());
    // A box changed in the window (the print dialog's page info) is what is saved.
    window.cbxPageInfo->setChecked(false);
    ASSERT_TRUE(SaveAppSettings());
    // Only the box that was changed differs: page info went from "True" to "False", while the
    // other value is written back as it was loaded.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("PrintPageInfo")), QStringLiteral("False"));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("AutoCreateLabs")), QStringLiteral("False"));
    DeleteRegKeyTree(0, QStringLiteral("settings"));
}

TEST_F(MainJobCommands3Test, ReopeningAJobEndsTemplateEditing)
{
    const QString first = CopyOfSampleJob(QStringLiteral("reopen/first.qzj"));
    // Opening the second job is what puts the first into the Reopen menu, where it is found by its
    // full path.
    OpenJob(first);
    OpenJob(CopyOfSampleJob(QStringLiteral("reopen/second.qzj")));
    // The feature is added before the mode is switched on, so that the reopened job has a template
    // mode to end.
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->SetTemplateMode(true);
    QAction* entry = nullptr;
    for (QAction* a : main->mnuReopen->actions())
        if (a->text() == first)
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(main->JobFullFileName(), first);
    EXPECT_FALSE(main->GetTemplateMode());
    EXPECT_TRUE(main->JobMode());
}

} // namespace

namespace {

// The fitted size is measured on the page's canvas, or, while no page is
// drawn (a new job's data entry is open), on one of its own at the screen's
// resolution: the same size either way.
TEST_F(MainJobCommands3Test, FittedSizeWithOrWithoutThePagesCanvas)
{
    const QString path = templateJob("fit.qzj", true);
    {
        // A separate set prepares the file, so the main window later opens a finished job from
        // disk.
        TJobSet job(nullptr);
        ASSERT_TRUE(job.LoadFromFile(path, false));
        SetCurrentJob(&job);
        QStringList names;
        std::vector<TLabelDefinition*> defs;
        job.Labelset->LabelDefinitionSet->GetLabelDefinitionNames(names, &defs);
        ASSERT_FALSE(defs.empty());
        auto* t = dynamic_cast<TQzTextField*>(defs.front()->MakeTextField(0, 0, 40000, 15000, QString()));
        ASSERT_NE(t, nullptr);
        t->SetFixedText(QStringLiteral("Rack 12"));
        // Marks the text to be fitted to its field of 40000 by 15000, which gives the size change
        // below something to measure.
        t->SetFitMe(true);
        ASSERT_TRUE(job.SaveTofile(path));
        SetCurrentJob(nullptr);
    }
    OpenJob(path); // draws the page: the print record holds its canvas
    ASSERT_NE(PrnRec().Canvas, nullptr);
    // No fitted size is negative, so the value -1 shows up a call that measured nothing. It is set
    // again before the second measurement so the first result cannot pass for it.
    main->FLastFitSize = -1;
    main->ChangeSizeMode();
    const int32_t withPage = main->FLastFitSize;
    EXPECT_GT(withPage, 0);
    // The record only borrows the canvas; the pointer is kept here so the same one can be put back
    // at the end.
    plat::Canvas* canvas = PrnRec().Canvas;
    PrnRec().Canvas = nullptr;
    main->FLastFitSize = -1;
    main->ChangeSizeMode();
    EXPECT_EQ(main->FLastFitSize, withPage);
    // The canvas made for measuring must not be left behind in the record, where later drawing
    // would pick it up.
    EXPECT_EQ(PrnRec().Canvas, nullptr);
    PrnRec().Canvas = canvas;
}

} // namespace
