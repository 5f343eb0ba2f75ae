// The label designer's page of 100 labels of 5 fields each (500 field
// items) rebuilt by RefreshPage and painted at 100 %, against the job model
// drawing the same page as a printer does (jobtool::RenderPage at 96 dpi):
// target at most 3 times. And the move of one field on that page: the
// write-back to its job field and its 99 twins on the other labels, then
// the repaint, against one 60 Hz frame (16.7 ms), the job model's drawing
// of the page measured beside it. And a new text data field on that page
// against RefreshPage of it: target at most 2 times. And FindText of a
// value near the end of a counter of 100 x 100 x 100 wheels (it goes to the
// value's page and selects its items) against one walk of the counter's
// values by TCounter::GetString: target at most 2 times. And the object list
// rebuilt from that page with every label as a container (UpdateFrom going
// through all 500 field items for each) against one 60 Hz frame.
#include "bench/BenchMain.h"
#include "designer/DesignBoxPaint.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"
#include "workshop/frmWorkshopObjectList.h"

#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

constexpr int kValues = 250, kFieldsPerLabel = 5, kPage = 1;

void BM_JobRenderPage(benchmark::State& state)
{
    TJobSet job(nullptr);
    wstest::MakeDesignerJob(job, kValues, false, kFieldsPerLabel);
    for (auto _ : state) {
        const QImage page = jobtool::RenderPage(job, kPage, 96);
        benchmark::DoNotOptimize(page.constBits());
    }
    SetCurrentJob(nullptr);
}

// The page of 100 labels of five fields, as saved.
std::unique_ptr<TJobSet> benchJob()
{
    auto job = std::make_unique<TJobSet>(nullptr);
    wstest::MakeDesignerJob(*job, kValues, false, kFieldsPerLabel);
    job->SetAltered(false);
    return job;
}

// The data entry opened on the page and shown, hosting the designer; none
// (and the benchmark skipped) when it hosts something else.
TfrmWorkshop* openDesigner(benchmark::State& state, TfrmDataEntry& window)
{
    window.OpenSession(false, kPage);
    window.resize(1024, 740);
    window.show();
    QApplication::processEvents();
    auto* ed = dynamic_cast<TfrmWorkshop*>(window.Editor());
    if (!ed)
        state.SkipWithError("the data entry does not host the designer");
    return ed;
}

void BM_WorkshopRefreshPage(benchmark::State& state)
{
    auto job = benchJob();
    {
        TfrmDataEntry window(nullptr);
        TfrmWorkshop* ed = openDesigner(state, window);
        if (!ed)
            return;
        TDesignBoxWidget& box = ed->DesignBox();
        const size_t fields = TDesignBoxHelper::GetFieldItems(box, false).size();
        if (fields < 100u * kFieldsPerLabel) {
            std::fprintf(stderr, "%zu field items\n", fields);
            state.SkipWithError("the page does not hold 500 field items");
            return;
        }
        box.SetScalePercent(100);
        QImage buffer;
        for (auto _ : state) {
            ed->RefreshPage(false);
            TDesignPaintState ps;
            RenderDesignPage(box, ps, buffer);
            benchmark::DoNotOptimize(buffer.constBits());
        }
        state.counters["items"] = double(TDesignBoxHelper::GetFieldItems(box, false).size());
    }
    SetCurrentJob(nullptr);
}

