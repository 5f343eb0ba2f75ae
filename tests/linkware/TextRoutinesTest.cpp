/*
 * Calls the caption, date span, month, status text and bit helpers directly and compares their
 * results with fixed values. Most cases sit in tables whose rows give the input and the expected
 * text, so a new case is usually a new row. The tests share no state and can run in any order. The
 * last part of the date span test depends on the clock, so it compares against the current time
 * instead of a fixed date.
 */
#include <gtest/gtest.h>

#include "designitems/functions_Bitwise.h"
#include "linkware/constants_linkWareLiveAPI.h"
#include "platform/rtl/DateTime.h"

namespace {

using plat::EncodeDate;
using plat::EncodeDateTime;

// Gives a type that compares with the const char* values in the tables and that gtest prints as
// readable text.
std::string s(const QString& q)
{
    return q.toStdString();
}

TEST(LinkwareText, CaptionRoutines)
{
    EXPECT_EQ(TUIFuncs::AddEllipsis("Trim Text"), QString::fromUtf8("Trim Text\u2026"));
    // The ellipsis is the single character U+2026, so 9 characters become 10, not 12.
    EXPECT_EQ(TUIFuncs::AddEllipsis("Trim Text").size(), 10);

    struct Case {
        const char* in;
        const char* sentence;
        const char* title;
    };
    // Sentence case keeps its raise pending until a letter from a to z arrives, and '.', '?' and
    // '!' renew it without a space: "yes!no" gives "Yes!No". Title case spends the raise on the
    // first character after a space, whatever it is, so "[ASC]" ends as "[asc]".
    const Case cases[] = {
        {"UPDATED AT [ASC]", "Updated at [asc]", "Updated At [asc]"},
        {"first one. second ONE", "First one. Second one", "First One. Second One"},
        {"what?  yes!no", "What?  Yes!No", "What?  Yes!no"},
        // A digit at the start does not take the raise; in a title it does.
        {"3rd floor. 2nd riser", "3Rd floor. 2Nd riser", "3rd Floor. 2nd Riser"},
        {"", "", ""},
        {"\xc3\x89tage ONE", "\xc3\x89Tage one", "\xc3\x89tage One"}, // only A to Z change case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(TUIFuncs::SentenceCase(QString::fromUtf8(c.in))), c.sentence) << c.in;
        EXPECT_EQ(s(TUIFuncs::TitleCase(QString::fromUtf8(c.in))), c.title) << c.in;
    }
}

TEST(LinkwareText, DateSpanText)
{
    struct Case {
        plat::TDateTime from, to;
        bool longUnits, hours;
        const char* expected;
    };
    // Whole years and months are counted first and the rest is given in days: January 10 plus 2
    // months is March 10, and 15 days remain to March 25. Zero parts are dropped at the front and,
    // in "1m", at the end, but a zero between two shown parts stays, as in "2m 0d 6h". A span of
    // 12 hours without the hours flag gives an empty text.
    const Case cases[] = {
        {EncodeDate(2023, 1, 10), EncodeDate(2023, 3, 25), false, false, "2m 15d"},
        {EncodeDate(2023, 3, 25), EncodeDate(2023, 1, 10), false, false, "2m 15d"}, // order does not matter
        {EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28), false, false, "1m"},      // the month step lands on the end
        {EncodeDate(2023, 1, 10), EncodeDate(2023, 3, 25), true, false, "2 months 15 days"},
        {EncodeDate(2020, 2, 1), EncodeDate(2023, 4, 6), false, false, "3y 2m 5d"},
        {EncodeDate(2022, 1, 1), EncodeDate(2023, 1, 1), true, false, "1 years"}, // never made singular
        {EncodeDateTime(2023, 1, 1, 0, 0, 0, 0), EncodeDateTime(2023, 3, 1, 6, 0, 0, 0), false, true, "2m 0d 6h"},
        {EncodeDateTime(2023, 1, 1, 0, 0, 0, 0), EncodeDateTime(2023, 1, 3, 6, 0, 0, 0), false, true, "2d 6h"},
        {EncodeDateTime(2023, 1, 1, 0, 0, 0, 0), EncodeDateTime(2023, 1, 3, 6, 0, 0, 0), false, false, "2d"},
        {EncodeDateTime(2023, 5, 1, 8, 0, 0, 0), EncodeDateTime(2023, 5, 1, 20, 0, 0, 0), false, false, ""},
        {0, 0, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(DateSpanText(c.longUnits, c.hours, c.from, c.to)), c.expected)
            << plat::FormatDateTime("yyyy-mm-dd hh:nn", c.from).toStdString() << " to "
            << plat::FormatDateTime("yyyy-mm-dd hh:nn", c.to).toStdString();

    // One date 0 stands for now.
    const plat::TDateTime now = plat::Now();
    // The function takes its own reading of the clock slightly after now, so the span is a touch
    // over three days and still counts as 3.
    EXPECT_EQ(s(DateSpanText(false, false, 0, now - 3)), "3d");
    EXPECT_EQ(s(DateSpanText(false, false, now - 40, 0)), s(DateSpanText(false, false, now - 40, now)));
}

TEST(LinkwareText, IncMonthKeepsTimeAndClampsTheDay)
{
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2023, 1, 31), 1), EncodeDate(2023, 2, 28));
    // Month 11 plus 3 is 14, which wraps to month 2 of the next year.
    EXPECT_EQ(IncMonth(EncodeDate(2023, 11, 15), 3), EncodeDate(2024, 2, 15));
    EXPECT_EQ(IncMonth(EncodeDate(2023, 3, 31), -1), EncodeDate(2023, 2, 28));
    // The time is the fraction of the day, here 0.75 for 18:00, and must survive the month step.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2023, 1, 10, 18, 0, 0, 0), 2), EncodeDateTime(2023, 3, 10, 18, 0, 0, 0));
}

