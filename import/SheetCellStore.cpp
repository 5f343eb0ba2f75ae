/*
 * Packs a sheet's values into one 32-bit slot per position, row by row, and turns slots back into
 * text or cell objects. A sheet is filled in one of three ways: SetSize then the Put methods,
 * BeginPlacing then Place then FitToCells, or the Append methods with EndRow then LayOutRows. A
 * slice slot holds just its start, and FieldLength scans the source again for the end, so the
 * source has to stay unchanged while slots point into it.
 */
#include "import/SheetCellStore.h"

#include "platform/rtl/HugePages.h"
#include "platform/workbook/Workbook.h"

#include <algorithm>

#include <cstring>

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
    m_lookOf.clear();
    plat::ReserveHuge(m_slots, Count());
    m_slots.assign(Count(), NotStored);
    m_stored = 0;
}

qsizetype TSheetCellStore::FieldLength(uint32_t aOffset) const
{
    // A quoted field's text starts after its quote; any other field after
    // a comma or a line break (or at the start).
    const char* s = m_source.constData();
    const qsizetype n = m_source.size();
    auto lineEnd = [&](qsizetype j) { return j == n || s[j] == '\r' || s[j] == '\n'; };
    qsizetype j = aOffset;
    // Example: in "a"b",c from offset 1 the quote before b is followed by neither a comma nor a
    // line end, so it belongs to the text; the one before the comma ends it, length 3.
    if (aOffset > 0 && s[aOffset - 1] == '"') {
        // To the quote before a comma or the line's end, else the line's end.
        while (!lineEnd(j) && !(s[j] == '"' && (lineEnd(j + 1) || s[j + 1] == ',')))
            ++j;
    } else {
        while (!lineEnd(j) && s[j] != ',')
            ++j;
    }
    return j - aOffset;
}

void TSheetCellStore::SetLook(size_t aIndex, uint32_t aLook)
{
    // Looks take no room until the first one other than 0. From then on zeros are written as well,
    // because Place may replace a cell that had a look.
    if (aLook == 0 && m_lookOf.empty())
        return;
    if (m_lookOf.empty())
        m_lookOf.assign(m_slots.size(), 0);
    m_lookOf[aIndex] = aLook;
}

void TSheetCellStore::PutSlice(int aCol, int aRow, qsizetype aOffset, qsizetype aLength, uint32_t aLook)
{
    // A slice is stored only if a new scan from its start gives the same length. A quoted field of
    // a, line break, b has length 3 but scans as 1, so it is copied into the text store. The
    // offset is tested first, since the top bit is the InText flag and the cast would cut larger
    // values.
    if (aOffset < 0 || aOffset >= qsizetype(InText) || FieldLength(uint32_t(aOffset)) != aLength) {
        PutText(aCol, aRow, QByteArrayView(m_source).sliced(aOffset, aLength), aLook);
        return;
    }
    m_slots[Index(aCol, aRow)] = uint32_t(aOffset);
    SetLook(Index(aCol, aRow), aLook);
    ++m_stored;
}

TSheetCellStore::Kept TSheetCellStore::Keep(QByteArrayView aUtf8)
{
    const size_t at = m_text.size();
    // Counts four bytes of length plus the text. Staying under InText leaves the top bit free for
    // the flag, and an offset below 0x7FFFFFFC with the flag set cannot equal NotStored.
    if (at + 4 + size_t(aUtf8.size()) >= size_t(InText))
        throw EBaseXLSImportException(QStringLiteral("The sheet's texts are too large to import"));
    return Kept{plat::AppendPackedText(m_text, aUtf8) | InText};
}

TSheetCellStore::Kept TSheetCellStore::KeptAt(uint32_t aAt) const
{
    if (aAt >= InText || size_t(aAt) + 4 > m_text.size())
        throw EBaseXLSImportException(QStringLiteral("The sheet's texts are too large to import"));
    return Kept{aAt | InText};
}

QByteArrayView TSheetCellStore::Text(Kept aText) const
{
    // The view points into m_text, so it holds until the store grows and may move its bytes.
    return plat::PackedText(m_text.data(), aText.Offset & ~InText);
}

void TSheetCellStore::ReserveText(size_t aBytes)
{
    // A hint from a file's own sizes: bounded, the text grows past it as needed.
    plat::ReserveHuge(m_text, std::min<size_t>(aBytes, size_t(1) << 28));
}

