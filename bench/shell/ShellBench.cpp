// Start-up to the main window's first showing: quibrel-vextane with NOSPLASH
// against an empty Qt main window program, both started as processes the
// same way (offscreen, private settings and data folders) and timed until
// they report the first showing. Target: at most 5 times the peer.
#include "bench/BenchMain.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

QProcessEnvironment privateEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const QString path = dir.filePath(QLatin1String(var));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QLatin1String(var), path);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QV_REPORT_FIRST_SHOW"), QStringLiteral("1"));
    return env;
}

// Seconds from the start of the process to its report of the first showing;
// negative on failure.
double timeToFirstShow(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray out;
    while (!out.contains("first-show\n")) {
        if (!p.waitForReadyRead(30000))
            return -1;
        out += p.readAllStandardOutput();
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    p.waitForFinished(30000);
    return seconds;
}

void run(benchmark::State& state, const QString& program, const QStringList& args)
{
    QTemporaryDir dir;
    const QProcessEnvironment env = privateEnvironment(dir);
    // One start to fill the caches of the file system and of fontconfig.
    if (timeToFirstShow(program, args, env) < 0) {
        state.SkipWithError("the program did not report its first showing");
        return;
    }
    for (auto _ : state) {
        const double s = timeToFirstShow(program, args, env);
        if (s < 0) {
            state.SkipWithError("the program did not report its first showing");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_StartUp_QuibrelVextane(benchmark::State& state)
{
    run(state, QStringLiteral(QV_BIN_DIR "/quibrel-vextane"), {QStringLiteral("-NOSPLASH+")});
}

void BM_StartUp_EmptyQtMainWindow(benchmark::State& state)
{
    run(state, QStringLiteral(QV_BENCH_DIR "/bench_shell_empty_window"), {QStringLiteral("-NOSPLASH+")});
}

BENCHMARK(BM_StartUp_QuibrelVextane)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUp_EmptyQtMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ours = median["BM_StartUp_QuibrelVextane"], peer = median["BM_StartUp_EmptyQtMainWindow"];
        if (ours > 0 && peer > 0)
            std::printf("\nStart-up to the first showing: quibrel-vextane / empty Qt main window %.2f (target at most "
                        "5.0): %.0f ms against %.0f ms\n",
                        ours / peer, ours, peer);
    }
    std::map<std::string, double> median;
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    // The empty window's start is short enough that a few slow starts move
    // its median: fifteen repetitions keep the ratio steady.
    return RunInterleavedBenchmarks(argc, argv, reporter, 15, "0.5");
}
