/*
 * Fills output streams with cells and checks the lines they write. Selected cells, quantities,
 * decorators, transforms and interval texts go in first; Update then rebuilds the stream's Output
 * and returns the number of lines, each with an attached object that leads back to what produced
 * it. After a change to the lists, Update has to run again before the lines are read. The last
 * tests move cells between a stream's selected, quantity and deselected lists, copy and clear
 * streams, and pass one through JSON.
 */
#include "import/classCellOutput.h"
#include "tests/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Column comes before row, as in the constructor. The tests hand the new cell straight to a list
// and do not delete it.
TQuantityCell* Qty(int col, int row, const QString& value, int tab = 0)
{
    return new TQuantityCell(tab, 1, col, row, 0, value);
}

QStringList Lines(const TOutputStream& s)
{
    return s.Output()->ToStringList();
}

// Each comma-separated part becomes one value of the decorator, so "-a,-b" holds two that are used
// in turn.
TCellSeparators* Separators(const QString& commaText, bool cogged = false)
{
    auto* d = new TCellSeparators;
    d->SetCommaText(commaText);
    d->SetCogged(cogged);
    return d;
}

// With active false the text is not repeated at its interval and appears only where top or tail
// output is switched on.
TNthOutput* Nth(const QString& text, int interval = 5, bool active = true)
{
    auto* n = new TNthOutput;
    n->SetText(text);
    n->SetInterval(interval);
    n->SetIntervalActive(active);
    return n;
}

} // namespace

TEST(OutputMerge, CellsQuantitiesAndBlanks)
{
    TOutputStream s;
    s.Selected()->Add(Sel(1, 1, "a"));
    s.Selected()->Add(Sel(1, 2, "b"));
    s.Selected()->Add(Sel(1, 3, "c"));
    EXPECT_EQ(s.Update(), 3);
    EXPECT_EQ(Lines(s), (QStringList{"a", "b", "c"}));
    // Line indexes start at 0, so this is the object behind "b". It lists the cells the line was
    // made from, here just the second selected cell.
    auto* obj = dynamic_cast<TOutputCellList*>(s.Output()->Objects(1));
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->Count(), 1);
    EXPECT_EQ(obj->Items[0], s.Selected()->GetItem(1));

    // Quantities are matched to selected cells by row. The 3 writes "a" three times, the 0 drops
    // "b", and "x" is no number, so "c" is written once: four lines in all.
    s.Quantity()->Add(Qty(5, 1, "3"));
    s.Quantity()->Add(Qty(5, 2, "0"));
    s.Quantity()->Add(Qty(5, 3, "x"));
    s.Update();
    EXPECT_EQ(Lines(s), (QStringList{"a", "a", "a", "c"}));
    EXPECT_EQ(s.Output()->Objects(0), s.Output()->Objects(2)); // repeats share one cell list
    // The quantity cell is listed with the selected cell, so a line can also be traced to the cell
    // that set its count.
    EXPECT_TRUE(static_cast<TOutputCellList*>(s.Output()->Objects(0))->Contains(s.Quantity()->GetItem(0)));

    TOutputStream blanks;
    blanks.Selected()->Add(Sel(1, 1, ""));
    blanks.Selected()->Add(Sel(1, 2, "z"));
    // A blank cell writes no line unless ooIncludeBlankCells is set; with it, the same two cells
    // give two lines.
    EXPECT_EQ(blanks.Update(), 1);
    blanks.Selected()->SetOptions({ooIncludeBlankCells});
    EXPECT_EQ(blanks.Update(), 2);
    EXPECT_EQ(Lines(blanks), (QStringList{"", "z"}));
}

TEST(OutputMerge, MergedRowsAndAlphabeticalLines)
{
    TOutputStream s;
    s.Selected()->SetMergeMode(clmmMergePerSheet);
    s.Selected()->SetMergeSeparator(" ");
    s.Selected()->Add(Sel(1, 1, "a"));
    s.Selected()->Add(Sel(2, 1, "b"));
    s.Selected()->Add(Sel(1, 2, "c"));
    s.Update();
    // Cells of one row are joined with the separator, and a new row starts a new line: "a" and "b"
    // share row 1, "c" stands alone in row 2. The first line's object therefore holds two cells.
    EXPECT_EQ(Lines(s), (QStringList{"a b", "c"}));
    EXPECT_EQ(static_cast<TOutputCellList*>(s.Output()->Objects(0))->Count(), 2);

    TOutputStream alpha;
    alpha.Selected()->SetSortOrder(clsoAlpha);
    alpha.Selected()->SetMergeMode(clmmMergePerSheet);
    int row = 0;
    for (const char* v : {"10", "9", "b", "A"})
        alpha.Selected()->Add(Sel(1, ++row, v));
    alpha.Update();
    // Numbers are compared by value and come before letters. A comparison by character would put
    // "10" ahead of "9".
    EXPECT_EQ(Lines(alpha), (QStringList{"9", "10", "A", "b"}));

    TOutputStream plain; // without a merge mode the cells themselves are sorted
    plain.Selected()->SetSortOrder(clsoAlpha);
    row = 0;
    for (const char* v : {"10", "9", "b", "A"})
        plain.Selected()->Add(Sel(1, ++row, v));
    plain.Update();
    EXPECT_EQ(Lines(plain), (QStringList{"9", "10", "A", "b"}));
}

