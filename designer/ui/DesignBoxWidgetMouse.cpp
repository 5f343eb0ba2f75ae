// The mouse on the drawing surface: presses, drags and releases become
// selection, moving, sizing, rubber-band selection and new items, with grid
// and guide snapping and the alignment guides shown while dragging.
#include "designer/ui/DesignBoxWidget.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignInplaceEdit.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Rtl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Measured in page pixels at the current zoom, so the same hand movement counts alike at any zoom.
// The move handler reports a move attempt beyond it on either axis, and the release handler uses
// the same distance when it decides whether a press on a text item was a click that opens the
// editor.
constexpr int32_t MoveAttemptDistancePx = 80;
// Both sides of the band must exceed this: a 5 x 5 band selects, while one 4 pixels high changes
// no selection however wide it is.
constexpr int32_t RubberBandMinPx = 4;
// Lines found after the list is full are dropped, so the order in which computeAlignGuides tests
// decides which ones survive.
constexpr size_t MaxAlignGuides = 32;

bool anyOf(Qt::KeyboardModifiers mods, Qt::KeyboardModifiers wanted)
{
    return (mods & wanted) != Qt::NoModifier;
}

// Takes the zoom out first and rounds to a whole unscaled pixel, halves to the even neighbour,
// before converting: an offset of 30 at zoom 2 becomes 15 pixels, and 5 at zoom 2 is 2.5 and
// becomes 2. A zoom of zero or less counts as 1, which avoids the division by zero.
TPointF offsetToMM(TPoint offset, double zoom)
{
    const int32_t dpi = ScreenPixelsPerInch();
    const double z = zoom > 0 ? zoom : 1.0;
    return {DesignPixelsToMM(dpi, float(plat::RoundHalfEven(offset.x / z))),
            DesignPixelsToMM(dpi, float(plat::RoundHalfEven(offset.y / z)))};
}

// RectPixels already contains the pending drag or size offset, so this is where the items would
// land if released now. Each rectangle is normalized first because its sides may be swapped. An
// empty list gives a default rectangle.
TRect unionOfPixels(const TDesignBoxItemArray& items)
{
    TRect r;
    for (const TDesignBoxBaseItem* i : items)
        r = UnionRect(r, i->RectPixels().Normalized());
    return r;
}

// Unlike unionOfPixels this is the union at zoom 1 without the pending offset; computeAlignGuides
// scales it and adds the offset itself.
TRect unionOfMu(const TDesignBoxItemArray& items)
{
    TRect r;
    for (const TDesignBoxBaseItem* i : items)
        r = UnionRect(r, i->BoundsRectMu());
    return r;
}

bool isLineClass(const TDesignBoxBaseItem* item)
{
    return dynamic_cast<const TDesignBoxItemLine*>(item) != nullptr;
}

bool isTextClass(const TDesignBoxBaseItem* item)
{
    return dynamic_cast<const TDesignBoxItemBaseText*>(item) != nullptr;
}

} // namespace

// ---- Qt's handlers ----

void TDesignBoxWidget::mousePressEvent(QMouseEvent* event)
{
    surfaceMouseDown(event->button(), event->modifiers(), surfacePos(event->position()));
    event->accept();
}

void TDesignBoxWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void TDesignBoxWidget::mouseMoveEvent(QMouseEvent* event)
{
    surfaceMouseMove(event->modifiers(), surfacePos(event->position()));
    event->accept();
}

void TDesignBoxWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of the button that started the gesture ends it.
    if (Mode() == TDesignBoxMode::dbmCancelOperation || int(event->button()) == fMouseDownButton) {
        const bool left = event->button() == Qt::LeftButton;
        // OnClick follows after the whole release has been handled, so its handler sees the
        // offsets committed and the drag state cleared. In the cancel mode the release of any
        // button gets here, because the refused press returned before recording its button.
        surfaceMouseUp(event->button(), event->modifiers(), surfacePos(event->position()));
        if (left && OnClick)
            OnClick(this);
    }
    event->accept();
}

void TDesignBoxWidget::setDragState(bool dragging, bool sizing)
{
    // Every change of state makes the next move paint the whole surface: dragAreas refuses to
    // narrow the redraw until a move of this same drag has been painted.
    fDragPainted = false;
    fDragging = dragging;
    fSizing = sizing;
    CanvasState().Dragging = dragging;
    CanvasState().Sizing = sizing;
}

// ---- press ----

