/*
 * Keeps the one pointer through which editing code reaches the application shell, with a built-in
 * stand-by when none is registered.
 */
#include "editing/EditingShell.h"

#include "foundation/Features.h"
#include "foundation/regutils.h"

#include <QFileInfo>

namespace {
IEditingShell* registeredShell = nullptr;
} // namespace

bool IEditingShell::OpenDialogFilter(const QString& fullFileName)
{
    const QString suffix = QFileInfo(fullFileName).suffix().toLower();
    return suffix == QLatin1String("qzj") || suffix == QLatin1String("sje");
}

bool IEditingShell::GetAllLines() const
{
    return HasFeature(swAllLines) || ReadRegInteger(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"), 0) != 0;
}

IEditingShell& EditingShell()
{
    // The stand-by is made on the first call and then kept, so its file names and template mode
    // survive a shell being registered and removed.
    static TBasicEditingShell basic;
    return registeredShell ? *registeredShell : basic;
}

void SetEditingShell(IEditingShell* shell) { registeredShell = shell; }

TJobEvents& JobEvents()
{
    static TJobEvents events;
    return events;
}
