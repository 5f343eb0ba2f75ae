#include "shell/MainJobCommands2.h"

#include "document/CopiedJob.h"
#include "document/JobSet.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "foundation/Confirm.h"
#include "foundation/FieldDefs.h"
#include "shell/Main.h"

void CopyJobData()
{
    const TJobSet* job = CurrentJob();
    const QString caption = QStringLiteral("Copy Job");
    if (job && job->CounterSet && TCopiedJob::UpdateFrom(*job->CounterSet))
        ShowInfo(QStringLiteral("Job sucessfully copied"), QStringLiteral("Done!"), caption);
    else
        ShowInfo(QStringLiteral("No data found"), QStringLiteral("Job not copied"), caption);
}

void DeleteSelectedLabels(TformMain& main)
{
    TSelectedBricks* selection = main.SelectedBricks();
    if (!CurrentJob() || !selection || selection->GetCount() == 0)
        return;
    selection->DestroyBricks();
    RemoveUnusedLabelDefinitions();
    main.RefreshImage();
}

void AutoCreateJobLabels(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job)
        return;
    if (job->AutoCreateLabels()) {
        main.RefreshImage();
        main.UpdateMenus();
    } else if (job->UserTemplateExists()) {
        ShowInfo(QStringLiteral("Can't autocreate Labels when some Labels already exist"));
    } else {
        LogAndShowError(16, QStringLiteral("This Template has no user Templates available."), true);
    }
}

void InstallMainJobCommands2(TformMain& main)
{
    main.SetCommandHandler(QStringLiteral("actFileCopy"), [] { CopyJobData(); });
    main.SetCommandHandler(QStringLiteral("actEditDelete"), [&main] { DeleteSelectedLabels(main); });
    main.SetCommandHandler(QStringLiteral("actEditAutoCreate"), [&main] { AutoCreateJobLabels(main); });
}
