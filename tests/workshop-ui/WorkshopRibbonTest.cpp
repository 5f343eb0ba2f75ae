// The designer's ribbon in the hosted window: its pages and tool bars, the
// pages and enabling that follow the selection, the contextual marker, the
// radio groups, the data-entry commands and the canvas mode; screenshots of
// every page with a fitting selection.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/ShapeFields.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EditingClasses.h"
#include "editing/EditingShell.h"
#include "editing/classDataSources.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Makes the folder for the pictures beside the built programs. mkpath creates missing parents and
// succeeds when the folder already exists, so each shot can call this without a check. QV_BIN_DIR
// has to be a string literal macro, since QStringLiteral takes nothing else.
QString ribbonShotDir()
{
    const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Each test calls open() itself. box(), ribbon(), act(), select() and shot() reach through ed or
// window, so none of them may be used before open() has succeeded.
class WorkshopRibbonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jobtool::InitJobTool();
        registerEditingClasses();
        registerWorkshopClasses();
    }
    // Puts the process into a known state: no stored designer settings, one feature switched off,
    // no keys held and questions answered by their default button. All of it is global, so
    // TearDown has to undo it for the tests that follow.
    void SetUp() override
    {
        EraseRegKey(0, QStringLiteral("Designer"));
        // The untouched set is kept apart from the changed copy f, because TearDown puts back
        // exactly this one.
        features = CurrentFeatures();
        TFeatureSet f = features;
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        // A modal question would stop the test, as nobody is there to answer it. The hook notes
        // the wording for later checks and returns what the default button would.
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts << d.GetPrompt();
            return DefaultButtonResult(d);
        });
    }
    // The order matters. The window goes first because it works on the job, then the current job
    // pointer is cleared, and then the job is freed, so nothing global points at a dead job. The
    // hooks go after the window, so a question asked while it closes still gets an answer, and
    // before the fixture that the dialog hook captures is gone.
    void TearDown() override
    {
        window.reset();
        SetCurrentJob(nullptr);
        job.reset();
        SetDialogAutomation(nullptr);
        SetDataEntryKeyboardQuery(nullptr);
        ReplaceFeatures(features);
    }
    void open()
    {
        job = std::make_unique<TJobSet>(nullptr);
        wstest::MakeDesignerJob(*job, 250);
        // A stock that offers divisions: the Design page opens first.
        job->TemplateSet->SetSplits(QStringLiteral("11,12,13,14"), QStringLiteral("21,22"));
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(false, 0);
        // A maximized window would not keep the size set next. The width of 1024 is what the
        // screenshot test measures against at its end.
        window->setWindowState(Qt::WindowNoState);
        window->resize(1024, 740);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ed = dynamic_cast<TfrmWorkshop*>(window->Editor());
        ASSERT_NE(ed, nullptr);
        // The first showing's queued rest makes the ribbon.
        for (int i = 0; i < 100 && ed->Ribbon1->VisiblePages().size() == size_t(ed->Ribbon1->PageCount()); ++i)
            QTest::qWait(10);
        // The loop above ends once at least one page is hidden, or after 100 turns of 10 ms, about
        // a second. This further wait lets work queued by that change run before a test looks at
        // the ribbon.
        QTest::qWait(30);
    }
    TDesignBoxWidget& box() { return ed->DesignBox(); }
    plat::TRibbon& ribbon() { return *ed->Ribbon1; }
    QAction* act(const char* name) { return ed->Action(QLatin1String(name)); }
    // Returns the first field item, in the helper's order, whose class is T or derives from it, or
    // null when the page has none.
    template <class T> T* firstItem()
    {
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box(), false))
            if (auto* t = dynamic_cast<T*>(i))
                return t;
        return nullptr;
    }
    // Selects exactly the given items; an empty list leaves nothing selected. The ribbon is
    // refreshed once, after the last item is marked, so it judges the whole selection and not a
    // half-built one. The order inside the braces has no effect, because the flags are set on
    // items that keep their place in the canvas's list.
    void select(std::initializer_list<TDesignBoxBaseItem*> items, bool switchPage = true)
    {
        box().Items().DeselectAll();
        for (TDesignBoxBaseItem* i : items)
            i->SetSelected(true);
        ed->RefreshRibbonForSelection(switchPage);
        QApplication::processEvents();
    }
    // An item of the kind on the first label (shapes and pictures the
    // sample job does not hold).
    template <class T> T* addOnFirstLabel()
    {
        auto* brick = TDesignBoxHelper::GetFirstLabelBrick(box(), -1, false);
        auto* item = new T(&box());
        // Bounds are in thousandths of a millimetre. With a label starting at 10 mm, the left edge
        // is 10000 + 24000 = 34000, so 34 mm, and the item is 8 mm wide and 6 mm high. Items added
        // one after another land on the same spot, which does no harm as the tests select them by
        // pointer.
        item->SetMuBounds(int32_t(brick->LeftMM() * 1000) + 24000, int32_t(brick->TopMM() * 1000) + 1000, 8000, 6000);
        box().Items().Append(item);
        return item;
    }
    QString active() const { return ed->Ribbon1->ActivePage()->objectName(); }
    void shot(const QString& name)
    {
        // A page shown for the first time lays its groups out in a few passes.
        QTest::qWait(30);
        window->grab().save(ribbonShotDir() + QStringLiteral("/ribbon-") + name + QStringLiteral(".png"));
    }
    // No shown tool bar of the active page runs off its right edge.
    void expectActivePageFits()
    {
        // Changing the page may leave layout work in the event queue; the positions read below are
        // final only after it has run.
        QApplication::processEvents();
        plat::TRibbonPage* page = ribbon().ActivePage();
        for (plat::TRibbonGroup* g : page->Groups())
            if (g->isVisible()) {
                // QRect::right() is left + width - 1. On a page 1024 wide, a group 124 wide
                // starting at 900 ends at 1023 and passes, while one starting at 902 ends at 1025
                // and fails.
                EXPECT_LE(g->geometry().right(), page->width()) << page->objectName().toStdString() << " "
                                                                << g->objectName().toStdString();
            }
    }

    TFeatureSet features;
    std::unique_ptr<TJobSet> job;
    std::unique_ptr<TfrmDataEntry> window;
    // Not owned: the editor belongs to window, and the pointer is dead once window is reset.
    TfrmWorkshop* ed = nullptr;
    QStringList prompts;
};

