#pragma once
// Length scales of a design (millimetres, Mu = 1/1000 mm, screen pixels),
// the shared geometric helpers and the 3 x 3 matrices that turn rotated items.
// All routines are stateless apart from reading the screen resolution.
#include "designer/DesignBoxTypes.h"

#include <QString>

#include <array>
#include <cstdint>

class QImage;
class QObject;
namespace plat {
class Canvas;
}

// Trunc(x) + 1 when the fractional part is at least 0.5, else Trunc(x);
// negative values are therefore cut towards zero at the half.
int32_t RoundHalfUp(double x);

// The screen's pixels per inch (96 on a standard screen). Read once from the
// primary screen; SetScreenPixelsPerInch fixes it (tests, headless tools), 0 clears.
int32_t ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int32_t dpi);

// The resolution a control's window was laid out for: the window's own
// "PixelsPerInch" property when it records one, else 96 (the resolution
// every window of the program is laid out at).
int32_t FormPixelsPerInch(const QObject* control);

int32_t DesignMMToPixels(double mm);
double DesignMMToPixelsF(double mm);
int32_t DesignPixelsToMu(int32_t pixels, int32_t dpi = 0);
float DesignPixelsToMM(int32_t dpi, float pixels);
int32_t DesignMMToMu(double mm);
double DesignMuToMM(int32_t mu);
double DesignMuToInches(int32_t mu);
int32_t DesignMuToPixels(int32_t mu);
TRect DesignRectMMToPixels(const TRectF& mm);
void ScaleRect(TRect& rect, double factor);
int32_t PixelsToPoints(int32_t pixels);
int32_t PointsToPixels(int32_t points);

// Bitwise complement of every UTF-16 unit; its own inverse.
QString InvertChars(const QString& text);
// 1 centre, 2 right, anything else left.
TAlignment JustificationToEditAlignment(int32_t justification);
TDesignDirection OppositeDirection(TDesignDirection direction);
// Keep-aspect correction of a drag offset; a ratio of 0 leaves the offset as it is.
TPoint KeepAspectOffset(TPoint offset, TDragHandlePos handle, double ratio);
TPoint RotatePoint(TPoint centre, TPoint point, double sine, double cosine);
// Corners top-left, top-right, bottom-left, bottom-right turned by -angle degrees.
std::array<TPoint, 4> RotatedRectCorners(int32_t left, int32_t top, int32_t width, int32_t height,
                                         int32_t angle, bool aboutCentre);
// The source scaled to fit the destination keeping its proportions; an empty
// source or destination gives the destination's top-left corner, zero sized.
TRect DesignFitRectProportional(const TRect& source, const TRect& dest, bool centre);
// Stretches the image to fit the size keeping its proportions (up or down).
// False, and the image unchanged, for an empty image or size.
bool FitBitmapToSize(QImage& image, TSize size);
// The whole bitmap copied into the rectangle, stretched (plain source copy).
void StretchBitmapToCanvas(plat::Canvas& canvas, const TRect& dest, const QImage& bitmap);

// Row-major 3 x 3 affine matrix applied to row vectors (x, y, 1).
struct TDesignMatrix {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    TPointF Map(TPointF p) const
    {
        return TPointF{p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
    }
    friend bool operator==(const TDesignMatrix& a, const TDesignMatrix& b);
};

void MatrixSinCos(float angle, float& sine, float& cosine);
TDesignMatrix MatrixIdentity();
TDesignMatrix MatrixRotation(float angle);
TDesignMatrix MatrixTranslation(float dx, float dy);
TDesignMatrix MatrixMultiply(const TDesignMatrix& a, const TDesignMatrix& b);
// Translation(-px, -py) x Rotation(degrees) x Translation(px, py).
TDesignMatrix MatrixRotationAbout(float px, float py, double degrees);
