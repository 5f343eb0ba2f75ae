// Loading a large job file against the least a load must do: unscrambling
// its container. The job has 1,000 label bricks, 200 fields, 20 counters of
// 10,000 values each and 5 pictures. BM_LoadJob reports
// "x_unscramble", its time over the median time of BM_UnscrambleContainer
// measured in the same run (target: at most 3).
#include "barcodes/BarCodes.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/Fieldobj.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/FoundationClasses.h"
#include "foundation/ProductInfo.h"
#include "platform/vcl/ClassRegistry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Writes one large job file and times two ways of reading it: TLockedStream alone, and a full
// TJobSet load. writeJob leaves the path in g_file, which both benchmarks read.
// BM_UnscrambleContainer leaves its median in g_unscrambleSeconds for BM_LoadJob to divide by, so
// it has to be registered, and thereby run, first.
QString g_file;

void writeJob(const QString& dir)
{
    TJobSet job(nullptr);
    SetCurrentJob(&job);
    job.MakeNewTemplate(1000000, 1000000);
    // Two wheels of 100 cogs make the 10,000 values of a counter. The names "Build 1" to "Build
    // 20" tie each counter to the label definition and fields made below.
    for (int c = 0; c < 20; ++c) {
        TCounter* counter = job.CounterSet->MakeNewCounter(QStringLiteral("Build %1").arg(c + 1));
        for (int w = 0; w < 2; ++w) {
            QStringList cogs;
            for (int i = 0; i < 100; ++i)
                cogs << QStringLiteral("C%1W%2V%3").arg(c).arg(w).arg(i);
            counter->MakeNewWheel(QString())->SetCommaText(cogs.join(QLatin1Char(',')));
        }
    }
    const char* kinds[] = {"TQzTextField", "TQzBarCodeField", "TQzGraphicField", "TQzLineField"};
    for (int d = 0; d < 20; ++d) {
        TLabelDefinition* def = job.MakeLabelDefinition(40000, 20000, 0, QStringLiteral("Build %1").arg(d + 1));
        // The kinds take turns, so ten fields are three text, three barcode, two graphic and two
        // line fields.
        for (int f = 0; f < 10; ++f) {
            // A kind that is not registered yields null and becomes a plain TQzBaseField, so the
            // classes must be registered before writeJob runs for the intended mix.
            const plat::ClassInfo* info = plat::FindClass(QString::fromLatin1(kinds[f % 4]));
            def->MakeField(info ? info : &TQzBaseField::staticClassInfo(), 1000 + f * 3000, 1000, 2500, 5000, QString())
                ->SetCounterName(QStringLiteral("Build %1").arg(d + 1));
        }
        // Ten bricks a row, five rows a definition. The product is taken before the remainder, so
        // tops stay below 910000: row 40 lies at 890000, while row 41 gives 902000 % 900000 = 2000
        // and wraps to 12000, over earlier bricks.
        for (int b = 0; b < 50; ++b)
            job.MakeLabelBrick(10000 + (b % 10) * 45000, 10000 + (d * 5 + b / 10) * 22000 % 900000, 40000, 20000, 0,
                               QStringLiteral("List %1").arg(d + 1), def->UserName());
    }
    for (int p = 0; p < 5; ++p) {
        QImage img(300, 200, QImage::Format_RGB32);
        // The red part runs from 0 to 160, so the five pictures differ.
        img.fill(QColor(40 * p, 100, 200));
        const QString file = QDir(dir).filePath(QStringLiteral("picture%1.png").arg(p));
        img.save(file, "PNG");
        job.GraphicPool->GraphicFromFile(file, true, false);
    }
    g_file = QDir(dir).filePath(QStringLiteral("large.qzj"));
    job.SaveTofile(g_file);
    SetCurrentJob(nullptr);
}

// Median in seconds; 0 means not measured, and BM_LoadJob then reports no ratio.
double g_unscrambleSeconds = 0;

void BM_UnscrambleContainer(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        // Own clock readings are kept because a median needs single times. The stream is destroyed
        // after the second reading, so its clean-up is not counted.
        const auto t0 = std::chrono::steady_clock::now();
        TLockedStream stream;
        stream.LoadFromFile(g_file, DataFileKey());
        benchmark::DoNotOptimize(stream.Content().size());
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // Sorts only as far as needed to put the middle value in place; with an even count it is the
    // upper of the two, index 2 of 4.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    g_unscrambleSeconds = times[times.size() / 2];
    // Loaded once more outside the loop, just to report the content size.
    TLockedStream stream;
    stream.LoadFromFile(g_file, DataFileKey());
    state.counters["bytes"] = double(stream.Content().size());
}
BENCHMARK(BM_UnscrambleContainer)->Unit(benchmark::kMillisecond);

void BM_LoadJob(benchmark::State& state)
{
    std::vector<double> times;
    // One job takes every load, so from the second pass on it has been loaded before.
    TJobSet job(nullptr);
    SetCurrentJob(&job);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // On failure the last 400 bytes of the error log go to stderr, and the loop must be left
        // after SkipWithError.
        if (!job.LoadFromFile(g_file, false)) {
            QFile log(ErrorLogFileName());
            log.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "%s\n", log.readAll().right(400).constData());
            state.SkipWithError("the job did not load");
            break;
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // Comes before the early return, so the global pointer is cleared on both ways out, while the
    // job still exists.
    SetCurrentJob(nullptr);
    if (times.empty() || g_unscrambleSeconds <= 0)
        return;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    // A median load of 30 ms over 10 ms of unscrambling gives 3, just within the target.
    state.counters["x_unscramble"] = times[times.size() / 2] / g_unscrambleSeconds;
    state.counters["bricks"] = double(job.Labelset->NumOfLabelBrickS());
    state.counters["counters"] = double(job.NumOfCounters());
}
BENCHMARK(BM_LoadJob)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the job file, the pictures and the redirected
    // configuration stay until the application is gone, then the directory is removed.
    QTemporaryDir dir;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    // A released version: the reader expects the GS1 record and the pool
    // only from the versions that wrote them, not from the built-in 1.0.0.0.
    ProductInfo().FileVersion = QStringLiteral("6.1.2.30");
    // A failure shows up in the output: the loader tells its quiet host, which
    // logs on "qv.ask".
    QLoggingCategory::setFilterRules(QStringLiteral("qv.ask.info=true"));
    // Needs the registered classes, and must precede the benchmarks, which read g_file.
    writeJob(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
