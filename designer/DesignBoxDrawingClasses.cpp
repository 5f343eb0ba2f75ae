/*
 * Binds the concrete design item classes to string names, so that code holding only a name can get
 * to the matching class. Each call passes the class as a template argument and its name as text;
 * the two are separate, so a misspelt name still compiles. The function has to run before a name
 * is looked up.
 */
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"

// A new item class needs its own line here and its header among the includes. Items save their
// class name under "obj", so a name found in stored designs has to keep its spelling.
void registerDesignerDrawingClasses()
{
    RegisterDesignItemClass<TDesignBoxItemEllipse>(QStringLiteral("TDesignBoxItemEllipse"));
    RegisterDesignItemClass<TDesignBoxItemRectangle>(QStringLiteral("TDesignBoxItemRectangle"));
    RegisterDesignItemClass<TDesignBoxItemCapsule>(QStringLiteral("TDesignBoxItemCapsule"));
    RegisterDesignItemClass<TDesignBoxItemGrid>(QStringLiteral("TDesignBoxItemGrid"));
    RegisterDesignItemClass<TDesignBoxItemArrow>(QStringLiteral("TDesignBoxItemArrow"));
    RegisterDesignItemClass<TDesignBoxItemTriangle>(QStringLiteral("TDesignBoxItemTriangle"));
    RegisterDesignItemClass<TDesignBoxItemPolygon>(QStringLiteral("TDesignBoxItemPolygon"));
    RegisterDesignItemClass<TDesignBoxItemDivider>(QStringLiteral("TDesignBoxItemDivider"));
    RegisterDesignItemClass<TDesignBoxItemStar>(QStringLiteral("TDesignBoxItemStar"));
    RegisterDesignItemClass<TDesignBoxItemLine>(QStringLiteral("TDesignBoxItemLine"));
    RegisterDesignItemClass<TDesignBoxItemLineEx>(QStringLiteral("TDesignBoxItemLineEx"));
    RegisterDesignItemClass<TDesignBoxItemText>(QStringLiteral("TDesignBoxItemText"));
    RegisterDesignItemClass<TDesignBoxItemTextBox>(QStringLiteral("TDesignBoxItemTextBox"));
    RegisterDesignItemClass<TDesignBoxItemVirtualText>(QStringLiteral("TDesignBoxItemVirtualText"));
    RegisterDesignItemClass<TDesignBoxItemVirtualTextStream>(QStringLiteral("TDesignBoxItemVirtualTextStream"));
    RegisterDesignItemClass<TDesignBoxItemVirtualTextGraphic>(QStringLiteral("TDesignBoxItemVirtualTextGraphic"));
    RegisterDesignItemClass<TDesignBoxItemDateTime>(QStringLiteral("TDesignBoxItemDateTime"));
    RegisterDesignItemClass<TDesignBoxBaseBarCodeText>(QStringLiteral("TDesignBoxBaseBarCodeText"));
    RegisterDesignItemClass<TDesignBoxItemGraphic>(QStringLiteral("TDesignBoxItemGraphic"));
    // A second name for the same class: TDesignBoxItemPicture leads to TDesignBoxItemGraphic, like
    // the line above.
    RegisterDesignItemClass<TDesignBoxItemGraphic>(QStringLiteral("TDesignBoxItemPicture"));
    RegisterDesignItemClass<TDesignBoxItemVirtualGraphic>(QStringLiteral("TDesignBoxItemVirtualGraphic"));
    RegisterDesignItemClass<TDesignBoxItemThunderbolt>(QStringLiteral("TDesignBoxItemThunderbolt"));
    RegisterDesignItemClass<TDesignBoxItemGroundSymbol>(QStringLiteral("TDesignBoxItemGroundSymbol"));
}
