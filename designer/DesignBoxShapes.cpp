/*
 * Draws the designer's shape items and stores their settings in JSON. A concrete shape's Paint
 * runs the base shape's Paint first, stops there when the placeholder is shown, and otherwise
 * turns RectPixels() and its settings into canvas calls. The outline routines work from their
 * arguments alone and return pixel points, which polygon() hands to the canvas. Property setters
 * limit or round the new value and call Changed() only when the stored one differs. Copying,
 * saving and loading handle a class's own fields and leave the rest to the base class.
 */
#include "designer/DesignBoxShapes.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"

#include <QTransform>

#include <cmath>

namespace {

using dbjson::Mode;

// Counts read from a document are kept within what a paint can draw.
constexpr int32_t MaxStoredCount = 1000;

int32_t clampCount(int32_t v, int32_t lo, int32_t hi)
{
    return std::clamp(v, lo, hi);
}

// World transform turning by degrees about the centre of r.
QTransform rotationAbout(const TRect& r, int32_t degrees)
{
    const float a = float(degrees * M_PI / 180.0);
    const float c = std::cos(a), s = std::sin(a);
    // The halves are integer divisions, so the centre falls on a whole pixel: Left 10 and width 5
    // give 12, not 12.5.
    const double cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    // Qt applies the leftmost matrix first: the centre moves to the origin, the turn happens
    // there, and the last step moves it back. With y growing downward a positive angle turns
    // clockwise; at 90 degrees the point (1, 0) goes to (0, 1).
    return QTransform::fromTranslate(-cx, -cy) * QTransform(c, s, -s, c, 0, 0) * QTransform::fromTranslate(cx, cy);
}

void polygon(plat::Canvas& canvas, const std::vector<plat::Point>& pts)
{
    // An empty outline is a valid result, for instance for an arrow direction outside the four
    // known ones, and draws nothing.
    if (pts.size() >= 2)
        canvas.Polygon(pts);
}

} // namespace

// The placeholder replaces the filled shape instead of lying over it. The method cannot tell its
// caller which way it went, so derived Paint methods test fShowPlaceholder again before adding
// their own drawing.
void TDesignBoxItemBaseShape::Paint(plat::Canvas& canvas)
{
    if (fShowPlaceholder) {
        PaintBase(canvas);
        DrawPlaceholder(canvas, RectPixels(), 1, fPlaceHolderText, fPlaceHolderTextColor, fPlaceHolderTextBGColor,
                        false);
        return;
    }
    TDesignBoxItemFilledShape::Paint(canvas);
}

// ---- ellipse and rectangle ----

void TDesignBoxItemEllipse::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    const TRect r = RectPixels();
    const QTransform old = canvas.WorldTransform();
    // The turn is multiplied in front of the current transform, so it acts in the item's own
    // coordinates and whatever the canvas already applied still follows.
    if (fAngle != 0)
        canvas.SetWorldTransform(rotationAbout(r, fAngle) * old);
    canvas.Ellipse(toPlatRect(r));
    // The transform belongs to the canvas and would outlive this call; without restoring it, later
    // drawing would be turned as well.
    canvas.SetWorldTransform(old);
}

void TDesignBoxItemRectangle::SetRoundnessMm(double mm)
{
    // The radius is kept in whole thousandths of a millimetre and the rest is cut off: 1.2345 mm
    // becomes 1234. The comparison uses the cut value, so a smaller difference does not count as a
    // change.
    const int32_t mu = int32_t(std::trunc(mm * 1000));
    if (mu != FRoundnessMu) {
        FRoundnessMu = mu;
        Changed();
    }
}

