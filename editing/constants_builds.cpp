/*
 * Looks up the two display words in the registry on each call and keeps no copy, so a changed
 * value shows at the next call.
 */
#include "editing/constants_builds.h"

#include "foundation/regutils.h"
#include "platform/registry/Registry.h"

QString DataEntryWheelWord()
{
    return ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("WheelName"),
                         QStringLiteral("Data Entry"));
}

QString DataEntrySeriesWord()
{
    return ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("CounterName"),
                         QStringLiteral("Series"));
}
