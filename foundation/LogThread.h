#pragma once
// TLogThread: base of worker threads that log. A worker calls LogText on its
// own thread; complete lines reach the diagnostic dump on the GUI thread
// through a synchronised call during which the worker waits (no lock: that
// hand-over is the only meeting point).
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>

class TLogThread : public QThread {
public:
    explicit TLogThread(bool CreateSuspended = true, QObject* parent = nullptr);
    ~TLogThread() override;

    // Adds text to the log; append true means the next text continues this
    // line (joined with one blank). Waits until the GUI thread has written
    // the complete lines.
    void LogText(const QString& text, bool append = false);

    // Asks Execute to stop; Execute polls Terminated(). TerminatedSet lets
    // a subclass stop what Execute waits on.
    void Terminate()
    {
        FTerminated = true;
        TerminatedSet();
    }
    bool Terminated() const { return FTerminated; }
    // Waits for the thread to end while letting its synchronised calls run
    // (a plain wait() on the GUI thread would block a worker inside LogText).
    void WaitFor();
    // Runs fn on the GUI thread and waits for it (the thread class's
    // synchronised call); runs it directly when already there.
    void Synchronize(const std::function<void()>& fn);

    // Where complete lines go; by default the diagnostic dump. Tests and
    // tools may redirect it (GUI thread only).
    using TLineSink = std::function<void(const QString&)>;
    static void SetLineSink(TLineSink sink);

protected:
    virtual void TerminatedSet() {}
    // The worker's body, given by subclasses.
    virtual void Execute() = 0;
    void run() final;

private:
    void FlushLog();

    QStringList FLogList;
    bool FLastLineComplete = false;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
};
