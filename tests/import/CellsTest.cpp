/*
 * Exercises the import cells and their lists: single cells turn texts into column numbers,
 * quantities and edit states, while the lists sort, merge, interleave, look up quantities and
 * travel through JSON. A typical test fills a list with heap-made cells, sets the order or merge
 * mode, and compares the texts read back in list order, so one comparison covers both contents and
 * sort. Cells added between BeginUpdate and EndUpdate are sorted in bulk, and cells added outside
 * such a bracket are put in place one by one; both routes must give the same order. Merging,
 * interleaving and quantity look-up all depend on the list's sort order, so the tests set or state
 * it first.
 */
#include "import/classCellImport.h"
#include "tests/import/ImportTestSupport.h"

#include <algorithm>
#include <array>
#include <limits>
#include <gtest/gtest.h>

namespace {

// The texts come out in the list's current order, so comparing the result checks the sort as well
// as the contents.
QStringList Values(const TBaseCellList& list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r << list.GetItem(i)->Value();
    return r;
}

// There is one entry per cell, not per merged group, so cells that merge together repeat the same
// text, as in "a/b", "a/b", "c".
QStringList Merged(TCellList& list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r << list.MergedOutput(i);
    return r;
}

} // namespace

TEST(Cells, ColumnLetters)
{
    // Letters count in base 26 without a zero digit. AZ is 1 * 26 + 26 = 52, ZZ is 26 * 26 + 26 =
    // 702, and AAA is 676 + 26 + 1 = 703, so each length carries on where the shorter one ended.
    const struct { const char* letters; int col; } cases[] = {{"A", 1}, {"Z", 26}, {"AA", 27}, {"AZ", 52}, {"ZZ", 702}, {"AAA", 703}};
    for (const auto& c : cases) {
        EXPECT_EQ(TBaseCell::GetColumnCharacters(c.col), QString::fromLatin1(c.letters));
        EXPECT_EQ(TBaseCell::GetColumnNumber(QString::fromLatin1(c.letters)), c.col);
    }
    // Lower case is accepted on the way in. Zero and the empty text stand for each other, so
    // neither direction fails on a cell without a column.
    EXPECT_EQ(TBaseCell::GetColumnNumber("az"), 52);
    EXPECT_EQ(TBaseCell::GetColumnCharacters(0), "");
    EXPECT_EQ(TBaseCell::GetColumnNumber(""), 0);
    TSelectedCell cell;
    cell.SetColChars("ab");
    // "ab" is 1 * 26 + 2 = 28. The letters are read back in upper case, whatever case was set.
    EXPECT_EQ(cell.Col(), 28);
    EXPECT_EQ(cell.ColChars(), "AB");
}

TEST(Cells, QuantityTexts)
{
    // Halves round away from zero (2.5 to 3, -2.5 to -3), values too large for a 32-bit int stop
    // at 2147483647, and a text that is no number, or is empty, counts as the default of 1.
    // Negative quantities are kept.
    const struct { const char* text; int64_t qty; } cases[] = {
        {"3", 3}, {"2.5", 3}, {"-2.5", -3}, {"1e12", 2147483647}, {"abc", 1}, {"-4", -4},
        {"9999999999", 2147483647}, {"", 1},
    };
    TQuantityCellList list;
    for (const auto& c : cases) {
        auto* q = new TQuantityCell(0, 1, 1, 1, 0, QString::fromLatin1(c.text));
        list.Add(q);
        EXPECT_EQ(q->Quantity(), c.qty) << c.text;
    }
    // The plain sum would be 4294967295: the two capped cells give 4294967294 and the other six
    // add up to 1.
    EXPECT_EQ(list.TotalQuantity(), 2147483647); // capped
    // The default is applied when a quantity is read, not when the cell is added, so changing it
    // reaches cells already in the list. All the cells share one position and so keep entry order,
    // which makes item 4 the "abc" cell.
    list.SetDefaultQuantity(7);
    EXPECT_EQ(static_cast<TQuantityCell*>(list.GetItem(4))->Quantity(), 7);
    // A quantity list refuses the alphabetical order, and the refused call leaves the order it
    // had.
    EXPECT_THROW(list.SetSortOrder(clsoAlpha), EInvalidQuantityCellSortOrder);
    EXPECT_EQ(list.SortOrder(), clsoSheetRowCol);
}

