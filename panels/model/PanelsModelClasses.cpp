/*
 * Exposes one entry point that makes the label design item classes known by name.
 */
#include "panels/model/PanelsModelClasses.h"

#include "panels/model/Design_LabelItems.h"

void registerPanelClasses()
{
    registerDesignLabelItemClasses();
}
