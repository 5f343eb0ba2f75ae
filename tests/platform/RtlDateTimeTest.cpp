/*
 * Checks dates kept as a double, with whole days before the point and the time of day after it.
 * Values are encoded from calendar parts, decoded again, exchanged with QDateTime and formatted by
 * pattern. The default format settings are shared by the whole process, so the fixture restores
 * them around each test.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace plat;

class RtlDateTime : public ::testing::Test {
protected:
    void SetUp() override { ResetDefaultFormatSettings(); }
    void TearDown() override { ResetDefaultFormatSettings(); }
};

TEST_F(RtlDateTime, SerialNumbersCountFrom1899)
{
    // Day 0 is 1899-12-30, which makes 1900-01-01 day 2.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2026, 12, 14), 46370.0);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeDate(2026, 2, 30), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

    int y, m, d, h, n, s, z;
    const TDateTime dt = EncodeDateTime(2026, 12, 14, 18, 32, 48, 123);
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2026, 12, 14, 18, 32, 48, 123}));
    // Before the epoch the time is the fraction's absolute value.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 6}));
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1); // a Sunday
}

TEST_F(RtlDateTime, QtRoundTripAndNow)
{
    const QDateTime q(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    // The last millisecond of a leap day: an error in rounding the fraction would lose a
    // millisecond or carry into March.
    EXPECT_EQ(ToQDateTime(FromQDateTime(q)), q);
    const TDateTime before = FromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    EXPECT_LE(before, now);
    // Allows one second, as a day has 86400 of them.
    EXPECT_LT(now - before, 1.0 / 86400);
    EXPECT_DOUBLE_EQ(Date(), std::trunc(now));
}

TEST_F(RtlDateTime, FormatPatterns)
{
    // Day, month, minute and second have one digit each, so the patterns show whether a doubled
    // letter pads with zero: dd gives 04, d gives 4.
    const TDateTime dt = EncodeDateTime(2026, 3, 4, 18, 5, 9, 7);
    struct {
        const char* pattern;
        const char* out;
    } cases[] = {
        {"dd/mm/yyyy hh:nn:ss.zzz", "04/03/2026 18:05:09.007"},
        {"d/m/yy h:n:s.z", "4/3/26 18:5:9.7"},
        {"hh:mm", "18:05"}, // m after h is minutes
        {"ddd dddd mmm mmmm", "Wed Wednesday Mar March"},
        {"h:nn am/pm", "6:05 pm"},
        {"h:nn AM/PM", "6:05 PM"},
        {"hh a/p", "06 p"},
        {"ampm", "PM"},
        {"yyyy'-'mm\"-\"dd", "2026-03-04"},
        {"c", "04/03/2026 18:05:09"},
        {"ddddd t", "04/03/2026 18:05"},
        {"tt", "18:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), dt), QString::fromUtf8(c.out)) << c.pattern;
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 4)), "04/03/2026"); // no time at midnight
}

TEST_F(RtlDateTime, SeparatorsComeFromSettings)
{
    // A reference to the shared defaults, so the calls below see the change without being passed
    // any settings.
    FormatSettings& fs = DefaultFormatSettings();
    fs.DateSeparator = QLatin1Char('.');
    fs.TimeSeparator = QLatin1Char('-');
    const TDateTime dt = EncodeDateTime(2026, 12, 14, 18, 32, 48, 123);
    // The / and : of a pattern stand for the separators from the settings; the point before zzz is
    // literal.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", dt), "14.12.2026 18-32-48.123");
    EXPECT_EQ(DateTimeToStr(dt), "14.12.2026 18-32-48");
}

TEST_F(RtlDateTime, SettingsFromLocale)
{
    const FormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.TimeSeparator, QLatin1Char(':'));
    const TDateTime dt = EncodeDateTime(2026, 12, 14, 8, 2, 3, 0);
    // Only day and month are compared, so the check holds for a year of two or four digits.
    EXPECT_EQ(FormatDateTime(de.ShortDateFormat, dt, de).left(5), "14.12");
}
