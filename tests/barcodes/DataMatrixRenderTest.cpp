#include <gtest/gtest.h>

#include <QImage>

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
