/*
 * Checks the text conversions of numbers: printf-like directives, picture patterns, and the
 * parsing of integers and floats. Format and the short forms take separators from the process-wide
 * defaults, while FormatList and the overloads with a settings argument use the ones passed in.
 * The fixture resets those defaults before and after each test. Failures are reported as
 * EConvertError, except by the Try and Def forms.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

using namespace plat;

class RtlFormat : public ::testing::Test {
protected:
    void SetUp() override { ResetDefaultFormatSettings(); }
    void TearDown() override { ResetDefaultFormatSettings(); }
};

TEST_F(RtlFormat, FormatDirectives)
{
    EXPECT_EQ(Format("%d items", 42), "42 items");
    EXPECT_EQ(Format("%5d|%-5d|", 42, 42), "   42|42   |");
    EXPECT_EQ(Format("%.3d", 7), "007");
    // Precision pads the digits and leaves the sign out: -7 becomes -007, then width 6 adds two
    // blanks.
    EXPECT_EQ(Format("%6.3d", -7), "  -007");
    EXPECT_EQ(Format("%x %.4x", 255, 10), "FF 000A");
    // Integers are taken as 32 bits, so -1 shows as eight F digits and as 4294967295 with %u.
    EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%s and %s", QString("a"), "b"), "a and b");
    EXPECT_EQ(Format("%.2s", QString("abcdef")), "ab");
    EXPECT_EQ(Format("%f", 1.005), "1.01"); // 15 digits: 1.00500000000000 rounds up
    // 0.25 is exact in binary, so this is a true tie; it goes away from zero, where rounding to
    // even would give 0.2.
    EXPECT_EQ(Format("%.1f", 0.25), "0.3");
    EXPECT_EQ(Format("%.0f", 2.5), "3");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(Format("%.3f", -0.0004), "0.000");
    EXPECT_EQ(Format("%8.2f", 3.14159), "    3.14");
    EXPECT_EQ(Format("%n", 1234567.891), "1,234,567.89");
    EXPECT_EQ(Format("100%% done"), "100% done");
    EXPECT_EQ(Format("%1:s %0:s", QString("x"), QString("y")), "y x");
}

TEST_F(RtlFormat, FormatRejectsMismatchedArguments)
{
    EXPECT_THROW(Format("%d", QString("x")), EConvertError);
    EXPECT_THROW(Format("%s", 1), EConvertError);
    // Argument types are not converted, so even an integer is refused for %f.
    EXPECT_THROW(Format("%f", 1), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    EXPECT_THROW(Format("50%"), EConvertError);
}

TEST_F(RtlFormat, FormatUsesDecimalSeparator)
{
    FormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatList("%.2f", {1.5}, fs), "1,50");
    EXPECT_EQ(FormatList("%n", {1234.5}, fs), "1.234,50");
    // In the pattern itself, comma and point keep their meaning whatever the settings; only the
    // output uses the separators passed in.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, fs), "1.234,50");
}

// Rounding comes before grouping, so 999.5 becomes 1000 and then 1,000. Digits fill the
// placeholders from the right around literals, which turns 1234 with 00-00 into 12-34. A negative
// value with its own section gets no minus sign besides what the section spells out.
TEST_F(RtlFormat, FormatFloatPatterns)
{
    struct {
        const char* pattern;
        double value;
        const char* out;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", 2.675, "2.68"},      // half away from zero on 15 digits
        {"0.00", -2.675, "-2.68"},
        {"0.00", 0.0, "0.00"},
        {"#.##", 0.0, ""},
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1.5"},
        {"#,##0.###", 1234567.8915, "1,234,567.892"},
        {"#,##0.###", 12.0, "12"},
        {"#,##0", 999.5, "1,000"},
        {"000", 7, "007"},
        {"0", 1234, "1234"},
        {"00-00", 1234, "12-34"},
        {"0.0 'mm'", 2.54, "2.5 mm"},
        {"\"x\"0", 5, "x5"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00);\"zero\"", 0.0, "zero"},
        {"0.00", -0.001, "0.00"},
        {"0.00E+00", 12345.0, "1.23E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"", 0.1, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.out))
            << c.pattern << " " << c.value;
}

TEST_F(RtlFormat, FloatToStrUsesFifteenDigits)
{
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(100.0), "100");
    EXPECT_EQ(FloatToStr(-1.25), "-1.25");
    // The exponent has no plus sign and no padding.
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-6), "1.5E-6");
    EXPECT_EQ(FloatToFixed(2.5, 0), "3");
}

// Leading blanks are accepted, trailing ones are not. Hexadecimal text may fill all 32 bits, so
// $FFFFFFFF is -1, while decimal text must stay in the signed range and 2147483648 is refused.
TEST_F(RtlFormat, IntegerConversions)
{
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"42", true, 42},       {"  -17", true, -17},      {"+5", true, 5},
        {"$FF", true, 255},     {"0x10", true, 16},        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"", false, 0},          {"12 ", false, 0},
        {"1,234", false, 0},    {"abc", false, 0},         {"-", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        // On failure only the result is checked; what is left in v is not part of the test.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -99), c.ok ? c.value : -99) << c.text;
    }
    // Catches the exception by hand to compare its message; FAIL is reached if nothing is thrown.
    try {
        StrToInt("x1");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
    }
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToStr(-3), "-3");
}

TEST_F(RtlFormat, FloatConversions)
{
    // Unlike integers, floats may have blanks on both sides.
    EXPECT_DOUBLE_EQ(StrToFloat(" 1.5 "), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-2e3"), -2000.0);
    // The defaults use a point, so a comma is an error here and is accepted below once the
    // settings name it as the decimal separator.
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    EXPECT_THROW(StrToFloat(""), EConvertError);
    EXPECT_THROW(StrToFloat("nan"), EConvertError);
    FormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", fs), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 7.0), 7.0);
}
