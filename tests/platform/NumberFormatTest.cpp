// The number-format cases that the LibreOffice comparison of the import
// tests cannot show: Excel's own rules where the two programs part, and
// rounding, sections and calendar edges.
#include "platform/workbook/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using plat::NumberFormat;

TEST(NumberFormat, RendersValuesAsTheSpreadsheetShowsThem)
{
    const struct {
        const char* code;
        double value;
        const char* shown;
    } cases[] = {
        // General: 15 significant digits, Excel's exponent form
        {"General", 0.1 + 0.2, "0.3"},
        {"General", 1.0 / 3, "0.333333333333333"},
        {"General", 1e20, "1E+20"},
        {"General", -1e-12, "-1E-12"},
        {"General", 9007199254740991.0, "9007199254740991"},
        // decimal rounding half away from zero on 15 digits, not on the binary value
        {"0.00", 2.675, "2.68"},
        {"0", -0.5, "-1"},
        {"#,##0.00", -0.001, "0.00"},
        // thousands, scaling commas, percent
        {"#,##0", 1234567.4, "1,234,567"},
        {"#,##0.0,,\"M\"", 12345678, "12.3M"},
        {"0%", 0.125, "13%"},
        // placeholders and literals inside the integer part
        {"0000", 42, "0042"},
        {"000-00-0000", 123456789, "123-45-6789"},
        {"\\$0.00", 1, "$1.00"},
        {"0_);(0)", 5, "5 "},
        {"0.0#", 1.25, "1.25"},
        {"0.0?", 1.5, "1.5 "},
        // scientific and engineering
        {"0.0E+00", 0.000123, "1.2E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"0.00E+00", 9.999, "1.00E+01"},
        // fractions: bounded and fixed denominators
        {"# ?/?", 3.5, "3 1/2"},
        {"# ?/?", 3.96, "4    "},
        {"?/?", 2.5, "5/2"},
        {"?/8", 0.3, "2/8"},
        {"# ?\?/??", 1.0 / 3, "  1/3 "},
        // sections and conditions
        {"0;(0);\"zero\"", -3, "(3)"},
        {"0;(0);\"zero\"", 0, "zero"},
        {"0;;", -3, ""},
        {"[Red][>=100]0;[Blue]0.0", 150, "150"},
        {"[Red][>=100]0;[Blue]0.0", 5, "5.0"},
        {"[<=-1]\"low\";[>=1]\"high\";\"mid\"", 0.5, "mid"},
        {"@", 12.5, "12.5"},
        {"[$USD-409] 0", 7, "USD 7"},
        // calendar: Excel's 1900-02-29, day 0, weekdays counted from it
        {"yyyy-mm-dd", 59, "1900-02-28"},
        {"yyyy-mm-dd", 60, "1900-02-29"},
        {"yyyy-mm-dd", 61, "1900-03-01"},
        {"d/m/yy", 0, "0/1/00"},
        {"dddd", 1, "Sunday"},
        {"ddd d mmm yyyy", 45292, "Mon 1 Jan 2024"},
        {"mmmmm", 45292, "J"},
        // times: rounding to what is shown, elapsed units, twelve-hour clocks
        {"h:mm:ss", 0.99999999, "0:00:00"},
        {"h:mm", 0.5 + 59.4 / 86400, "12:00"},
        {"[h]:mm", 1.5, "36:00"},
        {"[mm]:ss", 1.0 / 24, "60:00"},
        {"[h]:mm:ss", -0.25, "-6:00:00"},
        {"mm:ss.00", 1.0 / 86400 + 0.004 / 86400, "00:01.00"},
        {"h AM/PM", 0, "12 AM"},
        {"h:mm a/p", 0.75, "6:00 p"},
        {"hh:mm", -1, "########"},
        // beyond any date, even elapsed: no seconds count overflows
        {"yyyy-mm-dd", 1e15, "########"},
        {"[h]:mm", -1e15, "########"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat(QString::fromUtf8(c.code)).formatNumber(c.value), QString::fromUtf8(c.shown))
            << c.code << " with " << c.value;
}

// A fraction without a whole part of a huge value: no numerator overflows.
TEST(NumberFormat, HugeFractionsShowAsGeneral)
{
    for (double v : {1e300, -1e300})
        EXPECT_EQ(NumberFormat(QStringLiteral("?/?")).formatNumber(v), NumberFormat::general(v)) << v;
}

TEST(NumberFormat, DatesOfThe1904System)
{
    const NumberFormat f(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(f.formatNumber(0, true), "1904-01-01");
    EXPECT_EQ(f.formatNumber(1, true), "1904-01-02");
    EXPECT_EQ(NumberFormat(QStringLiteral("dddd")).formatNumber(0, true), "Friday");
    double serial = 0;
    ASSERT_TRUE(plat::IsoToSerial(QStringLiteral("1904-01-02T12:00:00"), true, serial));
    EXPECT_DOUBLE_EQ(serial, 1.5);
    ASSERT_TRUE(plat::IsoToSerial(QStringLiteral("1900-03-01"), false, serial));
    EXPECT_DOUBLE_EQ(serial, 61);
    ASSERT_TRUE(plat::IsoToSerial(QStringLiteral("1900-02-28"), false, serial));
    EXPECT_DOUBLE_EQ(serial, 59);
}

TEST(NumberFormat, TextSectionAndStoredCodes)
{
    const NumberFormat f(QStringLiteral("0;-0;0;\"<\"@\">\""));
    EXPECT_EQ(f.formatText(QStringLiteral("ab")), "<ab>");
    EXPECT_EQ(NumberFormat(QStringLiteral("0.00")).formatText(QStringLiteral("ab")), "ab");
    EXPECT_TRUE(NumberFormat(QStringLiteral("[h]:mm")).isDateTime());
    EXPECT_FALSE(NumberFormat(QStringLiteral("\"h\"0")).isDateTime());
    EXPECT_EQ(NumberFormat(QStringLiteral("0.00")).formatNumber(std::nan("")), "#NUM!");
    // Built-in ids win over stored codes except the locale's currency formats.
    EXPECT_EQ(plat::FormatCodeForId(14, QStringLiteral("mm-dd-yy")), "m/d/yyyy");
    EXPECT_EQ(plat::FormatCodeForId(7, QStringLiteral("#,##0.00 \"EUR\"")), "#,##0.00 \"EUR\"");
    EXPECT_EQ(plat::FormatCodeForId(170, QStringLiteral("0.000")), "0.000");
    EXPECT_EQ(plat::FormatCodeForId(170, QString()), "General");
}
