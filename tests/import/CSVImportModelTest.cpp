// The CSV import model (items, lines, the collection's Import rule), the
// record table behind the window, and the GS1 table's queries the import uses.
#include "import/classCSVImporter.h"
#include "import/classRecordTable.h"

#include "barcodes/classGS1ApplicationIdentifiers.h"

#include <gtest/gtest.h>

// Empty values are dropped before joining, so no stray separator appears: "A", "", "C" with "-"
// gives "[A-C]", not "[A--C]". The prefix and suffix stay even when nothing is left between them,
// which is why both an empty list and a list of empty strings give "[]".
TEST(CSVImportModel, ItemTextSkipsEmptyValuesButKeepsPrefixAndSuffix)
{
    const struct {
        QStringList values;
        const char* expected;
    } cases[] = {
        {{"A", "", "C"}, "[A-C]"},
        {{"", "B"}, "[B]"},
        {{"", ""}, "[]"},
        {{}, "[]"},
        {{"A", "B", "C"}, "[A-B-C]"},
    };
    for (const auto& c : cases) {
        TCSVImportItem item;
        item.Strings = c.values;
        item.Separator = "-";
        item.Prefix = "[";
        item.Suffix = "]";
        EXPECT_EQ(item.Text(), QString::fromUtf8(c.expected)) << c.values.join(u'|').toStdString();
    }
}

TEST(CSVImportModel, AIsTicksAndRememberedCodes)
{
    TCSVImportLine line;
    EXPECT_TRUE(line.isNew());
    EXPECT_EQ(line.FieldsState(), cvUnchecked) << "no CSV column";
    // Writing to column 2 of a new line grows it to entries 0, 1 and 2, hence the count of 3
    // below. The entries in between exist but stay unticked.
    line.SetGS1Element(2, "01");
    EXPECT_TRUE(line.GetFieldVisible(2)) << "a column with an AI is ticked";
    EXPECT_FALSE(line.GetFieldVisible(1));
    EXPECT_EQ(line.GS1ElementCount(), 3);
    EXPECT_EQ(line.GetGS1Element(7), QString()) << "reading beyond the end";
    // Clearing a code unticks the column and moves the code to the remembered slot. The second
    // clear below finds an empty code, and must not copy that over the remembered "01".
    line.SetGS1Element(2, "");
    EXPECT_FALSE(line.GetFieldVisible(2));
    EXPECT_EQ(line.GetOldGS1Element(2), QStringLiteral("01"));
    line.SetGS1Element(2, "");
    EXPECT_EQ(line.GetOldGS1Element(2), QStringLiteral("01")) << "a second clear keeps the remembered code";

    // FieldsState ignores entry 0 (the row identifier).
    TCSVImportLine one;
    // Entry 0 is ticked first on purpose: if it counted, the state after unticking entry 1 would
    // be grayed rather than unchecked. Later, entry 1 ticked and entry 2 unticked give the mixed
    // state.
    one.SetFieldVisible(0, true);
    one.SetFieldVisible(1, false);
    EXPECT_EQ(one.FieldsState(), cvUnchecked);
    one.SetFieldVisible(1, true);
    EXPECT_EQ(one.FieldsState(), cvChecked);
    one.SetFieldVisible(2, false);
    EXPECT_EQ(one.FieldsState(), cvGrayed);
}

namespace {

void addTextEntries(TCSVImportLine& l, int n)
{
    for (int i = 0; i < n; ++i) l.AddObject(QString::number(i), std::make_unique<TCSVImportItem>());
}

// Adds one element string to a line. The collection owns the build data, while the output item
// gets a bare pointer to it, so the collection must outlive the line.
void addGS1Entry(TCSVImportLine& l, TGS1JobCollection& owner, const QString& ai, const QString& value)
{
    auto d = std::make_unique<TGS1BuildData>();
    d->Add(std::make_unique<TGS1DataItem>(ai, value));
    // The pointer is taken before the move, since d is empty afterwards. The object itself stays
    // where it is on the heap, so p remains good for as long as the collection keeps it.
    TGS1BuildData* p = d.get();
    owner.Add(std::move(d));
    l.AddObject(p->HumanReadableInterpretation(), std::make_unique<TGS1OutputItem>(p));
}

} // namespace