void TDesignBoxWidget::surfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, TPoint surface)
{
    if (Mode() == TDesignBoxMode::dbmDraw && BeforeDraw) {
        bool allow = true;
        BeforeDraw(this, button, shift, surface.x, surface.y, allow);
        if (!allow) {
            // Remembered for surfaceMouseUp, which puts the mode back at the release. Until then
            // surfaceMouseMove returns early, so a refused press starts no drag and raises no
            // OnMouseMove.
            FSavedMode = Mode();
            SetMode(TDesignBoxMode::dbmCancelOperation);
            if (OnCannotDraw)
                OnCannotDraw(this, button, shift, surface.x, surface.y);
            return;
        }
    }
    // Closes a running edit without reverting it. This comes before the test for in-place editing
    // below, which requires that no editor is open.
    if (EditorMode())
        HideEditor(false);

    fMouseDownButton = button;
    fNewSelection = false;
    setDragState(false, false);
    RulerOptions().SetRulerOffset(PageOffset());
    const TPoint page = toPage(surface);
    fPrimaryDragItem = Items().ItemAtPos(page.x, page.y);
    const int32_t selectedBefore = SelCount();
    FTextToEdit = nullptr;

    const bool modifier = anyOf(shift, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    // This must run before the selection changes, since it asks whether the text was selected
    // before the press. The first plain click on a text selects it; a second one finds it selected
    // and makes it the candidate that surfaceMouseUp opens in the editor, unless the press turns
    // into a drag.
    if (button == Qt::LeftButton && TextOptions().Contains(TDesignBoxTextOption::doInplaceEditing) && !EditorMode()) {
        auto* text = dynamic_cast<TDesignBoxItemBaseText*>(fPrimaryDragItem);
        if (text && text->HasOption(TItemOption::canEdit)) {
            if (modifier && !text->Selected())
                fLastSelectedText = text;
            else if (!modifier && text->Selected())
                FTextToEdit = text;
        }
    }
    // The press is kept in two scales: the zoomed position is what later moves are compared with,
    // and the unscaled one gives a drawn item its size independently of the zoom.
    FMouseDownScaled = FMouseScaled = page;
    FMouseDownXY = FMouseXY = unscaled(page);
    fPrimaryDragHandle = TDragHandlePos::dhBottomRight;

    bool sizing = false;
    if (Mode() == TDesignBoxMode::dbmSelect && button == Qt::LeftButton) {
        // Handles of selected items take precedence over whatever item lies under the pointer, so
        // a handle can be grabbed even where another item covers it. The first item in list order
        // whose handle is hit wins and becomes the primary drag item.
        for (TDesignBoxBaseItem* item : Items()) {
            auto* s = dynamic_cast<TDesignBoxItemSizable*>(item);
            if (s && item->Selected() && item->HasOption(TItemOption::canSize) && s->SelectHandleAtPos(page.x, page.y)) {
                sizing = true;
                fPrimaryDragHandle = s->SelectedHandle();
                fPrimaryDragItem = item;
                break;
            }
        }
    }

    // In draw mode there is no target, so a press on an existing item does not select it and a
    // plain press clears the selection.
    TDesignBoxBaseItem* target = sizing ? fPrimaryDragItem
                                 : Mode() == TDesignBoxMode::dbmSelect ? Items().ItemAtPos(page.x, page.y)
                                                                       : nullptr;
    const bool toggle = anyOf(shift, Qt::ShiftModifier | Qt::ControlModifier);
    // A plain press on an item that is already selected keeps the whole selection, so that a group
    // can be dragged by any of its members. With three items selected, pressing one of them leaves
    // all three; pressing a fourth leaves just the fourth.
    const bool clearFirst = !toggle && !(target && target->Selected());
    {
        // The selection changes form one update, which the guard's destructor closes when the
        // block is left, also by an exception.
        BeginUpdate();
        struct Close {
            TDesignBox& box;
            ~Close() { box.EndUpdateNoRedraw(); }
        } close{*this};
        // Read before the selection is altered below. The release raises the selection events for
        // a new selection, so clicking an item that was already selected does not announce it
        // again.
        if (target)
            fNewSelection = !target->Selected();
        if (clearFirst)
            Items().DeselectAll();
        if (target && target->Visible() && target->HasOption(TItemOption::canSelect)) {
            target->SetSelected(toggle ? !target->Selected() : true);
            // The grabbed handle is handed to every selected sizable item, because snapOffsets
            // later asks each item for its own handle when it chooses which correction to apply.
            if (auto* t = dynamic_cast<TDesignBoxItemSizable*>(target); sizing && t)
                for (TDesignBoxBaseItem* item : getSelectedItemsArray())
                    if (auto* s = dynamic_cast<TDesignBoxItemSizable*>(item))
                        s->SetSelectedHandle(t->SelectedHandle());
        }
    }
    // The count has to drop: going from three selected items to one raises the event, while
    // exchanging one selected item for another leaves the count at one and does not.
    if (SelCount() < selectedBefore && OnDeselectItems)
        OnDeselectItems(this);

    // A left press drags in draw mode, and in select mode with DragSelect even on empty canvas,
    // which starts the rubber band. Otherwise something must be selected. A selectable target that
    // cannot move cancels the drag, and later moves then count as move attempts.
    bool dragging = false;
    if (button == Qt::LeftButton && !sizing) {
        if (Mode() == TDesignBoxMode::dbmDraw || (Mode() == TDesignBoxMode::dbmSelect && MouseInteraction().DragSelect))
            dragging = true;
        else
            dragging = SelCount() > 0;
        if (target && target->Visible() && target->HasOption(TItemOption::canSelect))
            dragging = dragging && target->HasOption(TItemOption::canMove);
    }
    setDragState(dragging, sizing);
    // A press that leaves items selected ends draw mode, for example a Shift press in draw mode
    // that did not clear the selection. The qualified call goes straight to the base class and
    // bypasses this widget's own SetMode.
    if (SelCount() > 0)
        TDesignBox::SetMode(TDesignBoxMode::dbmSelect);
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::MouseFocusReason);

    fSavedCursor = viewport()->cursor();
    if (fDragging || fSizing)
        viewport()->setCursor(Qt::SizeAllCursor);
    if (OnMouseDown)
        OnMouseDown(this, button, shift, page.x, page.y);
}

