// Two costs of the label-set and data-stream queries against what they are
// built from, measured in the same run:
//  - fitting 50 text fields on a 10,000-value wheel, against measuring the
//    wheel's values once per field with QFontMetrics (target: at most 2x);
//  - the output of a split of 3 x 100 values (10^6 texts), against joining
//    the same strings into a QStringList (target: at most 3x).
// The ratios are printed after the benchmarks; the exit code is 1 when one
// misses its target.
#include "bench/BenchMain.h"
#include "document/DataStreams.h"
#include "document/DocumentClasses.h"
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Font.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// The body once per iteration (the name says what the ratios call it).
template <typename F> void timed(benchmark::State& state, const char*, F&& body)
{
    for (auto _ : state)
        body();
}

QStringList wheelValues()
{
    QStringList v;
    for (int i = 0; i < 10000; ++i)
        v << QStringLiteral("V%1-%2").arg(i * 7919 % 100000).arg(i % 13);
    return v;
}

struct FitFixture {
    TJobSet job{nullptr};
    TLabelDefinition* def = nullptr;
    QImage image{800, 800, QImage::Format_RGB32};
    std::unique_ptr<plat::Canvas> canvas;
    QStringList values = wheelValues();
    FitFixture()
    {
        job.MakeNewTemplate(210000, 297000);
        SetCurrentJob(&job);
        job.CounterSet->MakeNewCounter(QStringLiteral("Build 1"))
            ->MakeNewWheel(QString())
            ->SetCommaText(values.join(QLatin1Char(',')));
        def = job.Labelset->MakeLabelDefinition(60000, 30000, 0, QStringLiteral("Build 1"));
        for (int i = 0; i < 50; ++i)
            def->MakeTextField(0, 0, 20000 + i * 500, 8000, QString())->SetCounterName(QStringLiteral("Build 1"));
        canvas = std::make_unique<plat::Canvas>(&image);
        PrnRec().Canvas = canvas.get();
        PrnRec().DPI = 96;
    }
    ~FitFixture()
    {
        PrnRec().Canvas = nullptr;
        SetCurrentJob(nullptr);
    }
};

void BM_FitAllTextFields(benchmark::State& state)
{
    FitFixture f;
    timed(state, "fit", [&] { benchmark::DoNotOptimize(TLabelsetHelper::FitAllTextFields(*f.job.Labelset)); });
}
BENCHMARK(BM_FitAllTextFields)->Unit(benchmark::kMillisecond);

void BM_MeasureWheelPerField(benchmark::State& state)
{
    FitFixture f;
    const QFontMetrics fm(plat::ToQFont(plat::Font(), &f.image));
    timed(state, "measure", [&] {
        int widest = 0;
        for (int field = 0; field < 50; ++field)
            for (const QString& v : f.values)
                widest = std::max(widest, fm.horizontalAdvance(v));
        benchmark::DoNotOptimize(widest);
    });
}
BENCHMARK(BM_MeasureWheelPerField)->Unit(benchmark::kMillisecond);

std::vector<QStringList> splitSources()
{
    std::vector<QStringList> out(3);
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < 100; ++i)
            out[size_t(l)] << QStringLiteral("%1%2").arg(QChar(u'A' + l)).arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

void BM_SplitOutput(benchmark::State& state)
{
    const auto sources = splitSources();
    TDataStreamCollection streams;
    TSplitDataStream* split = streams.GetSplitStream(0, 0, 0);
    split->BeginUpdate();
    for (const QStringList& s : sources) {
        auto list = std::make_unique<TSourceList>();
        for (const QString& t : s)
            list->Add(t);
        split->AddList(-1, std::move(list));
    }
    split->EndUpdate();
    timed(state, "split", [&] {
        split->RefreshOutput();
        benchmark::DoNotOptimize(split->Count());
    });
    state.counters["texts"] = split->Count();
}
BENCHMARK(BM_SplitOutput)->Unit(benchmark::kMillisecond);

void BM_JoinStrings(benchmark::State& state)
{
    const auto s = splitSources();
    timed(state, "join", [&] {
        QStringList out;
        out.reserve(1000000);
        for (const QString& a : s[0])
            for (const QString& b : s[1])
                for (const QString& c : s[2])
                    out << a + b + c;
        benchmark::DoNotOptimize(out.size());
    });
}
BENCHMARK(BM_JoinStrings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerFoundationClasses();
    registerDocumentClasses();
    // Ours and the peers interleaved, five times over; the ratios are of
    // the medians.
    bool ok = true;
    MedianReporter reporter;
    reporter.OnFinish = [&ok](MedianReporter& r) {
        auto ratio = [&](const char* what, const char* a, const char* b, double target) {
            if (!r.byName.count(a) || !r.byName.count(b) || r.byName[b] <= 0)
                return;
            const double x = r.byName[a] / r.byName[b];
            std::printf("%s: %.2fx (target at most %.0fx)\n", what, x, target);
            ok = ok && x <= target;
        };
        ratio("fitting 50 fields / measuring the wheel per field", "BM_FitAllTextFields", "BM_MeasureWheelPerField", 2);
        ratio("split output / joining the strings", "BM_SplitOutput", "BM_JoinStrings", 3);
    };
    RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.5");
    return ok ? 0 : 1;
}
