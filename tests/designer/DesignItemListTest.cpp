// Item lists: adding, hit tests, bounds, alignment, sizing, z-order,
// sorting, selection, deletion and loading by class name.
#include "designer/DesignBox.h"
#include "foundation/FieldDefs.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// The vector runs from the bottom item to the top one: index 0 is drawn first and covered by those
// after it.
std::vector<TDesignBoxBaseItem*> order(const TDesignBox& box)
{
    return box.Items().asArray();
}
} // namespace

TEST(DesignItemList, AddKeepsOwnSizeForEmptyBounds)
{
    TDesignBox box;
    int changes = 0;
    box.OnChange = [&](TDesignBox*) { ++changes; };
    auto* item = new TTestShapeItem(&box);
    item->SetSize(7, 8);
    // The rectangle has no width or height, so it sets just the position and the item keeps the 7
    // x 8 mm it was given before. The result is the index in the list, here 0.
    EXPECT_EQ(box.Items().Add(item, TRectF{10, 20, 10, 20}), 0);
    EXPECT_EQ(item->muPos(), (TPoint{10000, 20000}));
    EXPECT_EQ(item->muSize(), (TSize{7000, 8000}));
    EXPECT_EQ(changes, 1);

    box.BeginUpdate();
    // This rectangle does have a size, 4 - 1 by 6 - 2, so the item takes 3 x 4 mm. The bracket is
    // closed without events, which is why changes stays at 1.
    auto* made = box.Items().Add(QStringLiteral("ttestpenitem"), TRectF{1, 2, 4, 6});
    box.EndUpdateNoRedraw();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), QStringLiteral("TTestPenItem"));
    EXPECT_EQ(made->muSize(), (TSize{3000, 4000}));
    EXPECT_EQ(changes, 1); // inside the bracket
    EXPECT_EQ(box.Items().Add(QStringLiteral("TNoSuchItem"), {}), nullptr);

    // Creating an item by name needs a box to create it for. A list without one returns null, even
    // for a registered class.
    TDesignBoxItemList loose(nullptr);
    EXPECT_EQ(loose.Add(QStringLiteral("TTestShapeItem"), {}), nullptr);
}

TEST(DesignItemList, HitTestsFromTheTop)
{
    TDesignBox box;
    auto* lower = AddItem(box, 0, 0, 20, 20);
    auto* upper = AddItem(box, 5, 5, 20, 20);
    auto* hidden = AddItem(box, 0, 0, 30, 30);
    hidden->SetVisible(false);
    const int x = 40, y = 40; // inside both visible items (about 10.6 mm)
    EXPECT_EQ(box.Items().ItemAtPos(x, y), upper);
    upper->SetOptions({});
    EXPECT_EQ(box.Items().ItemAtPos(x, y), upper); // canSelect is not consulted
    EXPECT_EQ(box.Items().ItemAtPosAboveItem(lower, x, y), nullptr); // upper lacks canSelect
    upper->SetOptions(AllItemOptions);
    EXPECT_EQ(box.Items().ItemAtPosAboveItem(lower, x, y), upper);
    // At 2 px, about 0.5 mm, the point is left of upper, which starts at 5 mm. At 100 px, about
    // 26.5 mm, it is past both visible items but inside the hidden one, which must not be hit.
    EXPECT_EQ(box.Items().ItemAtPos(2, 2), lower);
    EXPECT_EQ(box.Items().ItemAtPos(100, 100), nullptr);
    // The array comes from the bottom up, the reverse of the order in which a single hit is looked
    // for.
    EXPECT_EQ(box.Items().ItemsAtPos(x, y), (TDesignBoxItemArray{lower, upper}));
}

