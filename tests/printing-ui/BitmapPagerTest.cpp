/*
 * Checks how a bitmap is cut into printer pages, how lengths become dots, and how paper and fonts
 * are set and compared. The pager tests feed in wholly black images, so white at the end of a page
 * can only be the blank strip the pager leaves there, and whiteTail measures it. Pages are asked
 * for by index, and endOfBitmap refers to the page fetched last. Both kinds of destination, QImage
 * and plat::Bitmap, are covered.
 */
#include "printing/PrinterSetup.h"
#include "printing/pageprinter/PagePrinterSetup.h"

#include "platform/gdi/Bitmap.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

QImage black(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Number of white columns at the right end (rows at the bottom when vertical).
int whiteTail(const QImage& img, bool vertical)
{
    // Samples only the first row or column, and only red, which is enough for black and white
    // images. A wholly white image gives its full extent.
    int n = 0;
    const int extent = vertical ? img.height() : img.width();
    for (int i = extent - 1; i >= 0; --i) {
        const QRgb c = vertical ? img.pixel(0, i) : img.pixel(i, 0);
        if (qRed(c) != 255)
            break;
        ++n;
    }
    return n;
}

} // namespace

TEST(BitmapPager, SlicesAcrossTheWidth)
{
    struct Case {
        int slice, pages, lastWidth;
    } cases[] = {{1000, 3, 1000}, {1100, 3, 800}, {3000, 1, 3000}, {4000, 1, 3000}};
    // The last slice is what remains, not padded: 3000 - 2 * 1100 = 800. A slice wider than the
    // bitmap gives one page of 3000.
    for (const Case& c : cases) {
        TBitmapPager pager(black(3000, 500), c.slice);
        EXPECT_FALSE(pager.isPortrait());
        ASSERT_EQ(pager.pageCount(), c.pages) << c.slice;
        QImage dest;
        for (int i = 0; i < c.pages; ++i) {
            ASSERT_TRUE(pager.getPage(i, 0, dest, 37));
            const bool last = i == c.pages - 1;
            EXPECT_EQ(pager.endOfBitmap(), last);
            EXPECT_EQ(dest.height(), 500);
            EXPECT_EQ(dest.width(), last ? c.lastWidth : c.slice);
            // 37-dot anti-smear: 37 white pixels at the end of every slice but the last.
            EXPECT_EQ(whiteTail(dest, false), last ? 0 : 37) << c.slice << " page " << i;
        }
        // Indexes start at 0, so the page count itself is already past the end.
        EXPECT_FALSE(pager.getPage(c.pages, 0, dest, 0));
    }
}

TEST(BitmapPager, WholeBitmapAndVerticalBands)
{
    // A slice size of 0 means no slicing; the single page is also the last, so the 37 dots are not
    // blanked.
    TBitmapPager whole(black(300, 200), 0);
    EXPECT_EQ(whole.pageCount(), 1);
    QImage dest;
    ASSERT_TRUE(whole.getPage(0, 0, dest, 37));
    EXPECT_TRUE(whole.endOfBitmap());
    EXPECT_EQ(dest.size(), QSize(300, 200));
    EXPECT_EQ(whiteTail(dest, false), 0);

    // A portrait page sliced horizontally is cut into bands across its height.
    TBitmapPager bands(black(200, 2500), 1000);
    EXPECT_TRUE(bands.isPortrait());
    // 200 columns fit in one slice of 1000. Only after the switch is the height cut, 2500 = 1000 +
    // 1000 + 500.
    EXPECT_EQ(bands.pageCount(), 1); // strips across the width by default
    bands.setSliceHorizontally(true);
    ASSERT_EQ(bands.pageCount(), 3);
    ASSERT_TRUE(bands.getPage(1, 0, dest, 37));
    EXPECT_EQ(dest.size(), QSize(200, 1000));
    EXPECT_EQ(whiteTail(dest, true), 37);
    ASSERT_TRUE(bands.getPage(2, 0, dest, 37));
    EXPECT_EQ(dest.size(), QSize(200, 500));
    EXPECT_EQ(whiteTail(dest, true), 0);
    // A square counts as landscape.
    EXPECT_FALSE(TBitmapPager(black(10, 10), 5).isPortrait());
    // An explicit page size wins over the pager's slice size.
    ASSERT_TRUE(bands.getPage(0, 2000, dest, 0));
    EXPECT_EQ(dest.height(), 2000);
}

TEST(BitmapPager, MuToPixels)
{
    // Lengths are in thousandths of a millimetre, 25400 to the inch, and round to the nearest dot:
    // 3145 * 300 / 25400 = 37.1 gives 37, and 50000 * 300 / 25400 = 590.6 gives 591.
    EXPECT_EQ(MuToPixels(37 * 85, 300), 37);
    EXPECT_EQ(MuToPixels(25400, 300), 300);
    EXPECT_EQ(MuToPixels(50000, 300), 591);
    EXPECT_EQ(MuToPixels(0, 300), 0);
}

TEST(PrinterPageSetup, StandardAndCustomPaper)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/dev/null"));
    // Starts from Letter so that finding A4 afterwards proves a change.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    SetPrinterPageMu(printer, false, 210000, 297000);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    // No standard size matches, and the sheet is wider than tall; width and height must still come
    // back unswapped.
    SetPrinterPageMu(printer, false, 100000, 50000);
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 100.0, 0.01);
    EXPECT_NEAR(mm.height(), 50.0, 0.01);

    // Orientation only.
    SetPrinterPageSetup(printer, true, 0, 0);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(printer.pageLayout().pageSize().size(QPageSize::Millimeter).width(), 100.0, 0.01);

    // The width is in tenths of a millimetre: 2159 is Letter's 215.9 mm. An unknown width returns
    // false and leaves the paper as it was.
    EXPECT_TRUE(StandardPaperSize(2159, printer));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_FALSE(StandardPaperSize(2000, printer));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
}

// Point size does not count, so 10 and 14 are the same font; weight and family do.
TEST(PrinterPageSetup, SameFont)
{
    QFont a(QStringLiteral("Arial"), 10);
    QFont b(QStringLiteral("Arial"), 14);
    EXPECT_TRUE(SameFont(a, b));
    b.setBold(true);
    EXPECT_FALSE(SameFont(a, b));
    EXPECT_FALSE(SameFont(a, QFont(QStringLiteral("Courier New"), 10)));
}

TEST(BitmapPager, IntoADrawingBitmap)
{
    TBitmapPager pager(black(3000, 500), 1100);
    // Starts at 10 by 10, so the sizes below show that getPage resizes its destination.
    plat::Bitmap dest(10, 10, plat::pf32bit);
    ASSERT_TRUE(pager.getPage(1, 0, dest, 37));
    EXPECT_EQ(dest.Width(), 1100);
    EXPECT_EQ(dest.Height(), 500);
    EXPECT_EQ(whiteTail(dest.Image(), false), 37);
    // The bitmap has pages 0 to 2. A refused page still leaves the destination at slice width,
    // with its first row white.
    EXPECT_FALSE(pager.getPage(3, 0, dest, 37));
    EXPECT_EQ(whiteTail(dest.Image(), false), 1100); // nothing copied: white
}