TEST(Cells, ValuesEditsAndMatching)
{
    // The text given to the constructor is the starting value and does not count as an edit. The
    // comma and the letter keep it from being numeric.
    TEditCell e(0, 1, 1, 1, 1, "12,5x");
    EXPECT_FALSE(e.Modified());
    EXPECT_FALSE(e.IsNumeric());
    e.SetValue("42");
    EXPECT_TRUE(e.IsNumeric());
    EXPECT_TRUE(e.Modified());
    EXPECT_EQ(e.OldValue(), "12,5x");
    e.SetValue("43");
    // The old value is the one from before the first edit. A second edit must not replace it with
    // "42", or Revert would stop halfway.
    EXPECT_EQ(e.OldValue(), "12,5x");
    e.Revert();
    EXPECT_EQ(e.Value(), "12,5x");
    EXPECT_FALSE(e.Modified());

    TSelectedCell c(0, 1, 1, 1, 1, "abc");
    // Without options the whole text must match, ignoring case, so "ab" fails against "abc".
    EXPECT_TRUE(c.Matches("ABC", {}));
    EXPECT_FALSE(c.Matches("ab", {}));
    // Matching at the start or the end ignores case too, but cmoContains on its own does not: "b"
    // is found in "abc" and "B" is not.
    EXPECT_TRUE(c.Matches("AB", {cmoStartsWith}));
    EXPECT_TRUE(c.Matches("BC", {cmoEndsWith}));
    EXPECT_TRUE(c.Matches("b", {cmoContains}));
    EXPECT_FALSE(c.Matches("B", {cmoContains}));
    EXPECT_EQ(c.ToString(), "1) 1[1, 1] = abc");
    EXPECT_EQ(c.Description(), "Selected cell[1, 1] on sheet 1");
}

TEST(CellLists, SequenceNumbersAndNotification)
{
    TCellList list;
    int changes = 0;
    // The counter shows how often the list reports a change: once for each call outside an update
    // bracket, and once for a whole bracket closed with true.
    list.OnChange = [&](TObjectBase*) { ++changes; };
    list.SetSortOrder(clsoSequence);
    TSelectedCell* a = Sel(1, 1, "a");
    TSelectedCell* b = Sel(1, 2, "b");
    TSelectedCell* c = Sel(1, 3, "c");
    list.Add(a);
    list.Add(b);
    list.Add(c);
    EXPECT_EQ(changes, 3);
    // Removing the middle cell closes the gap in the numbering: c drops from 3 to 2, and the
    // number for the next cell becomes 3.
    list.Remove(b);
    EXPECT_EQ(a->Sequence(), 1);
    EXPECT_EQ(c->Sequence(), 2);
    EXPECT_EQ(list.Sequence(), 3);
    list.BeginUpdate();
    list.Add(Sel(2, 1, "d"));
    list.Add(Sel(2, 2, "e"));
    // The count stands at 4 from three adds and one removal. The two adds inside the bracket stay
    // silent until EndUpdate(true) reports them as one change.
    EXPECT_EQ(changes, 4);
    list.EndUpdate(true);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(list.MaxCol(), 2);
    // The largest row comes from c in column 1 and the largest column from d and e, so the two
    // limits need not belong to the same cell.
    EXPECT_EQ(list.MaxRow(), 3);
    // Extract takes the cell out without destroying it and hands it to the caller, who must delete
    // it.
    TWorksheetCell* taken = list.Extract(c);
    ASSERT_EQ(taken, c);
    delete taken;
    // All remaining cells are on tab 0, so this empties the list, and the numbering starts again
    // at 1.
    list.ClearForTab(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Sequence(), 1);
}

