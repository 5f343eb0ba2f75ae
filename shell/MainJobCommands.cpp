#include "shell/MainJobCommands.h"

#include "document/JobSet.h"
#include "document/ListObj.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "shell/LabelListExport.h"
#include "shell/Main.h"

#include <cstdlib>

QString DefaultSentJobMarker() { return QStringLiteral("VZSNT"); }

QString SentJobMarker()
{
    const QString marker = ReadRegString(0, QStringLiteral("settings"), QStringLiteral("SentJobMarker"));
    return marker.isEmpty() ? DefaultSentJobMarker() : marker;
}

bool RowsInTemplate(const TJobSet& job, int& across, int& down)
{
    across = down = 0;
    const TUserTemplateListSet* set = job.TemplateSet ? job.TemplateSet->UserTemplateListSet : nullptr;
    if (!set)
        return false;
    const TUserTemplateList* largest = nullptr;
    for (int i = 0; i < set->GetCount(); ++i)
        if (const TUserTemplateList* l = set->getUTL(i); l && (!largest || l->Count() > largest->Count()))
            largest = l;
    if (!largest || largest->Count() == 0)
        return false;
    const int32_t firstTop = largest->GetTemplateBrick(0)->muTop();
    across = 1;
    for (int i = 1; i < largest->Count(); ++i)
        if (std::abs(largest->GetTemplateBrick(i)->muTop() - firstTop) < 3500)
            ++across;
    down = largest->Count() / across;
    return true;
}

void InstallMainJobCommands(TformMain& main)
{
    main.SetCommandHandler(QStringLiteral("actFileExport"), [&main] { RunLabelListExport(main); });
}
