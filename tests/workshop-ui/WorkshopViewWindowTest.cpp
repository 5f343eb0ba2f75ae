// The label designer's zoom, page, find and copy-data commands in the data
// entry on the developers' sample (a text and a Code 128 data field per
// label, 100 labels a page).
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/CopiedJob.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EditingClasses.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tests/workshop-ui/WorkshopWindowFixture.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"
#include "workshop/frmWorkshopCopyData.h"
#include "workshop/frmGotoPage.h"
#include "workshop/model/ColourOptions.h"
#include "foundation/ui/Ribbon.h"
#include "designer/DesignBoxPicture.h"
#include "designitems/ui/dlgDesignBoxScale1.h"
#include "tests/support/ModalSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture for the tests below. Each test calls open() first, because run(), percent() and
// typeScale() work on the window and canvas that open() creates. The base fixture collects the
// messages shown in prompts and replies to questions with answer, so a test sets answer before the
// step that asks and clears prompts before it counts again.
class WorkshopView : public wstest::DesignerWindowTest {
protected:
    // TCopiedJob is reset through a static call, so what it holds outlives a single test.
    // Resetting here as well as in TearDown keeps a job copied elsewhere out of the first test.
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        TCopiedJob::Reset();
    }
    // The dialog hook is static and its lambda captures locals of the test body by reference, so
    // it is dropped first, before the base class tears the window down.
    void TearDown() override
    {
        TfrmWorkshop::SetCopyDataDialog(nullptr);
        DesignerWindowTest::TearDown();
        TCopiedJob::Reset();
    }
    // Builds a job with the given number of values and then opens the window on it. The edit
    // callback runs after the job is filled and before openWindow(), so the window is built from
    // the edited values and the first page needs no refresh.
    void open(int values, const std::function<void(TJobSet&)>& edit = {})
    {
        job = std::make_unique<TJobSet>(nullptr);
        wstest::MakeDesignerJob(*job, values);
        // Room for more data fields on a label.
        job->TemplateSet->SetSplits(QStringLiteral("11,12,13,14"), QString());
        if (edit)
            edit(*job);
        openWindow();
    }
    // Goes through the named QAction, as a menu or button would, so the wiring from action to
    // handler is tested along with the handler.
    void run(const char* action) { ed->Action(QLatin1String(action))->trigger(); }
    // Rounds instead of truncating because a scale is a binary fraction: 0.29 * 100 comes out just
    // under 29 and a plain cast would give 28.
    int percent() { return int(std::lround(box().Scale() * 100)); }
    // Setting the edit text alone does not apply it. ApplyScaleText() is called by hand in place
    // of the user committing the entry.
    void typeScale(const QString& text)
    {
        ed->cmbScalePc->setEditText(text);
        ed->ApplyScaleText();
    }
};

// There are two lower limits: stepping down ends at 20 %, while a typed scale may go to 10 %. The
// minimum message belongs to the second one only.
TEST_F(WorkshopView, ZoomStepsStopAtTheLimitsWithAMessage)
{
    open(20);
    // 4.9 is less than one step below the limit of 5.0, so the first zoom in is cut to 500 %
    // silently. Only the second, which starts at the limit, gives the message.
    box().SetScale(4.9);
    run("actZoomIn");
    EXPECT_EQ(percent(), 500);
    EXPECT_TRUE(prompts.empty());
    run("actZoomIn");
    EXPECT_EQ(percent(), 500);
    EXPECT_TRUE(prompted("already at the maximum zoom level"));
    prompts.clear();
    // From 30 % one step reaches 20 %. The next step changes nothing and shows no message, since
    // 20 % is not the minimum of the canvas.
    box().SetScale(0.3);
    run("actZoomOut");
    EXPECT_EQ(percent(), 20);
    run("actZoomOut");
    EXPECT_EQ(percent(), 20) << "stepping down stops at 20 %";
    EXPECT_TRUE(prompts.empty());
    // Typing is the way to get below 20 %. From 10 % a step down neither moves nor jumps back up
    // to 20 %, and now the message appears.
    typeScale(QStringLiteral("10"));
    EXPECT_EQ(percent(), 10);
    run("actZoomOut");
    EXPECT_EQ(percent(), 10);
    EXPECT_TRUE(prompted("already at the minimum zoom level"));
    // Typed scales: a trailing "%", letters, and the canvas's own limits.
    typeScale(QStringLiteral("150%"));
    EXPECT_EQ(percent(), 150);
    EXPECT_EQ(ed->cmbScalePc->currentText(), QStringLiteral("150%"));
    // Out-of-range numbers are clamped rather than refused: 0 becomes 10 % and 99999 becomes 500
    // %.
    typeScale(QStringLiteral("0"));
    EXPECT_EQ(percent(), 10);
    typeScale(QStringLiteral("99999"));
    EXPECT_EQ(percent(), 500);
    run("actZoomTo100");
    EXPECT_EQ(percent(), 100);
}

