#pragma once
// The bitmap pager that cuts a long page image into printer pages, and the
// conversions of the printer's set-up. The page printer's own set-up (a
// QPrinter) is printing/pageprinter/PagePrinterSetup.
#include <QImage>

#include <cstdint>

class QFont;
namespace plat {
class Bitmap;
}

// Same face name, pitch and style.
bool SameFont(const QFont& a, const QFont& b);

// Micrometres to pixels: via inches rounded to 1/1000, then to the nearest
// pixel with halves to even.
int32_t MuToPixels(int64_t mu, int32_t dpi);

class TBitmapPager {
public:
    TBitmapPager(const QImage& aSource, int32_t aSliceSizePx);

    bool isPortrait() const { return fAspect < 1.0; }
    int32_t pageCount() const;
    // Copies slice aPageIndex into Dest; aPageSizePx below 1 uses the
    // pager's slice size. With aAntiSmearDots, every slice but the last has
    // its far end blanked.
    bool getPage(int32_t aPageIndex, int32_t aPageSizePx, QImage& Dest, int32_t aAntiSmearDots);
    // The same into a drawing bitmap (the thermal driver's page bitmap).
    bool getPage(int32_t aPageIndex, int32_t aPageSizePx, plat::Bitmap& Dest, int32_t aAntiSmearDots);

    bool sliceHorizontally() const { return fSliceHorizontally; }
    void setSliceHorizontally(bool value) { fSliceHorizontally = value; }
    bool endOfBitmap() const { return fEndOfBitmap; }

private:
    bool vertical() const { return isPortrait() && fSliceHorizontally; }

    QImage fSource;
    long double fAspect = 1.0;
    bool fSliceHorizontally = false;
    bool fEndOfBitmap = false;
    int32_t fSliceSizePx = 0;
};
