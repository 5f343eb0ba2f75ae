#include "designitems/DesignItemsClasses.h"

#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxShapes.h"
#include "designitems/Design_Ridurado_Items.h"

void registerDesignItemsClasses()
{
    registerDesignerClasses();
    registerDesignerDrawingClasses();
    registerDesignItemsItemClasses();
}
