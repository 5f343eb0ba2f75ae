// Design document load and save, and hit testing, at growing item counts.
// Each benchmark reports its complexity fit over the counts (expected O(N)).
#include "designer/DesignBox.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {
class TBenchItem : public TDesignBoxBaseItem {
public:
    using TDesignBoxBaseItem::TDesignBoxBaseItem;
    QString ClassName() const override { return QStringLiteral("TBenchItem"); }
};

void setUp()
{
    static const bool done = [] {
        SetScreenPixelsPerInch(96);
        registerDesignerClasses();
        RegisterDesignItemClass<TBenchItem>(QStringLiteral("TBenchItem"));
        return true;
    }();
    (void)done;
}

// Items scattered over a 300 x 300 mm page, 2..20 mm in size.
void fill(TDesignBox& box, int count)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(0, 280), size(2, 20);
    box.BeginUpdate();
    for (int i = 0; i < count; ++i) {
        auto* item = new TBenchItem(&box);
        const float l = pos(rng), t = pos(rng);
        box.Items().Add(item, TRectF{l, t, l + size(rng), t + size(rng)});
        item->CustomProperties().AddOrSet(QStringLiteral("field"), QString::number(i));
    }
    box.Endupdate(true);
}

void BM_SaveDocument(benchmark::State& state)
{
    setUp();
    TDesignBox box;
    fill(box, int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray text = box.toJsonObject().toJson();
        bytes = size_t(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveDocument)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadDocument(benchmark::State& state)
{
    setUp();
    TDesignBox source;
    fill(source, int(state.range(0)));
    const QByteArray text = source.toJsonObject().toJson();
    TDesignBox box;
    for (auto _ : state) {
        box.LoadFromJson(TDesignBox::DecodeDocumentText(text));
        benchmark::DoNotOptimize(box.Items().Count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadDocument)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// Hit tests of 10,000 random points in [lo, hi] among the items of a box
// of state.range(0) items; returns the number of hits.
int64_t hitTest10000(benchmark::State& state, unsigned seed, int lo, int hi)
{
    setUp();
    TDesignBox box;
    fill(box, int(state.range(0)));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> px(lo, hi);
    std::vector<std::pair<int, int>> points(10000);
    for (auto& p : points)
        p = {px(rng), px(rng)};
    int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : points)
            hits += box.Items().ItemAtPos(x, y) != nullptr;
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    return hits;
}

// 10,000 points per iteration among N items.
void BM_HitTest10000Points(benchmark::State& state)
{
    benchmark::DoNotOptimize(hitTest10000(state, 7, 0, 1150));
}
BENCHMARK(BM_HitTest10000Points)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// The worst case: 10,000 points beside the page, so every test walks all N items.
void BM_HitTest10000Misses(benchmark::State& state)
{
    if (hitTest10000(state, 9, 1200, 1400) != 0)
        state.SkipWithError("points beside the page hit an item");
}
BENCHMARK(BM_HitTest10000Misses)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace

BENCHMARK_MAIN();
