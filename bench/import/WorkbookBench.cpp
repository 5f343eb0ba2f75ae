// Loading a 50,000 x 10 sheet from XLSX and from CSV and a 10,000 x 10
// sheet from XLS, against the peers measured in the same run:
// python3-openpyxl in read-only mode iterating every value, python3's csv
// module reading every row, xlrd reading every value. Targets: the XLSX
// load at least 5 times faster than openpyxl, the CSV load at least 3 times
// faster than the csv module, the XLS load at least 3 times faster than
// xlrd. A loaded sheet keeps its cells compact and makes the cell objects
// at their first use: the loads with every cell made are timed too.
// Whole processes as well: qv-workbook printing the sheet against a python
// script printing the same text (csv.reader; openpyxl), with their peak
// memory (/usr/bin/time): the CSV at least 2 times faster with at most
// twice the file's size above the fixed amount a process of ours takes
// (qv-workbook on a one-line file); the XLSX at most openpyxl's peak.
// The runs are interleaved and repeated; the ratios come from the medians.
#include "bench/BenchMain.h"
#include "bench/import/PythonPeer.h"
#include "import/classWorksheetImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int Rows = 50000;
constexpr int Cols = 10;

QString Path(const char* name) { return BenchFile(name); }

// Numbers, texts, fractions and repeated texts, written by openpyxl and by csv.
const char* const Writer = R"(
import csv, sys, openpyxl
rows, cols, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
)" QV_BENCH_SHEET_VALUE_PY R"(
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Data')
for r in range(rows):
    ws.append([value(r, c) for c in range(cols)])
wb.save(folder + '/big.xlsx')
)" QV_BENCH_SHEET_CSV_PY R"(
import xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
for r in range(rows // 5):
    for c in range(cols):
        sheet.write(r, c, value(r, c))
book.save(folder + '/big.xls')
)";

// What qv-workbook FILE --sheet 1 prints, written by python: rows of
// texts joined by tabs, with tab, line feed, carriage return and backslash
// escaped. openpyxl's values are shown as Excel shows them in General.
const char* const PrintingPeers = R"(
import csv, sys
what, path = sys.argv[1], sys.argv[2]
out = sys.stdout
def esc(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')
if what == 'csv':
    with open(path, newline='', encoding='utf-8') as f:
        for row in csv.reader(f):
            out.write('\t'.join(esc(v) for v in row) + '\n')
else:
    import openpyxl
    wb = openpyxl.load_workbook(path, read_only=True)
    for row in wb.worksheets[0].iter_rows(values_only=True):
        out.write('\t'.join('' if v is None else esc(v if isinstance(v, str) else format(v, '.10g')) for v in row) + '\n')
    wb.close()
)";

const char* const Peers = R"(
import csv, sys, time, openpyxl
what, path = sys.argv[1], sys.argv[2]
t = time.perf_counter()
n = 0
if what == 'xlsx':
    wb = openpyxl.load_workbook(path, read_only=True)
    for row in wb.worksheets[0].iter_rows(values_only=True):
        for v in row:
            n += 1
    wb.close()
elif what == 'xls':
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    for r in range(sheet.nrows):
        for v in sheet.row_values(r):
            n += 1
    del sheet, book
else:
    with open(path, newline='', encoding='utf-8') as f:
        for row in csv.reader(f):
            n += len(row)
print(time.perf_counter() - t, n)
)";

void BM_LoadXlsx(benchmark::State& state)
{
    for (auto _ : state) {
        auto sheet = std::make_unique<TXLWorksheet>(Path("big.xlsx"), 1, 0);
        if (sheet->CellCount() != Rows * Cols)
            state.SkipWithError("not every cell was loaded");
        sheet.reset(); // freed inside the timing, as the peer frees its rows
    }
}

