// The design box model: update bracket, page, selection history, iteration
// and the dynamic page size.
#include "designer/DesignBox.h"
#include "tests/designer/DesignerTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Each lambda captures this, so a Counters has to stay at the address where it was built: a copy
// would hold its own numbers while the box went on counting in the first object. Building one also
// replaces whatever handlers the box had for these four events.
struct Counters {
    int redraws = 0;
    int changes = 0;
    int resizes = 0;
    int pageResizes = 0;
    explicit Counters(TDesignBox& box)
    {
        box.BeforeRedraw = [this](TDesignBox*) { ++redraws; };
        box.OnChange = [this](TDesignBox*) { ++changes; };
        box.OnResize = [this](TDesignBox*) { ++resizes; };
        box.OnPageResize = [this](TDesignBox*) { ++pageResizes; };
    }
};
} // namespace

TEST(DesignBoxModel, Defaults)
{
    TDesignBox box;
    EXPECT_EQ(box.Mode(), TDesignBoxMode::dbmSelect);
    EXPECT_EQ(box.PageWidthMM(), 100);
    EXPECT_EQ(box.PageHeightMM(), 100);
    // The page is kept in whole millimetres and reported here in thousandths of one, so 100 mm
    // reads back as 100000. The names ending in Mu use this unit throughout the tests.
    EXPECT_EQ(box.GetPageSizeMu(), (TSize{100000, 100000}));
    EXPECT_EQ(box.BackgroundColor(), clSilver);
    EXPECT_EQ(box.PageColor(), clWhite);
    EXPECT_EQ(box.ScalePercent(), 100);
    EXPECT_TRUE(box.WantTabs());
    EXPECT_EQ(box.DrawClass(), QStringLiteral("TDesignBoxItemRectangle"));
    EXPECT_EQ(box.DevVersion(), 1);
    EXPECT_TRUE(box.TextOptions().Contains(TDesignBoxTextOption::doInplaceEditing));
    EXPECT_FALSE(box.TextOptions().Contains(TDesignBoxTextOption::doActiveEditorIsLastSelected));
    EXPECT_TRUE(box.ClipboardOptions().Contains(TDesignBoxClipboardOption::coObfuscateClipboard));
    EXPECT_FALSE(box.ClipboardOptions().Contains(TDesignBoxClipboardOption::coAllowCut));
    EXPECT_FALSE(box.CanUndo());
    EXPECT_FALSE(box.CanRedo());
}

TEST(DesignBoxModel, UpdateBracketNests)
{
    TDesignBox box;
    Counters n(box);
    // Two opens need two closes. The inner close asks for a redraw and the outer one declines it,
    // so neither event may fire; a box that remembered the inner request would count one of each
    // here.
    box.BeginUpdate();
    box.BeginUpdate();
    box.Endupdate(true);
    box.Endupdate(false); // the outermost call decides
    EXPECT_EQ(n.redraws, 0);
    EXPECT_EQ(n.changes, 0);

    box.BeginUpdate();
    box.BeginUpdate();
    // Both requests arrive at depth 2 and are held back. The inner close passes false and the
    // outer one true, so they come out as a single redraw and a single change when the depth
    // returns to 0.
    box.Redraw(false);
    box.DoChange();
    box.Endupdate(false);
    box.Endupdate(true);
    EXPECT_EQ(n.redraws, 1);
    EXPECT_EQ(n.changes, 1);

    box.Endupdate(true); // at depth 0: nothing, and the depth stays 0
    box.EndUpdateNoRedraw();
    EXPECT_EQ(box.UpdateDepth(), 0);
    EXPECT_EQ(n.redraws, 1);

    // This close leaves the bracket without either event, so both counters keep the 1 they had
    // from the block above.
    box.BeginUpdate();
    box.EndUpdateNoRedraw();
    EXPECT_EQ(n.redraws, 1);
    EXPECT_EQ(n.changes, 1);
}

TEST(DesignBoxModel, BulkItemChangesRedrawOnce)
{
    TDesignBox box;
    for (int i = 0; i < 5; ++i)
        AddItem(box, float(i), 0, 1, 1);
    // Attached after the five items are in, because adding an item outside a bracket raises events
    // of its own and would spoil the counts.
    Counters n(box);
    box.BeginUpdate();
    // Five moves inside one bracket must cost one redraw and one change, not five of each.
    for (auto* item : box.Items())
        item->moveBy(1, 1);
    box.Endupdate(true);
    EXPECT_EQ(n.redraws, 1);
    EXPECT_EQ(n.changes, 1);
}

