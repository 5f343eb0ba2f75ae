#pragma once
// TModUpdateThread: a module update (TModUpdate) on a worker thread; it
// reports completion once, on the GUI thread, unless it was terminated
// before it started. Settings commands deploy on the GUI thread.
#include "webupdate/ConModUpdate.h"
#include "webupdate/UpdThread.h"

class TModUpdateThread : public TUpdateThread {
public:
    TModUpdateThread(bool CreateSuspended, TProgressProc progress);
    ~TModUpdateThread() override;

    TModUpdate* UpdObj() const { return static_cast<TModUpdate*>(FUpdate.get()); }
    // The module update's reload-templates flag (read after completion).
    bool ReloadTemplates() const { return UpdObj() && UpdObj()->ReloadTemplates(); }

protected:
    void Execute() override;
};
