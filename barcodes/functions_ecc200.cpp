/*
 * Builds the lists from which a symbol size is picked and answers whether data fits a size. There
 * are two tests: DataFitsSymbolSize runs a full trial encoding, while FillSymbolSizeList compares
 * the text length with the capacity columns of the size table. FindShapeSizeItem finds an entry
 * again through the object attached to it, so it needs a list filled with objects.
 */
#include "barcodes/functions_ecc200.h"

#include "barcodes/classECC200DataMatrix.h"

bool DataFitsSymbolSize(const QString& Data, TECC200Size aSize, TECC200Shape aShape, TEncodeMode aEncodeMode)
{
    if (Data.isEmpty() || aSize == ecc200_autosize)
        return true;
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    try {
        // The exception is the answer: a plat::Exception of whatever cause means no fit, and the
        // resulting stream is thrown away.
        dm.Calculate(Data, aSize, aShape, aEncodeMode, stream, dmStandard, QString());
    } catch (const plat::Exception&) {
        return false;
    }
    return true;
}

void GetFittingSymbolSizes(const QString& Data, TEncodeMode aEncodeMode, std::vector<TECC200Param>& list)
{
    // Entries are appended without clearing the list. Size 0 passes without a trial, so the
    // all-zero entry is added first; empty data adds all 31 entries.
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
    // Just the ok flag matters: it picks MaxNumeric over MaxAlpha. Empty text does not parse, and
    // its length 0 fits every size.
    Data.toInt(&ok);
    const bool numeric = ok;
    const int length = int(Data.size());
    for (int s = 0; s < kEcc200SizeCount; ++s) {
        // The automatic entry has zero capacities in the table, so it is judged by the largest
        // symbol, 144x144.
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
                // In the short format params gets one entry for each string added; in the long
                // format it stays empty.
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

int FindShapeSizeItem(const TEcc200Strings& strings, TECC200Shape shape, TECC200Size size)
{
    // An exact size wins over a shape wherever the two stand in the list, hence two passes.
    // Entries without an object fail the cast and are skipped.
    for (size_t i = 0; i < strings.size(); ++i)
        if (auto* o = dynamic_cast<const TEcc200SizeObject*>(strings[i].Object.get()); o && o->Size() == size)
            return int(i);
    for (size_t i = 0; i < strings.size(); ++i)
        if (auto* o = dynamic_cast<const TEcc200ShapeObject*>(strings[i].Object.get()); o && o->Shape() == shape)
            return int(i);
    return -1;
}

void FillAlignmentNames(QStringList& strings)
{
    strings = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre")};
}

void FillPixelModeNames(QStringList& strings)
{
    strings = {QStringLiteral("Standard (Square)"), QStringLiteral("Dot peen")};
}