// ---- move ----

void TDesignBoxWidget::surfaceMouseMove(Qt::KeyboardModifiers shift, TPoint surface)
{
    if (Mode() == TDesignBoxMode::dbmCancelOperation) {
        setDragState(false, false);
        return;
    }
    // Taken before the list is cleared, because the redraw below needs the old lines to erase
    // those that disappear.
    const std::vector<TPoint> guidesBefore = alignGuidesMu();
    fAlignGuides.clear();
    const TPoint page = toPage(surface);
    FMouseScaled = page;
    FMouseXY = unscaled(page);
    const bool active = fDragging || fSizing;
    // The whole distance from the press, not the step since the last move. Snapping therefore
    // starts from the true pointer position each time, and its corrections do not add up from move
    // to move.
    const TPoint offset = active ? TPoint{page.x - FMouseDownScaled.x, page.y - FMouseDownScaled.y} : TPoint{};
    const TDesignBoxItemArray selected = active ? getSelectedItemsArray() : TDesignBoxItemArray{};

    if (active && !selected.empty()) {
        const TPointF mm = offsetToMM(offset, ScaleFactor());
        if (fSizing) {
            const bool ctrl = anyOf(shift, Qt::ControlModifier);
            for (TDesignBoxBaseItem* item : selected) {
                if (!item->HasOption(TItemOption::canSize))
                    continue;
                // Ctrl reverses the item's own setting for this drag: a locked item keeps its
                // proportions until Ctrl is held, and an unlocked one keeps them while it is held.
                item->SetTempKeepAspect(item->LockAspect() != ctrl);
                item->SetSizeOffset(offset, fPrimaryDragHandle);
            }
            // The handler gets the pointer's offset in millimetres, before any snapping; the
            // offsets the items finally carry may differ from it.
            if (OnSizingItems)
                OnSizingItems(this, selected, mm);
        }
        // A move of items painted where they were recorded changes only
        // their old and new places and the alignment guides: the redraw
        // keeps to those areas.
        std::vector<TRect> areas;
        std::vector<TRect> before;
        // Has to be asked before any offset changes: the recorded bounds and the corners noted
        // below describe the items where they were last painted. Sizing is left out because its
        // change is not a plain shift of the old picture.
        const bool keepToAreas = !fSizing && dragAreas(selected, before);
        std::vector<TPoint> cornersBefore;
        if (keepToAreas) {
            areas = before;
            for (TDesignBoxBaseItem* item : selected) {
                const TRect r = item->RectPixels();
                cornersBefore.push_back({r.Left, r.Top});
            }
        }
        if (!fSizing) {
            for (TDesignBoxBaseItem* item : selected)
                if (item->HasOption(TItemOption::canMove))
                    item->ClampDragOffset(offset);
            if (OnMovingItems)
                OnMovingItems(this, selected, mm);
        }
        // The order matters. Snapping corrects the offsets set above, the alignment guides are
        // then computed from the corrected offsets, and the page size follows from where the items
        // now stand.
        snapOffsets(selected);
        computeAlignGuides(selected);
        UpdateDynamicPageSize();
        if (keepToAreas) {
            // Each item where it goes: where it painted, moved along (its
            // paint follows its rectangle).
            for (size_t i = 0; i < selected.size(); ++i) {
                // An item whose rectangle started at 100 but painted from 95, for instance because
                // of its pen width, and whose rectangle now starts at 130 gets an area from 125:
                // the margin around the rectangle travels with it.
                const TRect r = selected[i]->RectPixels();
                TRect b = before[i];
                b.Offset(r.Left - cornersBefore[i].x, r.Top - cornersBefore[i].y);
                areas.push_back(b);
            }
            // A guide that stays where it was paints the same pixels: only
            // those that go or come are repainted.
            const std::vector<TPoint> guidesAfter = alignGuidesMu();
            auto changedGuides = [](const std::vector<TPoint>& from, const std::vector<TPoint>& other) {
                std::vector<TPoint> out;
                for (const TPoint& g : from)
                    if (std::find(other.begin(), other.end(), g) == other.end())
                        out.push_back(g);
                return out;
            };
            // Run in both directions: the first list holds lines that have gone and must be
            // erased, the second holds lines that are new and must be drawn.
            for (const auto& guides : {changedGuides(guidesBefore, guidesAfter), changedGuides(guidesAfter, guidesBefore)})
                for (const TRect& a : DesignAlignmentGuideAreas(*this, guides))
                    areas.push_back(a);
            fPendingAreas = areas;
        }
        Redraw(false);
        fPendingAreas.clear(); // a redraw that did not happen leaves none behind
        if (keepToAreas) {
            // Where the items did paint must lie in the areas; what does not
            // is painted now (a text measured wider than foreseen).
            std::vector<TRect> missed;
            bool unknown = false;
            for (TDesignBoxBaseItem* item : selected) {
                const auto found = fPaintedBounds.find(item);
                if (found == fPaintedBounds.end()) {
                    unknown = true;
                    continue;
                }
                const TRect b = found->second;
                // One single area has to hold the item's painted bounds completely. Bounds covered
                // only by several areas together count as missed, which costs an extra redraw but
                // leaves nothing stale.
                const bool inside = std::any_of(areas.begin(), areas.end(), [&](const TRect& a) {
                    return b.Left >= a.Left && b.Top >= a.Top && b.Right <= a.Right && b.Bottom <= a.Bottom;
                });
                if (!inside)
                    missed.push_back(b);
            }
            // Without recorded bounds there is nothing to limit the repair to, so the pending
            // areas stay empty and the second redraw is not confined. Otherwise it keeps to the
            // bounds that were missed.
            if (unknown || !missed.empty()) {
                if (!unknown)
                    fPendingAreas = missed;
                Redraw(false);
                fPendingAreas.clear();
            }
        }
        // From here on the next move of this drag may keep to areas. The first move of a drag does
        // not, since setDragState cleared the flag at the press.
        fDragPainted = fDragging && !fSizing;
    } else {
        if (OnMoveAttempt && !isUpdating() && Mode() == TDesignBoxMode::dbmSelect && fMouseDownButton == Qt::LeftButton
            && SelCount() > 0
            && (std::abs(page.x - FMouseDownScaled.x) > MoveAttemptDistancePx
                || std::abs(page.y - FMouseDownScaled.y) > MoveAttemptDistancePx))
            OnMoveAttempt(this);
        // No item changed here, so the surface need not be rendered again; repainting the viewport
        // is enough for the rubber band or the outline of a new item, which follow the pointer.
        viewport()->update();
    }
    if (OnMouseMove)
        OnMouseMove(this, Qt::NoButton, shift, page.x, page.y);
}

