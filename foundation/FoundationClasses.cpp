#include "foundation/FoundationClasses.h"

#include "foundation/BaseControl.h"
#include "platform/vcl/ClassRegistry.h"

void registerFoundationClasses()
{
    plat::RegisterClass<TBaseControl>();
    plat::RegisterClass<TNamedControl>();
}