// PageIndex() counts from 0, while the spin box and the slider in the footer count from 1, so
// index 4 is shown as page 5.
TEST_F(WorkshopView, PageRightJumpsByTheSliderStepAndNextStopsOnTheLastPage)
{
    open(2000); // 20 pages of 100 labels
    ASSERT_EQ(ed->GetPageCount(), 20);
    EXPECT_EQ(ed->Footer().trackPages->pageStep(), 5);
    // With a step of 5 the jump from page 1 lands on page 5, not 6, and the next one on page 10.
    // Jumping left from there returns to page 5, so the stops are multiples of the step.
    run("actPagePageRight");
    EXPECT_EQ(ed->PageIndex(), 4);
    EXPECT_EQ(ed->Footer().sbPages->value(), 5);
    EXPECT_EQ(ed->Footer().trackPages->value(), 5);
    run("actPagePageRight");
    EXPECT_EQ(ed->PageIndex(), 9);
    run("actPagePageLeft");
    EXPECT_EQ(ed->PageIndex(), 4);
    run("actLastPage");
    EXPECT_EQ(ed->PageIndex(), 19);
    // On the last page both next and the jump stay at index 19; neither wraps round nor runs past
    // the end.
    run("actNextPage");
    EXPECT_EQ(ed->PageIndex(), 19);
    run("actPagePageRight");
    EXPECT_EQ(ed->PageIndex(), 19);
    run("actFirstPage");
    // The same holds at the front: previous on the first page stays at index 0.
    run("actPrevPage");
    EXPECT_EQ(ed->PageIndex(), 0);
}

TEST_F(WorkshopView, WildcardFindGoesToTheFirstValueBeginningWithItAndSelectsEveryItemShowingIt)
{
    // At 100 labels a page the values 0 to 99 are on page index 0, 100 to 199 on index 1 and 200
    // to 249 on index 2. The planted values therefore put a near miss before the match page, three
    // matches on it and one match after it.
    open(250, [](TJobSet& j) {
        QStringList cogs;
        for (int v = 0; v < 250; ++v)
            cogs << QString::number(v);
        cogs[20] = QStringLiteral("XAB20"); // holds AB, does not begin with it
        cogs[130] = QStringLiteral("AB130");
        cogs[131] = QStringLiteral("ab131");
        cogs[150] = QStringLiteral("Ab150");
        cogs[230] = QStringLiteral("AB230"); // on the next page
        j.CounterSet->getCounter(0)->getWheel(0)->Cogs = cogs;
    });
    // CurrentBuild() counts from 1 and FindText takes the build counted from 0, hence the minus
    // one. The search must pass over XAB20 on the first page and stop on page index 1.
    ASSERT_TRUE(ed->FindText(QStringLiteral("ab*"), ed->CurrentBuild() - 1, false));
    EXPECT_EQ(ed->PageIndex(), 1);
    EXPECT_TRUE(prompts.empty());
    QStringList selected;
    for (TDesignBoxBaseItem* i : box().getSelectedItemsArray())
        selected << dynamic_cast<TDesignBoxItemBaseText*>(i)->GetText();
    // The order of the selection is not part of the test, so it is sorted. QString sorts capitals
    // before small letters, which puts Ab150 ahead of ab131 in the expected list.
    selected.sort();
    // The text and the barcode of each of the three labels.
    EXPECT_EQ(selected, (QStringList{"AB130", "AB130", "Ab150", "Ab150", "ab131", "ab131"}));
    EXPECT_TRUE(ed->SearchHistory().contains(QStringLiteral("ab*")));
    // Without the wildcard a value equal in any case is found.
    ASSERT_TRUE(ed->FindText(QStringLiteral("ab230"), ed->CurrentBuild() - 1, false));
    // AB230 is value 230, so it lies on page index 2. Its text and its barcode are the two
    // selected items, and the earlier selection is gone.
    EXPECT_EQ(ed->PageIndex(), 2);
    EXPECT_EQ(box().getSelectedItemsArray().size(), 2u);
}

