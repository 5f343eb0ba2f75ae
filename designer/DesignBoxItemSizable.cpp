/*
 * Implements the sizable design item and the filled shape built on it, with the pen, brush and
 * geometry helpers they use. During a resize the stored geometry stays put: SetSizeOffset keeps a
 * pixel offset and a handle, RectPixels adds them for drawing, and CommitSizeOffset turns them
 * into new bounds. PaintSelection computes the grab handles that SelectHandleAtPos later tests, so
 * painting has to come before hit testing. Filled shapes report pen and brush changes through
 * styleChanged, which is muted during a style update. RenderTo reuses Paint on a foreign canvas by
 * changing the item's fields for a moment and putting them back.
 */
#include "designer/DesignBoxItemSizable.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"
#include "platform/rtl/Format.h"

#include <QPainter>
#include <QTime>
#include <QTransform>

#include <array>
#include <cmath>
#include <cmath>

// Follows the current floating-point rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. std::lround, used elsewhere here, would give 3 for 2.5,
// so swapping the two can move edges by a pixel.
int32_t RoundEven(double v)
{
    return int32_t(std::nearbyint(v));
}

plat::Rect toPlatRect(const TRect& r)
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

namespace {

// Decimal text of a number, or the default when the key is missing or not a number.
int32_t decimalText(const plat::JsonObject& o, const QString& key, int32_t def)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return def;
    // Both a JSON integer and a string holding one are accepted, since the SaveToJson methods of
    // pen and brush write their numbers as strings.
    if (v->isInt())
        return v->toInt();
    if (v->isString()) {
        bool ok = false;
        // Blank, non-numeric or out-of-range text clears ok, and the caller's default is returned
        // instead of 0.
        const int32_t n = v->toString().trimmed().toInt(&ok);
        return ok ? n : def;
    }
    return def;
}

} // namespace

// ---- pen and brush ----

void TDesignPen::Assign(const TDesignPen& o)
{
    // The comparison has to come before the copy. The notification follows it, so a handler sees
    // the complete new pen, and assigning an equal pen notifies nobody.
    const bool diff = fColor != o.fColor || fWidth != o.fWidth || fStyle != o.fStyle;
    fColor = o.fColor;
    fWidth = o.fWidth;
    fStyle = o.fStyle;
    if (diff)
        changed();
}

void TDesignPen::SaveToJson(plat::JsonObject& json) const
{
    // The cast to int32_t makes a colour with its top bit set come out negative: 0xFF00000F is
    // written as -16777201. Loading parses a signed number and casts it back.
    json.set(QStringLiteral("color"), QString::number(int32_t(fColor)));
    json.set(QStringLiteral("style"), QString::number(int(fStyle)));
    json.set(QStringLiteral("width"), QString::number(fWidth));
}

// Keys that are missing or unreadable reset their field to colour 0, style 0 or width 1 rather
// than keep the old value. Unlike Assign, this notifies even when nothing differs, so a caller
// that wants silence must mute the handler first.
void TDesignPen::LoadFromJson(const plat::JsonObject& json)
{
    fColor = TColor(decimalText(json, QStringLiteral("color"), 0));
    const int32_t s = decimalText(json, QStringLiteral("style"), 0);
    // The range check comes before the cast, so a number outside the enum becomes a solid pen and
    // no invalid enum value gets stored.
    fStyle = (s >= 0 && s <= int(TPenStyle::psAlternate)) ? TPenStyle(s) : TPenStyle::psSolid;
    fWidth = decimalText(json, QStringLiteral("width"), 1);
    changed();
}

plat::Pen TDesignPen::toCanvasPen() const
{
    plat::Pen p;
    p.PenColor = fColor;
    p.Width = fWidth;
    // Converted by ordinal, so both pen style enums must list their styles in the same order.
    p.Style = plat::PenStyle(int(fStyle));
    return p;
}

void TDesignBrush::Assign(const TDesignBrush& o)
{
    const bool diff = fColor != o.fColor || fStyle != o.fStyle;
    fColor = o.fColor;
    fStyle = o.fStyle;
    if (diff)
        changed();
}

void TDesignBrush::SaveToJson(plat::JsonObject& json) const
{
    json.set(QStringLiteral("color"), QString::number(int32_t(fColor)));
    json.set(QStringLiteral("style"), QString::number(int(fStyle)));
}

// Works like the pen's loader: absent keys give colour 0 and style 0, a style outside the enum
// becomes solid, and the change is reported unconditionally.
void TDesignBrush::LoadFromJson(const plat::JsonObject& json)
{
    fColor = TColor(decimalText(json, QStringLiteral("color"), 0));
    const int32_t s = decimalText(json, QStringLiteral("style"), 0);
    fStyle = (s >= 0 && s <= int(TBrushStyle::bsDiagCross)) ? TBrushStyle(s) : TBrushStyle::bsSolid;
    changed();
}

plat::Brush TDesignBrush::toCanvasBrush() const
{
    plat::Brush b;
    b.BrushColor = fColor;
    // The two brush style enums must also agree in order, because the cast keeps just the number.
    b.Style = plat::BrushStyle(int(fStyle));
    return b;
}

// ---- geometry ----

TPoint RotatePointByAngle(TPoint centre, TPoint point, double radians)
{
    // Turns the offset from the centre, then adds the centre back. With y growing downwards a
    // positive angle looks clockwise: around (0, 0), the point (10, 0) turned by pi/2 lands on (0,
    // 10).
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    const double c = std::cos(radians), s = std::sin(radians);
    return {centre.x + RoundEven(dx * c - dy * s), centre.y + RoundEven(dx * s + dy * c)};
}