TEST(CSVImportModel, CanImportRules)
{
    TGS1Lookup::EnsureLoaded();
    struct Case {
        const char* what;
        std::vector<int> textCounts;
        int gs1Count; // -1: no GS1 line
        bool enforce, mustHaveGS1;
        bool expected;
    };
    // Empty text lines are left out of the comparison, so 5 and 0 pass while 5 and 4 fail. An
    // empty GS1 line is judged differently: with enforcement it refuses the import, and without it
    // differing text counts such as 5 and 3 are accepted, provided there is some entry somewhere.
    // With the last flag off, an empty GS1 line does no harm. Where no GS1 line exists at all,
    // that flag does not refuse the import.
    const Case cases[] = {
        {"no line", {}, -1, true, true, false},
        {"5 and 0 entries", {5, 0}, -1, true, true, true},
        {"5 and 4 entries", {5, 4}, -1, true, true, false},
        {"only empty lines", {0, 0}, -1, true, true, true},
        {"empty GS1 line, enforced", {5}, 0, true, true, false},
        {"empty GS1 line, not enforced, counts differ", {5, 3}, 0, false, true, true},
        {"empty GS1 line, not enforced, nothing anywhere", {0}, 0, false, true, false},
        {"GS1 line not required", {2}, 0, true, false, true},
        {"GS1 and text equal", {2}, 2, true, true, true},
        {"GS1 and text differ", {3}, 2, true, true, false},
    };
    for (const Case& c : cases) {
        // Declared before the lines so that it is destroyed after them, because their GS1 items
        // point into its data.
        TGS1JobCollection owner;
        TCSVImportCollection col;
        for (int n : c.textCounts) addTextEntries(*col.Add(), n);
        // Zero still adds a GS1 line, just without entries. The rules treat that differently from
        // having no GS1 line, so -1 and 0 must stay distinct.
        if (c.gs1Count >= 0) {
            TCSVImportLine* g = col.Add();
            g->SetGS1Mode(true);
            for (int i = 0; i < c.gs1Count; ++i) addGS1Entry(*g, owner, "10", QStringLiteral("B%1").arg(i));
        }
        EXPECT_EQ(col.CanImport(c.enforce, true, c.mustHaveGS1), c.expected) << c.what;
    }

    // A fixed symbol size too small for one element string refuses Import.
    TGS1JobCollection owner;
    TCSVImportCollection col;
    TCSVImportLine* g = col.Add();
    g->SetGS1Mode(true);
    addGS1Entry(*g, owner, "10", "SHORT");
    addGS1Entry(*g, owner, "10", "A-MUCH-LONGER-BATCH1");
    EXPECT_TRUE(col.CanImport(true, true, true)) << "automatic size";
    // The same two entries passed with automatic size. Fixing the size makes them fail, and
    // turning off the second argument lets them pass again, so the refusal comes from the size
    // check and not from the counts.
    g->GS1BarCode().SetSize(ecc200_10x10);
    EXPECT_FALSE(col.CanImport(true, true, true));
    EXPECT_TRUE(col.CanImport(true, false, true)) << "size not checked";
    EXPECT_EQ(col.GS1LineIndex(), 0);
}

