#pragma once
// Lists of Data Matrix sizes, shapes, pixel modes and alignments, and the
// trial encoding that tells whether data fits a size (the combo box fillers
// are in barcodes/ui/functions_ecc200Ui).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "barcodes/types_ecc200.h"

class TEcc200BaseObject {
public:
    virtual ~TEcc200BaseObject() = default;
    bool CanFit() const { return fCanFit; }
    void SetCanFit(bool value) { fCanFit = value; }

private:
    bool fCanFit = true;
};

class TEcc200SizeObject : public TEcc200BaseObject {
public:
    explicit TEcc200SizeObject(TECC200Size aSize) : fSize(aSize) {}
    TECC200Size Size() const { return fSize; }

private:
    TECC200Size fSize;
};

class TEcc200ShapeObject : public TEcc200BaseObject {
public:
    explicit TEcc200ShapeObject(TECC200Shape aShape) : fShape(aShape) {}
    TECC200Shape Shape() const { return fShape; }

private:
    TECC200Shape fShape;
};

// A list of texts, each with an optional object the list owns.
struct TEcc200ListEntry {
    QString Text;
    std::shared_ptr<TEcc200BaseObject> Object;
};
using TEcc200Strings = std::vector<TEcc200ListEntry>;

// Combo boxes carry an entry's object as item data under these roles.
enum TEcc200ItemRole {
    ecc200KindRole = 0x0100 + 40, // 0 none, 1 size object, 2 shape object
    ecc200ValueRole,              // the size or shape
    ecc200CanFitRole,             // the object's CanFit
};

bool DataFitsSymbolSize(const QString& Data, TECC200Size aSize, TECC200Shape aShape, TEncodeMode aEncodeMode);
void GetFittingSymbolSizes(const QString& Data, TEncodeMode aEncodeMode, std::vector<TECC200Param>& list);

void FillSymbolSizeList(TEcc200Strings& strings, const QString& Data, std::vector<TECC200Param>& params,
                        bool showAll, bool includeAuto, bool longFormat, bool withObjects);

int FindShapeSizeItem(const TEcc200Strings& strings, TECC200Shape shape, TECC200Size size);

void FillAlignmentNames(QStringList& strings);
void FillPixelModeNames(QStringList& strings);
bool IsRectangularParam(const TECC200Param& param);

// Entry texts of one size.
QString SymbolSizeLongText(const TECC200Param& p);
QString SymbolSizeShortText(const TECC200Param& p);