TPoint ClampPointToRect(TPoint p, const TRect& r)
{
    // std::clamp needs its lower bound not to exceed the upper one. The max calls ensure that for
    // an inverted rectangle, which then collapses to its Left or Top. Right and Bottom themselves
    // count as inside.
    return {std::clamp(p.x, r.Left, std::max(r.Left, r.Right)), std::clamp(p.y, r.Top, std::max(r.Top, r.Bottom))};
}

// Replaces the image by a rotated copy just large enough to hold it, with the uncovered corners in
// the background colour. A 100 x 50 image turned by 90 degrees gives W = 50 and H = 100, with x0 =
// 50 and y0 = 0, so the old top left corner ends up at the top right.
void RotateBitmap(QImage& image, double degrees, TColor background)
{
    const float t = float(degrees * M_PI / 180.0);
    const float c = std::cos(t), s = std::sin(t);
    const float w = float(image.width()), h = float(image.height());
    const int W = RoundEven(w * std::fabs(c) + h * std::fabs(s));
    const int H = RoundEven(w * std::fabs(s) + h * std::fabs(c));
    // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
    // on.
    QImage out(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32);
    out.fill(plat::ToQColor(background));
    const float x0 = (W - w * c + h * s) / 2, y0 = (H - w * s - h * c) / 2;
    // The parallelogram (x0, y0), (w c + x0, w s + y0), (x0 - h s, h c + y0).
    QTransform tr(c, s, -s, c, RoundEven(x0), RoundEven(y0));
    {
        // The inner block ends the painter before the finished image is handed over.
        QPainter p(&out);
        p.setTransform(tr);
        p.drawImage(0, 0, image);
    }
    image = out;
}

// ---- sizable ----

TDesignBoxItemSizable::TDesignBoxItemSizable(TDesignBox* designBox) : TDesignBoxBaseItem(designBox) {}

// A destination that is not sizable skips the handles but still receives what the base class
// copies.
void TDesignBoxItemSizable::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemSizable*>(&dest))
        d->fDragHandles = fDragHandles;
    TDesignBoxBaseItem::AssignTo(dest);
}

void TDesignBoxItemSizable::SetCoords(float l, float t, float r, float b)
{
    // Takes edges in millimetres but stores position and size. The size is converted from r - l
    // and b - t, so it does not depend on how the edges themselves round.
    SetMuBounds(DesignMMToMu(l), DesignMMToMu(t), DesignMMToMu(r - l), DesignMMToMu(b - t));
    Changed();
}

// Gives the rectangle as it looks during a resize: the base rectangle with the pending pixel
// offset applied to the two edges that meet at the selected handle. With the top left handle and
// an offset of 20, edges 10 to 110 become 30 to 110.
TRect TDesignBoxItemSizable::RectPixels() const
{
    TRect r = TDesignBoxBaseItem::RectPixels();
    // The reference size for proportional resizing is filled in on first use, hence the const_cast
    // in a const method. Sides that are not positive count as 1, which keeps the ratio below from
    // dividing by zero.
    TDesignBoxItemSizable* self = const_cast<TDesignBoxItemSizable*>(this);
    if (fOriginalSize.cx == 0 || fOriginalSize.cy == 0)
        self->fOriginalSize = {FWidth > 0 ? FWidth : 1, FHeight > 0 ? FHeight : 1};
    TPoint off = FSizeOffset;
    if (fTempKeepAspect)
        off = KeepAspectOffset(off, fSelectedHandle, double(fOriginalSize.cy) / fOriginalSize.cx);
    if (off.x == 0 && off.y == 0)
        return r;
    switch (fSelectedHandle) {
    case TDragHandlePos::dhTopLeft: r.Left += off.x; r.Top += off.y; break;
    case TDragHandlePos::dhTopRight: r.Right += off.x; r.Top += off.y; break;
    case TDragHandlePos::dhBottomRight: r.Right += off.x; r.Bottom += off.y; break;
    case TDragHandlePos::dhBottomLeft: r.Left += off.x; r.Bottom += off.y; break;
    }
    return r;
}

// Counterpart of RectPixels in stored units: the same pairing of handle and edges, applied to the
// stored bounds. A change to one switch belongs in the other and in CommitSizeOffset too.
TRect TDesignBoxItemSizable::BoundsRectMuSized() const
{
    TRect r = BoundsRectMu();
    const TPoint off = SizeOffsetMu();
    switch (fSelectedHandle) {
    case TDragHandlePos::dhTopLeft: r.Left += off.x; r.Top += off.y; break;
    case TDragHandlePos::dhTopRight: r.Right += off.x; r.Top += off.y; break;
    case TDragHandlePos::dhBottomRight: r.Right += off.x; r.Bottom += off.y; break;
    case TDragHandlePos::dhBottomLeft: r.Left += off.x; r.Bottom += off.y; break;
    }
    return r;
}

