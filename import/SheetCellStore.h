#pragma once
// The cells of a loaded CSV or workbook sheet in compact form: per position
// of the sheet's rectangle the value's place in one UTF-8 store (a CSV
// file's own bytes where a value is a slice of them, else the sheet's text
// store, where repeats are kept once) and, for workbooks, the cell's style.
// The cell objects are made from it when the list first needs them
// (TDeferredCells); the displayed texts can be read without them.
#include "import/classCellImport.h"
#include "import/classWorksheetImport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class WholeFile;
}

class TSheetCellStore : public TDeferredCells {
public:
    // The look of a workbook cell the objects take.
    struct Look {
        TCellAlignment Alignment = caLeft;
        TWorksheetCellBorders Borders;
    };

    TSheetCellStore(int aTabIndex, int aSheetIndex, TWorksheetCellMaker aMaker);
    ~TSheetCellStore() override;

    // The bytes the values may be slices of (kept alive with the store).
    void SetSource(std::unique_ptr<plat::WholeFile> aFile, QByteArray aBytes);
    // Room for the rectangle, every position empty and not stored.
    void SetSize(int aRows, int aCols);
    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }

    // A stored cell at (col, row), 1-based, inside the rectangle; stored
    // cells are entered in the order the source holds them (row by row).
    void PutSlice(int aCol, int aRow, qsizetype aOffset, qsizetype aLength, uint32_t aLook = 0);
    void PutText(int aCol, int aRow, QByteArrayView aUtf8, uint32_t aLook = 0);
    // A text kept once in the store, for PutKept.
    struct Kept {
        uint32_t Offset = 0;
        uint32_t Length = 0;
    };
    Kept Keep(QByteArrayView aUtf8);
    void PutKept(int aCol, int aRow, Kept aText, uint32_t aLook = 0);
    // Rows whose width is known only at the end (CSV): each row's cells
    // from column 1 on, appended row by row, then laid out in the rectangle
    // of the rows up to the last that holds a cell and the widest row.
    void AppendSlice(qsizetype aOffset, qsizetype aLength);
    void AppendText(QByteArrayView aUtf8);
    void EndRow(int aCells) { m_rowCells.push_back(uint32_t(aCells)); }
    // Room for that many appended cells (address space; touched as they come).
    void ReserveAppend(size_t aCells);
    void LayOutRows();
    // Looks (index 0 is the plain look of cells without one).
    void SetLooks(std::vector<Look> aLooks) { m_looks = std::move(aLooks); }

    // The displayed text at (col, row): empty outside the rectangle.
    QByteArrayView Utf8(int aCol, int aRow) const;
    QString Value(int aCol, int aRow) const { return QString::fromUtf8(Utf8(aCol, aRow)); }

    size_t Count() const override { return size_t(m_rows) * size_t(m_cols); }
    // Makes every cell (stored ones in their entry order, then the empty
    // positions column by column, as the loaders always added them),
    // telling each to OnMake, and returns them in the order sheet, column, row.
    std::vector<TWorksheetCell*> Make(TBaseCellList& aList) override;
    TXLSNotifyEvent OnMake;

private:
    static constexpr uint32_t InText = 0x80000000u; // offset into m_text rather than the source
    static constexpr uint32_t NotStored = 0xFFFFFFFFu;
    struct Slot {
        uint32_t Offset = 0;
        uint32_t Length = 0;
        uint32_t Look = NotStored; // NotStored: a position the source left empty
    };
    Slot& At(int aCol, int aRow) { return m_slots[size_t(aRow - 1) * size_t(m_cols) + size_t(aCol - 1)]; }
    const Slot& At(int aCol, int aRow) const { return m_slots[size_t(aRow - 1) * size_t(m_cols) + size_t(aCol - 1)]; }

    int m_tabIndex;
    int m_sheetIndex;
    TWorksheetCellMaker m_maker;
    std::unique_ptr<plat::WholeFile> m_file;
    QByteArray m_source;
    QByteArray m_text;
    std::vector<Slot> m_slots; // row by row
    std::vector<Look> m_looks;
    std::vector<uint32_t> m_rowCells; // cells per appended row
    int m_rows = 0;
    int m_cols = 0;
    size_t m_stored = 0;
};
