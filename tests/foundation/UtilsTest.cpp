/*
 * Pins down the results of the conversion, text, scaling, caption-fitting and menu helpers,
 * including their answers to empty and malformed input. Most tests compare fixed inputs with fixed
 * results. The caption tests instead measure text on an image canvas and compare the chosen font
 * size with a reference search kept here, so they do not depend on the exact metrics of the
 * installed font. The scaling figures hold for 96 dpi.
 */
#include "foundation/Utils.h"
#include "foundation/ui/UtilsUi.h"

#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(Utils, NumbersAndTexts)
{
    EXPECT_EQ(PadNumber(7, 3), "007");
    // A number longer than the width loses its leading digits: 12345 at width 3 gives 345.
    EXPECT_EQ(PadNumber(12345, 3), "345");
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_TRUE(TextToBool("true"));
    EXPECT_FALSE(TextToBool(""));
    EXPECT_EQ(TextToAlignment("right"), 1);
    // Empty text means centred (2), not left (0).
    EXPECT_EQ(TextToAlignment(""), 2);
    EXPECT_EQ(TextToAlignment("left"), 0);
    EXPECT_EQ(AlignmentToText(2), "Centre");
    // Comma and point both serve as the decimal separator; text that is no number gives 0.
    EXPECT_DOUBLE_EQ(DecimalTextToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(DecimalTextToFloat("2.25"), 2.25);
    EXPECT_DOUBLE_EQ(DecimalTextToFloat("abc"), 0.0);
    EXPECT_EQ(ObjectToHex(reinterpret_cast<void*>(0xABCDEF12)), "ABCDEF12");
}

// The one conversion of lengths to micrometres the designers share: toward
// zero, and ends of the int32 range for lengths beyond it.
TEST(Utils, LengthsToMicrometresTruncateAndSaturate)
{
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::min();
    // Converting an out-of-range double to int32 is undefined in C++, so the limits must be
    // applied before the cast. -2147483.6475 x 1000 is -2147483647.5, which is still in range and
    // is cut to -2147483647, one above the bottom. NaN has no nearer end and gives 0.
    const struct {
        double units, muPerUnit;
        int32_t mu;
    } cases[] = {
        {0, 1000, 0},
        {12.3456789, 1000, 12345},       // truncated, not rounded
        {0.0009999, 1000, 0},
        {-1.5, 1000, -1500},
        {-0.0009999, 1000, 0},           // toward zero for negatives too
        {-12.3456789, 1000, -12345},
        {1, 25400, 25400},               // inches
        {0.99999, 25400, 25399},
        {2147483.6465, 1000, 2147483646}, // just inside the range
        {2147483.647, 1000, top},
        {-2147483.6475, 1000, -2147483647},
        {2147484, 1000, top},            // first millimetre beyond the range
        {244816, 25400, top},
        {1e300, 1000, top},
        {-2147484, 1000, bottom},
        {-1e300, 1000, bottom},
        {std::numeric_limits<double>::infinity(), 1000, top},
        {-std::numeric_limits<double>::infinity(), 25400, bottom},
        {std::nan(""), 1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LengthToMu(c.units, c.muPerUnit), c.mu) << c.units << " x " << c.muPerUnit;
}

TEST(Utils, HexTexts)
{
    // The separator follows every byte, the last one included.
    EXPECT_EQ(StringToHex("AB", ":"), "41:42:");
    EXPECT_EQ(HexToString("41 42"), "AB");
    EXPECT_EQ(HexToString("414"), "A"); // odd digit dropped
    EXPECT_EQ(HexToInt64("0x1F"), 0x1F); // other characters skipped
    EXPECT_EQ(HexDigit(11), QChar('b'));
    EXPECT_TRUE(IsHexDigit('f'));
    EXPECT_FALSE(IsHexDigit('g'));
}

TEST(Utils, DecimalTests)
{
    struct Case {
        const char* text;
        bool uDec, sDec, sInt, uInt;
    };
    // Surrounding spaces are accepted. A trailing point, as in "3.", still makes a decimal but not
    // an integer, while a lone point is neither.
    for (const Case& k : std::vector<Case>{{" -12 ", false, true, true, false},
                                           {"-1.5", false, true, false, false},
                                           {"1.2.3", false, false, false, false},
                                           {".", false, false, false, false},
                                           {"42", true, true, true, true},
                                           {"3.", true, true, false, false},
                                           {"", false, false, false, false}}) {
        EXPECT_EQ(IsUnsignedDecimal(k.text), k.uDec) << k.text;
        EXPECT_EQ(IsSignedDecimal(k.text), k.sDec) << k.text;
        EXPECT_EQ(IsSignedInteger(k.text), k.sInt) << k.text;
        EXPECT_EQ(IsUnsignedInteger(k.text), k.uInt) << k.text;
    }
}

TEST(Utils, PathsAndNames)
{
    QString p = "C:\\Data\\\\";
    // All trailing backslashes go, not just one.
    EXPECT_TRUE(RemoveTrailingBackslash(p));
    EXPECT_EQ(p, "C:\\Data");
    p = "C:\\";
    EXPECT_TRUE(RemoveTrailingBackslash(p));
    EXPECT_EQ(p, "C:");
    p = "A\\";
    // A text of two characters is refused, while the three of "C:\" are enough to be stripped.
    EXPECT_FALSE(RemoveTrailingBackslash(p));
    EXPECT_EQ(IncludeBackslash("/home/u//"), "/home/u/");
    // Even an empty path gains a separator and so becomes the root.
    EXPECT_EQ(IncludeBackslash(""), "/");
    // The accented letter is dropped, not turned into a plain U; true asks for lower case.
    EXPECT_EQ(StripToAlphanumeric("Cat-5e ÜTP!", true), "cat5etp");
    // Spaces and punctuation go but the underscore stays; 1 turns the rest to upper case and 0
    // keeps the case as given.
    EXPECT_EQ(StripToIdentifier("a_b c!", 1), "A_BC");
    EXPECT_EQ(StripToIdentifier("a_B c!", 0), "a_Bc");
}

TEST(Utils, ScalingAt96Dpi)
{
    EXPECT_EQ(ScaleForDpi(50), 50);
    EXPECT_EQ(UnscaleForDpi(5), 5);
    EXPECT_EQ(PixelsToPoints(16), 12);
    EXPECT_EQ(PointsToPixels(9), 12);
    // With a factor of exactly 0.75 this would be 1.5 and could round up to 2.
    EXPECT_EQ(PixelsToPoints(2), 1); // 1.4999989: the factor is not 0.75
}

TEST(Utils, SplitTextInTwoBreaksWhenItGrows)
{
    QImage img(400, 200, QImage::Format_RGB32);
    plat::Canvas c(&img);
    c.font.Name = "Arial";
    const plat::Rect narrow{0, 0, 90, 80};
    QString text = "Cable label";
    // Mode 0 may replace the space with a line break, and does so here because the shorter lines
    // allow a larger font. Mode 1 leaves the text alone.
    const int two = SplitTextInTwo(text, c, narrow, 0, 40);
    EXPECT_EQ(text, "Cable\nlabel");
    QString one = "Cable label";
    const int single = SplitTextInTwo(one, c, narrow, 1, 40);
    EXPECT_GT(two, single);
    EXPECT_EQ(one, "Cable label");
    // Fits at the size found.
    c.font.SetSize(single);
    // The fit keeps 2 pixels of the width free, scaled for the dpi.
    EXPECT_LE(GetTextExtentABC(c, one).cx, narrow.Width() - ScaleForDpi(2));
}

namespace {

// The size search the tiles used before: every size it steps through is
// measured. The fit must choose what it chose.
int captionSizeBySteps(const QString& text, plat::Canvas& canvas, const plat::Rect& rect, int maxSize)
{
    const int w = rect.Width() - ScaleForDpi(2), h = rect.Height() - ScaleForDpi(2);
    const int smallest = UnscaleForDpi(5);
    int size = maxSize, step = maxSize, guard = 0;
    bool lastGrowthByOne = false;
    // The guard bounds the number of measurements whatever the font reports.
    while ((step > 1 || size > smallest) && ++guard < 256) {
        canvas.font.SetSize(size);
        const plat::Size ext = GetTextExtentABC(canvas, text);
        // Halving rounds up, so the step goes 5, 3, 2, 1 and then stays at 1, never 0.
        step = step / 2 + (step % 2);
        if (ext.cy <= h && ext.cx <= w) {
            // Once the size has grown by a single point, a fit ends the search. Without the flag,
            // 7 fitting and 8 not fitting would alternate until the guard ran out.
            if (size + step >= maxSize || lastGrowthByOne) {
                if (step == 1 || size == maxSize)
                    break;
            } else {
                size += step;
                lastGrowthByOne = step == 1;
                continue;
            }
        } else if (size > smallest) {
            size -= step;
            continue;
        } else {
            break;
        }
        if (step == 1)
            break;
    }
    return size;
}

} // namespace

TEST(Utils, CaptionSizesAsTheSteppingSearchChoseThem)
{
    QImage img(400, 200, QImage::Format_RGB32);
    plat::Canvas c(&img);
    c.font.Name = "Arial";
    c.font.Style = plat::fsBold;
    const char* captions[] = {"New Job", "Open", "Cable label", "Patch panels", "Terminal blocks",
                              "Wire markers and heat shrink", "W", "Recently used templates", "QZ-100-A4"};
    const int widths[] = {30, 60, 90, 128, 200, 400};
    const int heights[] = {8, 14, 20, 32, 60};
    // 4 and 5 start at or below the smallest size of 5, where the search cannot step down.
    const int maxSizes[] = {4, 5, 6, 9, 12, 20, 40};
    int differ = 0, cases = 0;
    for (const char* caption : captions)
        for (int w : widths)
            for (int h : heights)
                for (int maxSize : maxSizes) {
                    const plat::Rect rect{0, 0, w, h};
                    QString text = QString::fromLatin1(caption);
                    const int expected = captionSizeBySteps(text, c, rect, maxSize);
                    const int got = SplitTextInTwo(text, c, rect, 1, maxSize);
                    ++cases;
                    if (got != expected) {
                        ++differ;
                        ADD_FAILURE() << caption << " in " << w << " x " << h << " up to " << maxSize << ": " << got
                                      << ", the stepping search " << expected;
                    }
                    // Two lines: each half fitted, the second no larger than the first.
                    QString two = QString::fromLatin1(caption) + QLatin1Char('\n') + QStringLiteral("label");
                    // Each line gets half the height, in whole pixels.
                    const plat::Rect half{0, 0, w, h / 2};
                    const int first = captionSizeBySteps(QString::fromLatin1(caption), c, half, maxSize);
                    // The first line's size is the upper limit for the second, so the second
                    // result is the size that suits both.
                    const int second = captionSizeBySteps(QStringLiteral("label"), c, half, first);
                    EXPECT_EQ(SplitTextInTwo(two, c, rect, 0, maxSize), second) << caption << " " << w << " " << h;
                }
    EXPECT_EQ(differ, 0) << "of " << cases;
}

TEST(Utils, MenuSeparatorsFollowTheirAction)
{
    QMenu menu;
    QAction* a = menu.addAction("a");
    QAction* b = menu.addAction("b");
    // False ties the separator's visibility to the action; true, used further down, leaves it
    // independent.
    QAction* linked = AddMenuSeparatorAfter(&menu, a, false);
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->isSeparator());
    EXPECT_EQ(menu.actions().indexOf(linked), 1);
    a->setVisible(false);
    EXPECT_FALSE(linked->isVisible()); // hidden with its action
    QAction* forced = AddMenuSeparatorAfter(&menu, b, true);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(menu.actions().last(), forced); // after the last action: appended
    b->setVisible(false);
    EXPECT_TRUE(forced->isVisible());
    QAction stranger("x");
    // An action that is not in the menu gives no separator.
    EXPECT_EQ(AddMenuSeparatorAfter(&menu, &stranger, false), nullptr);
    QAction* before = InsertMenuSeparator(&menu, a, 0);
    EXPECT_EQ(menu.actions().first(), before);
}
