#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "barcodes/classECC200DataMatrix.h"
#include "tests/barcodes/Decode2D.h"

namespace {

struct Rendered {
    QImage image;
    QRect used;
};

Rendered render(TEcc200DataMatrix& dm, QSize size, int quiet, TPixelMode mode, TBarCodeAlignment align)
{
    Rendered out{QImage(size, QImage::Format_RGB32), {}};
    out.image.fill(Qt::white);
    plat::Canvas canvas(&out.image);
    out.used = dm.RenderTo(&canvas, quiet, plat::Rect(0, 0, size.width(), size.height()), mode, align).ToQRect();
    canvas.End();
    return out;
}

TEcc200DataMatrix& encode(TEcc200DataMatrix& dm, const QString& data, TECC200Size size = ecc200_autosize)
{
    TEcc200ByteArray stream;
    dm.Calculate(data, size, shape_auto, encAuto, stream, dmStandard, {});
    return dm;
}

TEST(DataMatrixRender, ModuleSizeFitAndQuietZone)
{
    TEcc200DataMatrix dm;
    encode(dm, QStringLiteral("123456"));
    Rendered r = render(dm, QSize(95, 60), 0, pmStandard, bcaCentre);
    EXPECT_EQ(dm.BlockSize(), 6);
    EXPECT_EQ(dm.Bitmap().size(), QSize(60, 60));
    EXPECT_EQ(r.used, QRect(17, 0, 60, 60));
    EXPECT_EQ(r.image.pixel(17, 59), qRgb(0, 0, 0));   // bottom-left module is dark
    EXPECT_EQ(r.image.pixel(16, 59), qRgb(255, 255, 255));

    r = render(dm, QSize(95, 60), 10, pmStandard, bcaCentre);
    EXPECT_EQ(r.used, QRect(23, 6, 48, 48));

    r = render(dm, QSize(95, 60), 10, pmStandard, bcaRight);
    EXPECT_EQ(r.used.right(), 95 - 1 - 6);
    EXPECT_EQ(r.used.top(), 6);
    r = render(dm, QSize(95, 80), 0, pmStandard, bcaLeft);
    EXPECT_EQ(r.used, QRect(0, 0, 80, 80));
    r = render(dm, QSize(60, 95), 0, pmStandard, bcaLeft);
    EXPECT_EQ(r.used, QRect(0, 17, 60, 60)); // centred vertically
}

TEST(DataMatrixRender, RenderedSymbolsDecode)
{
    for (TPixelMode mode : {pmStandard}) {
        TEcc200DataMatrix dm;
        encode(dm, QStringLiteral("Patch panel A-12 port 07"));
        dm.SetBlockReductionPx(1);
        dm.SetBlockReductionActive(true);
        const Rendered r = render(dm, QSize(300, 200), 10, mode, bcaCentre);
        const auto d = decode2d::ZxingDataMatrix(r.image);
        ASSERT_TRUE(d.ok) << int(mode);
        EXPECT_EQ(d.bytes, QByteArray("Patch panel A-12 port 07"));
    }
    // Dot peen: round modules, dark at their centres, light at their corners.
    TEcc200DataMatrix dm;
    encode(dm, QStringLiteral("123456"));
    const Rendered r = render(dm, QSize(100, 100), 0, pmDotPeen, bcaLeft);
    EXPECT_EQ(dm.BlockSize(), 10);
    EXPECT_EQ(r.image.pixel(5, 95), qRgb(0, 0, 0));
    EXPECT_EQ(r.image.pixel(0, 99), qRgb(255, 255, 255));
}

TEST(DataMatrixRender, DarkAreaControlEnlargesEnclosedLightModules)
{
    TEcc200DataMatrix dm;
    encode(dm, QStringLiteral("Quibrel 0123456789 ABC"));
    const int R = dm.MatrixRowsNow(), C = dm.MatrixColsNow();
    auto dark = [&](int r, int c) { return r >= 0 && c >= 0 && r < R && c < C && dm.Module(r, c); };
    // A light module with three dark neighbours, one of them to its left.
    int lr = -1, lc = -1;
    for (int r = 0; r < R && lr < 0; ++r)
        for (int c = 1; c < C; ++c)
            if (!dm.Module(r, c) && dark(r, c - 1)
                && dark(r - 1, c) + dark(r + 1, c) + dark(r, c - 1) + dark(r, c + 1) >= 3) {
                lr = r;
                lc = c;
                break;
            }
    ASSERT_GE(lr, 0);
    auto pixelLeftOf = [&](int bs, TPixelMode mode, bool active) {
        dm.SetBlockReductionPx(1);
        dm.SetBlockReductionActive(active);
        const Rendered r = render(dm, QSize(C * bs, R * bs), 0, mode, bcaLeft);
        // The last pixel column of the dark neighbour, in the middle of the row.
        return r.image.pixel(lc * bs - 1, lr * bs + bs / 2);
    };
    EXPECT_EQ(pixelLeftOf(6, pmStandard, true), qRgb(255, 255, 255)); // 8 x 8 light square
    EXPECT_EQ(pixelLeftOf(6, pmStandard, false), qRgb(0, 0, 0));
    EXPECT_EQ(pixelLeftOf(3, pmStandard, true), qRgb(0, 0, 0));       // 1 is not below 3 div 3
    EXPECT_EQ(pixelLeftOf(6, pmDotPeen, true), pixelLeftOf(6, pmDotPeen, false)); // dots never grow
}

TEST(DataMatrixRender, TooSmallTargetDrawsTheWarningSymbol)
{
    TEcc200DataMatrix dm;
    encode(dm, QString(40, QChar(u'x')));
    const Rendered r = render(dm, QSize(20, 10), 0, pmStandard, bcaCentre);
    EXPECT_EQ(dm.BlockSize(), 0);
    EXPECT_EQ(r.used, QRect(0, 0, 20, 10));
    EXPECT_EQ(r.image.pixel(5, 1), qRgb(0, 0, 0));      // dark triangle
    EXPECT_EQ(r.image.pixel(5, 4), qRgb(255, 255, 255)); // light exclamation mark
    EXPECT_EQ(r.image.pixel(15, 5), qRgb(255, 255, 255));

    // Colours set for one render only.
    dm.SetTempColors(plat::clYellow, plat::clBlue);
    render(dm, QSize(20, 10), 0, pmStandard, bcaCentre);
    const Rendered again = render(dm, QSize(20, 10), 0, pmStandard, bcaCentre);
    EXPECT_EQ(again.image.pixel(5, 1), qRgb(0, 0, 0));
    // No canvas, empty target: nothing painted, target returned.
    EXPECT_EQ(dm.RenderTo(nullptr, 0, plat::Rect(1, 2, 3, 4), pmStandard, bcaLeft), plat::Rect(1, 2, 3, 4));
}

TEST(DataMatrixRender, HumanReadableTextBelow)
{
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    dm.Calculate(QStringLiteral("0123456789"), ecc200_autosize, shape_auto, encAuto, stream, dmStandard,
                 QStringLiteral("HRI"));
    dm.SetShowHumanReadable(true);
    const Rendered r = render(dm, QSize(200, 200), 0, pmStandard, bcaCentre);
    EXPECT_LT(r.used.height(), 200);
    // Some dark text pixels below the symbol.
    bool ink = false;
    for (int y = r.used.bottom() + 1; y < 200 && !ink; ++y)
        for (int x = 0; x < 200; ++x)
            if (qGray(r.image.pixel(x, y)) < 128) {
                ink = true;
                break;
            }
    EXPECT_TRUE(ink);
}

} // namespace