// Returns squares of side 2a centred on the corners, clockwise from the top left.
// SelectHandleAtPos and PaintSelection cast the index to TDragHandlePos, so this order must match
// the enum. For a 100 x 50 rectangle at the origin and a = 4, the third square is (96, 46, 104,
// 54).
TDragHandleRectArray TDesignBoxItemSizable::ComputeHandles(const TRect& rect, int32_t a)
{
    const TRect r = rect.Normalized();
    const TPoint pts[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    TDragHandleRectArray out;
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = {pts[i].x - a, pts[i].y - a, pts[i].x + a, pts[i].y + a};
    return out;
}

int32_t TDesignBoxItemSizable::HandleHalfSize() const
{
    // 4 pixels at the resolution the window was laid out for, scaled to the screen's.
    if (!FDesignBox)
        return 4;
    // With a layout at 96 pixels per inch and a screen at 144 this gives 6, so the handle square
    // is 12 pixels wide.
    return int32_t(std::lround(4.0 * ScreenPixelsPerInch() / FormPixelsPerInch(nullptr)));
}

// Tests the point against the handle rectangles last stored by PaintSelection. A miss returns
// false but still leaves the bottom right handle selected, so callers must look at the result and
// not just at the handle. Where handles overlap on a small item, the first in corner order wins.
bool TDesignBoxItemSizable::SelectHandleAtPos(int32_t x, int32_t y)
{
    fSelectedHandle = TDragHandlePos::dhBottomRight;
    const double z = GetScale();
    // Extra grab margin: 3 pixels at full size or larger, less when zoomed out, for example 1 at
    // scale 0.5.
    const int32_t d = z < 1 ? int32_t(std::trunc(3 * z)) : 3;
    for (int i = 0; i < 4; ++i) {
        TRect r = fDragHandles[size_t(i)];
        r.Inflate(d, d);
        // The division truncates towards zero, so a margin of 3 shifts by -1: a handle spanning 10
        // to 18 is tested as 6 to 20, with the right end excluded.
        r.Offset((-d) / 2, (-d) / 2);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            fSelectedHandle = TDragHandlePos(i);
            return true;
        }
    }
    return false;
}

void TDesignBoxItemSizable::SetSizeOffset(TPoint offset, TDragHandlePos handle)
{
    // The handle is stored together with the offset because RectPixels and CommitSizeOffset cannot
    // tell from the offset alone which edges move.
    fSelectedHandle = handle;
    TDesignBoxBaseItem::SetSizeOffset(offset, handle);
}

// Ends a resize by converting the pending offset to stored units and moving the edges of the
// selected handle. Dragging an edge past its opposite makes a size negative; that flips the draw
// direction, and the bounds are then made positive again.
void TDesignBoxItemSizable::CommitSizeOffset()
{
    const int sx = FWidth < 0 ? -1 : 1, sy = FHeight < 0 ? -1 : 1;
    TPoint off = FSizeOffset;
    if (fTempKeepAspect)
        off = KeepAspectOffset(off, fSelectedHandle, originalAspectRatio());
    const double z = GetScale() > 0 ? GetScale() : 1.0;
    // Divides the zoom out first, then converts at the screen's resolution: 30 pixels at scale 2
    // count as 15.
    auto m = [&](int32_t v) { return DesignPixelsToMu(RoundEven(v / z), ScreenPixelsPerInch()); };
    int32_t left = FPosition.x, top = FPosition.y, w = FWidth, h = FHeight;
    const int32_t mx = m(off.x), my = m(off.y);
    switch (fSelectedHandle) {
    // Left or top handles move the origin and shrink the size by the same amount, which holds the
    // opposite edge still.
    case TDragHandlePos::dhTopLeft: left += mx; top += my; w -= mx; h -= my; break;
    case TDragHandlePos::dhTopRight: top += my; h -= my; w += mx; break;
    case TDragHandlePos::dhBottomRight: w += mx; h += my; break;
    case TDragHandlePos::dhBottomLeft: left += mx; w -= mx; h += my; break;
    }
    TDesignDirection hd = fHDrawDirection, vd = fVDrawDirection;
    // Compared with the sign the size had at the start, so only a real crossing mirrors the
    // drawing. This must run before the sizes are made positive below, since the sign is lost
    // there.
    if ((w < 0 ? -1 : 1) != sx)
        hd = OppositeDirection(hd);
    if ((h < 0 ? -1 : 1) != sy)
        vd = OppositeDirection(vd);
    SetDrawDirection(hd, vd);
    // With left = 0 and w = 1000, dragging the right edge by -1500 gives w = -500; it becomes w =
    // 500 and left = -500, which covers the same span.
    if (w < 0) { w = -w; left -= w; }
    if (h < 0) { h = -h; top -= h; }
    SetMuBounds(left, top, w, h);
    if (!AsGraphicObject() && !fTempKeepAspect)
        SnapshotSize();
    // The bounds now contain the offset, so leaving it set would make RectPixels apply it a second
    // time. The aspect lock lasts for one resize only.
    FSizeOffset = {};
    fTempKeepAspect = false;
}

void TDesignBoxItemSizable::PaintBase(plat::Canvas& canvas)
{
    ApplySavedSelectionColors();
    if (FDesignBox && FDesignBox->MouseInteraction().ShowLiveProps)
        DrawLiveProperties(canvas);
}

