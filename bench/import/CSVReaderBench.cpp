// The CSV reader filling the import window's record table from a 50,000 x
// 10 file, against python3's csv module reading the same file in the same
// run. Target: within twice the csv module's time.
#include "bench/import/PythonPeer.h"
#include "import/classCSVParser.h"
#include "import/classRecordTable.h"
#include "import/classWorksheetImport.h"
#include "platform/rtl/HugePages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int Rows = 50000;
constexpr int Cols = 10;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString File() { return Dir().filePath(QStringLiteral("records.csv")); }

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
t = time.perf_counter()
n = 0
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f):
        n += len(row)
print(time.perf_counter() - t, n)
)";

// What the import window does: read the file whole, decode, parse record by
// record and append each to the table.
void BM_ReadIntoRecordTable(benchmark::State& state)
{
    for (auto _ : state) {
        plat::WholeFile f;
        QString why;
        if (!f.read(File(), &why)) state.SkipWithError("the file was not read");
        TrfcCSVStringReader reader;
        reader.SetHeaderPresent(true);
        reader.SetValuesOnDemand(true);
        reader.SetDataString(DecodeTextFile(f.bytes()));
        TRecordTable table;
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
        state.PauseTiming();
        table.Clear();
        state.ResumeTiming();
    }
}

void BM_PeerPythonCsv(benchmark::State& state)
{
    for (auto _ : state) {
        QString out;
        if (!RunPython(Peer, {File()}, &out)) {
            state.SkipWithError("the peer did not run");
            return;
        }
        state.SetIterationTime(out.section(QLatin1Char(' '), 0, 0).toDouble());
    }
}

BENCHMARK(BM_ReadIntoRecordTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeerPythonCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!RunPython(Writer, {QString::number(Rows), QString::number(Cols), File()})) return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.times["BM_ReadIntoRecordTable/iterations:5"];
    const double peer = reporter.times["BM_PeerPythonCsv/iterations:5/manual_time"];
    std::printf("CSV reader into the record table: %.2fx the time of python's csv module (target: at most 2x)\n",
                peer > 0 ? ours / peer : 0.0);
    return 0;
}
