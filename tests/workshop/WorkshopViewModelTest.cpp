// The designer's zoom steps, page jumps and typed scale, and the rows and
// rules of the copy-between-fields window, without a window.
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/CopiedJob.h"
#include "platform/json/Json.h"
#include "workshop/model/WorkshopCopyData.h"
#include "workshop/model/WorkshopView.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkshopZoomSteps, StepInTensStopAtTheLimitsAndTwentyPercent)
{
    // scale is a factor, in and out are percentages, and -1 means that there is no step to take. A
    // full ten is cut short at the upper limit: 4.95 goes in to 500, not 505, yet out to 485. 6.00
    // lies above the limit and goes to 500 both ways, and 1.004 counts as 100 percent.
    const struct {
        double scale;
        int in, out;
    } cases[] = {
        {4.90, 500, 480}, {5.00, -1, 490}, {4.95, 500, 485}, {0.30, 40, 20},
        {0.20, 30, 20},   {0.15, 25, 20},  {0.10, 20, -1},   {1.00, 110, 90},
        {6.00, 500, 500}, {1.004, 110, 90},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workshop::ZoomInPercent(c.scale), c.in) << c.scale;
        EXPECT_EQ(workshop::ZoomOutPercent(c.scale), c.out) << c.scale;
    }
}

TEST(WorkshopPageJumps, RightFromTheFirstPageCountsFromOneAndStopsPastTheEnd)
{
    // Pages count from zero, so the first page moves right by size - 1, from 0 to 4, and later
    // pages by size, from 4 to 9. A target on the last page already gives the count: 14 + 5 = 19
    // is the last of 20 pages, and 20 is expected. Going left stops at 0, as 4 - 5 would fall
    // below it.
    const struct {
        int page, count, size, right, left;
    } cases[] = {
        {0, 3, 5, 3, 0},    // past the end: the page setter clamps to page 2
        {0, 20, 5, 4, 0},   {4, 20, 5, 9, 0},  {9, 20, 5, 14, 4},
        {14, 20, 5, 20, 9}, {18, 20, 5, 20, 13}, {0, 5, 5, 5, 0},
        {2, 20, 2, 4, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workshop::PageRightTarget(c.page, c.count, c.size), c.right) << c.page << "/" << c.count;
        EXPECT_EQ(workshop::PageLeftTarget(c.page, c.size), c.left) << c.page;
    }
}

TEST(WorkshopTypedScale, TrailingPercentIsDroppedAndTextKeepsTheScale)
{
    EXPECT_EQ(workshop::TypedScalePercent(QStringLiteral("150%"), 100), 150);
    EXPECT_EQ(workshop::TypedScalePercent(QStringLiteral("75"), 100), 75);
    // Text that is no number gives back the second argument, so an empty or mistyped entry changes
    // nothing.
    EXPECT_EQ(workshop::TypedScalePercent(QStringLiteral("abc"), 120), 120);
    EXPECT_EQ(workshop::TypedScalePercent(QString(), 120), 120);
    // The canvas holds the scale within its limits.
    EXPECT_EQ(workshop::TypedScalePercent(QStringLiteral("0"), 100), 0);
    EXPECT_EQ(workshop::TypedScalePercent(QStringLiteral("99999"), 100), 99999);
}

TEST(WorkshopGuides, EachKindOfGuideSwitchesTheOtherOff)
{
    workshop::TGuideState s{true, false};
    // The second argument picks the kind, true for PermalignGuides and false for Guides, and the
    // third switches it on or off.
    s = workshop::ToggleGuides(s, true, true);
    EXPECT_TRUE(s.PermalignGuides);
    EXPECT_FALSE(s.Guides);
    s = workshop::ToggleGuides(s, false, true);
    EXPECT_TRUE(s.Guides);
    EXPECT_FALSE(s.PermalignGuides);
    // Switching one kind off does not bring the other back: both end up off.
    s = workshop::ToggleGuides(s, false, false);
    EXPECT_FALSE(s.Guides);
    EXPECT_FALSE(s.PermalignGuides);
}

