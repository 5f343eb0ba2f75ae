// The grid parts of the worksheets (import/classWorksheetImport): filling a
// string grid with a sheet's cells.
#include "import/classWorksheetImport.h"

#include "foundation/ui/StringGrid.h"

#include <algorithm>

void TBaseWorksheet::ClearGrid(plat::StringGrid& aGrid)
{
    aGrid.Clear();
    aGrid.SetCell(0, 0, QString());
    aGrid.SetFixedRows(0);
    aGrid.SetFixedCols(0);
    aGrid.SetRowCount(0);
    aGrid.SetColCount(0);
}

void TBaseWorksheet::AutoSizeColumns(plat::StringGrid& aGrid)
{
    aGrid.BeginUpdate();
    const int limit = aGrid.ClientWidth() * 9 / 10;
    for (int c = aGrid.FixedCols(); c < aGrid.ColCount(); ++c) {
        int width = 45;
        for (int r = aGrid.FixedRows(); r < aGrid.RowCount(); ++r) {
            const int w = aGrid.TextWidth(aGrid.Cell(c, r)) + 6;
            if (w > limit)
                continue;
            width = std::max(width, w);
        }
        aGrid.SetColWidth(c, width);
    }
    aGrid.EndUpdate();
}

void TBaseWorksheet::GridLoadCells(plat::StringGrid& aGrid, bool aAutoSizeColumns)
{
    const int rowHeight = aGrid.RowCount() > 0 ? aGrid.RowHeight(0) : aGrid.DefaultRowHeight();
    aGrid.BeginUpdate();
    aGrid.Reset();
    const int maxRow = m_cells->MaxRow(), maxCol = m_cells->MaxCol();
    aGrid.SetRowCount(maxRow + 1);
    aGrid.SetColCount(maxCol + 1);
    for (int c = 1; c <= maxCol; ++c) {
        aGrid.SetCell(c, 0, TBaseCell::GetColumnCharacters(c));
        aGrid.SetCellAlignment(c, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    for (int r = 0; r <= maxRow; ++r) {
        aGrid.SetCell(0, r, QString::number(r));
        aGrid.SetCellAlignment(0, r, Qt::AlignRight | Qt::AlignVCenter);
    }
    aGrid.SetCell(0, 0, QString());
    aGrid.SetFixedRows(1);
    aGrid.SetFixedCols(1);
    aGrid.SetColWidth(0, aGrid.TextWidth(QString::number(maxRow)) + 8);
    for (int i = 0; i < m_cells->Count(); ++i) {
        TWorksheetCell* cell = m_cells->GetItem(i);
        if (cell->TabIndex() != m_tabIndex || cell->Sheet() != m_sheetIndex)
            continue;
        if (cell->Col() >= aGrid.ColCount())
            aGrid.SetColCount(cell->Col() + 1);
        if (cell->Row() >= aGrid.RowCount())
            aGrid.SetRowCount(cell->Row() + 1);
        aGrid.SetCell(cell->Col(), cell->Row(), cell->Value());
        aGrid.SetObject(cell->Col(), cell->Row(), cell);
    }
    for (int r = 0; r < aGrid.RowCount(); ++r)
        aGrid.SetRowHeight(r, rowHeight);
    aGrid.EndUpdate();
    if (aAutoSizeColumns)
        AutoSizeColumns(aGrid);
}