TEST(LinkwareText, TextTables)
{
    // Values outside the known set, such as 200 and -1, must give the same text as status 2 rather
    // than fail.
    const std::pair<int, const char*> statuses[] = {{0, "Not set"}, {1, "Fail"},  {2, "Unknown"},
                                                    {3, "Acceptable"}, {4, "Pass*"}, {5, "Pass"},
                                                    {6, "Info"},    {100, "Untested"}, {200, "Unknown"},
                                                    {-1, "Unknown"}};
    for (const auto& [status, text] : statuses)
        EXPECT_EQ(s(LabelStatusText(status)), text) << status;

    EXPECT_EQ(s(HWTypeText(hwNone)), "");
    EXPECT_EQ(s(HWTypeText(hwMainUnit)), "Main Unit");
    EXPECT_EQ(s(HWTypeText(hwModule)), "Module");
    EXPECT_EQ(s(HWTypeText(hwAdapter)), "Adapter");

    // The constants index these arrays directly, so the order of the texts must follow the order
    // of the constants.
    EXPECT_STREQ(ProjectOrderByQueryTexts[pobStartAtDESC], "start_date DESC");
    EXPECT_STREQ(ProjectOrderByDisplayTexts[pobStartAtDESC], "start date [desc]");
    EXPECT_STREQ(LinkwareFilterCaptions[lwEquipment], "Filter Line %d Assets");
    EXPECT_STREQ(LinkwareBackButtonCaptions[lwLabels], "Back to Projects");
}

TEST(LinkwareText, BitHelpersTakeTheBitModulo32)
{
    // 33 modulo 32 is bit 1, which is set in 2; 32 wraps to bit 0, which is clear.
    EXPECT_TRUE(TestBit(2, 33));
    EXPECT_FALSE(TestBit(2, 32));
    EXPECT_TRUE(TestBit(int32_t(0x80000000u), 31));
    // Setting bit 1 in 0 gives 2; clearing bit 1 in 7 gives 5.
    EXPECT_EQ(ChangeBit(true, 0, 33), 2);
    EXPECT_EQ(ChangeBit(false, 7, 1), 5);
    EXPECT_EQ(SetBit(0, 31), int32_t(0x80000000u));
}

} // namespace