TEST(CellLists, SixSortOrders)
{
    struct Case { TCellListSortOrder order; bool interleave; QStringList expected; };
    // The cells are entered in an order that matches none of the position orders. clsoColRow and
    // clsoRowCol mix the tabs: t in column 1, row 3 comes after a2 and before b1. The two sheet
    // orders compare the tab first, which puts t and u behind the whole block of tab 0.
    const Case cases[] = {
        {clsoColRow, false, {"a1", "a2", "t", "b1", "b2", "u"}},
        {clsoRowCol, false, {"a1", "b1", "u", "a2", "b2", "t"}},
        {clsoSheetColRow, false, {"a1", "a2", "b1", "b2", "t", "u"}},
        {clsoSheetRowCol, false, {"a1", "b1", "a2", "b2", "u", "t"}},
        {clsoSequence, false, {"b2", "u", "a1", "t", "b1", "a2"}},
        {clsoAlpha, false, {"a1", "a2", "b1", "b2", "t", "u"}},
        {clsoSequence, true, {"b2", "a1", "b1", "a2", "u", "t"}}, // interleaved cells last
    };
    for (const Case& k : cases) {
        TCellList list;
        list.SetSortOrder(k.order);
        list.BeginUpdate();
        // Tab 0 holds a 2 x 2 block; tab 1 holds t (column 1, row 3) and u (column 3, row 1).
        list.Add(Sel(2, 2, "b2"));
        list.Add(Sel(3, 1, "u", 1));
        list.Add(Sel(1, 1, "a1"));
        list.Add(Sel(1, 3, "t", 1));
        list.Add(Sel(2, 1, "b1"));
        list.Add(Sel(1, 2, "a2"));
        for (int i = 0; i < list.Count(); ++i)
            if (k.interleave && list.GetItem(i)->TabIndex() == 1)
                static_cast<TSelectedCell*>(list.GetItem(i))->SetInterleaveMode(cilInterleaved);
        // Interleaving is switched on while the bracket is still open, so the order left by
        // EndUpdate takes both this flag and the marks on the cells into account. The marked cells
        // u and t move to the end and keep their sequence between them.
        list.SetInterleave(k.interleave);
        list.EndUpdate(false);
        EXPECT_EQ(Values(list), k.expected) << int(k.order) << (k.interleave ? " interleaved" : "");
    }
    // Alphabetical order compares numbers as numbers, texts without case.
    TCellList alpha;
    alpha.SetSortOrder(clsoAlpha);
    // These cells are added outside a bracket, so each one is compared with those already placed.
    // As plain text "10" would come before "9".
    for (const char* v : {"10", "9", "b", "A"})
        alpha.Add(Sel(1, alpha.Count() + 1, v));
    EXPECT_EQ(Values(alpha), (QStringList{"9", "10", "A", "b"}));
}

// Mixed numbers and texts: comparing numbers as numbers and mixed pairs as
// text is a cycle ("9" < "10" < "1a" < "9"), so the order came out different
// for each entry order. Numbers come first, then texts without case.
TEST(CellLists, AlphabeticalOrderIsTheSameForEveryEntryOrder)
{
    struct Case { QStringList values; QStringList expected; };
    // A text that merely begins with a digit is a text: "2a" follows 10 and "1a" follows 15.
    // Ignoring case matters for "x10" and "Z", because by character code the capital would come
    // first.
    const Case cases[] = {
        {{"10", "9", "1a"}, {"9", "10", "1a"}},
        {{"b", "10", "A", "9", "2a", "-1"}, {"-1", "9", "10", "2a", "A", "b"}},
        {{"1.5", "15", "1a", "a1", "Z", "x10"}, {"1.5", "15", "1a", "a1", "x10", "Z"}},
    };
    for (const Case& k : cases) {
        QStringList entry = k.values;
        // next_permutation returns false after the last arrangement in ascending order, so only a
        // sorted start visits them all: 6 for three values, 720 for six.
        std::sort(entry.begin(), entry.end());
        do {
            // With the bracket the cells are sorted together when it closes; without it each cell
            // is inserted on its own. Both routes must agree for each entry order.
            for (const bool bracket : {true, false}) {
                TCellList list;
                list.SetSortOrder(clsoAlpha);
                if (bracket)
                    list.BeginUpdate();
                for (const QString& v : entry) {
                    TSelectedCell* c = Sel(1, list.Count() + 1, v);
                    // The flag is set on texts such as "1a" as well, so the order has to depend on
                    // whether the value really is a number and not on the flag alone.
                    c->SetIsNumeric(true);
                    list.Add(c);
                }
                if (bracket)
                    list.EndUpdate(false);
                EXPECT_EQ(Values(list), k.expected) << entry.join(QLatin1Char(' ')).toStdString() << bracket;
            }
        } while (std::next_permutation(entry.begin(), entry.end()));
    }
}