void TSheetCellStore::Relayout(int aRows, int aCols, size_t aReserve)
{
    const size_t keepRows = size_t(std::min(aRows, m_rows)), keepCols = size_t(std::min(aCols, m_cols));
    const size_t total = size_t(aRows) * size_t(aCols);
    auto lay = [&](std::vector<uint32_t>& v, uint32_t empty, bool lazy) {
        if (lazy && v.empty()) // no cell has a look yet
            return;
        // Going forward works because a row's new start is never later than its old one: from 5
        // columns to 3, row 1 moves from slot 5 to 3. Source and target can overlap, hence
        // memmove.
        if (size_t(aCols) <= size_t(m_cols)) {
            // Narrower or as wide: row by row forward, in place.
            for (size_t r = 0; r < keepRows; ++r)
                std::memmove(v.data() + r * size_t(aCols), v.data() + r * size_t(m_cols), keepCols * sizeof(uint32_t));
            // Cut first, then grow: from 2 x 5 to 4 x 3 the kept rows fill slots 0 to 5, and a
            // single resize would leave old values in slots 6 to 9.
            v.resize(keepRows * size_t(aCols));
            v.resize(total, empty);
            return;
        }
        // Wider rows would overwrite those not yet moved, so they go to a new vector; aReserve
        // lets the caller carry over the room it had reserved.
        std::vector<uint32_t> wide;
        plat::ReserveHuge(wide, std::max(total, aReserve));
        wide.assign(total, empty);
        for (size_t r = 0; r < keepRows; ++r)
            std::memcpy(wide.data() + r * size_t(aCols), v.data() + r * size_t(m_cols), keepCols * sizeof(uint32_t));
        v = std::move(wide);
    };
    lay(m_slots, NotStored, false);
    lay(m_lookOf, 0, true);
    m_rows = aRows;
    m_cols = aCols;
}

void TSheetCellStore::BeginPlacing(size_t aCellsHint)
{
    m_rows = m_cols = 0;
    m_slots.clear();
    m_lookOf.clear();
    m_stored = 0;
    m_lastRow = m_lastCol = 0;
    plat::ReserveHuge(m_slots, aCellsHint);
}

bool TSheetCellStore::Place(int aCol, int aRow, Kept aText, uint32_t aLook)
{
    if (aCol > m_cols) // half as wide again at least: a sheet widening row by row is laid out a few times only
        Relayout(std::max(m_rows, aRow), std::max(aCol, m_cols + m_cols / 2), m_slots.capacity());
    if (aRow > m_rows) {
        m_rows = aRow;
        m_slots.resize(size_t(m_rows) * size_t(m_cols), NotStored);
        if (!m_lookOf.empty())
            m_lookOf.resize(m_slots.size(), 0);
    }
    m_lastRow = std::max(m_lastRow, aRow);
    m_lastCol = std::max(m_lastCol, aCol);
    const size_t i = Index(aCol, aRow);
    const bool fresh = m_slots[i] == NotStored;
    m_slots[i] = aText.Offset;
    SetLook(i, aLook);
    m_stored += fresh;
    return fresh;
}

void TSheetCellStore::FitToCells()
{
    if (m_rows != m_lastRow || m_cols != m_lastCol)
        Relayout(m_lastRow, m_lastCol, 0);
}

QString TSheetCellStore::Longest() const
{
    // UTF-16 units never outnumber UTF-8 bytes: only a text with more
    // bytes than the longest so far can be longer.
    qsizetype best = 0;
    QByteArrayView longest;
    for (const Slot s : m_slots) {
        if (s == NotStored)
            continue;
        const QByteArrayView t = (s & InText) ? plat::PackedText(m_text.data(), s & ~InText)
                                              : QByteArrayView(m_source.constData() + s, FieldLength(s));
        if (t.size() <= best)
            continue;
        // A byte that is not a UTF-8 continuation starts a character and counts one unit; a lead
        // byte from 0xF0 on starts a four-byte character, which takes a surrogate pair, so two.
        qsizetype units = 0;
        for (const char b : t)
            units += (uchar(b) & 0xC0) != 0x80 ? 1 + (uchar(b) >= 0xF0) : 0;
        if (units > best) {
            best = units;
            longest = t;
        }
    }
    return QString::fromUtf8(longest);
}
void TSheetCellStore::PutText(int aCol, int aRow, QByteArrayView aUtf8, uint32_t aLook)
{
    PutKept(aCol, aRow, Keep(aUtf8), aLook);
}

