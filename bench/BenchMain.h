#pragma once
// main() of the benchmarks that compare ours with a peer: the runs are
// interleaved repetitions, so that a change of a shared machine's load hits
// both sides alike; flags given on the command line come later and win.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

inline int RunInterleavedBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter, int repetitions,
                                    const char* minTime)
{
    std::vector<std::string> flags{argv[0], "--benchmark_repetitions=" + std::to_string(repetitions),
                                   "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true",
                                   std::string("--benchmark_min_time=") + minTime};
    for (int i = 1; i < argc; ++i)
        flags.emplace_back(argv[i]);
    std::vector<char*> args;
    for (std::string& f : flags)
        args.push_back(f.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Prints the console report, keeps the median real time of every benchmark
// (by function name and by arguments) and calls OnFinish to print ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                byName[r.run_name.function_name] = r.GetAdjustedRealTime();
                byArgs[r.run_name.args] = r.GetAdjustedRealTime();
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (OnFinish)
            OnFinish(*this);
    }
    std::map<std::string, double> byName, byArgs;
    std::function<void(MedianReporter&)> OnFinish;
};