// Draws a small label with the position during a drag or the size during a resize. It needs the
// option switched on, a selected item and a box that is not in an update.
void TDesignBoxItemSizable::DrawLiveProperties(plat::Canvas& canvas)
{
    if (!FDesignBox || !FDesignBox->MouseInteraction().ShowLiveProps || !FSelected || FDesignBox->isUpdating())
        return;
    const TDesignBoxCanvasState& st = FDesignBox->CanvasState();
    if (!st.Dragging && !st.Sizing)
        return;
    const QString u = FDesignBox->RulerOptions().Units();
    const double z = GetScale() > 0 ? GetScale() : 1.0;
    QString text;
    if (st.Dragging) {
        // Stored values are thousandths, so 12345 is shown as 12.3. The pending offset is added
        // because the item itself has not moved yet.
        const double x = (FPosition.x + DesignPixelsToMu(RoundEven(FDrawOffset.x / z))) / 1000.0;
        const double y = (FPosition.y + DesignPixelsToMu(RoundEven(FDrawOffset.y / z))) / 1000.0;
        text = plat::Format(QStringLiteral("X=%3.1F%s, Y=%3.1F%s"), x, u, y, u);
    } else {
        const double w = (FWidth + DesignPixelsToMu(RoundEven(FSizeOffset.x / z))) / 1000.0;
        const double h = (FHeight + DesignPixelsToMu(RoundEven(FSizeOffset.y / z))) / 1000.0;
        text = plat::Format(QStringLiteral("W=%3.1F%s, H=%3.1F%s"), w, u, h, u);
    }
    const plat::Font savedFont = canvas.font;
    const TColor savedBrushColour = canvas.brush.BrushColor;
    const plat::BrushStyle savedBrushStyle = canvas.brush.Style;
    const plat::PenStyle savedPenStyle = canvas.pen.Style;
    canvas.font.Name = QStringLiteral("Arial");
    canvas.font.SetSize(8);
    canvas.font.Style = 0;
    canvas.font.Escapement = 0;
    canvas.font.Orientation = 0;
    // Measured after the font is set, since the label's place and background depend on this
    // extent.
    const plat::Size e = canvas.TextExtent(text);
    const TRect r = RectPixels();
    // The label normally sits 2 pixels above the top left corner. If that falls off the canvas it
    // goes below the bottom right: a top of 10 and a text height of 14 give y = -6, so it moves
    // down.
    TPoint a{r.Left, r.Top - e.cy - 2};
    if (r.Left < 0 || a.y < 0)
        a = {r.Right - e.cx - 2, r.Bottom + 2};
    canvas.brush.BrushColor = FDesignBox->MouseInteraction().LivePropColor;
    canvas.brush.Style = plat::bsSolid;
    canvas.pen.Style = plat::psClear;
    canvas.FillRect(plat::Rect{a.x - 2, a.y - 2, a.x + e.cx + 2, a.y + e.cy + 2});
    canvas.brush.Style = plat::bsClear;
    canvas.font.FontColor = FDesignBox->MouseInteraction().LivePropTextColor;
    const unsigned oldAlign = canvas.TextAlign();
    // The coordinates passed to TextOut mean the text's top left corner only under this alignment;
    // the caller's setting is put back right after.
    canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    canvas.TextOut(a.x, a.y, text);
    canvas.SetTextAlign(oldAlign);
    canvas.font = savedFont;
    canvas.brush.BrushColor = savedBrushColour;
    canvas.brush.Style = savedBrushStyle;
    canvas.pen.Style = savedPenStyle;
}

void TDesignBoxItemSizable::Paint(plat::Canvas& canvas)
{
    PaintBase(canvas);
}

TColor TDesignBoxItemSizable::selectionColor() const
{
    // An item without a box counts as unfocused and takes the inactive colour.
    const bool focus = FDesignBox && FDesignBox->CanvasState().HasFocus;
    return focus ? FSelectionStyle.Color() : FSelectionStyle.InactiveColor;
}

void TDesignBoxItemSizable::PaintSelectionFrame(plat::Canvas& canvas)
{
    if (!FSelected || !fVisible)
        return;
    TRect r = RectPixels().Normalized();
    const TPoint pad = GetSelectionRectPaddingPx();
    r.Inflate(pad.x, pad.y);
    canvas.pen = plat::Pen{selectionColor(), 1, plat::psDot};
    canvas.brush.Style = plat::bsClear;
    canvas.Rectangle(toPlatRect(r));
}

// The style depends on whether the item may be resized, so a fixed item can show different
// handles. Hollow styles are filled with the page colour, or white without a box, which covers the
// drawing beneath them.
void TDesignBoxItemSizable::DrawGrabHandle(plat::Canvas& canvas, TDragHandlePos handle, const TRect& rect)
{
    const auto style = HasOption(TItemOption::canSize) ? FSelectionStyle.GrabHandleCanSize()
                                                         : FSelectionStyle.GrabHandleNoSize();
    const TColor sel = selectionColor();
    const TColor page = FDesignBox ? FDesignBox->PageColor() : clWhite;
    plat::Rect r = toPlatRect(rect);
    switch (style) {
    case TDesignSelectionGrabHandleStyle::ghsNone:
        return;
    case TDesignSelectionGrabHandleStyle::ghsSquare:
        canvas.brush = {sel, plat::bsSolid};
        canvas.FillRect(r);
        return;
    case TDesignSelectionGrabHandleStyle::ghsEmptySquare:
        canvas.brush = {page, plat::bsSolid};
        canvas.pen.PenColor = sel;
        canvas.Rectangle(r);
        return;
    case TDesignSelectionGrabHandleStyle::ghsCircle:
        canvas.brush = {sel, plat::bsSolid};
        canvas.Ellipse(r);
        return;
    case TDesignSelectionGrabHandleStyle::ghsEmptyCircle:
        canvas.brush = {page, plat::bsSolid};
        canvas.Ellipse(r);
        return;
    case TDesignSelectionGrabHandleStyle::ghsArc: {
        // Indexed by handle: right-hand arcs move one pixel right and lower ones one pixel down.
        static const int shift[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int i = int(handle);
        r = plat::OffsetRect(r, shift[i][0], shift[i][1]);
        const int mx = r.Left + r.Width() / 2, my = r.Top + r.Height() / 2;
        // Start and end points are chosen so that a counter-clockwise sweep covers three quarters
        // of the circle and leaves open the quarter facing the item. Swapping the two points would
        // draw the missing quarter instead.
        switch (handle) {
        case TDragHandlePos::dhTopLeft: canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Right, my, mx + 1, r.Bottom); break;
        case TDragHandlePos::dhTopRight: canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, mx, r.Bottom, r.Left, my + 1); break;
        case TDragHandlePos::dhBottomRight: canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Left, my, mx, r.Top); break;
        case TDragHandlePos::dhBottomLeft: canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, mx, r.Top, r.Right, my); break;
        }
        return;
    }
    }
}

