/*
 * Converts lengths between millimetres, Mu, inches, points and pixels, fits and turns rectangles,
 * and builds matrices for row vectors. Conversions given no resolution use ScreenPixelsPerInch.
 * Two roundings are in use, RoundHalfUp and roundEven, and they part at halves: 2.5 becomes 3 with
 * the first and 2 with the second. Exchanging them can shift results by a pixel.
 */
#include "designer/DesignBoxUnits.h"

#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"

#include <QGuiApplication>
#include <QObject>
#include <QVariant>
#include <QImage>
#include <QScreen>

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// Halves to even, as plat::RoundHalfEven, inline for the per-item pixel maths.
inline int32_t roundEven(double v)
{
    // Relies on the default floating-point rounding mode; 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

int sign(int32_t v)
{
    return (v > 0) - (v < 0);
}
} // namespace

int32_t RoundHalfUp(double x)
{
    // For negative x the difference is never positive, so the fraction is dropped: -2.7 gives -2.
    const double t = std::trunc(x);
    return static_cast<int32_t>(x - t >= 0.5 ? t + 1 : t);
}

int32_t DesignMMToPixels(double mm)
{
    if (mm == 0)
        return 0;
    // The factor is the resolution / 300 cut to three decimals; integer
    // arithmetic keeps 0.32 at 96 dpi from becoming 0.319.
    const double f = static_cast<double>(ScreenPixelsPerInch() * 1000 / 300) / 1000.0;
    const double m = std::trunc(mm * 1000) / 1000.0;
    const int32_t r = RoundHalfUp(m * 11.811 * f);
    // A positive length never vanishes. At 96 dpi, 0.1 mm is about 0.38 pixels, rounds to 0 and is
    // raised to 1, while 10 mm is 37.8 and gives 38.
    return (r == 0 && mm > 0) ? 1 : r;
}

double DesignMMToPixelsF(double mm)
{
    // Unlike DesignMMToPixels, nothing is cut to three decimals and there is no one-pixel minimum.
    // At 96 dpi, 25.4 mm comes to about 96.
    const float f = static_cast<float>(ScreenPixelsPerInch() / 300.0);
    return mm * 11.8110236220472440945 * f;
}

int32_t DesignPixelsToMu(int32_t pixels, int32_t dpi)
{
    if (dpi == 0)
        dpi = ScreenPixelsPerInch();
    // An inch is 25400 Mu, so one pixel at 96 dpi is 264.58 and gives 265.
    return RoundHalfUp(static_cast<double>(pixels) / dpi * 25400);
}

float DesignPixelsToMM(int32_t dpi, float pixels)
{
    if (dpi == 0)
        dpi = ScreenPixelsPerInch();
    return static_cast<float>(pixels / static_cast<double>(dpi) * 25.4);
}

int32_t DesignMMToMu(double mm)
{
    return LengthToMu(mm, 1000);
}

double DesignMuToMM(int32_t mu)
{
    return mu / 1000.0;
}

double DesignMuToInches(int32_t mu)
{
    return mu / 25400.0;
}

int32_t DesignMuToPixels(int32_t mu)
{
    // The product is formed in double because mu times the resolution could exceed 32 bits. Small
    // lengths may become 0 here.
    return roundEven(static_cast<double>(mu) * ScreenPixelsPerInch() / 25400.0);
}

TRect DesignRectMMToPixels(const TRectF& mm)
{
    // Edges are converted, not sizes, so a width can differ from the same length converted alone.
    // At 96 dpi, 0.4 mm to 1.4 mm gives 2 to 5, a width of 3, though 1 mm gives 4.
    return TRect{DesignMMToPixels(mm.Left), DesignMMToPixels(mm.Top), DesignMMToPixels(mm.Right),
                 DesignMMToPixels(mm.Bottom)};
}

void ScaleRect(TRect& rect, double factor)
{
    rect.Left = roundEven(rect.Left * factor);
    rect.Top = roundEven(rect.Top * factor);
    rect.Right = roundEven(rect.Right * factor);
    rect.Bottom = roundEven(rect.Bottom * factor);
}

int32_t PixelsToPoints(int32_t pixels)
{
    // The factor lies just under 0.75, which decides the halves: 2 pixels give 1.499999 and so 1
    // point, not 2.
    return RoundHalfUp(pixels * 0.74999943307112);
}

int32_t PointsToPixels(int32_t points)
{
    return RoundHalfUp(points * 1.33333333333333);
}

QString InvertChars(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<char16_t>(0xFFFF - text[i].unicode()));
    return out;
}

TAlignment JustificationToEditAlignment(int32_t justification)
{
    switch (justification) {
    case 1: return TAlignment::taCenter;
    case 2: return TAlignment::taRightJustify;
    default: return TAlignment::taLeftJustify;
    }
}

TDesignDirection OppositeDirection(TDesignDirection direction)
{
    static constexpr TDesignDirection table[4] = {TDesignDirection::adDown, TDesignDirection::adLeft,
                                                  TDesignDirection::adUp, TDesignDirection::adRight};
    // The mask keeps the index inside the table for any value; adUp (0) gives adDown.
    return table[static_cast<int>(direction) & 3];
}

TPoint KeepAspectOffset(TPoint offset, TDragHandlePos handle, double ratio)
{
    if (ratio == 0 || !std::isfinite(ratio))
        return offset;
    // The vertical movement decides and x follows from it, so ratio is height over width. Offset
    // (5, 20) at ratio 2 becomes (10, 20).
    TPoint r{roundEven(offset.y / ratio), offset.y};
    // At these corners x and y run against each other, so the sign comes from the drag itself:
    // (10, -20) at ratio 2 gives x = -10, which is turned back to 10.
    if (handle == TDragHandlePos::dhTopRight || handle == TDragHandlePos::dhBottomLeft) {
        if (sign(r.x) != sign(offset.x))
            r.x = -r.x;
        if (sign(r.y) != sign(offset.y))
            r.y = -r.y;
    }
    return r;
}

