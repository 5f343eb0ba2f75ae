// A 500,000-value sequence generated into a wheel panel and written into
// its wheel, against QPlainTextEdit::setPlainText of the same text (the
// panel's memo is one): target at most 3 times.
#include "bench/BenchMain.h"
#include "barcodes/BarCodes.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/JobSet.h"
#include "editing/DataEntryClasses.h"
#include "editing/EditingClasses.h"
#include "foundation/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "foundation/Utils.h"
#include "import/classSequencer.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <cstdio>
#include <memory>

namespace {

constexpr int kValues = 500000;

QString sequenceText()
{
    TSeqData d;
    d.Init();
    d.SetsStart(QStringLiteral("1"));
    d.SetsEnd(QString::number(kValues));
    d.SetBase(d.sStart(), d.sEnd());
    QStringList values;
    values.reserve(kValues);
    for (int64_t i = 0; i < d.Range(); ++i)
        values << d.Iterate(i);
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
    area.setWidget(panel);
    area.show();
    {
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
            if (c->getWheel(0)->CogCount() != kValues) {
                std::fprintf(stderr, "range %lld, lines %d, cogs %d\n", (long long)d.Range(), p->Memo()->LineCount(),
                             c->getWheel(0)->CogCount());
                state.SkipWithError("the wheel did not receive the values");
                break;
            }
            state.PauseTiming();
            p->ClearData(false);
            state.ResumeTiming();
        }
    }
    SetCurrentJob(nullptr);
    delete job;
}

BENCHMARK(BM_PlainTextEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceIntoPanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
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
        if (plain > 0 && ours > 0)
            std::printf("\n500,000-value sequence into a panel and its wheel / setPlainText: %.2f (target at most 3)\n",
                        ours / plain);
    };
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.5");
}
