/*
 * Exercises the helpers that fill a string grid from JSON or from picked cells and that empty it
 * again. The first test parses small documents, writes each to a grid, compares the rows as joined
 * text, and follows the bindings on value rows back into the parsed document. The second fills a
 * grid by hand, clears it in stages, then loads it from an output stream. Bindings point into the
 * parsed value, so that value has to outlive their use.
 */
#include "import/ui/advGridHelper.h"
#include "import/classCellOutput.h"
#include "foundation/ui/StringGrid.h"
#include "tests/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Rows below the header as "path|value|type".
QStringList JsonRows(const plat::StringGrid& g)
{
    QStringList r;
    for (int i = 1; i < g.RowCount(); ++i)
        r << g.Cell(0, i) + QLatin1Char('|') + g.Cell(1, i) + QLatin1Char('|') + g.Cell(2, i);
    return r;
}

} // namespace

TEST(GridRoutines, JsonBecomesAPathValueTypeTable)
{
    const struct { const char* json; QStringList rows; } cases[] = {
        {R"({"a":[1,2.5]})", {"a||array", "a[0]|1|number", "a[1]|2.5|number"}},
        {R"(["x","y"])", {"[0]|x|string", "[1]|y|string"}},
        {R"({"o":{"t":true,"n":null},"s":"v"})", {"o||object", "o.t|true|boolean", "o.n|null|null", "s|v|string"}},
        {R"({})", {"||"}},
        {R"(7)", {"|7|number"}},
    };
    // One grid serves all cases, so rows left from a longer table would show: the four rows of the
    // third case must shrink to one for the empty object.
    plat::StringGrid grid;
    for (const auto& c : cases) {
        const plat::JsonValue v = plat::JsonValue::parse(QByteArray(c.json));
        JsonToGrid(grid, &v);
        EXPECT_EQ(JsonRows(grid), c.rows) << c.json;
        EXPECT_EQ(grid.Cell(0, 0) + grid.Cell(1, 0) + grid.Cell(2, 0), "PathValueType");
        EXPECT_EQ(grid.FixedRows(), 1);
        EXPECT_EQ(grid.FixedCols(), 0);
    }
    const plat::JsonValue v = plat::JsonValue::parse(QByteArray(R"({"a":[1,{"b":"c"}]})"));
    JsonToGrid(grid, &v);
    EXPECT_EQ(grid.Object(1, 1), nullptr); // container rows have no binding
    // Object gives an untyped pointer, so the cast goes through TObjectBase before going down to
    // the binding.
    auto* leaf = static_cast<TJsonGridBinding*>(static_cast<TObjectBase*>(grid.Object(1, 2)));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->ParentArray, v.toObject()->find(QStringLiteral("a"))->toArray());
    EXPECT_EQ(leaf->Index, 0);
    auto* inner = static_cast<TJsonGridBinding*>(static_cast<TObjectBase*>(grid.Object(1, 4)));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ParentObject->getString(QStringLiteral("b")), "c");
    JsonToGrid(grid, nullptr); // nothing happens
    // Header, a, a[0], a[1] and a[1].b make five rows, which the null call left in place.
    EXPECT_EQ(grid.RowCount(), 5);
    FreeGridObjects(grid); // the bindings are freed once (ASan runs check the rest)
    EXPECT_EQ(grid.Object(1, 2), nullptr);
}

TEST(GridRoutines, ClearingKeepsWhatIsAskedAndQuantityCellsWin)
{
    plat::StringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    // Every cell's object is the address of this local, so clearing may drop the pointers but must
    // not delete them.
    int marker = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Column comes first in the text: "10" is column 1, row 0.
            grid.SetCell(c, r, QStringLiteral("%1%2").arg(c).arg(r));
            grid.SetObject(c, r, &marker);
        }
    ClearStringGrid(grid, {cgoKeepFixed, cgoClearTexts});
    EXPECT_EQ(grid.Cell(1, 0), "10");
    EXPECT_EQ(grid.Cell(0, 2), "02");
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.Object(1, 1), &marker);
    // Without cgoKeepFixed the fixed cells lose their objects too, while the texts stay.
    ClearStringGrid(grid, {cgoClearObjects});
    EXPECT_EQ(grid.Object(0, 0), nullptr);
    EXPECT_EQ(grid.Cell(0, 0), "00");
    ResetStringGrid(grid);
    EXPECT_EQ(grid.RowCount() + grid.ColCount() + grid.FixedRows() + grid.FixedCols(), 0);

    TOutputStream stream;
    stream.Selected()->Add(Sel(2, 1, QStringLiteral("s"), 0, 1));
    stream.Selected()->Add(Sel(1, 1, QStringLiteral("other tab"), 1, 1));
    stream.Quantity()->Add(new TQuantityCell(0, 1, 2, 1, 0, QStringLiteral("4")));
    // The grid is empty after the reset, so loading must size it; column 1 stays blank because its
    // cell belongs to the other tab.
    GridLoadCellValues(*stream.Selected(), grid, 1, true, 0);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cell(2, 1), "s");
    EXPECT_EQ(grid.Cell(1, 1), "");
    GridSetStreamCellObjects(stream, grid, 1, 0);
    EXPECT_EQ(grid.Object(2, 1), static_cast<TObjectBase*>(stream.Quantity()->GetItem(0)));
}
