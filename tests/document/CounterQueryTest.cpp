/*
 * Checks the questions asked about counters: their values, which counter holds a value, how many
 * values a build or list has, which fields show a counter, and how counters are renumbered after
 * their fields. Counters and label fields are built in a job and linked by counter name alone, so
 * renaming a counter has to carry its fields along. A counter's values are the combinations of its
 * wheels' cogs, so their number is a product and can far exceed what may be listed.
 */
#include "DocumentTestSupport.h"

#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "foundation/regutils.h"

namespace {

using qvdoc::DocumentTest;

class CounterQueryTest : public DocumentTest {
protected:
    void SetUp() override
    {
        job.MakeNewTemplate(210000, 297000);
        // The job is also made the current one, after its template exists, for code that reaches
        // the job without being handed it.
        SetCurrentJob(&job);
    }
    // Each string is one wheel with its cogs separated by commas, and the wheels are added in the
    // order given, so the first string becomes wheel 0.
    TCounter* counter(const QString& name, std::initializer_list<const char*> wheels)
    {
        TCounter* c = job.CounterSet->MakeNewCounter(name);
        for (const char* w : wheels)
            c->MakeNewWheel(QString())->SetCommaText(QString::fromLatin1(w));
        return c;
    }
    // Counter name and position are both set because renumbering walks a list's fields in order.
    // The link to the counter is just this text, so the field can be made before or without a
    // counter of that name.
    TQzBaseField* field(TLabelDefinition* d, const QString& counterName, int32_t top, int32_t pos)
    {
        TQzBaseField* f = d->MakeField(&TQzBaseField::staticClassInfo(), 0, top, 1000, 1000, QString());
        f->SetCounterName(counterName);
        f->SetPosition(pos);
        return f;
    }
    QStringList counterNames() const
    {
        QStringList names;
        TCounterSetHelper::AddCounterNames(*job.CounterSet, names, nullptr, true);
        return names;
    }
    TJobSet job{nullptr};
};

TEST_F(CounterQueryTest, AllStringsRunTheFirstWheelFastestWithTheLastWheelFirst)
{
    TCounter* c = counter(QStringLiteral("Build 1"), {"X,Y", "1,2,3"});
    // Value n takes cog n % 2 of wheel 0 and cog n / 2 of wheel 1, written with wheel 1 first:
    // value 3 is "2" and "Y", so "2Y".
    EXPECT_EQ(TCounterHelper::GetAllStrings(*c),
              (QStringList{"1X", "1Y", "2X", "2Y", "3X", "3Y"}));
    // The counter's own texts run the other way round.
    EXPECT_EQ(c->GetString(1), QStringLiteral("Y1"));
    // Six entries and not seven: the fill replaces what the list held before.
    QStringList filled{"stale"};
    TCounterHelper::FillAllStrings(*c, filled);
    EXPECT_EQ(filled.size(), 6);

    // A wheel without cogs contributes no text, so the list is empty and does not hold one blank
    // entry.
    TCounter* objectsOnly = job.CounterSet->MakeNewCounter(QStringLiteral("Pictures"));
    objectsOnly->MakeNewWheel(QString());
    EXPECT_TRUE(TCounterHelper::GetAllStrings(*objectsOnly).isEmpty());

    EXPECT_EQ(TCounterHelper::WheelCogCount(*c, 1), 3);
    // A wheel index outside the range gives -1, which keeps it distinct from a wheel that exists.
    EXPECT_EQ(TCounterHelper::WheelCogCount(*c, 5), -1);
    EXPECT_EQ(TCounterHelper::WheelCogCount(*c, -1), -1);
}

TEST_F(CounterQueryTest, ValueSearch)
{
    TCounter* abc = counter(QStringLiteral("One"), {"abc"});
    // A trailing * or % asks for a prefix and ignores case. Without one, a value matches if it
    // contains the text with the same case or equals it in any case: "BC" fails both for "abc",
    // while "ABC" passes the second.
    struct Case {
        const char* text;
        bool found;
    } cases[] = {
        {"AB*", true},  // prefix ignoring case
        {"ab%", true},
        {"bc", true},   // contained, case-sensitive
        {"BC", false},  // neither contained with case nor equal without
        {"ABC", true},  // equal ignoring case
        {"x*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCounterHelper::HasValue(*abc, QString::fromLatin1(c.text)), c.found) << c.text;

    // Exact matches win over an earlier containing value.
    TCounter* list = counter(QStringLiteral("Two"), {"a1,1,b"});
    // "a1" at index 0 contains the 1, yet index 1 is returned because the equal value is
    // preferred.
    EXPECT_EQ(TCounterHelper::IndexOfValue(*list, QStringLiteral("1"), false), 1);
    EXPECT_EQ(TCounterHelper::IndexOfValue(*list, QStringLiteral("q"), false), -1);

    TCounter* found = nullptr;
    // With no counters named, the first one that matches is taken, so "abc" wins by containing b
    // although the second counter has the exact value. Naming the second counter makes it the
    // result.
    EXPECT_TRUE(TCounterSetHelper::FindCounterWithValue(*job.CounterSet, QStringLiteral("b"), {}, found));
    EXPECT_EQ(found, abc);
    EXPECT_TRUE(TCounterSetHelper::FindCounterWithValue(*job.CounterSet, QStringLiteral("b"), {list}, found));
    EXPECT_EQ(found, list);
    EXPECT_FALSE(TCounterSetHelper::FindCounterWithValue(*job.CounterSet, QStringLiteral("zz"), {}, found));
    // A failed search clears the result, so a pointer from an earlier search cannot be mistaken
    // for a find.
    EXPECT_EQ(found, nullptr);
}

TEST_F(CounterQueryTest, HugeCountersAreSearchedLazilyAndNotListed)
{
    // 10^12 values: the search walks, the list is refused.
    TCounter* huge = counter(QStringLiteral("Huge"), {});
    QStringList cogs;
    // The cogs run from 000 to 999 at a fixed width, so each value has twelve digits that read as
    // its own index.
    for (int i = 0; i < 1000; ++i)
        cogs << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    for (int w = 0; w < 4; ++w)
        huge->MakeNewWheel(QString())->SetCommaText(cogs.join(QLatin1Char(',')));
    // The last wheel's cog comes first: wheel 2 on cog 1 is value 1000.
    EXPECT_EQ(TCounterHelper::IndexOfValue(*huge, QStringLiteral("000000001000"), false), 1000);
    // The first value with this prefix is 000000002000, at index 2000, so the search ends early; a
    // search that listed the values first could not finish.
    EXPECT_TRUE(TCounterHelper::HasValue(*huge, QStringLiteral("0000000020*")));
    EXPECT_THROW(TCounterHelper::GetAllStrings(*huge), ECounterListTooLong);

    TCounter* small = counter(QStringLiteral("Small"), {"1,2,3,4,5"});
    // Five values are refused at a limit of 4 and listed at a limit of 5, so the limit itself is
    // still allowed. The last write puts the shared setting back for other tests.
    WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 4);
    EXPECT_THROW(TCounterHelper::GetAllStrings(*small), ECounterListTooLong);
    WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 5);
    EXPECT_EQ(TCounterHelper::GetAllStrings(*small).size(), 5);
    WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 1000000);
}

