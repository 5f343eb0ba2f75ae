// The label texts of the terminal-block designer: GetSplitData for every
// label of 2,000 poles (one layout's worth of requests, the line's texts
// found afresh as before each layout) on a counter of 2,000 values, against
// listing that counter's values once (TCounterHelper::GetAllStrings) in the
// same run: at most 3 times.
#include "../BenchMain.h"
#include "designer/DesignBox.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "panels/frmTerminalBlocks1.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kPoles = 2000;

TJobSet* makeBlockJob()
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(100000, 100000);
    TTemplateSet* ts = job->TemplateSet;
    ts->SetQzPartNum(QStringLiteral("TB/G3-12/100TW"));
    ts->MakeCutTemplate(5000, 5000, 6200, 12000);
    ts->MakeUserTemplate(5000, 5000, 6200, 12000, 0, QStringLiteral("List1"));
    job->MakeLabelDefinition(6200, 12000, 0, QStringLiteral("Build 1"));
    job->MakeLabelBrick(5000, 5000, 6200, 12000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    return job;
}

// The window on its job, the line's counter holding 2,000 values, and one
// label item for each pole; built once for both benchmarks. The window reads
// the current job, which the other window benches of this program replace:
// each benchmark makes the block's job current again before it measures.
struct Block {
    TJobSet* job = nullptr;
    std::unique_ptr<TfrmTerminalBlock> w;
    TCounter* counter = nullptr;
    std::vector<std::unique_ptr<TLabelFieldItem>> items;
    bool ok = false;

    Block()
    {
        job = makeBlockJob();
        SetCurrentJob(job);
        w = std::make_unique<TfrmTerminalBlock>(nullptr, nullptr, nullptr);
        if (!w->Execute(true))
            return;
        counter = TCounterSetHelper::GetCounterByBuildListRow(*job->CounterSet, 1, 1, 1);
        if (!counter)
            return;
        while (counter->WheelCount() > 0)
            counter->DestroyWheel(counter->getWheel(0)->UserName());
        QStringList values;
        for (int i = 1; i <= kPoles; ++i)
            values << QStringLiteral("TB-%1").arg(i, 4, 10, QLatin1Char('0'));
        counter->MakeNewWheel(QStringLiteral("W"))->Cogs = values;
        w->FillOutputLayer(counter);
        for (int i = 1; i <= kPoles; ++i) {
            auto item = std::make_unique<TLabelFieldItem>(nullptr);
            item->SetBuildNumber(1);
            item->SetListIndex(0);
            item->SetSplitIndex(0);
            item->SetLabelNumber(i);
            items.push_back(std::move(item));
        }
        ok = TCounterHelper::GetAllStrings(*counter).size() == kPoles;
    }
};

// Left to the process's end: its windows must not outlive the application.
Block& block()
{
    static Block* b = new Block;
    return *b;
}

void BM_TerminalBlockSplitData(benchmark::State& state)
{
    Block& b = block();
    if (!b.ok) {
        state.SkipWithError("the block's counter does not hold 2,000 values");
        return;
    }
    SetCurrentJob(b.job);
    TPanelLabelDesigner& labeller = b.w->LabelDesigner();
    int found = 0;
    for (auto _ : state) {
        // What a layout does first: the lines are looked up afresh.
        if (labeller.BeforeLayout)
            labeller.BeforeLayout(&labeller);
        found = 0;
        for (const auto& item : b.items) {
            TTextLayout layout = TTextLayout::tlCenter;
            TAlignment alignment = TAlignment::taCenter;
            TDesignFont font;
            void* object = nullptr;
            QString data, text;
            found += b.w->GetSplitData(&labeller, item.get(), layout, alignment, font, object, data, text) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != kPoles)
        state.SkipWithError("not every label found its text");
}

void BM_TerminalBlockAllStrings(benchmark::State& state)
{
    Block& b = block();
    if (!b.ok) {
        state.SkipWithError("the block's counter does not hold 2,000 values");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TCounterHelper::GetAllStrings(*b.counter));
}

BENCHMARK(BM_TerminalBlockSplitData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalBlockAllStrings)->Unit(benchmark::kMillisecond);

} // namespace

void ReportTerminalBlockSplitData(MedianReporter& r)
{
    const double data = r.byName["BM_TerminalBlockSplitData"], all = r.byName["BM_TerminalBlockAllStrings"];
    if (data > 0 && all > 0)
        std::printf("GetSplitData for 2,000 poles on a counter of 2,000 values: %.3f ms; one GetAllStrings: %.3f ms; "
                    "ratio %.2f (target at most 3)\n",
                    data, all, data / all);
}