TEST(DesignBoxModel, PageSizeSetters)
{
    TDesignBox box;
    Counters n(box);
    // The page is 100 mm wide from the start, so setting 100 again is no change and raises no
    // OnResize; 120 is the first real one.
    box.SetPageWidthMM(100);
    EXPECT_EQ(n.resizes, 0);
    box.SetPageWidthMM(120);
    EXPECT_EQ(n.resizes, 1);
    // An original size of 0 stays 0 when the width changes. Once it is set to 80 x 90, a new width
    // of 150 replaces its cx and leaves cy, giving 150 x 90.
    EXPECT_EQ(box.OrigPageSizeMM().cx, 0);
    box.SetOrigPageSizeMM({80, 90});
    box.SetPageWidthMM(150);
    EXPECT_EQ(box.OrigPageSizeMM(), (TSize{150, 90}));
    // The scale is held to 10 to 500 percent: 1000 comes back as 500 and 0 as 10, without an
    // error.
    box.SetScalePercent(1000);
    EXPECT_EQ(box.ScalePercent(), 500);
    box.SetScalePercent(0);
    EXPECT_EQ(box.ScalePercent(), 10);
}

TEST(DesignBoxModel, SelectionHistory)
{
    TDesignBox box;
    std::vector<TDesignBoxBaseItem*> items;
    // Seventy items are more than the history holds, which the last part of the test needs in
    // order to push old entries out.
    for (int i = 0; i < 70; ++i)
        items.push_back(AddItem(box, 0, 0, 1, 1));
    items[0]->SetSelected(true);
    items[0]->SetSelected(false);
    items[0]->SetSelected(true);
    EXPECT_EQ(box.SelectedMRUCount(), 1); // re-selecting the latest adds nothing
    items[1]->SetSelected(true);
    items[0]->SetSelected(false);
    EXPECT_EQ(box.SelectedMRUCount(), 2); // deselecting keeps entries
    // From the newest back the history now reads items[1], items[0]. Index 1 reaches items[0]
    // although it is no longer selected; index 0 and the indexes outside the list give null.
    EXPECT_EQ(box.GetSelectedMRUItem(0), nullptr);
    EXPECT_EQ(box.GetSelectedMRUItem(1), items[0]);
    EXPECT_EQ(box.GetSelectedMRUItem(2), nullptr);
    EXPECT_EQ(box.GetSelectedMRUItem(-1), nullptr);

    // The newest entry is items[1], so selecting items[0] again adds a second entry for it: the
    // history may hold an item more than once, just not twice in a row.
    items[0]->SetSelected(true);
    EXPECT_EQ(box.SelectedMRUCount(), 3);
    // The history holds plain pointers, so each entry for a deleted item has to go with it. Of
    // items[0], items[1], items[0] only the middle one is left.
    box.Items().DeleteItem(items[0], true);
    EXPECT_EQ(box.SelectedMRUCount(), 1); // both of its entries are gone

    // The one remaining entry and 68 new ones make 69, which is cut to the cap from the old end.
    // Counting back from items[69] at the newest place, index 63 is items[6].
    for (int i = 2; i < 70; ++i)
        items[size_t(i)]->SetSelected(true);
    EXPECT_EQ(box.SelectedMRUCount(), TDesignBox::SelectionHistoryCap);
    EXPECT_EQ(box.GetSelectedMRUItem(63), items[6]);
}

TEST(DesignBoxModel, SelectedListIsRefilledInZOrder)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 1, 1);
    AddItem(box, 0, 0, 1, 1);
    auto* c = AddItem(box, 0, 0, 1, 1);
    c->SetSelected(true);
    a->SetSelected(true);
    // c was selected before a, yet the list gives a first: it follows the order of the item list,
    // not the order of selecting. It refers to items that the box owns, so it must not free them.
    auto& sel = box.getSelectedItems();
    ASSERT_EQ(sel.Count(), 2);
    EXPECT_EQ(sel[0], a);
    EXPECT_EQ(sel[1], c);
    EXPECT_FALSE(sel.OwnsObjects());
    EXPECT_EQ(box.SelCount(), 2);
}