namespace {

// The symbol bitmap as one fill per module paints it: dark modules, then
// with dark-area control every light module with three or four dark
// neighbours grown by the reduction.
QImage moduleByModule(const TEcc200DataMatrix& dm, int bs, int grow)
{
    const int rows = dm.MatrixRowsNow(), cols = dm.MatrixColsNow();
    QImage img(cols * bs, rows * bs, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (dm.Module(r, c))
                p.fillRect(QRect(c * bs, r * bs, bs, bs), Qt::black);
    auto dark = [&](int r, int c) { return r >= 0 && c >= 0 && r < rows && c < cols && dm.Module(r, c); };
    for (int r = 0; grow > 0 && r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!dm.Module(r, c) && dark(r - 1, c) + dark(r + 1, c) + dark(r, c - 1) + dark(r, c + 1) >= 3)
                p.fillRect(QRect(c * bs - grow, r * bs - grow, bs + 2 * grow, bs + 2 * grow), Qt::white);
    return img;
}

} // namespace

// The bitmap is written row by row; it must hold what one fill per module
// gave, with and without dark-area control, at every block size.
TEST(DataMatrixRender, ScanLinesEqualOneFillPerModule)
{
    int checked = 0;
    for (const char* data : {"123456", "Patch panel A-12 port 07, cable CAT6 blue; Patch panel A-12"})
        for (const int side : {20, 61, 150, 333})
            for (const int reduction : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << data << " side " << side << " reduction " << reduction);
                TEcc200DataMatrix dm;
                encode(dm, QString::fromLatin1(data));
                dm.SetBlockReductionPx(reduction);
                dm.SetBlockReductionActive(reduction > 0);
                render(dm, QSize(side, side), 5, pmStandard, bcaCentre);
                const int bs = dm.BlockSize();
                if (bs < 1)
                    continue; // too small for the symbol: the warning sign
                ++checked;
                const int grow = reduction > 0 && bs > 1 && reduction < bs / 3 ? reduction : 0;
                EXPECT_TRUE(dm.Bitmap() == moduleByModule(dm, bs, grow));
            }
    EXPECT_GE(checked, 20);
}

// A two-dimensional symbol on a plain image is drawn in place, with no work
// bitmap of its own: the pixels must be those of drawing apart and copying
// in (a clip that covers the whole image keeps the copy).
TEST(DataMatrixRender, InPlaceEqualsWorkBitmapCopy)
{
    registerBarcodeClasses();
    for (const bcFontType type : {bcDataMatrix, bcCode2D})
        for (const char* data : {"42", "Patch panel A-12 port 07, cable CAT6 blue"})
            for (const QRect where : {QRect(0, 0, 90, 90), QRect(13, 7, 101, 77), QRect(40, 30, 57, 130),
                                      QRect(0, 0, 72, 72), QRect(3, 1, 197, 199), QRect(150, 150, 80, 80)}) {
                SCOPED_TRACE(testing::Message() << int(type) << " " << data << " at " << where.x() << ","
                                                << where.y() << " " << where.width() << "x" << where.height());
                QImage direct(200, 200, QImage::Format_RGB32), copied(200, 200, QImage::Format_RGB32);
                direct.fill(qRgb(250, 240, 0));
                copied.fill(qRgb(250, 240, 0));
                for (QImage* img : {&direct, &copied}) {
                    auto bc = TBarcode::CreateTyped(type);
                    plat::Canvas canvas(img);
                    if (img == &copied)
                        canvas.SetClipRect({0, 0, 200, 200});
                    ASSERT_EQ(canvas.DirectImage() != nullptr, img == &direct);
                    bc->Render(QString::fromLatin1(data), canvas, plat::Rect::FromQRect(where));
                    canvas.End();
                }
                EXPECT_TRUE(direct == copied);
            }
}