TEST_F(WorkshopRibbonTest, PagesToolbarsAndActionsAtStart)
{
    open();
    // The first showing selects the first field; without a selection only
    // the pages tagged 0 show.
    ed->DesignBox().Items().DeselectAll();
    // The editor is told explicitly that the selection is gone, so the pages and actions checked
    // below are those of an empty selection.
    ed->NothingSelected();
    ASSERT_EQ(ribbon().PageCount(), 14);
    EXPECT_EQ(ed->Actions().size(), 163u);
    // Qt reads a single ampersand in a tab's text as a shortcut mark, so the doubled one is what
    // shows as "Find & View".
    EXPECT_EQ(ribbon().TabBar()->tabText(6), QStringLiteral("Find && View"));
    for (int i = 0; i < ribbon().PageCount(); ++i)
        EXPECT_EQ(ribbon().PageVisible(ribbon().PageAt(i)), ribbon().PageAt(i)->Tag() == 0) << i;
    EXPECT_EQ(ribbon().FileButton()->width(), 45);
    EXPECT_EQ(ed->RibbonGroup(QStringLiteral("tbAddBarcodes"))->CompactCaption(), QStringLiteral("New Fixed"));
    EXPECT_EQ(ed->RibbonGroup(QStringLiteral("tbView"))->CompactCaption(), QStringLiteral("View"));
    EXPECT_TRUE(ed->RibbonGroup(QStringLiteral("tbTextDemo"))->isHidden());
    // Tags, pictures and hints as the catalogue and the start-up give them.
    EXPECT_EQ(act("actImportXLSX")->property("Tag").toInt(), 10);
    EXPECT_EQ(act("actStar")->property("Tag").toInt(), 7);
    EXPECT_EQ(act("actRotate270")->property("Tag").toInt(), 270);
    EXPECT_EQ(act("actShowLabelColouring")->property("ImageIndex").toInt(), 44);
    // 43 is the picture while the grid is off. The trigger at the end of the test turns it to 44,
    // together with Grid becoming true.
    EXPECT_EQ(act("actShowGrid")->property("ImageIndex").toInt(), 43);
    EXPECT_EQ(act("actSpaceEquallyHorz")->toolTip(), QStringLiteral("Align selected objects to the left most edge"));
    EXPECT_EQ(act("actUnderline8")->toolTip(), QStringLiteral("Underline the 8 character"));
    EXPECT_EQ(act("actSave")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_FALSE(act("actDeleteItems")->isEnabled());
    EXPECT_FALSE(act("actLinkwareLogout")->isEnabled());
    EXPECT_TRUE(act("actDataEntry")->isChecked());
    // Toggling a view setting turns its picture.
    act("actShowGrid")->trigger();
    EXPECT_EQ(act("actShowGrid")->property("ImageIndex").toInt(), 44);
    EXPECT_TRUE(ed->Settings().Grid);
}

TEST_F(WorkshopRibbonTest, FitModesAreARadioGroupThatLeavesTheDataEntryChecked)
{
    open();
    // The check after the two fit commands proves something only if the action was on beforehand,
    // hence an assertion here.
    ASSERT_TRUE(act("actDataEntry")->isChecked());
    act("actFitToWindow")->trigger();
    act("actFitToWidth")->trigger();
    EXPECT_TRUE(act("actFitToWidth")->isChecked());
    EXPECT_FALSE(act("actFitToWindow")->isChecked());
    EXPECT_TRUE(act("actDataEntry")->isChecked());
    EXPECT_EQ(ed->ActionGroup(31)->actions().size(), 2);
    // ExclusiveOptional allows at most one checked action and also lets the checked one be
    // switched off again. A plain exclusive group would refuse that and leave one action checked
    // for good.
    EXPECT_EQ(ed->ActionGroup(501)->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // One drawing tool at a time; it arms the canvas, and the canvas
    // leaving draw mode lets go of it.
    act("actStar")->trigger();
    act("actEllipse")->trigger();
    EXPECT_FALSE(act("actStar")->isChecked());
    EXPECT_TRUE(act("actEllipse")->isChecked());
    EXPECT_EQ(box().Mode(), TDesignBoxMode::dbmDraw);
    // The mode is changed on the editor and not through an action, to show that the tool buttons
    // follow the canvas as well as lead it.
    ed->SetCanvasMode(TDesignBoxMode::dbmSelect);
    EXPECT_FALSE(act("actEllipse")->isChecked());
    // Turned off again, the canvas is back in select mode.
    act("actStar")->trigger();
    act("actStar")->trigger();
    EXPECT_FALSE(act("actStar")->isChecked());
    EXPECT_EQ(box().Mode(), TDesignBoxMode::dbmSelect);
}

TEST_F(WorkshopRibbonTest, PagesAndEnablingFollowTheSelection)
{
    open();
    auto* text = firstItem<TDesignTextField>();
    auto* barcode = firstItem<TDesignBarCodeField>();
    ASSERT_TRUE(text && barcode);
    select({text});
    EXPECT_EQ(active(), QStringLiteral("pageTextFormat"));
    EXPECT_TRUE(ribbon().PageVisible(ed->pageObjectProps));
    EXPECT_FALSE(ribbon().PageVisible(ed->pageBarCodeProperties));
    EXPECT_TRUE(act("actBold")->isEnabled());
    EXPECT_FALSE(act("actEditCopy")->isEnabled()); // a data field
    EXPECT_TRUE(act("actLabelLeft")->isEnabled());
    // Lining up edges takes at least two objects. The same action is enabled further down, once
    // the barcode and the text are selected together.
    EXPECT_FALSE(act("actAlignLeftEdges")->isEnabled());
    // The marker spans the contextual tabs and names the item.
    EXPECT_FALSE(ribbon().ContextualSpan().isEmpty());
    EXPECT_EQ(ribbon().ContextualCaption(), text->ItemName());
    const QRect first = ribbon().TabBar()->tabRect(ribbon().IndexOf(ed->pageObjectProps));
    // tabRect is in the tab bar's own coordinates while the span is in the ribbon's, so the corner
    // has to be mapped before the two can be compared.
    EXPECT_EQ(ribbon().ContextualSpan().left(), ribbon().TabBar()->mapTo(&ribbon(), first.topLeft()).x());

    // The first selected item of the canvas's list decides the page.
    select({barcode});
    EXPECT_EQ(active(), QStringLiteral("pageBarCodeProperties"));
    EXPECT_TRUE(act("actCutInText")->isEnabled());
    EXPECT_FALSE(ed->tbTextBelowCntnr->isHidden());
    select({barcode, text});
    EXPECT_TRUE(act("actAlignLeftEdges")->isEnabled());
    EXPECT_EQ(ed->RibbonGroup(QStringLiteral("tbSizeToSelection"))->Caption(),
              QStringLiteral("Size to Selected Objects"));
    select({barcode});
    EXPECT_EQ(ed->RibbonGroup(QStringLiteral("tbSizeToSelection"))->Caption(),
              QStringLiteral("Select multiple objects to enable"));

    auto* rect = addOnFirstLabel<TDesignRectangleField>();
    select({rect});
    EXPECT_EQ(active(), QStringLiteral("pageShapes"));
    // isVisibleTo asks whether the group would show if the window did, so the answer does not
    // depend on the window's own state.
    EXPECT_TRUE(ed->RibbonGroup(QStringLiteral("tbFill"))->isVisibleTo(ed->window()));
    EXPECT_EQ(ed->btnDrawShape->defaultAction(), act("actRectangle"));
    auto* star = addOnFirstLabel<TDesignStarField>();
    select({star});
    EXPECT_EQ(ed->btnDrawShape->defaultAction(), act("actStar"));

    // Nothing selected: the contextual pages go, the marker too.
    select({});
    for (plat::TRibbonPage* p : {ed->pageObjectProps, ed->pageTextFormat, ed->pageShapes})
        EXPECT_FALSE(ribbon().PageVisible(p));
    EXPECT_TRUE(ribbon().ContextualSpan().isEmpty());
    EXPECT_FALSE(act("actBold")->isEnabled());
    EXPECT_TRUE(act("actSave")->isEnabled());
}

// Typing a line into the data entry lays the page out again and keeps the
// selection: the ribbon keeps the pages and commands of the selected field.
TEST_F(WorkshopRibbonTest, TypedDataKeepsTheSelectedFieldsPages)
{
    open();
    auto* text = firstItem<TDesignTextField>();
    ASSERT_NE(text, nullptr);
    // Selects through SelectItem, not through the fixture's select(), so the editor itself brings
    // up the pages.
    box().Items().DeselectAll();
    text->SetSelected(true);
    ed->SelectItem(text, true);
    QApplication::processEvents();
    ASSERT_TRUE(ribbon().PageVisible(ed->pageTextFormat));
    // Layers() may be null. The conditional turns that into a failed assertion on the next line
    // instead of a crash.
    TBuild* line = window->Layers() ? window->Layers()->CurrentLayer() : nullptr;
    ASSERT_TRUE(line && line->getPanel(0));
    QPlainTextEdit* memo = line->getPanel(0)->Memo();
    memo->setFocus();
    // Ctrl+End moves the caret behind the existing data, so Return and the typed text add a new
    // line and leave the earlier ones alone.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("CAB-001"));
    window->RunBufferTimer();
    QTest::qWait(50);
    // The page has been laid out again by now, so the checks go by the selection count and the
    // ribbon, and the earlier text pointer is not used any more.
    ASSERT_GE(box().SelCount(), 1);
    for (plat::TRibbonPage* p : {ed->pageObjectProps, ed->pageTextFormat})
        EXPECT_TRUE(ribbon().PageVisible(p)) << p->objectName().toStdString();
    EXPECT_TRUE(act("actBold")->isEnabled());
    EXPECT_FALSE(ribbon().ContextualSpan().isEmpty());
}

TEST_F(WorkshopRibbonTest, DataEntryCommandsNeedADataField)
{
    open();
    std::vector<int> tags;
    // Takes the place of the real data entry command. The tag shows which command got through, and
    // handled tells the editor that nothing is left to do.
    ed->OnDataEntryAction = [&](QObject*, int tag, bool& handled, const QString&) {
        tags.push_back(tag);
        handled = true;
    };
    auto* fixed = addOnFirstLabel<TDesignFixedText>();
    select({fixed});
    act("actSequence")->trigger();
    EXPECT_TRUE(tags.empty());
    ASSERT_EQ(prompts.size(), 1);
    // simplified() folds line breaks and runs of spaces, so the wording is compared without regard
    // to how the prompt is wrapped. The command's own caption is part of the sentence.
    EXPECT_EQ(prompts.front().simplified(),
              QStringLiteral("Please select a text or barcode data field before running \"Sequence…\""));
    select({firstItem<TDesignTextField>()});
    act("actSequence")->trigger();
    act("actRepeatText")->trigger();
    EXPECT_EQ(tags, (std::vector<int>{16, 17}));
    // A locked job keeps its imports off whatever is selected.
    job->JobInfo->FLock = true;
    // The lock is set straight on the job, which tells the ribbon nothing; selecting again makes
    // it work out the enabling anew.
    select({firstItem<TDesignTextField>()});
    EXPECT_EQ(act("actImportCSV")->isEnabled(), TButtonTagAuth::isEnabled(btImpCSV, true, false, false));
}

TEST_F(WorkshopRibbonTest, ScreenshotsOfEveryPageWithAFittingSelection)
{
    open();
    auto* text = firstItem<TDesignTextField>();
    auto* barcode = firstItem<TDesignBarCodeField>();
    auto* rect = addOnFirstLabel<TDesignRectangleField>();
    auto* picture = addOnFirstLabel<TDesignGraphicFixed>();
    // Pairs each page with an item whose selection makes it available; null stands for a page
    // shown with nothing selected.
    const struct {
        plat::TRibbonPage* page;
        TDesignBoxBaseItem* item;
    } pages[] = {{ed->pageDesign, nullptr},       {ed->pageDataEntry, text},
                 {ed->pageTextBarcodeFields, text}, {ed->pageFixedTextBarcodes, nullptr},
                 {ed->pageGraphics, nullptr},     {ed->pageBuild, nullptr},
                 {ed->pageFindView, nullptr},     {ed->pageObjectProps, text},
                 {ed->pageTextFormat, text},      {ed->pageImages, picture},
                 {ed->pageBarCodeProperties, barcode}, {ed->pageShapes, rect},
                 {ed->pageSettings, nullptr}};
    for (const auto& p : pages) {
        if (p.item)
            select({p.item});
        else
            select({});
        // Selecting may have opened another page: a text brings up Text Format, while the table
        // also wants Data Entry or Object Properties with the same text.
        ribbon().SetActivePage(p.page);
        EXPECT_EQ(ribbon().ActivePage(), p.page);
        expectActivePageFits();
        shot(p.page->objectName());
    }
    // A page needing more room than the window has would have pushed it wider than the 1024 set in
    // open().
    EXPECT_LE(window->width(), 1024);
}


