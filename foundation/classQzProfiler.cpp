/*
 * Times named tasks one after another with a single stopwatch, whose validity marks whether a task
 * is running; stopping a task appends its time to the results and adds it to the total.
 */
#include "foundation/classQzProfiler.h"

void TQzTaskProfiler::Start(const QString& TaskName)
{
    if (FStopwatch.isValid())
        Stop();
    FActiveTask = TaskName;
    FStopwatch.start();
}

int32_t TQzTaskProfiler::Stop()
{
    if (!FStopwatch.isValid())
        return -1;
    const int64_t ms = FStopwatch.elapsed();
    FStopwatch.invalidate();
    FResults.emplace_back(FActiveTask, ms);
    FTotalMS += ms;
    FActiveTask.clear();
    return static_cast<int32_t>(ms);
}

int64_t TQzTaskProfiler::getTaskMS(const QString& Key) const
{
    for (const auto& r : FResults)
        if (r.first.compare(Key, Qt::CaseInsensitive) == 0)
            return r.second;
    return 0;
}

// A task still running is left alone, so its later Stop records into the emptied list.
void TQzTaskProfiler::Clear()
{
    FResults.clear();
    FTotalMS = 0;
}

TQzTaskProfiler& GetTaskProfiler()
{
    static TQzTaskProfiler profiler;
    return profiler;
}