// On success the areas hold the last painted bounds in the same order as the selected items, which
// the caller relies on when it pairs them by index. After a false result their content is not to
// be used.
bool TDesignBoxWidget::dragAreas(const TDesignBoxItemArray& selected, std::vector<TRect>& areas)
{
    // Only a drag whose last move is on the surface, where nothing but the
    // move itself can change what is painted.
    if (!fDragging || fSizing || !fDragPainted || isUpdating() || BeforeRedraw || OnMovingItems ||
        MouseInteraction().ShowLiveProps || !isVisible())
        return false;
    // Every item must be of a kind whose paint keeps to known bounds: a
    // picture an area cuts is repainted whole, which needs its bounds, and
    // other kinds may draw pictures of their own.
    auto& items = Items();
    TRect bounds;
    for (int32_t i = 0; i < items.Count(); ++i)
        if (items.Items(i)->Visible() && !DesignItemPaintBounds(*this, items.Items(i), bounds))
            return false;
    areas.clear();
    for (const TDesignBoxBaseItem* item : selected) {
        const auto found = fPaintedBounds.find(item);
        if (found == fPaintedBounds.end())
            return false;
        areas.push_back(found->second);
    }
    return !areas.empty();
}

// Adds a correction to the offsets already pending, so it must run after they are set. The grid
// has priority: guides are looked at when grid snapping is off, and they affect moves but not
// sizing.
void TDesignBoxWidget::snapOffsets(const TDesignBoxItemArray& selected)
{
    const double z = ScaleFactor();
    const TRect b = unionOfPixels(selected);
    const auto& grid = GridOptions();
    if (grid.SnapToGrid()) {
        const double g = DesignMMToPixelsF(grid.SizeMm()) * z;
        const int32_t gi = RoundHalfUp(g);
        // A grid finer than a pixel at this zoom has nothing to snap to.
        if (gi < 1)
            return;
        const int32_t oX = DesignMMToPixels(grid.OffsetLeftMM()) % gi;
        const int32_t oY = DesignMMToPixels(grid.OffsetTopMM()) % gi;
        // Gives the distance to the nearest grid line rather than the snapped position. With a
        // grid step of 20 and no grid offset, 47 / 20 rounds to 2, so the result is 40 - 47 = -7;
        // for 52 it is 60 - 52 = 8.
        auto snap = [g](int32_t v, int32_t o) { return RoundHalfUp(RoundHalfUp(v / g) * g - v + o); };
        const int32_t sL = snap(b.Left, oX), sT = snap(b.Top, oY);
        const int32_t sW = snap(b.Width(), oX), sH = snap(b.Height(), oY);
        // The corrections come from the union of the selection and are the same for each item, so
        // a moved group is shifted as a block and keeps its inner spacing.
        for (TDesignBoxBaseItem* item : selected) {
            if (fSizing) {
                auto* s = dynamic_cast<TDesignBoxItemSizable*>(item);
                if (!s || !item->HasOption(TItemOption::canSize))
                    continue;
                TPoint add;
                // Each handle drags one vertical and one horizontal side. Left and top sides take
                // the position corrections, right and bottom sides those of width and height; the
                // top right handle thus combines the width with the top.
                switch (s->SelectedHandle()) {
                case TDragHandlePos::dhTopLeft: add = {sL, sT}; break;
                case TDragHandlePos::dhTopRight: add = {sW, sT}; break;
                case TDragHandlePos::dhBottomRight: add = {sW, sH}; break;
                case TDragHandlePos::dhBottomLeft: add = {sL, sH}; break;
                }
                const TPoint o = item->SizeOffset();
                item->SetSizeOffsetRaw({o.x + add.x, o.y + add.y});
            } else if (item->HasOption(TItemOption::canMove)) {
                const TPoint o = item->DrawOffset();
                item->SetDrawOffset({o.x + sL, o.y + sT});
            }
        }
        return;
    }
    auto& guides = Guides();
    if (!guides.SnapToGuides() || guides.Count() == 0 || fSizing)
        return;
    // The nearest guide is sought separately for each orientation. Distances are compared without
    // their sign, but the signed value is kept because it gives the direction of the shift. Of two
    // equally near guides the earlier one stays.
    double bestVert = PageHeightMM(), bestHorz = PageWidthMM();
    for (int32_t i = 0; i < guides.Count(); ++i) {
        const TDesignBoxGuide* guide = guides.Items(i);
        const double p = guide->getProximityTo(b, z);
        double& best = guide->Orientation == TDesignOrientation::doVert ? bestVert : bestHorz;
        if (std::abs(p) < std::abs(best))
            best = p;
    }
    const double s = guides.SnapProximityMM();
    // A guide acts within the snap distance, limits included, and gives zero beyond it. With a
    // distance of 2 mm, -1.5 shifts by the pixels of -1.5 mm and 2.1 does nothing. Vertical guides
    // correct x and horizontal ones y.
    auto shift = [s](double p) { return (-s <= p && p <= s) ? DesignMMToPixels(p) : 0; };
    const TPoint add{shift(bestVert), shift(bestHorz)};
    if (add == TPoint{})
        return;
    for (TDesignBoxBaseItem* item : selected) {
        if (!item->HasOption(TItemOption::canMove))
            continue;
        const TPoint o = item->DrawOffset();
        item->SetDrawOffset({o.x + add.x, o.y + add.y});
    }
}