// The search first covers the selected build. Only when that fails does it ask whether to look in
// every data field, and the answer decides whether the window changes build.
TEST_F(WorkshopView, TextOnlyInAnotherBuildAsksBeforeSearchingEveryField)
{
    open(50);
    // A second build whose only value no field of build 1 holds.
    ed->AddBuild();
    QApplication::processEvents();
    ASSERT_EQ(ed->BuildCount(), 2);
    TCounter* second = nullptr;
    // The counter of the new build is found by its build number rather than by position, so the
    // test does not depend on where AddBuild() puts it in the set.
    for (int i = 0; i < job->CounterSet->NumOfCounters(); ++i)
        if (TNamedControlHelper::BuildNumber(*job->CounterSet->getCounter(i)) == 2)
            second = job->CounterSet->getCounter(i);
    ASSERT_NE(second, nullptr);
    // A counter may come without a wheel, and getWheel(0) below needs one to hold the values.
    if (second->WheelCount() == 0)
        second->MakeNewWheel(QString());
    second->getWheel(0)->Cogs = QStringList{"elsewhere", "other"};
    // The values were written straight into the job, so the layers and the output are brought up
    // to date by hand. The switch back to build 1 comes last, so that the text searched for lies
    // outside the current build.
    window->Layers()->updateFrom(job->CounterSet, true);
    ed->FillOutputAll(job->CounterSet);
    ed->switchToBuild(1);
    QApplication::processEvents();
    ASSERT_EQ(ed->CurrentBuild(), 1);
    // This question takes mrCancel as No and mrOk as Yes. After No the find reports false.
    answer = plat::mrCancel; // No
    EXPECT_FALSE(ed->FindText(QStringLiteral("elsewhere"), ed->CurrentBuild() - 1, false));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "The text \"elsewhere\" was not found in the selected data-fields Do you want to search "
                          "in all the data fields?");
    prompts.clear();
    answer = plat::mrOk; // Yes
    const bool found = ed->FindText(QStringLiteral("elsewhere"), ed->CurrentBuild() - 1, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(prompts.size(), 1u) << "asked once";
    EXPECT_EQ(ed->CurrentBuild(), 2);
    const TDesignBoxItemArray sel = box().getSelectedItemsArray();
    // Build 2 shows the value in one item, unlike the text and barcode pair of build 1, so a
    // single item is selected.
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(dynamic_cast<TDesignBoxItemBaseText*>(sel.front())->GetText(), QStringLiteral("elsewhere"));
    prompts.clear();
    // A text no field holds: nothing found, nothing selected.
    EXPECT_FALSE(ed->FindText(QStringLiteral("nowhere"), ed->CurrentBuild() - 1, false));
    EXPECT_EQ(prompts.size(), 1u);
}

