// Base design item: identity, names, geometry, constraints, hit tests and JSON.
#include "designer/DesignBox.h"
#include "platform/json/Json.h"
#include "tests/designer/DesignerTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <set>

// Identifiers come from one counter shared by the whole process, so the test works relative to the
// peeked value. Peeking consumes nothing: the first item built afterwards gets exactly that
// number.
TEST(DesignItem, IdentifiersAreFreshAndNeverReadBack)
{
    const int64_t next = TDesignBoxBaseItem::PeekNextItemID();
    TTestShapeItem a(nullptr), b(nullptr);
    EXPECT_EQ(a.ItemID(), next);
    EXPECT_EQ(b.ItemID(), next + 1);

    // The 500 written into the JSON must neither become c's identifier nor move the counter.
    // Loading a saved item therefore cannot give two live items the same number.
    plat::JsonObject json = a.asJsonObject();
    json.set(QStringLiteral("itemID"), 500);
    TTestShapeItem c(nullptr);
    c.LoadFromJson(json);
    EXPECT_EQ(c.ItemID(), next + 2);

    // SetID takes the counter by reference, gives the item the current value and then steps the
    // counter. Negative values are accepted, so -5 goes to the item and -4 is left for the next
    // call.
    int32_t counter = -5;
    c.SetID(counter);
    EXPECT_EQ(c.ItemID(), -5);
    EXPECT_EQ(counter, -4);
}

TEST(DesignItem, IdentifiersStayUniqueAcrossThreads)
{
    std::vector<int64_t> ids[4];
    std::vector<std::thread> threads;
    // Each thread fills its own vector, which leaves the identifier counter as the one thing they
    // share. v refers to an element of ids, so the captured reference stays valid after the loop
    // moves on.
    for (auto& v : ids)
        threads.emplace_back([&v] {
            for (int i = 0; i < 500; ++i)
                v.push_back(TTestShapeItem(nullptr).ItemID());
        });
    // Joining must come before the vectors are read, and a std::thread destroyed while still
    // joinable would end the process.
    for (auto& t : threads)
        t.join();
    std::set<int64_t> all;
    for (auto& v : ids)
        all.insert(v.begin(), v.end());
    // Four threads build 500 items each. A set drops duplicates, so a single repeated identifier
    // would bring the size below 2000. The items are temporaries, which also shows that a
    // destroyed item's number is not handed out again.
    EXPECT_EQ(all.size(), 2000u);
}

TEST(DesignItem, NamesFromClassAndIdentifier)
{
    // The cases fix which parts of a class name are cut. "TDesignBoxItem" goes as a whole,
    // "TDesignBox" goes but leaves a trailing "Item", and a lower-case "item" is removed from the
    // middle or the end. A class outside the TDesign family keeps its leading T.
    struct Case { const char* cls; const char* prefix; } cases[] = {
        {"TDesignBoxItemRectangle", "Rectangle"}, {"TDesignBoxUnknownItem", "UnknownItem"},
        {"TDesignBoxItemEllipse", "Ellipse"}, {"TDesignLabelitemBrick", "LabelBrick"},
        {"TQzTextitem", "TQzText"},
    };
    for (auto c : cases) {
        TNamedItem item(nullptr, QString::fromLatin1(c.cls));
        EXPECT_EQ(item.ItemName(), QString::fromLatin1(c.prefix) + QString::number(item.ItemID())) << c.cls;
    }
}

TEST(DesignItem, MillimetreSettersTruncateToMu)
{
    TTestShapeItem item(nullptr);
    // 10.0009 mm is 10000.9 mu and becomes 10000, where rounding would give 10001. The negative
    // top of -2.5 mm converts exactly.
    item.SetLeftMM(10.0009);
    item.SetTopMM(-2.5);
    item.SetWidthMM(30.12345);
    item.SetHeightMM(5);
    EXPECT_EQ(item.muPos(), (TPoint{10000, -2500}));
    EXPECT_EQ(item.WidthMu(), 30123);
    // The right edge is computed from the stored mu values, 10000 + 30123, so the digits lost from
    // 30.12345 do not come back.
    EXPECT_DOUBLE_EQ(item.RightMM(), 40.123);
    // The centre uses whole-number halves: 30123 / 2 gives 15061 and the odd mu is dropped.
    EXPECT_EQ(item.muCentre(), (TPoint{10000 + 15061, -2500 + 2500}));
    EXPECT_EQ(item.OriginalSize(), (TSize{30123, 5000})); // unlocked sizes become the original size
}