// Adding outside an update bracket puts each cell in its place; the list ends
// as one sort of the same cells would leave it, in every order and with
// equal keys kept in entry order.
TEST(CellLists, AddOutsideABracketKeepsTheOrder)
{
    for (const TCellListSortOrder order : {clsoColRow, clsoRowCol, clsoSheetColRow, clsoSheetRowCol, clsoSequence, clsoAlpha}) {
        TCellList one, bulk;
        one.SetSortOrder(order);
        bulk.SetSortOrder(order);
        bulk.BeginUpdate();
        for (int i = 0; i < 60; ++i) {
            // Column and row repeat every 20 steps while the tab follows i % 3, so positions
            // collide. Steps 1 and 41 both give column 3, row 4 on tab 0, and step 21 gives the
            // same column and row on tab 1.
            const int col = (i * 7) % 5 + 1, row = (i * 11) % 4 + 1, tab = i % 3 == 0;
            const QString v = i % 4 == 0 ? QString::number((i * 37) % 13) : QStringLiteral("v%1").arg((i * 5) % 9);
            // The step number makes each text unique. Without it, two tied cells with the same
            // value could change places unnoticed.
            const QString tag = v + QLatin1Char('#') + QString::number(i);
            // Repeated positions and values: ties must keep entry order.
            one.Add(Sel(col, row, tag, tab));
            // The second list gets cell objects of its own, because a list keeps the pointer it is
            // given.
            bulk.Add(Sel(col, row, tag, tab));
        }
        bulk.EndUpdate(false);
        EXPECT_EQ(Values(one), Values(bulk)) << int(order);
        // Neighbours that share column, row and tab must have rising sequence numbers. The
        // alphabetical order is left out, since it goes by text and may place a later cell of the
        // same position first.
        for (int i = 1; i < bulk.Count(); ++i)
            if (order != clsoAlpha) {
                EXPECT_FALSE(bulk.GetItem(i)->Sequence() < bulk.GetItem(i - 1)->Sequence()
                             && bulk.GetItem(i)->Col() == bulk.GetItem(i - 1)->Col()
                             && bulk.GetItem(i)->Row() == bulk.GetItem(i - 1)->Row()
                             && bulk.GetItem(i)->TabIndex() == bulk.GetItem(i - 1)->TabIndex())
                    << int(order) << " at " << i;
            }
    }
}