void TDesignBoxItemSizable::PaintSelection(plat::Canvas& canvas)
{
    const plat::Color brushColor = canvas.brush.BrushColor, penColor = canvas.pen.PenColor;
    // Puts the two colours back on every way out, including the early return and exceptions. Pen
    // width and the pen and brush styles are not covered and stay as the handles leave them.
    struct Restore {
        plat::Canvas& c;
        plat::Color b, p;
        ~Restore() { c.brush.BrushColor = b; c.pen.PenColor = p; }
    } restore{canvas, brushColor, penColor};
    PaintSelectionFrame(canvas);
    if (!FSelected || !fVisible)
        return;
    TRect r = RectPixels().Normalized();
    const TPoint pad = GetSelectionRectPaddingPx();
    r.Inflate(pad.x, pad.y);
    const int32_t pw = HitPenWidthPx();
    // Moves the handles out by half the hit pen width, in whole pixels: a width of 5 gives 2.
    if (pw > 1)
        r.Inflate(pw / 2, pw / 2);
    const TColor sel = selectionColor();
    canvas.pen = plat::Pen{sel, FSelectionStyle.PenWidth(), plat::psSolid};
    canvas.brush = {sel, plat::bsSolid};
    if (FSelectionStyle.PenWidth() > 1)
        r.Inflate(-FSelectionStyle.PenWidth(), -FSelectionStyle.PenWidth());
    // Stored, not just drawn: SelectHandleAtPos works on these rectangles, so what the user sees
    // and what can be grabbed come from the same numbers.
    fDragHandles = ComputeHandles(r, HandleHalfSize());
    for (int i = 0; i < 4; ++i)
        DrawGrabHandle(canvas, TDragHandlePos(i), fDragHandles[size_t(i)]);
}

void TDesignBoxItemSizable::RenderTo(plat::Canvas& canvas, const TRect& pixelRect, double scale)
{
    // Paint detached from the box at the asked scale, sized to pixelRect
    // (pixels at the screen's resolution over the scale) and moved into it;
    // the item's own geometry is put back afterwards.
    TDesignBox* box = FDesignBox;
    const double oldScale = fMyScale;
    const TPoint oldPos = FPosition;
    const int32_t oldW = FWidth, oldH = FHeight;
    // The fields are written directly instead of through SetMuBounds, so the temporary state goes
    // through no setter and each field can be put back exactly.
    FDesignBox = nullptr;
    fMyScale = scale;
    // With an empty target or a scale that is not positive the item keeps its own size and is
    // merely moved. Otherwise 300 target pixels at scale 2 become the stored size of 150 pixels.
    if (scale > 0 && pixelRect.Width() > 0 && pixelRect.Height() > 0) {
        FWidth = DesignPixelsToMu(int32_t(std::lround(pixelRect.Width() / scale)));
        FHeight = DesignPixelsToMu(int32_t(std::lround(pixelRect.Height() / scale)));
    }
    auto restore = [&] {
        FDesignBox = box;
        fMyScale = oldScale;
        FPosition = oldPos;
        FWidth = oldW;
        FHeight = oldH;
    };
    const TRect r = RectPixels();
    const QTransform old = canvas.WorldTransform();
    // Qt applies the left factor first, so the shift happens in the item's coordinates and
    // whatever transform the canvas already had still acts on the result.
    canvas.SetWorldTransform(QTransform::fromTranslate(pixelRect.Left - r.Left, pixelRect.Top - r.Top) * old);
    try {
        Paint(canvas);
    } catch (...) {
        // A throwing Paint must not leave the item detached from its box, so everything is undone
        // before the exception travels on.
        canvas.SetWorldTransform(old);
        restore();
        throw;
    }
    canvas.SetWorldTransform(old);
    restore();
}

// ---- filled shape ----

TDesignBoxItemFilledShape::TDesignBoxItemFilledShape(TDesignBox* designBox) : TDesignBoxItemSizable(designBox)
{
    FPen.SetColor(clBlack);
    FPen.SetStyle(TPenStyle::psSolid);
    // A new shape draws in the style the surface was last given.
    if (designBox) {
        FPen.Assign(designBox->Canvas().Pen());
        FBrush.Assign(designBox->Canvas().Brush());
    }
    // Connected last, so that setting the initial style above does not reach Changed during
    // construction. The handlers capture this and therefore belong to this one object.
    FPen.OnChange = [this] { styleChanged(); };
    FBrush.OnChange = [this] { styleChanged(); };
}

void TDesignBoxItemFilledShape::styleChanged()
{
    // Between BeginStyleUpdate and EndStyleUpdate changes are swallowed; LoadFromJson relies on
    // this.
    if (!isUpdatingStyle())
        Changed();
}

void TDesignBoxItemFilledShape::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemFilledShape*>(&dest)) {
        // Assign copies colour, width and style but not OnChange, so the destination keeps
        // reporting to itself.
        d->FPen.Assign(FPen);
        d->FBrush.Assign(FBrush);
        d->fUnscaledPenWidth = fUnscaledPenWidth;
        d->fStaticPenWidth = fStaticPenWidth;
        d->fAngle = fAngle;
        d->fconstrainRotation = fconstrainRotation;
        d->fSavedBrushColor = fSavedBrushColor;
        d->fPlaceHolderText = fPlaceHolderText;
        d->fPlaceHolderTextColor = fPlaceHolderTextColor;
        d->fPlaceHolderTextBGColor = fPlaceHolderTextBGColor;
        d->fShowPlaceholder = fShowPlaceholder;
    }
    TDesignBoxItemSizable::AssignTo(dest);
}