TEST_F(CounterQueryTest, CountsPerBuildAndList)
{
    counter(QStringLiteral("Build 1"), {"1,2"});
    counter(QStringLiteral("Build 1 List2"), {"1,2,3,4"});
    counter(QStringLiteral("Build 3"), {"1,2,3"});
    counter(QStringLiteral("Header"), {"1,2,3,4,5,6,7"}); // build 0: not counted
    // Entry 0 stands for build 1. Its two lists have 2 and 4 values, so the larger, 4, counts.
    // Build 2 has no counter but keeps its place with 0, so that build 3 stays at index 2.
    EXPECT_EQ(TCounterSetHelper::GetMaxCountPerBuild(*job.CounterSet), (std::vector<int32_t>{4, 0, 3}));
    const auto table = TCounterSetHelper::GetMaxCountPerBuildAndList(*job.CounterSet);
    ASSERT_EQ(table.size(), 3u);
    // Here each build keeps one entry per list. A name without a list number counts as list 1, so
    // "Build 1" fills the first place and "Build 1 List2" the second.
    EXPECT_EQ(table[0], (std::vector<int32_t>{2, 4}));
    EXPECT_TRUE(table[1].empty());
    EXPECT_EQ(table[2], (std::vector<int32_t>{3}));
    EXPECT_EQ(TCounterSetHelper::MaxCountOfBuild(*job.CounterSet, 3), 3);
    EXPECT_EQ(TCounterSetHelper::MaxCountOfBuild(*job.CounterSet, 2), 0);
    EXPECT_EQ(TCounterSetHelper::GetCounterByBuildListRow(*job.CounterSet, 1, 2, 1)->UserName(),
              QStringLiteral("Build 1 List2"));
    // No counter exists for build 2, and that gives null, not the nearest build.
    EXPECT_EQ(TCounterSetHelper::GetCounterByBuildListRow(*job.CounterSet, 2, 1, 1), nullptr);
}

