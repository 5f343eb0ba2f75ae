/*
 * Keeps the state of one item on the design canvas: position and size in Mu, selection, options,
 * constraints and its JSON form. Stored geometry is independent of the zoom; FDrawOffset and
 * FSizeOffset hold a running drag in screen pixels and are divided by GetScale() to become Mu.
 * Setters such as SetLeftMM do not call Changed(), which redraws and takes the snapshot, so a
 * caller can combine several and call it once. An item without a box works with its own scale.
 * TDesignBoxUnknownItem keeps the JSON it was loaded from and writes it back.
 */
#include "designer/DesignBoxItem.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "platform/rtl/Rtl.h"

#include <atomic>
#include <cmath>

using dbjson::Mode;

namespace {
// One counter per process; the first item gets 1.
std::atomic<int64_t> g_itemCounter{0};

int32_t roundEven(double v)
{
    return static_cast<int32_t>(plat::RoundHalfEven(v));
}

// A plain cast would cut toward zero; floor turns -0.5 into -1, so items left of or above the
// origin round the same way as the others.
int32_t floorI(double v)
{
    return static_cast<int32_t>(std::floor(v));
}

// Unlike std::clamp this stays defined when the limits cross: with limits 10 and 3, a value of 5
// gives 10 and 12 gives 3.
int32_t clampTo(int32_t d, int32_t minV, int32_t maxV)
{
    return d < minV ? minV : std::min(d, maxV);
}
} // namespace

// ---- constraints ----

void TDesignBoxItemConstraints::Assign(const TDesignBoxItemConstraints& s)
{
    // Recalculate works with the rectangle and mode of the receiving item, so copied limits are
    // dropped again where that item has no usable constraint.
    s.AssignTo(*this);
    if (fParent)
        Recalculate(fParent->ConstraintRect(), fParent->ConstraintMode());
}

void TDesignBoxItemConstraints::AssignTo(TDesignBoxItemConstraints& d) const
{
    d.fMinPosMu = fMinPosMu;
    d.fMinSizeMu = fMinSizeMu;
    d.fMaxPosMu = fMaxPosMu;
    d.fMaxSizeMu = fMaxSizeMu;
}

void TDesignBoxItemConstraints::Reset()
{
    fMinPosMu = {-1, -1};
    fMinSizeMu = {-1, -1};
    fMaxPosMu = {-1, -1};
    fMaxSizeMu = {-1, -1};
}

void TDesignBoxItemConstraints::Recalculate(const TRectF& rect, TConstraintMode mode)
{
    // Limits are only kept or cleared here, not computed. The negated comparisons also reset on
    // NaN sizes, for which a test with <= 0 would be false.
    if (!(rect.Width() > 0) || !(rect.Height() > 0)
        || (mode != TConstraintMode::cmContains && mode != TConstraintMode::cmIntersects))
        Reset();
}

// ---- base item ----

TDesignBoxBaseItem::TDesignBoxBaseItem(TDesignBox* designBox)
    : FDesignBox(designBox), fItemID(g_itemCounter.fetch_add(1) + 1),
      FConstraints(std::make_unique<TDesignBoxItemConstraints>(this))
{
    if (FDesignBox)
        FDesignBox->SelectionStyle().AssignTo(FSelectionStyle);
    // Set after the style is copied, so that copying does not call it. It captures this and reads
    // FDesignBox at the time of the call, so it follows SetDesignBoxParent.
    FSelectionStyle.fInternalOnChange = [this](TDesignSelectionStyle*) {
        if (FDesignBox)
            FDesignBox->Invalidate();
    };
}

TDesignBoxBaseItem::~TDesignBoxBaseItem() = default;

int64_t TDesignBoxBaseItem::PeekNextItemID()
{
    return g_itemCounter.load() + 1;
}

void TDesignBoxBaseItem::SetDesignBoxParent(TDesignBox* box)
{
    FDesignBox = box;
}

