#include "panels/PanelSavedState.h"

#include "document/CNTSet.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "panels/model/classPanelJob.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ComponentStream.h"

#include <QBuffer>

void TPanelSavedState::Take(TJobSet* job)
{
    fJob = nullptr;
    fStreamed.clear();
    if (!job || job->GetAltered())
        return;
    fStreamed = Streamed(*job);
    if (!fStreamed.isEmpty())
        fJob = job;
    fDesign = TPanelJob::JobJson();
}

QByteArray TPanelSavedState::Streamed(TJobSet& job)
{
    if (!job.JobInfo || !job.TemplateSet || !job.Labelset || !job.CounterSet || !job.GraphicPool)
        return QByteArray();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Written without their names: a rebuild names its template set, a job
    // read from its file has none, and the name is no part of the job.
    const auto write = [&out](plat::Component& c) {
        const QString name = c.name();
        c.setName(QString());
        struct Rename {
            plat::Component& c;
            const QString& name;
            ~Rename() { c.setName(name); }
        } rename{c, name};
        plat::WriteComponent(out, c);
    };
    try {
        write(*job.JobInfo);
        write(*job.TemplateSet);
        write(*job.CounterSet);
        write(*job.Labelset);
        write(*job.GraphicPool);
    } catch (const plat::Exception&) {
        // Not comparable: the rebuild's changes stand.
        return QByteArray();
    }
    return out.data();
}

void TPanelSavedState::Restore(TJobSet* job) const
{
    if (!job || job != fJob || !job->GetAltered() || TPanelJob::JobJson() != fDesign)
        return;
    if (Streamed(*job) == fStreamed)
        job->SetAltered(false);
}
