/*
 * Draws, hit-tests, resizes and stores a straight line held as a bounding rectangle plus the
 * diagonal it runs along. EndPoints turns these into two pixel points, which painting, clicking
 * and band selection share; a set angle makes Paint use AngledEndPoints instead, and hands
 * selection painting, handle picking and point hit tests to the base class. fDragHandles keeps all
 * four corner rectangles, while fLineDragHandles names the two corners in use, start first. A
 * change of orientation must therefore be followed by UpdateEndHandles, or the pair names corners
 * the line does not touch.
 */
#include "designer/DesignBoxLine.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"

#include <cmath>
#include <vector>

using dbjson::Mode;

// Colour and width are set before OnChange is attached, so construction does not call Changed.
TDesignBoxItemLine::TDesignBoxItemLine(TDesignBox* box) : TDesignBoxItemSizable(box)
{
    fPen.SetColor(clBlack);
    fPen.SetWidth(2);
    // Pen edits mark the item changed, except inside a style update, which LoadFromJson opens
    // around reading the pen.
    fPen.OnChange = [this] {
        if (!isUpdatingStyle())
            Changed();
    };
    UpdateEndHandles();
}

// With a normalized rectangle the first point is the top one. Left 10, top 20, right 110, bottom
// 70 gives (10,20)-(110,70) for top-left to bottom-right, otherwise (110,20)-(10,70).
TLinePoints TDesignBoxItemLine::EndPoints(const TRect& r) const
{
    if (fLineOrientation == TDesignLineOrientation::ldTopLeftBottomRight)
        return {{r.Left, r.Top}, {r.Right, r.Bottom}};
    return {{r.Right, r.Top}, {r.Left, r.Bottom}};
}

// Cuts the rectangle with a line through its centre; y grows downwards, so degrees run clockwise.
// A 100 x 50 rectangle at 45 degrees misses both vertical edges (y would be -25 and 75) and meets
// the horizontal ones at (25,0) and (75,50). Outside the square case below, points come left to
// right or top to bottom, so 225 degrees gives that same pair.
std::optional<TLinePoints> TDesignBoxItemLine::AngledEndPoints(const TRect& rect, double a)
{
    const TRect r = rect.Normalized();
    // A rectangle without width or height is itself the line, whatever the angle. The edge tests
    // below could find a single point, since opposite edges coincide.
    if (r.Width() == 0)
        return TLinePoints{{r.Left, r.Top}, {r.Left, r.Bottom}};
    if (r.Height() == 0)
        return TLinePoints{{r.Left, r.Top}, {r.Right, r.Top}};
    const double th = a * M_PI / 180.0;
    const double cx = r.Left + r.Width() / 2.0, cy = r.Top + r.Height() / 2.0;
    const double c = std::cos(th), s = std::sin(th);
    std::vector<std::pair<double, double>> pts;
    auto same = [](double u, double v) { return std::fabs(u - v) <= 1e-12 * std::max({1.0, std::fabs(u), std::fabs(v)}); };
    auto add = [&](double x, double y) {
        // A line through a corner meets a vertical and a horizontal edge at the same spot;
        // dropping the repeat keeps the count at two.
        for (auto& p : pts)
            if (same(p.first, x) && same(p.second, y))
                return;
        pts.push_back({x, y});
    };
    // Values computed at a right angle are off by a rounding error, not by a pixel.
    constexpr double eps = 1e-9;
    // Dividing by the cosine is only possible when the line is not vertical; the sine test below
    // does the same for horizontal lines.
    if (std::fabs(c) > 1e-12) {
        for (double x : {double(r.Left), double(r.Right)}) {
            const double y = cy + (x - cx) / c * s;
            if (y >= r.Top - eps && y <= r.Bottom + eps)
                add(x, y);
        }
    }
    if (std::fabs(s) > 1e-12) {
        for (double y : {double(r.Top), double(r.Bottom)}) {
            const double x = cx + (y - cy) / s * c;
            if (x >= r.Left - eps && x <= r.Right + eps)
                add(x, y);
        }
    }
    const double w = r.Width(), h = r.Height();
    // In a square these angles hit corners exactly, where rounding could leave near-duplicate
    // points and spoil the count, so the corners are set directly. The tolerance is relative:
    // sides shorter than 10000 pixels must be equal. Here the order of the points follows the
    // direction of the angle.
    if (std::fabs(w - h) <= 1e-4 * std::max(w, h)) {
        const int ia = int(std::lround(a));
        if (double(ia) == a) {
            const double L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
            switch (ia) {
            case 45: pts = {{L, T}, {R, B}}; break;
            case 135: pts = {{R, T}, {L, B}}; break;
            case 225: pts = {{R, B}, {L, T}}; break;
            case 315: pts = {{L, B}, {R, T}}; break;
            default: break;
            }
        }
    }
    if (pts.size() != 2)
        return std::nullopt;
    return TLinePoints{{RoundEven(pts[0].first), RoundEven(pts[0].second)},
                       {RoundEven(pts[1].first), RoundEven(pts[1].second)}};
}

