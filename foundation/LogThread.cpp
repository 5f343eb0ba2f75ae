/*
 * Carries log lines from a worker to the GUI thread. LogText changes the list on the worker, then
 * blocks in Synchronize while FlushLog empties it on the GUI thread into the sink or, when none is
 * set, the dump.
 */
#include "foundation/LogThread.h"

#include "foundation/dump.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

TLogThread::TLineSink& lineSink()
{
    static TLogThread::TLineSink sink;
    return sink;
}

void writeLine(const QString& line)
{
    if (const auto& sink = lineSink())
        sink(line);
    else
        Dumper().Dump(line, QString(), true);
}

} // namespace

TLogThread::TLogThread(bool CreateSuspended, QObject* parent) : QThread(parent)
{
    if (!CreateSuspended)
        start();
}

TLogThread::~TLogThread()
{
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
}

void TLogThread::SetLineSink(TLineSink sink)
{
    lineSink() = std::move(sink);
}

void TLogThread::run()
{
    Execute();
    // From here on LogText and FlushLog return at once and drop their text.
    FFinished = true;
}

void TLogThread::Synchronize(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to one's own thread would deadlock, hence the direct call.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

void TLogThread::WaitFor()
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGui = app && QThread::currentThread() == app->thread();
    // On the GUI thread the short wait alternates with event processing, which runs the call a
    // worker is blocked on.
    while (!wait(onGui ? 20 : 1000)) {
        if (onGui)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void TLogThread::LogText(const QString& text, bool append)
{
    if (FFinished)
        return;
    // LogText("Page 1", true) followed by LogText("done") gives the single line "Page 1 done".
    if (!FLastLineComplete && !FLogList.isEmpty())
        FLogList.last() += QLatin1Char(' ') + text;
    else
        FLogList.append(text);
    FLastLineComplete = !append;
    Synchronize([this] { FlushLog(); });
}

// GUI thread; the worker waits meanwhile, so the list is not shared.
void TLogThread::FlushLog()
{
    if (FFinished)
        return;
    while (!FLogList.isEmpty()) {
        if (FLogList.size() == 1 && !FLastLineComplete)
            break; // the last line is still to be continued
        writeLine(FLogList.takeFirst());
    }
}
