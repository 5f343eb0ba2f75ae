// One step of the port-width spin button on the patch-panel designer of a
// job of 20 builds (2 rows of 2 groups of 12 copper ports with titles, 9 mm
// strips on a 50 mm roll): the device layout, the strip layout, the job's
// template rebuilt from the strips and both previews repainted, against
// rebuilding the template alone from the same strips (makeTemplate): the
// step may take at most 3 times as long.
#include "../BenchMain.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// Drives one patch-panel window through its own controls and times a port-width step against a
// template rebuild. The window is built once, on first use: paper first, then the panel's shape,
// then texts for one build after another up to this count. Both benchmarks share that window and
// its job, so each tests ok before touching them, and the report divides the two times.
constexpr int kBuilds = 20;

// The caller receives a raw pointer to the new job. The second cut and user pair starts at 30000,
// which is 5000 + 20000 plus a gap of 5000.
TJobSet* makePanelJob()
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(100000, 50000);
    TTemplateSet* ts = job->TemplateSet;
    ts->SetQzPartNum(QStringLiteral("PP/K4-09/50X2TW"));
    ts->MakeCutTemplate(5000, 5000, 20000, 9000);
    ts->MakeUserTemplate(5000, 5000, 20000, 9000, 0, QStringLiteral("List1"));
    ts->MakeCutTemplate(30000, 5000, 20000, 9000);
    ts->MakeUserTemplate(30000, 5000, 20000, 9000, 0, QStringLiteral("List2"));
    job->MakeLabelDefinition(20000, 9000, 0, QStringLiteral("Build 1"));
    job->MakeLabelBrick(5000, 5000, 20000, 9000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    return job;
}

// Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand
// to run the handlers tied to it.
void choose(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The window on its job, built once for both benchmarks; each makes that job
// current again (the other window benches replace it).
struct Window {
    TJobSet* job = nullptr;
    std::unique_ptr<TfrmPatchPanel> w;
    // Stays false if Execute fails or the build count is wrong.
    bool ok = false;

    Window()
    {
        job = makePanelJob();
        // The window is given no job as an argument, so the job is made current before it is
        // created.
        SetCurrentJob(job);
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        if (!w->Execute(true))
            return;
        w->show();
        // Runs the event loop until the startup panel shows, giving up after 50 passes, about 250
        // ms of sleep.
        for (int i = 0; i < 50 && !w->StartupPanelShown(); ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
        // The entries carry pointers as their data, so the search needs the very object the roll
        // table returns.
        choose(w->cmbRollHeight2, w->cmbRollHeight2->findData(QVariant::fromValue<void*>(roll)));
        choose(w->cmbStripHeight2,
               w->cmbStripHeight2->findData(QVariant::fromValue<void*>(roll->FindLayoutByHeightMu(9000))));
        w->ContinueStartup();
        choose(w->cmbRowCount, w->cmbRowCount->findText(QStringLiteral("2")));
        choose(w->cmbPortsPerGroup, w->cmbPortsPerGroup->findText(QStringLiteral("12")));
        choose(w->cmbGroupCount, w->cmbGroupCount->findText(QStringLiteral("2")));
        // The enum value serves as the row, so the combo box must list its choices in enum order.
        choose(w->cmbPortTitle, int(ptPortsAndTitles));
        // Each build gets 48 texts, one for each port of 2 x 2 x 12, from "B1 P1" to "B20 P48".
        for (int b = 0; b < kBuilds; ++b) {
            auto source = std::make_unique<TSourceList>();
            for (int i = 0; i < 48; ++i)
                source->Add(QStringLiteral("B%1 P%2").arg(b + 1).arg(i + 1));
            if (TSplitDataStream* s = w->DataStreams().GetSplitStream(b, 0, 0))
                s->AddList(-1, std::move(source));
            // One build exists at the start, so 19 clicks make 20; none follows the last build.
            if (b + 1 < kBuilds)
                w->AddBuildClicked();
        }
        w->UpdateTemplate();
        ok = w->BuildCount() == kBuilds;
        if (!ok)
            std::fprintf(stderr, "%d builds\n", w->BuildCount());
    }
};

// Left to the process's end: its windows must not outlive the application.
Window& window()
{
    static Window* w = new Window;
    return *w;
}

void BM_PatchPanelPortWidthStep(benchmark::State& state)
{
    Window& win = window();
    if (!win.ok) {
        state.SkipWithError("the window does not hold 20 builds");
        return;
    }
    SetCurrentJob(win.job);
    TfrmPatchPanel& w = *win.w;
    // Alternating the direction keeps the width within one step of its start, however many passes
    // run.
    bool up = true;
    // The window's counts run on from setup and earlier runs, so the starting values are
    // subtracted later.
    const int templates = w.TemplateUpdateCount();
    const int32_t panelRenders = w.PanelBox().SurfaceRenders(), stripRenders = w.LabelBox().SurfaceRenders();
    int64_t steps = 0;
    for (auto _ : state) {
        w.StepPortWidth(up);
        up = !up;
        // repaint() draws at once; update() would wait for an event loop that does not run here.
        w.PanelBox().viewport()->repaint();
        w.LabelBox().viewport()->repaint();
        ++steps;
    }
    state.counters["strip items"] = double(w.LabelBox().Items().Count());
    if (steps > 0) {
        state.counters["templates/step"] = double(w.TemplateUpdateCount() - templates) / double(steps);
        state.counters["panel renders/step"] = double(w.PanelBox().SurfaceRenders() - panelRenders) / double(steps);
        state.counters["strip renders/step"] = double(w.LabelBox().SurfaceRenders() - stripRenders) / double(steps);
    }
}

// Rebuilds from the strips as they stand, with no new layout or repaint, so the step's extra work
// shows in the ratio.
void BM_PatchPanelMakeTemplate(benchmark::State& state)
{
    Window& win = window();
    if (!win.ok) {
        state.SkipWithError("the window does not hold 20 builds");
        return;
    }
    SetCurrentJob(win.job);
    TfrmPatchPanel& w = *win.w;
    for (auto _ : state)
        TDesignBoxHelper::makeTemplate(w.LabelBox(), &w, *win.job, w.LabelDesigner(), {}, {});
}

BENCHMARK(BM_PatchPanelPortWidthStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchPanelMakeTemplate)->Unit(benchmark::kMillisecond);

} // namespace

void ReportPatchPanelWindow(MedianReporter& r)
{
    const double step = r.byName["BM_PatchPanelPortWidthStep"], make = r.byName["BM_PatchPanelMakeTemplate"];
    // Prints nothing unless both times are above zero, which also keeps the division valid.
    if (step > 0 && make > 0)
        std::printf("Port-width step on the patch-panel designer, 20 builds (layouts, template, repaint): %.3f ms; "
                    "makeTemplate alone: %.3f ms; ratio %.2f (target at most 3)\n",
                    step, make, step / make);
}