TEST(DesignItem, AspectLockFollowsOriginalSize)
{
    TTestShapeItem item(nullptr);
    item.SetSize(20, 10);
    item.SnapshotSize();
    item.SetLockAspect(true);
    // The locked ratio comes from the original size of 20 by 10 mm, so a width of 40 gives a
    // height of 20, and a height of 5 then gives a width of 10. As the original size is untouched
    // while locked, repeated resizing does not let the ratio drift.
    item.SetWidthMM(40);
    EXPECT_DOUBLE_EQ(item.HeightMM(), 20);
    item.SetHeightMM(5);
    EXPECT_DOUBLE_EQ(item.WidthMM(), 10);
    EXPECT_EQ(item.OriginalSize(), (TSize{20000, 10000}));

    // Without the lock the setters work on one side only, and each change also rewrites the
    // original size. A later lock would therefore start from 40 by 5 mm.
    item.SetLockAspect(false);
    item.SetWidthMM(40);
    EXPECT_DOUBLE_EQ(item.HeightMM(), 5);
    EXPECT_EQ(item.OriginalSize(), (TSize{40000, 5000}));

    TTestShapeItem zero(nullptr); // no original size: the other side is left alone
    zero.SetLockAspect(true);
    zero.SetWidthMM(12);
    EXPECT_EQ(zero.HeightMu(), 0);
}

TEST(DesignItem, MoveAndSizeNeedTheirOptions)
{
    TDesignBox box;
    int redraws = 0;
    box.BeforeRedraw = [&](TDesignBox*) { ++redraws; };
    auto* item = AddItem(box, 10, 10, 20, 20);
    redraws = 0;
    item->SetOptions({TItemOption::canSelect});
    // Adding the item and changing its options may redraw, so the count is cleared again to leave
    // only what moveBy causes.
    redraws = 0;
    // Without canMove the call is ignored silently: no exception, no change of position and no
    // redraw.
    item->moveBy(1, 0);
    EXPECT_DOUBLE_EQ(item->LeftMM(), 10);
    EXPECT_EQ(redraws, 0);

    item->SetOptions(AllItemOptions);
    item->moveBy(1, 2);
    // The move goes through whole pixels. 1 mm is 3.78 pixels, rounded to 4, and 4 pixels are
    // 1058.3 mu; 2 mm become 8 pixels, or 2116.7 mu, which rounds up to 2117.
    EXPECT_EQ(item->muPos(), (TPoint{10000 + 1058, 10000 + 2117})); // 4 and 8 pixels at 96 dpi
    EXPECT_GT(redraws, 0);
}

TEST(DesignItem, PixelRectanglesAndHitTests)
{
    TDesignBox box;
    auto* item = AddItem<TTestPenItem>(box, 10, 10, 10, 5); // 38,38 .. 76,57 at 96 dpi
    EXPECT_EQ(item->RectPixels(), (TRect{38, 38, 76, 57}));
    // Left and top edges belong to the item, right and bottom edges do not: x = 38 hits while x =
    // 76 misses.
    EXPECT_TRUE(item->PointInRgn(38, 38));
    EXPECT_FALSE(item->PointInRgn(76, 40));
    EXPECT_FALSE(item->PointInRgn(37, 40));
    item->PenWidth = 4; // grows by 2 on every side
    // With the pen the hit area runs from 36,36 to 78,59. The right edge is still exclusive, so 77
    // hits and 78 misses.
    EXPECT_TRUE(item->PointInRgn(36, 40));
    EXPECT_TRUE(item->PointInRgn(77, 58));
    EXPECT_FALSE(item->PointInRgn(78, 40));

    box.SetScalePercent(200);
    item->PenWidth = 1;
    // These are the rounded 100% edges doubled. Converting 20 mm directly at 200% would give
    // 151.18, hence 151 instead of 152.
    EXPECT_EQ(item->RectPixels(), (TRect{76, 76, 152, 114}));
    // Once its corners are put in order the rectangle starts at 151,113 and shares one pixel with
    // the item. The next one starts at 152, which is the exclusive right edge, so touching does
    // not count as intersecting.
    EXPECT_TRUE(item->RectsIntersect({160, 120, 151, 113})); // normalised first
    EXPECT_FALSE(item->RectsIntersect({152, 76, 160, 80}));
    item->SetDrawOffset({5, -3});
    EXPECT_EQ(item->RectPixels(), (TRect{81, 73, 157, 111}));
    // Committing turns the pixel offset into a position and clears it, so the second call has
    // nothing to do and returns false. At 200% the offset of 5 is 2.5 unscaled pixels, taken as 2,
    // or 529 mu; -3 gives -1.5, taken as -2.
    EXPECT_TRUE(item->CommitDrawOffset());
    EXPECT_EQ(item->muPos(), (TPoint{10000 + 529, 10000 - 529})); // 2.5 and -1.5 pixels round to even
    EXPECT_FALSE(item->CommitDrawOffset());
}