TEST(CSVImportModel, CountsLineInfoAndErrorLines)
{
    TCSVImportCollection col;
    // With no lines the average must come out as 0 instead of dividing by zero.
    EXPECT_EQ(col.AvgItemCount(), 0);
    EXPECT_EQ(col.MaxItemCount(), 0);
    EXPECT_EQ(col.GS1FilterMode(), fltAll);
    TCSVImportLine* t = col.Add();
    TCSVImportLine* g = col.Add();
    g->SetGS1Mode(true);
    addTextEntries(*t, 12);
    addTextEntries(*g, 12);
    col.Add(); // empty third line
    // Line numbers start at 1 and run through both kinds of line, so the GS1 line is number 2
    // although it is the first of its kind.
    EXPECT_EQ(col.LineInfo(), QStringLiteral("CSV Line 1 = 12 | GS1 Line 2 = 12 | CSV Line 3 = 0"));
    EXPECT_EQ(col.TotalItemCount(), 24);
    // The empty third line counts in the divisor: 24 items over 3 lines give 8, not 12.
    EXPECT_EQ(col.AvgItemCount(), 8);
    EXPECT_EQ(col.MaxItemCount(), 12);

    auto finding = [](int row, TGS1ValidationResultType kind, const QString& ai) {
        auto r = std::make_unique<TGS1ValidationResult>();
        r->DatasetRow = row;
        r->Result = kind;
        r->AICode = ai;
        return r;
    };
    // Both lines get identical results, so the GS1 mode alone explains why their error lines
    // differ below.
    for (TCSVImportLine* l : {t, g}) {
        l->ValidationResults().Add("rule text");
        l->ValidationResults().Add("a", finding(3, vrCheckDigitFail, "01"));
        l->ValidationResults().Add("b", finding(3, vrTooLong, "10"));
        l->ValidationResults().Add("c", finding(-1, vrDuplicateAICodes, "01"));
    }
    EXPECT_EQ(t->GetErrorLines(), std::vector<int>{}) << "a text line has no error lines";
    // Rows come back in the order of the results, with repeats and the -1 kept. The plain "rule
    // text" entry has no finding attached and contributes no row.
    EXPECT_EQ(g->GetErrorLines(), (std::vector<int>{3, 3, -1}));
    EXPECT_EQ(g->ValidationResults().ErrorCount(), 2);
    // The index counts all results, including the plain text at 0, so "10" is at 2. Codes are
    // compared whole: "1" does not match "10" or "01".
    EXPECT_EQ(g->ValidationResults().IndexOfAI("10"), 2);
    EXPECT_EQ(g->ValidationResults().IndexOfAI("1"), -1);
    g->ClearAll(false);
    EXPECT_EQ(g->Count(), 0);
    EXPECT_EQ(g->ValidationResults().Count(), 0);
}