void TDesignBoxItemRectangle::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    const TRect r = RectPixels();
    int32_t rr = DesignMuToPixels(FRoundnessMu);
    // The conversion above takes no zoom, so the scale is applied here, and only for an item that
    // belongs to a design box. A radius of 10 pixels at scale 1.5 becomes 15.
    if (FDesignBox)
        rr = RoundEven(GetScale() * rr);
    const QTransform old = canvas.WorldTransform();
    if (fAngle != 0)
        canvas.SetWorldTransform(rotationAbout(r, fAngle) * old);
    // The last two arguments are the full width and height of the corner ellipse, hence twice the
    // radius: 15 gives 30.
    canvas.RoundRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1, 2 * rr, 2 * rr);
    canvas.SetWorldTransform(old);
}

void TDesignBoxItemRectangle::AssignTo(TDesignBoxBaseItem& dest) const
{
    // A destination of another class skips this field but still receives what the base class
    // copies. The other AssignTo methods below follow the same pattern.
    if (auto* d = dynamic_cast<TDesignBoxItemRectangle*>(&dest))
        d->FRoundnessMu = FRoundnessMu;
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemRectangle::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    // A zero radius is not written, so a document with square corners carries no roundnessMu key.
    if (FRoundnessMu != 0)
        json.set(QStringLiteral("roundnessMu"), FRoundnessMu);
}

void TDesignBoxItemRectangle::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    dbjson::readMu(json, QStringLiteral("roundnessMu"), FRoundnessMu, Mode::Tolerant);
}

// ---- capsule ----

std::vector<plat::Point> TDesignBoxItemCapsule::SineOutline(const TRect& r, int32_t radius)
{
    // The outline runs clockwise on screen: top edge, right side, bottom edge, left side. Each
    // part gives 21 points, 84 in all, and starts on the corner where the previous one ended, so
    // the corners occur twice.
    const int32_t W = r.Width();
    // The cap of W / 2 - 1 keeps the right end of the straight edges to the right of the left end:
    // width 100 and radius 80 give d = 49, which leaves 2 pixels between them. A negative radius
    // is not capped; it puts the corners outside the rectangle and bows the sides inward.
    const int32_t d = std::min(W / 2 - 1, radius);
    const double x1 = r.Left + d, x2 = r.Right - d, h = r.Bottom - r.Top;
    std::vector<plat::Point> pts;
    pts.reserve(84);
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        pts.push_back({RoundEven(x1 + (x2 - x1) * t), r.Top});
    }
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        // Half a sine wave: the bulge is 0 at both corners and d at mid-height, where the side
        // touches the rectangle's edge. With Right 100 and d 20 it starts at 80 and reaches 100 at
        // i = 10.
        pts.push_back({RoundEven(x2 + d * std::sin(M_PI * t)), RoundEven(r.Top + h * t)});
    }
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        pts.push_back({RoundEven(x2 - (x2 - x1) * t), r.Bottom});
    }
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        pts.push_back({RoundEven(x1 - d * std::sin(M_PI * t)), RoundEven(r.Bottom - h * t)});
    }
    return pts;
}

// Same clockwise walk as SineOutline, but each side is half an ellipse with horizontal radius a
// and half the height as vertical radius. Each of the four parts has N + 1 = 31 points.
std::vector<plat::Point> TDesignBoxItemCapsule::ArcOutline(const TRect& r, int32_t a)
{
    constexpr int N = 30;
    const int32_t d = std::min(std::max(1, std::abs(a)), std::max(1, r.Width() / 2));
    const double x1 = r.Left + d, x2 = r.Right - d;
    const double ry = (r.Bottom - r.Top) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    // The sign of a selects the side of the edge on which the ellipse centre lies. With Right 100,
    // a = 20 puts it at 80 and the arc bows out to 100; a = -20 puts it at 120 and the arc bows
    // inward to 100.
    const double cxR = a > 0 ? r.Right - d : r.Right + d;
    const double cxL = a > 0 ? r.Left + d : r.Left - d;
    std::vector<plat::Point> pts;
    pts.reserve(4 * (N + 1));
    for (int i = 0; i <= N; ++i)
        pts.push_back({RoundEven(x1 + ((x2 - x1) * i) / N), r.Top});
    for (int i = 0; i <= N; ++i) {
        // Runs from -90 to +90 degrees. As y grows downward, that leads from the top edge through
        // the middle to the bottom edge.
        const double th = M_PI * i / N - M_PI / 2;
        pts.push_back({RoundEven(cxR + a * std::cos(th)), RoundEven(cy + ry * std::sin(th))});
    }
    for (int i = 0; i <= N; ++i)
        pts.push_back({RoundEven(x2 - ((x2 - x1) * i) / N), r.Bottom});
    for (int i = 0; i <= N; ++i) {
        // Runs back from +90 to -90 degrees, so the left side is drawn upward and ends where the
        // top edge began.
        const double th = M_PI / 2 - M_PI * i / N;
        pts.push_back({RoundEven(cxL - a * std::cos(th)), RoundEven(cy + ry * std::sin(th))});
    }
    return pts;
}