TEST(DesignBoxModel, IterationBracketClosesOnError)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 1, 1);
    auto* hidden = AddItem(box, 0, 0, 1, 1);
    hidden->SetVisible(false);
    Counters n(box);
    int visited = 0;
    // The hidden item is passed over, and the pass runs in one update bracket, so the move of the
    // visited item shows up as one redraw at the end.
    box.IterateItems([&](TDesignBox*, TDesignBoxBaseItem* item) {
        ++visited;
        item->moveBy(1, 0);
    });
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(n.redraws, 1);
    // The callback's exception must reach the caller, but the bracket opened around the pass has
    // to be closed on the way out. Left open, it would hold back later redraws of this box.
    EXPECT_THROW(box.IterateItems([](TDesignBox*, TDesignBoxBaseItem*) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_FALSE(box.isUpdating());
    hidden->SetSelected(true);
    visited = 0;
    box.IterateSelectedItems([&](TDesignBox*, TDesignBoxBaseItem*) { ++visited; });
    EXPECT_EQ(visited, 1); // selected items are visited hidden or not
    visited = 0;
    // Here visibility counts again: hidden is selected and named in the array, yet only a is
    // visited.
    box.IterateItemArray({hidden, a}, [&](TDesignBox*, TDesignBoxBaseItem*) { ++visited; });
    EXPECT_EQ(visited, 1);
}

TEST(DesignBoxModel, DynamicPageGrowsAndShrinksBack)
{
    TDesignBox box;
    box.SetPageWidthMM(50);
    box.SetPageHeightMM(40);
    // The starting size of 50 x 40 is set before stretching is turned on, so it is the size that
    // gets remembered as the original when the page first grows.
    box.PageOptions().StretchWidth = true;
    box.PageOptions().KeepOriginalSize = true;
    Counters n(box);
    auto* item = AddItem(box, 10, 10, 10, 10);
    item->SetLeftMM(60); // right edge 70 mm
    EXPECT_EQ(box.PageWidthMM(), 70);
    EXPECT_EQ(box.OrigPageSizeMM(), (TSize{50, 40}));
    EXPECT_EQ(n.pageResizes, 1);
    // The right edge moves to 45 + 10 = 55, so the page follows the item down as well as up, as
    // long as the result is not under the original 50.
    item->SetLeftMM(45);
    EXPECT_EQ(box.PageWidthMM(), 55);
    item->SetLeftMM(5);
    EXPECT_EQ(box.PageWidthMM(), 50); // never below the original width
    EXPECT_EQ(box.PageHeightMM(), 40);

    box.BeginUpdate(); // inside a bracket the fit waits for its end
    item->SetLeftMM(95);
    EXPECT_EQ(box.PageWidthMM(), 50);
    // The item reached 95 + 10 = 105 mm inside the bracket; the page takes that width when the
    // bracket closes.
    box.Endupdate(true);
    EXPECT_EQ(box.PageWidthMM(), 105);
}

TEST(DesignBoxModel, FitPageToObjects)
{
    TDesignBox box;
    Counters n(box);
    box.FitPageToObjects(); // no items: nothing
    EXPECT_EQ(n.redraws, 0);
    AddItem(box, 10, 10, 50, 20);
    // Adding the item raised events of its own, so the counters start again from zero before the
    // call under test.
    n.redraws = n.changes = 0;
    // The page is cut to the far edges of the items, measured from its own origin: 10 + 50 = 60
    // wide and 10 + 20 = 30 high. The empty margin of 10 at the left and top stays.
    box.FitPageToObjects();
    EXPECT_EQ(box.PageWidthMM(), 60);
    EXPECT_EQ(box.PageHeightMM(), 30);
    EXPECT_EQ(n.redraws, 1);
    EXPECT_EQ(n.changes, 1);
}

TEST(DesignBoxModel, SelectionStyleGoesToSelectedOrAllItems)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 1, 1);
    auto* b = AddItem(box, 0, 0, 1, 1);
    TDesignSelectionStyle style;
    style.SetPenWidth(4);
    // With nothing selected the style goes to both items. Once b is selected, the next change
    // reaches b alone and a keeps its colour.
    box.SetSelectionStyle(style);
    EXPECT_EQ(a->SelectionStyle().PenWidth(), 4);
    EXPECT_EQ(b->SelectionStyle().PenWidth(), 4);
    b->SetSelected(true);
    box.SelectionStyle().SetColor(clRed); // the style's own change notification
    EXPECT_EQ(b->SelectionStyle().Color(), clRed);
    EXPECT_EQ(a->SelectionStyle().Color(), clHotLight);
    auto* c = AddItem(box, 0, 0, 1, 1); // new items copy the box's style
    EXPECT_EQ(c->SelectionStyle().Color(), clRed);
}

