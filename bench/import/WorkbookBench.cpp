// Loading a 50,000 x 10 sheet from XLSX and from CSV, against the peers
// measured in the same run: python3-openpyxl in read-only mode iterating
// every value, and python3's csv module reading every row. Targets: the
// XLSX load at least 5 times faster than openpyxl, the CSV load within 3
// times the csv module.
#include "import/classWorksheetImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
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

bool Python(const char* script, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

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

void Peer(benchmark::State& state, const char* what, const char* file)
{
    for (auto _ : state) {
        QString out;
        if (!Python(Peers, {QLatin1String(what), Path(file)}, &out)) {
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

// Prints the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!Python(Writer, {QString::number(Rows), QString::number(Cols), Dir().path()}))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* peer, const char* ours) {
        const auto p = reporter.times.find(peer), o = reporter.times.find(ours);
        return p == reporter.times.end() || o == reporter.times.end() || o->second <= 0 ? 0.0 : p->second / o->second;
    };
    const double xlsx = ratio("BM_PeerOpenpyxlReadOnly/iterations:2/manual_time", "BM_LoadXlsx/iterations:3");
    const double csv = ratio("BM_PeerPythonCsv/iterations:5/manual_time", "BM_LoadCsv/iterations:5");
    std::printf("XLSX: %.2fx faster than openpyxl read-only (target: at least 5x)\n", xlsx);
    std::printf("CSV: %.2fx the speed of python's csv module (target: at least 0.33x, within 3 times its time)\n", csv);
    return 0;
}