// The bulk sort packs the bits that differ between keys; whatever the
// spread of tabs, sheets, columns and rows (negative, extreme, so wide that
// the bits do not fit) the order is the comparison order, ties in entry order.
TEST(CellLists, BulkSortFollowsTheComparisonOrder)
{
    struct Spot { int tab, sheet, col, row; };
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    auto grid = [](int rows, int cols) { // a sheet as a load adds it: row by row
        std::vector<Spot> s;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                s.push_back({0, 1, c, r});
        return s;
    };
    // Builds n spots that look random but are the same on each run, because the seed is fixed. The
    // list of extremes must not be empty: its size is used as a divisor.
    auto scattered = [](int n, int spread, std::vector<int> extremes) {
        std::vector<Spot> s;
        uint32_t x = 12345;
        // Unsigned arithmetic wraps on overflow by definition, where signed overflow would be
        // undefined. The shift drops the low bits, which repeat after short periods in this kind
        // of generator.
        auto next = [&x](int m) { x = x * 1103515245u + 12345u; return int((x >> 8) % uint32_t(m)); };
        for (int i = 0; i < n; ++i) {
            // About one coordinate in four is an extreme and the others lie around zero: a spread
            // of 6 gives -3 to 2. A spread of 1 always gives 0, so the last case has only the
            // coordinates 0 and 3.
            auto pick = [&]() { return next(4) == 0 ? extremes[size_t(next(int(extremes.size())))] : next(spread) - spread / 2; };
            // Tabs run from -1 to 1 and sheets from 1 to 2. A braced list is evaluated from left
            // to right, so the generator calls happen in a fixed order.
            s.push_back({next(3) - 1, next(2) + 1, pick(), pick()});
        }
        return s;
    };
    struct Case { const char* what; std::vector<Spot> spots; };
    const Case cases[] = {
        {"grid", grid(40, 7)},
        {"repeated positions", scattered(300, 6, {0})},
        {"negative and extreme", scattered(300, 50, {small, small + 1, -1, big - 1, big})},
        {"one column", scattered(200, 1, {3})},
    };
    for (const Case& k : cases)
        for (const TCellListSortOrder order : {clsoColRow, clsoRowCol, clsoSheetColRow, clsoSheetRowCol})
            for (const bool interleave : {false, true}) {
                TCellList list;
                list.SetSortOrder(order);
                list.BeginUpdate();
                // The expected order is worked out separately, from a five-part key per cell.
                // Parts of 64 bits hold the extreme int values unchanged.
                std::vector<std::pair<std::array<int64_t, 5>, QString>> expected;
                for (size_t i = 0; i < k.spots.size(); ++i) {
                    const Spot& p = k.spots[i];
                    // The value is the entry index, so a mismatch shows directly which cells
                    // changed places.
                    TSelectedCell* c = Sel(p.col, p.row, QString::number(i), p.tab, p.sheet);
                    const bool marked = interleave && i % 3 == 0;
                    if (marked)
                        c->SetInterleaveMode(cilInterleaved);
                    list.Add(c);
                    // A spot on tab 1, sheet 2, column 5, row 7 gets the key 0, 5, 7, 0, 0 under
                    // clsoColRow and 0, 1, 2, 5, 7 under clsoSheetColRow. The first two orders
                    // leave tab and sheet out, so cells that differ only there are ties.
                    const int64_t first = order == clsoColRow ? p.col : order == clsoRowCol ? p.row : p.tab;
                    const int64_t second = order == clsoColRow ? p.row : order == clsoRowCol ? p.col : p.sheet;
                    const int64_t third = order == clsoSheetColRow ? p.col : order == clsoSheetRowCol ? p.row : 0;
                    const int64_t fourth = order == clsoSheetColRow ? p.row : order == clsoSheetRowCol ? p.col : 0;
                    // The interleave mark leads the key and so outweighs any position.
                    expected.push_back({{marked ? int64_t(cilInterleaved) : 0, first, second, third, fourth},
                                        c->Value()});
                }
                list.SetInterleave(interleave);
                list.EndUpdate(false);
                // Only the key is compared. If the text took part, ties would fall into text
                // order, with "10" before "9", instead of entry order.
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                QStringList want;
                for (const auto& e : expected)
                    want << e.second;
                EXPECT_EQ(Values(list), want) << k.what << " order " << int(order) << (interleave ? " interleaved" : "");
            }
}