// Clockwise degrees from 0 up to 360, measured in pixels. A square box gives 45 for the top-left
// to bottom-right diagonal and 135 for the other. If the angle yields no crossing pair, the
// diagonal is measured instead.
double TDesignBoxItemLine::CurrentAngle() const
{
    const TRect r = RectPixels();
    TLinePoints p = EndPoints(r);
    if (AngleActive())
        if (auto q = AngledEndPoints(r, fAngle))
            p = *q;
    double deg = std::atan2(double(p.second.Y - p.first.Y), double(p.second.X - p.first.X)) * 180.0 / M_PI;
    if (deg < 0)
        deg += 360;
    return deg;
}

void TDesignBoxItemLine::SetAngleActive(bool on)
{
    if (!on) {
        if (fAngle > 0) {
            fAngle = 0;
            Changed();
        }
    } else if (fAngle == 0) {
        // Starts from the slope the line already has, cut to whole degrees: a 100 x 50 box lies at
        // 26.57 and becomes 26, so the line moves slightly when the angle is switched on.
        fAngle = int32_t(std::trunc(CurrentAngle()));
        Changed();
    }
}

void TDesignBoxItemLine::SetPen(const TDesignPen& pen)
{
    fUnscaledPenWidth = pen.Width();
    fPen.Assign(pen);
    if (FDesignBox)
        FDesignBox->Redraw();
}

void TDesignBoxItemLine::Paint(plat::Canvas& canvas)
{
    fUnscaledPenWidth = fPen.Width();
    PaintBase(canvas);
    const TRect r = RectPixels();
    if (FShowPlaceholder) {
        DrawPlaceholder(canvas, r, 1, FPlaceHolderText, 0, 0, false);
        return;
    }
    TLinePoints p = EndPoints(r);
    if (AngleActive()) {
        // A rectangle the angle cannot cross twice draws nothing rather than
        // stopping the rest of the page.
        auto q = AngledEndPoints(r, fAngle);
        if (!q)
            return;
        p = *q;
    }
    canvas.pen = fPen.toCanvasPen();
    // Half-to-even rounding applies: width 3 at scale 1.5 is 4.5 and becomes 4. Width 1 at scale
    // 0.5 becomes 0, and the test below then draws no line. A static width skips the scaling.
    if (FDesignBox && !fStaticPenWidth)
        canvas.pen.Width = RoundEven(GetScale() * fPen.Width());
    if (canvas.pen.Width < 1)
        return;
    canvas.MoveTo(p.first.X, p.first.Y);
    canvas.LineTo(p.second.X, p.second.Y);
}

void TDesignBoxItemLine::PaintSelection(plat::Canvas& canvas)
{
    if (AngleActive()) {
        TDesignBoxItemSizable::PaintSelection(canvas);
        return;
    }
    if (!FSelected || !fVisible)
        return;
    // Only the two colours are saved and put back; the width and style of the pen set here stay on
    // the canvas.
    const plat::Color bc = canvas.brush.BrushColor, pc = canvas.pen.PenColor;
    const TColor sel = selectionColor();
    canvas.pen = plat::Pen{sel, FSelectionStyle.PenWidth(), plat::psSolid};
    canvas.brush = {sel, plat::bsSolid};
    const TRect r = RectPixels();
    // All four corners are stored although two handles are drawn, because SelectHandleAtPos looks
    // rectangles up by corner.
    fDragHandles = ComputeHandles(r, HandleHalfSize());
    const int32_t h = HandleHalfSize();
    const TLinePoints p = EndPoints(r);
    const bool tl = fLineOrientation == TDesignLineOrientation::ldTopLeftBottomRight;
    DrawGrabHandle(canvas, tl ? TDragHandlePos::dhTopLeft : TDragHandlePos::dhTopRight,
                   {p.first.X - h, p.first.Y - h, p.first.X + h, p.first.Y + h});
    DrawGrabHandle(canvas, tl ? TDragHandlePos::dhBottomRight : TDragHandlePos::dhBottomLeft,
                   {p.second.X - h, p.second.Y - h, p.second.X + h, p.second.Y + h});
    canvas.brush.BrushColor = bc;
    canvas.pen.PenColor = pc;
}

