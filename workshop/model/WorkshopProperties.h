#pragma once
// The label designer's property rules without widgets: how lengths show in
// the property edits for the window's unit, and the changes the property
// pages make to the selected items of a design box, each written back to the
// items' job fields and copied to their twins (the same field on the other
// labels). The window only reads its controls and calls these; every
// routine reports what it changed so the window marks the design modified
// only when something did.
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxTypes.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/constants_design.h"

#include <QString>

#include <vector>

class TDesignBox;
class TDesignBoxBaseItem;
class TDesignLabelBrick;
class TFieldFontInfo;
class TJobSet;
class TQzBaseField;

namespace workshop {

// ---- lengths in the window's unit ----

// Step, minimum and decimals of the length spin edits, and the unit text.
struct TLengthEditSpec {
    double Step = 0.25;
    double Minimum = 0.25;
    int Decimals = 2;
    QString UnitText;
};
TLengthEditSpec LengthEditSpec(TDesignMeasurementUnit unit);
// The grid size edit: whole millimetres, or half a millimetre in inches.
TLengthEditSpec GridSizeEditSpec(TDesignMeasurementUnit unit);
// The smallest width or height the size edits accept, in millimetres.
constexpr double MinimumItemSizeMM = 0.25;
// Millimetres as the edits show them (inches: divided by 25.4).
double ShownLength(double mm, TDesignMeasurementUnit unit);
// A shown value back in whole micrometres, truncated toward zero.
int32_t ShownToMu(double value, TDesignMeasurementUnit unit);
// Pen width of an item (screen pixels at 100 %) as shown.
double ShownPenWidth(int32_t pixels, TDesignMeasurementUnit unit);

// ---- fill and text background ----

struct TFillChange {
    int Changed = 0;
    bool BrushWasClear = false;      // a shape's clear brush became solid
    bool BackgroundWasClear = false; // a text's clear background became text-only
    TDesignBoxBaseItem* First = nullptr;
};
// The fill colour of every selected item with a brush (templates excepted).
// A text with a clear background gets a text-only background, a shape with
// a clear brush a solid one; a colour chosen by hand on a data field ends
// the job's colour coding.
TFillChange SetBrushColour(TDesignBox& box, TJobSet* job, TColor colour);
// The fill style; making a brush clear keeps its colour in the item, and
// leaving clear gives it back.
int SetBrushStyle(TDesignBox& box, TBrushStyle style);
// The eight fill style names of the style box; false for any other text.
bool BrushStyleFromName(const QString& name, TBrushStyle& style);
QStringList BrushStyleNames();
QString BrushStyleDisplayName(TBrushStyle style);
// The text background of every selected text item and its job field.
int SetTextBackground(TDesignBox& box, TTextBackgroundStyle style, TDesignBoxBaseItem** first = nullptr);

// ---- rotation and aspect ----

// The items a rotation turns: the selection with the twins of its field
// items, and which of them are pictures holding a PNG image.
struct TRotationSet {
    TDesignBoxItemArray Items;
    int PngCount = 0;
    bool AllPng() const { return PngCount > 0 && PngCount == int(Items.size()); }
};
TRotationSet CollectRotation(TDesignBox& box);
void ExcludePngImages(TRotationSet& set);
bool HoldsPngImage(const TDesignBoxBaseItem* item);
// Turns the items: pictures take the resize flag and lose their aspect
// lock, a data text field turned off the horizontal stops sizing to its
// longest value; field items write themselves back. How many turned.
int ApplyRotation(TDesignBox& box, const TDesignBoxItemArray& items, int32_t angle, bool resize);
// The character angle of the selected text items, their job fields and twins.
int SetCharRotation(TDesignBox& box, int32_t angle);
// The aspect lock of the selection, its fields and twins.
int SetLockAspect(TDesignBox& box, bool on);

// ---- fonts ----

// The field font information on the selected text items whose job field is
// a plain text field with a counter of plain values; writes it back to the
// fields and copies the font to the twins. The items changed.
TDesignBoxItemArray UpdateDesignItemsFont(TDesignBox& box, TJobSet* job, const TFieldFontInfo& info);

// ---- text and barcode conversion of a job field ----

// What a field replaced by another does to its items: a plain text field
// (a text field that is no barcode) becoming a barcode field gives barcode
// items, the reverse text items; any other pair only rebinds the items.
enum class TFieldConversion { Rebind, ToBarCode, ToText };
TFieldConversion FieldConversionOf(const TQzBaseField* oldField, const TQzBaseField* newField);
// How the window makes the items of a field on a label.
struct TFieldItemSource {
    TDesignFieldHandlers Handlers;
    TColor LabelColour = clWhite;
    bool FieldOutline = false;
    bool FieldColouring = false;
};
struct TFieldConversionResult {
    TDesignBoxItemArray Made;     // on the box, in place of the old items
    TDesignBoxItemArray Replaced; // hidden, without options or job field: for the clean-up
    TDesignBoxBaseItem* FirstSelected = nullptr;
};
// Every item of the old field on the box shows the new field instead. An
// item that changes kind is replaced by the item the new field shows on its
// label, which keeps the old item's identifier, position, angle and
// selection (a text keeps its size, a barcode takes the field's); a barcode
// made from a text keeps its font. Call after the new field has replaced the
// old one in its label definition.
TFieldConversionResult ConvertFieldItems(TDesignBox& box, TJobSet& job, TQzBaseField* oldField,
                                         TQzBaseField* newField, const TFieldItemSource& source);

// ---- two-dimensional barcodes ----

// The symbol's alignment in its box on every selected barcode with
// two-dimensional properties, copied to the twins and written to the job
// fields; how many changed.
int SetBarCodeAlignment(TDesignBox& box, TBarCodeAlignment alignment);
// The Data Matrix pixel mode likewise.
int SetPixelMode(TDesignBox& box, TPixelMode mode);

// ---- arrange, align, size-to ----

// Cells of n items stacked down (vertical) or across a label, in
// micrometres: integer division, the remainder left at the end.
struct TMuCell {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
std::vector<TMuCell> ArrangeCells(const TMuCell& label, int n, bool vertical);
// The field items on the label that the arrange choice takes (0 text only,
// 1 text and barcodes, 2 data fields, 3 all), in canvas order.
TDesignBoxItemArray ArrangeCandidates(TDesignBox& box, TDesignBoxBaseItem* label, int choice);
// Lays the candidates out in the label's cells (sorted by position first)
// and writes the geometry into their fields; the fields changed.
std::vector<TQzBaseField*> ArrangeItems(TDesignBox& box, TDesignBoxBaseItem* label, int choice, bool vertical);
// Every selected field item sits on one label (items without a job field
// do not count).
bool SelectionOnOneLabel(TDesignBox& box);

} // namespace workshop