// Covers the whole path: the command checks the number of fields, the hook receives the job's
// counter set, and the dialog copies through callbacks into the data entry, which then shows the
// new values.
TEST_F(WorkshopView, CopyDataNeedsTwoFieldsAndCopiesThroughTheDataEntry)
{
    open(30);
    // With a single field there is nothing to copy to, so the command ends with the message.
    run("actCopyData");
    EXPECT_TRUE(prompted("only valid when there is more than one data field"));
    prompts.clear();
    ed->AddNewDataField(0);
    ASSERT_EQ(job->CounterSet->NumOfCounters(), 2);
    TCounter* source = job->CounterSet->getCounter(0);
    TCounter* target = job->CounterSet->getCounter(1);
    // Counts the calls of the hook. Without the check on it further down, the expectations inside
    // the lambda could be skipped unnoticed.
    int opened = 0;
    TfrmWorkshop::SetCopyDataDialog([&](TfrmWorkshop& owner, TCounterSet* set, int from, int to) {
        ++opened;
        EXPECT_EQ(set, job->CounterSet);
        EXPECT_EQ(to, -1);
        TfrmWorkshopCopyData d(&owner);
        d.SetCounterSet(set);
        // The dialog passes the targets before the operation and the data entry takes them after
        // it, so the lambda swaps the last two arguments.
        d.OnMoveCopy = [&owner](QObject* s, int32_t f, const std::vector<int32_t>& t, TStreamOperation op) {
            return owner.CopyDataMoveCopy(s, f, op, t);
        };
        d.AfterCopyCounter = [&owner](QObject* s, TCounter* c) { owner.CopyDataCounterUpdated(s, c); };
        d.SetDataFromCounter(from);
        // DataFrom() is a row in the dialog's own list, not an index into the counter set, so the
        // row is mapped back to its counter before comparing.
        EXPECT_EQ(d.SourceRows()[size_t(d.DataFrom())].Counter, set->getCounter(from));
        // With two fields, 1 - DataFrom() is always the other row: 0 gives 1 and 1 gives 0.
        d.ChooseTo(1 - d.DataFrom());
        EXPECT_TRUE(d.btnCopy->isEnabled());
        EXPECT_TRUE(d.btnCopyToAll->isEnabled());
        d.ChooseTo(d.DataFrom());
        EXPECT_FALSE(d.btnCopy->isEnabled()) << "the same field";
        d.ChooseTo(1 - d.DataFrom());
        // The copy asks for confirmation. No must leave the count of copies at 0, and the same
        // click after Yes raises it to 1.
        answer = plat::mrNo;
        d.btnCopyClick();
        EXPECT_EQ(d.CopiesMade(), 0);
        answer = plat::mrYes;
        d.btnCopyClick();
        EXPECT_EQ(d.CopiesMade(), 1);
        EXPECT_TRUE(d.Message().startsWith(QStringLiteral("Data copied from ")));
        d.show();
        // Lets the event loop run briefly so that the dialog is painted before the screenshot.
        QTest::qWait(20);
        shot(d, QStringLiteral("copy-data"));
        return true;
    });
    // Source: the current field's counter.
    box().Items().DeselectAll();
    TDesignBoxBaseItem* first = TDesignBoxHelper::GetFieldsOfCounter(box(), source).front();
    // The command takes its source from the current field, so the field of the first counter is
    // selected explicitly; adding a field may have moved the selection.
    ed->SelectItem(first, false);
    run("actCopyData");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompted("Copying data from one field to another CANNOT be UNDONE."));
    // The sample values run from 1, so 30 values end with "30" at index 29. The new field must
    // have taken over both the count and the content.
    EXPECT_EQ(target->CounterCount(), 30);
    EXPECT_EQ(target->GetString(29), QStringLiteral("30"));
    // The page shows the copied values on the new field.
    bool shown = false;
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldsOfCounter(box(), target))
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(i))
            shown = shown || t->GetText() == QStringLiteral("1");
    EXPECT_TRUE(shown);
}

// Runs the real modal dialog through Execute(), which blocks until it is closed. The return value
// tells whether a copy was made, not which button closed it.
TEST_F(WorkshopView, CopyDialogReturnsWhetherACopyWasMade)
{
    open(12);
    ed->AddNewDataField(0);
    const auto moveCopy = [this](QObject* s, int32_t f, const std::vector<int32_t>& t, TStreamOperation op) {
        return ed->CopyDataMoveCopy(s, f, op, t);
    };
    // Must be called before Execute(): the timer fires inside the dialog's own event loop, drives
    // the dialog and closes it, which lets Execute() return.
    const auto closeSoon = [](bool copyFirst) {
        QTimer::singleShot(50, [copyFirst] {
            auto* d = dynamic_cast<TfrmWorkshopCopyData*>(QApplication::activeModalWidget());
            // The active modal widget need not be the dialog, so the visible top-level windows are
            // searched as a fallback.
            if (!d)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* c = dynamic_cast<TfrmWorkshopCopyData*>(w); c && c->isVisible())
                        d = c;
            ASSERT_NE(d, nullptr);
            if (copyFirst) {
                d->ChooseTo(1 - d->DataFrom());
                d->btnCopyClick();
            }
            d->btnClose->click();
        });
    };
    answer = plat::mrYes;
    closeSoon(false);
    EXPECT_FALSE(TfrmWorkshopCopyData::Execute(ed, job->CounterSet, 0, -1, moveCopy, nullptr));
    closeSoon(true);
    EXPECT_TRUE(TfrmWorkshopCopyData::Execute(ed, job->CounterSet, 0, -1, moveCopy, nullptr));
    EXPECT_EQ(job->CounterSet->getCounter(1)->CounterCount(), 12);
}

} // namespace

