// Length conversions, rounding rules, geometry helpers, matrices and colour text.
#include "designer/DesignBoxUnits.h"
#include "designer/DesignColors.h"
#include "platform/rtl/Exception.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(DesignUnits, RoundHalfUpDiffersFromBankersRound)
{
    // The expected values come from adding 0.5 and then cutting off the fraction: -2.5 becomes
    // -2.0 and gives -2, and -2.6 becomes -2.1 and also gives -2. Rounding halves to even would
    // turn 2.5 into 2, so that row tells the two rules apart.
    struct Case { double in; int32_t out; } cases[] = {
        {2.5, 3}, {3.5, 4}, {2.4999, 2}, {-2.5, -2}, {-2.6, -2}, {0.5, 1}, {0, 0}, {377.952, 378},
    };
    for (auto c : cases)
        EXPECT_EQ(RoundHalfUp(c.in), c.out) << c.in;
}

TEST(DesignUnits, MillimetresToPixelsTable)
{
    // The count is mm * dpi / 25.4 plus a half, cut toward zero: -10 mm at 96 dpi is -37.8, then
    // -37.3, then -37. A positive length too short for a pixel still gives 1, as 0.0001 mm shows,
    // while zero and -0.0001 mm give 0.
    struct Case { int dpi; double mm; int32_t px; } cases[] = {
        {96, 0, 0}, {96, 0.0001, 1}, {96, -0.0001, 0}, {96, 1, 4}, {96, 100, 378}, {96, 25.4, 96},
        {96, -10, -37}, {120, 100, 472}, {144, 100, 567}, {300, 1, 12}, {300, 100, 1181}, {300, 25.4, 300},
    };
    for (auto c : cases) {
        ScopedScreenDpi dpi(c.dpi);
        EXPECT_EQ(DesignMMToPixels(c.mm), c.px) << c.dpi << " dpi, " << c.mm << " mm";
    }
}

TEST(DesignUnits, MuAndPixelConversionsTable)
{
    {
        ScopedScreenDpi dpi(96);
        EXPECT_EQ(DesignMuToPixels(25400), 96);
        EXPECT_EQ(DesignMuToPixels(1000), 4);     // 3.78 px
        EXPECT_EQ(DesignMuToPixels(132292), 500); // 500.0001
        EXPECT_EQ(DesignPixelsToMu(96), 25400);
        EXPECT_EQ(DesignPixelsToMu(1), 265);      // 264.58
        EXPECT_EQ(DesignPixelsToMu(1, 300), 85);  // 84.67
        // The resolution comes first here and the pixel count second, the reverse of
        // DesignPixelsToMu. A resolution of 0 means the screen's, so 96 pixels at 96 dpi are 25.4
        // mm; with 600 given, 4760 * 25.4 / 600 is 201.50667.
        EXPECT_FLOAT_EQ(DesignPixelsToMM(0, 96), 25.4f);
        EXPECT_FLOAT_EQ(DesignPixelsToMM(600, 4760), 201.50667f);
        EXPECT_NEAR(DesignMMToPixelsF(100), 377.95, 0.01);
    }
    {
        ScopedScreenDpi dpi(300);
        EXPECT_EQ(DesignMuToPixels(25400), 300);
        EXPECT_EQ(DesignMuToPixels(1000), 12); // 11.81
        EXPECT_EQ(DesignPixelsToMu(300), 25400);
        EXPECT_FLOAT_EQ(DesignPixelsToMM(0, 300), 25.4f);
    }
    // This conversion cuts toward zero instead of rounding: 12345.6 becomes 12345 and -1000.9
    // becomes -1000.
    EXPECT_EQ(DesignMMToMu(12.3456), 12345);
    EXPECT_EQ(DesignMMToMu(-1.0009), -1000);
    EXPECT_DOUBLE_EQ(DesignMuToMM(1500), 1.5);
    EXPECT_DOUBLE_EQ(DesignMuToInches(50800), 2.0);
    EXPECT_EQ(PixelsToPoints(96), 72);
    EXPECT_EQ(PointsToPixels(72), 96);
    EXPECT_EQ(PointsToPixels(9), 12);
}