// Accepts a point within the tolerance of the line, measured vertically rather than at right
// angles to it. With tolerance 15 and a line (0,0)-(100,50), the point (40,30) is 10 away from y =
// 20 and hits, while (40,36) is 16 away and misses.
bool TDesignBoxItemLine::PointInRgn(int32_t x, int32_t y) const
{
    if (AngleActive())
        return TDesignBoxItemSizable::PointInRgn(x, y);
    const int32_t t = fSelectionTolerancePx;
    TRect r = RectPixels();
    const TLinePoints p = EndPoints(r);
    r = r.Normalized();
    // A flat or narrow box is widened to about twice the tolerance; otherwise a horizontal or
    // vertical line would have no area to click in.
    if (r.Width() < 2 * t)
        r.Inflate((2 * t - r.Width()) / 2, 0);
    if (r.Height() < 2 * t)
        r.Inflate(0, (2 * t - r.Height()) / 2);
    if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom)
        return false;
    const int32_t x1 = p.first.X, y1 = p.first.Y, x2 = p.second.X, y2 = p.second.Y;
    // A nearly vertical line is tested by horizontal distance, which also keeps the slope below
    // from dividing by zero.
    if (std::abs(x2 - x1) < t)
        return std::abs(x - x1) < t;
    const double m = y1 == y2 ? 0.0 : double(y2 - y1) / double(x2 - x1);
    const double b = y1 - x1 * m;
    return std::fabs(m * x + b - y) < t;
}

namespace {

// Solves for the position of the crossing along each segment, t on the first and u on the second;
// both must lie in 0 to 1, ends included. For (0,0)-(10,10) and (0,10)-(10,0), cross is -200 and t
// and u are both 0.5. Callers pass whole pixel coordinates, so a cross below 1 means exactly 0:
// parallel segments or one without length.
bool segmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
    const double cross = rx * sy - ry * sx;
    if (std::fabs(cross) < 1)
        return false;
    const double t = ((cx - ax) * sy - (cy - ay) * sx) / cross;
    const double u = ((cx - ax) * ry - (cy - ay) * rx) / cross;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

} // namespace

bool TDesignBoxItemLine::RectsIntersect(const TRect& band) const
{
    const TRect b = band.Normalized();
    const TLinePoints p = EndPoints(RectPixels());
    auto inside = [&](const plat::Point& q) { return q.X >= b.Left && q.X <= b.Right && q.Y >= b.Top && q.Y <= b.Bottom; };
    // Needed for a line lying wholly inside the band, which crosses none of its edges.
    if (inside(p.first) || inside(p.second))
        return true;
    const double x1 = p.first.X, y1 = p.first.Y, x2 = p.second.X, y2 = p.second.Y;
    const double L = b.Left, T = b.Top, R = b.Right, B = b.Bottom;
    return segmentsCross(x1, y1, x2, y2, L, T, R, T) || segmentsCross(x1, y1, x2, y2, R, T, R, B) ||
           segmentsCross(x1, y1, x2, y2, L, B, R, B) || segmentsCross(x1, y1, x2, y2, L, T, L, B);
}

// Brings the start and end corners in line with the orientation. Two equal entries count as not
// set and get the default pair, top corner first. Otherwise only left and right are swapped, so a
// start at the bottom stays at the bottom: bottom-left becomes bottom-right when the line turns to
// top-left to bottom-right.
void TDesignBoxItemLine::UpdateEndHandles()
{
    auto& h = fLineDragHandles;
    const bool tl = fLineOrientation == TDesignLineOrientation::ldTopLeftBottomRight;
    if (h[0] == h[1]) {
        h = tl ? std::array{TDragHandlePos::dhTopLeft, TDragHandlePos::dhBottomRight}
               : std::array{TDragHandlePos::dhTopRight, TDragHandlePos::dhBottomLeft};
        return;
    }
    for (auto& e : h) {
        if (tl) {
            if (e == TDragHandlePos::dhTopRight) e = TDragHandlePos::dhTopLeft;
            else if (e == TDragHandlePos::dhBottomLeft) e = TDragHandlePos::dhBottomRight;
        } else {
            if (e == TDragHandlePos::dhTopLeft) e = TDragHandlePos::dhTopRight;
            else if (e == TDragHandlePos::dhBottomRight) e = TDragHandlePos::dhBottomLeft;
        }
    }
}

