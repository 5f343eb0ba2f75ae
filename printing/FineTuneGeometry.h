#pragma once
// The arithmetic of the graphical fine tune: the label and stock picture
// sizes it works from, the largest shift per axis, the shifts a drag of the
// two label copies gives, and the values' display text. The window itself
// (TfrmGraphicFineTune) builds on it.
#include <QSize>
#include <QString>

#include <cstdint>

struct TFineTuneSizes {
    int32_t BaseMuWidth = 30000, BaseMuHeight = 15000; // the label
    int32_t ImgMuWidth = 0, ImgMuHeight = 0;           // the stock picture, micrometres
    QSize ImgPixels;                                   // the stock picture, pixels
    int32_t MaxX = 0, MaxY = 0;                        // largest total shift per axis
    // Micrometres per picture pixel.
    double FactorX() const;
    double FactorY() const;
};

// labelMu: the label definition's size (a side of 1000 or less is not
// taken); imgMu: the template's picture size, else the brick's, else the cut
// item's (first non-zero); picture: the loaded picture (null when missing).
// A missing or empty picture, or a zero picture size, is replaced by the
// label's own size, so no factor ever divides by zero.
TFineTuneSizes FineTuneSizes(QSize labelMu, const int32_t imgMuWidth[3], const int32_t imgMuHeight[3], QSize picture,
                             int32_t maxFineTuneX, int32_t maxFineTuneY);

// The shifts a drag gives: positive when the labels moved left or up.
struct TFineTuneShift {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// base: nominal top-left corners of the first (left, top) and last (right,
// bottom) label in pixels; top/bottom: where their copies are now.
TFineTuneShift FineTuneShiftFromPanels(const TFineTuneSizes& sizes, QSize panel, int baseLeft, int baseTop,
                                       int baseRight, int baseBottom, QPoint top, QPoint bottom);
// A new position along one axis, clamped so that the total shift (saved +
// this visit's) stays within the limit; clamped tells whether it was.
int FineTuneClamp(int newPos, int basePos, double factor, int32_t savedShift, int32_t limit, bool& clamped);

// Millimetres as a plain decimal; inches as whole inches and the fraction
// rounded to 1/32 and reduced ("0 3/16", "-1 1/2").
QString FineTuneText(int32_t mu, bool inches);