TEST(DesignUnits, MuToPixelsRoundsHalvesToEven)
{
    // At 100 dpi a pixel is exactly 254 Mu, so these lengths land on true halves. DesignMMToPixels
    // takes positive halves up, so the two conversions are not interchangeable.
    ScopedScreenDpi dpi(100);
    EXPECT_EQ(DesignMuToPixels(127), 0);  // 0.5 -> 0
    EXPECT_EQ(DesignMuToPixels(381), 2);  // 1.5 -> 2
    EXPECT_EQ(DesignMuToPixels(635), 2);  // 2.5 -> 2
}

TEST(DesignUnits, RectsAndScaling)
{
    EXPECT_EQ(DesignRectMMToPixels(TRectF{1, 2, 100, 25.4f}), (TRect{4, 8, 378, 96}));
    TRect r{10, 15, 25, 35};
    // The rectangle is changed in place and each edge is rounded by itself, so the width of 15
    // becomes 7 and the height of 20 becomes 10.
    ScaleRect(r, 0.5);
    EXPECT_EQ(r, (TRect{5, 8, 12, 18})); // 7.5 -> 8, 12.5 -> 12, 17.5 -> 18
}

TEST(DesignUnits, InvertCharsIsItsOwnInverse)
{
    for (const QString& s : {QString(), QStringLiteral("abc"), QStringLiteral("\u00e9\u20ac"),
                            QString::fromUtf8("\xF0\x9F\x98\x80 emoji")}) {
        const QString inv = InvertChars(s);
        EXPECT_EQ(inv.size(), s.size());
        // Empty text equals its own inverse. For the other texts the inequality must hold, because
        // u = 0xFFFF - u has no whole-number solution.
        if (!s.isEmpty()) {
            EXPECT_NE(inv, s);
        }
        EXPECT_EQ(InvertChars(inv), s);
    }
    EXPECT_EQ(InvertChars(QStringLiteral("A")).at(0).unicode(), 0xFFFF - 0x41);
}

TEST(DesignUnits, DirectionsAndAlignment)
{
    EXPECT_EQ(OppositeDirection(TDesignDirection::adUp), TDesignDirection::adDown);
    EXPECT_EQ(OppositeDirection(TDesignDirection::adDown), TDesignDirection::adUp);
    EXPECT_EQ(OppositeDirection(TDesignDirection::adLeft), TDesignDirection::adRight);
    EXPECT_EQ(OppositeDirection(TDesignDirection::adRight), TDesignDirection::adLeft);
    EXPECT_EQ(JustificationToEditAlignment(1), TAlignment::taCenter);
    EXPECT_EQ(JustificationToEditAlignment(2), TAlignment::taRightJustify);
    EXPECT_EQ(JustificationToEditAlignment(0), TAlignment::taLeftJustify);
    EXPECT_EQ(JustificationToEditAlignment(7), TAlignment::taLeftJustify);
}

TEST(DesignUnits, KeepAspectOffset)
{
    // The vertical offset is kept and the horizontal one becomes y / ratio, with its sign flipped
    // for the top-right and bottom-left handles: -8 / 2 is -4, which turns into 4 at the top right
    // and stays -4 at the top left. A ratio of 0 leaves the offset unchanged.
    EXPECT_EQ(KeepAspectOffset({10, -8}, TDragHandlePos::dhTopRight, 2), (TPoint{4, -8}));
    EXPECT_EQ(KeepAspectOffset({10, -8}, TDragHandlePos::dhTopLeft, 2), (TPoint{-4, -8}));
    EXPECT_EQ(KeepAspectOffset({-3, 10}, TDragHandlePos::dhBottomLeft, 0.5), (TPoint{-20, 10}));
    EXPECT_EQ(KeepAspectOffset({5, 7}, TDragHandlePos::dhBottomRight, 0), (TPoint{5, 7}));
}

TEST(DesignUnits, RotatedCorners)
{
    // A quarter turn about the top-left corner: -90 degrees maps (x, y) to (y, -x) around it.
    const auto c = RotatedRectCorners(0, 0, 10, 20, 90, false);
    // The corners come as top-left, top-right, bottom-left, bottom-right of the unturned
    // rectangle, so c[1] is (10, 0) turned to (0, -10).
    EXPECT_EQ(c[0], (TPoint{0, 0}));
    EXPECT_EQ(c[1], (TPoint{0, -10}));
    EXPECT_EQ(c[2], (TPoint{20, 0}));
    EXPECT_EQ(c[3], (TPoint{20, -10}));
    const auto s = RotatedRectCorners(0, 0, 10, 10, 180, true);
    EXPECT_EQ(s[0], (TPoint{10, 10}));
    EXPECT_EQ(s[3], (TPoint{0, 0}));
    // The arguments are pivot, point, sine, cosine. A sine of 1 carries +x to +y, the opposite
    // sense to the 90 degrees above.
    EXPECT_EQ(RotatePoint({0, 0}, {5, 0}, 1, 0), (TPoint{0, 5}));
}