TEST(CellLists, MergedRowTexts)
{
    struct Case { const char* sep; bool blanks; const char* expected; };
    // An empty cell is skipped unless blanks are included. Then it keeps its place between two
    // separators, giving "a--c", or shows as one space when the separator is empty, giving "a c".
    const Case cases[] = {{"-", false, "a-c"}, {"-", true, "a--c"}, {"", true, "a c"}, {"", false, "ac"}};
    for (const Case& k : cases) {
        TCellList list;
        list.SetMergeMode(clmmMergePerSheet);
        list.SetMergeSeparator(k.sep);
        // SetOptions replaces the whole set, so the current options are read first and extended.
        TXLSOptions o = list.Options();
        if (k.blanks)
            o += ooIncludeBlankCells;
        list.SetOptions(o);
        list.Add(Sel(1, 1, "a"));
        list.Add(Sel(2, 1, ""));
        list.Add(Sel(3, 1, "c"));
        EXPECT_EQ(list.MergedOutput(0), k.expected) << k.sep << k.blanks;
        // The count of related cells follows the same rule: the empty middle cell counts only when
        // blanks are included.
        EXPECT_EQ(list.RelatedCount(), k.blanks ? 3 : 2);
    }
    // A skipped cell at the start must not leave its separator behind, so the result is "b" and
    // not "-b".
    TCellList lead;
    lead.SetMergeMode(clmmMergePerSheet);
    lead.SetMergeSeparator("-");
    lead.Add(Sel(1, 1, ""));
    lead.Add(Sel(2, 1, "b"));
    EXPECT_EQ(lead.MergedOutput(0), "b");
}

TEST(CellLists, MergedColumnTextsAndAutoFill)
{
    TCellList list;
    list.SetSortOrder(clsoColRow);
    list.SetMergeMode(clmmMergePerSheet);
    list.SetMergeSeparator("/");
    // With this option the cells of one column are joined down the rows, where the lists before
    // joined the columns of one row.
    list.SetOptions({ooAllowMergeByCol});
    list.Add(Sel(1, 1, "a"));
    list.Add(Sel(1, 2, "b"));
    list.Add(Sel(2, 1, "c"));
    EXPECT_EQ(Merged(list), (QStringList{"a/b", "a/b", "c"}));

    TCellList fill;
    fill.SetMergeMode(clmmMergePerSheet);
    fill.SetMergeSeparator(" ");
    fill.SetOptions({ooAutoFillCellValues});
    fill.Add(Sel(1, 1, "x"));
    fill.Add(Sel(1, 2, ""));  // directly under x: filled
    fill.Add(Sel(2, 2, "y"));
    fill.Add(Sel(1, 4, ""));  // the cell above is not selected: stays empty
    fill.Add(Sel(2, 4, "z"));
    // List order is x, the empty cell of row 2, the empty cell of row 4, y, z. Item 1 takes "x"
    // from the cell above it and merges with y; item 2 has no selected cell in row 3, so only z is
    // left of its row.
    EXPECT_EQ(fill.MergedOutput(1), "x y");
    EXPECT_EQ(fill.MergedOutput(2), "z"); // list order: column 1 first
}

TEST(CellLists, InterleaveAndMergeExcludeEachOther)
{
    TCellList list;
    list.SetMergeMode(clmmMergePerSheet);
    // Switching interleave on sets merging to none but remembers the mode, so switching it off
    // brings clmmMergePerSheet back.
    list.SetInterleave(true);
    EXPECT_EQ(list.MergeMode(), clmmNone);
    list.SetInterleave(false);
    EXPECT_EQ(list.MergeMode(), clmmMergePerSheet);

    list.SetInterleave(true);
    // The rule works the other way round too: choosing a merge mode suspends interleaving, and
    // going back to clmmNone restores it.
    list.SetMergeMode(clmmMergeAcrossSheets);
    EXPECT_FALSE(list.Interleave());
    list.SetMergeMode(clmmNone);
    EXPECT_TRUE(list.Interleave());
}

TEST(CellLists, QuantityLookupAndOrientation)
{
    TQuantityCellList q;
    q.Add(new TQuantityCell(0, 1, 5, 4, 0, "3"));
    q.Add(new TQuantityCell(1, 1, 2, 4, 0, "9"));
    // In a row order only tab and row decide, so columns 1 and 7 both find the cell in column 5. A
    // row without a cell gives the default of 1.
    EXPECT_EQ(q.getQuantity(0, 1, 4), 3);
    EXPECT_EQ(q.getQuantity(0, 7, 4), 3);
    EXPECT_EQ(q.getQuantity(0, 5, 3), 1);
    EXPECT_EQ(q.getQuantity(1, 1, 4), 9);
    // In a column order the column decides instead: row 99 still finds the cell in column 5, while
    // column 4 finds nothing, although row 4 has a cell.
    q.SetSortOrder(clsoColRow);
    EXPECT_EQ(q.getQuantity(0, 5, 99), 3);
    EXPECT_EQ(q.getQuantity(0, 4, 4), 1);
    EXPECT_EQ(q.Max(), 9);
    EXPECT_DOUBLE_EQ(q.MeanQuantity(), 6.0);

    TWorksheetCell* src = nullptr;
    // One cell on a tab gives no direction. A second cell in the same column makes it roColumn,
    // and src then points to a cell of that column.
    EXPECT_EQ(q.Orientation(0, src), roNone);
    q.Add(new TQuantityCell(0, 1, 5, 5, 0, "1"));
    EXPECT_EQ(q.Orientation(0, src), roColumn);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->Col(), 5);
}