// The loads with every cell object made (the first look at a cell does it).
template <class Sheet>
void LoadAndMake(benchmark::State& state, const char* file, int sheetIndex, int cells)
{
    for (auto _ : state) {
        auto sheet = std::make_unique<Sheet>(Path(file), sheetIndex, 0);
        if (!sheet->GetCell(1, 1) || sheet->CellCount() != cells)
            state.SkipWithError("not every cell was loaded");
        sheet.reset();
    }
}

void BM_LoadXlsxMakingCells(benchmark::State& state) { LoadAndMake<TXLWorksheet>(state, "big.xlsx", 1, Rows * Cols); }
void BM_LoadCsvMakingCells(benchmark::State& state) { LoadAndMake<TCSVWorksheet>(state, "big.csv", 0, Rows * Cols); }

void BM_LoadXls(benchmark::State& state)
{
    for (auto _ : state) {
        auto sheet = std::make_unique<TXLWorksheet>(Path("big.xls"), 1, 0);
        if (sheet->CellCount() != Rows / 5 * Cols)
            state.SkipWithError("not every cell was loaded");
        sheet.reset();
    }
}

// A whole process to /dev/null under /usr/bin/time: wall time, and the
// peak resident memory as a counter (kB).
void Process(benchmark::State& state, const QString& program, const QStringList& args)
{
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("peak %M")} << program << args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("the process failed");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        state.counters["peak_kB"] = err.section(QStringLiteral("peak "), -1).trimmed().toDouble();
    }
}

const QString QvWorkbook = QStringLiteral(QV_BIN_DIR "/qv-workbook");
void BM_ProcessQvWorkbookCsv(benchmark::State& state) { Process(state, QvWorkbook, {Path("big.csv"), "--sheet", "1"}); }
void BM_ProcessQvWorkbookOneLine(benchmark::State& state) { Process(state, QvWorkbook, {Path("one.csv"), "--sheet", "1"}); }
void BM_ProcessQvWorkbookXlsx(benchmark::State& state) { Process(state, QvWorkbook, {Path("big.xlsx"), "--sheet", "1"}); }
void BM_ProcessPythonCsvReader(benchmark::State& state)
{
    Process(state, "/usr/bin/python3", {"-c", QString::fromUtf8(PrintingPeers), "csv", Path("big.csv")});
}
void BM_ProcessPythonOpenpyxl(benchmark::State& state)
{
    Process(state, "/usr/bin/python3", {"-c", QString::fromUtf8(PrintingPeers), "xlsx", Path("big.xlsx")});
}

void BM_LoadCsv(benchmark::State& state)
{
    for (auto _ : state) {
        auto sheet = std::make_unique<TCSVWorksheet>(Path("big.csv"), 0, 0);
        if (sheet->CellCount() != Rows * Cols)
            state.SkipWithError("not every cell was loaded");
        sheet.reset();
    }
}

