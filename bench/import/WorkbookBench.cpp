// Loading a 50,000 x 10 sheet from XLSX and from CSV, against the peers
// measured in the same run: python3-openpyxl in read-only mode iterating
// every value, and python3's csv module reading every row. Targets: the
// XLSX load at least 5 times faster than openpyxl, the CSV load within 3
// times the csv module. The sort of the loaded cells into the list's order
// is timed apart as well, and the ratios without it printed after them.
// The runs are interleaved and repeated; the ratios come from the medians.
#include "bench/BenchMain.h"
#include "bench/import/PythonPeer.h"
#include "import/classWorksheetImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int Rows = 50000;
constexpr int Cols = 10;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString Path(const char* name)
{
    return Dir().filePath(QLatin1String(name));
}

// Numbers, texts, fractions and repeated texts, written by openpyxl and by csv.
const char* const Writer = R"(
import csv, sys, openpyxl
rows, cols, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def value(r, c):
    k = c % 4
    return r * 10 + c if k == 0 else f'C{r}-{c}' if k == 1 else r / 7.0 if k == 2 else f'Port {r % 48}'
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Data')
for r in range(rows):
    ws.append([value(r, c) for c in range(cols)])
wb.save(folder + '/big.xlsx')
with open(folder + '/big.csv', 'w', newline='') as f:
    w = csv.writer(f)
    for r in range(rows):
        w.writerow([value(r, c) for c in range(cols)])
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
        state.PauseTiming(); // freeing the sheet is not part of loading it
        sheet.reset();
        state.ResumeTiming();
    }
}

void BM_LoadCsv(benchmark::State& state)
{
    for (auto _ : state) {
        auto sheet = std::make_unique<TCSVWorksheet>(Path("big.csv"), 0, 0);
        if (sheet->CellCount() != Rows * Cols)
            state.SkipWithError("not every cell was loaded");
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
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

BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerOpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_LoadCsv)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeerPythonCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SortLoadedCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the ratios after the table.
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!RunPython(Writer, {QString::number(Rows), QString::number(Cols), Dir().path()}))
        return 1;
    // Ours and the peers interleaved, three times over: a change of the
    // machine's load falls on both sides; the medians make the ratios.
    TimesReporter reporter;
    RunInterleavedBenchmarks(argc, argv, reporter, 3, "0");
    auto time = [&](const char* name) {
        auto it = reporter.times.find(std::string(name) + "_median");
        if (it == reporter.times.end())
            it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    auto ratio = [](double peer, double ours) { return ours <= 0 ? 0.0 : peer / ours; };
    const double xlsx = time("BM_LoadXlsx/iterations:3"), csv = time("BM_LoadCsv/iterations:5");
    const double openpyxl = time("BM_PeerOpenpyxlReadOnly/iterations:2/manual_time");
    const double pycsv = time("BM_PeerPythonCsv/iterations:5/manual_time");
    const double sort = time("BM_SortLoadedCells/iterations:3");
    std::printf("XLSX: %.2fx faster than openpyxl read-only (target: at least 5x)\n", ratio(openpyxl, xlsx));
    std::printf("CSV: %.2fx the speed of python's csv module (target: at least 0.33x, within 3 times its time)\n",
                ratio(pycsv, csv));
    std::printf("Without the final sort of the cells (%.0f ms): XLSX %.2fx, CSV %.2fx\n", sort,
                ratio(openpyxl, xlsx - sort), ratio(pycsv, csv - sort));
    return 0;
}
