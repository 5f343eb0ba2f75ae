// The combo box fillers of the DataMatrix size and shape pickers
// (barcodes/functions_ecc200).
#include "barcodes/ui/functions_ecc200Ui.h"

#include "barcodes/functions_ecc200.h"

#include <QComboBox>

namespace {

// Appends one entry and tags it with kind 1 for a size or 2 for a shape, plus its value and
// whether the data fits. An entry without an object gets its text alone; its kind then reads back
// as 0, which the searches below rely on to pass over it.
void addComboEntry(QComboBox* combo, const TEcc200ListEntry& e)
{
    combo->addItem(e.Text);
    const int i = combo->count() - 1;
    if (auto* size = dynamic_cast<const TEcc200SizeObject*>(e.Object.get())) {
        combo->setItemData(i, 1, ecc200KindRole);
        combo->setItemData(i, int(size->Size()), ecc200ValueRole);
        combo->setItemData(i, size->CanFit(), ecc200CanFitRole);
    } else if (auto* shape = dynamic_cast<const TEcc200ShapeObject*>(e.Object.get())) {
        combo->setItemData(i, 2, ecc200KindRole);
        combo->setItemData(i, int(shape->Shape()), ecc200ValueRole);
        combo->setItemData(i, shape->CanFit(), ecc200CanFitRole);
    }
}

// Narrows the shapes to those found in params: only 12x12 gives square and auto, while 12x12 with
// 8x18 gives all three. With empty params or without objects nothing is narrowed.
TEcc200Strings shapeEntries(const std::vector<TECC200Param>& params, bool withObjects)
{
    bool square = true, rectangle = true;
    if (!params.empty() && withObjects) {
        square = rectangle = false;
        for (const auto& p : params) {
            if (p.Rows == p.Cols)
                square = true;
            else
                rectangle = true;
        }
    }
    TEcc200Strings out;
    auto add = [&](TECC200Shape shape) {
        out.push_back({ShapeName(shape), withObjects ? std::make_shared<TEcc200ShapeObject>(shape) : nullptr});
    };
    if (square)
        add(shape_Square);
    if (rectangle)
        add(shape_Rectangle);
    add(shape_auto);
    return out;
}

} // namespace

void FillSymbolSizeCombo(QComboBox* combo, const QString& Data, std::vector<TECC200Param>& params, bool showAll,
                         bool includeAuto, bool longFormat, bool withObjects)
{
    if (!combo)
        return;
    combo->setMaxVisibleItems(31);
    TEcc200Strings entries;
    // Entries are added to what the combo already holds, so clear it first when refilling.
    FillSymbolSizeList(entries, Data, params, showAll, includeAuto, longFormat, withObjects);
    for (const auto& e : entries)
        addComboEntry(combo, e);
    // The list can come back empty, in which case there is nothing to select.
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void FillSymbolShapeCombo(QComboBox* combo, const std::vector<TECC200Param>& params, bool withObjects)
{
    if (!combo)
        return;
    for (const auto& e : shapeEntries(params, withObjects))
        addComboEntry(combo, e);
    // Needs no check for an empty combo, since the auto shape is always added.
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(combo->count());
}

void FillSymbolShapeSizeCombo(QComboBox* combo, bool withObjects, const QString& Data)
{
    if (!combo)
        return;
    std::vector<TECC200Param> fitting;
    GetFittingSymbolSizes(Data, encAuto, fitting);
    for (const auto& e : shapeEntries(fitting, withObjects))
        addComboEntry(combo, e);
    // The separator has no kind, so a search by value cannot land on it.
    combo->addItem(QStringLiteral("-"));
    for (int s = 1; s < kEcc200SizeCount; ++s) {
        TEcc200ListEntry e{SymbolSizeShortText(Ecc200Param(s)), nullptr};
        if (withObjects) {
            // Each size tells whether the data fits it, so that choosing one
            // that does not can be questioned.
            e.Object = std::make_shared<TEcc200SizeObject>(TECC200Size(s));
            // Tested with shape_auto, so the flag speaks of the data and this size, not of a
            // chosen shape.
            e.Object->SetCanFit(DataFitsSymbolSize(Data, TECC200Size(s), shape_auto, encAuto));
        }
        addComboEntry(combo, e);
    }
    combo->setMaxVisibleItems(combo->count());
}

// Looks for the size first and for the shape only if no entry has that size, although shapes stand
// first in the list. Size 0 is never offered by FillSymbolShapeSizeCombo, so there it leads to the
// shape's entry. Gives -1 if neither is found.
int FindShapeSizeItem(const QComboBox* combo, TECC200Shape shape, TECC200Size size)
{
    if (!combo)
        return -1;
    for (int pass = 1; pass <= 2; ++pass)
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i, ecc200KindRole).toInt() == pass
                && combo->itemData(i, ecc200ValueRole).toInt() == (pass == 1 ? int(size) : int(shape)))
                return i;
    return -1;
}

// Compares the value without its kind, so it suits a combo holding only sizes or only shapes; in a
// mixed one the first equal number wins. Without a match the selection stays as it was.
void SelectComboItemByValue(QComboBox* combo, int value)
{
    if (!combo)
        return;
    // The kind must be checked too: an untagged entry's value reads as 0 and would match a search
    // for 0.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, ecc200KindRole).toInt() != 0 && combo->itemData(i, ecc200ValueRole).toInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
}

void FillPixelModeCombo(QComboBox* combo)
{
    if (!combo)
        return;
    // Clears first, unlike the fillers above, so repeated calls do not double the entries. They
    // carry no roles and are told apart by index, 0 or 1.
    combo->clear();
    combo->addItems({QStringLiteral("Standard"), QStringLiteral("Dot Peen")});
    combo->setCurrentIndex(0);
}