TEST(DesignUnits, FitRectProportional)
{
    // The smaller scale factor wins: 200 / 100 = 2 against 200 / 50 = 4 gives 200 x 100. Centring
    // splits the spare height of 100 and moves the top from 10 to 60.
    EXPECT_EQ(DesignFitRectProportional({0, 0, 100, 50}, {10, 10, 210, 210}, false), (TRect{10, 10, 210, 110}));
    EXPECT_EQ(DesignFitRectProportional({0, 0, 100, 50}, {10, 10, 210, 210}, true), (TRect{10, 60, 210, 160}));
    EXPECT_EQ(DesignFitRectProportional({0, 0, 50, 100}, {0, 0, 200, 100}, true), (TRect{75, 0, 125, 100}));
    // An empty source has no proportions, so the result is an empty rectangle at the target's
    // top-left corner, even with centring on.
    EXPECT_EQ(DesignFitRectProportional({0, 0, 0, 0}, {3, 4, 50, 50}, true), (TRect{3, 4, 3, 4}));
}

TEST(DesignUnits, FitBitmapToSize)
{
    QImage img(100, 50, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(FitBitmapToSize(img, {400, 400}));
    EXPECT_EQ(img.size(), QSize(400, 200));
    ASSERT_TRUE(FitBitmapToSize(img, {100, 10}));
    EXPECT_EQ(img.size(), QSize(20, 10));
    QImage empty;
    EXPECT_FALSE(FitBitmapToSize(empty, {10, 10}));
    EXPECT_FALSE(FitBitmapToSize(img, {0, 10}));
    EXPECT_EQ(img.size(), QSize(20, 10));
}

TEST(DesignMatrix, RotationThenTranslation)
{
    // The left factor acts first: (1, 0) turns to (0, 1) and then moves to (10, 1). Swapped
    // factors would give (0, 11). MatrixRotation takes radians, while MatrixRotationAbout takes
    // degrees.
    const auto m = MatrixMultiply(MatrixRotation(float(std::numbers::pi / 2)), MatrixTranslation(10, 0));
    const TPointF p = m.Map({1, 0});
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    const auto t = MatrixTranslation(3, 4);
    EXPECT_EQ(MatrixMultiply(MatrixIdentity(), t), t);
    EXPECT_EQ(MatrixMultiply(t, MatrixIdentity()), t);
    // Turning (20, 10) a quarter clockwise about (10, 10) on a y-down screen gives (10, 20).
    const TPointF q = MatrixRotationAbout(10, 10, 90).Map({20, 10});
    EXPECT_NEAR(q.x, 10, 1e-4);
    EXPECT_NEAR(q.y, 20, 1e-4);
}

TEST(DesignColors, NamesAndHexTextRoundTrip)
{
    struct Case { TColor c; const char* text; } cases[] = {
        {clWhite, "clWhite"}, {clSilver, "clSilver"}, {clRed, "clRed"}, {clBlack, "clBlack"},
        {clNone, "clNone"}, {clDefault, "clDefault"}, {clHotLight, "clHotLight"}, {clWindow, "clWindow"},
        {0x00F7E1CE, "$00F7E1CE"}, {0x008B3D48, "$008B3D48"}, {0x0000007F, "$0000007F"},
    };
    for (auto c : cases) {
        EXPECT_EQ(ColorToString(c.c), QString::fromLatin1(c.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.c) << c.text;
    }
    EXPECT_EQ(StringToColor(QStringLiteral("clred")), clRed);
    // Red is the low byte of a TColor, so decimal 255 is pure red. The signed -16777211 below is
    // the bit pattern 0xFF000005.
    EXPECT_EQ(StringToColor(QStringLiteral("255")), clRed);
    EXPECT_EQ(StringToColor(QStringLiteral("-16777211")), clWindow);
    EXPECT_THROW(StringToColor(QStringLiteral("reddish")), plat::EConvertError);
    EXPECT_THROW(StringToColor(QString()), plat::EConvertError);
}
