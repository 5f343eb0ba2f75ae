// The automatic layout of a 48-port patch panel (2 rows of 2 groups of 12,
// ports and titles per group, two splits) for a job of 20 builds and 20,000
// lines, against the same panel holding one build of 48 lines: the layout
// places the shown panel's items and records every port of every panel, and
// must stay within one 60 Hz frame (16.7 ms). Looking every port up by its
// absolute index is timed beside it (indexed, not a search per port).
// The label strips of 10,000 ports of three splits each are laid out beside
// them and set against the time the printer needs to print that roll at
// 50.8 mm/s: the layout must take under 1/1000 of it.
#include "../BenchMain.h"
#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "document/DocumentClasses.h"
#include "foundation/FoundationClasses.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelsModelClasses.h"
#include "editing/EditingClasses.h"
#include "foundation/ui/Confirm.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr double FrameMs = 1000.0 / 60.0;

struct Device {
    TDesignBox box;
    TPatchPanelDesigner designer{&box, false};

    Device(int builds, int lines)
    {
        designer.BeginUpdate();
        designer.SetUserRowsPerPanel(2);
        designer.SetUserPortsPerGroup(12);
        designer.SetUserGroupsPerRow(2);
        designer.SetStripHeightMu(16000);
        designer.SetPortsAndTitles(ptPortsAndTitles);
        for (int b = 1; b < builds; ++b)
            designer.NewBuildConfig(b, 0, false)->SetOffsetType(nextGroup);
        designer.EndUpdate();
        TDataLengths lengths;
        for (int b = 0; b < builds; ++b)
            lengths.push_back({lines / builds, lines / builds / 12});
        designer.SetDataLengths(lengths);
        designer.OnGetSplitData = [](TBaseDesigner*, TLabelFieldItem* f, TTextLayout&, TAlignment&, TDesignFont&,
                                     void*&, QString&, QString& text) {
            text = QString::number(f->LabelNumber());
            return true;
        };
        designer.SetPanelIndex(designer.PanelCount() / 2);
    }
};

void BM_AutoLayout(benchmark::State& state)
{
    Device d(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        d.designer.AutoLayout();
    state.counters["ports"] = d.designer.AbsPortCount();
    state.counters["items"] = d.box.Items().Count();
}
BENCHMARK(BM_AutoLayout)->Args({1, 48})->Args({20, 20000})->Unit(benchmark::kMillisecond);

void BM_PortLookups(benchmark::State& state)
{
    Device d(20, 20000);
    d.designer.AutoLayout();
    const int32_t n = d.designer.AbsPortCount();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
            if (const TPanelItemInfo* p = d.designer.GetAbsolutePort(i))
                sum += p->LabelNumber();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lookups"] = n;
}
BENCHMARK(BM_PortLookups)->Unit(benchmark::kMillisecond);

// 10,000 lines on panels of 4 groups of 12, three 4 mm splits a label, on
// the 100 mm roll's six 12 mm strips, every cut mark on.
struct Strips {
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel{&panelBox, false};
    TPanelLabelDesigner strips{&panel, &stripBox, 100000, false};

    Strips()
    {
        panel.BeginUpdate();
        panel.SetUserRowsPerPanel(1);
        panel.SetUserPortsPerGroup(12);
        panel.SetUserGroupsPerRow(4);
        panel.SetStripHeightMu(12000);
        panel.GetBuildConfig(0)->SetSplitCount(3);
        panel.EndUpdate();
        panel.SetDataLengths({{10000, 0}});
        panel.AutoLayout();
        strips.BeginUpdate();
        strips.SetLeftMarginMM(14);
        strips.SetRightMarginMM(14);
        strips.SetStripCount(6);
        strips.SetStripHeightMu(12000);
        strips.GetBuildConfig(0)->SetSplitCount(3);
        strips.SetCutMarks({cmGroup, cmJobStart, cmJobEnd, cmPanel});
        strips.EndUpdate();
        strips.OnGetSplitData = [](TBaseDesigner*, TLabelFieldItem* f, TTextLayout&, TAlignment&, TDesignFont&,
                                   void*&, QString&, QString& text) {
            text = QString::number(f->LabelNumber());
            return true;
        };
    }
};

constexpr double PrintSpeedMMs = 50.8;
double g_printSeconds = 0;

void BM_StripLayout(benchmark::State& state)
{
    Strips s;
    for (auto _ : state)
        s.strips.AutoLayout();
    g_printSeconds = s.strips.PageWidthMu() / 1000.0 / PrintSpeedMMs;
    state.counters["ports"] = s.panel.AbsPortCount();
    state.counters["items"] = s.stripBox.Items().Count();
    state.counters["roll_mm"] = s.strips.PageWidthMu() / 1000.0;
}
BENCHMARK(BM_StripLayout)->Unit(benchmark::kMillisecond);

} // namespace

void ReportFavourites(MedianReporter& r);
void ReportPatchPanelWindow(MedianReporter& r);
void ReportTerminalBlockSplitData(MedianReporter& r);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    registerPanelClasses();
    registerEditingClasses();
    SetScreenPixelsPerInch(96);
    // The patch-panel designer's questions take their default answers.
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    MedianReporter reporter;
    reporter.OnFinish = [](MedianReporter& r) {
        const double small = r.byArgs["1/48"], large = r.byArgs["20/20000"];
        std::printf("\nAutoLayout, 20 builds / 20,000 lines: %.3f ms (%.2f of a 60 Hz frame); "
                    "one build of 48 lines: %.3f ms; ratio %.2f\n",
                    large, large / FrameMs, small, small > 0 ? large / small : 0.0);
        std::printf("Every port looked up by index: %.3f ms\n", r.byName["BM_PortLookups"]);
        const double strips = r.byName["BM_StripLayout"], printMs = g_printSeconds * 1000;
        std::printf("Strips of 10,000 ports x 3 splits: %.3f ms; the printer needs %.1f s for that roll at "
                    "50.8 mm/s; ratio %.6f (target below 0.001)\n",
                    strips, g_printSeconds, printMs > 0 ? strips / printMs : 0.0);
        ReportFavourites(r);
        ReportPatchPanelWindow(r);
        ReportTerminalBlockSplitData(r);
    };
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.2s");
}
