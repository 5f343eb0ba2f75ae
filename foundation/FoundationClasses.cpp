/*
 * Enters the foundation's control classes and font wrapper in the class registry, one by one.
 */
#include "foundation/FoundationClasses.h"

#include "foundation/BaseControl.h"
#include "foundation/PrnRec.h"
#include "platform/vcl/ClassRegistry.h"

void registerFoundationClasses()
{
    plat::RegisterClass<TBaseControl>();
    plat::RegisterClass<TNamedControl>();
    plat::RegisterClass<TFontWrapper>();
}