TEST(DesignItemList, BoundsOfASelection)
{
    TDesignBox box;
    AddItem(box, 10, 10, 10, 10);
    AddItem(box, 30, 5, 10, 30);
    // The smallest rectangle around both items: left 10 from the first, top 5 from the second,
    // right 30 + 10 = 40, bottom 5 + 30 = 35.
    EXPECT_EQ(box.Items().BoundsRectMu(), (TRect{10000, 5000, 40000, 35000}));
    EXPECT_EQ(box.Items().OffsetBoundsRectMM(), (TRectF{10, 5, 40, 35}));
    // The same rectangle in pixels at 96 dpi, rounded to the nearest: 10 mm is 37.8 px and gives
    // 38, 5 mm gives 19, 40 mm gives 151 and 35 mm gives 132.
    EXPECT_EQ(box.Items().BoundsRect(), (TRect{38, 19, 151, 132}));
    TDesignBoxItemList empty(&box);
    EXPECT_EQ(empty.BoundsRectMu(), TRect{});
}

TEST(DesignItemList, AlignmentOfASelection)
{
    // Items of 10 x 10 at (10, 10) and 10 x 30 at (30, 5) span 10 to 40 across and 5 to 35 down,
    // and are aligned to that span. For ialVertCenters the middle is 25, so both start at 25 - 5 =
    // 20; for ialHorzCenters it is 20, so the first starts at 15 and the second stays at 5.
    struct Case { TItemAlignment a; TPoint a1; TPoint a2; } cases[] = {
        {TItemAlignment::ialLeftSides, {10000, 10000}, {10000, 5000}},
        {TItemAlignment::ialTopSides, {10000, 5000}, {30000, 5000}},
        {TItemAlignment::ialRightSides, {30000, 10000}, {30000, 5000}},
        {TItemAlignment::ialBottomSides, {10000, 25000}, {30000, 5000}},
        {TItemAlignment::ialVertCenters, {20000, 10000}, {20000, 5000}},
        {TItemAlignment::ialHorzCenters, {10000, 15000}, {30000, 5000}},
        {TItemAlignment::ialToGrid, {10000, 10000}, {30000, 5000}},
    };
    for (auto c : cases) {
        TDesignBox box;
        auto* a = AddItem(box, 10, 10, 10, 10);
        auto* b = AddItem(box, 30, 5, 10, 30);
        box.Items().AlignItems(c.a);
        EXPECT_EQ(a->muPos(), c.a1) << EnumToName(c.a).toStdString();
        EXPECT_EQ(b->muPos(), c.a2) << EnumToName(c.a).toStdString();
    }
    TDesignBox box;
    auto* a = AddItem(box, 10, 10, 10, 10);
    auto* b = AddItem(box, 30, 5, 10, 30);
    // With a reference item the others line up with it and not with the common bounds: b ends at
    // 40, so a starts at 40 - 10 = 30.
    box.Items().AlignTo(TItemAlignment::ialRightSides, b);
    EXPECT_EQ(a->muPos().x, 30000);
}

TEST(DesignItemList, AlignToPageKeepsHalfThePenInside)
{
    TDesignBox box;
    box.SetPageWidthMM(100);
    box.SetPageHeightMM(50);
    auto* shape = AddItem<TTestPenItem>(box, 10, 10, 10, 10);
    // Half of a 2 px pen is 1 px, or 25.4 / 96 = 0.2646 mm. The shape is moved in by that much and
    // made smaller by twice as much: 100 - 0.5292 gives 99470 and 50 - 0.5292 gives 49470.
    shape->PenWidth = 2;
    box.Items().AlignItemsToCanvas(TItemAlign::iaClient);
    EXPECT_EQ(shape->muPos(), (TPoint{264, 264})); // 0.2646 mm
    EXPECT_EQ(shape->muSize(), (TSize{99470, 49470}));
    auto* plain = AddItem(box, 3, 3, 10, 10);
    // The false makes this a list that does not own its items. It has to be, because the box owns
    // plain as well and would otherwise delete it a second time.
    TDesignBoxItemList one(&box, false);
    one.Append(plain);
    one.AlignItemsToCanvas(TItemAlign::iaRight);
    // This item keeps no distance for a pen: 100 - 10 = 90 puts it right at the edge. Centred
    // vertically it starts at (50 - 10) / 2 = 20.
    EXPECT_EQ(plain->muPos().x, 90000);
    one.AlignItemsToCanvas(TItemAlign::iaVCentre);
    EXPECT_EQ(plain->muPos().y, 20000);
}