TPoint RotatePoint(TPoint centre, TPoint point, double sine, double cosine)
{
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    // Only the turned distance is rounded, then added to the whole-number centre. With y pointing
    // down, sine 1 and cosine 0 take (10, 0) about the origin to (0, 10), a clockwise turn.
    return TPoint{centre.x + roundEven(dx * cosine - dy * sine), centre.y + roundEven(dx * sine + dy * cosine)};
}

std::array<TPoint, 4> RotatedRectCorners(int32_t left, int32_t top, int32_t width, int32_t height,
                                         int32_t angle, bool aboutCentre)
{
    // The minus sign makes positive angles turn counter-clockwise on screen, where y points down.
    const double a = -(angle * std::numbers::pi / 180.0);
    const double s = std::sin(a), c = std::cos(a);
    const TPoint centre = aboutCentre ? TPoint{left + width / 2, top + height / 2} : TPoint{left, top};
    // The corners come row by row, not around the outline; a polygon needs the last two exchanged
    // or its sides cross.
    return {RotatePoint(centre, {left, top}, s, c), RotatePoint(centre, {left + width, top}, s, c),
            RotatePoint(centre, {left, top + height}, s, c),
            RotatePoint(centre, {left + width, top + height}, s, c)};
}

TRect DesignFitRectProportional(const TRect& source, const TRect& dest, bool centre)
{
    const double sw = source.Width(), sh = source.Height();
    const double dw = dest.Width(), dh = dest.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return TRect{dest.Left, dest.Top, dest.Left, dest.Top};
    // The tighter axis sets the scale. A 200 x 100 source in a 100 x 100 destination gets 0.5 and
    // becomes 100 x 50, moved down by 25 when centred.
    const double scale = (sh / dh >= sw / dw) ? dh / sh : dw / sw;
    const int32_t w = roundEven(sw * scale), h = roundEven(sh * scale);
    TRect r{dest.Left, dest.Top, dest.Left + w, dest.Top + h};
    if (centre)
        r.Offset((dest.Width() - w) / 2, (dest.Height() - h) / 2);
    return r;
}

bool FitBitmapToSize(QImage& image, TSize size)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || size.cx <= 0 || size.cy <= 0)
        return false;
    const double ratio = static_cast<double>(image.width()) / image.height();
    int32_t w, h;
    if (ratio >= static_cast<double>(size.cx) / size.cy) {
        w = size.cx;
        h = roundEven(size.cx / ratio);
    } else {
        w = roundEven(ratio * size.cy);
        h = size.cy;
    }
    // A very thin image can round to 0 on one side, which would give a null image, hence the
    // minimum of 1. The proportions are already worked out, so Qt must not adjust them again.
    image = image.scaled(std::max(w, 1), std::max(h, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

bool operator==(const TDesignMatrix& a, const TDesignMatrix& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.m[i][j] != b.m[i][j])
                return false;
    return true;
}

void MatrixSinCos(float angle, float& sine, float& cosine)
{
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

TDesignMatrix MatrixIdentity()
{
    return TDesignMatrix{};
}

TDesignMatrix MatrixRotation(float angle)
{
    TDesignMatrix r;
    float s, c;
    MatrixSinCos(angle, s, c);
    // The angle is in radians. With row vectors, (1, 0) maps to (c, s), which is why the minus
    // stands in the second row.
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

TDesignMatrix MatrixTranslation(float dx, float dy)
{
    TDesignMatrix r;
    r.m[2][0] = dx;
    r.m[2][1] = dy;
    return r;
}

// The product applies a first and then b, so the order of the arguments matters. Sums are kept in
// long double and rounded to float once per element.
TDesignMatrix MatrixMultiply(const TDesignMatrix& a, const TDesignMatrix& b)
{
    TDesignMatrix c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            long double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += static_cast<long double>(a.m[i][k]) * b.m[k][j];
            c.m[i][j] = static_cast<float>(sum);
        }
    return c;
}

TDesignMatrix MatrixRotationAbout(float px, float py, double degrees)
{
    // Brings the pivot to the origin, turns, and moves it back, so (px, py) stays in place apart
    // from rounding.
    const auto m = MatrixMultiply(MatrixTranslation(-px, -py),
                                  MatrixRotation(static_cast<float>(degrees * std::numbers::pi / 180.0)));
    return MatrixMultiply(m, MatrixTranslation(px, py));
}

int32_t FormPixelsPerInch(const QObject* control)
{
    if (control) {
        bool ok = false;
        // A control without the property yields an invalid variant; ok is then false and the
        // default of 96 applies.
        const int ppi = control->property("PixelsPerInch").toInt(&ok);
        if (ok && ppi > 0)
            return ppi;
    }
    return 96;
}

void StretchBitmapToCanvas(plat::Canvas& canvas, const TRect& dest, const QImage& bitmap)
{
    // The canvas belongs to the caller, so its copy mode is put back after the draw.
    const plat::CopyMode mode = canvas.copyMode;
    canvas.copyMode = plat::cmSrcCopy;
    canvas.StretchDraw(plat::Rect{dest.Left, dest.Top, dest.Right, dest.Bottom}, bitmap);
    canvas.copyMode = mode;
}
