#pragma once
// Time-outs on the 32-bit millisecond tick count that stay right across its
// wrap to zero, a wait that keeps events flowing, and named code timers.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The system's millisecond tick count, wrapping at 2^32 (about 49.7 days).
uint32_t GetTickCount32();
// Replaces the tick source (tests drive the clock); an empty function
// restores the system's.
void SetTickCountSource(std::function<uint32_t()> source);

class TTimeTrack {
public:
    explicit TTimeTrack(int32_t howLong = 0) { Start(howLong); }

    // Restarts the time-out; a length of 0 (or less) leaves it expired.
    void Start(int32_t howLong);
    // True once the time-out has passed; it then stays expired.
    bool TimeUp();
    bool Running() { return !TimeUp(); }
    uint32_t StartTix() const { return FEndAt - static_cast<uint32_t>(FDuration); }
    uint32_t Elapsed() const { return GetTickCount32() - StartTix(); }
    uint32_t EndAt() const { return FEndAt; }
    bool EndWrap() const { return FEndWrap; }
    int32_t Duration() const { return FDuration; }

    // Waits timeout ms while the event loop runs (the thread's own events;
    // with processApplication also deferred deletes and posted events of the
    // application). Returns early when the application is quitting.
    static void processMessages(int32_t timeout, bool processApplication = false);

private:
    uint32_t FEndAt = 0;
    bool FEndWrap = false;
    int32_t FDuration = 0;
    // Running flag of its own: an end that falls on tick 0 is a valid end,
    // not the "not running" marker.
    bool FRunning = false;
};

class TProfile {
public:
    QString Name;
    uint32_t Value = 0; // total milliseconds
    uint32_t Count = 0; // passes
    uint32_t Tick = 0;  // tick count at the last start
};

class TProfiler {
public:
    TProfiler() = default;
    ~TProfiler() { Reset(); }
    TProfiler(const TProfiler&) = delete;
    TProfiler& operator=(const TProfiler&) = delete;

    TProfile* getProfile(int index);
    // Exact (case-sensitive) name; a new empty profile is added when missing.
    TProfile* getProfile(const QString& name);
    int Count() const { return static_cast<int>(Profiles.size()); }
    void Start(const QString& name);
    void Stop(const QString& name);
    void Reset();
    // The report text that Show displays.
    QString ReportText() const;
    void Show();

private:
    std::vector<std::unique_ptr<TProfile>> Profiles;
};

// The program's profiler, created with the diagnostic services at start-up.
TProfiler& Profiler();