void TDesignBoxWidget::computeAlignGuides(const TDesignBoxItemArray& selected)
{
    const auto& options = AlignmentGuideOptions();
    if (!options.Active || selected.empty())
        return;
    const double z = ScaleFactor();
    TRect r;
    // While dragging, the first selected item's offset stands for the whole selection. The union
    // is scaled before the offset is added, because the offset is already in zoomed pixels.
    if (fDragging) {
        r = unionOfMu(selected);
        ScaleRect(r, z);
        const TPoint off = selected.front()->DrawOffset();
        r.Offset(DesignPixelsToMu(off.x), DesignPixelsToMu(off.y));
    } else if (fSizing && fPrimaryDragItem && Items().IndexOf(fPrimaryDragItem) >= 0) {
        r = fPrimaryDragItem->BoundsRectMu();
        ScaleRect(r, z);
        // With the proportions kept, the item does not follow the pointer exactly, so the offset
        // is constrained in the same way first; otherwise the guides would be tested against an
        // edge that is not where the item is drawn.
        TPoint off = fPrimaryDragItem->SizeOffset();
        if (fPrimaryDragItem->TempKeepAspect())
            off = KeepAspectOffset(off, fPrimaryDragHandle, fPrimaryDragItem->originalAspectRatio());
        // The two sides opposite the handle stay put. For the top right handle the offset goes to
        // Top and Right, while Left and Bottom keep their values.
        const bool leftEdge =
            fPrimaryDragHandle == TDragHandlePos::dhTopLeft || fPrimaryDragHandle == TDragHandlePos::dhBottomLeft;
        const bool topEdge =
            fPrimaryDragHandle == TDragHandlePos::dhTopLeft || fPrimaryDragHandle == TDragHandlePos::dhTopRight;
        (leftEdge ? r.Left : r.Right) += DesignPixelsToMu(off.x);
        (topEdge ? r.Top : r.Bottom) += DesignPixelsToMu(off.y);
    } else {
        return;
    }
    fAlignGuides.clear();
    auto add = [this](int32_t x, int32_t y) {
        if (fAlignGuides.size() < MaxAlignGuides)
            fAlignGuides.push_back({x, y});
    };
    const int32_t t = options.ThresholdMu;
    // The four edge lines are shown whether or not anything aligns with them. The loop over the
    // other items then skips its edge tests, which would add the same lines again.
    if (options.Permalign) {
        add(r.Left, 0);
        add(0, r.Top);
        add(r.Right, 0);
        add(0, r.Bottom);
    }
    const int32_t cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    // The centre of the page is compared for a single item; the centre of a larger selection is
    // compared with other items only.
    if (selected.size() == 1) {
        const int32_t pageCx = DesignMMToMu(PageWidthMM() / 2.0 * z);
        const int32_t pageCy = DesignMMToMu(PageHeightMM() / 2.0 * z);
        if (std::abs(cx - pageCx) <= t)
            add(pageCx, 0);
        if (std::abs(cy - pageCy) <= t)
            add(0, pageCy);
    }
    // The index is also the edge number passed to AlignsWithEdge; 4 and 5 below are the centres.
    // Even edges give vertical lines and odd ones horizontal lines: with a right edge (2) at 5000
    // the line is (5000, 0), and with a bottom edge (3) at 5000 it is (0, 5000).
    const int32_t edges[4] = {r.Left, r.Top, r.Right, r.Bottom};
    for (const TDesignBoxBaseItem* item : Items()) {
        if (item->Selected() || !item->Visible())
            continue;
        if (!options.Permalign)
            for (int32_t e = 0; e < 4; ++e)
                if (item->AlignsWithEdge(e, edges[e], t))
                    add(e % 2 == 0 ? edges[e] : 0, e % 2 == 0 ? 0 : edges[e]);
        if (item->AlignsWithEdge(4, cx, t))
            add(cx, 0);
        if (item->AlignsWithEdge(5, cy, t))
            add(0, cy);
    }
}

