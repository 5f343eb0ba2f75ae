/*
 * Keeps the selection of bricks and fields and lets it be moved, stretched, aligned, spaced, sized
 * and deleted. One selected item is marked by eight small handle widgets, two or more by their
 * Selected flags, and adding or removing items switches between the two displays. Mouse events on
 * a handle go on to the owner widget, which can ask TSSSquare::Sender for the handle they came
 * from. Dragging only draws exclusive-or outlines on the print record's canvas, through start,
 * move and end calls in that order. The arrangement commands fill FDeltaList in step with
 * FBrickList and hand both to the current job.
 */
#include "editing/EdObj.h"

#include "document/Fieldobj.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListObj.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "platform/gdi/Canvas.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Round halves to even, as the view's pixel arithmetic does.
int roundEven(double v) { return int(std::nearbyint(v)); }

constexpr plat::Color kRubberBand = plat::Color(0xAAAAAA);

// Drawing the same shape twice with this pen restores the pixels, so no background is saved. Each
// drag step repeats the old shape before it draws the new one.
plat::Pen xorPen() { return plat::Pen{kRubberBand, 1, plat::psSolid, plat::pmXor}; }

// The handle whose event is being forwarded, null outside such a call. Only TSSSquare::forward
// changes it.
TSSSquare*& currentSender()
{
    static TSSSquare* s = nullptr;
    return s;
}

// Handles are numbered row by row from the top left: 1 to 3 above, 4 and 5 at the sides, 6 to 8
// below. Opposite corners share a cursor, so 1 and 8 match, and 4 and 5 take the default.
Qt::CursorShape handleCursor(int n)
{
    switch (n) {
    case 1:
    case 8: return Qt::SizeFDiagCursor;
    case 3:
    case 6: return Qt::SizeBDiagCursor;
    case 2:
    case 7: return Qt::SizeVerCursor;
    default: return Qt::SizeHorCursor;
    }
}

// The closed outline, each pixel once: drawing it twice with the
// exclusive-or pen removes it.
void drawClosed(plat::Canvas& cv, const plat::Rect& r)
{
    const plat::Point pts[] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom},
                               {r.Left, r.Top}};
    cv.Polyline(pts);
}

// The parent of the field's field set.
TLabelDefinition* definitionOf(const TQzBaseField* f)
{
    // A missing field, a field without a set, or a set whose parent is of another class all give
    // null.
    plat::WinControl* set = f ? f->parent() : nullptr;
    return set ? dynamic_cast<TLabelDefinition*>(set->parent()) : nullptr;
}

} // namespace

// Starts hidden until TSingleSelectedBox shows it. The 5 by 5 size belongs with the shift of 2
// pixels in SetCOORDS that centres the square on its point; change both together.
TSSSquare::TSSSquare(QWidget* owner, int number) : QWidget(owner), FNumber(number)
{
    setObjectName(QStringLiteral("TSSSquare") + QString::number(number));
    setFixedSize(5, 5);
    setCursor(handleCursor(number));
    hide();
}

TSSSquare* TSSSquare::Sender() { return currentSender(); }

