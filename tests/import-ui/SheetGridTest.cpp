// A loaded CSV sheet shown in the grid from its compact store, without its
// cell objects, against the same sheet with every cell made (as the grid was
// filled before): texts, objects, column widths and pixels alike, and the
// window making cells only when something asks for them.
#include "import/SheetCellStore.h"
#include "import/classWorksheetImport.h"
#include "import/ui/XLSImportGrid.h"
#include "import/ui/frmXLSImport2.h"
#include "import/ui/frmXLSSortOrder.h"
#include "tests/import-ui/ImportWindowSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include <QCommandLinkButton>
#include <QFontMetrics>
#include <QImage>
#include <QTabBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The name goes into the trace of a failing case; the bytes are written to a file unchanged, so a
// case can hold UTF-8 as well as plain text.
struct SheetGridCase {
    const char* name;
    QByteArray csv;
};

// Two rows of different length: 3000 fields over 1500, so from column 1501 on the second row has
// no field in the file. The largest number is 1499 * 1499 = 2247001, which fits an int.
QByteArray SheetGridWideRow()
{
    QByteArrayList a, b;
    for (int i = 0; i < 3000; ++i)
        a << "w" + QByteArray::number(i);
    for (int i = 0; i < 1500; ++i)
        b << QByteArray::number(i * i);
    return a.join(',') + '\n' + b.join(',') + '\n';
}

std::vector<SheetGridCase> SheetGridCases()
{
    // Each row mixes a number, plain texts, a quoted field with a comma and doubled quotes, and
    // narrow and wide letters. The last field is 150 to 174 times W in each hundredth row (r = 7
    // gives 150, r = 2407 gives 174) and otherwise AVAV with up to eight i, so neighbouring rows
    // differ in width.
    QByteArray many;
    for (int r = 0; r < 2500; ++r) // above the size measured on threads
        many += QByteArray::number(r * 10) + ",C" + QByteArray::number(r) + "," + QByteArray::number(r / 7.0, 'g', 15)
            + ",Port " + QByteArray::number(r % 48) + ",x,\"q,\"\"r\"\"\",iiii,WWWW,"
            + (r % 100 == 7 ? QByteArray(150 + r / 100, 'W') : "AVAV" + QByteArray(r % 9, 'i')) + "\n"; // some too wide
    return {
        {"proportional, CJK, emoji", "Name,Citt\xc3\xa0,\xe6\x95\xb0\xe9\x87\x8f,Emoji\n"
                                     "Wolfgang \xc3\x84mter,M\xc3\xbcnchen,\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89,"
                                     "\xf0\x9f\x98\x80\xf0\x9f\x8e\x89\n"
                                     "iiii,WWWW,\xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd,"
                                     "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7\n"
                                     "AV Ta To WAVE f) ffi fl,\xef\xac\x81 ligature,\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4,"
                                     "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\n"},
        {"numbers and texts", "1,2.5,-3e4,abc\n0x1F,007,,\" padded \"\n"},
        {"quoted newline", "a,\"line one\nline two\",c\nd,e,f\n"},
        {"ragged rows", "a\nb,c,d\n\ne,f\n\"x\",z,,,,,\n"},
        {"very wide rows", SheetGridWideRow()},
        {"one row", "only,one,row\n"},
        {"no row", ""},
        {"many rows", many},
    };
}

// The grid as the window sizes it.
std::unique_ptr<TXLSImportGrid> SheetGridOf(TBaseWorksheet& ws)
{
    // The size is set before the cells are loaded because the widest column allowed is a share of
    // the client width. Both grids of a comparison come from here, so they have the same size and
    // their pictures can be compared.
    auto g = std::make_unique<TXLSImportGrid>();
    g->resize(900, 500);
    g->show();
    ws.GridLoadCells(*g, true);
    return g;
}

} // namespace