namespace {

// The warning must count what would be lost in the current field. The two fields hold 3 and 12
// values, so a count taken from the wrong one shows up in the text.
TEST_F(WorkshopView, RepeatLastLineCountsTheValuesItOverwrites)
{
    open(12);
    ed->AddNewDataField(0);
    ASSERT_EQ(job->CounterSet->NumOfCounters(), 2);
    TCounter* source = job->CounterSet->getCounter(0);
    TCounter* current = job->CounterSet->getCounter(1);
    current->getWheel(0)->Cogs = QStringList{"a", "b", "c"};
    // The shortened values went directly into the job, so layers, output and page are refreshed in
    // turn before an item is picked from the canvas.
    window->Layers()->updateFrom(job->CounterSet, true);
    ed->FillOutputAll(job->CounterSet);
    ed->RefreshPage(false);
    const auto select = [this](TCounter* c) {
        TDesignBoxBaseItem* i = TDesignBoxHelper::GetFieldsOfCounter(box(), c).front();
        box().Items().DeselectAll();
        ed->SelectItem(i, false);
    };
    // Each call clears the selection first, so only the second choice remains. The assertion below
    // makes sure that the repeat acts on the shorter field.
    select(source);
    select(current);
    ASSERT_EQ(ed->CurrentCounter(), current);
    answer = plat::mrCancel; // No
    // No must leave the 3 values as they are. After Yes the same command fills the field up to 12,
    // the length of the other field.
    ed->actRepeatLastLineExecute();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "This will overwrite 3 existing data items - This CANNOT be UNDONE - Continue?")
        << "the current field's values, not the source's 12";
    EXPECT_EQ(current->CounterCount(), 3);
    answer = plat::mrOk; // Yes
    ed->actRepeatLastLineExecute();
    EXPECT_EQ(current->CounterCount(), 12);
}

} // namespace

