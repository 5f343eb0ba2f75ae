/*
 * Arranges the items of a design box: aligns, sizes, restacks, spaces, moves and resizes them.
 * Align and size commands pass through onSelection, which hands the box's selected item list to a
 * small command, while the stacking commands go straight to FItems. The spacing commands take an
 * explicit array instead of the selection and work out new bounds here, with one helper for gaps
 * and one for centres, each told the axis. MoveBy and SizeBy walk the selected items and commit an
 * offset on each.
 */
#include "designer/DesignBox.h"

#include "platform/rtl/Rtl.h"

#include <algorithm>
#include <functional>

namespace {

// Equal gaps along one axis: the outer edges stay, sizes and order are kept.
void spaceEquallyAlong(TDesignBox& box, TDesignBoxItemArray items, TDesignOrientation axis)
{
    // With fewer than two items there is no gap to share out, and the division by size minus one
    // below would divide by zero.
    if (items.size() < 2)
        return;
    const bool horz = axis == TDesignOrientation::doHorz;
    // The array came in by value, so sorting it here leaves the caller's order as it was.
    TDesignBoxItemArrayHelper::SortByPosition(items, axis);
    TDesignUpdateBracket bracket(box);
    auto start = [horz](const TDesignBoxBaseItem* i) { return horz ? i->muPos().x : i->muPos().y; };
    auto extent = [horz](const TDesignBoxBaseItem* i) { return horz ? i->WidthMu() : i->HeightMu(); };
    const TDesignBoxBaseItem* first = items.front();
    const TDesignBoxBaseItem* last = items.front();
    double sum = 0;
    // The outermost items are found by comparing starts, so the span does not depend on how the
    // sort breaks ties.
    for (const TDesignBoxBaseItem* i : items) {
        if (start(i) < start(first))
            first = i;
        if (start(i) > start(last))
            last = i;
        sum += extent(i);
    }
    // The free space is the whole span less the items' own extents. Widths 100, 200 and 100 at 0,
    // 150 and 500 span 600 and fill 400, so the gap is 100 and the items land at 0, 200 and 500.
    // When the items are longer than the span together, the gap is negative and they overlap
    // evenly.
    const double gap = (double(start(last)) + extent(last) - start(first) - sum) / double(items.size() - 1);
    int64_t pos = start(first);
    for (TDesignBoxBaseItem* i : items) {
        const TPoint p = i->muPos();
        if (horz)
            i->SetMuBounds(int32_t(pos), p.y, i->WidthMu(), i->HeightMu());
        else
            i->SetMuBounds(p.x, int32_t(pos), i->WidthMu(), i->HeightMu());
        pos += plat::RoundHalfEven(gap) + extent(i);
    }
    box.UpdateDynamicPageSize();
}

// Equal distances between centres along one axis, in the array's order.
void spaceCentresAlong(const TDesignBoxItemArray& items, TDesignOrientation axis)
{
    if (items.size() < 2)
        return;
    const bool horz = axis == TDesignOrientation::doHorz;
    auto centre = [horz](const TDesignBoxBaseItem* i) { return horz ? i->muCentre().x : i->muCentre().y; };
    const TDesignBoxBaseItem* first = items.front();
    const TDesignBoxBaseItem* last = items.front();
    for (const TDesignBoxBaseItem* i : items) {
        if (centre(i) < centre(first))
            first = i;
        if (centre(i) > centre(last))
            last = i;
    }
    const int32_t from = centre(first);
    const double step = double(centre(last) - from) / double(items.size() - 1);
    // The array is not sorted, so its order decides who goes where: centres 100, 400 and 250 give
    // a step of 150, and the items move to 100, 250 and 400 in array order.
    for (size_t k = 0; k < items.size(); ++k) {
        TDesignBoxBaseItem* i = items[k];
        // Each place is computed from the start rather than from the previous item, so rounding
        // does not add up: with a step of 10.5 the offsets are 0, 10 and 21.
        const int32_t at = from + int32_t(plat::RoundHalfEven(step * double(k)));
        const TPoint p = i->muPos();
        if (horz)
            i->SetMuBounds(at - i->WidthMu() / 2, p.y, i->WidthMu(), i->HeightMu());
        else
            i->SetMuBounds(p.x, at - i->HeightMu() / 2, i->WidthMu(), i->HeightMu());
    }
}

// Runs a command of the item list on the current selection inside one bracket.
void onSelection(TDesignBox& box, const std::function<void(TDesignBoxBaseItemList&)>& command)
{
    TDesignUpdateBracket bracket(box);
    // The command runs before this returns, while the bracket is still open, so the lambdas below
    // need their captures only for the length of the call.
    command(box.getSelectedItems());
}

} // namespace