void TSheetCellStore::PutKept(int aCol, int aRow, Kept aText, uint32_t aLook)
{
    m_slots[Index(aCol, aRow)] = aText.Offset;
    SetLook(Index(aCol, aRow), aLook);
    // Counts without looking at the slot, so a position may be put once; Make compares the count
    // with Count() to see whether empty positions are left.
    ++m_stored;
}

void TSheetCellStore::ReserveAppend(size_t aCells)
{
    // Plain pages: the reservation is a bound far above what a file fills,
    // and huge pages would keep a whole 2 MB page for its last slots
    // (memory the load adds is held to twice the file).
    m_slots.reserve(aCells);
}

void TSheetCellStore::AppendSlice(qsizetype aOffset, qsizetype aLength)
{
    if (aOffset < 0 || aOffset >= qsizetype(InText) || FieldLength(uint32_t(aOffset)) != aLength) {
        AppendText(QByteArrayView(m_source).sliced(aOffset, aLength));
        return;
    }
    // Not a sheet position yet: slots pile up without gaps, and LayOutRows needs the counts given
    // to EndRow to find where a row starts.
    m_slots.push_back(uint32_t(aOffset));
}

void TSheetCellStore::AppendText(QByteArrayView aUtf8)
{
    m_slots.push_back(Keep(aUtf8).Offset);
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
    m_rows = rows;
    m_cols = cols;
    if (m_stored == total) { // every row as wide as the widest: in place already
        m_rowCells = {};
        return;
    }
    std::vector<Slot> dense = std::move(m_slots);
    m_slots = std::vector<Slot>();
    plat::ReserveHuge(m_slots, total);
    m_slots.assign(total, NotStored);
    // Example: rows of 3, 0 and 2 cells make a 3 x 3 sheet, and dense[3] and dense[4] go to slots
    // 6 and 7. The row counts must add up to the appended cells, as from just runs on.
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
    const Slot s = m_slots[Index(aCol, aRow)];
    if (s == NotStored)
        return {};
    if (s & InText)
        return plat::PackedText(m_text.data(), s & ~InText);
    return QByteArrayView(m_source.constData() + s, FieldLength(s));
}

TWorksheetCell* TSheetCellStore::NewCell(TBaseCellList& aList, int aCol, int aRow) const
{
    const size_t i = Index(aCol, aRow);
    const bool stored = m_slots[i] != NotStored;
    TWorksheetCell* c = m_maker(m_tabIndex, m_sheetIndex, aCol, aRow, stored ? Value(aCol, aRow) : QString());
    c->SetParentList(&aList);
    // A look number beyond the table is treated as the plain look.
    if (const uint32_t look = stored ? LookAt(i) : 0; look > 0 && look < m_looks.size()) {
        c->SetAlignment(m_looks[look].Alignment);
        c->Borders().Assign(m_looks[look].Borders);
    }
    return c;
}

std::unique_ptr<TWorksheetCell> TSheetCellStore::MakeLike(TBaseCellList& aList, int aCol, int aRow) const
{
    if (aCol < 1 || aRow < 1 || aCol > m_cols || aRow > m_rows)
        return nullptr;
    return std::unique_ptr<TWorksheetCell>(NewCell(aList, aCol, aRow));
}

std::vector<TWorksheetCell*> TSheetCellStore::Make(TBaseCellList& aList)
{
    const size_t rows = size_t(m_rows), cols = size_t(m_cols);
    std::vector<TWorksheetCell*> cells(Count(), nullptr);
    int sequence = 0;
    auto make = [&](int col, int row) {
        TWorksheetCell* c = NewCell(aList, col, row);
        // Result order and entry order differ: in a 2 x 2 sheet with just column 2, row 2 empty,
        // the cell at column 1, row 2 is third in sequence but lands at index 1. It is entered
        // before OnMake runs, so the cleanup below also reaches it if the handler throws.
        cells[size_t(col - 1) * rows + size_t(row - 1)] = c;
        c->SetSequence(++sequence);
        if (OnMake)
            OnMake(c);
    };
    try {
        // Stored cells in their entry order, then the rest column by column.
        for (size_t r = 1; r <= rows; ++r)
            for (size_t c = 1; c <= cols; ++c)
                if (m_slots[Index(int(c), int(r))] != NotStored)
                    make(int(c), int(r));
        if (m_stored < Count())
            for (size_t c = 1; c <= cols; ++c)
                for (size_t r = 1; r <= rows; ++r)
                    if (m_slots[Index(int(c), int(r))] == NotStored)
                        make(int(c), int(r));
    } catch (...) {
        for (TWorksheetCell* c : cells)
            delete c;
        throw;
    }
    return cells;
}