// Gives each test an empty counter set, with TCopiedJob reset before and after because its state
// is shared by the whole program. Wheels get the address of gs1, so a counter that still holds it
// at the end of a test must be listed in gs1Counters.
class CopyDataRows : public ::testing::Test {
protected:
    CopyDataRows() : set(nullptr) {}
    void SetUp() override { TCopiedJob::Reset(); }
    void TearDown() override
    {
        // gs1 is declared after set and so destroyed before it; the wheels let go of it here,
        // while both still exist.
        for (TCounter* c : gs1Counters)
            c->getWheel(0)->ClearGS1Data();
        TCopiedJob::Reset();
    }
    // Makes a counter with a single wheel, so its values are just that wheel's Cogs.
    TCounter* counter(const QString& name, const QStringList& values)
    {
        TCounter* c = set.MakeNewCounter(name);
        c->MakeNewWheel(QString())->Cogs = values;
        return c;
    }
    TCounterSet set;
    TGS1BuildData gs1;
    std::vector<TCounter*> gs1Counters;
};

TEST_F(CopyDataRows, NamesSortWithoutCaseAndEveryRowKeepsItsOwnCounter)
{
    for (int r = 1; r <= 12; ++r)
        counter(QStringLiteral("Build 1 List1 Row%1").arg(r), {QStringLiteral("v%1").arg(r)});
    // Row in a counter's name is shown as Field, and twelve names are enough to tell text order
    // from number order: Field10 comes before Field2.
    const auto rows = workshop::CopyDataSourceRows(set, nullptr);
    ASSERT_EQ(rows.size(), 12u);
    QStringList names;
    for (const auto& r : rows) {
        names << r.Text;
        // The row shows its own counter's values.
        EXPECT_EQ(r.Text, workshop::CopyDataRowName(r.Counter->UserName()));
        // The number after the last d, the end of Field, gives the expected value: Field12 must
        // show v12. Build has a d too, hence the search from the end.
        EXPECT_EQ(workshop::CopyDataValuesLine(r), QStringLiteral("v") + r.Text.mid(r.Text.lastIndexOf(QLatin1Char('d')) + 1));
    }
    EXPECT_EQ(names.mid(0, 5), (QStringList{"Build 1 List1 Field1", "Build 1 List1 Field10", "Build 1 List1 Field11",
                                            "Build 1 List1 Field12", "Build 1 List1 Field2"}));
    // Selecting by counter index finds the row holding that counter.
    for (int i = 0; i < set.NumOfCounters(); ++i) {
        const int row = workshop::CopyDataRowOfCounter(rows, set, i);
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows[size_t(row)].Counter, set.getCounter(i));
    }
    EXPECT_EQ(workshop::CopyDataRowOfCounter(rows, set, -1), -1);
}

TEST_F(CopyDataRows, Gs1DestinationIsMarkedAndTakesNoCopiesNotEvenToAll)
{
    TCounter* a = counter(QStringLiteral("A"), {"1", "2"});
    TCounter* g = counter(QStringLiteral("G"), {"(01)1"});
    g->getWheel(0)->AttachGS1Data({&gs1});
    // Listed so that TearDown detaches gs1 from this wheel.
    gs1Counters.push_back(g);
    TCounter* b = counter(QStringLiteral("B"), {"x", "y", "z"});
    const auto from = workshop::CopyDataSourceRows(set, nullptr);
    const auto to = workshop::CopyDataDestinationRows(set);
    ASSERT_EQ(to.size(), 3u);
    // The counters were made in the order A, G, B, but the rows are sorted, so G comes last.
    EXPECT_TRUE(to[0].CanReceive);
    EXPECT_TRUE(to[1].CanReceive);
    EXPECT_FALSE(to[2].CanReceive);
    EXPECT_EQ(to[2].Counter, g);
    EXPECT_TRUE(workshop::CanCopyData(&from[0], &to[1], 0, 1));
    EXPECT_FALSE(workshop::CanCopyData(&from[0], &to[2], 0, 2)) << "GS1 destination";
    EXPECT_FALSE(workshop::CanCopyData(&from[0], &to[0], 0, 0)) << "same field";
    EXPECT_FALSE(workshop::CanCopyData(&from[0], nullptr, 0, -1));
    // Copy to All counts only the destinations that take the copy.
    const std::vector<TCounter*> all = workshop::CopyToAllTargets(to, a);
    EXPECT_EQ(all, std::vector<TCounter*>{b});
    // A count of 0 picks the wording for a single copy, without a number.
    EXPECT_EQ(workshop::CopyDataQuestion(0),
              QStringLiteral("Copying data from one field to another CANNOT be UNDONE.\r\nContinue?"));
    EXPECT_EQ(workshop::CopyDataQuestion(3),
              QStringLiteral("This will overwrite 3 existing data items\r\n- This CANNOT be UNDONE -\r\nContinue?"));
}