// The sort of a loaded sheet's cells into the list's order, which both
// loads end with: 500,000 cells added in file order, then the update
// bracket closed. Printed apart so that the loads can be read without it.
void BM_SortLoadedCells(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TSheetCellList>();
        list->BeginUpdate();
        list->Reserve(size_t(Rows) * Cols);
        for (int r = 1; r <= Rows; ++r)
            for (int c = 1; c <= Cols; ++c)
                list->Add(new TEditCell(0, 0, c, r, 0, QString()));
        state.ResumeTiming();
        list->EndUpdate(true);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

void Peer(benchmark::State& state, const char* what, const char* file)
{
    for (auto _ : state) {
        QString out;
        if (!RunPython(Peers, {QLatin1String(what), Path(file)}, &out)) {
            state.SkipWithError("the peer did not run");
            return;
        }
        state.SetIterationTime(out.section(QLatin1Char(' '), 0, 0).toDouble());
    }
}

void BM_PeerOpenpyxlReadOnly(benchmark::State& state) { Peer(state, "xlsx", "big.xlsx"); }
void BM_PeerPythonCsv(benchmark::State& state) { Peer(state, "csv", "big.csv"); }
void BM_PeerXlrd(benchmark::State& state) { Peer(state, "xls", "big.xls"); }

BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerOpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_LoadCsv)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeerPythonCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SortLoadedCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadXlsxMakingCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadCsvMakingCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerXlrd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_ProcessQvWorkbookCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ProcessQvWorkbookOneLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ProcessPythonCsvReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ProcessQvWorkbookXlsx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_ProcessPythonOpenpyxl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Keeps the peak memory counters beside the times.
class PeakReporter : public TimesReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (auto it = r.counters.find("peak_kB"); it != r.counters.end())
                peaks[r.benchmark_name()] = it->second.value;
        TimesReporter::ReportRuns(runs);
    }
    std::map<std::string, double> peaks;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!RunPython(Writer, {QString::number(Rows), QString::number(Cols), BenchFolder().path()}))
        return 1;
    // Ours and the peers interleaved, three times over: a change of the
    // machine's load falls on both sides; the medians make the ratios.
    PeakReporter reporter;
    RunInterleavedBenchmarks(argc, argv, reporter, 3, "0");
    auto time = [&](const std::string& name) {
        auto it = reporter.times.find(name + "_median");
        if (it == reporter.times.end())
            it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    auto peak = [&](const std::string& name) { return reporter.peaks[name + "_median"] / 1024.0; };
    auto ratio = [](double peer, double ours) { return ours <= 0 ? 0.0 : peer / ours; };
    const double xlsx = time("BM_LoadXlsx/iterations:3"), csv = time("BM_LoadCsv/iterations:5");
    const double xlsxMade = time("BM_LoadXlsxMakingCells/iterations:3");
    const double csvMade = time("BM_LoadCsvMakingCells/iterations:3");
    const double xls = time("BM_LoadXls/iterations:3"), xlrd = time("BM_PeerXlrd/iterations:2/manual_time");
    const double openpyxl = time("BM_PeerOpenpyxlReadOnly/iterations:2/manual_time");
    const double pycsv = time("BM_PeerPythonCsv/iterations:5/manual_time");
    std::printf("XLSX: %.2fx faster than openpyxl read-only (target: at least 5x); %.2fx with every cell object made\n",
                ratio(openpyxl, xlsx), ratio(openpyxl, xlsxMade));
    std::printf("CSV: %.2fx faster than python's csv module (target: at least 3x); %.2fx with every cell object made\n",
                ratio(pycsv, csv), ratio(pycsv, csvMade));
    std::printf("XLS 10,000 x 10: %.2fx faster than xlrd (target: at least 3x)\n", ratio(xlrd, xls));
    const std::string m = "/iterations:3/manual_time", m2 = "/iterations:2/manual_time", m1 = "/iterations:1/manual_time";
    const QFileInfo file(Path("big.csv"));
    const double fixed = peak("BM_ProcessQvWorkbookOneLine" + m), fileMiB = double(file.size()) / 1048576.0;
    std::printf("Whole process, CSV: qv-workbook %.2fx faster than a csv.reader script (target: at least 2x); "
                "peak %.1f MiB against the script's %.1f MiB; above a one-line file's %.1f MiB: %.2fx the file's "
                "%.1f MiB (target: at most 2x)\n",
                ratio(time("BM_ProcessPythonCsvReader" + m), time("BM_ProcessQvWorkbookCsv" + m)),
                peak("BM_ProcessQvWorkbookCsv" + m), peak("BM_ProcessPythonCsvReader" + m), fixed,
                (peak("BM_ProcessQvWorkbookCsv" + m) - fixed) / fileMiB, fileMiB);
    std::printf("Whole process, XLSX: qv-workbook %.2fx faster than an openpyxl script; peak %.1f MiB against "
                "openpyxl's %.1f MiB (target: at most openpyxl's)\n",
                ratio(time("BM_ProcessPythonOpenpyxl" + m1), time("BM_ProcessQvWorkbookXlsx" + m2)),
                peak("BM_ProcessQvWorkbookXlsx" + m2), peak("BM_ProcessPythonOpenpyxl" + m1));
    return 0;
}
