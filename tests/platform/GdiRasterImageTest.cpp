/*
 * Checks the allocation, reuse and nearest-neighbour stretching of raster images against what
 * plain QImage and QPainter give. The allocation tests compare sizes and row lengths, then follow
 * a large buffer through painting, sharing and detaching. The stretch tests start from two equal
 * backgrounds, draw into one with the function under test and into the other with QPainter, and
 * require the whole images to match, so a stray write outside the target fails as well. Cases the
 * stretch functions do not handle must return false.
 */
#include "platform/gdi/Canvas.h"
#include "platform/gdi/RasterImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using namespace plat;

TEST(RasterImage, SizesFormatsAndRefusals)
{
    struct Case { int w, h; QImage::Format f; };
    // Small images and large ones (own, huge-page backed buffers) alike.
    for (Case c : {Case{1, 1, QImage::Format_RGB32}, Case{333, 7, QImage::Format_RGB32},
                   Case{3001, 1500, QImage::Format_RGB32}, Case{2999, 2000, QImage::Format_ARGB32_Premultiplied},
                   Case{4001, 3000, QImage::Format_Mono}, Case{3000, 2003, QImage::Format_RGB888}}) {
        const QImage img = NewRasterImage(c.w, c.h, c.f);
        ASSERT_FALSE(img.isNull()) << c.w << "x" << c.h;
        EXPECT_EQ(img.size(), QSize(c.w, c.h));
        EXPECT_EQ(img.format(), c.f);
        // A one-row QImage supplies Qt's own row length, padding to four bytes included: 4001 Mono
        // pixels need 501 bytes and take 504.
        EXPECT_EQ(img.bytesPerLine(), QImage(c.w, 1, c.f).bytesPerLine()) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(NewRasterImage(0, 10).isNull());
    EXPECT_TRUE(NewRasterImage(10, -1).isNull());
    EXPECT_TRUE(NewRasterImage(10, 10, QImage::Format_Invalid).isNull());
    // More than a row can address.
    EXPECT_TRUE(NewRasterImage(1 << 30, 2).isNull());
}

TEST(RasterImage, LargeBufferPaintsCopiesAndOutlivesItsCopies)
{
    // Declared outside the block so that it outlives both img and the canvas; the buffer has to
    // live until its last holder is gone.
    QImage copy;
    {
        QImage img = NewRasterImage(3000, 2000);
        Canvas canvas(&img);
        // The brush colour keeps red in its low byte, so 0x00336699 reads back as red 0x99, green
        // 0x66, blue 0x33.
        canvas.brush = {0x00336699, bsSolid};
        canvas.FillRect({0, 0, 3000, 2000});
        canvas.pen = Pen{clRed, 1, psSolid};
        canvas.MoveTo(10, 1999);
        // The line runs along the last row and stops before x 2990, so (2000, 1999) is red while
        // (2999, 1999) keeps the fill.
        canvas.LineTo(2990, 1999);
        canvas.End();
        copy = img;
        // Writing to a shared buffer detaches; the copy keeps the old pixels.
        img.setPixel(5, 5, qRgb(1, 2, 3));
        EXPECT_EQ(img.pixel(5, 5), qRgb(1, 2, 3));
    }
    EXPECT_EQ(copy.pixel(5, 5), QColor(0x99, 0x66, 0x33).rgb());
    EXPECT_EQ(copy.pixel(2000, 1999), QColor(Qt::red).rgb());
    EXPECT_EQ(copy.pixel(2999, 1999), QColor(0x99, 0x66, 0x33).rgb());
}

TEST(RasterImage, FitKeepsAnUnsharedBufferOfTheSameSize)
{
    QImage img;
    // The result tells whether img received a new buffer: true here, since a null image has none
    // to keep.
    EXPECT_TRUE(FitRasterImage(img, 2500, 1800));
    img.fill(Qt::green);
    // constBits() does not detach, so the addresses can be compared without changing who shares
    // the buffer.
    const uchar* bits = img.constBits();
    EXPECT_FALSE(FitRasterImage(img, 2500, 1800));
    EXPECT_EQ(img.constBits(), bits);
    EXPECT_EQ(img.pixel(2499, 1799), QColor(Qt::green).rgb());
    // Shared with a copy: the copy keeps it, the fitted image gets its own.
    const QImage held = img;
    EXPECT_TRUE(FitRasterImage(img, 2500, 1800));
    EXPECT_NE(img.constBits(), held.constBits());
    // One more row is already another size, and a different format at the same size also needs a
    // new buffer. An empty size leaves a null image and still counts as a change.
    EXPECT_TRUE(FitRasterImage(img, 2500, 1801));
    EXPECT_EQ(img.size(), QSize(2500, 1801));
    EXPECT_TRUE(FitRasterImage(img, 2500, 1801, QImage::Format_ARGB32));
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(FitRasterImage(img, 0, 5));
    EXPECT_TRUE(img.isNull());
}

namespace {

// Neighbouring pixels differ, so picking the wrong source column or row shows up. With seed 1,
// pixel (2, 3) is red 2 * 37 + 1 = 75, green 3 * 53 + 3 = 162 and blue 6 ^ 1 = 7.
QImage pattern(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37 + seed) & 255, (y * 53 + seed * 3) & 255, ((x * y) ^ seed) & 255));
    return img;
}

} // namespace