void TDesignBoxItemCapsule::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    const TRect r = RectPixels();
    polygon(canvas, FDrawMethod == TDesignSideArcDrawMethod::saSine ? SineOutline(r, FSideArcRadius)
                                                                     : ArcOutline(r, FSideArcRadius));
}

void TDesignBoxItemCapsule::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemCapsule*>(&dest)) {
        d->FSideArcRadius = FSideArcRadius;
        d->FDrawMethod = FDrawMethod;
    }
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemCapsule::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("sideArcRadius"), FSideArcRadius);
    json.set(QStringLiteral("drawMethod"), EnumToName(FDrawMethod));
}

void TDesignBoxItemCapsule::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    dbjson::readInt(json, QStringLiteral("sideArcRadius"), FSideArcRadius, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("drawMethod"), FDrawMethod, Mode::Tolerant);
}

// ---- grid ----

void TDesignBoxItemGrid::SetRows(int32_t n)
{
    // At least one row, since LinePositions divides by the count.
    n = std::max(1, n);
    if (n != FRows) { FRows = n; Changed(); }
}

void TDesignBoxItemGrid::SetColumns(int32_t n)
{
    n = std::max(1, n);
    if (n != FColumns) { FColumns = n; Changed(); }
}

// Returns count + 1 positions, both borders included. The step is an integer and the last cell
// takes the remainder: 0 to 100 in 3 parts gives 0, 33, 66, 100, so the last cell is 34 wide.
// Adding end itself, rather than start + count * step, keeps the final line on the border.
std::vector<int32_t> TDesignBoxItemGrid::LinePositions(int32_t start, int32_t end, int32_t count)
{
    count = std::max(1, count);
    const int32_t step = (end - start) / count;
    std::vector<int32_t> out;
    out.reserve(size_t(count) + 1);
    for (int32_t i = 0; i < count; ++i)
        out.push_back(start + i * step);
    out.push_back(end);
    return out;
}

void TDesignBoxItemGrid::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    const TRect r = RectPixels();
    // The background has to come before the lines, or it would paint over them.
    canvas.FillRect(toPlatRect(r));
    for (int32_t x : LinePositions(r.Left, r.Right, FColumns)) {
        canvas.MoveTo(x, r.Top);
        canvas.LineTo(x, r.Bottom);
    }
    for (int32_t y : LinePositions(r.Top, r.Bottom, FRows)) {
        canvas.MoveTo(r.Left, y);
        canvas.LineTo(r.Right, y);
    }
}

void TDesignBoxItemGrid::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemGrid*>(&dest)) {
        d->FRows = FRows;
        d->FColumns = FColumns;
    }
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemGrid::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("rows"), FRows);
    json.set(QStringLiteral("columns"), FColumns);
}