TEST(OutputMerge, InterleaveHeadsTailsAndIntervals)
{
    TOutputStream s;
    TCellList* sel = s.Selected();
    sel->Add(Sel(1, 1, "P1"));
    sel->Add(Sel(1, 2, "P2"));
    sel->Add(Sel(1, 3, "P3"));
    // One interleaved cell faces three ordinary ones. The two groups take turns, so I1 follows P1,
    // and once it is used up P2 and P3 follow on their own.
    auto* i1 = Sel(2, 1, "I1");
    i1->SetInterleaveMode(cilInterleaved);
    sel->Add(i1);
    sel->SetInterleave(true);
    s.Update();
    EXPECT_EQ(Lines(s), (QStringList{"P1", "I1", "P2", "P3"}));

    TOutputStream h;
    h.Selected()->Add(Sel(1, 1, "L1"));
    h.Selected()->Add(Sel(1, 2, "L2"));
    // The interval is inactive in all four texts, so they can only appear at the top or the tail.
    for (const char* t : {"H1", "H2"}) {
        auto* n = Nth(t, 5, false);
        n->SetOutputAtTop(true);
        h.Selected()->Intervals()->Add(n);
    }
    for (const char* t : {"T1", "T2"}) {
        auto* n = Nth(t, 5, false);
        n->SetOutputAtTail(true);
        h.Selected()->Intervals()->Add(n);
    }
    h.Update();
    // Texts at the top keep the order of the list, while those at the tail are written in reverse,
    // T2 before T1.
    EXPECT_EQ(Lines(h), (QStringList{"H1", "H2", "L1", "L2", "T2", "T1"}));
    // A text at the top belongs to no entry, which its object shows with the index -1. The cast is
    // unchecked and relies on the first line being such a text.
    EXPECT_EQ(static_cast<TOutputItemTransformList*>(h.Output()->Objects(0))->Index, -1);

    TOutputStream every;
    for (int r = 1; r <= 4; ++r)
        every.Selected()->Add(Sel(1, r, QStringLiteral("L%1").arg(r)));
    every.Selected()->Intervals()->Add(Nth("N", 2));
    every.Update();
    EXPECT_EQ(Lines(every), (QStringList{"L1", "N", "L2", "N", "L3", "N", "L4"}));
    every.Selected()->Intervals()->SetEnabled(false);
    EXPECT_EQ(every.Update(), 4);
}

TEST(OutputMerge, Decorators)
{
    TOutputStream s;
    s.Selected()->Add(Sel(1, 1, "x"));
    s.Selected()->Add(Sel(1, 2, "y"));
    TCellDecoratorList* pre = s.Decorators()->Prefixes();
    pre->SetEnabled(true);
    pre->Add(Separators("P1"));
    pre->Add(Separators("P2"));
    TCellDecoratorList* suf = s.Decorators()->Suffixes();
    suf->SetEnabled(true);
    suf->Add(Separators("-a,-b"));
    s.Update();
    // All prefixes in the list are put before each item, in list order. Within one decorator the
    // values change from line to line, so x gets -a and y gets -b.
    EXPECT_EQ(Lines(s), (QStringList{"P1P2x-a", "P1P2y-b"}));

    // A cogged sequence of three values writes three lines per item.
    TOutputStream c;
    c.Selected()->Add(Sel(1, 1, "x"));
    c.Selected()->Add(Sel(1, 2, "y"));
    c.Decorators()->Suffixes()->SetEnabled(true);
    auto* seq = new TCellSequence;
    seq->SetEndValue("3");
    // Without cogging the value would move on with each line; cogged, each item is written once
    // per value, so 2 items and 3 values give 6 lines.
    seq->SetCogged(true);
    c.Decorators()->Suffixes()->Add(seq);
    c.Update();
    EXPECT_EQ(Lines(c), (QStringList{"x1", "x2", "x3", "y1", "y2", "y3"}));
}

