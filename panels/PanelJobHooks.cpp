#include "panels/PanelJobHooks.h"

#include "editing/JobOptions.h"
#include "foundation/FieldDefs.h"
#include "panels/model/classPanelJob.h"
#include "platform/rtl/Exception.h"

void InstallPanelJobHooks()
{
    // A companion that cannot be written or read costs the panel design,
    // never the job: the job's own save or open has already succeeded.
    SetJobCompanionWriter([](TJobSet&, const QString& jobFileName) {
        try {
            TPanelJob::SaveJobCompanionFile(jobFileName);
        } catch (const plat::Exception& e) {
            LogError(0, QString::fromUtf8(e.what()));
        }
    });
    SetJobCompanionReader([](TJobSet&, const QString& jobFileName) {
        try {
            TPanelJob::LoadJobCompanionFile(jobFileName);
        } catch (const plat::Exception& e) {
            LogError(0, QString::fromUtf8(e.what()));
        }
    });
    SetJobCompanionCloser([] { TPanelJob::InitJob(); });
}