// Takes only the orientation from the two points; the bounds are not touched. From (10,10) to
// (50,5) x grows while y shrinks, which gives top-right to bottom-left, and swapping the points
// gives the same.
void TDesignBoxItemLine::SetOrigins(TPoint from, TPoint to)
{
    fLineOrientation = ((from.x < to.x) != (from.y < to.y)) ? TDesignLineOrientation::ldTopRightBottomLeft
                                                             : TDesignLineOrientation::ldTopLeftBottomRight;
    UpdateEndHandles();
}

void TDesignBoxItemLine::SetOrientation(TDesignLineOrientation o)
{
    if (o == fLineOrientation)
        return;
    fLineOrientation = o;
    fDragHandles = ComputeHandles(RectPixels(), HandleHalfSize());
    UpdateEndHandles();
}

void TDesignBoxItemLine::SetSelectedHandle(TDragHandlePos handle)
{
    TDesignBoxItemSizable::SetSelectedHandle(handle);
    if (AngleActive() || handle == fLineDragHandles[0] || handle == fLineDragHandles[1])
        return;
    // A corner the line does not use is replaced by one it does: top corners map to the first
    // entry, any other handle to the second.
    const bool top = handle == TDragHandlePos::dhTopLeft || handle == TDragHandlePos::dhTopRight;
    fSelectedHandle = top ? fLineDragHandles[0] : fLineDragHandles[1];
}

bool TDesignBoxItemLine::SelectHandleAtPos(int32_t x, int32_t y)
{
    if (AngleActive())
        return TDesignBoxItemSizable::SelectHandleAtPos(x, y);
    bool hit = false;
    for (TDragHandlePos e : fLineDragHandles) {
        // The enum value serves as the index, so the order of TDragHandlePos must match the
        // rectangles from ComputeHandles. They date from the last selection paint, resize or
        // orientation change.
        TRect r = fDragHandles[size_t(e)];
        // The grab area reaches 4 pixels further to the left and top and 2 to the right and
        // bottom. If both handles are hit, the second entry wins; on a miss the selected handle is
        // kept.
        r.Inflate(3, 3);
        r.Offset(-1, -1);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            fSelectedHandle = e;
            hit = true;
        }
    }
    return hit;
}

// Detects a handle dragged across the opposite side, which mirrors the line. The old bounds must
// be read before the base class commits the new ones. The strips cover the page directly above,
// right of, below and left of the old bounds.
void TDesignBoxItemLine::CommitSizeOffset()
{
    const TRect B = BoundsRectMu();
    const int32_t pageW = FDesignBox ? FDesignBox->PageWidthMM() * 1000 : INT32_MAX / 2;
    const int32_t pageH = FDesignBox ? FDesignBox->PageHeightMM() * 1000 : INT32_MAX / 2;
    const TRect strips[4] = {{B.Left, 0, B.Right, B.Top}, {B.Right, B.Top, pageW, B.Bottom},
                             {B.Left, B.Bottom, B.Right, pageH}, {0, B.Top, B.Left, B.Bottom}};
    TDesignBoxItemSizable::CommitSizeOffset();
    const TRect A = BoundsRectMu();
    auto overlaps = [](const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    // New bounds clear of the old ones but in a strip were mirrored along one axis, so the
    // diagonal flips. Old bounds 10000 to 30000 across and 10000 to 20000 down, resized to 2000 to
    // 10000 across, land in the left strip. Crossing both axes ends diagonally outside every
    // strip, and two mirrorings leave the orientation as it was.
    if (!overlaps(A, B)) {
        for (const TRect& s : strips) {
            if (!s.IsEmpty() && overlaps(A, s)) {
                fLineOrientation = fLineOrientation == TDesignLineOrientation::ldTopLeftBottomRight
                                       ? TDesignLineOrientation::ldTopRightBottomLeft
                                       : TDesignLineOrientation::ldTopLeftBottomRight;
                break;
            }
        }
    }
    fDragHandles = ComputeHandles(RectPixels(), HandleHalfSize());
    UpdateEndHandles();
}

// A negative fPenWidthMM means no millimetre width was set, so the value is derived from the pixel
// width of the pen.
double TDesignBoxItemLine::PenWidthMM() const
{
    return fPenWidthMM >= 0 ? fPenWidthMM : DesignPixelsToMu(fPen.Width()) / 1000.0;
}

// The millimetre value is kept unrounded while the pen gets at least one pixel. Changed is called
// explicitly because SetWidth notifies only when the pixel width differs.
void TDesignBoxItemLine::SetPenWidthMM(double mm)
{
    fPenWidthMM = std::max(0.0, mm);
    fPen.SetWidth(std::max(1, DesignMMToPixels(fPenWidthMM)));
    Changed();
}

// A target that is not a line receives only what the base class copies.
void TDesignBoxItemLine::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemLine*>(&dest)) {
        d->fPen.Assign(fPen);
        d->fLineOrientation = fLineOrientation;
        d->fSelectionTolerancePx = fSelectionTolerancePx;
        d->fLineDragHandles = fLineDragHandles;
        d->fUnscaledPenWidth = fUnscaledPenWidth;
        d->fStaticPenWidth = fStaticPenWidth;
        d->fAngle = fAngle;
        d->fPenWidthMM = fPenWidthMM;
    }
    TDesignBoxItemSizable::AssignTo(dest);
}

