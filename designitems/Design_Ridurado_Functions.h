#pragma once
// What all workshop items share: the block of workshop properties in their
// design-document JSON, the copies between a design item and its job field,
// colour coding and character marks, the old-style shape fields, z-order,
// keeping a field in its label, font fitting, the name shown for an item,
// and the build colour table.
#include "designer/DesignBoxOptions.h"
#include "designer/DesignBoxTypes.h"
#include "designitems/Design_Ridurado_Interfaces.h"
#include "platform/gdi/Graphics.h"

#include <QString>

#include <array>

namespace plat {
class Canvas;
class JsonObject;
struct Pen;
struct Brush;
struct Font;
} // namespace plat
class TDesignBoxBaseItem;
class TDesignBoxItemBaseText;
class TDesignBoxItemFilledShape;
class TDesignPen;
class TDesignBrush;
class TJobInfo;
struct TPrnRec;
class TQzTextField;
class QWidget;
class QImage;
class TBarcode;
class TEcc200BaseObject;

void WriteWorkshopItemJson(const TDesignBoxBaseItem& item, plat::JsonObject& json);
void ReadWorkshopItemJson(TDesignBoxBaseItem& item, const plat::JsonObject& json);
// An identity of the live job field, 8 upper-case hex digits; "00000000" for none.
QString FieldIDToText(const TQzBaseField* field);
// Empty when the item has no job field.
QString GetItemBaseFieldID(const TDesignBoxBaseItem& item);
QString WorkshopItemName(const TDesignBoxBaseItem& item);

void ApplyTextFieldToItem(TDesignBoxBaseItem* item, const TJobInfo* jobInfo, TQzBaseField* field);
void TextItemToField(TDesignBoxBaseItem* item, TQzTextField* field);
void ShapeItemToField(TDesignBoxBaseItem* item, TQzBaseField* field);
void ApplyShapeFieldStyle(TDesignBoxBaseItem* item, TQzBaseField* field);
void ApplyLegacyShape(TDesignBoxBaseItem* item, TQzBaseField* field);
void ApplyJobColourCoding(TDesignBoxBaseItem* item, const TJobInfo* jobInfo);
void ApplyPrintCharMods(TDesignBoxBaseItem* item, const TPrnRec* prnRec);
bool ConstrainItemToContainer(TDesignBoxBaseItem* item, TDesignBoxBaseItem* container);
// The same move whatever the item's constraint mode: an item drawn or
// pasted wholly beside its container, which the canvas's own constraint
// (applied while dragging) never saw, is put on the container's edge.
bool KeepItemOnContainer(TDesignBoxBaseItem* item, TDesignBoxBaseItem* container);
void SetFieldZOrder(TDesignBoxBaseItem* item, int32_t& zOrder);
void FitTextItemFont(TDesignBoxBaseItem* item, plat::Canvas& canvas, bool force);
// Trace hook of the workshop's start-up and loading steps; records nothing.
inline void LogWorkshopTrace(QWidget*, const QString&) {}

// Pen, brush and angle of the items that have them (filled shapes and
// lines); nullptr when the item has none.
TDesignPen* ItemPen(TDesignBoxBaseItem* item);
TDesignBrush* ItemBrush(TDesignBoxBaseItem* item);

// The build colours by row, eight entries used modulo 8.
inline constexpr std::array<TColor, 8> BuildColourTable{
    plat::RGB(244, 164, 96),  plat::RGB(86, 169, 207),  plat::RGB(152, 251, 152), plat::RGB(255, 182, 193),
    plat::RGB(250, 250, 210), plat::RGB(175, 238, 238), plat::RGB(65, 105, 225),  plat::RGB(255, 255, 194)};
TColor getBuildColour(int32_t row);

// "Left", "Right" or "Centre", as text fields keep their alignment.
QString AlignmentText(TAlignment a);
// Design fonts, pens and brushes against the job's drawing objects.
TDesignFont DesignFontFromField(const plat::Font& f);
void DesignFontToField(const TDesignFont& d, plat::Font& f);
void DesignPenFromField(const plat::Pen& p, TDesignPen& d);
plat::Pen DesignPenToField(const TDesignPen& d, plat::Pen p);
void DesignBrushFromField(const plat::Brush& b, TDesignBrush& d);
plat::Brush DesignBrushToField(const TDesignBrush& d);

// Owner-drawn entries of the workshop's barcode-type list and Data Matrix
// shape and size list, painted through a canvas.
class TDesignBoxItemUIFunctions {
public:
    TDesignBoxItemUIFunctions() = delete;
    // barcode: the entry's object (its type names the entry); the "Text" type
    // shows noBarCodeImg instead of a sample symbol.
    static void DrawBarCodeListItem(const QWidget* control, plat::Canvas& canvas, TBarcode* barcode,
                                    const plat::Rect& rect, bool selected, const QImage& noBarCodeImg,
                                    const QString& prefix, const QString& suffix);
    // object: the entry's size or shape object, nullptr for an entry without one.
    static void DrawDataMatrixSizeOrShape(const QWidget* control, plat::Canvas& canvas, const QString& text,
                                          const TEcc200BaseObject* object, const plat::Rect& rect, bool selected);
};