TEST(SheetGrid, ShownFromTheStoreAsFromItsCells)
{
    for (const SheetGridCase& c : SheetGridCases()) {
        SCOPED_TRACE(c.name);
        const QString file = wbtest::writeFile(QStringLiteral("sheetgrid.csv"), c.csv);
        // Two sheets of the same file, so that making the cells of one leaves the store of the
        // other alone.
        TCSVWorksheet stored(file, 0, 0, {}, {}, true);
        TCSVWorksheet made(file, 0, 0, {}, {}, true);
        // The case without rows has no item 0 to ask for, so the steps that need a cell are left
        // out for it.
        const bool hasCells = stored.CellCount() > 0;
        if (hasCells) {
            made.CellData()->GetItem(0); // makes every cell
            ASSERT_EQ(made.CellStore(), nullptr);
            EXPECT_NE(stored.CellStore(), nullptr);
        }

        const auto fromStore = SheetGridOf(stored);
        const auto fromCells = SheetGridOf(made);
        if (hasCells) {
            EXPECT_NE(stored.CellStore(), nullptr) << "showing the sheet made no cell";
        }
        ASSERT_EQ(fromStore->RowCount(), fromCells->RowCount());
        ASSERT_EQ(fromStore->ColCount(), fromCells->ColCount());
        // Every text shaped, as the widths were found before they were bounded.
        const QFontMetrics fm(fromCells->font());
        // A text wider than nine tenths of the client width is left out of the maximum and not cut
        // down to it. With a client width of 880 the limit is 792: a text of 800 pixels has no
        // say, and the next widest one decides.
        const int limit = fromCells->ClientWidth() * 9 / 10;
        for (int col = 1; col < fromCells->ColCount(); ++col) {
            // A column is at least 45 pixels wide, and each text counts with 6 pixels added. The
            // loop starts at row 1, so the letters in the heading row do not widen a column.
            int widest = 45;
            for (int r = 1; r < fromCells->RowCount(); ++r)
                if (const int w = fm.horizontalAdvance(fromCells->Cell(col, r)) + 6; w <= limit)
                    widest = std::max(widest, w);
            EXPECT_EQ(fromCells->ColWidth(col), widest) << "column " << col;
            EXPECT_EQ(fromStore->ColWidth(col), widest) << "column " << col;
        }
        // The column of row numbers does not follow the rule computed above, so the two grids are
        // only compared with each other.
        EXPECT_EQ(fromStore->ColWidth(0), fromCells->ColWidth(0));
        // Starts at row 0 and column 0 to take in the headings as well as the cells.
        for (int r = 0; r < fromCells->RowCount(); ++r)
            for (int col = 0; col < fromCells->ColCount(); ++col) {
                ASSERT_EQ(fromStore->Cell(col, r), fromCells->Cell(col, r)) << col << "," << r;
                EXPECT_EQ(fromStore->RowHeight(r), fromCells->RowHeight(r));
            }
        // Compared before any object is asked for, while the first grid still draws from the
        // store.
        EXPECT_EQ(fromStore->grab().toImage(), fromCells->grab().toImage());

        // Asked for, the objects are the sheet's cells, with the texts shown.
        if (hasCells) {
            const int lastCol = fromCells->ColCount() - 1, lastRow = fromCells->RowCount() - 1;
            // The x of each point is the column and the y the row. In a sheet of one row the last
            // two points are the same cell.
            for (const QPoint p : {QPoint(1, 1), QPoint(lastCol, lastRow), QPoint(lastCol, 1)}) {
                auto* cell = static_cast<TWorksheetCell*>(fromStore->Object(p.x(), p.y()));
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell, stored.GetCell(p.x(), p.y()));
                EXPECT_EQ(cell->Col(), p.x());
                EXPECT_EQ(cell->Row(), p.y());
                EXPECT_NE(dynamic_cast<TEditCell*>(cell), nullptr);
                EXPECT_EQ(cell->Value(), fromCells->Cell(p.x(), p.y()));
                // The sequence number tells the order in which cells entered the sheet, so it must
                // not depend on when the objects were made.
                EXPECT_EQ(cell->Sequence(),
                          static_cast<TWorksheetCell*>(fromCells->Object(p.x(), p.y()))->Sequence());
            }
            // The first call of Object made the cells, and with them the store went away.
            EXPECT_EQ(stored.CellStore(), nullptr);
        }
        // Headings are not cells of the sheet, so they have no object whether or not the sheet has
        // any cells.
        EXPECT_EQ(fromStore->Object(0, 1), nullptr);
        EXPECT_EQ(fromStore->Object(1, 0), nullptr);
        // What is set goes over the store; a reset forgets it.
        if (hasCells) {
            // An empty text and a null object are the telling values: a grid that took them for
            // "nothing set" would fall back on the sheet and show the old cell again.
            fromStore->SetCell(1, 1, QString());
            EXPECT_EQ(fromStore->Cell(1, 1), "");
            fromStore->SetObject(1, 1, nullptr);
            EXPECT_EQ(fromStore->Object(1, 1), nullptr);
        }
        fromStore->Reset();
        EXPECT_EQ(fromStore->Cell(1, 1), "");
    }
}