// Values equal to the defaults are left out. The start and end corners are written every time,
// since the orientation alone does not tell which end is the start.
void TDesignBoxItemLine::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemSizable::SaveToJson(json);
    fPen.SaveToJson(json.addObject(QStringLiteral("pen")));
    if (fSelectionTolerancePx != 15)
        json.set(QStringLiteral("selectionTolerancePx"), fSelectionTolerancePx);
    if (fLineOrientation != TDesignLineOrientation::ldTopLeftBottomRight)
        json.set(QStringLiteral("orientation"), EnumToName(fLineOrientation));
    json.set(QStringLiteral("dhlStart"), EnumToName(fLineDragHandles[0]));
    json.set(QStringLiteral("dhlEnd"), EnumToName(fLineDragHandles[1]));
    if (fUnscaledPenWidth != 2)
        json.set(QStringLiteral("unscaledPenWidth"), QString::number(fUnscaledPenWidth));
    if (fStaticPenWidth)
        json.set(QStringLiteral("staticPenWidth"), true);
    if (fAngle != 0)
        json.set(QStringLiteral("angle"), fAngle);
}

// A missing key, wrong type or unknown enum name leaves the member as it is, so load into a fresh
// item if omitted keys are to mean defaults.
void TDesignBoxItemLine::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemSizable::LoadFromJson(json);
    if (const auto* p = json.getObject(QStringLiteral("pen"))) {
        BeginStyleUpdate();
        fPen.LoadFromJson(*p);
        EndStyleUpdate();
    }
    dbjson::readInt(json, QStringLiteral("selectionTolerancePx"), fSelectionTolerancePx, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("orientation"), fLineOrientation, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("dhlStart"), fLineDragHandles[0], Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("dhlEnd"), fLineDragHandles[1], Mode::Tolerant);
    // SaveToJson writes this number as text, but a plain integer is accepted too; text that is not
    // a number gives 2.
    if (const auto* v = json.find(QStringLiteral("unscaledPenWidth"))) {
        bool ok = false;
        const int n = v->isInt() ? v->toInt() : v->toString().toInt(&ok);
        fUnscaledPenWidth = (v->isInt() || ok) ? n : 2;
    }
    dbjson::readBool(json, QStringLiteral("staticPenWidth"), fStaticPenWidth, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("angle"), fAngle, Mode::Tolerant);
}

void TDesignBoxItemLineEx::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemLineEx*>(&dest))
        d->fLineEndStyles = fLineEndStyles;
    TDesignBoxItemLine::AssignTo(dest);
}

// The end styles use the same order as the handle pair, start then end, and both are written even
// when unchanged.
void TDesignBoxItemLineEx::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemLine::SaveToJson(json);
    json.set(QStringLiteral("lineEnd.dhlStart"), EnumToName(fLineEndStyles[0]));
    json.set(QStringLiteral("lineEnd.dhlEnd"), EnumToName(fLineEndStyles[1]));
}

void TDesignBoxItemLineEx::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemLine::LoadFromJson(json);
    dbjson::readEnum(json, QStringLiteral("lineEnd.dhlStart"), fLineEndStyles[0], Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("lineEnd.dhlEnd"), fLineEndStyles[1], Mode::Tolerant);
}