void TDesignBoxItemGrid::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    // The two counts are taken as a pair: a document with just one of the keys leaves both
    // unchanged.
    if (json.contains(QStringLiteral("columns")) && json.contains(QStringLiteral("rows"))) {
        int32_t c = FColumns, r = FRows;
        dbjson::readInt(json, QStringLiteral("columns"), c);
        dbjson::readInt(json, QStringLiteral("rows"), r);
        // The values pass through locals so that the members receive only limited counts: a stored
        // 5000 becomes 1000 and a stored 0 becomes 1.
        FColumns = clampCount(c, 1, MaxStoredCount);
        FRows = clampCount(r, 1, MaxStoredCount);
    }
}

// ---- arrow ----

TDesignBoxItemArrow::TDesignBoxItemArrow(TDesignBox* box) : TDesignBoxItemBaseShape(box)
{
    BeginStyleUpdate();
    FPen.SetColor(clBlack);
    FBrush.SetColor(clWhite);
    FBrush.SetStyle(TBrushStyle::bsSolid);
    EndStyleUpdate();
}

void TDesignBoxItemArrow::SetDirection(TDesignDirection d)
{
    if (d == FDirection)
        return;
    FDirection = d;
    // The last direction is remembered separately for each axis, so ApplyDrawDirection can later
    // return to the one that suits the item's proportions.
    if (d == TDesignDirection::adUp || d == TDesignDirection::adDown)
        fVDrawDirection = d;
    else
        fHDrawDirection = d;
    Changed();
}

void TDesignBoxItemArrow::SetStemRatio(int32_t v)
{
    v = std::clamp(v, 1, 100);
    if (v != FStemRatio) { FStemRatio = v; Changed(); }
}

void TDesignBoxItemArrow::SetHeadRatio(int32_t v)
{
    v = std::clamp(v, 1, 100);
    if (v != FHeadRatio) { FHeadRatio = v; Changed(); }
}

void TDesignBoxItemArrow::SetDrawDirection(TDesignDirection horizontal, TDesignDirection vertical)
{
    TDesignBoxItemBaseShape::SetDrawDirection(horizontal, vertical);
    // The arrow keeps its axis and takes the new direction for it: one pointing up, given left and
    // down, now points down.
    FDirection = (FDirection == TDesignDirection::adUp || FDirection == TDesignDirection::adDown) ? vertical : horizontal;
}

void TDesignBoxItemArrow::ApplyDrawDirection()
{
    const double w = WidthMM(), h = HeightMM();
    // Tall and square items take the vertical direction, wide ones the horizontal: 30 by 40 mm
    // gives 1.33, so vertical. The test on w comes first to avoid dividing by zero; an item
    // without width ends up horizontal.
    FDirection = (w > 0 && h / w >= 1) ? fVDrawDirection : fHDrawDirection;
}

// Builds the arrow relative to (0, 0) and then shifts it to the rectangle. The first point is
// repeated at the end, giving eight points for seven corners. A direction outside the four cases
// leaves the list empty.
std::vector<plat::Point> TDesignBoxItemArrow::Outline(const TRect& r, TDesignDirection d, int32_t stem, int32_t head)
{
    const int32_t W = r.Width(), H = r.Height();
    std::vector<plat::Point> p;
    const bool horz = d == TDesignDirection::adLeft || d == TDesignDirection::adRight;
    // The free margin on either side of the stem, with stem as a percentage of the size across the
    // arrow; q is the head length as a percentage of the size along it. For 100 by 40 pointing
    // right, with stem 50 and head 30, the margin is (40 - 20) / 2 = 10 and q is 30. The head then
    // starts at x = 70 and its tip is at (99, 20).
    const int32_t in = horz ? (H - RoundEven(H * stem / 100.0)) / 2 : (W - RoundEven(W * stem / 100.0)) / 2;
    const int32_t q = horz ? RoundEven(W * head / 100.0) : RoundEven(H * head / 100.0);
    switch (d) {
    case TDesignDirection::adRight:
        p = {{0, in}, {W - q, in}, {W - q, 0}, {W - 1, H / 2}, {W - q, H - 1}, {W - q, H - in}, {0, H - in}, {0, in}};
        break;
    case TDesignDirection::adLeft:
        p = {{W - 1, in}, {q, in}, {q, 0}, {0, H / 2}, {q, H - 1}, {q, H - in}, {W - 1, H - in}, {W - 1, in}};
        break;
    case TDesignDirection::adDown:
        p = {{in, 0}, {in, H - q}, {0, H - q}, {W / 2, H - 1}, {W - 1, H - q}, {W - in, H - q}, {W - in, 0}, {in, 0}};
        break;
    case TDesignDirection::adUp:
        p = {{in, H - 1}, {in, q}, {0, q}, {W / 2, 0}, {W - 1, q}, {W - in, q}, {W - in, H - 1}, {in, H - 1}};
        break;
    }
    for (auto& pt : p) {
        pt.X += r.Left;
        pt.Y += r.Top;
    }
    return p;
}

