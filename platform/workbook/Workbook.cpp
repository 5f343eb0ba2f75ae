/*
 * Opens an XLS or XLSX file as an in-memory Workbook and answers lookups on it. The path goes from
 * reading the file to choosing a reader by signature, then to filling in a default style and
 * format if the reader stored none. Style and format lookups depend on those defaults, because a
 * bad index falls back to entry 0. A sheet's cells must go through finish before rowCells is used,
 * since it builds the sorted row index that rowCells searches.
 */
#include "platform/workbook/Workbook.h"

#include "platform/workbook/NumberFormat.h"
#include "platform/rtl/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plat {

WorkbookFormat DetectWorkbookFormat(const QByteArray& head)
{
    // Other zip archives can start the same way, so a match only selects the reader and does not
    // prove that the file is a workbook.
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return WorkbookFormat::Xlsx;
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return WorkbookFormat::Xls;
    return WorkbookFormat::Unknown;
}

uint32_t DefaultPaletteColor(int index)
{
    // Entries 8 to 15 repeat 0 to 7, so index 10 gives 0xFF0000 just as index 2 does.
    static const uint32_t palette[64] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    if (index >= 0 && index < 64)
        return palette[index];
    return 0x000000; // system colours: window text and friends are black
}

void WorkbookSheet::finish()
{
    const auto less = [](const WorkbookCell& a, const WorkbookCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    // Readers append in file order, nearly always sorted already; a stable
    // sort keeps the last write of a position last, and that one wins.
    if (!std::is_sorted(cells.begin(), cells.end(), less))
        std::stable_sort(cells.begin(), cells.end(), less);
    // Compacts in place: out never passes i, so no unread cell is overwritten. Cells at (1,1),
    // (1,1), (1,2) leave two, the second replacing the first.
    size_t out = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (out > 0 && cells[out - 1].row == cells[i].row && cells[out - 1].col == cells[i].col)
            cells[out - 1] = cells[i];
        else
            cells[out++] = cells[i];
    }
    cells.resize(out); // the unused reserve was never touched and costs no memory
    rows.clear();
    rowCount = 0;
    colCount = 0;
    // Must follow the compaction, as the stored indexes refer to final positions. Cells in rows 1,
    // 1, 3 give the entries (1,0) and (3,2).
    for (size_t i = 0; i < cells.size(); ++i) {
        if (rows.empty() || rows.back().first != cells[i].row)
            rows.emplace_back(cells[i].row, uint32_t(i));
        colCount = std::max(colCount, cells[i].col);
    }
    if (!cells.empty())
        rowCount = cells.back().row;
}

void WorkbookSheet::reserveCells(size_t upTo)
{
    // The cap of 8,388,608 cells bounds what an inflated count can reserve; it does not limit how
    // many cells the vector may hold.
    ReserveHuge(cells, std::min<size_t>(upTo, size_t(1) << 23));
}

void Workbook::reserveTexts(size_t more)
{
    ReserveHuge(m_texts, m_texts.size() + std::min<size_t>(more, size_t(1) << 23));
}

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    WholeFile file;
    QString why;
    if (!file.read(path, &why))
        throw WorkbookError(QStringLiteral("Unable to read %1: %2").arg(path, why));
    // fromBytes does not know the path, so its errors get it prefixed here. Other exception types
    // pass through unchanged.
    try {
        return fromBytes(file.bytes());
    } catch (const WorkbookError& e) {
        throw WorkbookError(QStringLiteral("%1: %2").arg(path, e.Message()));
    }
}

std::unique_ptr<Workbook> Workbook::fromBytes(const QByteArray& bytes)
{
    auto wb = std::make_unique<Workbook>();
    switch (DetectWorkbookFormat(bytes)) {
    case WorkbookFormat::Xlsx:
        wb->m_format = WorkbookFormat::Xlsx;
        ReadXlsx(bytes, *wb);
        break;
    case WorkbookFormat::Xls:
        wb->m_format = WorkbookFormat::Xls;
        ReadXls(bytes, *wb);
        break;
    case WorkbookFormat::Unknown:
        throw WorkbookError(QStringLiteral("The file is not an Excel workbook (XLS or XLSX)"));
    }
    if (wb->m_sheets.empty())
        throw WorkbookError(QStringLiteral("The workbook holds no worksheet"));
    // style and numberFormat return entry 0 for a bad index, so both lists need at least one
    // entry.
    if (wb->m_styles.empty())
        wb->m_styles.emplace_back();
    if (wb->m_formats.empty())
        wb->m_formats.emplace_back();
    return wb;
}

