#include "platform/gdi/Canvas.h"
#include "platform/gdi/RasterImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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
    QImage copy;
    {
        QImage img = NewRasterImage(3000, 2000);
        Canvas canvas(&img);
        canvas.brush = {0x00336699, bsSolid};
        canvas.FillRect({0, 0, 3000, 2000});
        canvas.pen = Pen{clRed, 1, psSolid};
        canvas.MoveTo(10, 1999);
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
    EXPECT_TRUE(FitRasterImage(img, 2500, 1800));
    img.fill(Qt::green);
    const uchar* bits = img.constBits();
    EXPECT_FALSE(FitRasterImage(img, 2500, 1800));
    EXPECT_EQ(img.constBits(), bits);
    EXPECT_EQ(img.pixel(2499, 1799), QColor(Qt::green).rgb());
    // Shared with a copy: the copy keeps it, the fitted image gets its own.
    const QImage held = img;
    EXPECT_TRUE(FitRasterImage(img, 2500, 1800));
    EXPECT_NE(img.constBits(), held.constBits());
    EXPECT_TRUE(FitRasterImage(img, 2500, 1801));
    EXPECT_EQ(img.size(), QSize(2500, 1801));
    EXPECT_TRUE(FitRasterImage(img, 2500, 1801, QImage::Format_ARGB32));
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(FitRasterImage(img, 0, 5));
    EXPECT_TRUE(img.isNull());
}