void TDesignBoxItemArrow::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    polygon(canvas, Outline(RectPixels(), FDirection, FStemRatio, FHeadRatio));
}

void TDesignBoxItemArrow::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemArrow*>(&dest)) {
        d->FDirection = FDirection;
        d->FStemRatio = FStemRatio;
        d->FHeadRatio = FHeadRatio;
    }
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemArrow::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("direction"), EnumToName(FDirection));
    json.set(QStringLiteral("stemRatio"), FStemRatio);
    json.set(QStringLiteral("headRatio"), FHeadRatio);
}

void TDesignBoxItemArrow::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    dbjson::readEnum(json, QStringLiteral("direction"), FDirection, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("stemRatio"), FStemRatio, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("headRatio"), FHeadRatio, Mode::Tolerant);
}

// ---- triangle ----

std::vector<plat::Point> TDesignBoxItemTriangle::Outline(const TRect& rect, int32_t angle, bool constrain)
{
    // Normalising first lets the corners below rely on Top being above Bottom and Left being left
    // of Right.
    const TRect r = rect.Normalized();
    const TPoint c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    const double a = double(float(angle * M_PI / 180.0));
    // The tip is in the middle of the top edge and the base lies along the bottom. The turn is
    // about the rectangle's centre, not the triangle's centre of gravity.
    const TPoint corners[3] = {{(r.Left + r.Right) / 2, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    std::vector<plat::Point> out;
    for (const TPoint& p : corners) {
        TPoint q = RotatePointByAngle(c, p, a);
        // Each corner is pulled back on its own, so a turned triangle can change its shape. In a
        // 100 by 40 rectangle turned by 90 degrees, the base corners land 50 pixels above and
        // below the centre, where only 20 are available.
        if (constrain)
            q = ClampPointToRect(q, r);
        out.push_back({q.x, q.y});
    }
    return out;
}

void TDesignBoxItemTriangle::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    polygon(canvas, Outline(RectPixels(), fAngle, fconstrainRotation));
}

// ---- polygon ----

void TDesignBoxItemPolygon::Setsides(int32_t n)
{
    n = std::clamp(n, MinSides, MaxSides);
    if (n != fSides) { fSides = n; Changed(); }
}

// Places the corners on an ellipse that fills the rectangle when stretched, or otherwise on a
// circle with the smaller half-size as radius: 200 by 100 gives radii 100 and 50, or 50 and 50.
std::vector<plat::Point> TDesignBoxItemPolygon::Outline(const TRect& rect, int32_t sides, bool stretch, int32_t angle)
{
    sides = std::clamp(sides, MinSides, MaxSides);
    const TRect r = rect.Normalized();
    const TPoint c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
    if (!stretch)
        rx = ry = std::min(rx, ry);
    // Starting at 90 degrees puts the first corner at the top. Four sides start at 45, so the
    // figure stands on an edge instead of a corner; with radius 50 its corners lie 35 pixels from
    // the centre in x and y.
    const double step = 360.0 / sides, start = sides == 4 ? 45.0 : 90.0;
    const double a = angle * M_PI / 180.0;
    std::vector<plat::Point> out;
    for (int i = 0; i < sides; ++i) {
        const double t = (i * step + start) * M_PI / 180.0;
        // The sine is subtracted because y grows downward on the canvas.
        TPoint p{c.x + RoundEven(std::cos(t) * rx), c.y - RoundEven(std::sin(t) * ry)};
        // The turn comes after the stretch, so a stretched polygon turns as a whole and keeps its
        // proportions.
        if (angle != 0)
            p = RotatePointByAngle(c, p, a);
        out.push_back({p.x, p.y});
    }
    return out;
}

void TDesignBoxItemPolygon::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    polygon(canvas, Outline(RectPixels(), fSides, fStretch, fAngle));
}

