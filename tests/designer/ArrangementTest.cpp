// Aligning, sizing, spacing and re-stacking the selected items.
#include "designer/DesignBox.h"
#include "tests/designer/DesignerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Positions are in thousandths of a millimetre, so an item placed at 5 mm reads 5000.
std::vector<int32_t> lefts(const TDesignBoxItemArray& items)
{
    std::vector<int32_t> out;
    for (auto* i : items)
        out.push_back(i->muPos().x);
    return out;
}

std::vector<int32_t> tops(const TDesignBoxItemArray& items)
{
    std::vector<int32_t> out;
    for (auto* i : items)
        out.push_back(i->muPos().y);
    return out;
}

} // namespace

TEST(Arrangement, SpaceEquallySharesTheFreeSpaceKeepingTheOuterEdges)
{
    for (bool reversed : {false, true}) {
        for (bool vertical : {false, true}) {
            TDesignBox box;
            TDesignBoxItemArray items;
            // Three items of 10 mm at 0, 15 and 60 span 70 mm. That leaves 40 mm free, or 20 for
            // each of the two gaps, so the middle one moves to 30 and the outer ones stay.
            for (float at : {0.f, 15.f, 60.f})
                items.push_back(vertical ? AddItem(box, 5, at, 8, 10) : AddItem(box, at, 5, 10, 8));
            // Copied before the reversal, so the results can be read in the order of placing. They
            // must be the same for both orders of the array passed in.
            const TDesignBoxItemArray inOrder = items;
            if (reversed)
                std::reverse(items.begin(), items.end());
            int redraws = 0;
            box.BeforeRedraw = [&](TDesignBox*) { ++redraws; };
            if (vertical)
                box.SpaceEquallyVert(items);
            else
                box.SpaceEqually(items);
            const std::vector<int32_t> want{0, 30000, 60000};
            EXPECT_EQ(vertical ? tops(inOrder) : lefts(inOrder), want) << reversed << vertical;
            // The other axis must stay at 5 mm for all three.
            EXPECT_EQ(vertical ? lefts(inOrder) : tops(inOrder), (std::vector<int32_t>(3, 5000)));
            EXPECT_EQ(redraws, 1);
        }
    }
    TDesignBox box;
    auto* only = AddItem(box, 7, 7, 5, 5);
    box.SpaceEqually({only});
    EXPECT_EQ(only->muPos().x, 7000) << "one item is left alone";
}

TEST(Arrangement, CentreSpacingFollowsTheArrayOrderOnBothAxes)
{
    for (bool vertical : {false, true}) {
        TDesignBox box;
        auto place = [&](float at, float size) {
            return vertical ? AddItem(box, 0, at, 10, size) : AddItem(box, at, 0, size, 10);
        };
        auto* a = place(0, 10);  // centre 5
        auto* b = place(20, 4);  // centre 22
        auto* c = place(40, 20); // centre 50
        // Right to left: the rightmost item moves to the leftmost centre.
        if (vertical)
            box.SpaceEquallyCentresVert({c, b, a});
        else
            box.SpaceEquallyCentres({c, b, a});
        auto centre = [vertical](const TDesignBoxBaseItem* i) { return vertical ? i->muCentre().y : i->muCentre().x; };
        EXPECT_EQ(centre(c), 5000) << vertical;
        EXPECT_EQ(centre(b), 27500) << vertical;
        EXPECT_EQ(centre(a), 50000) << vertical;
    }
}

TEST(Arrangement, AlignAndSizeWorkOnTheSelectionWithOneRedraw)
{
    TDesignBox box;
    auto* a = AddItem(box, 10, 10, 10, 10);
    auto* b = AddItem(box, 30, 20, 20, 5);
    auto* c = AddItem(box, 50, 30, 5, 5);
    int redraws = 0, changes = 0;
    box.BeforeRedraw = [&](TDesignBox*) { ++redraws; };
    box.OnChange = [&](TDesignBox*) { ++changes; };
    box.AlignItems(TItemAlignment::ialLeftSides); // nothing selected
    EXPECT_EQ(redraws, 1) << "redraws even without a selection";
    box.Items().SelectItems({a, b}, true);
    // Cleared because selecting may redraw as well; only the alignment is to be counted.
    redraws = 0;
    box.AlignItems(TItemAlignment::ialLeftSides);
    EXPECT_EQ(redraws, 1);
    // The leftmost selected item, a at 10 mm, sets the edge. The unselected c keeps its place.
    EXPECT_EQ(b->muPos().x, 10000);
    EXPECT_EQ(c->muPos().x, 50000);
    // The given item sets the line without being selected: c ends at 30 + 5 = 35 mm.
    box.AlignTo(TItemAlignment::ialBottomSides, c);
    EXPECT_EQ(a->BottomMM(), 35);
    EXPECT_EQ(b->BottomMM(), 35);
    // Width and height are chosen separately: the larger of 10 and 20 mm across, the smaller of 10
    // and 5 mm down.
    box.SizeItems(TItemSizeOption::izoLargest, TItemSizeOption::izoSmallest);
    EXPECT_EQ(a->WidthMu(), 20000);
    EXPECT_EQ(a->HeightMu(), 5000);
    box.SizeItemsTo(TItemSizeOption::izoLargest, TItemSizeOption::izoUnchanged, c);
    // With an item given, its size counts and not the largest in the selection, so b shrinks from
    // 20 mm to c's 5.
    EXPECT_EQ(b->WidthMu(), 5000);
    box.AlignItemsToCanvas(TItemAlign::iaRight);
    EXPECT_EQ(a->RightMM(), box.PageWidthMM());
    EXPECT_GT(changes, 0);
}

TEST(Arrangement, ZOrderCommandsMoveTheSelection)
{
    TDesignBox box;
    auto* a = AddItem(box, 0, 0, 5, 5);
    auto* b = AddItem(box, 0, 0, 5, 5);
    auto* c = AddItem(box, 0, 0, 5, 5);
    // Each command starts from the order the one before it left. The end of the array is the
    // front.
    box.Items().SelectItems({a}, true);
    box.BringForwards();
    EXPECT_EQ(box.Items().asArray(), (TDesignBoxItemArray{b, a, c}));
    box.BringToFront();
    EXPECT_EQ(box.Items().asArray(), (TDesignBoxItemArray{b, c, a}));
    box.SendBackwards();
    EXPECT_EQ(box.Items().asArray(), (TDesignBoxItemArray{b, a, c}));
    box.SendToBack();
    EXPECT_EQ(box.Items().asArray(), (TDesignBoxItemArray{a, b, c}));
    // With a list, the listed items move and the selection is ignored: a is still selected, yet b
    // goes to the front.
    box.BringToFront({b});
    EXPECT_EQ(box.Items().Last(), b);
    box.SendToBack({c});
    EXPECT_EQ(box.Items().First(), c);
}
