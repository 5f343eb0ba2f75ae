/*
 * Clears string grids and fills them from sheet cells or from a JSON value flattened into one row
 * per node. Both kinds of fill attach objects to grid cells, but with different ownership: JSON
 * bindings are created here and deleted by FreeGridObjects, while sheet cells are only pointed to
 * and stay in their list. FreeGridObjects must therefore not be used on a grid whose column 1
 * holds sheet cells.
 */
#include "import/ui/advGridHelper.h"

#include "import/classCellImport.h"
#include "import/classCellOutput.h"
#include "foundation/ui/StringGrid.h"

void ClearStringGrid(plat::StringGrid& aGrid, TClearGridOptions aOptions)
{
    // With one fixed row and column kept, clearing starts at column 1, row 1, so titles on both
    // sides stay.
    const bool keep = aOptions.contains(cgoKeepFixed);
    aGrid.BeginUpdate();
    for (int r = keep ? aGrid.FixedRows() : 0; r < aGrid.RowCount(); ++r)
        for (int c = keep ? aGrid.FixedCols() : 0; c < aGrid.ColCount(); ++c) {
            if (aOptions.contains(cgoClearObjects))
                aGrid.SetObject(c, r, nullptr);
            if (aOptions.contains(cgoClearTexts))
                aGrid.SetCell(c, r, QString());
        }
    aGrid.EndUpdate();
}

void ClearGridSelection(plat::StringGrid& aGrid)
{
    aGrid.SetSelection(QRect());
}

void ResetStringGrid(plat::StringGrid& aGrid)
{
    aGrid.Reset();
}

void FreeGridObjects(plat::StringGrid& aGrid)
{
    if (aGrid.ColCount() < 2)
        return;
    for (int r = 0; r < aGrid.RowCount(); ++r) {
        delete static_cast<TObjectBase*>(aGrid.Object(1, r));
        // Cleared so that a second call deletes nothing twice.
        aGrid.SetObject(1, r, nullptr);
    }
}

void GridLoadCellValues(const TBaseCellList& aCells, plat::StringGrid& aGrid, int aSheetIndex, bool aSetObjects,
                        int aTabIndex)
{
    aGrid.BeginUpdate();
    // The grid only grows: a highest column of 7 turns 5 columns into 8, but leaves 20 as they
    // are.
    aGrid.SetColCount(std::max(aGrid.ColCount(), aCells.MaxCol() + 1));
    aGrid.SetRowCount(std::max(aGrid.RowCount(), aCells.MaxRow() + 1));
    for (int i = 0; i < aCells.Count(); ++i) {
        TWorksheetCell* c = aCells.GetItem(i);
        if (c->Sheet() != aSheetIndex || c->TabIndex() != aTabIndex)
            continue;
        aGrid.SetCell(c->Col(), c->Row(), c->Value());
        // Cast to the base first, the type FreeGridObjects uses when it takes the pointer back.
        if (aSetObjects)
            aGrid.SetObject(c->Col(), c->Row(), static_cast<TObjectBase*>(c));
    }
    aGrid.EndUpdate();
}

// Attaches objects only, leaving texts and grid size alone. When two cells share a position, the
// later one in the list stays.
void GridSetCellObjects(const TBaseCellList& aCells, plat::StringGrid& aGrid, int aSheetIndex, int aTabIndex)
{
    for (int i = 0; i < aCells.Count(); ++i) {
        TWorksheetCell* c = aCells.GetItem(i);
        if (c->Sheet() == aSheetIndex && c->TabIndex() == aTabIndex)
            aGrid.SetObject(c->Col(), c->Row(), static_cast<TObjectBase*>(c));
    }
}

void GridSetStreamCellObjects(const TOutputStream& aStream, plat::StringGrid& aGrid, int aSheetIndex, int aTabIndex)
{
    GridSetCellObjects(*aStream.Selected(), aGrid, aSheetIndex, aTabIndex);
    GridSetCellObjects(*aStream.Quantity(), aGrid, aSheetIndex, aTabIndex);
}

namespace {

// Walks the value depth first, a parent before its children, and appends below the title row.
// {"a":{"b":[5]}} gives the rows a (object), a.b (array) and a.b[0] (number, 5).
struct JsonGridFill {
    plat::StringGrid& grid;
    int row = 1;

    void addRow(const QString& path, const QString& value, const QString& type, TObjectBase* binding)
    {
        // The row must exist before its cells are written; the first one, row 1, needs a count of
        // 2.
        grid.SetRowCount(row + 1);
        grid.SetCell(0, row, path);
        grid.SetCell(1, row, value);
        grid.SetCell(2, row, type);
        grid.SetObject(1, row, binding);
        ++row;
    }

    void walk(const plat::JsonValue& v, const QString& path, const plat::JsonObject* po, const plat::JsonArray* pa, int index)
    {
        if (const plat::JsonObject* o = v.toObject()) {
            // The top object has an empty path and gets no row, and its keys start their paths
            // without a dot.
            if (!path.isEmpty())
                addRow(path, QString(), QStringLiteral("object"), nullptr);
            for (int i = 0; i < o->count(); ++i)
                walk(o->valueAt(i), path.isEmpty() ? o->keyAt(i) : path + QLatin1Char('.') + o->keyAt(i), o, nullptr, i);
            return;
        }
        if (const plat::JsonArray* a = v.toArray()) {
            if (!path.isEmpty())
                addRow(path, QString(), QStringLiteral("array"), nullptr);
            for (int i = 0; i < a->count(); ++i)
                walk(a->at(i), QStringLiteral("%1[%2]").arg(path).arg(i), nullptr, a, i);
            return;
        }
        // Only leaves get a binding. Its parent is either an object or an array; for a bare value
        // at the top both are null and the index is -1.
        auto* binding = new TJsonGridBinding(po, pa, index);
        switch (v.type()) {
        case plat::JsonType::String: addRow(path, v.toString(), QStringLiteral("string"), binding); break;
        case plat::JsonType::Int:
        case plat::JsonType::Double: addRow(path, QString::fromUtf8(v.toJson()), QStringLiteral("number"), binding); break;
        case plat::JsonType::Bool:
            addRow(path, v.toBool() ? QStringLiteral("true") : QStringLiteral("false"), QStringLiteral("boolean"), binding);
            break;
        case plat::JsonType::Null: addRow(path, QStringLiteral("null"), QStringLiteral("null"), binding); break;
        default: addRow(path, QString::fromUtf8(v.toJson()), QStringLiteral("value"), binding); break;
        }
    }
};

} // namespace

void JsonToGrid(plat::StringGrid& aGrid, const plat::JsonValue* aJsonValue)
{
    if (!aJsonValue)
        return;
    aGrid.BeginUpdate();
    // Must come before the grid is cleared and shrunk, while the old rows can still be reached.
    FreeGridObjects(aGrid);
    aGrid.Clear();
    aGrid.SetColCount(3);
    aGrid.SetFixedCols(0);
    // Leaves one row under the titles, which the first addRow fills. An empty top object or array
    // adds none, so that row stays.
    aGrid.SetRowCount(2);
    aGrid.SetFixedRows(1);
    aGrid.SetCell(0, 0, QStringLiteral("Path"));
    aGrid.SetCell(1, 0, QStringLiteral("Value"));
    aGrid.SetCell(2, 0, QStringLiteral("Type"));
    JsonGridFill fill{aGrid};
    fill.walk(*aJsonValue, QString(), nullptr, nullptr, -1);
    aGrid.EndUpdate();
}