namespace {

TEST_F(WorkshopView, ScaleButtonOpensTheZoomDialogAndTheLabelChoiceZoomsToTheFirstLabel)
{
    open(20);
    bool seen = false;
    // Set up before the click, because the click opens a modal dialog and does not return until
    // that is closed. The seen flag proves that the callback ran.
    qvtest::WhenModal<TfrmDesignBoxScale>([&](TfrmDesignBoxScale& d) {
        seen = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ridurado Designer Scale"));
        EXPECT_EQ(d.rbCustomOption->text(), QStringLiteral("Fit display to the label size"));
        EXPECT_FALSE(d.rbCustomOption->isHidden());
        d.rbCustomOption->click();
        shot(d, QStringLiteral("zoom-dialog"));
        d.btnOK->click();
    });
    QTest::mouseClick(ed->Footer().btnScale, Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(box().ZoomedToObjects());
    // The redraw message is delivered through the event loop, so events are processed before its
    // counter is read.
    QApplication::processEvents();
    EXPECT_GT(ed->RedrawMessagesHandled(), 0) << "the zoom controls follow once the canvas has settled";
    ASSERT_NE(ed->CurrentBrick(), nullptr);
    EXPECT_EQ(ed->CurrentBrick()->GetDataIndex(), 0) << "the first label of the build";
}

TEST_F(WorkshopView, GuidesExcludeEachOtherAndLiveUpdateAsksFirst)
{
    open(20);
    ed->EnterDesignMode();
    QAction* guides = ed->Action(QStringLiteral("actShowAlignGuides"));
    QAction* always = ed->Action(QStringLiteral("actShowPermalignGuides"));
    // setChecked() emits toggled but not triggered, so this puts the first action in the checked
    // state without running its command. Triggering the other one must then clear it.
    guides->setChecked(true);
    always->trigger();
    EXPECT_TRUE(ed->Settings().PermalignGuides);
    EXPECT_FALSE(ed->Settings().Guides);
    EXPECT_FALSE(guides->isChecked());
    guides->trigger();
    EXPECT_TRUE(ed->Settings().Guides);
    EXPECT_FALSE(ed->Settings().PermalignGuides);
    // The setting alone is not enough: the canvas keeps its own guide options, and these must
    // follow.
    EXPECT_TRUE(box().AlignmentGuideOptions().Active);
    EXPECT_FALSE(box().AlignmentGuideOptions().Permalign);

    QAction* live = ed->Action(QStringLiteral("actLiveUpdateTemplate"));
    int asked = 0;
    // Stands in for the question and answers No the first time (1 > 1 is false) and Yes the second
    // time (2 > 1).
    ed->LiveUpdateQuestion = [&] { return ++asked > 1; };
    live->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(live->isChecked()) << "No switches it back off";
    EXPECT_FALSE(ed->Settings().LiveUpdateTemplate);
    // The refused attempt left the action unchecked, so this trigger checks it again and asks a
    // second time.
    live->trigger();
    EXPECT_TRUE(live->isChecked());
    EXPECT_TRUE(ed->Settings().LiveUpdateTemplate);
    EXPECT_TRUE(ed->DesignModified());
}

TEST_F(WorkshopView, CopyWithoutASelectionSaysSoAndTheDataStreamsAreJson)
{
    open(20);
    box().Items().DeselectAll();
    ed->actEditCopyExecute();
    EXPECT_TRUE(prompted("Please select an object or objects to copy"));
    // Invalid text would give a null document and so an empty object, which fails the check of the
    // keys. The result must hold the one key "data" with an object as its value.
    const QJsonObject o = QJsonDocument::fromJson(ed->DataStreamsAsJson().toUtf8()).object();
    ASSERT_EQ(o.keys(), QStringList{QStringLiteral("data")});
    EXPECT_TRUE(o.value(QStringLiteral("data")).isObject());
}

// Checks three effects of choosing a start row: the callback gets the row, the page is refreshed
// and the design counts as modified.
TEST_F(WorkshopView, StartRowTellsTheHostAndLaysThePageOutAgain)
{
    open(250);
    int row = -1;
    ed->AfterOffsetChange = [&](TfrmBaseBuildSettings*, TOFFsetType, const QString&, int r) { row = r; };
    const int refreshes = ed->RefreshCount();
    // Index 2 is chosen below, so the list needs at least three entries. The index counts from 0
    // and the reported row from 1, so index 2 arrives as row 3.
    ASSERT_GE(ed->cmbStartAtRow->count(), 3);
    ed->cmbStartAtRowSelect(2);
    // The host stores the row in the job's offsets (the main window does);
    // the page laid out again reads it from there.
    EXPECT_EQ(row, 3);
    EXPECT_GT(ed->RefreshCount(), refreshes);
    EXPECT_TRUE(ed->DesignModified());
}

TEST_F(WorkshopView, SaveImageWritesTheSelectedPicture)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(source));
    open(20);
    ed->AddImageItem(source);
    TDesignBoxItemArray pictures;
    // Adding the image leaves it selected, so the new item is taken from the selection, keeping
    // graphic items only.
    for (TDesignBoxBaseItem* i : box().getSelectedItemsArray())
        if (dynamic_cast<TDesignBoxItemBaseGraphic*>(i))
            pictures.push_back(i);
    ASSERT_FALSE(pictures.empty());
    box().Items().DeselectAll();
    // The command works on the selection, so the picture is made the only selected item.
    pictures.front()->SetSelected(true);
    const QString target = dir.filePath(QStringLiteral("saved.png"));
    QString caption;
    // Replaces the file dialog: it notes the caption and returns the target path. It captures
    // locals by reference and is therefore removed right after the command.
    TfrmWorkshop::SetSavePictureDialog([&](QWidget*, const QString& c, const QString&, const QString&) {
        caption = c;
        return target;
    });
    run("actGraphicSaveToFile");
    TfrmWorkshop::SetSavePictureDialog(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Save Image…"));
    const QImage saved(target);
    ASSERT_FALSE(saved.isNull());
    // The file must have the 40 x 20 pixels of the source, whatever size the picture has on the
    // label. PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(saved.size(), logo.size());
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(Qt::red));
}

} // namespace