void TDesignBox::AlignItems(TItemAlignment a)
{
    onSelection(*this, [a](TDesignBoxBaseItemList& l) { l.AlignItems(a); });
}

void TDesignBox::AlignTo(TItemAlignment a, const TDesignBoxBaseItem* target)
{
    onSelection(*this, [a, target](TDesignBoxBaseItemList& l) { l.AlignTo(a, target); });
}

void TDesignBox::AlignItemsToCanvas(TItemAlign a)
{
    onSelection(*this, [a](TDesignBoxBaseItemList& l) { l.AlignItemsToCanvas(a); });
}

void TDesignBox::SizeItems(TItemSizeOption h, TItemSizeOption v)
{
    onSelection(*this, [h, v](TDesignBoxBaseItemList& l) { l.SizeItems(h, v); });
}

void TDesignBox::SizeItemsTo(TItemSizeOption h, TItemSizeOption v, const TDesignBoxBaseItem* target)
{
    onSelection(*this, [h, v, target](TDesignBoxBaseItemList& l) { l.SizeItemsTo(h, v, target, false); });
}

// The z-order commands work on the whole list, whose selected flags say what moves.
void TDesignBox::BringToFront()
{
    TDesignUpdateBracket bracket(*this);
    FItems->BringToFront();
}

void TDesignBox::BringForwards()
{
    TDesignUpdateBracket bracket(*this);
    FItems->BringForwards();
}

void TDesignBox::SendToBack()
{
    TDesignUpdateBracket bracket(*this);
    FItems->SendToBack();
}

void TDesignBox::SendBackwards()
{
    TDesignUpdateBracket bracket(*this);
    FItems->SendBackwards();
}

// This form moves the given items, whatever is selected, unlike the one without arguments.
void TDesignBox::BringToFront(const TDesignBoxItemArray& items)
{
    TDesignUpdateBracket bracket(*this);
    FItems->BringToFront(items);
}

void TDesignBox::SendToBack(const TDesignBoxItemArray& items)
{
    TDesignUpdateBracket bracket(*this);
    FItems->SendToBack(items);
}

void TDesignBox::SpaceEqually(const TDesignBoxItemArray& items)
{
    spaceEquallyAlong(*this, items, TDesignOrientation::doHorz);
}

void TDesignBox::SpaceEquallyVert(const TDesignBoxItemArray& items)
{
    spaceEquallyAlong(*this, items, TDesignOrientation::doVert);
}

void TDesignBox::SpaceEquallyCentres(const TDesignBoxItemArray& items)
{
    spaceCentresAlong(items, TDesignOrientation::doHorz);
}

void TDesignBox::SpaceEquallyCentresVert(const TDesignBoxItemArray& items)
{
    spaceCentresAlong(items, TDesignOrientation::doVert);
}

void TDesignBox::MoveBy(int32_t x, int32_t y)
{
    // The offset is set and committed item by item, so each one has taken its move before the next
    // is touched.
    for (TDesignBoxBaseItem* i : getSelectedItemsArray()) {
        i->SetDrawOffset({x, y});
        i->CommitDrawOffset();
    }
}

void TDesignBox::SizeBy(int32_t x, int32_t y)
{
    for (TDesignBoxBaseItem* i : getSelectedItemsArray()) {
        // The change is expressed as a drag of the bottom right handle, so x and y act as width
        // and height changes.
        i->SetSizeOffset({x, y}, TDragHandlePos::dhBottomRight);
        i->CommitSizeOffset();
    }
}
