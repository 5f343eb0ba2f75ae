// A 500,000-value sequence generated into a wheel panel and written into
// its wheel, against QPlainTextEdit::setPlainText of the same text (the
// panel's memo is one): target at most 3 times. And the data-entry window's
// output column refilled for a 500,000-value line, against walking the same
// counter's values: target at most 2 times.
#include "bench/BenchMain.h"
#include "barcodes/BarCodes.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EditingClasses.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "foundation/Utils.h"
#include "import/classSequencer.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <cstdio>
#include <memory>

namespace {

// Two pairs of benchmarks are measured here, and main divides the median of one of each pair by
// that of the other. sequenceText and BM_SequenceIntoPanel set up TSeqData in the same way, and
// both counter benchmarks take their line from MakeBigLine, so each ratio compares work on the
// same values. The three benchmarks that use a TJobSet make it current first and, at the end,
// clear the current job before deleting it. Setup stays outside the timed loops, and main
// registers the classes before any benchmark runs.
constexpr int kValues = 500000;

QString sequenceText()
{
    TSeqData d;
    d.Init();
    d.SetsStart(QStringLiteral("1"));
    d.SetsEnd(QString::number(kValues));
    // SetBase receives the start and end read back from d, so both have to be set before this
    // call.
    d.SetBase(d.sStart(), d.sEnd());
    QStringList values;
    values.reserve(kValues);
    for (int64_t i = 0; i < d.Range(); ++i)
        values << d.Iterate(i);
    // The line feed goes only between values, so the text makes one block per value with no empty
    // block at the end.
    return values.join(QLatin1Char('\n'));
}

void BM_PlainTextEdit(benchmark::State& state)
{
    const QString text = sequenceText();
    QPlainTextEdit edit;
    edit.resize(150, 400);
    edit.show();
    for (auto _ : state) {
        edit.setPlainText(text);
        benchmark::DoNotOptimize(edit.document()->blockCount());
        // Clearing is left out of the time, so that each setPlainText starts from an empty
        // document and does not also pay for dropping the previous text.
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
    }
}

void BM_SequenceIntoPanel(benchmark::State& state)
{
    auto* job = new TJobSet(nullptr);
    SetCurrentJob(job);
    TCounter* c = job->CounterSet->MakeNewCounter(QStringLiteral("Build 1"));
    c->MakeNewWheel(QString());
    QScrollArea area;
    area.resize(400, 420);
    area.setWidgetResizable(true);
    auto* panel = new QWidget;
    // The scroll area takes ownership of panel, which is why nothing deletes it here.
    area.setWidget(panel);
    area.show();
    {
        // layers lives in its own block so that it is destroyed before the job it was loaded from,
        // while panel and area, declared outside, outlive it.
        TBuildLayers layers(true, panel);
        layers.loadFrom(job->CounterSet);
        TWheelPanel* p = layers.CurrentLayer()->getPanel(0);
        TSeqData d;
        d.Init();
        d.SetsStart(QStringLiteral("1"));
        d.SetsEnd(QString::number(kValues));
        d.SetBase(d.sStart(), d.sEnd());
        for (auto _ : state) {
            // ApplySequence raises AfterModify: the build writes the wheel.
            p->ApplySequence(d, false);
            // The wheel is checked, not the memo, because the ratio is meaningful only if the
            // values got all the way through. Both counts go to stderr, which tells a memo that
            // was not filled from a wheel that was not written.
            if (c->getWheel(0)->CogCount() != kValues) {
                std::fprintf(stderr, "range %lld, lines %d, cogs %d\n", (long long)d.Range(), p->Memo()->LineCount(),
                             c->getWheel(0)->CogCount());
                state.SkipWithError("the wheel did not receive the values");
                break;
            }
            // Emptying the panel is untimed, as edit.clear() is in BM_PlainTextEdit, so both sides
            // start each iteration from a cleared state.
            state.PauseTiming();
            p->ClearData(false);
            state.ResumeTiming();
        }
    }
    // The current job is cleared before the delete, so that it never refers to a freed object.
    SetCurrentJob(nullptr);
    delete job;
}

// A line of 1000 x 500 values.
TCounter* MakeBigLine(TJobSet& job)
{
    TCounter* c = job.CounterSet->MakeNewCounter(QStringLiteral("Build 1"));
    QStringList a, b;
    for (int i = 0; i < 1000; ++i)
        a << QStringLiteral("Rack %1").arg(i);
    for (int i = 0; i < 500; ++i)
        b << QStringLiteral("-%1").arg(i);
    // The two wheels combine to 1000 x 500 = 500,000 values, from the texts "Rack 0" to "Rack 999"
    // and "-0" to "-499". The product must stay equal to kValues, which BM_FillOutputColumn checks
    // its column against.
    c->MakeNewWheel(QStringLiteral("A"))->Cogs = a;
    c->MakeNewWheel(QStringLiteral("B"))->Cogs = b;
    return c;
}

void BM_WalkCounter(benchmark::State& state)
{
    auto* job = new TJobSet(nullptr);
    SetCurrentJob(job);
    TCounter* c = MakeBigLine(*job);
    for (auto _ : state) {
        QStringList values;
        // The count is read once and bounds the cursor loop. At 500,000 it fits the int that
        // reserve is given.
        const int64_t n = c->CounterCount();
        values.reserve(int(n));
        for (TCounterCursor k(*c); k.Index() < n; k.Next())
            values.push_back(k.Text());
        benchmark::DoNotOptimize(values.size());
    }
    SetCurrentJob(nullptr);
    delete job;
}

void BM_FillOutputColumn(benchmark::State& state)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    SetCurrentJob(job);
    MakeBigLine(*job);
    {
        // The window is closed off in a block so that it is gone before the job it shows is
        // deleted.
        TfrmDataEntry window(nullptr);
        window.OpenSession(false, 0);
        window.show();
        // A job without templates gives the editor no PreBuild: the lines are made here.
        window.LoadLayers2();
        if (window.Layers())
            window.Layers()->SetActiveLayer(0);
        // An error set before the loop makes the loop run no iterations, so FillOutput is not
        // reached without a current layer.
        if (!window.Layers() || !window.Layers()->CurrentLayer())
            state.SkipWithError("no line");
        for (auto _ : state) {
            window.FillOutput();
            // Nothing clears the column between iterations, so this equality also requires each
            // fill to replace the previous lines: appending would give 1,000,000 on the second
            // pass.
            if (window.OutputLines().size() != kValues) {
                state.SkipWithError("the output column did not receive the values");
                break;
            }
        }
    }
    SetCurrentJob(nullptr);
    delete job;
}

// main looks the medians up by these function names as strings, so a renamed benchmark has to be
// renamed there too.
BENCHMARK(BM_WalkCounter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOutputColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceIntoPanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before QApplication is constructed, since Qt reads them as it
    // starts. The offscreen platform needs no display, and the fixed DPI keeps text sizes from
    // depending on the screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    registerEditingClasses();
    // Any question (none is expected) answers itself.
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    MedianReporter reporter;
    reporter.OnFinish = [](MedianReporter& r) {
        const double plain = r.byName["BM_PlainTextEdit"], ours = r.byName["BM_SequenceIntoPanel"];
        // A zero time prints no ratio and is never divided by. With medians of 240 ms and 100 ms
        // the line would show 2.40.
        if (plain > 0 && ours > 0)
            std::printf("\n500,000-value sequence into a panel and its wheel / setPlainText: %.2f (target at most 3)\n",
                        ours / plain);
        const double walk = r.byName["BM_WalkCounter"], fill = r.byName["BM_FillOutputColumn"];
        if (walk > 0 && fill > 0)
            std::printf("Output column of a 500,000-value line / walking its values: %.2f (target at most 2)\n",
                        fill / walk);
    };
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.5");
}