TEST(DesignItemList, EqualSizes)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 10, 40);
    auto* b = AddItem(box, 0, 0, 30, 20);
    auto* fixed = AddItem(box, 0, 0, 50, 5);
    // Leaves the item selectable but not sizable. It still supplies both extremes, the widest at
    // 50 and the lowest at 5, so the others take its size while it stays as it is.
    fixed->SetOptions({TItemOption::canSelect});
    box.Items().SizeItems(TItemSizeOption::izoLargest, TItemSizeOption::izoSmallest);
    EXPECT_EQ(a->muSize(), (TSize{50000, 5000})); // extremes include the fixed item
    EXPECT_EQ(b->muSize(), (TSize{50000, 5000}));
    EXPECT_EQ(fixed->muSize(), (TSize{50000, 5000}));
    box.Items().SizeItemsTo(TItemSizeOption::izoSmallest, TItemSizeOption::izoUnchanged, fixed, false);
    // b already has the size of a at this point. It is made 1 x 1 first so that the next call has
    // something to change.
    b->SetSize(1, 1);
    box.Items().SizeItemsTo(TItemSizeOption::izoLargest, TItemSizeOption::izoLargest, a, false);
    EXPECT_EQ(b->muSize(), a->muSize());
}

TEST(DesignItemList, ZOrderMoves)
{
    TDesignBox box;
    auto* A = AddItem(box, 0, 0, 1, 1);
    auto* B = AddItem(box, 0, 0, 1, 1);
    auto* C = AddItem(box, 0, 0, 1, 1);
    auto* D = AddItem(box, 0, 0, 1, 1);
    // D stays hidden at the top of the list for the whole test, to show how the moves of a
    // selection treat an item the user cannot see.
    D->SetVisible(false);
    B->SetSelected(true);
    // B goes above C but stays below D: "front" means above the topmost item that can be selected,
    // not the end of the list.
    box.Items().BringToFront();
    EXPECT_EQ(order(box), (TDesignBoxItemArray{A, C, B, D}));
    box.Items().BringForwards(); // already topmost of the selectable ones
    EXPECT_EQ(order(box), (TDesignBoxItemArray{A, C, B, D}));
    box.Items().SendToBack();
    EXPECT_EQ(order(box), (TDesignBoxItemArray{B, A, C, D}));
    box.Items().SendBackwards();
    EXPECT_EQ(order(box), (TDesignBoxItemArray{B, A, C, D}));
    box.Items().BringForwards();
    EXPECT_EQ(order(box), (TDesignBoxItemArray{A, B, C, D}));
    C->SetSelected(true);
    // B and C are both selected and move as a block. Each steps below A and they keep their own
    // order, so the result is B, C, A, D.
    box.Items().SendBackwards();
    EXPECT_EQ(order(box), (TDesignBoxItemArray{B, C, A, D}));

    // Given an explicit array, the items are sent one after the other, so the last one named ends
    // up lowest: first A goes to the bottom, then D below it. Hidden items are moved too.
    box.Items().SendToBack({A, D});
    EXPECT_EQ(order(box), (TDesignBoxItemArray{D, A, B, C}));
    // The same rule at the other end: D goes to the top first and then A above it.
    box.Items().BringToFront({D, A});
    EXPECT_EQ(order(box), (TDesignBoxItemArray{B, C, D, A}));
}