// A field moved by 0.25 mm, back and forth, as a drag leaves it (the drag
// painted it already), then the canvas's after-move event: the write-back
// to the job field and the twins and the one repaint of the page it ends
// with.
void BM_WorkshopMoveField(benchmark::State& state)
{
    auto job = benchJob();
    {
        TfrmDataEntry window(nullptr);
        TfrmWorkshop* ed = openDesigner(state, window);
        if (!ed)
            return;
        TDesignBoxWidget& box = ed->DesignBox();
        TDesignBoxBaseItem* item = nullptr;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box, false))
            if (dynamic_cast<TDesignTextField*>(i)) {
                item = i;
                break;
            }
        if (!item || TDesignBoxHelper::GetTwinItems(box, item).size() < 99u) {
            state.SkipWithError("the page does not hold a field on 100 labels");
            return;
        }
        box.SetScalePercent(100);
        box.Items().DeselectAll();
        ed->SelectItem(item, false);
        int step = 250;
        int redraws = 0;
        box.AfterRedraw = [&redraws](TDesignBox*) { ++redraws; };
        for (auto _ : state) {
            state.PauseTiming();
            box.BeginUpdate();
            SetItemMuBounds(item, item->muPos().x + step, item->muPos().y, item->WidthMu(), item->HeightMu());
            box.EndUpdateNoRedraw();
            step = -step;
            state.ResumeTiming();
            box.AfterMoveItems(&box, {item});
        }
        state.counters["redraws"] = benchmark::Counter(double(redraws), benchmark::Counter::kAvgIterations);
        state.counters["twins"] = double(TDesignBoxHelper::GetTwinItems(box, item).size());
    }
    SetCurrentJob(nullptr);
}

// A text data field added on that page: the job field and its counter, the
// page laid out again with its 100 items, the rows stacked again; the field
// is taken away again outside the timing.
void BM_WorkshopAddDataField(benchmark::State& state)
{
    auto job = std::make_unique<TJobSet>(nullptr);
    wstest::MakeDesignerJob(*job, kValues, false, kFieldsPerLabel);
    job->TemplateSet->SetSplits(QStringLiteral("11,12,13,14"), QString());
    job->SetAltered(false);
    {
        TfrmDataEntry window(nullptr);
        window.OpenSession(false, kPage);
        window.resize(1024, 740);
        window.show();
        QApplication::processEvents();
        auto* ed = dynamic_cast<TfrmWorkshop*>(window.Editor());
        if (!ed) {
            state.SkipWithError("the data entry does not host the designer");
            return;
        }
        TDesignBoxWidget& box = ed->DesignBox();
        box.SetScalePercent(100);
        TLabelDefinition* def = job->Labelset->GetLabelDefinition(0);
        const int fields = def->NumOfFields();
        size_t items = 0;
        for (auto _ : state) {
            ed->AddNewDataField(0);
            state.PauseTiming();
            TQzBaseField* added = def->NumOfFields() > fields ? ed->CurrentBaseField() : nullptr;
            items = added ? TDesignBoxHelper::GetItemsOfField(box, added).size() : 0;
            if (!added || items < 100u || !ed->DeleteQzDataField(added)) {
                state.SkipWithError("the field was not added on 100 labels");
                break;
            }
            ed->RefreshPage(false);
            state.ResumeTiming();
        }
        state.counters["items"] = double(items);
    }
    SetCurrentJob(nullptr);
}

// The sample's counter made of three wheels of 100 values each: a million
// values, "a00b00c00" first.
constexpr int kWheelValues = 100;

void makeMillionCounter(TJobSet& job)
{
    TCounter* c = job.CounterSet->getCounter(0);
    while (c->WheelCount() > 0)
        c->DestroyWheel(c->getWheel(0)->UserName());
    for (const char* prefix : {"a", "b", "c"}) {
        QStringList cogs;
        for (int v = 0; v < kWheelValues; ++v)
            cogs << QString::fromLatin1(prefix) + QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        c->MakeNewWheel(QString())->Cogs = cogs;
    }
}

void BM_CounterWalk(benchmark::State& state)
{
    TJobSet job(nullptr);
    wstest::MakeDesignerJob(job, 1);
    makeMillionCounter(job);
    const TCounter& c = *job.CounterSet->getCounter(0);
    const int64_t n = c.CounterCount();
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i) {
            const QString v = c.GetString(i);
            benchmark::DoNotOptimize(v.constData());
        }
    state.counters["values"] = double(n);
    SetCurrentJob(nullptr);
}

