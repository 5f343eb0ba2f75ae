// The CSV reader filling the import window's record table from a 50,000 x
// 10 file, against python3's csv module reading the same file in the same
// run. Target: at least 3 times faster than the csv module.
//
// Both sides read the file the writer has just put in the page cache, and
// both are timed from opening the file to the last record: python's time is
// taken inside its process, after start-up and `import csv`, as ours
// excludes our start-up. The peer reads row lists and drops them (the
// target) or keeps them all, as our table keeps its records (shown too);
// what each side built is freed inside its timing.
// The runs are interleaved repetitions; the ratios are of their medians.
#include "bench/BenchMain.h"
#include "bench/import/PythonPeer.h"
#include "import/classCSVParser.h"
#include "import/classRecordTable.h"
#include "import/classWorksheetImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int Rows = 50000;
constexpr int Cols = 10;

QString File() { return BenchFile("records.csv"); }

// Numbers, texts with separators and quotes, and empty values.
const char* const Writer = R"(
import csv, sys
rows, cols, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
with open(path, 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    w.writerow([f'H{c}' for c in range(cols)])
    for r in range(rows):
        w.writerow([r * 10 + c if c % 3 == 0 else f'Port "{r % 48}", rack' if c % 3 == 1 else '' for c in range(cols)])
)";

const char* const Peer = R"(
import csv, sys, time
keep = sys.argv[2] == 'keep'
t = time.perf_counter()
n = 0
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    if keep:
        rows = list(csv.reader(f))
        del rows
    else:
        for row in csv.reader(f):
            n += len(row)
print(time.perf_counter() - t, n)
)";

// What the import window does: parse the file record by record (reading
// and decoding it as it goes) and append each to the table.
void BM_ReadIntoRecordTable(benchmark::State& state)
{
    for (auto _ : state) {
        TrfcCSVFileReader reader;
        reader.SetHeaderPresent(true);
        reader.SetValuesOnDemand(true);
        reader.SetFileName(File());
        TRecordTable table;
        table.Reserve(size_t(QFileInfo(File()).size() / 16) + 64);
        reader.Open();
        table.AddField("fldID", "ID", "Row ID", rfkInteger);
        for (int c = 0; c < reader.FieldCount(); ++c) table.AddField("f", reader.Fields(c).Name, "", rfkString);
        int id = 1;
        std::vector<QStringView> values(size_t(reader.FieldCount()) + 1);
        while (!reader.Eof()) {
            for (int c = 0; c < reader.FieldCount(); ++c) values[size_t(c) + 1] = reader.FieldValue(c);
            table.AppendViews(id++, values.data(), values.size());
            reader.Next();
        }
        if (table.TotalCount() != Rows) state.SkipWithError("not every record was read");
        // Freed inside the timing, as the peer frees its rows.
        table.Clear();
    }
}

void peer(benchmark::State& state, const char* mode)
{
    for (auto _ : state) {
        QString out;
        if (!RunPython(Peer, {File(), QLatin1String(mode)}, &out)) {
            state.SkipWithError("the peer did not run");
            return;
        }
        state.SetIterationTime(out.section(QLatin1Char(' '), 0, 0).toDouble());
    }
}

void BM_PeerPythonCsv(benchmark::State& state) { peer(state, "drop"); }
void BM_PeerPythonCsvKeepingRows(benchmark::State& state) { peer(state, "keep"); }

BENCHMARK(BM_ReadIntoRecordTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerPythonCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PeerPythonCsvKeepingRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The times of the runs by name; with repetitions, their medians.
class NamedTimes : public TimesReporter {
public:
    double time(const std::string& name)
    {
        auto it = times.find(name + "_median");
        if (it == times.end()) it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!RunPython(Writer, {QString::number(Rows), QString::number(Cols), File()})) return 1;
    NamedTimes reporter;
    RunInterleavedBenchmarks(argc, argv, reporter, 7, "0");
    const double ours = reporter.time("BM_ReadIntoRecordTable/iterations:3");
    const double peer = reporter.time("BM_PeerPythonCsv/iterations:3/manual_time");
    const double keeping = reporter.time("BM_PeerPythonCsvKeepingRows/iterations:3/manual_time");
    std::printf("CSV reader into the record table: %.2fx faster than python's csv module (target: at least 3x); "
                "%.2fx faster than python keeping its rows\n",
                ours > 0 ? peer / ours : 0.0, ours > 0 ? keeping / ours : 0.0);
    return 0;
}