// fItemID is left out, so the destination keeps its own. Fields are written directly: the box is
// neither told of the selection nor redrawn.
void TDesignBoxBaseItem::AssignTo(TDesignBoxBaseItem& d) const
{
    d.FDesignBox = FDesignBox;
    d.FPosition = FPosition;
    d.FWidth = FWidth;
    d.FHeight = FHeight;
    d.FSelected = FSelected;
    d.FDrawOffset = FDrawOffset;
    d.fOptions = fOptions;
    d.fVisible = fVisible;
    d.fTag = fTag;
    d.fSelectionEdges = fSelectionEdges;
    d.fSavedSelectionColor = fSavedSelectionColor;
    d.fSavedSelectionInactiveColor = fSavedSelectionInactiveColor;
    d.fHDrawDirection = fHDrawDirection;
    d.fVDrawDirection = fVDrawDirection;
    d.fDrawEdges = fDrawEdges;
    d.fLockAspect = fLockAspect;
    // Mode and rectangle have to be in place before FConstraints->Assign, which recalculates
    // against the destination's own values.
    d.FConstraintMode = FConstraintMode;
    d.FConstraintRect = FConstraintRect;
    FSelectionStyle.AssignTo(d.FSelectionStyle);
    d.FConstraints->Assign(*FConstraints);
    const plat::JsonObject props = FCustomProperties.AsJsonObject();
    d.FCustomProperties.LoadFromJsonObject(&props, true);
}

void TDesignBoxBaseItem::Changed()
{
    if (fUpdateCount > 0 || !FDesignBox)
        return;
    FDesignBox->Redraw(false);
    // No snapshot while a drag runs or in editing mode; otherwise one drag could leave a snapshot
    // for each step.
    if (!FDesignBox->CanvasState().Dragging && FDesignBox->Mode() != TDesignBoxMode::dbmEditing)
        FDesignBox->SaveSnapShot(false);
}

void TDesignBoxBaseItem::SetLeftMM(double mm)
{
    FPosition.x = DesignMMToMu(mm);
    // A pending drag offset on this axis would be added to the new position, so it is dropped; the
    // other axis keeps its own.
    FDrawOffset.x = 0;
    if (FDesignBox)
        FDesignBox->UpdateDynamicPageSize();
}

void TDesignBoxBaseItem::SetTopMM(double mm)
{
    FPosition.y = DesignMMToMu(mm);
    FDrawOffset.y = 0;
    if (FDesignBox)
        FDesignBox->UpdateDynamicPageSize();
}

void TDesignBoxBaseItem::SetWidthMM(double mm)
{
    FWidth = DesignMMToMu(mm);
    // With the aspect locked the height follows the original size: for 4000 by 2000, a width of
    // 1000 gives ratio 0.5 and height 500. fTempKeepAspect switches off both this and the new size
    // snapshot.
    if (fLockAspect && !fTempKeepAspect) {
        // Without a recorded original size the current proportions stand in.
        const double ratio = (fOriginalSize.cx > 0 && fOriginalSize.cy > 0) ? double(fOriginalSize.cy) / fOriginalSize.cx
                                                                           : 0.0;
        if (ratio > 0)
            FHeight = RoundHalfUp(ratio * FWidth);
    } else if (!fLockAspect && !fTempKeepAspect && !AsGraphicObject()) {
        // While unlocked, each new size becomes the reference, so that a later lock keeps the
        // proportions last set. Graphic items keep their recorded size.
        SnapshotSize();
    }
    BoundsChanged();
}

void TDesignBoxBaseItem::SetHeightMM(double mm)
{
    FHeight = DesignMMToMu(mm);
    if (fLockAspect && !fTempKeepAspect) {
        const double ratio = (fOriginalSize.cx > 0 && fOriginalSize.cy > 0) ? double(fOriginalSize.cy) / fOriginalSize.cx
                                                                           : 0.0;
        // The inverse of SetWidthMM: with an original of 4000 by 2000, a height of 1000 gives a
        // width of 2000.
        if (ratio > 0)
            FWidth = RoundHalfUp(FHeight / ratio);
    } else if (!fLockAspect && !fTempKeepAspect && !AsGraphicObject()) {
        SnapshotSize();
    }
    BoundsChanged();
}

void TDesignBoxBaseItem::SetOptions(TItemOptions options)
{
    if (options == fOptions)
        return;
    fOptions = options;
    Changed();
}

void TDesignBoxBaseItem::SetSelected(bool flag)
{
    if (flag == FSelected)
        return;
    // Set before the box is told, so a call back with the same flag finds it done and ends at the
    // test above.
    FSelected = flag;
    if (FDesignBox) {
        if (flag)
            FDesignBox->ItemSelected(this);
        else
            FDesignBox->ItemDeselected(this);
    }
    Changed();
}