TEST(RecordTable, OrderFilterBookmarksAndDisplayTexts)
{
    TRecordTable t;
    t.AddField("fldID", "ID", "Row ID", rfkInteger);
    t.AddField("fldColumn_1", "Column_1", "Column 1", rfkString, 2048);
    // The identifier field is passed empty, as its value comes from the ID argument.
    for (int id : {1, 2, 3}) t.Append(id, {QString(), QStringLiteral("v%1").arg(id)});
    t.Append(0, {QString(), "it's"}); // the header row put back goes first
    t.First();
    QStringList seen;
    for (; !t.Eof(); t.Next()) seen << t.Value(1);
    EXPECT_EQ(seen, (QStringList{"it's", "v1", "v2", "v3"}));

    // A predicate filter: a quote is an ordinary character.
    const QString word = "it's";
    // The predicate holds word by reference, so word has to live as long as the filter may run.
    t.SetFilter([&](const TRecord& r) { return r.Value(1) != word; });
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 3);
    // The loop above left the table at its end. Switching the filter on puts it on the first
    // record that passes, ID 1.
    EXPECT_EQ(t.CurrentID(), 1);
    t.Next();
    // Record numbers start at 0 and count filtered records, so the second visible one is 1. A
    // bookmark is the record's ID, here 2, and a failed jump leaves the position alone.
    EXPECT_EQ(t.RecNo(), 1);
    const int mark = t.Bookmark();
    EXPECT_FALSE(t.GotoBookmark(0)) << "filtered out";
    EXPECT_EQ(t.CurrentID(), mark);
    t.SetFiltered(false);
    EXPECT_TRUE(t.DeleteByID(0));
    EXPECT_FALSE(t.DeleteByID(0));
    EXPECT_EQ(t.TotalCount(), 3);
    // Field names are found without regard to case.
    EXPECT_EQ(t.FindField("column_1")->Index, 1);

    const struct {
        TRecordFieldKind kind;
        const char* value;
        // Strings keep their spaces, integers lose leading zeros, and floats are cut to two
        // decimals without padding, so "2" does not become "2.00".
        const char* shown;
    } texts[] = {
        {rfkString, " a ", " a "}, {rfkInteger, "0042", "42"}, {rfkFloat, "3.14159", "3.14"},
        {rfkFloat, "2", "2"},      {rfkBoolean, "true", "Yes"}, {rfkBoolean, "false", "No"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(FieldDisplayText(c.kind, c.value), QString::fromUtf8(c.shown)) << c.value;
}

// Records keep their values in the table's arena: with it on and off the
// same values, across chunks, a value larger than a chunk, a field added
// after the records and a table moved away and filled further.
TEST(RecordTable, ArenaKeepsValuesAsSeparateAllocationsDo)
{
    // Runs the same steps on both tables, so any later difference comes from the arena setting.
    // The mode is set before the first record goes in.
    auto fill = [](TRecordTable& t, bool arena) {
        t.SetUseArena(arena);
        t.AddField("fldID", "ID", "Row ID", rfkInteger);
        t.AddField("f1", "Column_1", "", rfkString);
        t.AddField("f2", "Column_2", "", rfkString);
        for (int id = 1; id <= 30000; ++id) {
            // Must be a named variable: the views below point into it until AppendViews returns.
            // It is gone after this pass of the loop, so the table needs its own copy of the
            // characters.
            const QString big = id == 7000 ? QString(70000, QChar(u'x')) : QString();
            const QStringView values[] = {{}, big.isEmpty() ? QStringView(u"v") : QStringView(big),
                                          id % 3 ? QStringView(u"") : QStringView(u"\u00e9\u20ac;\"q\"")};
            t.AppendViews(id, values, id % 5 ? 3 : 2); // missing values are empty
        }
        t.AddField("f3", "Column_3", "", rfkString);
        EXPECT_TRUE(t.DeleteByID(11));
    };
    TRecordTable plain, pooled;
    fill(plain, false);
    fill(pooled, true);
    TRecordTable moved;
    moved = std::move(pooled);
    EXPECT_EQ(pooled.TotalCount(), 0);
    pooled.AddField("fldID", "ID", "Row ID", rfkInteger);
    pooled.Append(1, {QString()});
    EXPECT_EQ(pooled.RecordAt(0).View(0), QStringLiteral("1")) << "a moved-from table is empty and works";
    moved.Append(30001, {QString(), "late"});
    plain.Append(30001, {QString(), "late"});
    // A fatal check, because the loop below indexes both tables by the same position and would
    // read past the end of the shorter one.
    ASSERT_EQ(moved.TotalCount(), plain.TotalCount());
    for (int i = 0; i < plain.TotalCount(); ++i) {
        const TRecord &a = plain.RecordAt(i), &b = moved.RecordAt(i);
        ASSERT_EQ(a.ID, b.ID);
        ASSERT_EQ(a.Count(), 4);
        ASSERT_EQ(b.Count(), 4);
        for (int k = 0; k < 4; ++k) ASSERT_EQ(a.View(k), b.View(k)) << a.ID << " " << k;
        ASSERT_EQ(a.HasAnyValue(), b.HasAnyValue());
    }
    // Records 1 to 30000 start at index 0, and deleting ID 11 shifted the later ones down by one,
    // so ID 7000 is at 6998.
    EXPECT_EQ(moved.RecordAt(6998).View(1).size(), 70000) << "the value larger than a chunk";
    EXPECT_EQ(moved.RecordAt(2).View(2), QStringLiteral("\u00e9\u20ac;\"q\""));
    EXPECT_EQ(moved.RecordAt(3).View(2), QString()) << "record 5 gave two values";
    EXPECT_EQ(moved.RecordAt(0).View(3), QString()) << "the field added later is empty";

    // Values that follow each other in memory, as a reader's do, and some
    // that do not.
    const QString line = QStringLiteral("abcdefg"), other = QStringLiteral("xy");
    // "ab", the empty view and "cde" touch in memory, then "xy" lies elsewhere, and "fg" continues
    // where "cde" ended. Code that copies neighbouring values as one run has to break off at "xy"
    // and start again after it.
    const QStringView parts[] = {{}, QStringView(line).mid(0, 2), QStringView(line).mid(2, 0), QStringView(line).mid(2, 3),
                                 QStringView(other), QStringView(line).mid(5, 2)};
    // Five values go into a table of four fields, so "xy" has no field to land in, and the first
    // four must still come out right.
    moved.AppendViews(40000, parts, std::size(parts) - 1);
    const TRecord& r = moved.RecordAt(moved.TotalCount() - 1);
    EXPECT_EQ((QStringList{r.Value(0), r.Value(1), r.Value(2), r.Value(3)}), (QStringList{"40000", "ab", "", "cde"}));
    TRecordTable five;
    for (int k = 0; k < 6; ++k) five.AddField("f", QStringLiteral("F%1").arg(k), "", rfkString);
    // None of the six fields is the identifier, so the empty first value stays empty here, where
    // the table above showed its ID 40000.
    five.AppendViews(1, parts, std::size(parts));
    QStringList got;
    for (int k = 0; k < 6; ++k) got << five.RecordAt(0).Value(k);
    EXPECT_EQ(got, (QStringList{"", "ab", "", "cde", "xy", "fg"})) << "no identifier field";
}

TEST(GS1TableQueries, KnownRecordsRulesAndSearchModes)
{
    TGS1Lookup::EnsureLoaded();
    const auto gtin = TGS1Lookup::GetAI("01");
    EXPECT_TRUE(gtin.IsKnown());
    // An unknown code still returns a record that can be asked, rather than failing.
    EXPECT_FALSE(TGS1Lookup::GetAI("999").IsKnown());
    EXPECT_EQ(TGS1Lookup::GetAI("00").DescriptionWithLength(), QStringLiteral("Serial Shipping Container Code (SSCC) (len=18)"));
    EXPECT_EQ(TGS1Lookup::GetAI("10").GetRuleTexts(),
              QStringList{"\"10\" requires the following AIs: \"01\" or \"02\" or \"8006\" or \"8026\""});
    EXPECT_TRUE(gtin.GetRuleTexts().size() <= 2);

    // Mode 0 compares the whole description, so "trade" alone fails. Mode 1 wants a whole word, so
    // "trad" fails, and mode 2 accepts any part of the text; both ignore case. Mode 3 matches key
    // names and respects case. Modes outside 0 to 3 match nothing.
    const struct {
        const char* ai;
        const char* text;
        int mode;
        bool expected;
    } searches[] = {
        {"01", "global trade item number gtin", 0, true},
        {"01", "trade", 0, false},
        {"01", "TRADE", 1, true},
        {"01", "trad", 1, false},
        {"01", "ITEM NUM", 2, true},
        {"01", "GTIN", 3, true},
        {"01", "gtin", 3, false}, // a key name only as written
        {"10", "Batch", 3, false}, // not a key name
        {"00", "SSCC", 3, false},  // a word, but not a key name
        {"01", "GTIN", 4, false},
        {"01", "GTIN", -1, false},
    };
    for (const auto& s : searches)
        EXPECT_EQ(TGS1Lookup::GetAI(s.ai).MatchesSearch(s.text, s.mode), s.expected) << s.ai << " " << s.text << " " << s.mode;
}