TEST_F(CounterQueryTest, FieldsUsingACounterIgnoreAsciiCase)
{
    TCounter* c = counter(QStringLiteral("Build 1"), {"1"});
    TLabelDefinition* a = job.Labelset->MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 1"));
    TLabelDefinition* b = job.Labelset->MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 2"));
    TQzBaseField* f1 = field(a, QStringLiteral("BUILD 1"), 0, 0);
    field(a, QStringLiteral("Build 2"), 0, 1);
    TQzBaseField* f3 = field(b, QStringLiteral("build 1"), 0, 0);
    // Fields are gathered over all definitions, in definition order. The one in the first
    // definition that names another counter is passed over.
    const auto using1 = TCounterHelper::GetFieldsUsing(*c, *job.Labelset->LabelDefinitionSet);
    EXPECT_EQ(using1, (std::vector<TQzBaseField*>{f1, f3}));
}

// The counters of a list follow the order of their fields.
TEST_F(CounterQueryTest, RenumberingReportsOnlyRealRenames)
{
    struct Case {
        const char* what;
        QStringList counters; // one field each, in field order
        QStringList after;
        QStringList reported; // old names
    };
    const Case cases[] = {
        {"one field loses its row", {"Build 1 List1 Row 3"}, {"Build 1 List1"}, {"Build 1 List1 Row 3"}},
        {"a gap closes", {"Build 1 List1 Row 1", "Build 1 List1 Row 3"}, {"Build 1 List1 Row 1", "Build 1 List1 Row 2"},
         {"Build 1 List1 Row 3"}},
        {"no row counts as row 1", {"Build 1 List1", "Build 1 List1 Row 2"}, {"Build 1 List1 Row 1", "Build 1 List1 Row 2"},
         {"Build 1 List1"}},
    };
    for (const Case& c : cases) {
        // A fresh job for each case, because the cases reuse the same counter names.
        TJobSet j(nullptr);
        j.MakeNewTemplate(210000, 297000);
        TLabelDefinition* d = j.Labelset->MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 1 List1"));
        std::vector<TQzBaseField*> fields;
        for (int i = 0; i < c.counters.size(); ++i) {
            qvdoc::MakeCounter(j, c.counters[i], 2);
            // Top and position both rise with i, so the field order equals the order of the names
            // in the case.
            fields.push_back(field(d, c.counters[i], i * 1000, i));
        }
        QStringList reported;
        // The indexes count from 0, so 0, 0 means build 1, list 1. The callback gets the counter,
        // already renamed, and its old name.
        const auto changes = TCounterSetHelper::RenumberCounters(
            *j.CounterSet, 0, 0, *j.Labelset->LabelDefinitionSet,
            [&](TCounter*, const QString& old) { reported << old; });
        QStringList after, fieldNames, old;
        TCounterSetHelper::AddCounterNames(*j.CounterSet, after, nullptr, true);
        for (TQzBaseField* f : fields)
            fieldNames << f->CounterName();
        for (const TCounterChange& ch : changes)
            old << ch.BeforeName;
        // Three views have to agree: the counters' names, the names held by the fields, and the
        // old names in the returned changes.
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(fieldNames, c.after) << c.what;
        EXPECT_EQ(old, c.reported) << c.what;
        // Reported as each rename is made, then all again.
        EXPECT_EQ(reported, c.reported + c.reported) << c.what;
    }
}

