// The spreadsheet import window opening a 50,000 x 10 CSV (TfrmXLSImp::
// OpenFile: the sheet read, every cell object made and told to the window,
// the tab and the grid set up) against python's csv module building the
// rows as lists, in the same run. Both free what they built inside the
// timing: ours by opening a one-line file over it, python by dropping its
// rows. Targets: at least as fast as python; the resident memory the first
// load adds (its peak) at most twice the file's size.
#include "bench/BenchMain.h"
#include "bench/import/PythonPeer.h"
#include "import/classWorkbook.h"
#include "import/ui/frmXLSImport2.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int Rows = 50000;
constexpr int Cols = 10;

QString Path(const char* name) { return BenchFile(name); }

// Numbers, texts, fractions and repeated texts, as bench_workbook's.
const char* const Writer = R"(
import csv, sys
rows, cols, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
)" QV_BENCH_SHEET_VALUE_PY R"(
)" QV_BENCH_SHEET_CSV_PY R"(
)";

// The rows built as lists of strings, then dropped.
const char* const Peer = R"(
import csv, sys, time
t = time.perf_counter()
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
n = sum(len(r) for r in rows)
del rows
print(time.perf_counter() - t, n)
)";

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double& GrownKb()
{
    static double kb = 0;
    return kb;
}

std::unique_ptr<TfrmXLSImp>& Window()
{
    static std::unique_ptr<TfrmXLSImp> w;
    if (!w)
        w = std::make_unique<TfrmXLSImp>(nullptr, std::vector<int>{0}, 0, QString(),
                                         TXLSImportOptions{xoAllowEdit, xoAllowImport});
    return w;
}

void BM_WindowOpensCsv(benchmark::State& state)
{
    TfrmXLSImp& w = *Window();
    w.OpenFile(Path("one.csv"), false);
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const long before = statusKb("VmRSS:");
        state.ResumeTiming();
        w.OpenFile(Path("big.csv"), false);
        state.PauseTiming();
        // The first load shows what a load takes; later ones reuse what the
        // allocator kept of the last.
        GrownKb() = std::max(GrownKb(), double(statusKb("VmHWM:") - before));
        if (!w.Workbook() || w.Workbook()->TotalCellCount() != Rows * Cols || before <= 0)
            state.SkipWithError("not every cell was loaded");
        state.ResumeTiming();
        w.OpenFile(Path("one.csv"), false); // frees the big sheet
    }
}

void BM_PeerPythonCsvRows(benchmark::State& state)
{
    for (auto _ : state) {
        QString out;
        if (!RunPython(Peer, {Path("big.csv")}, &out) || out.section(QLatin1Char(' '), 1).toInt() != Rows * Cols) {
            state.SkipWithError("the peer did not run");
            return;
        }
        state.SetIterationTime(out.section(QLatin1Char(' '), 0, 0).toDouble());
    }
}

BENCHMARK(BM_WindowOpensCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerPythonCsvRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RunPython(Writer, {QString::number(Rows), QString::number(Cols), BenchFolder().path()}))
        return 1;
    MedianReporter reporter;
    reporter.OnFinish = [&](MedianReporter& r) {
        const double ours = r.byName["BM_WindowOpensCsv"], peer = r.byName["BM_PeerPythonCsvRows"];
        const double fileKb = double(QFileInfo(Path("big.csv")).size()) / 1024.0;
        std::printf("Import window opening the CSV: %.2fx python's csv building its rows (target: at least 1x); "
                    "memory added %.1f MiB, %.2fx the file's %.1f MiB (target: at most 2x)\n",
                    ours > 0 ? peer / ours : 0.0, GrownKb() / 1024.0, GrownKb() / fileKb,
                    fileKb / 1024.0);
    };
    RunInterleavedBenchmarks(argc, argv, reporter, 3, "0");
    Window().reset();
    return 0;
}
