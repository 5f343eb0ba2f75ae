// Selection, merge and transform costs of the import engine; each grows
// about linearly with the number of cells. Target: a 50,000-entry rebuild
// under 100 ms.
#include "import/classCellOutput.h"

#include <benchmark/benchmark.h>

namespace {

// Selecting a column: one update bracket, one sort at its end.
void BM_SelectColumn(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        TCellList list;
        list.BeginUpdate();
        // Rows are added from n down to 1, so the list is filled in reverse and the sort at the
        // end of the bracket has real work to do. Making the cells and destroying the list are
        // part of the time.
        for (int r = n; r >= 1; --r)
            list.Add(new TSelectedCell(0, 1, 1, r, 0, QStringLiteral("C%1").arg(r)));
        list.EndUpdate(true);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetComplexityN(n);
}
// With a multiplier of 2, the library runs the two limits and the powers of two between them:
// 12500, 16384, 32768, 65536 and 100000. Complexity() then fits the times against the n given to
// SetComplexityN.
BENCHMARK(BM_SelectColumn)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// Merging rows of two cells with a quantity per row and a prefix and suffix.
void BM_MergeRowsWithQuantitiesAndDecorators(benchmark::State& state)
{
    const int rows = int(state.range(0));
    // The stream, its cells and its decorators are built once, before the loop, so only Update is
    // timed.
    TOutputStream s;
    s.Selected()->SetMergeMode(clmmMergePerSheet);
    s.Selected()->SetMergeSeparator("-");
    s.BeginUpdateAll();
    for (int r = 1; r <= rows; ++r) {
        s.Selected()->Add(new TSelectedCell(0, 1, 1, r, 0, QStringLiteral("A%1").arg(r)));
        s.Selected()->Add(new TSelectedCell(0, 1, 2, r, 0, QStringLiteral("B%1").arg(r)));
        // One row in ten gets a quantity, so 50,000 rows give 100,000 selected cells and 5,000
        // quantity cells.
        if (r % 10 == 0)
            s.Quantity()->Add(new TQuantityCell(0, 1, 3, r, 0, QStringLiteral("2")));
    }
    s.EndUpdateAll(false);
    s.Decorators()->Prefixes()->SetEnabled(true);
    auto* sep = new TCellSeparators;
    sep->SetCommaText("X:,Y:");
    s.Decorators()->Prefixes()->Add(sep);
    s.Decorators()->Suffixes()->SetEnabled(true);
    auto* seq = new TCellSequence;
    seq->SeqData().Seed("001", "999");
    s.Decorators()->Suffixes()->Add(seq);
    auto* every = new TNthOutput;
    every->SetText("----");
    every->SetInterval(10);
    s.Selected()->Intervals()->Add(every);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Update());
    // The output count left by the last Update is shown beside the time, so a change in the amount
    // of output can be told from a change in speed.
    state.counters["lines"] = double(s.Output()->Count());
    state.SetComplexityN(rows);
}
BENCHMARK(BM_MergeRowsWithQuantitiesAndDecorators)->RangeMultiplier(2)->Range(6250, 50000)->Unit(benchmark::kMillisecond)->Complexity();

// Rebuilding 50,000 entries through a pattern transform and an insert.
void BM_TransformEntries(benchmark::State& state)
{
    const int n = int(state.range(0));
    TOutputStream s;
    s.Selected()->BeginUpdate();
    for (int r = 1; r <= n; ++r)
        s.Selected()->Add(new TSelectedCell(0, 1, 1, r, 0, QStringLiteral("AB-%1").arg(r)));
    s.Selected()->EndUpdate(false);
    TOutputTransformList* t = s.Selected()->Transforms();
    // The entries run from "AB-1" to "AB-50000" at the largest size, so their numbers have one to
    // five digits while the sample text used below has four.
    t->SetTransformTextMode(ttmRegEx);
    auto* digits = new TPositionalTransform;
    digits->SetOriginalText("AB-1234");
    // Positions count from 1: in "AB-1234", start 4 and length 4 cover "1234", the same text as
    // the sample. The letters below are start 1 and length 2, "AB".
    digits->SetStartPos(4);
    digits->SetLen(4);
    digits->SetSampleText("1234");
    t->Add(digits);
    auto* ins = new TInsertCharacterTransform;
    ins->SetOriginalText("AB-1234");
    ins->SetText("/");
    t->Add(ins);
    auto* letters = new TPositionalTransform;
    letters->SetOriginalText("AB-1234");
    letters->SetStartPos(1);
    letters->SetLen(2);
    letters->SetSampleText("AB");
    // The list now holds digits, slash, letters, so the number comes ahead of the letters that
    // precede it in the source text.
    t->Add(letters);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Update());
    state.SetComplexityN(n);
}
BENCHMARK(BM_TransformEntries)->RangeMultiplier(2)->Range(6250, 50000)->Unit(benchmark::kMillisecond)->Complexity();

// The plain rebuild the window runs after every change.
void BM_Rebuild(benchmark::State& state)
{
    const int n = int(state.range(0));
    TOutputStream s;
    s.Selected()->BeginUpdate();
    for (int r = 1; r <= n; ++r)
        s.Selected()->Add(new TSelectedCell(0, 1, 1, r, 0, QStringLiteral("Cable %1").arg(r)));
    s.Selected()->EndUpdate(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Update());
    state.SetComplexityN(n);
}
// Only the size named in the target is run, so no complexity is asked for. The time is read
// against the 100 ms by eye, as nothing here checks it.
BENCHMARK(BM_Rebuild)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

// The macro defines main, so it has to stand outside the unnamed namespace. No Qt application
// object is created for these benchmarks.
BENCHMARK_MAIN();