void TDesignBoxItemFilledShape::SetPen(const TDesignPen& pen)
{
    // Read before Assign replaces the pen, so this records the outgoing width; the next
    // PrepareCanvas overwrites it with the current one.
    fUnscaledPenWidth = FPen.Width();
    FPen.Assign(pen);
}

void TDesignBoxItemFilledShape::SetAngle(int32_t degrees)
{
    if (degrees == fAngle)
        return;
    // The remainder keeps its sign: 450 becomes 90, while -90 stays -90. Code reading the angle
    // must cope with -359 to 359.
    fAngle = degrees % 360;
    Changed();
}

TRect TDesignBoxItemFilledShape::RectPixels() const
{
    TRect r = TDesignBoxItemSizable::RectPixels();
    // An outline is centred on its path, so the rectangle shrinks by half the pen width to keep
    // the stroke within the bounds. A width of 5 insets by 2, and a width of 1 needs nothing.
    if (FPen.Width() >= 2)
        r.Inflate(-(FPen.Width() / 2), -(FPen.Width() / 2));
    return r;
}

// Loads the shape's pen and brush into the canvas. Width 0 means no outline, and the clear style
// then also skips the scaling below.
void TDesignBoxItemFilledShape::PrepareCanvas(plat::Canvas& canvas)
{
    fUnscaledPenWidth = FPen.Width();
    canvas.pen = FPen.toCanvasPen();
    if (FPen.Width() == 0)
        canvas.pen.Style = plat::psClear;
    // Only solid pens follow the zoom, and never below one pixel: width 3 at scale 0.5 gives 2,
    // and width 1 at scale 0.25 would round to 0 but stays 1.
    if (!fStaticPenWidth && canvas.pen.Style == plat::psSolid)
        canvas.pen.Width = std::max(1, RoundEven(GetScale() * FPen.Width()));
    canvas.brush = FBrush.toCanvasBrush();
}

void TDesignBoxItemFilledShape::Paint(plat::Canvas& canvas)
{
    PaintBase(canvas);
    // Comes last so that the canvas is left holding the shape's own pen and brush for whatever a
    // derived class draws next.
    PrepareCanvas(canvas);
}

namespace {

TColor rgb(int r, int g, int b)
{
    // Red sits in the low byte and blue in the third: (255, 215, 0) gives 55295.
    return TColor(r | (g << 8) | (b << 16));
}

// Fixed pattern of the code placeholder's data modules.
const std::array<bool, 415>& placeholderModules()
{
    // Built once from a fixed seed by a xorshift generator, so each repaint shows the same
    // pattern. The seed must not be zero, because xorshift would then produce zeros forever.
    static const std::array<bool, 415> table = [] {
        std::array<bool, 415> t{};
        uint32_t v = 0x2545F491u;
        for (bool& b : t) {
            v ^= v << 13;
            v ^= v >> 17;
            v ^= v << 5;
            b = (v & 4u) != 0;
        }
        return t;
    }();
    return table;
}

} // namespace

