#include "import/SheetCellStore.h"

#include "platform/rtl/HugePages.h"

TSheetCellStore::TSheetCellStore(int aTabIndex, int aSheetIndex, TWorksheetCellMaker aMaker)
    : m_tabIndex(aTabIndex), m_sheetIndex(aSheetIndex), m_maker(std::move(aMaker)), m_looks(1)
{
}

TSheetCellStore::~TSheetCellStore() = default;

void TSheetCellStore::SetSource(std::unique_ptr<plat::WholeFile> aFile, QByteArray aBytes)
{
    m_file = std::move(aFile);
    m_source = std::move(aBytes);
}

void TSheetCellStore::SetSize(int aRows, int aCols)
{
    m_rows = std::max(0, aRows);
    m_cols = std::max(0, aCols);
    m_slots.clear();
    plat::ReserveHuge(m_slots, Count());
    m_slots.resize(Count());
    m_stored = 0;
}

void TSheetCellStore::PutSlice(int aCol, int aRow, qsizetype aOffset, qsizetype aLength, uint32_t aLook)
{
    // Offsets with the top bit set name the text store.
    if (aOffset < 0 || aLength < 0 || aOffset + aLength >= qsizetype(InText)) {
        PutText(aCol, aRow, QByteArrayView(m_source).sliced(aOffset, aLength), aLook);
        return;
    }
    Slot& s = At(aCol, aRow);
    s = {uint32_t(aOffset), uint32_t(aLength), aLook};
    ++m_stored;
}

TSheetCellStore::Kept TSheetCellStore::Keep(QByteArrayView aUtf8)
{
    if (m_text.size() + aUtf8.size() >= qsizetype(InText))
        throw EBaseXLSImportException(QStringLiteral("The sheet's texts are too large to import"));
    const Kept k{uint32_t(m_text.size()) | InText, uint32_t(aUtf8.size())};
    m_text.append(aUtf8.data(), aUtf8.size());
    return k;
}

void TSheetCellStore::PutText(int aCol, int aRow, QByteArrayView aUtf8, uint32_t aLook)
{
    PutKept(aCol, aRow, Keep(aUtf8), aLook);
}

void TSheetCellStore::PutKept(int aCol, int aRow, Kept aText, uint32_t aLook)
{
    At(aCol, aRow) = {aText.Offset, aText.Length, aLook};
    ++m_stored;
}

void TSheetCellStore::ReserveAppend(size_t aCells)
{
    plat::ReserveHuge(m_slots, aCells);
}

void TSheetCellStore::AppendSlice(qsizetype aOffset, qsizetype aLength)
{
    if (aOffset < 0 || aLength < 0 || aOffset + aLength >= qsizetype(InText)) {
        AppendText(QByteArrayView(m_source).sliced(aOffset, aLength));
        return;
    }
    m_slots.push_back({uint32_t(aOffset), uint32_t(aLength), 0});
}

void TSheetCellStore::AppendText(QByteArrayView aUtf8)
{
    const Kept k = Keep(aUtf8);
    m_slots.push_back({k.Offset, k.Length, 0});
}

void TSheetCellStore::LayOutRows()
{
    int rows = 0, cols = 0;
    for (size_t r = 0; r < m_rowCells.size(); ++r)
        if (m_rowCells[r] > 0) {
            rows = int(r) + 1;
            cols = std::max(cols, int(m_rowCells[r]));
        }
    m_stored = m_slots.size();
    const size_t total = size_t(rows) * size_t(cols);
    std::vector<Slot> dense = std::move(m_slots);
    m_slots = std::vector<Slot>();
    m_rows = rows;
    m_cols = cols;
    if (m_stored == total) { // every row as wide as the widest: in place already
        m_slots = std::move(dense);
        m_rowCells = {};
        return;
    }
    plat::ReserveHuge(m_slots, total);
    m_slots.resize(total);
    size_t from = 0;
    for (size_t r = 0; r < size_t(rows); ++r)
        for (uint32_t c = 0; c < m_rowCells[r]; ++c)
            m_slots[r * size_t(cols) + c] = dense[from++];
    m_rowCells = {};
}

QByteArrayView TSheetCellStore::Utf8(int aCol, int aRow) const
{
    if (aCol < 1 || aRow < 1 || aCol > m_cols || aRow > m_rows)
        return {};
    const Slot& s = At(aCol, aRow);
    if (s.Look == NotStored || s.Length == 0)
        return {};
    if (s.Offset & InText)
        return QByteArrayView(m_text.constData() + (s.Offset & ~InText), s.Length);
    return QByteArrayView(m_source.constData() + s.Offset, s.Length);
}

std::vector<TWorksheetCell*> TSheetCellStore::Make(TBaseCellList& aList)
{
    const size_t rows = size_t(m_rows), cols = size_t(m_cols);
    std::vector<TWorksheetCell*> cells(Count(), nullptr);
    int sequence = 0;
    auto make = [&](int col, int row, const QString& value, const Look* look) {
        TWorksheetCell* c = m_maker(m_tabIndex, m_sheetIndex, col, row, value);
        cells[size_t(col - 1) * rows + size_t(row - 1)] = c;
        c->SetSequence(++sequence);
        c->SetParentList(&aList);
        if (look) {
            c->SetAlignment(look->Alignment);
            c->Borders().Assign(look->Borders);
        }
        if (OnMake)
            OnMake(c);
    };
    try {
        // Stored cells in their entry order, then the rest column by column.
        for (size_t r = 1; r <= rows; ++r)
            for (size_t c = 1; c <= cols; ++c) {
                const Slot& s = At(int(c), int(r));
                if (s.Look != NotStored)
                    make(int(c), int(r), Value(int(c), int(r)), s.Look < m_looks.size() ? &m_looks[s.Look] : nullptr);
            }
        if (m_stored < Count())
            for (size_t c = 1; c <= cols; ++c)
                for (size_t r = 1; r <= rows; ++r)
                    if (At(int(c), int(r)).Look == NotStored)
                        make(int(c), int(r), QString(), nullptr);
    } catch (...) {
        for (TWorksheetCell* c : cells)
            delete c;
        throw;
    }
    return cells;
}