void TDesignBoxItemPolygon::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemPolygon*>(&dest)) {
        d->fSides = fSides;
        d->fStretch = fStretch;
    }
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemPolygon::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("sides"), fSides);
    json.set(QStringLiteral("stretch"), fStretch);
    json.set(QStringLiteral("angle"), fAngle);
}

void TDesignBoxItemPolygon::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    int32_t n = fSides;
    // The count changes only when readInt reports a value, and then within the same limits as in
    // Setsides.
    if (dbjson::readInt(json, QStringLiteral("sides"), n))
        fSides = std::clamp(n, MinSides, MaxSides);
    dbjson::readBool(json, QStringLiteral("stretch"), fStretch);
}

// ---- divider ----

TDesignBoxItemDivider::TDesignBoxItemDivider(TDesignBox* box) : TDesignBoxItemBaseShape(box)
{
    BeginStyleUpdate();
    FBrush.SetColor(clBlack);
    FBrush.SetStyle(TBrushStyle::bsSolid);
    EndStyleUpdate();
}

void TDesignBoxItemDivider::SetDividerWidthMM(double mm)
{
    // Cut to whole thousandths of a millimetre, as for the rectangle's corner radius.
    const int32_t mu = int32_t(std::trunc(mm * 1000));
    if (mu != fDividerWidthMu) { fDividerWidthMu = mu; Changed(); }
}

void TDesignBoxItemDivider::SetColour(TColor c)
{
    // The brush colour alone decides whether there is anything to do; the pen is then set to match
    // it.
    if (FBrush.Color() == c)
        return;
    BeginStyleUpdate();
    FBrush.SetColor(c);
    FPen.SetColor(c);
    EndStyleUpdate();
    Changed();
}

void TDesignBoxItemDivider::ApplyDrawOrientation()
{
    const TRect r = BoundsRectMuSized();
    const double w = std::abs(r.Width()), h = std::abs(r.Height());
    // Wide and square items become horizontal, unlike the arrow, which turns a square vertical.
    // Testing for zero height first avoids the division and also gives horizontal. The absolute
    // values above make a negative width or height count by its size.
    fOrientation = (h == 0 || w / h >= 1) ? TDesignOrientation::doHorz : TDesignOrientation::doVert;
}

TRect TDesignBoxItemDivider::BarRect(const TRect& rect) const
{
    const TRect r = rect.Normalized();
    const int32_t W = r.Width(), H = r.Height();
    int32_t t = DesignMMToPixels(DividerWidthMM());
    t = std::min(t, fOrientation == TDesignOrientation::doHorz ? H : W);
    if (FDesignBox)
        t = RoundEven(FDesignBox->ScaleFactor() * t);
    if (fOrientation == TDesignOrientation::doHorz) {
        // Centres the bar across the divider: height 40 and thickness 10 leave 15 pixels above and
        // 15 below. With height 41 the odd pixel goes below, because the division drops the half.
        const int32_t top = r.Top + (H - t) / 2;
        return {r.Left, top, r.Right, top + t};
    }
    const int32_t left = r.Left + (W - t) / 2;
    return {left, r.Top, left + t, r.Bottom};
}

