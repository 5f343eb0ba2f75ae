/*
 * Looks up class names for drawn items and prepares items for pasting. The two lookups are
 * independent: one compares an action name with a table, the other tests an item's type by a chain
 * of casts and, for shapes, indexes a second table by shape kind. Both answer an empty string when
 * nothing matches. The paste step edits the caller's list in place.
 */
#include "workshop/model/WorkshopDrawing.h"

#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxText.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"

#include <array>
#include <utility>

namespace workshop {

namespace {

// Draw actions in shape-kind order (the action's tag), then the text.
constexpr std::array<std::pair<const char*, const char*>, 12> kDrawClasses{{
    {"actRectangle", "TDesignRectangleField"},
    {"actEllipse", "TDesignEllipseField"},
    {"actTriangle", "TDesignTriangleField"},
    {"actPolygon", "TDesignPolygonField"},
    {"actLine", "TDesignLineField"},
    {"actDivider", "TDesignDividerField"},
    {"actArrow", "TDesignArrowField"},
    {"actStar", "TDesignStarField"},
    {"actGrid", "TDesignGridField"},
    {"actThunderbolt", "TDesignThunderboltField"},
    {"actGround", "TDesignElectricalGroundField"},
    {"actDrawFixedText", "TDesignFixedText"},
}};

// Indexed by getShapeType(), so the order must match the shape kinds: kind 4 is the line, kind 10
// the electrical ground.
constexpr std::array<const char*, 11> kShapeFieldClasses{
    "TQzRectangleField", "TQzEllipseField", "TQzTriangleField", "TQzPolygonField",
    "TQzLineFieldEx",    "TQzDividerField", "TQzArrowField",    "TQzStarField",
    "TQzGridField",      "TQzThunderboltField", "TQzElectricGroundField"};

} // namespace

QString DrawClassOfAction(const QString& actionName)
{
    for (const auto& [action, cls] : kDrawClasses)
        if (actionName == QLatin1String(action))
            return QLatin1String(cls);
    return {};
}

QString FieldClassOfItem(const TDesignBoxBaseItem* item)
{
    auto* i = const_cast<TDesignBoxBaseItem*>(item);
    if (dynamic_cast<TDesignBoxItemBaseGraphic*>(i))
        return QStringLiteral("TQzGraphicField");
    if (auto* s = dynamic_cast<IShapeObject*>(i)) {
        const int32_t kind = s->getShapeType();
        // A kind outside 0 to 10 takes entry 0: kind 11 gives a rectangle instead of reading past
        // the table.
        return QLatin1String(kind >= 0 && kind < int32_t(kShapeFieldClasses.size()) ? kShapeFieldClasses[size_t(kind)]
                                                                                    : kShapeFieldClasses[0]);
    }
    if (dynamic_cast<TDesignBarCode*>(i))
        return QStringLiteral("TQzBarCodeField");
    if (dynamic_cast<TDesignFixedText*>(i) || dynamic_cast<TDesignTextField*>(i))
        return QStringLiteral("TQzTextField");
    if (dynamic_cast<TDesignBoxItemTextBox*>(i))
        return QStringLiteral("TQzTextBox");
    return {};
}

bool FilterPastedItems(TDesignBoxBaseItemList& items)
{
    // Going from the end, a removal shifts only entries already visited, and an appended fixed
    // text lands behind n, so it is not visited again.
    for (int32_t n = items.Count() - 1; n >= 0; --n) {
        TDesignBoxBaseItem* item = items[n];
        if (dynamic_cast<IDynamicFieldObject*>(item)) {
            items.Remove(item);
        } else if (auto* header = dynamic_cast<TDesignHeaderText*>(item)) {
            auto* fixed = new TDesignFixedText(header->DesignBoxParent());
            // The properties are copied while the header is still in the list.
            fixed->Assign(*header);
            items.Remove(header);
            items.Append(fixed);
        }
    }
    return items.Count() > 0;
}

} // namespace workshop