TEST(DesignItem, ContainsAndAlignsWithEdge)
{
    TTestShapeItem outer(nullptr), inner(nullptr);
    outer.SetMuBounds(0, 0, 10000, 10000);
    // The inner item ends at 5000 + 5000 = 10000, exactly on the outer edge, and shared edges
    // count as contained. Shifting it by a single mu puts its right edge at 10001 and breaks that.
    inner.SetMuBounds(0, 5000, 10000, 5000);
    EXPECT_TRUE(outer.Contains(&inner));
    inner.SetMuBounds(1, 5000, 10000, 5000);
    EXPECT_FALSE(outer.Contains(&inner));
    EXPECT_FALSE(outer.Contains(nullptr));
    // The tolerance is inclusive: 10100 is 100 away from the edge at 10000 and passes, 10101 does
    // not. With a tolerance of 0 the match must be exact, as for 5000 below.
    EXPECT_TRUE(outer.AlignsWithEdge(2, 10100, 100));
    EXPECT_FALSE(outer.AlignsWithEdge(2, 10101, 100));
    EXPECT_TRUE(outer.AlignsWithEdge(4, 5000, 0));
    EXPECT_FALSE(outer.AlignsWithEdge(0, 0, 100)); // values below 1 never align
}

TEST(DesignItem, DragLimitsByConstraintMode)
{
    TDesignBox box;
    // Constraint 50 mm wide at 10..60 mm; item 60 mm wide at 5 mm (pixels: C 38..227, A 19..246).
    auto* item = AddItem(box, 5, 0, 60, 10);
    item->SetConstraintRect({10, 0, 60, 100});
    item->SetConstraintMode(TConstraintMode::cmContains);
    // Keeping the item inside would need an offset of at least 38 - 19 = 19 and at most 227 - 246
    // = -19, an empty range. The clamp uses -208 to 208 instead, so a wide item can still be
    // dragged until it only touches C.
    item->ClampDragOffset({-500, 0});
    EXPECT_EQ(item->DrawOffset().x, 38 - 246); // swapped limits for an item wider than C
    item->ClampDragOffset({500, 0});
    EXPECT_EQ(item->DrawOffset().x, 227 - 19);

    auto* small = AddItem(box, 20, 20, 10, 10); // 76..113 px
    small->SetConstraintRect({10, 10, 60, 60});
    small->SetConstraintMode(TConstraintMode::cmContains);
    // The axes are clamped separately: x stops at 114, where the right edge reaches 227, and y
    // stops at -38, where the top reaches 38.
    small->ClampDragOffset({500, -500});
    EXPECT_EQ(small->DrawOffset(), (TPoint{227 - 113, 38 - 76}));

    small->SetConstraintMode(TConstraintMode::cmIntersects);
    small->ClampDragOffset({-500, 0});
    EXPECT_EQ(small->DrawOffset().x, 38 - 113); // right edge meets the left edge of C

    // With cmNone the stored rectangle is ignored and the offset passes through unchanged.
    small->SetConstraintMode(TConstraintMode::cmNone);
    small->ClampDragOffset({-500, 7});
    EXPECT_EQ(small->DrawOffset(), (TPoint{-500, 7}));
}

TEST(DesignItem, ResizeOffsetKeepsDraggedCornerInside)
{
    TDesignBox box;
    auto* item = AddItem(box, 20, 20, 10, 10); // 76..113
    item->SetConstraintRect({10, 10, 60, 60}); // 38..227
    item->SetConstraintMode(TConstraintMode::cmContains);
    // Only the dragged corner is held within 38..227, not the whole item. From 76 the top-left
    // corner can move by -38 to 151; from 113 the bottom-right corner can move by -75 to 114.
    item->SetSizeOffset({-500, -500}, TDragHandlePos::dhTopLeft);
    EXPECT_EQ(item->SizeOffset(), (TPoint{38 - 76, 38 - 76}));
    item->SetSizeOffset({500, 500}, TDragHandlePos::dhTopLeft); // the top-left corner may cross the item
    EXPECT_EQ(item->SizeOffset(), (TPoint{227 - 76, 227 - 76}));
    item->SetSizeOffset({500, -500}, TDragHandlePos::dhBottomRight);
    EXPECT_EQ(item->SizeOffset(), (TPoint{227 - 113, 38 - 113}));
}