// ---- release ----

void TDesignBoxWidget::surfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, TPoint surface)
{
    if (Mode() == TDesignBoxMode::dbmCancelOperation) {
        SetMode(FSavedMode);
        fMouseDownButton = -1;
        return;
    }
    fAlignGuides.clear();
    const TPoint page = toPage(surface);
    const TPoint release = unscaled(page);
    const TRect band = TRect{FMouseDownScaled.x, FMouseDownScaled.y, page.x, page.y}.Normalized();
    const bool sizedSelection = fSizing && SelCount() > 0;
    const TDesignBoxItemArray selected = getSelectedItemsArray();

    // A drag counts when it left an offset on any selected item.
    bool offsetPending = false;
    // Must be read before the commit below. With items selected, a press and release on the spot
    // leaves no offset and is treated as a click, although the drag flag was set at the press.
    for (const TDesignBoxBaseItem* item : selected)
        offsetPending = offsetPending || !(item->DrawOffset() == TPoint{});
    const bool dragged = fDragging && (selected.empty() || offsetPending);

    bool moved = false;
    bool rubberBand = false;
    // The alternative branch is the rubber band: dragging in select mode with nothing selected.
    // Drawing a new item also comes through here, but with an empty selection the loop has nothing
    // to commit.
    if (!fDragging || !selected.empty() || Mode() != TDesignBoxMode::dbmSelect) {
        if (fDragging || fSizing) {
            BeginUpdate();
            for (TDesignBoxBaseItem* item : selected) {
                const TPoint before = item->muPos();
                item->CommitDrawOffset();
                if (fSizing)
                    item->CommitSizeOffset();
                moved = moved || !(item->muPos() == before);
            }
            EndUpdateNoRedraw();
        }
    } else if (band.Width() > RubberBandMinPx && band.Height() > RubberBandMinPx) {
        BeginUpdate();
        // The band replaces the selection instead of adding to it, as items outside are deselected
        // in the same pass.
        for (TDesignBoxBaseItem* item : Items())
            item->SetSelected(item->Visible() && item->HasOption(TItemOption::canSelect) && item->RectsIntersect(band));
        EndUpdateNoRedraw();
        rubberBand = true;
    }

    if (!dragged && !fSizing && FTextToEdit && button == Qt::LeftButton
        && (std::abs(page.x - FMouseDownScaled.x) < MoveAttemptDistancePx
            || std::abs(page.y - FMouseDownScaled.y) < MoveAttemptDistancePx))
        ShowEditor(FTextToEdit);

    // The drawn rectangle in millimetres; a click makes a 10 x 10 mm item.
    const int32_t dpi = ScreenPixelsPerInch();
    TRectF drawn{DesignPixelsToMM(dpi, float(FMouseDownXY.x)), DesignPixelsToMM(dpi, float(FMouseDownXY.y)),
                 DesignPixelsToMM(dpi, float(release.x)), DesignPixelsToMM(dpi, float(release.y))};
    // Taken from the raw positions because sorting the corners below loses the direction. A
    // release at the very point of the press counts as right and down.
    const TDesignDirection hDir = release.x < FMouseDownXY.x ? TDesignDirection::adLeft : TDesignDirection::adRight;
    const TDesignDirection vDir = release.y < FMouseDownXY.y ? TDesignDirection::adUp : TDesignDirection::adDown;
    drawn = {std::min(drawn.Left, drawn.Right), std::min(drawn.Top, drawn.Bottom), std::max(drawn.Left, drawn.Right),
             std::max(drawn.Top, drawn.Bottom)};

    if (!rubberBand && Mode() == TDesignBoxMode::dbmSelect) {
        TDesignBoxBaseItem* at = Items().ItemAtPos(page.x, page.y);
        if (at && fNewSelection && OnSelectItem && at->HasOption(TItemOption::canSelect))
            OnSelectItem(this, at);
        else if (SelCount() > 0 && fNewSelection && OnSelectItems)
            OnSelectItems(this, getSelectedItemsArray());
    } else if (rubberBand && SelCount() > 0) {
        const TDesignBoxItemArray now = getSelectedItemsArray();
        if (now.size() == 1 && OnSelectItem)
            OnSelectItem(this, now.front());
        else if (now.size() > 1 && OnSelectItems)
            OnSelectItems(this, now);
    }

    if (Mode() == TDesignBoxMode::dbmDraw && button == Qt::LeftButton && !DrawClass().isEmpty())
        drawNewItem(drawn, hDir, vDir);

    // Sizing by a left or top handle can also change an item's position, so this test comes first:
    // such a release raises AfterSizeItems and not AfterMoveItems as well.
    if (sizedSelection) {
        if (AfterSizeItems)
            AfterSizeItems(this, getSelectedItemsArray());
    } else if (moved && AfterMoveItems) {
        AfterMoveItems(this, getSelectedItemsArray());
    }

    // Cleared before the final redraw so that it renders the items at rest, and before OnMouseUp
    // so that its handler finds no gesture in progress.
    setDragState(false, false);
    UpdateDynamicPageSize();
    Redraw(false);
    DoChange();
    fMouseDownButton = -1;
    viewport()->setCursor(fSavedCursor);
    if (OnMouseUp)
        OnMouseUp(this, button, shift, page.x, page.y);
}