void BM_WorkshopFindText(benchmark::State& state)
{
    auto job = std::make_unique<TJobSet>(nullptr);
    wstest::MakeDesignerJob(*job, 1);
    makeMillionCounter(*job);
    job->SetAltered(false);
    {
        TfrmDataEntry window(nullptr);
        TfrmWorkshop* ed = openDesigner(state, window);
        if (!ed)
            return;
        // The second-to-last value as the data shows it.
        QString nearTheEnd, last;
        TCounterHelper::ForEachString(*job->CounterSet->getCounter(0), [&](const QString& t) {
            nearTheEnd = last;
            last = t;
            return true;
        });
        int pageFound = -1;
        for (auto _ : state) {
            state.PauseTiming();
            ed->SetPageIndex(0);
            state.ResumeTiming();
            if (!ed->FindText(nearTheEnd, ed->CurrentBuild() - 1, false)) {
                state.SkipWithError("the value was not found");
                break;
            }
            pageFound = ed->PageIndex();
        }
        state.counters["page"] = double(pageFound);
    }
    SetCurrentJob(nullptr);
}

void BM_ObjectListUpdateFrom(benchmark::State& state)
{
    auto job = benchJob();
    {
        TfrmDataEntry window(nullptr);
        TfrmWorkshop* ed = openDesigner(state, window);
        if (!ed)
            return;
        TDesignBoxWidget& box = ed->DesignBox();
        const TDesignBoxItemArray labels = TDesignBoxHelper::GetLabelBricks(box, false);
        if (!ed->ObjectList() || TDesignBoxHelper::GetFieldItems(box, false).size() < 100u * kFieldsPerLabel) {
            state.SkipWithError("the page does not hold 500 field items");
            return;
        }
        for (auto _ : state) {
            ed->ObjectList()->UpdateFrom(box, labels);
            QApplication::processEvents();
        }
        state.counters["entries"] = double(ed->ObjectList()->Entries().size());
    }
    SetCurrentJob(nullptr);
}

BENCHMARK(BM_JobRenderPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkshopMoveField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkshopRefreshPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkshopAddDataField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkshopFindText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectListUpdateFrom)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    jobtool::InitJobTool();
    registerEditingClasses();
    registerWorkshopClasses();
    // The designer is what the data entry hosts with VIVOR off and Alt up.
    TFeatureSet f = CurrentFeatures();
    f.Set(swVivor, false);
    ReplaceFeatures(f);
    SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    MedianReporter reporter;
    reporter.OnFinish = [](MedianReporter& r) {
        const double model = r.byName["BM_JobRenderPage"], ours = r.byName["BM_WorkshopRefreshPage"];
        if (model > 0 && ours > 0)
            std::printf("\nDesigner page of 500 field items rebuilt and painted / the job model drawing it at 96 dpi: "
                        "%.2f (target at most 3)\n",
                        ours / model);
        const double move = r.byName["BM_WorkshopMoveField"];
        if (move > 0 && model > 0)
            std::printf("Move of one field on 100 labels, written back and painted / one 60 Hz frame (16.7 ms): %.2f "
                        "(target at most 1); / the job model drawing the page: %.2f\n",
                        move / 16.7, move / model);
        const double add = r.byName["BM_WorkshopAddDataField"];
        if (add > 0 && ours > 0)
            std::printf("A text data field added on 100 labels, rows stacked again / RefreshPage of the page: %.2f "
                        "(target at most 2)\n",
                        add / ours);
        const double walk = r.byName["BM_CounterWalk"], find = r.byName["BM_WorkshopFindText"];
        if (walk > 0 && find > 0)
            std::printf("FindText of a value near the end of 100 x 100 x 100 wheels / one GetString walk of its "
                        "values: %.2f (target at most 2)\n",
                        find / walk);
        const double list = r.byName["BM_ObjectListUpdateFrom"];
        if (list > 0)
            std::printf("Object list rebuilt from a page of 500 field items / one 60 Hz frame (16.7 ms): %.2f "
                        "(target at most 1)\n",
                        list / 16.7);
    };
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.5");
}
