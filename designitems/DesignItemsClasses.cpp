/*
 * Calls the registration functions of the canvas, barcode and workshop item classes one after
 * another, and installs the design items as the job's field painter on the way, so a single call
 * prepares both designing and printing.
 */
#include "designitems/DesignItemsClasses.h"

#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxShapes.h"
#include "barcodes/BarCodes.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/Design_PanelDiagrams.h"
#include "designitems/Design_PanelItems.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "designitems/DesignFieldPainter.h"

void registerDesignItemsClasses()
{
    registerDesignerClasses();
    registerDesignerDrawingClasses();
    registerBarcodeClasses();
    registerDesignItemsItemClasses();
    registerDesignItemsBarcodeClasses();
    InstallDesignFieldPainter();
    registerDesignBaseItemClasses();
    registerDesignPanelItemClasses();
    registerPanelDiagramClasses();
}
