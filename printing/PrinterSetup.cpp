/*
 * Cuts a long page image into printer-sized slices and converts micrometres to printer pixels.
 * TBitmapPager cuts along the width unless the image is portrait and horizontal slicing is on,
 * when it cuts down the height. The page index picks the slice in getPage, which clears the end
 * mark and sets it again when the slice reaches the end of the image. The drawing bitmap overload
 * takes its slice from the QImage one.
 */
#include "printing/PrinterSetup.h"

#include "platform/gdi/Bitmap.h"
#include "platform/rtl/Rtl.h"

#include <QFont>
#include <QPainter>

#include <cmath>
#include <memory>

bool SameFont(const QFont& a, const QFont& b)
{
    // Size is not compared, so one face in 8 and in 12 points counts as the same font.
    return a.family() == b.family() && a.fixedPitch() == b.fixedPitch() && a.bold() == b.bold() &&
           a.italic() == b.italic() && a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}

int32_t MuToPixels(int64_t mu, int32_t dpi)
{
    const double milliInches = std::round(1000.0 * double(mu) / 25400.0); // halves away from zero
    return int32_t(plat::RoundHalfEven(milliInches / 1000.0 * dpi));
}

TBitmapPager::TBitmapPager(const QImage& aSource, int32_t aSliceSizePx)
    : fSource(aSource), fSliceSizePx(aSliceSizePx) // shared until either side writes: still a private copy
{
    fAspect = fSource.height() > 0 ? (long double)fSource.width() / fSource.height() : 1.0L;
}

int32_t TBitmapPager::pageCount() const
{
    if (fSliceSizePx <= 0)
        return 1;
    const int64_t extent = vertical() ? fSource.height() : fSource.width();
    // Rounds up: 1000 pixels in slices of 300 give 1299 / 300 = 4 pages, the last one 100 pixels
    // long.
    return int32_t((extent + fSliceSizePx - 1) / fSliceSizePx);
}

bool TBitmapPager::getPage(int32_t aPageIndex, int32_t aPageSizePx, QImage& Dest, int32_t aAntiSmearDots)
{
    if (!Dest.isNull())
        Dest.fill(Qt::white);
    const int32_t s = aPageSizePx >= 1 ? aPageSizePx : fSliceSizePx;
    fEndOfBitmap = false;
    if (s <= 0) {
        Dest = fSource.copy();
        fEndOfBitmap = true;
        return true;
    }
    const bool vert = vertical();
    const int64_t extent = vert ? fSource.height() : fSource.width();
    // The product is 64 bits wide, so a large index cannot overflow before the range check.
    const int64_t start = int64_t(aPageIndex) * s;
    if (aPageIndex < 0 || start >= extent)
        return false;
    int64_t end = start + s;
    if (end >= extent) {
        end = extent;
        fEndOfBitmap = true;
    }
    const QRect slice = vert ? QRect(0, int(start), fSource.width(), int(end - start))
                             : QRect(int(start), 0, int(end - start), fSource.height());
    Dest = fSource.copy(slice);
    if (aAntiSmearDots > 0 && !fEndOfBitmap) {
        // A dot counts as 85 micrometres: 2 dots are 170, then 7 thousandths of an inch, then 2.1
        // and so 2 pixels.
        const int32_t b = MuToPixels(int64_t(aAntiSmearDots) * 85, 300);
        const QRect blank = vert ? QRect(0, Dest.height() - b, Dest.width(), b)
                                 : QRect(Dest.width() - b, 0, b, Dest.height());
        const QImage::Format former = Dest.format();
        // QPainter cannot paint on an 8-bit indexed image, so shallow slices are painted as RGB888
        // and converted back.
        const bool paintable = Dest.depth() >= 16;
        QImage work = paintable ? Dest : Dest.convertToFormat(QImage::Format_RGB888);
        {
            QPainter p(&work);
            p.fillRect(blank, Qt::white);
        }
        Dest = paintable ? work : work.convertToFormat(former);
    }
    return true;
}

bool TBitmapPager::getPage(int32_t aPageIndex, int32_t aPageSizePx, plat::Bitmap& Dest, int32_t aAntiSmearDots)
{
    QImage slice;
    const bool ok = getPage(aPageIndex, aPageSizePx, slice, aAntiSmearDots);
    if (ok) {
        Dest.Assign(slice);
    } else {
        // Nothing copied: Dest stays, filled white.
        plat::Canvas& canvas = Dest.Canvas();
        const plat::Brush brush = canvas.brush;
        canvas.brush = plat::Brush{plat::clWhite, plat::bsSolid};
        canvas.FillRect(plat::Rect(0, 0, Dest.Width(), Dest.Height()));
        canvas.brush = brush;
    }
    return ok;
}
