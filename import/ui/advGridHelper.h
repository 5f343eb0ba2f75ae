#pragma once
// Routines shared by the windows that show cells and JSON in string grids:
// clearing, resetting, attaching the cells of a sheet, and any JSON value
// as a Path / Value / Type table.
#include "import/classRTTIObjectStreamer.h"
#include "import/typesXLSImport.h"

#include "platform/json/Json.h"

namespace plat { class StringGrid; }
class TBaseCellList;
class TOutputStream;

enum TClearGridOption { cgoKeepFixed, cgoClearObjects, cgoClearTexts };
using TClearGridOptions = TEnumSet<TClearGridOption>;

// What a row of a JSON table shows: the object or array holding the leaf
// and its position there (-1 at the top). The JSON is not owned.
class TJsonGridBinding : public TObjectBase {
public:
    TJsonGridBinding(const plat::JsonObject* aParentObject, const plat::JsonArray* aParentArray, int aIndex)
        : ParentObject(aParentObject), ParentArray(aParentArray), Index(aIndex) {}
    const plat::JsonObject* ParentObject;
    const plat::JsonArray* ParentArray;
    int Index;
};

void ClearStringGrid(plat::StringGrid& aGrid, TClearGridOptions aOptions);
void ClearGridSelection(plat::StringGrid& aGrid);
void ResetStringGrid(plat::StringGrid& aGrid);
// Frees the objects of column 1 (which the grid owns only there).
void FreeGridObjects(plat::StringGrid& aGrid);
void GridLoadCellValues(const TBaseCellList& aCells, plat::StringGrid& aGrid, int aSheetIndex, bool aSetObjects,
                        int aTabIndex);
void GridSetCellObjects(const TBaseCellList& aCells, plat::StringGrid& aGrid, int aSheetIndex, int aTabIndex);
// Selected cells, then quantity cells, so that a quantity cell wins.
void GridSetStreamCellObjects(const TOutputStream& aStream, plat::StringGrid& aGrid, int aSheetIndex, int aTabIndex);
// The value must outlive the grid's bindings; nullptr does nothing.
void JsonToGrid(plat::StringGrid& aGrid, const plat::JsonValue* aJsonValue);