TEST(DesignItem, ConstraintsResetOnInvalidRectangle)
{
    TTestShapeItem item(nullptr);
    EXPECT_EQ(item.Constraints().MinLeftMu(), 0);
    EXPECT_EQ(item.Constraints().MaxHeightMu(), 0);
    // A rectangle without area switches the limits from their initial 0 to -1. The valid rectangle
    // set afterwards does not fill them in again, not even with cmContains.
    item.SetConstraintRect({5, 5, 5, 50}); // zero width
    EXPECT_EQ(item.Constraints().MinLeftMu(), -1);
    EXPECT_EQ(item.Constraints().MaxHeightMu(), -1);
    item.SetConstraintRect({0, 0, 50, 50});
    item.SetConstraintMode(TConstraintMode::cmContains);
    EXPECT_EQ(item.Constraints().MaxWidthMu(), -1);
}

TEST(DesignItem, ConstrainWithinContainer)
{
    TTestShapeItem container(nullptr), item(nullptr);
    container.SetMuBounds(0, 0, 10000, 10000);
    item.SetMuBounds(8000, -2000, 5000, 3000);
    // The overhanging item is moved, not resized: x becomes 10000 - 5000 = 5000 and y rises from
    // -2000 to 0.
    item.ConstrainWithinContainer(&container, 0, 0, false);
    EXPECT_EQ(item.muPos(), (TPoint{5000, 0}));
    item.SetMuBounds(-100, 500, 15000, 3000);
    // With the last argument true an oversized item is cut to the container, here from 15000 to
    // 10000 mu. That leaves 0 as the only x that fits, so the offset of 1000 has no visible
    // effect.
    item.ConstrainWithinContainer(&container, 1000, 0, true);
    EXPECT_EQ(item.muPos(), (TPoint{0, 500}));
    EXPECT_EQ(item.WidthMu(), 10000);
    item.SetMuBounds(1000, 1000, 2000, 2000); // already inside: offsets not applied
    item.ConstrainWithinContainer(&container, 500, 500, false);
    EXPECT_EQ(item.muPos(), (TPoint{1000, 1000}));
}

TEST(DesignItem, SnapToGridAndHiddenItemsLoseSelection)
{
    TDesignBox box;
    auto* item = AddItem(box, 7.4f, 12.6f, 5, 5);
    // Snapping goes to the nearest line in either direction: 7.4 / 5 = 1.48 rounds down to one
    // step, 12.6 / 5 = 2.52 rounds up to three.
    item->SnapToGrid(); // 5 mm grid
    EXPECT_EQ(item->muPos(), (TPoint{5000, 15000}));
    box.GridOptions().SetSizeMm(0);
    item->SnapToGrid(); // no grid: unchanged, no division by zero
    EXPECT_EQ(item->muPos(), (TPoint{5000, 15000}));

    item->SetSelected(true);
    ASSERT_EQ(box.SelectedMRUCount(), 1);
    // Hiding clears the item's own flag without telling the box, so the box's count and Selected()
    // disagree from here on. Code that relies on the count has to allow for hidden items.
    item->SetVisible(false);
    EXPECT_FALSE(item->Selected());
    EXPECT_EQ(box.SelectedMRUCount(), 1); // no deselection notification
}