TEST(OutputMerge, TransformedAndOriginal)
{
    TOutputStream s;
    s.Selected()->Add(Sel(1, 1, "AB-CD"));
    auto* t = new TPositionalTransform;
    t->SetOriginalText("AB-CD");
    // Positions start at 1, so 4 with a length of 2 picks "CD" out of "AB-CD".
    t->SetStartPos(4);
    t->SetLen(2);
    s.Selected()->AddTransform(t);
    s.Update();
    EXPECT_EQ(Lines(s), (QStringList{"CD"}));
    // This mode writes two lines per cell, the original first. The flags on each line's object
    // tell which is which, and they are asserted to exist before they are read.
    s.Selected()->Transforms()->SetOutputMode(tomOriginalAndTransformed);
    s.Update();
    EXPECT_EQ(Lines(s), (QStringList{"AB-CD", "CD"}));
    auto* first = static_cast<TOutputCellList*>(s.Output()->Objects(0));
    auto* second = static_cast<TOutputCellList*>(s.Output()->Objects(1));
    ASSERT_TRUE(first->Flags && second->Flags);
    EXPECT_FALSE(first->Flags->isTransformed);
    EXPECT_TRUE(second->Flags->isTransformed);
}

TEST(OutputMerge, EventsAndNestedMerge)
{
    TOutputStream s;
    s.Selected()->Add(Sel(1, 1, "a"));
    s.Selected()->Add(Sel(1, 2, "b"));
    int before = 0, handled = 0, after = -1, nested = -1;
    TOutputStrings* out = s.Output();
    // The three callbacks run once before the merge, once for each line, and once after it with
    // the final count.
    out->UpdateFrom(
        s.Selected(), s.Quantity(), s.Decorators(), [&](TObjectBase*) { ++before; },
        [&](TObjectBase*, int count, int64_t) { after = count; },
        [&](TObjectBase*, const QString&, TObjectBase*) {
            ++handled;
            // A merge started from inside a callback must leave the running one alone. It returns
            // at once, and the output still ends with its two lines. Since nested starts at -1,
            // the check below also shows that the inner call returned a count.
            nested = out->UpdateFrom(s.Selected(), nullptr, nullptr); // ignored while running
        });
    EXPECT_EQ(before, 1);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(after, 2);
    EXPECT_GE(nested, 0);
    EXPECT_EQ(out->Count(), 2);
    // Both lines have length 1, and the first of equal length is kept as the longest.
    EXPECT_EQ(out->Longest(), "a");
}

TEST(OutputMerge, HugeQuantityStopsAtTheLimit)
{
    TOutputStream s;
    s.Output()->SetOutputLimit(1000);
    s.Selected()->Add(Sel(1, 1, "a"));
    s.Selected()->Add(Sel(1, 2, "b"));
    s.Quantity()->Add(Qty(2, 1, "2147483647"));
    // The quantity asks for 2147483647 copies, yet the run ends at 1001 lines with a limit of 1000
    // and marks the output as truncated.
    EXPECT_EQ(s.Update(), 1001);
    EXPECT_TRUE(s.Output()->Truncated());
    EXPECT_LE(s.Output()->LastEstimate(), 21474836 * 2);

    // An item that writes nothing does not spin through its repetitions.
    s.Selected()->GetItem(0)->SetValue("   ");
    s.Selected()->SetStringReduceOption(sroNone);
    // The value is now blank but its quantity is still huge. Such a cell writes nothing, so only
    // "b" remains and the limit is never reached.
    EXPECT_EQ(s.Update(), 1);
    EXPECT_FALSE(s.Output()->Truncated());
}