namespace {

TEST_F(WorkshopView, GoToPageLongestAndShortestDataGoToTheirPages)
{
    open(250, [](TJobSet& j) {
        QStringList cogs;
        // Pads the number to three digits, so 7 becomes V007 and every ordinary value has four
        // characters. The 16 letters at 160 and the single one at 230 are then the only longest
        // and shortest values.
        for (int v = 0; v < 250; ++v)
            cogs << QStringLiteral("V%1").arg(v, 3, 10, QLatin1Char('0'));
        cogs[160] = QStringLiteral("WWWWWWWWWWWWWWWW");
        cogs[230] = QStringLiteral("i");
        j.CounterSet->getCounter(0)->getWheel(0)->Cogs = cogs;
    });
    const auto viaDialog = [this](bool longest) {
        bool seen = false;
        // The handler is armed before the click on the footer button, since that click blocks
        // while the dialog is open.
        qvtest::WhenModal<TfrmGotoPage>([&](TfrmGotoPage& d) {
            seen = true;
            (longest ? d.btnLongest : d.btnShortest)->click();
        });
        QTest::mouseClick(ed->Footer().spdGotoPage, Qt::LeftButton);
        EXPECT_TRUE(seen);
    };
    // Value 160 lies on page index 1 and value 230 on page index 2, so each button has to change
    // the page as well as select the item.
    viaDialog(true);
    EXPECT_EQ(ed->PageIndex(), 1);
    ASSERT_FALSE(box().getSelectedItemsArray().empty());
    EXPECT_EQ(dynamic_cast<TDesignBoxItemBaseText*>(box().getSelectedItemsArray().front())->GetText(),
              QStringLiteral("WWWWWWWWWWWWWWWW"));
    viaDialog(false);
    EXPECT_EQ(ed->PageIndex(), 2);
    ASSERT_FALSE(box().getSelectedItemsArray().empty());
    EXPECT_EQ(dynamic_cast<TDesignBoxItemBaseText*>(box().getSelectedItemsArray().front())->GetText(),
              QStringLiteral("i"));
    EXPECT_TRUE(prompts.empty());
}

} // namespace