const WorkbookSheet& Workbook::sheet() const
{
    // Unchecked: relies on fromBytes refusing a workbook without sheets and on setActiveSheet
    // refusing numbers out of range.
    return m_sheets[size_t(m_active)];
}

void Workbook::setActiveSheet(int sheet1)
{
    if (sheet1 < 1 || sheet1 > sheetCount())
        throw WorkbookError(QStringLiteral("The workbook has no sheet %1 (it has %2)").arg(sheet1).arg(sheetCount()));
    m_active = sheet1 - 1;
}

std::pair<const WorkbookCell*, const WorkbookCell*> Workbook::rowCells(int row) const
{
    const WorkbookSheet& s = sheet();
    const auto it = std::lower_bound(s.rows.begin(), s.rows.end(), row,
                                     [](const std::pair<int, uint32_t>& r, int v) { return r.first < v; });
    if (it == s.rows.end() || it->first != row)
        return {nullptr, nullptr};
    // A row ends where the next stored row begins. With entries (1,0) and (3,2) and five cells,
    // row 1 spans cells 0 to 1 and row 3 spans 2 to 4; row 2 gives the null pair.
    const size_t end = (it + 1 == s.rows.end()) ? s.cells.size() : (it + 1)->second;
    return {s.cells.data() + it->second, s.cells.data() + end};
}

const CellStyle& Workbook::style(uint32_t index) const
{
    return index < m_styles.size() ? m_styles[index] : m_styles[0];
}

const NumberFormat& Workbook::numberFormat(uint32_t styleIndex) const
{
    const CellStyle& st = style(styleIndex);
    return st.numFmt >= 0 && size_t(st.numFmt) < m_formats.size() ? m_formats[size_t(st.numFmt)] : m_formats[0];
}

uint32_t AppendPackedText(std::vector<char>& bytes, QByteArrayView utf8)
{
    // Offsets are 32-bit. The check comes before the inserts, so a refused text leaves the buffer
    // unchanged.
    if (bytes.size() + 4 + size_t(utf8.size()) > size_t(UINT32_MAX))
        throw WorkbookError(QStringLiteral("The workbook's texts are too large to read"));
    const auto at = uint32_t(bytes.size());
    const auto length = uint32_t(utf8.size());
    const char* l = reinterpret_cast<const char*>(&length);
    bytes.insert(bytes.end(), l, l + 4);
    bytes.insert(bytes.end(), utf8.data(), utf8.data() + utf8.size());
    return at;
}

QByteArrayView PackedText(const char* bytes, uint32_t at)
{
    uint32_t length;
    // Copied with memcpy because a length may start at an unaligned offset: after "ab" at 0, the
    // next one starts at 6.
    std::memcpy(&length, bytes + at, 4);
    // The view points into the buffer, so an append that reallocates it leaves the view dangling.
    return QByteArrayView(bytes + at + 4, qsizetype(length));
}

QString Workbook::displayText(const WorkbookCell& c) const
{
    const NumberFormat& fmt = numberFormat(c.style);
    const std::vector<QString>& texts = m_texts;
    // Only numbers and strings go through the cell's format. A string with a bad index is
    // formatted as empty text, an error with one shows #N/A.
    switch (c.kind) {
    case WorkbookCell::Blank: return QString();
    case WorkbookCell::Number: return fmt.formatNumber(c.number, m_date1904);
    case WorkbookCell::Boolean: return c.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case WorkbookCell::String:
        return fmt.formatText(c.str >= 0 && size_t(c.str) < texts.size() ? texts[size_t(c.str)] : QString());
    case WorkbookCell::Error:
        return c.str >= 0 && size_t(c.str) < texts.size() ? texts[size_t(c.str)] : QStringLiteral("#N/A");
    }
    return QString();
}

} // namespace plat