TEST_F(CounterQueryTest, RenumberingASharedCounterLeavesNoNameTwice)
{
    TLabelDefinition* d = job.Labelset->MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 1"));
    TLabelDefinition* other = job.Labelset->MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 2"));
    TCounter* r1 = qvdoc::MakeCounter(job, QStringLiteral("Build 1 Row 1"), 2);
    TCounter* r2 = qvdoc::MakeCounter(job, QStringLiteral("Build 1 Row 2"), 2);
    // Row 1 is shown by two fields: the field walk gives it row 2, which row
    // 2's counter still bears, and that counter row 3.
    TQzBaseField* a = field(d, QStringLiteral("Build 1 Row 1"), 0, 0);
    TQzBaseField* b = field(d, QStringLiteral("Build 1 Row 1"), 1000, 1);
    TQzBaseField* c = field(d, QStringLiteral("Build 1 Row 2"), 2000, 2);
    TQzBaseField* elsewhere = field(other, QStringLiteral("build 1 row 1"), 0, 0);
    QStringList reported;
    const auto changes = TCounterSetHelper::RenumberCounters(
        *job.CounterSet, 0, 0, *job.Labelset->LabelDefinitionSet,
        [&](TCounter* counter, const QString& old) { reported << old + QStringLiteral(" > ") + counter->UserName(); });
    // Three fields but two changes, since a counter is listed once with its final name however
    // many fields show it.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Counter, r1);
    EXPECT_EQ(changes[1].Counter, r2);
    EXPECT_EQ(r1->UserName(), QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(r2->UserName(), QStringLiteral("Build 1 Row 3"));
    // Every field of a counter follows its final name, in any definition.
    for (TQzBaseField* f : {a, b, elsewhere})
        EXPECT_EQ(f->CounterName(), QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(c->CounterName(), QStringLiteral("Build 1 Row 3"));
    // removeDuplicates returns how many names it dropped, so 0 means that no two counters share
    // one.
    EXPECT_EQ(counterNames().removeDuplicates(), 0);
    EXPECT_EQ(reported.first(), QStringLiteral("Build 1 Row 1 > Build 1 Row 2"));
    // Two renames reported in two rounds make four calls.
    EXPECT_EQ(reported.size(), 4);

    // A name a counter outside the list bears is not taken.
    TJobSet j(nullptr);
    j.MakeNewTemplate(210000, 297000);
    TLabelDefinition* d2 = j.Labelset->MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 1"));
    qvdoc::MakeCounter(j, QStringLiteral("Build 1 Row 3"), 2);
    qvdoc::MakeCounter(j, QStringLiteral("Build 1"), 2); // outside: no field
    field(d2, QStringLiteral("Build 1 Row 3"), 0, 0);
    // The only field of the list would turn "Build 1 Row 3" into plain "Build 1", but the second
    // counter already bears that name. The rename is dropped, so there are no changes and the old
    // name is still found.
    EXPECT_TRUE(TCounterSetHelper::RenumberCounters(*j.CounterSet, 0, 0, *j.Labelset->LabelDefinitionSet).empty());
    EXPECT_NE(j.CounterSet->GetCounterByUserName(QStringLiteral("Build 1 Row 3")), nullptr);
    // No definition for the list: nothing happens.
    EXPECT_TRUE(TCounterSetHelper::RenumberCounters(*j.CounterSet, 4, 0, *j.Labelset->LabelDefinitionSet).empty());
}

} // namespace