namespace {

TEST_F(WorkshopView, PageColoursComeFromTheStocksColourOptionAndColourTheLabels)
{
    // The program's table is the maker's; a fixture line stands for it.
    static bool added = false;
    // The colour table is shared by the whole process, so the flag keeps a repeated run of this
    // test from adding the same stock twice.
    if (!added) {
        auto o = std::make_unique<TColourOption>();
        o->FromLine(QStringLiteral("QV-TEST-STOCK,YELLOW, WHITE,BLUE"));
        GetColourOptions().Add(std::move(o));
        added = true;
    }
    // The lookup ignores case and spaces: "qv - test-stock" finds QV-TEST-STOCK. The count of 3
    // also shows that the part number is not taken for a colour.
    EXPECT_EQ(GetColourOptions().OptionByPartNum(QStringLiteral("qv - test-stock"))->Count(), 3);
    // The stock is set before the window opens, because the colour list is filled from the job's
    // part number.
    open(20, [](TJobSet& j) { j.SetQzPartNum(QStringLiteral("QV-TEST-STOCK")); });
    EXPECT_EQ(ed->lblPageColours->toolTip(), QStringLiteral("QV-TEST-STOCK colours"));
    // The label names the stock, so its text varies in length; it must still fit the maximum
    // width.
    EXPECT_LE(ed->lblPageColours->sizeHint().width(), ed->lblPageColours->maximumWidth());
    ASSERT_EQ(ed->cmbPageColor->count(), 3);
    EXPECT_EQ(ed->cmbPageColor->itemText(0), QStringLiteral("Yellow"));
    // A new job's white is one of the stock's colours and is selected.
    EXPECT_EQ(ed->Settings().LabelColour, plat::clWhite);
    EXPECT_EQ(ed->cmbPageColor->currentIndex(), 1);
    // A stored colour the stock is not sold in becomes white, uncoloured.
    ed->Settings().SetLabelColour(plat::clBlack);
    ed->Settings().SetLabelColouring(true);
    // Emptied first, so that the three entries afterwards come from the new call and not from the
    // fill at opening.
    ed->cmbPageColor->clear();
    ed->FillPageColours();
    EXPECT_EQ(ed->cmbPageColor->count(), 3);
    EXPECT_EQ(ed->Settings().LabelColour, plat::clWhite);
    EXPECT_FALSE(ed->Settings().LabelColouring);
    EXPECT_FALSE(ed->Action(QStringLiteral("actShowLabelColouring"))->isChecked());
    EXPECT_EQ(ed->cmbPageColor->currentIndex(), 1);
    ed->cmbPageColor->setCurrentIndex(2);
    // The handler is called directly with the index just set. Choosing a colour also switches
    // label colouring back on, which the fallback to white had switched off.
    ed->cmbPageColorChange(2);
    EXPECT_EQ(ed->Settings().LabelColour, plat::RGB(63, 71, 204));
    EXPECT_TRUE(ed->Settings().LabelColouring);
    EXPECT_TRUE(ed->Action(QStringLiteral("actShowLabelColouring"))->isChecked());
    ed->Ribbon1->SetActivePage(ed->pageSettings);
    ed->cmbPageColor->showPopup();
    QTest::qWait(30);
    shot(*window, QStringLiteral("page-colours"));
    // The open list is a top-level window of its own and would not be in the picture of the main
    // window, so it gets a separate one.
    shot(*ed->cmbPageColor->view()->window(), QStringLiteral("page-colours-list"));
    ed->cmbPageColor->hidePopup();
}

// The shipped table names the program's own stock by colour word: an asset
// stock offers its colours, read back from the table as Python's csv reads it.
TEST_F(WorkshopView, TheShippedTableOffersACatalogueStocksColours)
{
    QFile table(QStringLiteral(":/workshop/ColourOptions.csv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("ColourOptions.csv"));
    // The table is a Qt resource, and another process cannot open a ":/" path, so Python reads a
    // copy on disk.
    ASSERT_TRUE(table.copy(copy));
    QProcess py;
    // The script prints two lines: the number of rows, of bad rows and of distinct part numbers,
    // then the colours of the one asset stock. A row is bad if it has no colour or holds a word
    // outside the list.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv,sys\n"
                             "words={'BLACK','BLUE','BROWN','CLEAR','GREEN','GREY','LIGHT BLUE','LIGHT BROWN',"
                             "'MAGENTA','ORANGE','RED','SILVER','WHITE','YELLOW','YELLOW/GREEN STRIPS','PURPLE'}\n"
                             "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                             "bad=[r for r in rows if len(r)<2 or any(c.strip().upper() not in words for c in r[1:])]\n"
                             "print(len(rows),len(bad),len({r[0] for r in rows}))\n"
                             "print(','.join(c.strip() for r in rows if r[0]=='ASSET-A4-50x25' for c in r[1:]))\n"),
              copy});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // If the script failed, the number of lines is wrong and its error output is shown with the
    // failure.
    ASSERT_EQ(out.size(), 2) << py.readAllStandardError().toStdString();
    const QStringList counts = out[0].split(QLatin1Char(' '));
    EXPECT_GT(counts[0].toInt(), 20);
    EXPECT_EQ(counts[1], QStringLiteral("0")) << "every colour is a colour word";
    EXPECT_EQ(counts[2], counts[0]) << "part numbers are unique";
    EXPECT_EQ(out[1], QStringLiteral("WHITE,SILVER,YELLOW,CLEAR"));

    open(20, [](TJobSet& j) { j.SetQzPartNum(QStringLiteral("ASSET-A4-50x25")); });
    QStringList shown;
    for (int i = 0; i < ed->cmbPageColor->count(); ++i)
        shown << ed->cmbPageColor->itemText(i);
    // The list keeps the order of the table and shows each word with a leading capital, so index 2
    // below is yellow.
    EXPECT_EQ(shown, (QStringList{"White", "Silver", "Yellow", "Clear"}));
    ed->cmbPageColor->setCurrentIndex(2);
    ed->cmbPageColorChange(2);
    EXPECT_EQ(ed->Settings().LabelColour, plat::RGB(254, 242, 0));
}

// A part number that is not in the table still leaves one usable entry. It shows the colour's
// constant name instead of a colour word, and choosing it turns label colouring on even though the
// colour is white.
TEST_F(WorkshopView, AnUnknownStockOffersWhiteOnly)
{
    open(20, [](TJobSet& j) { j.SetQzPartNum(QStringLiteral("NOT-IN-THE-TABLE")); });
    ASSERT_EQ(ed->cmbPageColor->count(), 1);
    EXPECT_EQ(ed->cmbPageColor->itemText(0), QStringLiteral("clWhite"));
    ed->cmbPageColorChange(0);
    EXPECT_EQ(ed->Settings().LabelColour, plat::clWhite);
    EXPECT_TRUE(ed->Settings().LabelColouring);
}

} // namespace
