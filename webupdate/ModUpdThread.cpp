/*
 * Runs a TModUpdate on the thread, its GUI calls passed through Synchronize, and synchronises
 * SyncComplete once Execute returns without an exception.
 */
#include "webupdate/ModUpdThread.h"

TModUpdateThread::TModUpdateThread(bool CreateSuspended, TProgressProc progress)
    : TUpdateThread(CreateSuspended, std::move(progress))
{
    auto m = std::make_unique<TModUpdate>();
    m->SetGuiCall([this](const std::function<void()>& fn) { Synchronize(fn); });
    Attach(std::move(m));
}

TModUpdateThread::~TModUpdateThread()
{
    // Worker must end while this class still exists; it calls back into it.
    Detach();
}

void TModUpdateThread::Execute()
{
    if (Terminated())
        return;
    try {
        UpdObj()->Execute();
    } catch (const std::exception& e) {
        // No result: no completion notice either.
        LogText(QStringLiteral(">< Module update ended: ") + QString::fromLocal8Bit(e.what()));
        return;
    }
    Synchronize([this] { SyncComplete(); });
}