TEST(RasterImage, StretchGivesThePaintersPixels)
{
    // Up and down, odd ratios, and targets cut by every edge of the image.
    struct Case { int sw, sh; QRect target; };
    const Case cases[] = {
        {37, 23, {0, 0, 300, 200}},     {64, 48, {0, 0, 3024, 217}},  {300, 90, {0, 48, 300, 90}},
        {300, 90, {3, 5, 101, 31}},     {20, 10, {-7, 13, 90, 31}},   {2, 2, {1, 1, 299, 199}},
        {900, 700, {-300, -250, 450, 350}}, {41, 29, {259, 171, 41, 29}}, {13, 7, {280, 190, 77, 33}},
        {5, 400, {-2, -500, 9, 1200}},  {333, 3, {-1000, 100, 2500, 7}}, {7, 9, {0, 0, 299, 1}},
        {7, 9, {0, 0, 299, 1}}, {37, 23, {0, 0, 300, 200}}, {37, 23, {0, 0, 300, 200}}, // repeated sizes
    };
    int seed = 1;
    for (const Case& c : cases) {
        // The seed moves on with each case, so a repeated size arrives with other pixels, and any
        // left over from the earlier call would show.
        const QImage src = pattern(c.sw, c.sh, seed++);
        QImage got = pattern(300, 200, 99), want = got;
        {
            QPainter p(&want);
            // Without the smooth transform hint QPainter picks the nearest source pixel, which is
            // the rule the stretch has to reproduce.
            p.drawImage(c.target, src);
        }
        ASSERT_TRUE(StretchDrawNearest(got, c.target, src)) << c.sw << "x" << c.sh;
        EXPECT_EQ(got, want) << c.sw << "x" << c.sh << " into " << c.target.x() << "," << c.target.y() << " "
                             << c.target.width() << "x" << c.target.height();
    }
}

TEST(RasterImage, StretchLeavesOtherCasesToThePainter)
{
    QImage dst(50, 50, QImage::Format_RGB32);
    dst.fill(Qt::white);
    const QImage before = dst;
    // The refusals are, in order: a source with alpha, a source one pixel wide, a target without
    // width, a target 40000 pixels wide and, further down, a 24-bit destination. The sources made
    // here are never filled, as their pixels play no part in a refusal.
    EXPECT_FALSE(StretchDrawNearest(dst, {0, 0, 40, 40}, QImage(10, 10, QImage::Format_ARGB32)));
    EXPECT_FALSE(StretchDrawNearest(dst, {0, 0, 40, 40}, QImage(1, 10, QImage::Format_RGB32)));
    EXPECT_FALSE(StretchDrawNearest(dst, {0, 0, 0, 40}, pattern(10, 10, 1)));
    EXPECT_FALSE(StretchDrawNearest(dst, {0, 0, 40000, 40}, pattern(10, 10, 1)));
    QImage packed(50, 50, QImage::Format_RGB888);
    EXPECT_FALSE(StretchDrawNearest(packed, {0, 0, 40, 40}, pattern(10, 10, 1)));
    EXPECT_EQ(dst, before);
}

// A module matrix drawn without its picture: the painter's pixels of the
// picture at the block size, up, down and cut by the image's edges.
TEST(RasterImage, ModuleStretchGivesThePaintersPixelsOfTheModulePicture)
{
    struct Case { int cols, rows, block; QRect target; };
    const Case cases[] = {
        {18, 18, 4, {0, 0, 72, 72}},    {18, 18, 4, {4, 4, 64, 64}},   {21, 21, 1, {13, 7, 101, 101}},
        {32, 8, 3, {-5, 20, 250, 61}},  {25, 25, 1, {250, 150, 90, 90}}, {10, 10, 7, {0, 0, 300, 200}},
        {144, 144, 1, {1, 1, 143, 143}}, {44, 44, 2, {-40, -40, 120, 120}},
    };
    int seed = 3;
    for (const Case& c : cases) {
        std::vector<uint8_t> modules(size_t(c.cols) * size_t(c.rows));
        // One bit of the multiplied index gives a scattered but repeatable pattern of 0 and 1. The
        // shift lies between 7 and 11 depending on seed, 10 for the first case.
        for (size_t i = 0; i < modules.size(); ++i)
            modules[i] = uint8_t(((i * 2654435761u) >> (7 + seed % 5)) & 1);
        ++seed;
        QImage picture(c.cols * c.block, c.rows * c.block, QImage::Format_RGB32);
        // Pixel (x, y) shows module (x / block, y / block). With 18 columns and block 4, pixel (9,
        // 5) reads index 1 * 18 + 2 = 20.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, modules[size_t(y / c.block) * c.cols + x / c.block] ? qRgb(10, 20, 30)
                                                                                           : qRgb(250, 240, 230));
        QImage got = pattern(300, 200, seed), want = got;
        {
            QPainter p(&want);
            p.drawImage(c.target, picture);
        }
        // Only the modules are passed, yet target pixels must map as if the enlarged picture
        // existed: 18 modules at block 4 act as 72 pixels, so the first case is drawn one to one.
        // Set modules take the first colour, clear ones the second.
        ASSERT_TRUE(StretchDrawModulesNearest(got, c.target, modules.data(), c.cols, c.rows, c.block,
                                              qRgb(10, 20, 30), qRgb(250, 240, 230)))
            << c.cols << "x" << c.rows;
        EXPECT_EQ(got, want) << c.cols << "x" << c.rows << " at " << c.block << " into " << c.target.x() << ","
                             << c.target.y() << " " << c.target.width() << "x" << c.target.height();
    }
    QImage packed(50, 50, QImage::Format_RGB888);
    const uint8_t one[4] = {1, 0, 0, 1};
    EXPECT_FALSE(StretchDrawModulesNearest(packed, {0, 0, 40, 40}, one, 2, 2, 1, 0, ~0u));
    EXPECT_FALSE(StretchDrawModulesNearest(packed, {0, 0, 40, 40}, nullptr, 2, 2, 1, 0, ~0u));
}