TEST(DesignItem, JsonRoundTrip)
{
    TDesignBox box;
    auto* a = AddItem(box, 1.5f, 2.25f, 30, 40);
    a->SetOptions({TItemOption::canMove, TItemOption::canPrint});
    a->SetVisible(false);
    a->SetSelectionEdges({TDesignEdge::deTop, TDesignEdge::deBottom});
    a->SetDrawEdges({TDesignEdge::deLeft});
    a->SetDrawDirection(TDesignDirection::adLeft, TDesignDirection::adUp);
    a->SetLockAspect(true);
    a->SetTag(42);
    a->SelectionStyle().SetPenWidth(3);
    a->SelectionStyle().InactiveColor = clRed;
    a->CustomProperties().AddOrSet(QStringLiteral("Field"), QStringLiteral("Serial"));

    const plat::JsonObject json = a->asJsonObject();
    EXPECT_EQ(json.keyAt(0), QStringLiteral("itemID"));
    EXPECT_EQ(json.getString(QStringLiteral("obj")), QStringLiteral("TTestShapeItem"));
    EXPECT_DOUBLE_EQ(json.getDouble(QStringLiteral("scale")), 1.0);
    EXPECT_FALSE(json.contains(QStringLiteral("hDrawDirectionX")));

    // b is declared after box and so is destroyed before the box it was built with.
    TTestShapeItem b(&box);
    b.LoadFromJson(json);
    EXPECT_EQ(b.muPos(), a->muPos());
    EXPECT_EQ(b.muSize(), a->muSize());
    EXPECT_EQ(b.Options(), a->Options());
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.SelectionEdges(), a->SelectionEdges());
    EXPECT_EQ(b.DrawEdges(), a->DrawEdges());
    EXPECT_EQ(b.HDrawDirection(), TDesignDirection::adLeft);
    EXPECT_EQ(b.VDrawDirection(), TDesignDirection::adUp);
    EXPECT_TRUE(b.LockAspect());
    EXPECT_EQ(b.Tag(), 42);
    EXPECT_TRUE(b.SelectionStyle().SameValues(a->SelectionStyle()));
    // Custom property names ignore case, so the value stored as "Field" is found as "FIELD".
    EXPECT_EQ(b.CustomProperties().GetItem(QStringLiteral("FIELD")), QStringLiteral("Serial"));
    EXPECT_EQ(b.OriginalSize(), a->OriginalSize());
}

TEST(DesignItem, JsonReadingIsTolerant)
{
    TTestShapeItem item(nullptr);
    item.SetMuBounds(1, 2, 3, 4);
    // Each bad entry is dropped alone: the text in xMu leaves x at 1 while yMu is still read, and
    // only the known name survives from the options array. An unknown colour gives clNone here
    // instead of an exception.
    const auto json = plat::JsonObject::parse(QStringLiteral(
        R"({"xMu":"wide","yMu":7,"options":["canMove",5,"bogus"],"keepAspect":false,"lockAspect":true,)"
        R"("hDrawDirection":"sideways","selectionEdges":["deLeft"],"savedSelectionColor":"notacolour"})"));
    item.LoadFromJson(json);
    EXPECT_EQ(item.muPos(), (TPoint{1, 7}));
    EXPECT_EQ(item.Options(), (TItemOptions{TItemOption::canMove}));
    EXPECT_FALSE(item.LockAspect()); // "keepAspect" wins over "lockAspect"
    EXPECT_EQ(item.HDrawDirection(), TDesignDirection::adRight);
    EXPECT_EQ(item.SelectionEdges(), (TDesignEdges{TDesignEdge::deLeft}));
    EXPECT_EQ(item.SavedSelectionColor(), clNone);
    EXPECT_EQ(item.OriginalSize(), (TSize{3, 4}));

    // An empty object is not a no-op. Options end up empty, while missing selection edges go back
    // to the full set, replacing the single edge read before.
    item.LoadFromJson(plat::JsonObject());
    EXPECT_TRUE(item.Options().IsEmpty()); // options are cleared before reading
    EXPECT_EQ(item.SelectionEdges(), AllDesignEdges);
}

TEST(DesignItem, AssignCopiesStateButNotIdentity)
{
    TDesignBox box;
    auto* a = AddItem(box, 3, 4, 5, 6);
    a->SetTag(9);
    a->CustomProperties().AddOrSet(QStringLiteral("k"), QStringLiteral("v"));
    a->SetConstraintRect({0, 0, 10, 10});
    TTestShapeItem b(nullptr);
    b.Assign(*a);
    // Assign also takes over the box: b was built without one and now points to a's. Its
    // identifier stays its own, so both items can be told apart.
    EXPECT_EQ(b.DesignBoxParent(), &box);
    EXPECT_EQ(b.muPos(), a->muPos());
    EXPECT_EQ(b.Tag(), 9);
    EXPECT_EQ(b.CustomProperties().GetItem(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(b.ConstraintRect(), a->ConstraintRect());
    EXPECT_NE(b.ItemID(), a->ItemID());
}
