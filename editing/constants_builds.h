#pragma once
// Build constants shared by the data-entry window and the design editors,
// and the program's words for a data-entry column and for a series.
#include <QString>

class TBuildConstants {
public:
    TBuildConstants() = delete;
    // The most builds a job may have.
    static constexpr int MaxBuildCount() { return 20; }
};

// The machine-wide "Status" values "WheelName" (default "Data Entry") and
// "CounterName" (default "Series"), read at each call.
QString DataEntryWheelWord();
QString DataEntrySeriesWord();
