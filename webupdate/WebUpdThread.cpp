/*
 * Runs a TWebUpdate on the worker thread: the constructor attaches it, Execute runs it unless the
 * thread is already terminated, and a standard exception ends as a log line.
 */
#include "webupdate/WebUpdThread.h"

TWebUpdateThread::TWebUpdateThread(bool CreateSuspended, TProgressProc progress)
    : TUpdateThread(CreateSuspended, std::move(progress))
{
    Attach(std::make_unique<TWebUpdate>());
}

TWebUpdateThread::~TWebUpdateThread()
{
    Detach();
}

void TWebUpdateThread::Execute()
{
    try {
        if (!Terminated())
            UpdObj()->Execute();
    } catch (const std::exception& e) {
        LogText(QStringLiteral(">< Update check ended: ") + QString::fromLocal8Bit(e.what()));
    }
}
