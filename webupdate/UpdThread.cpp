/*
 * Ties a transfer to a worker thread and carries its progress and completion to the GUI thread. A
 * subclass hands its transfer to Attach, which wires it up and may start the thread, and calls
 * Detach in its destructor. FHandlerMutex guards the progress handler, which both threads use. The
 * two static stops keep running the caller's events while they wait, because a worker inside
 * Synchronize cannot end otherwise.
 */
#include "webupdate/UpdThread.h"

#include "foundation/FieldDefs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <memory>

TUpdateThread::TUpdateThread(bool CreateSuspended, TProgressProc progress)
    : TLogThread(true), FOnProgress(std::move(progress)), FStartWhenAttached(!CreateSuspended)
{
}

TUpdateThread::~TUpdateThread()
{
    // Finds nothing left to do when the subclass has already detached.
    Detach();
}

void TUpdateThread::Attach(std::unique_ptr<TFileTransfer> transfer)
{
    FUpdate = std::move(transfer);
    FUpdate->SetLogger([this](const QString& line, bool append) { LogText(line, append); });
    // Must come before start(), as RouteProgress leaves a running thread's transfer alone.
    RouteProgress();
    if (FStartWhenAttached)
        start();
}

void TUpdateThread::Detach()
{
    if (isRunning()) {
        // The worker uses FUpdate until it ends, so it is stopped and waited for before the
        // transfer is freed.
        Terminate();
        WaitFor();
    }
    if (FUpdate)
        FUpdate->SetLogger({});
    FUpdate.reset();
}

bool TUpdateThread::HasProgressHandler() const
{
    std::lock_guard<std::mutex> g(FHandlerMutex);
    return bool(FOnProgress);
}

void TUpdateThread::RouteProgress()
{
    if (!FUpdate || isRunning())
        return;
    if (HasProgressHandler())
        FUpdate->SetOnProgress([this](TUpdateObject* upd) { TransferProgress(upd); });
    else
        FUpdate->SetOnProgress({});
}

void TUpdateThread::SetOnProgress(TProgressProc proc)
{
    if (Finished())
        return;
    {
        // Released before RouteProgress, which locks the same mutex through HasProgressHandler and
        // would deadlock.
        std::lock_guard<std::mutex> g(FHandlerMutex);
        FOnProgress = std::move(proc);
    }
    RouteProgress();
}

void TUpdateThread::SetOnComplete(TCompleteProc proc)
{
    FOnComplete = std::move(proc);
}

void TUpdateThread::TerminatedSet()
{
    if (FUpdate)
        FUpdate->Stop();
}

void TUpdateThread::TransferProgress(TUpdateObject* upd)
{
    if (Finished() || !HasProgressHandler())
        return;
    // The entry only moves forward: with 100 bytes received in the item and 300 in upd it is
    // copied, the other way round it is not.
    TUpdateObject* item = UpdItem();
    if (upd && item && upd != item && upd->Received() > item->Received())
        item->Assign(*upd);
    Synchronize([this] { SyncProgress(); });
}

void TUpdateThread::SyncProgress()
{
    TProgressProc handler;
    {
        std::lock_guard<std::mutex> g(FHandlerMutex);
        // Called from a copy, without the lock, so the handler may itself call SetOnProgress.
        handler = FOnProgress;
    }
    if (!Finished() && handler)
        handler(UpdItem());
}

void TUpdateThread::SyncComplete()
{
    if (FOnComplete)
        FOnComplete();
}

bool TUpdateThread::StopAtShutdown(TUpdateThread* t, const QString& className, int waitMs, int graceMs)
{
    if (!t)
        return true;
    auto waitUpTo = [t](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (t->isRunning() && clock.elapsed() < ms) {
            if (t->FUpdate)
                t->FUpdate->processMessages();
            if (!t->wait(20))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        }
    };
    t->Terminate();
    waitUpTo(waitMs);
    if (t->isRunning()) {
        LogError(140, QStringLiteral("Thread ") + className + QStringLiteral(" ignored terminate request at shutdown"));
        t->Terminate();
        waitUpTo(graceMs);
    }
    if (t->isRunning())
        return false;
    delete t;
    return true;
}

bool TUpdateThread::StopAndFree(TUpdateThread* t, int waitMs)
{
    if (!t)
        return true;
    t->Terminate();
    QElapsedTimer clock;
    clock.start();
    while (t->isRunning() && clock.elapsed() < waitMs) {
        if (!t->wait(20))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!t->isRunning()) {
        delete t;
        return true;
    }
    // Deleted from the GUI thread's event loop once it has ended.
    QCoreApplication* app = QCoreApplication::instance();
    // The thread may end between the last check and the connect, so release can be reached both by
    // the signal and by the check below. The flag lets one of them delete.
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto release = [t, once, app] {
        if (once->exchange(true))
            return;
        QTimer::singleShot(0, app, [t] {
            // finished is emitted shortly before the thread has really ended.
            t->wait();
            delete t;
        });
    };
    QObject::connect(t, &QThread::finished, app, release);
    if (t->isFinished())
        release();
    return false;
}