void TSSSquare::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// Sends the owner a copy of the event with the position converted to the owner's coordinates, so a
// drag that begins on a handle can be treated like one on the view itself.
void TSSSquare::forward(QMouseEvent* e)
{
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QPointF at = mapTo(owner, e->position().toPoint());
    QMouseEvent copy(e->type(), at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    // The former value is put back, not null, so a forward nested in this one leaves the outer
    // sender intact. sendEvent returns only after the event has been handled, which is as long as
    // Sender is valid.
    TSSSquare* before = currentSender();
    currentSender() = this;
    QCoreApplication::sendEvent(owner, &copy);
    currentSender() = before;
}

void TSSSquare::mousePressEvent(QMouseEvent* e) { forward(e); }
void TSSSquare::mouseMoveEvent(QMouseEvent* e) { forward(e); }
void TSSSquare::mouseReleaseEvent(QMouseEvent* e) { forward(e); }

// Without an owner the eight pointers stay null and the other methods pass over them. Handle n is
// stored at index n - 1.
TSingleSelectedBox::TSingleSelectedBox(QWidget* owner) : FOwner(owner)
{
    if (!owner)
        return;
    for (int i = 0; i < 8; ++i)
        FSquares[size_t(i)] = new TSSSquare(owner, i + 1);
}

// Each QPointer turns null when its square is deleted, and deleting null does nothing, so the
// owner and this box may go in either order.
TSingleSelectedBox::~TSingleSelectedBox()
{
    // The owner may have freed them already.
    for (const QPointer<TSSSquare>& s : FSquares)
        delete s.data();
}

void TSingleSelectedBox::Show()
{
    FShown = true;
    for (const QPointer<TSSSquare>& s : FSquares)
        if (s) {
            s->show();
            // The squares are siblings of the owner's other children and could otherwise lie
            // beneath them.
            s->raise();
        }
}

void TSingleSelectedBox::Hide()
{
    FShown = false;
    for (const QPointer<TSSSquare>& s : FSquares)
        if (s)
            s->hide();
}

void TSingleSelectedBox::Paint()
{
    for (const QPointer<TSSSquare>& s : FSquares)
        if (s)
            s->update();
}

// Takes a rectangle whose right and bottom are one past the last pixel. For 10, 20, 110, 60 the
// last pixels are 109 and 59, so the squares stand at x 8, 57 and 107 and at y 18, 37 and 57.
void TSingleSelectedBox::SetCOORDS(int x1, int y1, int x2, int y2)
{
    if (x2 > 0)
        --x2;
    if (y2 > 0)
        --y2;
    const int xs[3] = {x1 - 2, x1 + (x2 - x1) / 2 - 2, x2 - 2};
    const int ys[3] = {y1 - 2, y1 + (y2 - y1) / 2 - 2, y2 - 2};
    // Handle number -> (column, row).
    static const int col[8] = {0, 1, 2, 0, 2, 0, 1, 2};
    // Handle 5, for example, has column 2 and row 1: the middle of the right side.
    static const int row[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    for (int i = 0; i < 8; ++i)
        if (TSSSquare* s = FSquares[size_t(i)].data())
            s->move(xs[col[i]], ys[row[i]]);
}

TSelectedBricks::TSelectedBricks(QWidget* owner) : SingleSelectedBox(owner) {}

// Items can outlive the selection, and their back references would then point to a destroyed
// object.
TSelectedBricks::~TSelectedBricks()
{
    for (TDocItem& i : FBrickList)
        setBackReference(i, nullptr);
}

// Gives bricks and fields one common form in document units. A field's far edges come from
// position plus size: left 100 and width 50 make right 150. An item with neither gives a default
// rectangle.
TMuRect TSelectedBricks::ItemRect(TDocItem item)
{
    if (item.brick)
        return item.brick->MuRect();
    if (item.field)
        return {item.field->muLeft(), item.field->muTop(), item.field->muLeft() + item.field->muWidth(),
                item.field->muTop() + item.field->muHeight()};
    return {};
}

// Converts to device pixels and shifts by dx and dy; right and bottom are the last pixels inside.
// With X1 5 and ScaleX 0.5, left 10 gives 7.5 and rounds to 8, while right 30 gives 17.5, rounds
// to 18 and ends at 17. Edges are rounded, not widths, so items that touch in the document also
// meet on screen.
plat::Rect TSelectedBricks::Outline(TDocItem item, int dx, int dy)
{
    const TPrnRec& rec = PrnRec();
    const TMuRect r = ItemRect(item);
    return {roundEven(double(r.Left + rec.X1) * rec.ScaleX) + dx, roundEven(double(r.Top + rec.Y1) * rec.ScaleY) + dy,
            roundEven(double(r.Right + rec.X1) * rec.ScaleX) + dx - 1,
            roundEven(double(r.Bottom + rec.Y1) * rec.ScaleY) + dy - 1};
}

bool TSelectedBricks::Selected(TDocItem item) const
{
    return std::any_of(FBrickList.begin(), FBrickList.end(),
                       [&](const TDocItem& i) { return i.brick == item.brick && i.field == item.field; });
}

void TSelectedBricks::setFlag(TDocItem item, bool on)
{
    if (item.brick)
        item.brick->Selected = on;
    else if (item.field)
        item.field->Selected = on;
}

// An item's link to the selection that holds it. Add and Replacewith set it, and every path that
// drops an item from the list clears it.
void TSelectedBricks::setBackReference(TDocItem item, IItemSelection* s)
{
    if (item.brick)
        item.brick->Selectedby = s;
    else if (item.field)
        item.field->SelectedBy = s;
}

// Draws one item again through the current job. Without a job or a canvas nothing is drawn, so the
// selection can also change while no view is being painted.
void TSelectedBricks::repaint(TDocItem item)
{
    TJobSet* job = CurrentJob();
    if (!job || !PrnRec().Canvas)
        return;
    // The model removes an item it is destroying: that one is not drawn.
    if (item.brick && (!item.brick->myList || item.brick->myList->IndexOf(item.brick) < 0))
        return;
    if (item.field) {
        // The lookup by user name has to return this very field. One already taken out of its
        // definition is not found and so is not drawn.
        const TLabelDefinition* d = definitionOf(item.field);
        if (!d || d->GetFieldByUserName(item.field->UserName()) != item.field)
            return;
    }
    if (item.brick)
        job->PrintItem(item.brick);
    else if (item.field)
        job->PrintItem(item.field);
}

// Places the handles even while the selection is invisible, and FVisible then decides whether they
// show. For a field the outline also becomes FStretchRect, so GetStretchRect has its box before a
// stretch begins.
void TSelectedBricks::showHandlesAround(TDocItem item)
{
    if (item.field) {
        const plat::Rect o = Outline(item, 0, 0);
        SingleSelectedBox.SetCOORDS(o.Left, o.Top, o.Right, o.Bottom);
        FStretchRect = o;
    } else {
        const TPrnRec& rec = PrnRec();
        const TMuRect r = ItemRect(item);
        SingleSelectedBox.SetCOORDS(roundEven(r.Left * rec.ScaleX), roundEven(r.Top * rec.ScaleY),
                                    roundEven(r.Right * rec.ScaleX), roundEven(r.Bottom * rec.ScaleY));
    }
    if (FVisible)
        SingleSelectedBox.Show();
    else
        SingleSelectedBox.Hide();
}

// Null items and items already in the list are ignored, so the list holds no duplicates. The first
// item gets the handles. When a second arrives, the first gives up its handles for the Selected
// flag, and from then on every item carries the flag.
void TSelectedBricks::Add(TDocItem item, bool doRepaint)
{
    if (item.isNull() || Selected(item))
        return;
    if (FBrickList.size() == 1) {
        SingleSelectedBox.Hide();
        setFlag(FBrickList.front(), true);
        if (doRepaint)
            repaint(FBrickList.front());
    }
    FBrickList.push_back(item);
    setBackReference(item, this);
    if (FBrickList.size() == 1) {
        showHandlesAround(item);
    } else {
        setFlag(item, true);
        if (doRepaint)
            repaint(item);
    }
}

// The reverse of Add: an item among several loses its flag and is redrawn. If one item then
// remains, it swaps its flag for the handles. An item that is not in the list changes nothing.
void TSelectedBricks::Remove(TDocItem item)
{
    const auto it = std::find_if(FBrickList.begin(), FBrickList.end(),
                                 [&](const TDocItem& i) { return i.brick == item.brick && i.field == item.field; });
    if (it == FBrickList.end())
        return;
    if (FBrickList.size() == 1) {
        SingleSelectedBox.Hide();
    } else {
        setFlag(item, false);
        repaint(item);
    }
    // The item leaves the list before the size is tested again, so that the test sees what
    // remains.
    FBrickList.erase(it);
    setBackReference(item, nullptr);
    if (FBrickList.size() == 1) {
        const TDocItem rest = FBrickList.front();
        setFlag(rest, false);
        repaint(rest);
        showHandlesAround(rest);
    }
}

void TSelectedBricks::ChangeStatus(TDocItem item)
{
    if (Selected(item))
        Remove(item);
    else
        Add(item, true);
}

// Makes item the whole selection, or empties it when item is null. Flags and back references of
// the old items are cleared, but nothing is repainted here; the caller has to redraw the view.
void TSelectedBricks::Replacewith(TDocItem item)
{
    if (FBrickList.size() == 1) {
        SingleSelectedBox.Hide();
        setBackReference(FBrickList.front(), nullptr);
        FBrickList.clear();
    } else if (!FBrickList.empty()) {
        while (!FBrickList.empty()) {
            setFlag(FBrickList.back(), false);
            setBackReference(FBrickList.back(), nullptr);
            FBrickList.pop_back();
        }
        SingleSelectedBox.Hide();
    }
    if (item.isNull())
        return;
    FBrickList.push_back(item);
    setBackReference(item, this);
    // Placed now, shown by the view's redraw (SetVisible).
    const bool visible = FVisible;
    // While FVisible is false, showHandlesAround sets the positions and then takes its hiding
    // branch.
    FVisible = false;
    showHandlesAround(item);
    FVisible = visible;
}

// The handles need hiding only for a single item, as Add hid them when the second one came. Back
// references must go before the list is emptied, because afterwards the items can no longer be
// reached.
void TSelectedBricks::ClearNOReDraw()
{
    if (FBrickList.size() == 1)
        SingleSelectedBox.Hide();
    for (TDocItem& i : FBrickList)
        setBackReference(i, nullptr);
    FBrickList.clear();
}

// Showing works the handle positions out again, so this also brings them up to date after a change
// of scale or of the item's rectangle. Several selected items have no handles to show.
void TSelectedBricks::SetVisible(bool flag)
{
    FVisible = flag;
    if (!flag)
        SingleSelectedBox.Hide();
    else if (FBrickList.size() == 1)
        showHandlesAround(FBrickList.front());
}

// Each item is removed from the selection before the job destroys it, so the list never holds a
// pointer to a destroyed item, and Remove can still redraw it while it exists. Without a job the
// loop just empties the selection.
void TSelectedBricks::DestroyBricks()
{
    TJobSet* job = CurrentJob();
    while (!FBrickList.empty()) {
        // A copy is needed, because Remove erases the list entry and the item is used again below.
        const TDocItem item = FBrickList.back();
        Remove(item);
        if (!job)
            continue;
        if (item.brick)
            job->DestroyBrick(item.brick);
        else
            job->DestroyField(item.field);
    }
}

void TSelectedBricks::drawOutlines(int dx, int dy)
{
    plat::Canvas* cv = PrnRec().Canvas;
    if (!cv)
        return;
    cv->pen = xorPen();
    for (const TDocItem& i : FBrickList)
        drawClosed(*cv, Outline(i, dx, dy));
}

// Records the starting point and draws the outlines for the first time. An empty selection shows a
// message and starts no move, so later XORMove calls do nothing.
void TSelectedBricks::StartXORMove(int x, int y)
{
    if (FBrickList.empty()) {
        ShowInfo(QStringLiteral("Error: can't move items because none are selected."));
        return;
    }
    XORMoving = true;
    OriginX = LastXPos = x;
    OriginY = LastYPos = y;
    if (FBrickList.size() == 1)
        SingleSelectedBox.Hide();
    // This first drawing is the one the first XORMove takes away again; leaving it out would turn
    // that removal into a stray outline.
    drawOutlines(0, 0);
}

void TSelectedBricks::XORMove(int x, int y)
{
    if (!XORMoving)
        return;
    // The limits of every field first, so that all outlines move together
    // and the next move removes them where they were drawn.
    const plat::Rect clip = PrnRec().LabClipRect;
    const bool clipped = clip.Right > clip.Left && clip.Bottom > clip.Top;
    for (const TDocItem& i : FBrickList) {
        if (!i.field)
            continue;
        const TQzBaseField* f = i.field;
        // A field's left edge may not pass 0. With the drag begun at 100 and a field at 30, x
        // stops at 70, which is a shift of -30. The same limited x then serves all items, so their
        // distances are kept.
        x = std::max(x, OriginX - f->DevPX1());
        y = std::max(y, OriginY - f->DevPY1());
        if (clipped) {
            // With the drag begun at 100, a field ending at 180 and a clip edge at 500, x stops at
            // 420. Bricks set no limits.
            x = std::min(x, OriginX + clip.Right - f->DevPX2());
            y = std::min(y, OriginY + clip.Bottom - f->DevPY2());
        }
    }
    // The old outlines have to be removed before LastXPos and LastYPos change, or the second
    // drawing would not cover the first.
    drawOutlines(GetDX(), GetDY());
    LastXPos = x;
    LastYPos = y;
    drawOutlines(GetDX(), GetDY());
}

// Removes the last outlines and ends the move without changing the items. The origin and last
// position keep their values, and a call without a move under way draws nothing.
void TSelectedBricks::endXORMove()
{
    if (XORMoving)
        drawOutlines(GetDX(), GetDY());
    XORMoving = false;
}

void TSelectedBricks::drawStretchRect()
{
    plat::Canvas* cv = PrnRec().Canvas;
    if (!cv)
        return;
    cv->pen = xorPen();
    drawClosed(*cv, GetStretchRect());
}

// Begins stretching the single selected item by the numbered handle, or a new rectangle from the
// pointer when nothing is selected. Two or more items are refused with a message, and without a
// canvas nothing starts.
void TSelectedBricks::StartXORStretch(int corner, int x, int y, bool keepAspect)
{
    if (FBrickList.size() >= 2) {
        ShowInfo(QStringLiteral("Error: can only stretch one item, 0 or >1 are selected."));
        return;
    }
    if (!PrnRec().Canvas)
        return;
    SingleSelectedBox.Hide();
    XORStretching = true;
    XORAspectStretch = keepAspect;
    OriginX = LastXPos = x;
    OriginY = LastYPos = y;
    Corner = corner;
    // The side handles 4 and 5 change only the width, 2 and 7 only the height, and the corners
    // both. A kept ratio overrides this in XORStretch.
    StretchingX = corner == 1 || corner == 3 || corner == 4 || corner == 5 || corner == 6 || corner == 8;
    StretchingY = corner == 1 || corner == 2 || corner == 3 || corner == 6 || corner == 7 || corner == 8;
    if (FBrickList.empty()) {
        FStretchRect = {x, y, x, y};
    } else {
        const plat::Rect o = Outline(FBrickList.front(), 0, 0);
        // Outline gives the last pixels inside, so 1 is added to make right and bottom the edges
        // just beyond the item.
        FStretchRect = {o.Left, o.Top, o.Right + 1, o.Bottom + 1};
    }
    // After the swaps Left and Top are the edges that move, whichever handle is held, so
    // XORStretch has to adjust only those two. For handle 5 on an item from 10 to 110, Left
    // becomes 110 and Right stays at 10.
    if (corner == 3 || corner == 5 || corner == 7 || corner == 8)
        std::swap(FStretchRect.Left, FStretchRect.Right);
    if (corner == 6 || corner == 7 || corner == 8)
        std::swap(FStretchRect.Top, FStretchRect.Bottom);
    drawStretchRect();
}

void TSelectedBricks::XORStretch(int x, int y)
{
    if (!XORStretching)
        return;
    // Removes the rectangle drawn last, so it must run before FStretchRect changes.
    drawStretchRect();
    StretchingX = Corner == 1 || Corner == 3 || Corner == 4 || Corner == 5 || Corner == 6 || Corner == 8;
    StretchingY = Corner == 1 || Corner == 2 || Corner == 3 || Corner == 6 || Corner == 7 || Corner == 8;
    // The moving corner stays on the label (the record's clip rectangle).
    const plat::Rect clip = PrnRec().LabClipRect;
    if (clip.Right > clip.Left && clip.Bottom > clip.Top) {
        x = std::clamp(x, clip.Left, clip.Right - 1);
        y = std::clamp(y, clip.Top, clip.Bottom - 1);
    }
    int dx = x - LastXPos, dy = y - LastYPos;
    plat::Rect& r = FStretchRect;
    const int w = std::abs(r.Right - r.Left), h = std::abs(r.Bottom - r.Top);
    // A flat rectangle has no ratio to keep: it stretches freely.
    const bool aspect = XORAspectStretch && w > 0 && h > 0;
    if (aspect) {
        // The larger movement leads and the other follows from the ratio. At handle 8 a 200 by 100
        // rectangle has ratio 2, so a movement of 30 and 10 becomes 30 and 15, and the result is
        // 230 by 115.
        const double ratio = double(w) / h;
        if (std::abs(dy) < std::abs(dx))
            dy = int(std::trunc(dx / ratio));
        else
            dx = int(std::trunc(ratio * dy));
    }
    if (StretchingX || aspect)
        r.Left += dx;
    if (StretchingY || aspect)
        r.Top += dy;
    // Advances by the movement applied, not to the pointer. Where the ratio changed a delta, the
    // difference is carried into the next step.
    LastXPos += dx;
    LastYPos += dy;
    drawStretchRect();
}

void TSelectedBricks::EndXORStretch()
{
    if (XORStretching)
        drawStretchRect();
    XORStretching = false;
    XORAspectStretch = false;
}

// The edges can be in reverse order, through the swaps at the start or because the pointer crossed
// the opposite side. Left 110 and Right 10 come back as 10 and 110.
plat::Rect TSelectedBricks::GetStretchRect() const
{
    const plat::Rect& r = FStretchRect;
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// A field is placed within its whole label definition, starting at 0, 0; a brick within the
// container the template set finds for it. If neither is found, a default rectangle is returned.
TMuRect TSelectedBricks::containerOf(TDocItem item) const
{
    if (item.field) {
        if (const TLabelDefinition* d = definitionOf(item.field))
            return {0, 0, d->muWidth, d->muHeight};
        return {};
    }
    TJobSet* job = CurrentJob();
    if (item.brick && job && job->TemplateSet)
        if (const TBrick* c = job->TemplateSet->ContainerOf(item.brick))
            return c->MuRect();
    return {};
}

// Gives each selected item a fresh entry at the same index, so deltas of an earlier command are
// not applied again.
void TSelectedBricks::resetDeltas() { FDeltaList.assign(FBrickList.size(), TDeltaBrick{}); }

// Passes both lists together, so the selection must not change between resetDeltas and this call.
// Without a current job the deltas have no effect.
void TSelectedBricks::applyDeltas()
{
    if (TJobSet* job = CurrentJob())
        job->ResizeItems(FBrickList, FDeltaList);
}

namespace {

// One arrangement: a delta per item from the item's and the selection's
// rectangles.
template <typename F> void arrange(TSelectedBricks& s, std::vector<TDeltaBrick>& deltas, F&& delta)
{
    // Relies on resetDeltas having made deltas as long as the selection.
    for (size_t i = 0; i < s.FBrickList.size(); ++i)
        delta(deltas[i], TSelectedBricks::ItemRect(s.FBrickList[i]));
}

} // namespace

// The frame of the alignment commands. The item selected first is the reference, so its own delta
// comes out as 0 and it stays put. The commas in body must stay inside parentheses, or the
// preprocessor takes them as further arguments.
#define QV_ARRANGE(name, body)                                                                                         \
    void TSelectedBricks::name()                                                                                       \
    {                                                                                                                  \
        if (FBrickList.empty())                                                                                        \
            return;                                                                                                    \
        resetDeltas();                                                                                                 \
        const TMuRect first = ItemRect(FBrickList.front());                                                            \
        (void)first;                                                                                                   \
        body;                                                                                                          \
        applyDeltas();                                                                                                 \
    }

// With the first item's left at 100, an item at 130 gets -30. Widths are not touched, so only
// positions change.
QV_ARRANGE(AlignLefts, arrange(*this, FDeltaList, [&](TDeltaBrick& d, TMuRect r) { d.dMuLeft = first.Left - r.Left; }))
QV_ARRANGE(AlignHCentres, arrange(*this, FDeltaList, [&](TDeltaBrick& d, TMuRect r) {
               // Halves are cut to whole units. A first item from 0 to 101 has its centre at 50
               // and an item from 10 to 40 at 25, so the latter moves by 25.
               d.dMuLeft = (first.Left + (first.Right - first.Left) / 2) - (r.Left + (r.Right - r.Left) / 2);
           }))
QV_ARRANGE(AlignRightS, arrange(*this, FDeltaList, [&](TDeltaBrick& d, TMuRect r) { d.dMuLeft = first.Right - r.Right; }))
QV_ARRANGE(AlignTops, arrange(*this, FDeltaList, [&](TDeltaBrick& d, TMuRect r) { d.dMuTop = first.Top - r.Top; }))
QV_ARRANGE(AlignVCentres, arrange(*this, FDeltaList, [&](TDeltaBrick& d, TMuRect r) {
               d.dMuTop = (first.Top + (first.Bottom - first.Top) / 2) - (r.Top + (r.Bottom - r.Top) / 2);
           }))
QV_ARRANGE(AlignBottoms,
           arrange(*this, FDeltaList, [&](TDeltaBrick& d, TMuRect r) { d.dMuTop = first.Bottom - r.Bottom; }))
#undef QV_ARRANGE

namespace {

// The bounds of a set of items. The starting values are the wrong way round on purpose, so that
// the first item replaces all four. For an empty list they would remain, which is why the block
// commands return early on an empty selection.
struct Extent {
    int32_t minLeft = INT32_MAX, maxRight = INT32_MIN, minTop = INT32_MAX, maxBottom = INT32_MIN;
};

Extent extentOf(const std::vector<TDocItem>& items)
{
    Extent e;
    for (const TDocItem& i : items) {
        const TMuRect r = TSelectedBricks::ItemRect(i);
        e.minLeft = std::min(e.minLeft, r.Left);
        e.maxRight = std::max(e.maxRight, r.Right);
        e.minTop = std::min(e.minTop, r.Top);
        e.maxBottom = std::max(e.maxBottom, r.Bottom);
    }
    return e;
}

} // namespace

// The block moves as one: every item by the same amount.
#define QV_BLOCK(name, field, amount)                                                                                 \
    void TSelectedBricks::name()                                                                                       \
    {                                                                                                                  \
        if (FBrickList.empty())                                                                                        \
            return;                                                                                                    \
        resetDeltas();                                                                                                 \
        const TMuRect c = containerOf(FBrickList.front());                                                             \
        const Extent e = extentOf(FBrickList);                                                                         \
        const int32_t by = (amount);                                                                                   \
        for (TDeltaBrick & d : FDeltaList)                                                                             \
            d.field = by;                                                                                              \
        applyDeltas();                                                                                                 \
    }

// The container is that of the first selected item and serves the whole block. If the block begins
// at 120 and the container at 0, every item moves by -120 and the gaps between them stay. Centring
// a block from 100 to 500 in a container from 0 to 1000 moves it by 200, to 300 and 700.
QV_BLOCK(AlignToLeftEdge, dMuLeft, c.Left - e.minLeft)
QV_BLOCK(AlignToRightEdge, dMuLeft, c.Right - e.maxRight)
QV_BLOCK(HCentreInWindow, dMuLeft, c.Left + (c.Right - c.Left - (e.maxRight - e.minLeft)) / 2 - e.minLeft)
QV_BLOCK(AlignToTopEdge, dMuTop, c.Top - e.minTop)
QV_BLOCK(AlignToBottomEdge, dMuTop, c.Bottom - e.maxBottom)
QV_BLOCK(VCentreInWindow, dMuTop, c.Top + (c.Bottom - c.Top - (e.maxBottom - e.minTop)) / 2 - e.minTop)
#undef QV_BLOCK

namespace {

// Equal steps between the first and the last edge of the sorted items.
void spaceEqually(TSelectedBricks& s, std::vector<TDeltaBrick>& deltas, bool horizontal)
{
    const size_t n = s.FBrickList.size();
    // Positions are sorted through indexes, so the selection list keeps its order, and with it the
    // first item that the alignment commands refer to.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    auto edge = [&](size_t i) {
        const TMuRect r = TSelectedBricks::ItemRect(s.FBrickList[i]);
        return horizontal ? r.Left : r.Top;
    };
    // The stable sort leaves items with equal edges in the order they were selected.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return edge(a) < edge(b); });
    const int32_t first = edge(order.front()), last = edge(order.back());
    // Needs at least two items, which both callers check. Edges 0, 10 and 100 give a step of 50,
    // so the middle item moves by 40. It is the left or top edges that end up evenly spaced, not
    // the gaps between items.
    const int32_t step = int32_t(std::nearbyint(double(last - first) / double(n - 1)));
    for (size_t k = 0; k < n; ++k) {
        // Positions are counted from the first edge in whole steps, so rounding can shift the last
        // item too: edges 0, 30, 60 and 101 give a step of 34, and the last one moves to 102.
        const int32_t d = first + int32_t(k) * step - edge(order[k]);
        (horizontal ? deltas[order[k]].dMuLeft : deltas[order[k]].dMuTop) = d;
    }
}

} // namespace

void TSelectedBricks::HSpaceEqually()
{
    // Fewer than two items have no spacing (and no divisor).
    if (FBrickList.size() < 2)
        return;
    resetDeltas();
    spaceEqually(*this, FDeltaList, true);
    applyDeltas();
}

void TSelectedBricks::VSpaceEqually()
{
    if (FBrickList.size() < 2)
        return;
    resetDeltas();
    spaceEqually(*this, FDeltaList, false);
    applyDeltas();
}

namespace {

enum class SizeRule { First, Smallest, Largest };

// Finds the target side by the rule, then gives each item the difference from it. First keeps the
// side of the item selected first, since neither comparison in the loop applies.
void sizeTo(TSelectedBricks& s, std::vector<TDeltaBrick>& deltas, bool width, SizeRule rule)
{
    auto side = [&](const TDocItem& i) {
        const TMuRect r = TSelectedBricks::ItemRect(i);
        return width ? r.Right - r.Left : r.Bottom - r.Top;
    };
    int32_t target = side(s.FBrickList.front());
    for (const TDocItem& i : s.FBrickList) {
        if (rule == SizeRule::Smallest && side(i) < target)
            target = side(i);
        if (rule == SizeRule::Largest && side(i) > target)
            target = side(i);
    }
    // For widths 40, 60 and 50, First gives 0, -20 and -10, while Largest gives 20, 0 and 10.
    for (size_t k = 0; k < s.FBrickList.size(); ++k)
        (width ? deltas[k].dMuWidth : deltas[k].dMuHeight) = target - side(s.FBrickList[k]);
}

} // namespace

// The frame of the sizing commands: width chooses between the width and the height deltas, and the
// position deltas keep their defaults.
#define QV_SIZE(name, width, rule)                                                                                     \
    void TSelectedBricks::name()                                                                                       \
    {                                                                                                                  \
        if (FBrickList.empty())                                                                                        \
            return;                                                                                                    \
        resetDeltas();                                                                                                 \
        sizeTo(*this, FDeltaList, width, rule);                                                                        \
        applyDeltas();                                                                                                 \
    }

QV_SIZE(SizeWFirst, true, SizeRule::First)
QV_SIZE(SizeWSmallest, true, SizeRule::Smallest)
QV_SIZE(SizeWLargest, true, SizeRule::Largest)
QV_SIZE(SizeHFirst, false, SizeRule::First)
QV_SIZE(SizeHSmallest, false, SizeRule::Smallest)
QV_SIZE(SizeHLargest, false, SizeRule::Largest)
#undef QV_SIZE