TEST(DesignItemList, SortingIsStableAndSymmetric)
{
    TDesignBox box;
    // Added in the order a, b, c with left edges 10.5, 10.0 and 3, so neither the order of adding
    // nor a plain comparison of left edges gives the expected result.
    auto* a = AddItem(box, 10.5f, 2, 1, 1);
    auto* b = AddItem(box, 10.0f, 5, 1, 1);
    auto* c = AddItem(box, 3, 9, 1, 1);
    box.Items().SortByPosition(TDesignOrientation::doHorz);
    // 10.0 and 10.5 mm are level whichever comes first; the top edges decide.
    EXPECT_EQ(order(box), (TDesignBoxItemArray{c, a, b}));
    // IDs rise in the order of creation, so sorting by them brings back the order before the sort
    // by position.
    box.Items().SortByID();
    EXPECT_EQ(order(box), (TDesignBoxItemArray{a, b, c}));

    TDesignBoxItemArray arr{b, a, c};
    // The array helper is stricter than the list's own sort. 10.000 and 10.009 still count as
    // level, so b comes first with the smaller top edge; 10.02 is beyond both, so c comes last
    // although it is the highest on the page.
    a->SetPos(10.000, 8);
    b->SetPos(10.009, 1);
    c->SetPos(10.02, 0);
    TDesignBoxItemArrayHelper::SortByPosition(arr, TDesignOrientation::doHorz);
    EXPECT_EQ(arr, (TDesignBoxItemArray{b, a, c}));
    // The same three items in another order must give the same result; a tolerance applied to one
    // side of the comparison only would fail here.
    TDesignBoxItemArray rev{c, a, b};
    TDesignBoxItemArrayHelper::SortByPosition(rev, TDesignOrientation::doHorz);
    EXPECT_EQ(rev, arr);
    TDesignBoxItemArrayHelper::SortByPosition(arr, TDesignOrientation::doVert);
    EXPECT_EQ(arr, (TDesignBoxItemArray{c, b, a}));
}

TEST(DesignItemList, SelectionSkipsHiddenAndUnselectable)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 1, 1);
    auto* hidden = AddItem(box, 0, 0, 1, 1);
    auto* locked = AddItem(box, 0, 0, 1, 1);
    hidden->SetVisible(false);
    locked->SetOptions({TItemOption::canMove});
    int redraws = 0;
    box.BeforeRedraw = [&](TDesignBox*) { ++redraws; };
    box.Items().SelectAll();
    EXPECT_EQ(redraws, 1); // one bracket for the whole selection
    EXPECT_EQ(box.getSelectedItemsArray(), (TDesignBoxItemArray{a}));
    // Naming items directly does not get round the rules: the hidden one and the one without
    // canSelect are passed over, and just a is selected.
    box.Items().SelectItems({hidden, locked, a}, true);
    EXPECT_EQ(box.SelCount(), 1);
    box.Items().DeselectAll();
    EXPECT_EQ(box.SelCount(), 0);
    // With true the array is limited to items the user can select and see; with false it holds all
    // three.
    EXPECT_EQ(box.getItemsArray(true), (TDesignBoxItemArray{a}));
    EXPECT_EQ(box.getItemsArray(false).size(), 3u);
}

TEST(DesignItemList, DeletingHonoursOptionsAndVeto)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 1, 1);
    auto* keep = AddItem(box, 0, 0, 1, 1);
    auto* c = AddItem(box, 0, 0, 1, 1);
    // Without canDelete this item survives the ordinary calls below, even when it is named in the
    // array.
    keep->SetOptions({TItemOption::canSelect});
    int after = 0;
    bool veto = true;
    box.AfterDeleteItems = [&](TDesignBox*) { ++after; };
    // The handler answers through its last argument, which stops the whole call when it is set to
    // false; the same flag then lets the second call through.
    box.BeforeDeleteItems = [&](TDesignBox*, const TDesignBoxItemArray&, bool& go) { go = !veto; };
    box.Items().DeleteItems({a, keep, c}, false, false);
    EXPECT_EQ(box.Items().Count(), 3);
    veto = false;
    box.Items().DeleteItems({a, keep, c}, false, false);
    EXPECT_EQ(order(box), (TDesignBoxItemArray{keep}));
    // The counter is not reset between the two calls, so the 2 covers both the vetoed call and the
    // one that deleted a and c.
    EXPECT_EQ(after, 2);

    after = 0;
    // Nothing is selected, so there is nothing to delete and the event must not fire.
    box.Items().DeleteSelected();
    EXPECT_EQ(after, 0);
    // The second argument decides whether the item's own options are overridden: false respects
    // the missing canDelete and keeps the item, true removes it and raises the event once.
    box.Items().DeleteItem(keep, false);
    EXPECT_EQ(box.Items().Count(), 1);
    box.Items().DeleteItem(keep, true);
    EXPECT_EQ(box.Items().Count(), 0);
    EXPECT_EQ(after, 1);

    auto* s1 = AddItem(box, 0, 0, 1, 1);
    auto* s2 = AddItem(box, 0, 0, 1, 1);
    s1->SetSelected(true);
    s2->SetSelected(true);
    TDesignBoxItemArray asked;
    // This handler leaves the flag alone and the deletion goes ahead, so the flag must arrive as
    // true.
    box.BeforeDeleteItems = [&](TDesignBox*, const TDesignBoxItemArray& items, bool&) { asked = items; };
    after = 0;
    box.Items().DeleteSelected();
    EXPECT_EQ(asked, (TDesignBoxItemArray{s2, s1})); // from the top down
    EXPECT_EQ(after, 1);
    EXPECT_EQ(box.Items().Count(), 0);
}