void TDesignBoxBaseItem::SetVisible(bool flag)
{
    if (flag == fVisible)
        return;
    fVisible = flag;
    if (!flag)
        FSelected = false;
    Changed();
}

void TDesignBoxBaseItem::SetLockAspect(bool flag)
{
    if (flag == fLockAspect)
        return;
    fLockAspect = flag;
    Changed();
}

void TDesignBoxBaseItem::SetSelectionStyle(const TDesignSelectionStyle& style)
{
    style.AssignTo(FSelectionStyle);
    // Redraw in place of Changed(): a new selection style takes no snapshot here.
    if (FDesignBox)
        FDesignBox->Redraw(false);
}

void TDesignBoxBaseItem::ApplySavedSelectionColors()
{
    // clNone means that nothing is saved. Each colour is used once and then cleared, so a second
    // call changes nothing.
    if (fSavedSelectionColor != clNone) {
        FSelectionStyle.SetColor(fSavedSelectionColor);
        fSavedSelectionColor = clNone;
    }
    if (fSavedSelectionInactiveColor != clNone) {
        FSelectionStyle.InactiveColor = fSavedSelectionInactiveColor;
        fSavedSelectionInactiveColor = clNone;
    }
}

void TDesignBoxBaseItem::SetID(int32_t& itemID)
{
    // Hands out numbers from the caller's counter, not the process-wide one: with 7 this item
    // becomes 7 and the caller goes on with 8.
    fItemID = itemID;
    ++itemID;
}

void TDesignBoxBaseItem::SetConstraintRect(const TRectF& rect)
{
    if (rect == FConstraintRect)
        return;
    FConstraintRect = rect;
    FConstraints->Recalculate(FConstraintRect, FConstraintMode);
}

void TDesignBoxBaseItem::SetConstraintMode(TConstraintMode mode)
{
    if (mode == FConstraintMode)
        return;
    FConstraintMode = mode;
    FConstraints->Recalculate(FConstraintRect, FConstraintMode);
}

void TDesignBoxBaseItem::SetDrawDirection(TDesignDirection horizontal, TDesignDirection vertical)
{
    fHDrawDirection = horizontal;
    fVDrawDirection = vertical;
}

void TDesignBoxBaseItem::BoundsChanged()
{
    if (FDesignBox)
        FDesignBox->UpdateDynamicPageSize();
}

void TDesignBoxBaseItem::SnapshotSize()
{
    fOriginalSize = {FWidth, FHeight};
}

void TDesignBoxBaseItem::SetSize(double widthMM, double heightMM)
{
    // SetSize, SetPos and SetMuBounds write raw geometry: aspect lock, size snapshot, page update
    // and redraw are left to the caller. A pending FDrawOffset is kept as well.
    FWidth = DesignMMToMu(widthMM);
    FHeight = DesignMMToMu(heightMM);
}

void TDesignBoxBaseItem::SetPos(double leftMM, double topMM)
{
    FPosition = {DesignMMToMu(leftMM), DesignMMToMu(topMM)};
}

void TDesignBoxBaseItem::SetMuBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    FPosition = {left, top};
    FWidth = width;
    FHeight = height;
}

// ---- geometry ----

double TDesignBoxBaseItem::GetScale() const
{
    return FDesignBox ? FDesignBox->ScaleFactor() : fMyScale;
}

TRect TDesignBoxBaseItem::BoundsRectMu() const
{
    return TRect{FPosition.x, FPosition.y, FPosition.x + FWidth, FPosition.y + FHeight};
}

TRectF TDesignBoxBaseItem::BoundsRectMM() const
{
    return TRectF{float(LeftMM()), float(TopMM()), float(RightMM()), float(BottomMM())};
}

TRectF TDesignBoxBaseItem::OffsetBoundsRectMM() const
{
    TRectF r = BoundsRectMM();
    const double z = GetScale();
    // The offset is in screen pixels, so the zoom is divided out: 30 pixels at zoom 2 are 15
    // unzoomed ones. Zoom 0 returns the stored bounds instead of dividing.
    if (z == 0 || (FDrawOffset.x == 0 && FDrawOffset.y == 0))
        return r;
    const int32_t dpi = ScreenPixelsPerInch();
    const float dx = DesignPixelsToMM(dpi, float(FDrawOffset.x / z));
    const float dy = DesignPixelsToMM(dpi, float(FDrawOffset.y / z));
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
    return r;
}

