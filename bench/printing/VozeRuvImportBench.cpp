// One hundred VozeRuv imports in a row into the machine-wide settings, each
// a different box, as a user who stocks up imports them. Every import reads
// the saved records and writes them back, so the settings file grows with
// each one; the target is the last import no slower than twice the first.
// The files are written by the tests' independent writer.
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "printing/FiledTag.h"
#include "printing/options/PrintServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Prepares one box file per import through a Python script, then imports them one after another
// into the same settings and times each import on its own. The boxes must all exist before the
// benchmark body runs, since it indexes the shared file list without checking its length. Records
// pile up from import to import, so the order matters: the ratio of late to early times shows what
// the growth costs.
constexpr int Imports = 100;

QTemporaryDir& Sandbox()
{
    // Made on first use and kept until the program exits, when the folder is removed with the box
    // files and settings in it.
    static QTemporaryDir dir;
    return dir;
}

// The box files, written once.
QStringList& Files()
{
    // Kept in import order: index i holds the box numbered i + 1.
    static QStringList files;
    return files;
}

bool WriteFiles()
{
    const QString folder = Sandbox().filePath(QStringLiteral("boxes"));
    QDir().mkpath(folder);
    for (int i = 1; i <= Imports; ++i) {
        // Zero-padded to six digits, so 7 becomes B000007 and 100 becomes B000100. The tags are
        // distinct but equally long.
        const QString tag = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
        // Only the tag, and the order and description built from it, differ, so box contents do
        // not skew one import against another.
        const QJsonObject spec{{"type", 19715},        {"tag", tag},        {"version", "6.1.0.30"}, {"oem", 208},
                               {"buffer", 100},        {"stampedby", "QZ"}, {"wastage", 2},          {"order", "QZ-ORD-" + tag},
                               {"software", "QZ1701"}, {"description", "Cable wrap " + tag},         {"quantity", 1000},
                               {"pageheight", 25},     {"down", 2},         {"across", 2},           {"long", 0},
                               {"batch", "B-77"},      {"youtube", "yt1"},  {"buyuk", "uk2"},        {"buyus", "us3"},
                               {"used", QJsonArray{1, 2, 3, 4}}};
        const QString specFile = folder + QStringLiteral("/%1.json").arg(tag);
        const QString out = folder + QStringLiteral("/%1.qzr").arg(tag);
        QFile f(specFile);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QJsonDocument(spec).toJson());
        // Closing flushes the JSON to disk before the script reads it.
        f.close();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QV_SOURCE_DIR "/tests/printing/stock_files.py"), QStringLiteral("qzr"), out,
                 QString::number(DefaultVozeRuvFileKey), specFile});
        // The wait also fails when the script could not start; the exit code means something only
        // once the process has finished, hence the order of the tests.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        Files() << out;
    }
    return true;
}

void BM_HundredVozeRuvImports(benchmark::State& state)
{
    double first = 0, last = 0, slowest = 0, firstFive = 0, lastFive = 0;
    // One import's time scatters with a shared machine's load: the medians
    // of the first and of the last five are printed beside them.
    auto median = [](std::vector<double> v) {
        // Sorts its own copy, so the caller's times keep their order. For 9, 4, 7, 5, 30 the
        // middle value is 7, and the slow 30 does not move it.
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    int round = 0;
    for (auto _ : state) {
        // Fresh settings every round.
        const QString root = Sandbox().filePath(QStringLiteral("round-%1").arg(++round));
        for (const char* sub : {"registry", "shared", "user"})
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
        qputenv("QV_REGISTRY_DIR", (root + "/registry").toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root + "/shared").toLocal8Bit());
        qputenv("QV_USER_DIR", (root + "/user").toLocal8Bit());
        plat::RegistryHive::resetAll();
        ResetDataFolderCache();
        std::vector<double> times;
        for (int i = 0; i < Imports; ++i) {
            QElapsedTimer t;
            t.start();
            // Constructing the record counts towards the time; destroying it does not, as the
            // clock is read first.
            TFiledTagData record;
            if (!record.ImportTag(Files()[i])) {
                state.SkipWithError("an import was refused");
                return;
            }
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (i == 0)
                first = ms;
            if (i == Imports - 1)
                last = ms;
            slowest = std::max(slowest, ms);
            times.push_back(ms);
        }
        // Imports 0 to 4 and 95 to 99; this needs at least five times.
        firstFive = median({times.begin(), times.begin() + 5});
        lastFive = median({times.end() - 5, times.end()});
        // Counted after the timing. Fewer records would mean the settings had not grown with each
        // import, and the ratio would say nothing.
        if (TFiledTagList::MaterialsCount() != Imports)
            state.SkipWithError("not every box was saved");
    }
    state.counters["first_ms"] = first;
    state.counters["last_ms"] = last;
    state.counters["slowest_ms"] = slowest;
    state.counters["last_per_first"] = first > 0 ? last / first : 0;
    state.counters["last5_per_first5"] = firstFive > 0 ? lastFive / firstFive : 0;
    std::printf("100 VozeRuv imports: the first %.1f ms, the last %.1f ms: %.2fx the first (target: at most 2x); "
                "medians of the first and last five %.1f and %.1f ms: %.2fx\n",
                first, last, first > 0 ? last / first : 0.0, firstFive, lastFive,
                firstFive > 0 ? lastFive / firstFive : 0.0);
}

// The library's own time also covers the folder set-up and the final count; the per-import figures
// are in the counters.
BENCHMARK(BM_HundredVozeRuvImports)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PrintServices().ShowInfo = [](const QString& prompt, const QString& header, const QString&) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(header), qPrintable(prompt));
    };
    // Stops here on an incomplete list, which the benchmark would index past its end.
    if (!WriteFiles())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