TEST(DesignItemList, LoadingByClassName)
{
    TDesignBox box;
    int loadedEvents = 0;
    int copiedEvents = 0;
    box.AfterLoadItem = [&](TDesignBox*, const plat::JsonObject* src, const TDesignBoxBaseItem* srcItem,
                            TDesignBoxBaseItem*) {
        ++(src ? loadedEvents : copiedEvents);
        // Exactly one of the two sources is set: the JSON object when an item comes from text, the
        // original item when it is a copy. A handler tells the two cases apart by which pointer is
        // null.
        EXPECT_TRUE((src == nullptr) != (srcItem == nullptr));
    };
    const auto arr = plat::JsonArray::parse(QStringLiteral(
        R"([{"obj":"ttestpenitem","xMu":1000,"yMu":2000,"widthMu":3000,"heightMu":4000,"penWidth":3},)"
        R"({"obj":"TMysteryItem","xMu":5000,"yMu":6000,"widthMu":7000,"heightMu":8000,"secret":[1,2]}])"));
    const auto made = box.Items().LoadFromJsonArray(arr, 5, 10);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->ClassName(), QStringLiteral("TTestPenItem"));
    EXPECT_EQ(static_cast<TTestPenItem*>(made[0])->PenWidth, 3);
    // The offsets of 5 and 10 mm are added to the stored 1000 and 2000, giving 6000 and 12000.
    EXPECT_EQ(made[0]->muPos(), (TPoint{6000, 12000}));
    auto* unknown = dynamic_cast<TDesignBoxUnknownItem*>(made[1]);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->muPos(), (TPoint{5000, 6000})); // no offsets for unknown items
    EXPECT_EQ(unknown->StoredClassName(), QStringLiteral("TMysteryItem"));
    EXPECT_EQ(loadedEvents, 2);

    const plat::JsonObject saved = unknown->asJsonObject();
    EXPECT_EQ(saved.getString(QStringLiteral("obj")), QStringLiteral("TMysteryItem"));
    ASSERT_NE(saved.getArray(QStringLiteral("secret")), nullptr);
    EXPECT_EQ(saved.getArray(QStringLiteral("secret"))->count(), 2);

    // Copies are made from live items and added to the same list, so it grows from 2 to 4. The
    // first one starts from where the original is now: 6000 + 1000 and 12000 + 1000.
    const auto copies = box.Items().LoadFromArray(made, 1, 1);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->muPos(), (TPoint{7000, 13000}));
    EXPECT_EQ(copies[1]->asJsonObject().getString(QStringLiteral("obj")), QStringLiteral("TMysteryItem"));
    EXPECT_EQ(box.Items().Count(), 4);
    EXPECT_EQ(copiedEvents, 2);
}

