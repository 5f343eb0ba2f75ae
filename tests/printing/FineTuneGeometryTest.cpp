// The graphical fine tune's arithmetic: sizes and their fallbacks, the
// limits, the shifts of a drag and the display text.
#include "printing/FineTuneGeometry.h"

#include <QPoint>

#include <gtest/gtest.h>

namespace {
const int32_t kNoSizes[3] = {0, 0, 0};
}

TEST(FineTuneGeometry, SizesLimitsAndFallbacks)
{
    // An 800 µm width is not a label size: the default stands in.
    TFineTuneSizes s = FineTuneSizes({800, 20000}, kNoSizes, kNoSizes, {300, 150}, 0, 0);
    EXPECT_EQ(s.BaseMuWidth, 30000);
    EXPECT_EQ(s.BaseMuHeight, 20000);
    // A 40 mm label without its own limit: 15 % (6 mm).
    s = FineTuneSizes({40000, 20000}, kNoSizes, kNoSizes, {400, 200}, 0, 2500);
    EXPECT_EQ(s.MaxX, 6000);
    EXPECT_EQ(s.MaxY, 2500);
    // The picture size comes from the first source that has one.
    const int32_t widths[3] = {0, 42000, 50000}, heights[3] = {0, 0, 21000};
    s = FineTuneSizes({40000, 20000}, widths, heights, {420, 210}, 0, 0);
    EXPECT_EQ(s.ImgMuWidth, 42000);
    EXPECT_EQ(s.ImgMuHeight, 21000);
    EXPECT_DOUBLE_EQ(s.FactorX(), 100);
    // A missing picture or a zero picture size never divides: the label stands in.
    for (QSize picture : {QSize(), QSize(0, 200), QSize(300, 0)}) {
        s = FineTuneSizes({40000, 20000}, widths, heights, picture, 0, 0);
        EXPECT_EQ(s.ImgMuWidth, 40000);
        EXPECT_GT(s.ImgPixels.width(), 0);
        EXPECT_TRUE(std::isfinite(s.FactorX()) && s.FactorX() > 0);
        EXPECT_TRUE(std::isfinite(s.FactorY()) && s.FactorY() > 0);
    }
    s = FineTuneSizes({40000, 20000}, kNoSizes, kNoSizes, {400, 200}, 0, 0);
    EXPECT_EQ(s.ImgMuWidth, 40000); // no picture size at all: the label's
}

TEST(FineTuneGeometry, DraggingLeftOrUpGivesPositiveShiftsWithinTheLimit)
{
    const TFineTuneSizes s = FineTuneSizes({40000, 20000}, kNoSizes, kNoSizes, {400, 200}, 0, 0); // 100 µm a pixel
    // Both labels 10 px left and 5 px up; the last one 2 px further left.
    const TFineTuneShift shift =
        FineTuneShiftFromPanels(s, {400, 200}, 100, 50, 600, 300, QPoint(90, 45), QPoint(588, 295));
    EXPECT_EQ(shift.Left, 1000);
    EXPECT_EQ(shift.Top, 500);
    EXPECT_EQ(shift.Width, 200);
    EXPECT_EQ(shift.Height, 0);
    bool clamped = false;
    EXPECT_EQ(FineTuneClamp(60, 100, s.FactorX(), 0, s.MaxX, clamped), 60); // 4 mm
    EXPECT_FALSE(clamped);
    EXPECT_EQ(FineTuneClamp(0, 100, s.FactorX(), 0, s.MaxX, clamped), 40); // stops at 6 mm
    EXPECT_TRUE(clamped);
    EXPECT_EQ(FineTuneClamp(0, 100, s.FactorX(), 2000, s.MaxX, clamped), 60); // saved 2 mm count
    EXPECT_EQ(FineTuneClamp(200, 100, s.FactorX(), 0, s.MaxX, clamped), 160);
}

TEST(FineTuneGeometry, DisplayText)
{
    const struct {
        int32_t mu;
        bool inches;
        const char* text;
    } cases[] = {{4762, true, "0 3/16"}, {12700, true, "0 1/2"}, {-38100, true, "-1 1/2"}, {25400, true, "1"},
                 {1500, false, "1.5"},   {-250, false, "-0.25"}, {0, false, "0"},         {6000, false, "6"}};
    for (const auto& c : cases)
        EXPECT_EQ(FineTuneText(c.mu, c.inches), QLatin1String(c.text)) << c.mu;
}
