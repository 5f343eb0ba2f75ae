#pragma once
// TUpdateThread: base of the worker threads that check for software and
// module updates. Progress and completion reach the owner on the GUI
// thread through the synchronised call, during which the worker waits; a
// terminate request stops the transfer, so every wait of it ends.
//
// A subclass makes its transfer before the thread starts (the base is
// always created suspended and the subclass starts it once built).
#include "foundation/LogThread.h"
#include "webupdate/ConFileTransfer.h"

#include <memory>
#include <mutex>

class TUpdateThread : public TLogThread {
public:
    TUpdateThread(bool CreateSuspended, TProgressProc progress);
    ~TUpdateThread() override;

    // Ignored once the thread has finished. Before the thread runs, an
    // empty handler also clears the transfer's progress routing (the
    // transfer's own handler is never rewritten under a running worker).
    void SetOnProgress(TProgressProc proc);
    void SetOnComplete(TCompleteProc proc);

    // The thread has left its work (true for a missing thread).
    static bool GetFinished(const TUpdateThread* t) { return !t || t->isFinished(); }
    bool Finished() const { return isFinished(); }
    // The transfer's entry; nothing without a transfer.
    // Once the thread has finished: the worker replaces it while it runs.
    TUpdateObject* UpdItem() const { return FUpdate ? FUpdate->UpdateObject() : nullptr; }
    // The entry's ID code, safe while the worker runs.
    QString UpdItemIDCode() const { return FUpdate ? FUpdate->UpdateObjectIDCode() : QString(); }
    TFileTransfer* Connection() const { return FUpdate.get(); }
    bool HasProgressHandler() const;

    // Stops the thread and waits up to waitMs for it, letting the GUI
    // thread's events (and so the worker's synchronised calls) run. A
    // finished thread is deleted (true); one still running is left to
    // delete itself when it ends (false), never destroyed while it runs.
    static bool StopAndFree(TUpdateThread* t, int waitMs);
    // The shut-down's stop, when no event loop is left to free a thread
    // later: asks it to stop and for up to waitMs lets its transfer and the
    // window messages run in 100 ms steps. One still running is logged
    // (code 140, "Thread <className> ignored terminate request at
    // shutdown"), asked again and waited for up to graceMs more; freed once
    // it has ended (true). A thread that never ends is left to end with the
    // process (false): deleting it while it runs would abort the program.
    static bool StopAtShutdown(TUpdateThread* t, const QString& className, int waitMs = 5000, int graceMs = 5000);

protected:
    void TerminatedSet() override;
    // The worker's progress: synchronised onto the GUI thread.
    void TransferProgress(TUpdateObject* upd);
    void SyncProgress();
    void SyncComplete();
    // Takes the subclass's transfer and starts the thread unless it was
    // created suspended.
    void Attach(std::unique_ptr<TFileTransfer> transfer);
    // Ends the thread and frees the transfer (subclass destructors).
    void Detach();

    std::unique_ptr<TFileTransfer> FUpdate;

private:
    void RouteProgress();

    mutable std::mutex FHandlerMutex; // the GUI thread sets, the worker tests
    TProgressProc FOnProgress;
    TCompleteProc FOnComplete;
    bool FStartWhenAttached;
};