void TDesignBoxItemSizable::DrawPlaceholder(plat::Canvas& canvas, const TRect& rect, int kind,
                                          const QString& caption, TColor /*captionColour*/, TColor fillColour,
                                          bool showPanel)
{
    const TRect R = rect.Normalized();
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // The canvas comes back as it was, also when drawing fails.
    struct Saved {
        plat::Canvas& c;
        plat::Pen pen;
        plat::Brush brush;
        plat::Font font;
        unsigned align;
        ~Saved()
        {
            c.pen = pen;
            c.brush = brush;
            c.font = font;
            c.SetTextAlign(align);
        }
    } saved{canvas, canvas.pen, canvas.brush, canvas.font, canvas.TextAlign()};

    canvas.brush.Style = plat::bsClear;
    canvas.pen = plat::Pen{rgb(128, 128, 128), 1, plat::psSolid};
    canvas.Rectangle(toPlatRect(R));

    const double W = R.Width(), H = R.Height();
    // Fits an 800 x 560 layout into the rectangle without enlarging it. A 400 x 400 rectangle
    // gives p = 0.5 and a 400 x 280 area, centred with 60 pixels above and below.
    const double p = std::min(H / 560.0 > W / 800.0 ? W / 800.0 : H / 560.0, 1.0);
    const int32_t iw = RoundEven(800 * p), ih = RoundEven(560 * p);
    const TRect I{R.Left + (R.Width() - iw) / 2, R.Top + (R.Height() - ih) / 2, 0, 0};
    const TRect area{I.Left, I.Top, I.Left + iw, I.Top + ih};
    // X and Y turn fractions of the area into canvas coordinates, so the picture scales with it.
    auto X = [&](double a) { return area.Left + RoundEven(a * area.Width()); };
    auto Y = [&](double b) { return area.Top + RoundEven(b * area.Height()); };
    auto solid = [&](TColor fill, TColor pen, int width) {
        canvas.brush = plat::Brush{fill, plat::bsSolid};
        canvas.pen = plat::Pen{pen, width, plat::psSolid};
    };

    if (showPanel && kind != 2) {
        solid(clWhite, rgb(192, 192, 192), 1);
        const int32_t c = RoundEven(12 * p);
        canvas.RoundRect(area.Left, area.Top, area.Right, area.Bottom, c, c);
    }
    if (kind == 0) {
        const int32_t pw = RoundEven(3 * p);
        solid(rgb(176, 196, 222), clWhite, pw);
        // The far hill is drawn first so that the near one overlaps it.
        const plat::Point back[] = {{X(0.32), Y(0.72)}, {X(0.74), Y(0.3)}, {X(0.94), Y(0.72)}};
        canvas.Polygon(back);
        canvas.brush.BrushColor = rgb(70, 130, 180);
        const plat::Point front[] = {{X(0.1), Y(0.72)}, {X(0.4), Y(0.4)}, {X(0.64), Y(0.72)}};
        canvas.Polygon(front);
        canvas.pen = plat::Pen{rgb(220, 220, 220), pw, plat::psSolid};
        // Each entry holds a pixel distance below the horizon and the line's start and end as
        // fractions of the width. The distance is not scaled.
        const struct { int k; double a, b; } ground[] = {{0, 0.06, 0.96}, {2, 0.12, 0.86}, {4, 0.18, 0.58},
                                                         {4, 0.62, 0.76}, {6, 0.22, 0.56}, {6, 0.66, 0.72},
                                                         {8, 0.28, 0.48}};
        for (const auto& g : ground) {
            canvas.MoveTo(X(g.a), Y(0.72) + g.k);
            canvas.LineTo(X(g.b), Y(0.72) + g.k);
        }
        const QTime now = QTime::currentTime();
        const int minutes = now.hour() * 60 + now.minute();
        // The sun crosses the picture with the clock, from 5:00 at the left edge to 22:00 at the
        // right, and waits at an edge outside those hours. At 13:30 it is (810 - 300) / 1020 =
        // 0.5, the middle. Repaints at different times therefore differ.
        const double t = now.hour() < 5 ? 0.0 : now.hour() >= 22 ? 1.0 : (minutes - 300) / 1020.0;
        const int32_t rad = std::max(3, RoundEven(0.08 * area.Height()));
        solid(rgb(255, 255, 0), rgb(255, 215, 0), pw);
        canvas.Ellipse(X(t) - rad, Y(0.2) - rad, X(t) + rad, Y(0.2) + rad);
    } else if (kind == 1) {
        // Each shape is w wide; the circle overlaps the square by a and sits b lower. The group
        // measures 3w - a by w + b, which is what the centring uses: an 800 x 560 area gives w =
        // 186, a = 93 and b = 65.
        const int32_t w = std::min(area.Width(), area.Height()) / 3;
        const int32_t a = RoundEven(0.5 * w), b = RoundEven(0.35 * w);
        const int32_t gl = area.Left + (area.Width() - (3 * w - a)) / 2;
        const int32_t gt = area.Top + (area.Height() - (w + b)) / 2;
        solid(rgb(255, 250, 205), rgb(112, 128, 144), 2);
        canvas.Rectangle(gl, gt, gl + w, gt + w);
        canvas.brush.BrushColor = rgb(135, 206, 250);
        canvas.Ellipse(gl + w - a, gt + b, gl + 2 * w - a, gt + b + w);
        canvas.brush.BrushColor = rgb(255, 127, 80);
        const plat::Point tri[] = {{gl + 2 * w - a, gt + w}, {gl + 3 * w - a, gt + w}, {gl + 2 * w - a + w / 2, gt}};
        canvas.Polygon(tri);
    } else if (kind == 2) {
        // Whole pixels per module keep the grid even, with a minimum of 2. An area 40 pixels wide
        // still gets a side of 50 and so overhangs by 5 on each side.
        const int32_t m = std::max(std::min(area.Width(), area.Height()), 50) / 25;
        const int32_t side = 25 * m;
        const int32_t gx = area.Left + (area.Width() - side) / 2, gy = area.Top + (area.Height() - side) / 2;
        canvas.brush = plat::Brush{rgb(248, 248, 255), plat::bsSolid};
        canvas.FillRect(plat::Rect{gx, gy, gx + side, gy + side});
        canvas.brush.BrushColor = rgb(192, 192, 192);
        auto module = [&](int c, int r) {
            canvas.FillRect(plat::Rect{gx + c * m, gy + r * m, gx + (c + 1) * m, gy + (r + 1) * m});
        };
        // Three corner marks, each a ring of 7 x 7 modules around a solid 3 x 3 centre.
        for (const auto& f : {std::pair{0, 0}, std::pair{18, 0}, std::pair{0, 18}}) {
            for (int i = 0; i < 7; ++i) {
                module(f.first + i, f.second);
                module(f.first + i, f.second + 6);
                module(f.first, f.second + i);
                module(f.first + 6, f.second + i);
            }
            for (int i = 2; i <= 4; ++i)
                for (int j = 2; j <= 4; ++j)
                    module(f.first + i, f.second + j);
        }
        for (int i = 8; i <= 16; i += 2) {
            module(i, 6);
            module(6, i);
        }
        const auto& table = placeholderModules();
        for (int c = 0; c < 25; ++c)
            for (int r = 0; r < 25; ++r) {
                // Keeps the random modules off the corner marks and a blank strip beside them; row
                // 6 and column 6 are skipped to leave the alternating marks readable.
                const bool corner = (c <= 7 && r <= 7) || (c >= 16 && r <= 7) || (c <= 7 && r >= 16);
                if (corner || r == 6 || c == 6)
                    continue;
                // The grid has 625 cells and the table 415 entries, so the index wraps: column 20,
                // row 10 gives 510 and reads entry 95.
                if (table[(r + 25 * c) % 415])
                    module(c, r);
            }
        for (int c = 9; c <= 15; ++c)
            for (int r = 9; r <= 15; ++r)
                if ((c + r) % 5 == 0 || (r + 2 * c) % 7 == 0)
                    module(c, r);
    }

    // Padlock.
    const int32_t l = std::max(18, RoundEven(0.2 * area.Width()));
    // The minimum sizes keep the padlock recognisable in a tiny area, even if it then sticks out
    // of it.
    const int32_t t = std::max(20, RoundEven(0.45 * area.Height()));
    const int32_t bl = area.Left + (area.Width() - l) / 2;
    const int32_t bt = area.Top + (area.Height() - t) / 2 + RoundEven(12 * p);
    const TRect B{bl, bt, bl + l, bt + t};
    // Top of the lock's body, 40 percent down. The shackle reaches beyond it and is drawn first,
    // so the body hides its lower part: for t = 250 the body starts at 100 and the shackle ends at
    // 190.
    const int32_t s = B.Top + RoundEven(0.4 * t);
    canvas.brush.Style = plat::bsClear;
    canvas.pen = plat::Pen{fillColour, std::max(1, RoundEven(20 * p)), plat::psSolid};
    const int32_t shackle = RoundEven(100 * p);
    canvas.RoundRect(B.Left + RoundEven(0.22 * l), B.Top, B.Right - RoundEven(0.22 * l),
                     s + RoundEven(0.9 * (s - B.Top)), shackle, shackle);
    solid(fillColour, fillColour, 1);
    const int32_t corner = RoundEven(12 * p);
    canvas.RoundRect(B.Left, s, B.Right, B.Bottom, corner, corner);
    const int32_t k = std::max(3, RoundEven(0.11 * l));
    const int32_t cx = (B.Left + B.Right) / 2, cy = s + RoundEven(0.32 * (B.Bottom - s));
    const int32_t q = RoundEven(0.18 * (B.Bottom - s));
    canvas.brush = plat::Brush{clBlack, plat::bsSolid};
    canvas.pen.Style = plat::psClear;
    canvas.Ellipse(cx - k, cy - k, cx + k, cy + k);
    // The triangle starts near the circle's centre and widens downwards, so the two merge into one
    // keyhole; the clear pen avoids a visible seam.
    const plat::Point hole[] = {{cx - k, cy + k + q}, {cx + k, cy + k + q}, {cx - 1, cy}};
    canvas.Polygon(hole);

    if (!caption.isEmpty()) {
        if (FDesignBox) {
            canvas.font.Name = FDesignBox->Font().Name();
        } else {
            canvas.font.Name = QStringLiteral("Segoe UI");
        }
        // Follows the body's height and the layout scale, but never reaches 0.
        canvas.font.Height = std::max(1, RoundEven((B.Bottom - s) * p));
        canvas.font.Style = plat::fsBold;
        canvas.font.FontColor = clWhite;
        canvas.font.Escapement = 0;
        canvas.brush = plat::Brush{fillColour, plat::bsSolid};
        plat::Rect body{B.Left, s, B.Right, B.Bottom};
        // One line at the bottom of the body, cut with an ellipsis when too long. DT_NOPREFIX
        // makes an ampersand in the caption appear as typed.
        canvas.DrawText(caption, body,
                        plat::DT_CENTER | plat::DT_BOTTOM | plat::DT_SINGLELINE | plat::DT_END_ELLIPSIS |
                            plat::DT_NOPREFIX);
    }
}

