#pragma once
// TWebUpdateThread: a software update check (TWebUpdate) on a worker
// thread. It sends no completion notice: the owner polls Finished and the
// transfer's Doing.
#include "webupdate/ConWebUpdate.h"
#include "webupdate/UpdThread.h"

class TWebUpdateThread : public TUpdateThread {
public:
    TWebUpdateThread(bool CreateSuspended, TProgressProc progress);
    ~TWebUpdateThread() override;

    static TWebUpdate* GetUpdObj(const TWebUpdateThread* t)
    {
        return t ? static_cast<TWebUpdate*>(t->FUpdate.get()) : nullptr;
    }
    TWebUpdate* UpdObj() const { return GetUpdObj(this); }

protected:
    void Execute() override;
};
