/*
 * Turns sizes and drag positions in pixels into label shifts in micrometres, with no state kept
 * between calls. FineTuneSizes settles the sizes and limits first, and its factors give the
 * micrometres per pixel that FineTuneClamp takes while a copy is dragged. FineTuneShiftFromPanels
 * then converts the copies' resting places into shifts, and FineTuneText formats a value for
 * display.
 */
#include "printing/FineTuneGeometry.h"

#include <QPoint>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

double TFineTuneSizes::FactorX() const { return double(ImgMuWidth) / std::max(1, ImgPixels.width()); }

double TFineTuneSizes::FactorY() const { return double(ImgMuHeight) / std::max(1, ImgPixels.height()); }

TFineTuneSizes FineTuneSizes(QSize labelMu, const int32_t imgMuWidth[3], const int32_t imgMuHeight[3], QSize picture,
                             int32_t maxFineTuneX, int32_t maxFineTuneY)
{
    TFineTuneSizes s;
    if (labelMu.width() > 1000)
        s.BaseMuWidth = labelMu.width();
    if (labelMu.height() > 1000)
        s.BaseMuHeight = labelMu.height();
    // The first positive entry wins; zero and negative ones are passed over.
    for (int i = 0; i < 3 && s.ImgMuWidth <= 0; ++i)
        s.ImgMuWidth = imgMuWidth[i];
    for (int i = 0; i < 3 && s.ImgMuHeight <= 0; ++i)
        s.ImgMuHeight = imgMuHeight[i];
    if (s.ImgMuWidth <= 0)
        s.ImgMuWidth = s.BaseMuWidth;
    if (s.ImgMuHeight <= 0)
        s.ImgMuHeight = s.BaseMuHeight;
    // Without a usable picture the label stands in, one pixel per 0.1 mm.
    if (picture.width() <= 0 || picture.height() <= 0) {
        s.ImgMuWidth = s.BaseMuWidth;
        s.ImgMuHeight = s.BaseMuHeight;
        picture = QSize(std::max(1, s.BaseMuWidth / 100), std::max(1, s.BaseMuHeight / 100));
    }
    s.ImgPixels = picture;
    // Without a limit of its own an axis gets 15% of the label, so 30000 wide allows 4500.
    s.MaxX = maxFineTuneX > 0 ? maxFineTuneX : int32_t(std::lround(s.BaseMuWidth * 0.15));
    s.MaxY = maxFineTuneY > 0 ? maxFineTuneY : int32_t(std::lround(s.BaseMuHeight * 0.15));
    return s;
}

TFineTuneShift FineTuneShiftFromPanels(const TFineTuneSizes& sizes, QSize panel, int baseLeft, int baseTop,
                                       int baseRight, int baseBottom, QPoint top, QPoint bottom)
{
    const double perPxX = double(sizes.BaseMuWidth) / std::max(1, panel.width());
    const double perPxY = double(sizes.BaseMuHeight) / std::max(1, panel.height());
    TFineTuneShift s;
    s.Left = int32_t(std::lround(perPxX * (baseLeft - top.x())));
    s.Top = int32_t(std::lround(perPxY * (baseTop - top.y())));
    // Only the last label's movement beyond the first one's counts as width: at 100 per pixel, 3
    // pixels left for the first and 5 for the last give Left 300, Width 200.
    s.Width = int32_t(std::lround(perPxX * (baseRight - bottom.x() - (baseLeft - top.x()))));
    s.Height = int32_t(std::lround(perPxY * (baseBottom - bottom.y() - (baseTop - top.y()))));
    return s;
}

int FineTuneClamp(int newPos, int basePos, double factor, int32_t savedShift, int32_t limit, bool& clamped)
{
    clamped = false;
    if (factor <= 0)
        return newPos;
    // Moving left or up makes the shift positive.
    const double shift = (basePos - newPos) * factor + savedShift;
    if (std::abs(shift) <= limit)
        return newPos;
    clamped = true;
    const double allowed = (shift > 0 ? limit : -limit) - savedShift;
    // Truncation rounds towards basePos, so the limit holds. With base 50, factor 100, saved 200
    // and limit 1000, position 30 would shift 2200; 800 is allowed, giving 42.
    return basePos - int(std::trunc(allowed / factor));
}

QString FineTuneText(int32_t mu, bool inches)
{
    // Three decimals are always printed, so the pattern strips zeros after the point only: 10000
    // gives 10, 1500 gives 1.5.
    if (!inches)
        return QString::number(mu / 1000.0, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    int n = int(std::lround(std::abs(mu) * 32.0 / 25400.0));
    const int whole = n / 32;
    n %= 32;
    QString text = (mu < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (n > 0) {
        int d = 32;
        while (n % 2 == 0) {
            n /= 2;
            d /= 2;
        }
        text += QStringLiteral(" %1/%2").arg(n).arg(d);
    }
    return text;
}
