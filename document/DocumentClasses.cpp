#include "document/DocumentClasses.h"

#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/ListObj.h"
#include "platform/vcl/ClassRegistry.h"

// Field classes are registered in the order TQzBaseField, TQzTextField,
// TQzBarCodeField, TQzGraphicField, TQzShapeField, TQzLineField, then the
// shape classes; each later field unit adds its own after the base here.
void registerDocumentClasses()
{
    plat::RegisterClass<TListController>();
    plat::RegisterClass<TCounterSet>();
    plat::RegisterClass<TCounter>();
    plat::RegisterClass<TWheel>();
    plat::RegisterClass<TQzBaseField>();
}

void unregisterDocumentClasses()
{
    plat::UnRegisterClass<TQzBaseField>();
    plat::UnRegisterClass<TWheel>();
    plat::UnRegisterClass<TCounter>();
    plat::UnRegisterClass<TCounterSet>();
    plat::UnRegisterClass<TListController>();
}