// A change handler that raises while a load error is on its way: the load
// error reaches the caller, the second one is logged, the box is closed.
TEST(DesignItemList, AnErrorOfTheClosingRedrawIsLoggedAndTheFirstErrorGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The log's file name is a global setting, so it is kept here and put back before the test can
    // end early.
    const QString kept = ErrorLogFileName();
    SetErrorLogFileName(dir.filePath(QStringLiteral("Error.log")));
    TDesignBox box;
    box.OnChange = [](TDesignBox*) { throw std::runtime_error("change handler failed"); };
    // The first element loads and leaves a change waiting; the 3 then stops the load. Closing the
    // bracket on the way out reports that change, and the handler raises the second error.
    const auto arr = plat::JsonArray::parse(QStringLiteral(R"([{"obj":"TTestShapeItem"},3])"));
    try {
        box.Items().LoadFromJsonArray(arr, 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("is not a JSON object"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(box.isUpdating());
    // Removed so that no later change of this box can throw out of the test.
    box.OnChange = nullptr;
    QFile log(dir.filePath(QStringLiteral("Error.log")));
    // This has to stand before the ASSERT below, which returns from the test when it fails and
    // would leave the log pointing into a folder that is about to be deleted.
    SetErrorLogFileName(kept);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Designer: closing an update after an error raised: change handler failed"));
}

TEST(DesignItemList, BadElementsStopLoadingButCloseBrackets)
{
    TDesignBox box;
    const auto arr = plat::JsonArray::parse(QStringLiteral(R"([{"obj":"TTestShapeItem"},{"xMu":1},3])"));
    EXPECT_THROW(box.Items().LoadFromJsonArray(arr, 0, 0), plat::Exception);
    // Elements are added one at a time, so the one before the bad element stays in the list. This
    // differs from loading a whole document, which leaves the box as it was.
    EXPECT_EQ(box.Items().Count(), 1);
    // Both the box and the list count their updates, and both must be back at zero after the
    // error.
    EXPECT_FALSE(box.isUpdating());
    EXPECT_FALSE(box.Items().isUpdating());

    EXPECT_THROW(box.Items().LoadFromJson(QStringLiteral("not json")), plat::Exception);
    EXPECT_EQ(box.Items().Count(), 1);
    box.Items().LoadFromJson(QStringLiteral("[{\"obj\":\"TTestShapeItem\"}]")); // an array adds
    EXPECT_EQ(box.Items().Count(), 2);
    box.Items().LoadFromJson(QStringLiteral("{}")); // an object replaces
    EXPECT_EQ(box.Items().Count(), 0);
}

TEST(DesignItemList, ArrayAndSummaryText)
{
    TDesignBox box;
    AddItem(box, 1, 2, 3, 4);
    AddItem<TTestPenItem>(box, 1, 2, 3, 4);
    AddItem(box, 1, 2, 3, 4);
    EXPECT_EQ(box.Items().ListSummary(), QStringLiteral("TTestShapeItem=2,TTestPenItem=1"));
    const auto arr = plat::JsonArray::parse(box.Items().asJsonArray());
    EXPECT_EQ(arr.count(), 3);
    box.Items()[1]->SetOptions({TItemOption::canSelect});
    // The first flag leaves out hidden items and the second those whose options do not allow it,
    // such as the one just cut down to canSelect. With both set, and the first item hidden as
    // well, one item is left.
    EXPECT_EQ(box.Items().SaveToJsonArray(false, true, false).count(), 2);
    box.Items()[0]->SetVisible(false);
    EXPECT_EQ(box.Items().SaveToJsonArray(true, true, false).count(), 1);
    // Each item gives six lines, joined by line breaks with none after the last: 18 lines have 17
    // breaks. The hidden item is included.
    EXPECT_EQ(box.Items().asSourceText().count(QLatin1Char('\n')), 3 * 6 - 1);
}

// Text that is no design reaches the caller as an error and leaves the
// document and its items as they were (it used to be dropped in silence).
TEST(DesignItemList, TextThatIsNoDesignThrowsAndKeepsTheDocument)
{
    TDesignBox box;
    box.Items().LoadFromJson(QStringLiteral(R"([{"obj":"TTestShapeItem","xMu":1000}])"));
    ASSERT_EQ(box.Items().Count(), 1);
    // One text is no JSON at all and two break off in the middle, as a file cut short would.
    for (const char* text : {"not json", "{\"items\":[", "[{\"obj\":"}) {
        EXPECT_THROW(box.LoadFromJson(QString::fromLatin1(text)), plat::Exception) << text;
        EXPECT_THROW(box.LoadItems(QString::fromLatin1(text), 0, 0), plat::Exception) << text;
        EXPECT_EQ(box.Items().Count(), 1) << text;
    }
    for (const char* text : {"not json", "{\"items\":[", "[{\"obj\":"}) {
        EXPECT_THROW(box.Items().LoadFromJson(QString::fromLatin1(text)), plat::Exception) << text;
        EXPECT_EQ(box.Items().Count(), 1) << text;
    }
    int32_t w = 7, h = 8;
    // Reading page information does not throw on broken text. It returns false and leaves the
    // caller's values alone.
    EXPECT_FALSE(TDesignBox::getPageInfo(QStringLiteral("{"), w, h));
    EXPECT_EQ(w, 7);
}

// Positions and sizes are held to +-10 m, so x + width cannot overflow 32 bits.
TEST(DesignItemList, CraftedPositionsAndSizesStayInAPhysicalRange)
{
    struct Case { const char* json; TPoint pos; TSize size; };
    // The limit is 10000000 on either side of zero. The cases cover the ends of the 32-bit range,
    // a number too large for it, numbers with exponents, and values one step inside and one step
    // outside the limit. Sizes may be negative but are held to the same limit.
    const Case cases[] = {
        {R"({"obj":"TTestShapeItem","xMu":2147483647,"yMu":-2147483648,"widthMu":2147483647,"heightMu":99999999999})",
         {10000000, -10000000}, {10000000, 10000000}},
        {R"({"obj":"TTestShapeItem","xMu":5e15,"yMu":-1e18,"widthMu":123,"heightMu":-5e12})",
         {10000000, -10000000}, {123, -10000000}},
        {R"({"obj":"TTestShapeItem","xMu":-9999999,"yMu":9999999,"widthMu":10000001,"heightMu":1})",
         {-9999999, 9999999}, {10000000, 1}},
    };
    for (const Case& k : cases) {
        TDesignBox box;
        const auto made = box.Items().LoadFromJsonArray(plat::JsonArray::parse(QLatin1String("[") + QLatin1String(k.json) + QLatin1String("]")), 0, 0);
        ASSERT_EQ(made.size(), 1u) << k.json;
        EXPECT_EQ(made[0]->muPos(), k.pos) << k.json;
        EXPECT_EQ(made[0]->muSize(), k.size) << k.json;
        // The sum is formed in 64 bits so that the check itself cannot overflow. At most it is
        // 20000000, which leaves a factor of 100 up to the largest 32-bit number.
        EXPECT_LE(int64_t(made[0]->muPos().x) + made[0]->muSize().cx, int64_t(INT32_MAX) / 100) << k.json;
    }
}

// Class names are found without regard to case by case folding, as the
// class registry of platform/vcl finds them ("ς" folds to "σ", which
// lower-casing leaves apart).
TEST(DesignItemList, RegistryFindsNamesByCaseFolding)
{
    RegisterDesignItemClass<TTestShapeItem>(QStringLiteral(u"TTestItemΣ"));
    for (const QString& name : {QStringLiteral(u"ttestitemσ"), QStringLiteral(u"TTESTITEMς"), QStringLiteral(u"TTestItemΣ")}) {
        EXPECT_TRUE(IsDesignItemClassRegistered(name));
        // Whatever spelling is asked for, the answer is the one used at registration.
        EXPECT_EQ(RegisteredDesignItemClassName(name), QStringLiteral(u"TTestItemΣ"));
    }
    TDesignBox box;
    // The function hands over a new item that is in no list yet, so the caller has to own it; the
    // unique_ptr deletes it at the end of the test.
    std::unique_ptr<TDesignBoxBaseItem> made(CreateDesignItem(QStringLiteral(u"ttestitemς"), &box));
    EXPECT_NE(dynamic_cast<TTestShapeItem*>(made.get()), nullptr);
    EXPECT_EQ(RegisteredDesignItemClasses().count(QStringLiteral(u"TTestItemΣ")), 1);
    RegisterDesignItemClass<TTestShapeItem>(QStringLiteral(u"ttestitemσ")); // replaces in place
    // The new spelling folds to the same name, so there must still be one entry. Two entries would
    // make it a matter of chance which of them a lookup finds.
    EXPECT_EQ(RegisteredDesignItemClasses().filter(QStringLiteral(u"testitem"), Qt::CaseInsensitive).size(), 1);
}
