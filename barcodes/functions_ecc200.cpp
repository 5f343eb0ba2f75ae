#include "barcodes/functions_ecc200.h"

#include <QComboBox>

#include "barcodes/classECC200DataMatrix.h"

bool DataFitsSymbolSize(const QString& Data, TECC200Size aSize, TECC200Shape aShape, TEncodeMode aEncodeMode)
{
    if (Data.isEmpty() || aSize == ecc200_autosize)
        return true;
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    try {
        dm.Calculate(Data, aSize, aShape, aEncodeMode, stream, dmStandard, QString());
    } catch (const plat::Exception&) {
        return false;
    }
    return true;
}

void GetFittingSymbolSizes(const QString& Data, TEncodeMode aEncodeMode, std::vector<TECC200Param>& list)
{
    for (int s = 0; s < kEcc200SizeCount; ++s)
        if (DataFitsSymbolSize(Data, TECC200Size(s), shape_auto, aEncodeMode))
            list.push_back(Ecc200Param(s));
}

bool IsRectangularParam(const TECC200Param& param)
{
    return param.Rows != param.Cols;
}

QString SymbolSizeLongText(const TECC200Param& p)
{
    return QStringLiteral("%1%2 x %3 (%4 x %5) [%6 data, %7 ecc] {%8 blocks}")
        .arg(IsRectangularParam(p) ? QStringLiteral("Rectangle: ") : QString())
        .arg(p.Rows)
        .arg(p.Cols)
        .arg(p.MatrixRows)
        .arg(p.MatrixCols)
        .arg(p.DataLength)
        .arg(p.ErrorLength)
        .arg(p.BlockCount);
}

QString SymbolSizeShortText(const TECC200Param& p)
{
    return QStringLiteral("%1 x %2%3")
        .arg(p.Rows)
        .arg(p.Cols)
        .arg(IsRectangularParam(p) ? QStringLiteral(" (Rectangle)") : QString());
}

void FillSymbolSizeList(TEcc200Strings& strings, const QString& Data, std::vector<TECC200Param>& params,
                        bool showAll, bool includeAuto, bool longFormat, bool withObjects)
{
    params.clear();
    bool ok = false;
    Data.toInt(&ok);
    const bool numeric = ok;
    const int length = int(Data.size());
    for (int s = 0; s < kEcc200SizeCount; ++s) {
        const TECC200Param& attrs = Ecc200Param(s == 0 ? ecc200_144x144 : s);
        const bool fits = length < (numeric ? attrs.MaxNumeric : attrs.MaxAlpha);
        std::shared_ptr<TEcc200BaseObject> object;
        if (withObjects) {
            object = std::make_shared<TEcc200SizeObject>(TECC200Size(s));
            object->SetCanFit(fits);
        }
        if (s == 0) {
            if (includeAuto) {
                strings.push_back({QStringLiteral("Auto"), object});
                if (!longFormat)
                    params.push_back(Ecc200Param(0));
            }
            continue;
        }
        if (!showAll && !fits)
            continue;
        const TECC200Param& p = Ecc200Param(s);
        if (longFormat) {
            strings.push_back({SymbolSizeLongText(p), object});
        } else {
            strings.push_back({SymbolSizeShortText(p), object});
            params.push_back(p);
        }
    }
}

namespace {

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
    FillSymbolSizeList(entries, Data, params, showAll, includeAuto, longFormat, withObjects);
    for (const auto& e : entries)
        addComboEntry(combo, e);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void FillSymbolShapeCombo(QComboBox* combo, const std::vector<TECC200Param>& params, bool withObjects)
{
    if (!combo)
        return;
    for (const auto& e : shapeEntries(params, withObjects))
        addComboEntry(combo, e);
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
    combo->addItem(QStringLiteral("-"));
    for (int s = 1; s < kEcc200SizeCount; ++s) {
        TEcc200ListEntry e{SymbolSizeShortText(Ecc200Param(s)), nullptr};
        if (withObjects)
            e.Object = std::make_shared<TEcc200SizeObject>(TECC200Size(s));
        addComboEntry(combo, e);
    }
    combo->setMaxVisibleItems(combo->count());
}

int FindShapeSizeItem(const TEcc200Strings& strings, TECC200Shape shape, TECC200Size size)
{
    for (size_t i = 0; i < strings.size(); ++i)
        if (auto* o = dynamic_cast<const TEcc200SizeObject*>(strings[i].Object.get()); o && o->Size() == size)
            return int(i);
    for (size_t i = 0; i < strings.size(); ++i)
        if (auto* o = dynamic_cast<const TEcc200ShapeObject*>(strings[i].Object.get()); o && o->Shape() == shape)
            return int(i);
    return -1;
}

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

void SelectComboItemByValue(QComboBox* combo, int value)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, ecc200KindRole).toInt() != 0 && combo->itemData(i, ecc200ValueRole).toInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
}

void FillAlignmentNames(QStringList& strings)
{
    strings = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre")};
}

void FillPixelModeNames(QStringList& strings)
{
    strings = {QStringLiteral("Standard (Square)"), QStringLiteral("Dot peen")};
}

void FillPixelModeCombo(QComboBox* combo)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems({QStringLiteral("Standard"), QStringLiteral("Dot Peen")});
    combo->setCurrentIndex(0);
}