TPointF TDesignBoxBaseItem::CenterPtMm() const
{
    const TRectF r = OffsetBoundsRectMM();
    return TPointF{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void TDesignBoxBaseItem::SetCenterPtMm(TPointF c)
{
    SetLeftMM(c.x - WidthMM() / 2);
    SetTopMM(c.y - HeightMM() / 2);
    Changed();
}

TPoint TDesignBoxBaseItem::DrawOffsetMu() const
{
    const double z = GetScale();
    if (z == 0)
        return {};
    // Rounds exactly as CommitDrawOffset does, so it tells beforehand what a commit will add.
    return {DesignPixelsToMu(roundEven(FDrawOffset.x / z)), DesignPixelsToMu(roundEven(FDrawOffset.y / z))};
}

TPoint TDesignBoxBaseItem::SizeOffsetMu() const
{
    const double z = GetScale();
    if (z == 0)
        return {};
    return {DesignPixelsToMu(roundEven(FSizeOffset.x / z)), DesignPixelsToMu(roundEven(FSizeOffset.y / z))};
}

double TDesignBoxBaseItem::originalAspectRatio() const
{
    if (fOriginalSize.cx > 0 && fOriginalSize.cy > 0)
        return double(fOriginalSize.cy) / fOriginalSize.cx;
    return FWidth != 0 ? double(FHeight) / FWidth : 0.0;
}

TRect TDesignBoxBaseItem::RectPixels() const
{
    const double z = GetScale();
    TRect r;
    r.Left = floorI(DesignMuToPixels(FPosition.x) * z);
    r.Top = floorI(DesignMuToPixels(FPosition.y) * z);
    // The width is scaled on its own and added, so an item keeps its pixel size while it moves.
    // The drag offset is already in screen pixels and is added unscaled.
    r.Right = r.Left + floorI(DesignMuToPixels(FWidth) * z);
    r.Bottom = r.Top + floorI(DesignMuToPixels(FHeight) * z);
    if (FDrawOffset.x != 0 || FDrawOffset.y != 0)
        r.Offset(FDrawOffset.x, FDrawOffset.y);
    return r;
}

TRect TDesignBoxBaseItem::UnadjustedRectPixels() const
{
    // Scales the far edges themselves, so the size can differ by a pixel from RectPixels(): at
    // zoom 1.5, a left of 1 pixel and a width of 3 end at 4 * 1.5 = 6 here, but at 1 + 4 = 5
    // there. The drag offset is left out.
    const double z = GetScale();
    return TRect{floorI(DesignMuToPixels(FPosition.x) * z), floorI(DesignMuToPixels(FPosition.y) * z),
                 floorI(DesignMuToPixels(FPosition.x + FWidth) * z),
                 floorI(DesignMuToPixels(FPosition.y + FHeight) * z)};
}

TRect TDesignBoxBaseItem::UnscaledRectPixels() const
{
    TRect r;
    r.Left = DesignMuToPixels(FPosition.x);
    r.Top = DesignMuToPixels(FPosition.y);
    r.Right = r.Left + DesignMuToPixels(FWidth);
    r.Bottom = r.Top + DesignMuToPixels(FHeight);
    r.Offset(FDrawOffset.x, FDrawOffset.y);
    return r;
}

TRect TDesignBoxBaseItem::HitRectPixels() const
{
    TRect r = RectPixels();
    const int32_t pen = HitPenWidthPx();
    // Half the pen width goes on each side: an item of height 0 with a pen of 4 can be hit over 4
    // pixels. A pen of 1 adds nothing.
    if (pen > 1)
        r.Inflate(pen / 2, pen / 2);
    return r;
}

bool TDesignBoxBaseItem::PointInRgn(int32_t x, int32_t y) const
{
    const TRect r = HitRectPixels();
    // Right and bottom are exclusive, so neighbours that share an edge do not both take the point.
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

bool TDesignBoxBaseItem::RectsIntersect(const TRect& rect) const
{
    // Normalized because a rectangle dragged up or left has its corners swapped.
    return IntersectRect(rect.Normalized(), HitRectPixels());
}

bool TDesignBoxBaseItem::IntersectsWith(const TDesignBoxBaseItem* item, double mmOffsetX, double mmOffsetY) const
{
    if (!item)
        return false;
    TRect r = item->RectPixels();
    r.Offset(DesignMMToPixels(mmOffsetX), DesignMMToPixels(mmOffsetY));
    return RectsIntersect(r);
}

bool TDesignBoxBaseItem::Overlaps(const TDesignBoxBaseItem* item, int32_t) const
{
    return IntersectsWith(item, 0, 0);
}

bool TDesignBoxBaseItem::Contains(const TDesignBoxBaseItem* item) const
{
    if (!item)
        return false;
    const TRectF a = BoundsRectMM(), b = item->BoundsRectMM();
    // Touching edges count as inside, so an item contains itself. Running drag offsets are
    // ignored.
    return b.Left >= a.Left && b.Top >= a.Top && b.Right <= a.Right && b.Bottom <= a.Bottom;
}

bool TDesignBoxBaseItem::AlignsWithEdge(int32_t edge, int32_t value, int32_t tolerance) const
{
    double mm;
    switch (edge) {
    case 0: mm = LeftMM(); break;
    case 1: mm = TopMM(); break;
    case 2: mm = RightMM(); break;
    case 3: mm = BottomMM(); break;
    case 4: mm = LeftMM() + WidthMM() / 2; break;
    case 5: mm = TopMM() + HeightMM() / 2; break;
    default: return false;
    }
    // e is 64 bits wide, so adding the tolerance cannot overflow. An edge at 500 Mu and scale 2
    // gives 1000; a tolerance of 3 then accepts 997 to 1003. Values below 1 do not match.
    const auto e = static_cast<int64_t>(std::trunc(GetScale() * DesignMMToMu(mm)));
    return value >= 1 && e - tolerance <= value && value <= e + tolerance;
}

// ---- moving and sizing ----

void TDesignBoxBaseItem::moveBy(int32_t xMM, int32_t yMM)
{
    if (!HasOption(TItemOption::canMove))
        return;
    FDrawOffset = {DesignMMToPixels(xMM), DesignMMToPixels(yMM)};
    CommitDrawOffset();
    Changed();
}

void TDesignBoxBaseItem::sizeBy(int32_t xMM, int32_t yMM)
{
    if (!HasOption(TItemOption::canSize))
        return;
    FSizeOffset = {DesignMMToPixels(xMM), DesignMMToPixels(yMM)};
    CommitSizeOffset();
    Changed();
}

bool TDesignBoxBaseItem::CommitDrawOffset()
{
    const double z = GetScale();
    // At zoom 0 the offset stays pending, and false tells the caller that nothing moved.
    if ((FDrawOffset.x == 0 && FDrawOffset.y == 0) || z == 0)
        return false;
    // 5 screen pixels at zoom 2 are 2.5, rounded to 2 before the conversion to Mu.
    if (FDrawOffset.x != 0)
        FPosition.x += DesignPixelsToMu(roundEven(FDrawOffset.x / z));
    if (FDrawOffset.y != 0)
        FPosition.y += DesignPixelsToMu(roundEven(FDrawOffset.y / z));
    FDrawOffset = {};
    return true;
}

void TDesignBoxBaseItem::constraintPixels(TRect& a, TRect& c) const
{
    // Taken without the current drag offset, so limits are measured from where the drag began;
    // both rectangles end in zoomed pixels.
    a = UnadjustedRectPixels();
    c = DesignRectMMToPixels(FConstraintRect);
    ScaleRect(c, GetScale());
}

void TDesignBoxBaseItem::ClampDragOffset(TPoint offset)
{
    if (FConstraintMode == TConstraintMode::cmNone) {
        FDrawOffset = offset;
        return;
    }
    TRect a, c;
    constraintPixels(a, c);
    int32_t minX, maxX, minY, maxY;
    // The offset is the whole way from the stored position, not the last step. For an item from 20
    // to 50 in a rectangle from 0 to 100, x may run from -20 to 50.
    if (FConstraintMode == TConstraintMode::cmContains) {
        minX = c.Left - a.Left;
        maxX = c.Right - a.Right;
        // An item wider than the rectangle cannot fit, and the limits cross. It may then move as
        // long as it still touches: an item from 10 to 160 in 0 to 100 gets -160 to 90.
        if (maxX < minX) {
            minX = c.Left - a.Right;
            maxX = c.Right - a.Left;
        }
        minY = c.Top - a.Top;
        maxY = c.Bottom - a.Bottom;
        if (maxY < minY) {
            minY = c.Top - a.Bottom;
            maxY = c.Bottom - a.Top;
        }
    } else {
        // The item has to stay in touch with the rectangle: from 20 to 50 in 0 to 100 it may go
        // from -50 to 80.
        minX = c.Left - a.Right;
        maxX = c.Right - a.Left;
        minY = c.Top - a.Bottom;
        maxY = c.Bottom - a.Top;
    }
    FDrawOffset = {clampTo(offset.x, minX, maxX), clampTo(offset.y, minY, maxY)};
}

void TDesignBoxBaseItem::SetSizeOffset(TPoint offset, TDragHandlePos handle)
{
    if (FConstraintMode == TConstraintMode::cmNone) {
        FSizeOffset = offset;
        return;
    }
    TRect a, c;
    constraintPixels(a, c);
    TPoint p;
    // Only the dragged corner is held inside the rectangle, whichever constraint mode is set: a
    // right edge at 50 in 0 to 100 allows -50 to 50.
    switch (handle) {
    case TDragHandlePos::dhTopLeft: p = {a.Left, a.Top}; break;
    case TDragHandlePos::dhTopRight: p = {a.Right, a.Top}; break;
    case TDragHandlePos::dhBottomRight: p = {a.Right, a.Bottom}; break;
    case TDragHandlePos::dhBottomLeft: p = {a.Left, a.Bottom}; break;
    }
    FSizeOffset = {clampTo(offset.x, c.Left - p.x, c.Right - p.x), clampTo(offset.y, c.Top - p.y, c.Bottom - p.y)};
}

void TDesignBoxBaseItem::SnapToGrid()
{
    if (!FDesignBox)
        return;
    const double g = FDesignBox->GridOptions().SizeMm();
    if (!(g > 0))
        return; // no grid to snap to
    // With a grid of 5 mm, 12.5 is 2.5 steps and goes to 10, while 17.5 is 3.5 steps and goes to
    // 20. Changed() follows once for both axes.
    SetLeftMM(g * plat::RoundHalfEven(LeftMM() / g));
    SetTopMM(g * plat::RoundHalfEven(TopMM() / g));
    Changed();
}

void TDesignBoxBaseItem::ConstrainWithinContainer(const TDesignBoxBaseItem* container, int32_t offsetLeftMu,
                                                  int32_t offsetTopMu, bool enforceSize)
{
    if (!container || container == this)
        return;
    const TRect cb = container->BoundsRectMu(), ib = BoundsRectMu();
    // An item already inside returns here, so it does not get the offset below either.
    if (ib.Left >= cb.Left && ib.Top >= cb.Top && ib.Right <= cb.Right && ib.Bottom <= cb.Bottom)
        return;
    int32_t w = std::abs(FWidth), h = std::abs(FHeight);
    if (enforceSize) {
        if (container->FWidth > 0 && container->FWidth < w)
            w = container->FWidth;
        if (container->FHeight > 0 && container->FHeight < h)
            h = container->FHeight;
    }
    auto clampPos = [&](int32_t& left, int32_t& top) {
        // The upper limit is raised to the container's edge when the item is larger, as std::clamp
        // needs ordered limits; such an item starts at that edge. In 0 to 100, a width of 30 at 90
        // goes to 70, a width of 150 to 0.
        left = std::clamp(left, cb.Left, std::max(cb.Left, cb.Right - w));
        top = std::clamp(top, cb.Top, std::max(cb.Top, cb.Bottom - h));
    };
    int32_t left = FPosition.x, top = FPosition.y;
    clampPos(left, top);
    // The offset counts from the clamped place and is clamped again: with an offset of 5, an item
    // held at 70 returns to 70, while one pushed to 0 ends at 5.
    if (offsetLeftMu != 0 || offsetTopMu != 0) {
        left += offsetLeftMu;
        top += offsetTopMu;
        clampPos(left, top);
    }
    FPosition = {left, top};
    if (enforceSize) {
        FWidth = std::min(FWidth, w);
        FHeight = std::min(FHeight, h);
    }
}

// ---- naming ----

QString TDesignBoxBaseItem::ItemName() const
{
    QString n = ClassName();
    // The longer prefix goes first, or Box would remain. The class name TDesignBoxItemRectangle
    // with ID 12 becomes Rectangle12.
    if (n.startsWith(QLatin1String("TDesignBox")))
        n.remove(0, 10);
    if (n.startsWith(QLatin1String("TDesign")))
        n.remove(0, 7);
    if (n.startsWith(QLatin1String("Item")))
        n.remove(0, 4);
    n.remove(QStringLiteral("item"), Qt::CaseSensitive);
    return n + QString::number(fItemID);
}

QString TDesignBoxBaseItem::RectText() const
{
    const TRect r = RectPixels();
    return QStringLiteral("L=%1, T=%2, W=%3, H=%4").arg(r.Left).arg(r.Top).arg(r.Width()).arg(r.Height());
}

// ---- JSON ----

void TDesignBoxBaseItem::SaveToJson(plat::JsonObject& json) const
{
    json.add(QStringLiteral("itemID"), static_cast<long long>(fItemID));
    json.add(QStringLiteral("obj"), ClassName());
    json.add(QStringLiteral("itemName"), ItemName());
    json.add(QStringLiteral("xMu"), FPosition.x);
    json.add(QStringLiteral("yMu"), FPosition.y);
    json.add(QStringLiteral("widthMu"), FWidth);
    json.add(QStringLiteral("heightMu"), FHeight);
    json.add(QStringLiteral("options"), dbjson::setToArray(fOptions));
    if (!fVisible)
        json.add(QStringLiteral("visible"), false);
    FSelectionStyle.SaveToJson(json.addObject(QStringLiteral("selectionStyle")));
    if (fLockAspect)
        json.add(QStringLiteral("lockAspect"), true);
    if (fOriginalSize.cx != 0)
        json.add(QStringLiteral("originalWidth"), fOriginalSize.cx);
    if (fOriginalSize.cy != 0)
        json.add(QStringLiteral("originalHeight"), fOriginalSize.cy);
    if (!(fSelectionEdges == AllDesignEdges))
        json.add(QStringLiteral("selectionEdges"), dbjson::setToArray(fSelectionEdges));
    if (!fDrawEdges.IsEmpty())
        json.add(QStringLiteral("drawEdges"), dbjson::setToArray(fDrawEdges));
    if (fTag != 0)
        json.add(QStringLiteral("tag"), static_cast<long long>(fTag));
    if (fHDrawDirection != TDesignDirection::adRight)
        json.add(QStringLiteral("hDrawDirection"), EnumToName(fHDrawDirection));
    if (fVDrawDirection != TDesignDirection::adDown)
        json.add(QStringLiteral("vDrawDirection"), EnumToName(fVDrawDirection));
    if (fSavedSelectionColor != clNone)
        json.add(QStringLiteral("savedSelectionColor"), ColorToString(fSavedSelectionColor));
    if (fSavedSelectionInactiveColor != clNone)
        json.add(QStringLiteral("savedSelectionInactiveColor"), ColorToString(fSavedSelectionInactiveColor));
    if (FDesignBox)
        json.add(QStringLiteral("scale"), FDesignBox->ScaleFactor());
    json.add(QStringLiteral("customProperties"), FCustomProperties.AsJsonObject());
}

void TDesignBoxBaseItem::LoadFromJson(const plat::JsonObject& json)
{
    // itemID, obj, itemName and scale are saved but not read here, so the item keeps its ID.
    // Fields are written directly, without redraw, snapshot or page update.
    const auto T = Mode::Tolerant;
    dbjson::readMu(json, QStringLiteral("xMu"), FPosition.x, T);
    dbjson::readMu(json, QStringLiteral("yMu"), FPosition.y, T);
    dbjson::readMu(json, QStringLiteral("widthMu"), FWidth, T);
    dbjson::readMu(json, QStringLiteral("heightMu"), FHeight, T);
    fOptions.Clear();
    dbjson::readSet(json, QStringLiteral("options"), fOptions, T);
    dbjson::readBool(json, QStringLiteral("visible"), fVisible, T);
    if (!fVisible)
        FSelected = false;
    if (const plat::JsonObject* s = json.getObject(QStringLiteral("selectionStyle")))
        FSelectionStyle.LoadFromJson(*s);
    bool flag = false;
    // Either key sets the lock; keepAspect wins where both are present, though SaveToJson writes
    // only lockAspect.
    if (dbjson::readBool(json, QStringLiteral("keepAspect"), flag, T))
        fLockAspect = flag;
    else if (dbjson::readBool(json, QStringLiteral("lockAspect"), flag, T))
        fLockAspect = flag;
    // Must follow widthMu and heightMu, since the loaded size stands in for a missing original.
    if (!dbjson::readMu(json, QStringLiteral("originalWidth"), fOriginalSize.cx, T))
        fOriginalSize.cx = FWidth;
    if (!dbjson::readMu(json, QStringLiteral("originalHeight"), fOriginalSize.cy, T))
        fOriginalSize.cy = FHeight;
    // SaveToJson leaves out the full set, so a missing key means all edges; drawEdges is left out
    // when empty and is therefore cleared first.
    if (!dbjson::readSet(json, QStringLiteral("selectionEdges"), fSelectionEdges, T))
        fSelectionEdges = AllDesignEdges;
    fDrawEdges.Clear();
    dbjson::readSet(json, QStringLiteral("drawEdges"), fDrawEdges, T);
    int64_t tag = 0;
    if (dbjson::readInt64(json, QStringLiteral("tag"), tag, T))
        fTag = static_cast<intptr_t>(tag);
    dbjson::readEnum(json, QStringLiteral("hDrawDirection"), fHDrawDirection, T);
    dbjson::readEnum(json, QStringLiteral("vDrawDirection"), fVDrawDirection, T);
    dbjson::readColor(json, QStringLiteral("savedSelectionColor"), fSavedSelectionColor, T);
    dbjson::readColor(json, QStringLiteral("savedSelectionInactiveColor"), fSavedSelectionInactiveColor, T);
    if (const plat::JsonObject* cp = json.getObject(QStringLiteral("customProperties")))
        FCustomProperties.LoadFromJsonObject(cp, true);
}

plat::JsonObject TDesignBoxBaseItem::asJsonObject() const
{
    plat::JsonObject o;
    SaveToJson(o);
    return o;
}

QString TDesignBoxBaseItem::toJson() const
{
    return asJsonObject().toJsonString();
}

// ---- unknown item ----

TDesignBoxUnknownItem::TDesignBoxUnknownItem(TDesignBox* designBox) : TDesignBoxBaseItem(designBox) {}

TDesignBoxUnknownItem::~TDesignBoxUnknownItem() = default;

QString TDesignBoxUnknownItem::StoredClassName() const
{
    return fRaw ? fRaw->getString(QStringLiteral("obj")) : QString();
}

void TDesignBoxUnknownItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    // The stored object is copied whole, so the two items do not share it. An item of another
    // class receives just the base fields.
    if (auto* u = dynamic_cast<TDesignBoxUnknownItem*>(&dest))
        u->fRaw = fRaw ? std::make_unique<plat::JsonObject>(*fRaw) : nullptr;
    TDesignBoxBaseItem::AssignTo(dest);
}

void TDesignBoxUnknownItem::SaveToJson(plat::JsonObject& json) const
{
    if (!fRaw) {
        TDesignBoxBaseItem::SaveToJson(json);
        return;
    }
    // The stored object goes back as it came, under its own class name; only
    // what the canvas can change on it is brought up to date.
    json = *fRaw;
    // Other changes, such as visibility, tag or aspect lock, do not reach the saved object.
    json.set(QStringLiteral("itemID"), static_cast<long long>(fItemID));
    json.set(QStringLiteral("xMu"), FPosition.x);
    json.set(QStringLiteral("yMu"), FPosition.y);
    json.set(QStringLiteral("widthMu"), FWidth);
    json.set(QStringLiteral("heightMu"), FHeight);
    // A stored object without options gains the key only when the set is not the complete one.
    if (json.contains(QStringLiteral("options")) || !(fOptions == AllItemOptions))
        json.set(QStringLiteral("options"), dbjson::setToArray(fOptions));
}

void TDesignBoxUnknownItem::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxBaseItem::LoadFromJson(json);
    // The base reads what the canvas works with; the full copy keeps the keys it does not know.
    fRaw = std::make_unique<plat::JsonObject>(json);
}