TEST(SheetGrid, TheWindowMakesCellsWhenAskedAndDrawsThemAlike)
{
    xlstest::DialogAnswers answers(xlstest::kYes);
    QByteArray csv;
    // Row r + 1 of the sheet holds "A" with r, three times r, and a CJK text with r.
    for (int r = 0; r < 300; ++r)
        csv += "A" + QByteArray::number(r) + "," + QByteArray::number(r * 3) + ",\xe6\x9d\xb1\xe4\xba\xac " +
            QByteArray::number(r) + "\n";
    const QString file = wbtest::writeFile(QStringLiteral("sheetgridwindow.csv"), csv);
    auto w = std::make_unique<TfrmXLSImp>(nullptr, std::vector<int>{0}, 0, file,
                                          TXLSImportOptions{xoAllowEdit, xoAllowImport}, std::vector<TColor>{}, 7, 1,
                                          QStringLiteral("Line"));
    w->show();
    TXLSImportGrid& g = *w->grdWorksheet;
    TBaseWorksheet* ws = w->CurrentWorksheet();
    ASSERT_NE(ws, nullptr);
    EXPECT_NE(ws->CellStore(), nullptr) << "opening made no cell";
    // Grid row 4 is r = 3, and 3 * 3 is 9.
    EXPECT_EQ(g.Cell(2, 4), "9");
    // Taken while the store is still there, as the picture that drawing from the cells has to
    // match.
    const QImage likeCells = g.grab().toImage();
    ws->CellData()->GetItem(0); // the cells made: drawn from themselves
    ASSERT_EQ(ws->CellStore(), nullptr);
    g.viewport()->update();
    EXPECT_EQ(g.grab().toImage(), likeCells);

    // Selecting marks the sheet's own cells and imports their texts.
    TfrmXLSImp w2(nullptr, std::vector<int>{0}, 0, file, TXLSImportOptions{xoAllowEdit, xoAllowImport},
                  std::vector<TColor>{}, 7, 1, QStringLiteral("Line"));
    w2.show();
    ASSERT_NE(w2.CurrentWorksheet()->CellStore(), nullptr);
    w2.SetSelectMode(csmSelect);
    // Set up before the clicks, since a modal dialog holds the test in its own loop until
    // something answers it.
    xlstest::WhenModal<TfrmXLSSortOrder>([](TfrmXLSSortOrder& d) {
        for (QCommandLinkButton* b : d.OrderButtons)
            if (b->text() == QStringLiteral("Selection Order"))
                b->click();
    });
    // Column 3 of row 2 is clicked before column 1 of row 300. Sorting by column would put "A299"
    // first, so the two output texts below show that the order of selection was kept.
    xlstest::click(*w2.grdWorksheet, 3, 2);
    xlstest::click(*w2.grdWorksheet, 1, 300);
    EXPECT_EQ(w2.SelectedStream()->Selected()->Count(), 2);
    EXPECT_EQ(w2.OutputListCount(), 2);
    EXPECT_EQ(w2.OutputListText(0), "\xe6\x9d\xb1\xe4\xba\xac 1");
    EXPECT_EQ(w2.OutputListText(1), "A299");
}