// The new item belongs to the local pointer until it is appended, so each early return frees it.
// An unknown class creates nothing.
void TDesignBoxWidget::drawNewItem(const TRectF& rect, TDesignDirection hDir, TDesignDirection vDir)
{
    std::unique_ptr<TDesignBoxBaseItem> created(CreateDesignItem(DrawClass(), this));
    if (!created)
        return;
    const bool line = isLineClass(created.get());
    double w = double(rect.Width()), h = double(rect.Height());
    if (w == 0 && !line)
        w = 10;
    if (h == 0 && !line)
        h = 10;
    // Zero sides were replaced above, so a click gives 10 x 10 mm and a perfectly vertical drag of
    // 20 gives 10 x 20. A drag of 0.5 x 20 creates no shape, because both sides must exceed 1 mm,
    // but it does create a line, for which one side is enough, or a text.
    const bool mayCreate = (w > 1 && h > 1) || isTextClass(created.get()) || (line && (w > 1 || h > 1));
    if (!mayCreate)
        return;
    TDesignBoxBaseItem* item = created.get();
    int32_t left = DesignMMToMu(rect.Left), top = DesignMMToMu(rect.Top);
    int32_t width = DesignMMToMu(w), height = DesignMMToMu(h);
    if (MouseInteraction().DrawFromCentre && !line) {
        left -= width;
        top -= height;
        width *= 2;
        height *= 2;
    }
    item->SetMuBounds(left, top, width, height);
    item->SnapshotSize();

    const auto& defaults = Defaults();
    // Looked up ahead of the branches because a divider that passes as a filled shape must not
    // take the canvas brush; its colour comes from the canvas pen further down.
    auto* divider = dynamic_cast<TDesignBoxItemDivider*>(item);
    if (auto* text = dynamic_cast<TDesignBoxItemBaseText*>(item)) {
        text->BeginStyleUpdate();
        text->Pen().SetStyle(defaults.TextPenStyle);
        text->Brush().SetStyle(defaults.TextBrushStyle);
        text->EndStyleUpdate();
        text->SetText(QString());
        text->SetTextAutoSize(defaults.TextAutoSize);
        text->SetAlignment(defaults.TextAlignment);
        text->SetLayout(defaults.TextLayout);
    } else if (auto* shape = dynamic_cast<TDesignBoxItemFilledShape*>(item)) {
        shape->SetPen(Canvas().Pen());
        if (!divider)
            shape->SetBrush(Canvas().Brush());
    } else if (auto* l = dynamic_cast<TDesignBoxItemLine*>(item)) {
        l->SetPen(Canvas().Pen());
    }
    if (divider) {
        divider->ApplyDrawOrientation();
        divider->SetColour(Canvas().Pen().Color());
    }
    // The bounds alone cannot tell which of the two diagonals was drawn, so a line also receives
    // its start and the last pointer position, both in unscaled pixels.
    if (auto* l = dynamic_cast<TDesignBoxItemLine*>(item))
        l->SetOrigins(FMouseDownXY, FMouseXY);
    // Converts thousandths of a millimetre to millimetres: 1500 becomes 1.5.
    if (auto* rectangle = dynamic_cast<TDesignBoxItemRectangle*>(item))
        rectangle->SetRoundnessMm(defaults.RectRadiusMu / 1000.0);
    if (auto* polygon = dynamic_cast<TDesignBoxItemPolygon*>(item))
        polygon->Setsides(defaults.PolygonSides);
    // The direction is stored first because ApplyDrawDirection takes no argument and works from
    // what the arrow holds.
    item->SetDrawDirection(hDir, vDir);
    if (auto* arrow = dynamic_cast<TDesignBoxItemArrow*>(item))
        arrow->ApplyDrawDirection();
    // Later sizing then keeps the proportions unless Ctrl is held.
    if (dynamic_cast<TDesignBoxItemBaseGraphic*>(item) || dynamic_cast<TDesignBoxItemVirtualTextGraphic*>(item))
        item->SetLockAspect(true);
    // Ownership passes to the list here; the raw pointer stays usable for the event, whose handler
    // finds the item already in the box.
    Items().Append(created.release());
    if (AfterDrawItem)
        AfterDrawItem(this, item);
}