TEST(OutputStreams, QuarantineAndReApply)
{
    TOutputStream s;
    s.Selected()->Add(Sel(1, 1, "a"));
    s.Selected()->Add(Sel(1, 2, "b"));
    s.Quantity()->Add(Qty(2, 2, "4"));
    // Quarantine finds a cell by tab, column and row and moves it to the deselected list, whether
    // it was a selected or a quantity cell.
    s.Quarantine(0, 1, 1);
    s.Quarantine(0, 2, 2);
    EXPECT_EQ(s.Selected()->Count(), 1);
    EXPECT_EQ(s.Quantity()->Count(), 0);
    EXPECT_EQ(s.Deselected()->Count(), 2);
    // "b" was second and moves up to 1, as the selected list closes the gap.
    EXPECT_EQ(s.Selected()->GetItem(0)->Sequence(), 1);

    TWorksheetCell* back = s.ReApply(0, 1, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ParentList(), s.Selected());
    // The cell returns at the end of its list, not at its old place: "a" was first and is now
    // second.
    EXPECT_EQ(back->Sequence(), 2);
    TWorksheetCell* q = s.ReApply(0, 2, 2);
    ASSERT_NE(q, nullptr);
    // The deselected list remembers the kind of cell, so a quantity cell goes back to the
    // quantities. A position that was never quarantined gives null.
    EXPECT_EQ(q->ParentList(), s.Quantity());
    EXPECT_EQ(s.ReApply(0, 9, 9), nullptr);
    s.RemoveCell(q);
    EXPECT_EQ(s.Quantity()->Count(), 0);
    // No stream name was set, so the text begins with the space. The two items are "a" and "b";
    // the quantity has just been removed.
    EXPECT_EQ(s.DisplayName(), " (2 items)");
}

TEST(OutputStreams, CopyToAndClear)
{
    TOutputStream src;
    src.Selected()->Add(Sel(1, 1, "a"));
    src.Selected()->Add(Sel(1, 2, "b"));
    src.Quantity()->Add(Qty(2, 1, "2"));
    src.Selected()->Intervals()->Add(Nth("N"));
    src.Decorators()->Prefixes()->Add(Separators("p"));
    src.Selected()->SetMergeSeparator("+");
    src.Quantity()->SetDefaultQuantity(3);

    TOutputStream dst;
    dst.Selected()->Add(Sel(1, 1, "old"));
    TClearMiscOptions affected;
    src.CopyTo(&dst, affected);
    // CopyTo reports through this set which extras the source brought along: the interval text and
    // the prefix, but not the suffixes, which are empty.
    EXPECT_EQ(affected, (TClearMiscOptions{cmIntervals, cmPrefixes}));
    // The two copied cells replace "old"; they are not added to it.
    EXPECT_EQ(dst.Selected()->Count(), 2);
    EXPECT_EQ(dst.Quantity()->Count(), 1);
    EXPECT_EQ(dst.Selected()->MergeSeparator(), "+");
    EXPECT_EQ(dst.Quantity()->DefaultQuantity(), 3);
    EXPECT_EQ(dst.Selected()->Intervals()->Count(), 1);

    dst.ClearStreamOptions({cmPrefixes, cmIntervals});
    EXPECT_EQ(dst.Decorators()->Prefixes()->Count(), 0);
    EXPECT_EQ(dst.Selected()->Intervals()->Count(), 0);
    dst.ClearCells({ctSelected, ctQuantity}, {});
    EXPECT_EQ(dst.Count(), 0);
}

TEST(OutputStreams, JsonRoundTrip)
{
    TOutputStream s;
    s.SetStreamName("Line 1");
    s.SetColor(plat::clWindow);
    s.SetLineNumber(3);
    s.SetVisible(false);
    s.Selected()->Add(Sel(1, 1, "a"));
    s.Quantity()->Add(Qty(2, 1, "2"));
    s.Deselected()->Add(Sel(4, 4, "d"));
    s.Decorators()->Suffixes()->SetEnabled(true);
    s.Decorators()->Suffixes()->Add(Separators("-x"));

    const plat::JsonObject json = s.asJSON();
    // clWindow is a system colour with the high byte set, 0xFF000005. It is stored as a signed
    // 32-bit number, hence the negative value.
    EXPECT_EQ(json.getInt64("Color"), -16777211);
    TOutputStream copy;
    copy.fromJson(json);
    EXPECT_EQ(copy.StreamName(), "Line 1");
    EXPECT_EQ(copy.Color(), plat::clWindow);
    EXPECT_EQ(copy.LineNumber(), 3);
    EXPECT_FALSE(copy.Visible());
    // Count covers the selected cell and the quantity cell but not the deselected one.
    EXPECT_EQ(copy.Count(), 2);
    copy.Update();
    // The quantity of 2 repeats "a", and the restored suffix goes on both lines.
    EXPECT_EQ(Lines(copy), (QStringList{"a-x", "a-x"}));

    plat::JsonObject broken = json;
    // "Quantity" is a required member, so a stream without it is refused and not loaded with an
    // empty list.
    broken.remove("Quantity");
    TOutputStream bad;
    EXPECT_THROW(bad.fromJson(broken), EJsonLoadException);
}
