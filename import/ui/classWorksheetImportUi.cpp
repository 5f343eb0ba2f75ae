// The grid parts of the worksheets (import/classWorksheetImport): filling a
// string grid with a sheet's cells.
#include "import/classWorksheetImport.h"

#include "foundation/ui/StringGrid.h"

#include <QFontMetrics>

#include <algorithm>
#include <thread>
#include <vector>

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
    const int first = aGrid.FixedCols(), cols = std::max(aGrid.ColCount() - first, 0);
    std::vector<std::vector<QString>> texts(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        texts[size_t(c)].reserve(size_t(std::max(aGrid.RowCount() - aGrid.FixedRows(), 0)));
        for (int r = aGrid.FixedRows(); r < aGrid.RowCount(); ++r)
            texts[size_t(c)].push_back(aGrid.Cell(c + first, r));
    }
    // Shaping every text is most of a large sheet's load: the columns are
    // measured side by side (font metrics are reentrant).
    std::vector<int> widths(size_t(cols), 45);
    const QFont font = aGrid.font();
    auto measure = [&](int c) {
        // A font of the thread's own: one shared across threads looks its
        // engine up again (under a lock) at every call.
        QFont own;
        own.fromString(font.toString());
        const QFontMetrics fm(own == font ? own : font);
        int width = 45;
        for (const QString& t : texts[size_t(c)])
            if (const int w = fm.horizontalAdvance(t) + 6; w <= limit)
                width = std::max(width, w);
        widths[size_t(c)] = width;
    };
    const size_t cells = size_t(cols) * size_t(std::max(aGrid.RowCount() - aGrid.FixedRows(), 0));
    const int threads = cells < 20000 ? 1 : std::clamp(int(std::thread::hardware_concurrency()), 1, cols);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int c = t; c < cols; c += threads)
                measure(c);
        });
    for (int c = 0; c < cols; c += threads)
        measure(c);
    for (std::thread& t : pool)
        t.join();
    for (int c = 0; c < cols; ++c)
        aGrid.SetColWidth(c + first, widths[size_t(c)]);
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
