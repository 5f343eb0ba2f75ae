#include <gtest/gtest.h>

#include <QImage>

#include "panels/symbols/classDiagrams.h"

namespace {

QImage canvasImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::green);
    return img;
}

TEST(DiagramSymbols, WarningTriangleInLargestSquare)
{
    QImage img = canvasImage(20, 10);
    {
        plat::Canvas c(&img);
        TWarningSymbol().DrawTo(&c, plat::Rect(0, 0, 20, 10), plat::clBlack, plat::clWhite);
    }
    const QRgb fg = qRgb(0, 0, 0), bg = qRgb(255, 255, 255);
    EXPECT_EQ(img.pixel(15, 5), bg); // right of the 10 x 10 square: background only
    EXPECT_EQ(img.pixel(19, 0), bg);
    EXPECT_EQ(img.pixel(0, 0), bg);  // beside the apex
    EXPECT_EQ(img.pixel(5, 1), fg);  // near the apex
    EXPECT_EQ(img.pixel(2, 9), fg);  // near the base
    EXPECT_EQ(img.pixel(5, 7), fg);  // between bar and dot
    // u = 1: bar x 4..5, rows 3..6; dot rows 8.
    EXPECT_EQ(img.pixel(4, 3), bg);
    EXPECT_EQ(img.pixel(5, 6), bg);
    EXPECT_EQ(img.pixel(5, 8), bg);
    EXPECT_EQ(img.pixel(6, 4), fg);
}

TEST(DiagramSymbols, ArrowGeometry)
{
    TArrowSymbol arrow;
    EXPECT_EQ(arrow.Direction(), arLeft);
    EXPECT_EQ(arrow.StemRatio(), 45);
    EXPECT_EQ(arrow.HeadRatio(), 25);

    QImage img = canvasImage(120, 40);
    {
        plat::Canvas c(&img);
        arrow.DrawTo(&c, plat::Rect(10, 10, 110, 30), plat::clBlack, plat::clWhite, arRight);
    }
    EXPECT_EQ(arrow.Direction(), arRight);
    EXPECT_EQ(arrow.HeadRatio(), 20);
    const QRgb fg = qRgb(0, 0, 0), bg = qRgb(255, 255, 255), none = QColor(Qt::green).rgb();
    // e = 5, f = 20: stem from y 5 to 15, head from x 80, tip at (99, 10).
    EXPECT_EQ(img.pixel(10 + 99, 10 + 10), fg);  // the tip
    EXPECT_EQ(img.pixel(10 + 0, 10 + 5), fg);    // stem corner outline
    EXPECT_EQ(img.pixel(10 + 40, 10 + 10), bg);  // inside the stem
    EXPECT_EQ(img.pixel(10 + 40, 10 + 3), none); // above the stem
    EXPECT_EQ(img.pixel(10 + 82, 10 + 3), bg);   // inside the head
    EXPECT_EQ(img.pixel(5, 5), none);            // outside the rectangle

    // Upward arrow in a tall rectangle: tip at the top centre.
    QImage up = canvasImage(20, 40);
    {
        plat::Canvas c(&up);
        arrow.DrawTo(&c, plat::Rect(0, 0, 20, 40), plat::clBlack, plat::clWhite, arUp);
    }
    EXPECT_EQ(up.pixel(10, 0), fg);
    EXPECT_EQ(up.pixel(10, 39), fg);  // stem bottom edge
    EXPECT_EQ(up.pixel(1, 39), none); // beside the stem
}

} // namespace
