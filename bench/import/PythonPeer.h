#pragma once
// Runs a python3 script given as text, for the benchmarks that write their
// inputs with, and measure against, a python peer.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The folder a bench writes its inputs into, removed at exit, and a file in it.
inline QTemporaryDir& BenchFolder()
{
    static QTemporaryDir dir;
    return dir;
}
inline QString BenchFile(const char* name) { return BenchFolder().filePath(QLatin1String(name)); }

// The sheet benches' cell values, as python's value(r, c): numbers, texts,
// fractions and texts repeated down a column.
#define QV_BENCH_SHEET_VALUE_PY                                                                                   \
    "def value(r, c):\n"                                                                                           \
    "    k = c % 4\n"                                                                                              \
    "    return r * 10 + c if k == 0 else f'C{r}-{c}' if k == 1 else r / 7.0 if k == 2 else f'Port {r % 48}'\n"

// Writes big.csv (rows x cols of value(r, c)) and one.csv (one line) into
// folder, with python's csv module.
#define QV_BENCH_SHEET_CSV_PY                                                                                     \
    "with open(folder + '/big.csv', 'w', newline='') as f:\n"                                                      \
    "    w = csv.writer(f)\n"                                                                                      \
    "    for r in range(rows):\n"                                                                                  \
    "        w.writerow([value(r, c) for c in range(cols)])\n"                                                     \
    "with open(folder + '/one.csv', 'w', newline='') as f:\n"                                                      \
    "    f.write('a,b\\n')\n"

// False (and python's error on stderr) when the script fails; out takes its
// trimmed standard output.
inline bool RunPython(const char* script, const QStringList& args, QString* out = nullptr)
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

// Prints as the console does and keeps each run's real time by name, for the
// ratio printed after the runs.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