TEST(CellLists, JsonRoundTrip)
{
    TCellList list;
    list.SetSortOrder(clsoRowCol);
    list.SetMergeMode(clmmMergeAcrossSheets);
    list.SetMergeSeparator("-");
    list.SetStringReduceOption(sroTrim);
    list.BeginUpdate();
    // This cell is added first but lies in row 2, so in row order it follows "x" and is item 1 of
    // the copy.
    auto* s = Sel(3, 2, "A-1", 1, 2);
    s->SetInterleaveMode(cilInterleaved);
    s->SetAlignment(caCentre);
    list.Add(s);
    list.Add(Sel(1, 1, "x"));
    list.EndUpdate(false);
    auto* n = new TNthOutput;
    n->SetText("N");
    list.Intervals()->Add(n);

    const plat::JsonObject json = list.asJSON();
    EXPECT_EQ(json.getString("Longest"), "A-1");
    TCellList copy;
    copy.fromJson(json);
    EXPECT_EQ(copy.SortOrder(), clsoRowCol);
    EXPECT_EQ(copy.MergeMode(), clmmMergeAcrossSheets);
    EXPECT_EQ(copy.MergeSeparator(), "-");
    EXPECT_EQ(copy.StringReduceOption(), sroTrim);
    EXPECT_EQ(Values(copy), Values(list));
    auto* c = dynamic_cast<TSelectedCell*>(copy.GetItem(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TabIndex(), 1);
    EXPECT_EQ(c->Sheet(), 2);
    EXPECT_EQ(c->Col(), 3);
    EXPECT_EQ(c->InterleaveMode(), cilInterleaved);
    EXPECT_EQ(c->Alignment(), caCentre);
    EXPECT_EQ(copy.Intervals()->Count(), 1);

    // Interleave on with merging off comes back as interleave.
    plat::JsonObject il = json;
    il.set("Interleave", 1);
    il.set("MergeMode", 0);
    TCellList ilCopy;
    ilCopy.fromJson(il);
    EXPECT_TRUE(ilCopy.Interleave());

    // Kinds follow from the keys; an unknown kind stops the reading.
    TBaseCellList mixed;
    // DefaultQty makes a quantity cell and Modified with OldValue an edit cell; Value alone fits
    // no kind. The two cells read before the failure stay in the list.
    plat::JsonObject kinds = plat::JsonObject::parse(QByteArray(
        R"({"Cells":[{"DefaultQty":2,"Value":"5"},{"Modified":1,"Value":"e","OldValue":"d"},{"Value":"?"}]})"));
    try {
        mixed.fromJson(kinds);
        FAIL();
    } catch (const EJsonLoadException& e) {
        EXPECT_EQ(e.Message(), "Unknown cell type in TBaseCellList.fromJson");
    }
    ASSERT_EQ(mixed.Count(), 2);
    EXPECT_NE(dynamic_cast<TQuantityCell*>(mixed.GetItem(0)), nullptr);
    auto* e = dynamic_cast<TEditCell*>(mixed.GetItem(1));
    ASSERT_NE(e, nullptr);
    // A loaded edit cell starts unmodified even though the JSON says Modified 1, and it holds the
    // new value, not the old one.
    EXPECT_FALSE(e->Modified());
    EXPECT_EQ(e->Value(), "e");

    TQuantityCellList ql;
    ql.SetDefaultQuantity(4);
    ql.Add(new TQuantityCell(0, 1, 1, 1, 0, "x"));
    TQuantityCellList qcopy;
    qcopy.fromJson(ql.asJSON());
    EXPECT_EQ(qcopy.DefaultQuantity(), 4);
    // "x" is no number, so the result of 4 shows that the list's default quantity was saved and
    // loaded with it.
    EXPECT_EQ(qcopy.getQuantity(0, 1, 1), 4);
}

namespace {
// Stands in for a workbook with one tab that has a single cell, in column 3, row 2. Any other
// position gives null, and the returned pointer refers to a member, so it is valid only as long as
// this object.
class FakeSheets : public IWorksheetCellLookup {
public:
    TEditCell cell{0, 1, 3, 2, 1, "A-2"};
    int SheetCount() const override { return 1; }
    const TWorksheetCell* SheetCell(int tab, int col, int row) const override
    {
        return tab == 0 && col == 3 && row == 2 ? &cell : nullptr;
    }
};
} // namespace

TEST(CellLists, StoredValuesFollowTheSheet)
{
    TCellList list;
    list.Add(Sel(3, 2, "A-1", 0));
    FakeSheets sheets;
    TCellList copy;
    // The JSON holds "A-1", but the sheet now has "A-2" at that position. With a lookup given, the
    // sheet's text wins over the stored one.
    copy.fromJson(list.asJSON(), &sheets);
    EXPECT_EQ(copy.GetItem(0)->Value(), "A-2");

    TCellList other;
    // The saved cell is on tab 3 while the lookup has only one tab, so loading must fail rather
    // than keep a cell that belongs to no sheet.
    other.Add(Sel(1, 1, "z", 3));
    TCellList bad;
    EXPECT_THROW(bad.fromJson(other.asJSON(), &sheets), plat::Exception);
}

TEST(CellLists, QuantityLookupFollowsChanges)
{
    // The list is sorted once per change, not once per look-up: a cell added
    // after a look-up must still be found.
    TQuantityCellList q;
    q.BeginUpdate();
    // Rows are entered from 20 down to 2, the reverse of the list order, and each quantity equals
    // its row, so a wrong hit shows at once.
    for (int r = 20; r >= 2; r -= 2)
        q.Add(new TQuantityCell(0, 1, 1, r, 0, QString::number(r)));
    q.EndUpdate(false);
    EXPECT_EQ(q.getQuantity(0, 1, 8), 8);
    q.BeginUpdate();
    q.Add(new TQuantityCell(0, 1, 1, 5, 0, "55"));
    EXPECT_EQ(q.getQuantity(0, 9, 5), 55); // found while the update bracket is still open
    q.EndUpdate(false);
    // Removal must count as a change as well: row 8 falls back to the default of 1, while row 20
    // at the end of the list is still found.
    q.Remove(q.GetQuantityCell(0, 1, 8));
    EXPECT_EQ(q.getQuantity(0, 1, 8), 1);
    EXPECT_EQ(q.getQuantity(0, 1, 20), 20);
}

TEST(CellLists, MergeAcrossSheetsOrdersWithoutTabs)
{
    TCellList list;
    list.SetSortOrder(clsoRowCol);
    list.SetMergeMode(clmmMergeAcrossSheets);
    list.SetMergeSeparator(",");
    list.Add(new TSelectedCell(0, 2, 3, 1, 0, "c"));
    list.Add(new TSelectedCell(0, 1, 1, 1, 0, "a"));
    list.Add(new TSelectedCell(0, 3, 2, 1, 0, "b"));
    // Per sheet the sheet number orders first; across sheets only row and column.
    EXPECT_EQ(list.MergedOutput(0), "a,b,c");
    // Changing the merge mode alone must reorder the cells already in the list. Sheets 1, 2 and 3
    // hold a, c and b, hence "a,c,b".
    list.SetMergeMode(clmmMergePerSheet);
    EXPECT_EQ(list.MergedOutput(0), "a,c,b");
}