void TDesignBoxItemFilledShape::RenderTo(plat::Canvas& canvas, const TRect& pixelRect, double scale)
{
    // Set before painting so that a Paint which does not call PrepareCanvas still finds the
    // shape's colours. These are the unscaled values.
    canvas.brush = FBrush.toCanvasBrush();
    canvas.pen = FPen.toCanvasPen();
    TDesignBoxItemSizable::RenderTo(canvas, pixelRect, scale);
}

void TDesignBoxItemFilledShape::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemSizable::SaveToJson(json);
    FPen.SaveToJson(json.addObject(QStringLiteral("pen")));
    FBrush.SaveToJson(json.addObject(QStringLiteral("brush")));
    // From here on, values are written only when they differ from 2, false or 0, which keeps the
    // JSON short; the loader has to treat a missing key accordingly.
    if (fUnscaledPenWidth != 2)
        json.set(QStringLiteral("unscaledPenWidth"), QString::number(fUnscaledPenWidth));
    if (fStaticPenWidth)
        json.set(QStringLiteral("staticPenWidth"), true);
    if (fconstrainRotation)
        json.set(QStringLiteral("constrainRotation"), true);
    if (fAngle != 0)
        json.set(QStringLiteral("angle"), fAngle);
}

void TDesignBoxItemFilledShape::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemSizable::LoadFromJson(json);
    // The pen and brush loaders notify unconditionally, so without this bracket a half-loaded
    // shape would report changes.
    BeginStyleUpdate();
    // Without a "pen" object the current pen stays as it is, whereas an object lacking some keys
    // resets those to their defaults.
    if (const auto* p = json.getObject(QStringLiteral("pen")))
        FPen.LoadFromJson(*p);
    if (const auto* b = json.getObject(QStringLiteral("brush")))
        FBrush.LoadFromJson(*b);
    EndStyleUpdate();
    if (json.contains(QStringLiteral("unscaledPenWidth")))
        fUnscaledPenWidth = decimalText(json, QStringLiteral("unscaledPenWidth"), 2);
    dbjson::readBool(json, QStringLiteral("staticPenWidth"), fStaticPenWidth, dbjson::Mode::Tolerant);
    // Cleared first because SaveToJson leaves the key out when it is false, so a reused item must
    // not keep an earlier true.
    fconstrainRotation = false;
    dbjson::readBool(json, QStringLiteral("constrainRotation"), fconstrainRotation, dbjson::Mode::Tolerant);
    int32_t a = 0;
    // "rotation" is consulted only if "angle" cannot be read; with neither, the angle becomes 0.
    if (!dbjson::readInt(json, QStringLiteral("angle"), a, dbjson::Mode::Tolerant))
        dbjson::readInt(json, QStringLiteral("rotation"), a, dbjson::Mode::Tolerant);
    fAngle = a;
}