void TDesignBoxItemDivider::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    // A width of zero or less leaves just what the base class painted.
    if (fShowPlaceholder || fDividerWidthMu <= 0)
        return;
    // Pen and brush are set after the base Paint, so they override whatever it left on the canvas.
    // Using one colour for both makes the bar's border merge with its fill.
    canvas.brush = {FBrush.Color(), plat::bsSolid};
    canvas.pen.Style = plat::psSolid;
    canvas.pen.PenColor = FBrush.Color();
    canvas.Rectangle(toPlatRect(BarRect(RectPixels())));
}

void TDesignBoxItemDivider::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemDivider*>(&dest)) {
        d->fOrientation = fOrientation;
        d->fDividerWidthMu = fDividerWidthMu;
    }
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemDivider::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("orientation"), EnumToName(fOrientation));
    json.set(QStringLiteral("dividerWidthMu"), fDividerWidthMu);
    FBrush.SaveToJson(json.addObject(QStringLiteral("brush")));
}

void TDesignBoxItemDivider::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    dbjson::readEnum(json, QStringLiteral("orientation"), fOrientation, Mode::Tolerant);
    dbjson::readMu(json, QStringLiteral("dividerWidthMu"), fDividerWidthMu, Mode::Tolerant);
}

// ---- star ----

void TDesignBoxItemStar::SetDelta(int32_t d)
{
    d = std::clamp(d, 1, 100);
    if (d != fDelta) { fDelta = d; Changed(); }
}

// Alternates between an outer and an inner circle around the rectangle's centre, giving two
// corners per star point. Limiting the number of points to at least 1 also keeps the angle step
// below from dividing by zero.
std::vector<plat::Point> TDesignBoxItemStar::Outline(const TRect& r, int32_t points, int32_t delta, int32_t angle)
{
    points = std::clamp(points, 1, MaxStoredCount);
    const int32_t W = r.Width(), H = r.Height();
    const int32_t cx = r.Left + W / 2, cy = r.Top + H / 2;
    // An integer half of the smaller side: 41 gives 20. With delta 50 the inner radius is then 10;
    // delta 100 makes both radii equal, so the notches disappear.
    const double outer = std::min(W, H) / 2;
    const double inner = delta / 100.0 * outer;
    const double a = angle * M_PI / 180.0;
    std::vector<plat::Point> out;
    // With y growing downward, -90 degrees is straight up, so the first tip is at the top. Five
    // points give ten corners, 36 degrees apart, with the tips at the even indexes.
    double t = -M_PI / 2;
    for (int i = 0; i < 2 * points; ++i, t += M_PI / points) {
        const double rad = (i % 2 == 0) ? outer : inner;
        TPoint p{cx + RoundEven(std::cos(t) * rad), cy + RoundEven(std::sin(t) * rad)};
        if (angle != 0)
            p = RotatePointByAngle({cx, cy}, p, a);
        out.push_back({p.x, p.y});
    }
    return out;
}

void TDesignBoxItemStar::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    polygon(canvas, Outline(RectPixels(), fPoints, fDelta, fAngle));
}

void TDesignBoxItemStar::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemStar*>(&dest)) {
        d->fPoints = fPoints;
        d->fDelta = fDelta;
    }
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemStar::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("starPoints"), fPoints);
    json.set(QStringLiteral("starDelta"), fDelta);
}

void TDesignBoxItemStar::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    int32_t n = fPoints;
    // The count goes through a local, so fPoints receives only a value from 1 to 1000 and stays as
    // it was when readInt returns false.
    if (dbjson::readInt(json, QStringLiteral("starPoints"), n, Mode::Tolerant))
        fPoints = clampCount(n, 1, MaxStoredCount);
    dbjson::readInt(json, QStringLiteral("starDelta"), fDelta, Mode::Tolerant);
}