// ---- feedback on the drawing surface ----

void TDesignBoxWidget::paintDragFeedback(QPainter& painter)
{
    // With items selected the items themselves show the drag, so this draws just the rubber band
    // or the outline of a new item.
    if (!fDragging || fMouseDownButton != Qt::LeftButton || SelCount() > 0)
        return;
    const TPoint off = PageOffset();
    const int32_t sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    // Page positions become surface positions by adding the page offset, and viewport positions by
    // subtracting the scrolling: page 100 with offset 30 and scroll 50 is drawn at 80.
    const TPoint a{FMouseDownScaled.x + off.x - sx, FMouseDownScaled.y + off.y - sy};
    const TPoint b{FMouseScaled.x + off.x - sx, FMouseScaled.y + off.y - sy};
    plat::Canvas canvas(&painter);
    canvas.pen = plat::Pen{clBlack, 1, plat::psDot};
    canvas.brush.Style = plat::bsClear;
    if (Mode() == TDesignBoxMode::dbmSelect) {
        const TRect r = TRect{a.x, a.y, b.x, b.y}.Normalized();
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        return;
    }
    if (Mode() != TDesignBoxMode::dbmDraw || DrawClass().isEmpty())
        return;
    const bool centre = MouseInteraction().DrawFromCentre;
    TRect r = TRect{a.x, a.y, b.x, b.y}.Normalized();
    if (centre) {
        // The pressed point is the centre whichever way the pointer goes: from (100, 100) to (130,
        // 120) the outline runs from (70, 80) to (130, 120).
        const int32_t w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
        r = {a.x - w, a.y - h, a.x + w, a.y + h};
        canvas.Rectangle(a.x - 5, a.y - 5, a.x + 5, a.y + 5);
    }
    // A throwaway item without an owner, made anew for each paint, lets shapes and lines draw
    // their own outline. Unknown classes, texts and rectangles get a plain rectangle, as does
    // anything else that is neither an ellipse, a shape nor a line.
    std::unique_ptr<TDesignBoxBaseItem> preview(CreateDesignItem(DrawClass(), nullptr));
    const bool plain = !preview || isTextClass(preview.get()) || dynamic_cast<TDesignBoxItemRectangle*>(preview.get())
                       || dynamic_cast<TDesignBoxItemEllipse*>(preview.get());
    auto* shape = plain ? nullptr : dynamic_cast<TDesignBoxItemFilledShape*>(preview.get());
    auto* lineItem = plain ? nullptr : dynamic_cast<TDesignBoxItemLine*>(preview.get());
    const TDesignPen previewPen = [] {
        TDesignPen p;
        p.SetColor(plat::clBtnShadow);
        p.SetWidth(1);
        p.SetStyle(TPenStyle::psDot);
        return p;
    }();
    if (shape || lineItem) {
        if (shape) {
            TDesignBrush brush;
            const bool divider = dynamic_cast<TDesignBoxItemDivider*>(shape) != nullptr;
            brush.SetColor(divider ? 0x00808080 : clWhite);
            // The clear brush lets the canvas show through the outline, while a divider is filled.
            brush.SetStyle(divider ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
            shape->SetBrush(brush);
            shape->SetPen(previewPen);
            shape->RenderTo(canvas, r, 1.0);
        } else {
            lineItem->SetPen(previewPen);
            lineItem->RenderTo(canvas, r, 1.0);
        }
    } else if (preview && dynamic_cast<TDesignBoxItemEllipse*>(preview.get())) {
        canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
    } else {
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    }
    // Drawn last so that the cross marking the centre lies over the outline, with a solid pen in
    // place of the dotted one.
    if (centre) {
        canvas.pen.Style = plat::psSolid;
        canvas.MoveTo(a.x - 5, a.y);
        canvas.LineTo(a.x + 6, a.y);
        canvas.MoveTo(a.x, a.y - 5);
        canvas.LineTo(a.x, a.y + 6);
    }
}