TEST_F(CopyDataRows, SourceWithoutValuesDisablesBothButtons)
{
    TCounter* empty = set.MakeNewCounter(QStringLiteral("Empty"));
    empty->MakeNewWheel(QString());
    counter(QStringLiteral("Full"), {"1"});
    const auto from = workshop::CopyDataSourceRows(set, nullptr);
    const auto to = workshop::CopyDataDestinationRows(set);
    ASSERT_EQ(from[0].Counter, empty);
    // Full would take a copy, so only the source, a wheel without Cogs, can be what refuses here.
    EXPECT_FALSE(workshop::CanCopyData(&from[0], &to[1], 0, 1));
    EXPECT_FALSE(workshop::CanCopyDataToAll(&from[0]));
    EXPECT_TRUE(workshop::CanCopyDataToAll(&from[1]));
}

TEST_F(CopyDataRows, CopiedEntriesFollowTheCountersAndFillOneWheel)
{
    counter(QStringLiteral("Z"), {"1"});
    const plat::JsonValue copied = plat::JsonValue::parse(QStringLiteral(
        R"({"counters":[{"userName":"Build 1 Row2","data":["a","b,c","d\"e"]},{"data":[]},{"data":["7"]}]})"));
    const auto rows = workshop::CopyDataSourceRows(set, copied.toObject());
    // One row for Z and two copied ones: the entry with an empty data list gets none. The copied
    // rows stay behind the set's own, although an opening bracket sorts before Z.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].Text, QStringLiteral("(Copied) Build 1 Field2"));
    // An entry without a name is called after its place in the array, counting the one that was
    // left out, so this is Data 3 and not Data 2.
    EXPECT_EQ(rows[2].Text, QStringLiteral("(Copied) Data 3"));
    EXPECT_EQ(workshop::CopyDataValueCount(rows[1]), 3);
    // Values are joined as in a CSV line: one with a comma or a quote is put in quotes, and a
    // quote inside it is doubled.
    EXPECT_EQ(workshop::CopyDataValuesLine(rows[1]), QStringLiteral("a,\"b,c\",\"d\"\"e\""));
    // A copied entry is never copied to all fields.
    EXPECT_FALSE(workshop::CanCopyDataToAll(&rows[1]));

    // Into a counter of three wheels: one wheel is left, holding the data.
    TCounter* target = set.MakeNewCounter(QStringLiteral("Target"));
    for (const char* w : {"p", "q", "r"})
        target->MakeNewWheel(QString())->Cogs = QStringList{w, w};
    // GS1 data on the last wheel lets the test see that none of it is left on the wheel that
    // stays.
    target->getWheel(2)->AttachGS1Data({&gs1, &gs1});
    ASSERT_TRUE(workshop::CopyFromCopiedData(*target, *rows[1].Copied));
    ASSERT_EQ(target->WheelCount(), 1);
    EXPECT_FALSE(target->getWheel(0)->HasGS1Data());
    EXPECT_EQ(target->CounterCount(), 3);
    EXPECT_EQ(target->GetString(0), QStringLiteral("a"));
    EXPECT_EQ(target->GetString(1), QStringLiteral("b,c"));
    EXPECT_EQ(target->GetString(2), QStringLiteral("d\"e"));
    // An entry without data leaves the counter alone.
    const plat::JsonValue none = plat::JsonValue::parse(QStringLiteral(R"({"userName":"x"})"));
    EXPECT_FALSE(workshop::CopyFromCopiedData(*target, *none.toObject()));
    EXPECT_EQ(target->CounterCount(), 3);
}

} // namespace
