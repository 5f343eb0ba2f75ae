/*
 * Measures time on a 32-bit millisecond tick and builds on it a restartable time-out and a table
 * of named timers, beside a wait that keeps events flowing. Time-outs and timers both read
 * GetTickCount32, so a replaced tick source drives them, while the wait runs on a Qt timer and
 * ignores it. Spans are unsigned differences, which stay right across one wrap.
 */
#include "foundation/TimeTrack.h"

#include "foundation/ErrorLogHost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

namespace {

std::function<uint32_t()>& tickSource()
{
    static std::function<uint32_t()> source;
    return source;
}

} // namespace

uint32_t GetTickCount32()
{
    if (const auto& src = tickSource())
        return src();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits first; the cast below then gives the wrap at 2^32.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void SetTickCountSource(std::function<uint32_t()> source)
{
    tickSource() = std::move(source);
}

void TTimeTrack::Start(int32_t howLong)
{
    if (howLong <= 0) {
        FDuration = 0;
        FEndAt = 0;
        FEndWrap = false;
        FRunning = false;
        return;
    }
    FDuration = howLong;
    FEndAt = GetTickCount32() + static_cast<uint32_t>(howLong);
    // A sum smaller than what was added has wrapped: start 4294967290 plus 10 gives 4, and 10 > 4.
    FEndWrap = static_cast<uint32_t>(howLong) > FEndAt;
    FRunning = true;
}

bool TTimeTrack::TimeUp()
{
    if (!FRunning)
        return true;
    // With end 4 and duration 10, StartTix is 4294967290, so at tick 2 the elapsed time is 8 and
    // the time-out still runs.
    const uint32_t elapsed = GetTickCount32() - StartTix();
    if (elapsed >= static_cast<uint32_t>(FDuration)) {
        FEndAt = 0;
        FRunning = false;
        return true;
    }
    return false;
}

void TTimeTrack::processMessages(int32_t timeout, bool processApplication)
{
    if (timeout <= 0 || QCoreApplication::closingDown())
        return;
    // A local event loop dispatches every event of this thread until the
    // timer ends it; quitting the application ends it too.
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
    if (processApplication)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TProfile* TProfiler::getProfile(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return Profiles[static_cast<size_t>(index)].get();
}

TProfile* TProfiler::getProfile(const QString& name)
{
    for (auto& p : Profiles)
        if (p->Name == name)
            return p.get();
    auto p = std::make_unique<TProfile>();
    p->Name = name;
    // The table owns each profile through a pointer, so addresses handed out survive growth of the
    // vector, until Reset.
    Profiles.push_back(std::move(p));
    return Profiles.back().get();
}

void TProfiler::Start(const QString& name)
{
    getProfile(name)->Tick = GetTickCount32();
}

void TProfiler::Stop(const QString& name)
{
    TProfile* p = getProfile(name);
    p->Value += GetTickCount32() - p->Tick;
    p->Count += 1;
}

void TProfiler::Reset()
{
    Profiles.clear();
}

QString TProfiler::ReportText() const
{
    QString text;
    // A profile that was started but not yet stopped has a count of 0 and is left out.
    for (const auto& p : Profiles)
        if (p->Count != 0)
            text += QStringLiteral("%1: %2 passes took %3ms \r\n").arg(p->Name).arg(p->Count).arg(p->Value);
    if (text.isEmpty())
        text = QStringLiteral("No profiling information recorded");
    return text;
}

void TProfiler::Show()
{
    ErrorLogHost().ShowProfile({ReportText(), QStringLiteral("Profiling data"), QStringLiteral("Code Profiling")});
}

TProfiler& Profiler()
{
    static TProfiler profiler;
    return profiler;
}
