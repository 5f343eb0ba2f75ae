#pragma once
// Named task timer with a high-resolution stopwatch; keeps the (task, ms)
// results in the order the tasks stopped. Nested steps are timed by calling
// Start with one name after the other: each Start closes the step before.
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class TQzTaskProfiler {
public:
    void Start(const QString& TaskName);
    // Elapsed ms of the active task, recorded; -1 when no task runs.
    int32_t Stop();
    // First result whose name equals Key ignoring case; 0 when none.
    int64_t getTaskMS(const QString& Key) const;
    int64_t TaskMS(const QString& Key) const { return getTaskMS(Key); }
    void Clear();
    void SaveTo(const QString& Filename) { (void)Filename; }
    int64_t TotalMS() const { return FTotalMS; }
    const QString& ActiveTask() const { return FActiveTask; }
    const std::vector<std::pair<QString, int64_t>>& Results() const { return FResults; }

private:
    int64_t FTotalMS = 0;
    QElapsedTimer FStopwatch;
    QString FActiveTask;
    std::vector<std::pair<QString, int64_t>> FResults;
};

// The global task profiler, created on first use.
TQzTaskProfiler& GetTaskProfiler();
