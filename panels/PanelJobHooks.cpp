#include "panels/PanelJobHooks.h"

#include "editing/JobOptions.h"
#include "foundation/FieldDefs.h"
#include "panels/model/classPanelJob.h"
#include "platform/rtl/Exception.h"

void InstallPanelJobHooks()
{
    // The design beside the job is half of the saved job: one that cannot
    // be written fails the save, told as such (the old file stays whole).
    // One that cannot be read costs the design, never the opened job.
    SetJobCompanionWriter([](TJobSet&, const QString& jobFileName) {
        try {
            TPanelJob::SaveJobCompanionFile(jobFileName);
            return true;
        } catch (const plat::Exception& e) {
            LogAndShowError(14, e.Message() + QStringLiteral("\r\n\r\nThe panel design could not be saved, so the "
                                                             "job was not saved."),
                            true);
            return false;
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
