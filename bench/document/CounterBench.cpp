// Value access of a 100 x 100 x 100 counter: one value by index, and every
// value in order. The counter holds 300 cogs however many values it has;
// the resident-memory counter shows it stays flat across counter sizes.
#include "document/CNTSet.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

// Times the two ways to read a TCounter: GetString with an index, and a TCounterCursor stepped
// from value to value. Each benchmark builds its own Fixture, whose value count is the number of
// cogs raised to the number of wheels. The memory figure comes from the VmRSS line of /proc and
// covers the whole process, not the counter alone; it is 0 where that line is absent.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

struct Fixture {
    TCounterSet set{nullptr};
    TCounter* counter = nullptr;
    explicit Fixture(int wheels, int cogs)
    {
        counter = set.MakeNewCounter(QStringLiteral("Series1"));
        for (int w = 0; w < wheels; ++w) {
            QStringList values;
            // The values hold no commas, so the joined text splits back into exactly one cog per
            // value.
            for (int c = 0; c < cogs; ++c)
                values << QStringLiteral("W%1C%2").arg(w).arg(c);
            counter->MakeNewWheel(QString())->SetCommaText(values.join(QLatin1Char(',')));
        }
    }
};

// Three wheels of 10, 100 and 1000 cogs give 10^3, 10^6 and 10^9 values from only 30, 300 and 3000
// cogs.
void BM_ValueByIndex(benchmark::State& state)
{
    Fixture f(3, int(state.range(0)));
    const int64_t n = f.counter->CounterCount();
    // The fixed seed repeats the same indexes in every run; the time includes drawing them.
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int64_t> pick(0, n - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.counter->GetString(pick(rng)));
    state.counters["values"] = double(n);
    state.counters["rss_kb"] = double(residentKb());
}
BENCHMARK(BM_ValueByIndex)->Arg(10)->Arg(100)->Arg(1000);

void BM_FullIteration(benchmark::State& state)
{
    Fixture f(3, 100);
    const int64_t n = f.counter->CounterCount();
    for (auto _ : state) {
        // A new cursor starts each pass at the first value. The index ends the loop, not the
        // cursor, so Next is also called once after the last value.
        TCounterCursor cur(*f.counter);
        for (int64_t i = 0; i < n; ++i, cur.Next())
            benchmark::DoNotOptimize(cur.Text());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["rss_kb"] = double(residentKb());
}
BENCHMARK(BM_FullIteration)->Unit(benchmark::kMillisecond);

// Uses the same counter and item count as BM_FullIteration, so the two rates compare directly.
void BM_FullIterationByIndex(benchmark::State& state)
{
    Fixture f(3, 100);
    const int64_t n = f.counter->CounterCount();
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i)
            benchmark::DoNotOptimize(f.counter->GetString(i));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FullIterationByIndex)->Unit(benchmark::kMillisecond);

// Beyond 32 bits: values stay reachable by index while the count is an error.
void BM_HugeCounterByIndex(benchmark::State& state)
{
    Fixture f(6, 100); // 10^12 values
    std::mt19937_64 rng(7);
    // The last index, 100^6 - 1, is written out because the count cannot be asked for at this
    // size.
    std::uniform_int_distribution<int64_t> pick(0, 999999999999LL);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.counter->GetString(pick(rng)));
    state.counters["rss_kb"] = double(residentKb());
}
BENCHMARK(BM_HugeCounterByIndex);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
