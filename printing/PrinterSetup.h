#pragma once
// Page printer set-up (orientation and paper of the page printer before a
// print) and the bitmap pager that cuts a long page image into printer pages.
#include <QImage>

#include <cstdint>

class QFont;
class QPrinter;
namespace plat {
class Bitmap;
}

// The page printer prints go to (created on first use).
QPrinter& CurrentPagePrinter();

// Length and width in tenths of a millimetre; a length of 0 sets only the
// orientation.
void SetPrinterPageSetup(QPrinter& printer, bool landscape, int32_t length, int32_t width);
void SetPrinterPageSetup(bool landscape, int32_t length, int32_t width);
void SetPrinterPageMu(QPrinter& printer, bool landscape, int32_t widthMu, int32_t heightMu);
void SetPrinterPageMu(bool landscape, int32_t widthMu, int32_t heightMu);
// 2100 selects A4, 2159 Letter; any other width changes nothing (false).
bool StandardPaperSize(int32_t width, QPrinter& printer);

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