TEST(DesignBoxModel, UndoListRecordsWhenAskedTo)
{
    TDesignBox box;
    EXPECT_EQ(box.UndoList().Count(), 0);
    box.Undo();
    auto* item = AddItem(box, 1, 1, 1, 1);
    EXPECT_EQ(box.UndoList().Count(), 0); // the snapshot step records nothing by default
    (void)item;

    box.UndoList().SetRecording(true);
    // Recording was off until now, so this stores the state with one item as the first snapshot.
    // The AddItem below stores the second, which gives Undo a state to return to.
    box.SaveSnapShot(true);
    AddItem(box, 2, 2, 1, 1);
    ASSERT_EQ(box.UndoList().Count(), 2);
    EXPECT_TRUE(box.CanUndo());
    box.Undo();
    EXPECT_EQ(box.Items().Count(), 1);
    EXPECT_TRUE(box.CanRedo());
    box.Redo();
    EXPECT_EQ(box.Items().Count(), 2);
    EXPECT_EQ(box.UndoList().Count(), 2); // reloading a snapshot records nothing
}

TEST(DesignBoxModel, FitPageToBackground)
{
    TDesignBox box;
    Counters n(box);
    box.FitPageToBackground(); // no background size: nothing
    EXPECT_EQ(box.PageWidthMM(), 100);
    // The designed background ends at 5.5 + 40.7 = 46.2 mm across and 1 + 20 = 21 mm down. The
    // page takes whole millimetres, so 46 x 21.
    box.Background().SetWidthMM(40.7);
    box.Background().SetHeightMM(20);
    box.Background().SetLeftMM(5.5);
    box.Background().SetTopMM(1);
    box.Background().SetPosition(TDesignBoxBackgroundPosition::bgDesigned);
    box.FitPageToBackground();
    EXPECT_EQ(box.PageWidthMM(), 46);
    EXPECT_EQ(box.PageHeightMM(), 21);
    // With a centred background the size comes from the picture instead of the designed rectangle.
    // The fraction is cut off, not rounded: 50.8 mm gives 50, and 96 px or 25.4 mm gives 25.
    box.Background().SetPosition(TDesignBoxBackgroundPosition::bgCentre);
    box.CanvasState().BackgroundPicture = QImage(192, 96, QImage::Format_RGB32);
    box.FitPageToBackground();
    EXPECT_EQ(box.PageWidthMM(), 50); // 192 px at 96 dpi = 50.8 mm
    EXPECT_EQ(box.PageHeightMM(), 25);
    EXPECT_EQ(n.resizes, 0); // stored directly
}

TEST(DesignBoxModel, ClearEmptiesItemsGuidesAndPicture)
{
    TDesignBox box;
    // The item is selected so that the last check can show the selected list being emptied too,
    // with no pointer left to the deleted item.
    AddItem(box, 1, 1, 1, 1)->SetSelected(true);
    box.Guides().AddGuide(TDesignOrientation::doVert, 3, TPenStyle::psSolid, clBlack, 1);
    box.CanvasState().BackgroundPicture = QImage(2, 2, QImage::Format_RGB32);
    box.Log() << QStringLiteral("line");
    box.Clear();
    EXPECT_EQ(box.Items().Count(), 0);
    EXPECT_EQ(box.Guides().Count(), 0);
    EXPECT_TRUE(box.CanvasState().BackgroundPicture.isNull());
    // The list starts with a line of its own. Finding it empty afterwards shows two things: the
    // call replaces the list's content instead of adding to it, and Clear emptied the log.
    QStringList log{QStringLiteral("x")};
    box._LogToStrings(log);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(box.getSelectedItems().Count(), 0);
}
