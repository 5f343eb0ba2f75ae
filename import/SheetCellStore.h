#pragma once
// The cells of a loaded CSV or workbook sheet in compact form: per position
// of the sheet's rectangle four bytes, the value's place in UTF-8 bytes
// (a CSV file's own bytes where a value is a field of them as it stands,
// found again from its start; else the sheet's text store, where repeats
// are kept once) and, for workbooks with styles, the cell's look.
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
    // A slot: the start of a field in the source, or with InText the place
    // of a length and the bytes in the text store; NotStored for a
    // position the source left empty.
    static constexpr uint32_t InText = 0x80000000u;
    static constexpr uint32_t NotStored = 0xFFFFFFFFu;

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
        uint32_t Offset = NotStored;
    };
    Kept Keep(QByteArrayView aUtf8);
    void PutKept(int aCol, int aRow, Kept aText, uint32_t aLook = 0);
    // The text store itself, for a reader that packs texts into it in the
    // store's own form (plat::AppendPackedText); KeptAt names one of them.
    std::vector<char>& TextBytes() { return m_text; }
    Kept KeptAt(uint32_t aAt) const;
    QByteArrayView Text(Kept aText) const;
    // Room for that many text bytes (address space; touched as they come).
    void ReserveText(size_t aBytes);
    // Cells whose extent is known only at the end (workbook sheets): the
    // rectangle grows to take each, a later cell at a position replacing
    // an earlier one (false then), and FitToCells trims it to the last
    // row and column that hold a cell. aCellsHint bounds the cells, for
    // reserving room.
    void BeginPlacing(size_t aCellsHint);
    bool Place(int aCol, int aRow, Kept aText, uint32_t aLook = 0);
    void FitToCells();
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
    // The first of the longest stored texts row by row, in UTF-16 units.
    QString Longest() const;

    size_t Count() const override { return size_t(m_rows) * size_t(m_cols); }
    // Makes every cell (stored ones in their entry order, then the empty
    // positions column by column, as the loaders always added them),
    // telling each to OnMake, and returns them in the order sheet, column, row.
    std::vector<TWorksheetCell*> Make(TBaseCellList& aList) override;
    TXLSNotifyEvent OnMake;
    // The cell Make makes at (col, row) but its entry sequence, held by the
    // caller (a grid draws one so while the list's are not made).
    std::unique_ptr<TWorksheetCell> MakeLike(TBaseCellList& aList, int aCol, int aRow) const;

private:
    using Slot = uint32_t;
    size_t Index(int aCol, int aRow) const { return size_t(aRow - 1) * size_t(m_cols) + size_t(aCol - 1); }
    // The length of the CSV field that starts at offset in the source, as
    // the splitting of its line found it.
    qsizetype FieldLength(uint32_t aOffset) const;
    uint32_t LookAt(size_t aIndex) const { return m_lookOf.empty() ? 0 : m_lookOf[aIndex]; }
    void SetLook(size_t aIndex, uint32_t aLook);
    // A new cell of (col, row): its text (empty where not stored) and look.
    TWorksheetCell* NewCell(TBaseCellList& aList, int aCol, int aRow) const;
    // Lays the slots out as rows x cols, keeping every position inside both.
    void Relayout(int aRows, int aCols, size_t aReserve);

    int m_tabIndex;
    int m_sheetIndex;
    TWorksheetCellMaker m_maker;
    std::unique_ptr<plat::WholeFile> m_file;
    QByteArray m_source;
    std::vector<char> m_text;
    std::vector<Slot> m_slots; // row by row
    std::vector<Look> m_looks;
    std::vector<uint32_t> m_lookOf; // per slot; empty while every look is the plain one
    std::vector<uint32_t> m_rowCells; // cells per appended row
    int m_rows = 0;
    int m_cols = 0;
    size_t m_stored = 0;
    int m_lastRow = 0; // of the cells placed
    int m_lastCol = 0;
};
