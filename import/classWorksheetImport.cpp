/*
 * Reads workbooks, comma-separated files and tab-delimited text into a worksheet's cell list, and
 * defines the sheet kinds that start those loads. The first two fill a compact store, which
 * adoptStore either turns into cells at once or leaves with the list for later; tab-delimited text
 * becomes cells right away and goes through takeOver. The list is changed only after the source
 * was read in full, so a load that throws while reading leaves the old cells in place. Sheets also
 * write themselves to JSON together with their cells, so a linked sheet can be restored when its
 * file is gone.
 */
#include "import/classWorksheetImport.h"

#include "import/CSVStringInfo.h"
#include "import/SheetCellStore.h"
#include "foundation/regutils.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/HugePages.h"
#include "platform/workbook/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

int64_t MaxWorksheetCells()
{
    // The cap can be changed in the settings; zero or a negative value falls back to the default,
    // so a cap is always in force.
    const int64_t v = ReadRegInteger(0, QStringLiteral("settings\\Import"), QStringLiteral("MaxWorksheetCells"),
                                     int(DefaultMaxWorksheetCells));
    return v > 0 ? v : DefaultMaxWorksheetCells;
}

QString DecodeTextFile(const QByteArray& bytes)
{
    // A byte order mark decides the encoding and is dropped from the text. Without one, strict
    // UTF-8 is tried before the ANSI code page, because ANSI text with accented letters rarely
    // passes as UTF-8, while UTF-8 read as ANSI would give wrong letters without any error.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    QString text;
    if (DecodeUtf8(bytes, text))
        return text;
    return plat::FromAnsi(bytes);
}

namespace {

// Strict UTF-8 into UTF-16 (Write) or only checked: the end of what was
// written, or nullptr at the first fault.
template <bool Write>
char16_t* utf8ToUtf16(QByteArrayView bytes, char16_t* out)
{
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and the range
    // tests below would fail.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // 32 ASCII bytes at a time (a loop the compiler widens), then eight.
        if (end - p >= 32) {
            uint64_t words[4];
            // Copied with memcpy because p may stand at any address, not just a multiple of eight.
            std::memcpy(words, p, 32);
            // The mask picks the top bit of every byte. If one of the 32 is set, the block holds
            // something other than ASCII and the narrower steps below take over.
            if (!((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull)) {
                if constexpr (Write)
                    for (int k = 0; k < 32; ++k)
                        out[k] = p[k];
                p += 32;
                out += Write ? 32 : 0;
                continue;
            }
        }
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if (!(word & 0x8080808080808080ull)) {
                if constexpr (Write)
                    for (int k = 0; k < 8; ++k)
                        out[k] = p[k];
                p += 8;
                out += Write ? 8 : 0;
                continue;
            }
        }
        // One character at a time, after which the loop tries the wide steps again, so a single
        // accented letter slows down just its own neighbourhood.
        const unsigned c = *p;
        if (c < 0x80) {
            if constexpr (Write)
                *out++ = char16_t(c);
            ++p;
            continue;
        }
        // Lead byte: length and the smallest value it may encode (no overlong forms).
        int n;
        uint32_t cp, min;
        // C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF, so neither
        // is taken as a lead byte. A stray continuation byte (80 to BF) is refused here too.
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07, min = 0x10000;
        else return nullptr;
        // The n bytes after the lead must all be there. E2 82 at the very end has n = 2 but just 2
        // bytes left, so it is refused before p[2] is read.
        if (end - p <= n) return nullptr;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return nullptr;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Catches what the lead byte alone cannot: E0 80 80 is below its minimum of 0x800, F4 90
        // 80 80 is above U+10FFFF, and ED A0 80 would be half of a surrogate pair.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return nullptr;
        if constexpr (Write) {
            // Above U+FFFF two units are written: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            if (cp >= 0x10000) {
                *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                *out++ = char16_t(cp);
            }
        }
        p += n + 1;
    }
    // The checking form has no output, and its out stays null, which would read as a fault. The
    // value 1 only means success and must not be dereferenced.
    return Write ? out : reinterpret_cast<char16_t*>(1);
}

} // namespace

bool DecodeUtf8(QByteArrayView bytes, QString& text)
{
    // Never more UTF-16 units than bytes. Advised for huge pages: first
    // touches of fresh pages cost more than the decoding.
    text = QString(bytes.size(), Qt::Uninitialized);
    plat::AdviseHugePages(text.constData(), size_t(bytes.size()) * sizeof(QChar));
    auto* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* end = utf8ToUtf16<true>(bytes, out);
    // On failure the text is already overwritten and partly uninitialized; the caller must not use
    // it. DecodeTextFile drops it and decodes the bytes anew.
    if (!end)
        return false;
    text.truncate(end - out);
    return true;
}

bool IsStrictUtf8(QByteArrayView bytes)
{
    // Decodes nothing, so a large file can be checked without allocating.
    return utf8ToUtf16<false>(bytes, nullptr) != nullptr;
}

qsizetype DecodeUtf8Into(QByteArrayView bytes, char16_t* out)
{
    // The caller provides room for bytes.size() units, the most that can be written. The result is
    // the number of units, or -1 for invalid UTF-8, in which case part of out may have been
    // written.
    char16_t* end = utf8ToUtf16<true>(bytes, out);
    return end ? end - out : -1;
}

bool IsTextFileUtf8(const QByteArray& bytes)
{
    // A UTF-8 file with a mark also gives false: slices are taken from the first byte on, so the
    // mark would end up in the first value. Such files go through DecodeTextFile.
    return !bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")
           && IsStrictUtf8(bytes);
}

namespace {

QByteArray readWholeFile(const QString& path, plat::WholeFile& file)
{
    QString why;
    // The file object comes from the caller, who decides how long it outlives this call;
    // LoadFromCSV goes on to hand it to the store along with the bytes.
    if (!file.read(path, &why))
        throw plat::EStreamError(QStringLiteral("Unable to read %1: %2").arg(path, why));
    return file.bytes();
}

void checkRectangle(int64_t rows, int64_t cols, const QString& source)
{
    // The whole rectangle counts, empty places included, and exactly the cap is still allowed. The
    // product needs 64 bits: 1,048,576 rows by 16,384 columns is over 17 billion.
    const int64_t cap = MaxWorksheetCells();
    if (rows * cols > cap)
        throw EBaseXLSImportException(
            QStringLiteral("%1 is too large to import: %2 rows by %3 columns is more than %4 cells")
                .arg(source).arg(rows).arg(cols).arg(cap));
}

// Cells read from a source, held until the whole source was read.
struct LoadedCells {
    // Owned here until takeOver, so an exception in the middle of a load frees what was made so
    // far.
    std::vector<std::unique_ptr<TWorksheetCell>> cells;
    int maxRow = 0;
    int maxCol = 0;
    // Room for that many cells, touched only as they arrive.
    void reserve(size_t n) { plat::ReserveHuge(cells, n); }
    TWorksheetCell* add(const TWorksheetCellMaker& cls, int tab, int sheet, int col, int row, const QString& value)
    {
        // Owned from the moment it is made, so a failing push_back cannot leak it.
        std::unique_ptr<TWorksheetCell> c(cls(tab, sheet, col, row, value));
        maxRow = std::max(maxRow, row);
        maxCol = std::max(maxCol, col);
        cells.push_back(std::move(c));
        return cells.back().get();
    }
};

// Replaces the list's cells with the loaded ones, inside one update bracket.
void takeOver(TBaseCellList& list, LoadedCells& loaded)
{
    list.Clear();
    // Room can be reserved only in a TSheetCellList; other lists grow as cells are added.
    if (auto* sheet = dynamic_cast<TSheetCellList*>(&list))
        sheet->Reserve(loaded.cells.size());
    list.BeginUpdate();
    // Each cell is released as it is handed to the list, so the clear below destroys empty
    // pointers and no cell.
    for (auto& c : loaded.cells)
        list.Add(c.release());
    loaded.cells.clear();
    list.EndUpdate(true);
}

} // namespace

namespace {

// Hands a loaded sheet to its list: deferred, or made now when someone
// waits to be told of each cell.
void adoptStore(TBaseCellList& list, std::unique_ptr<TSheetCellStore> store, const TXLSNotifyEvent& onLoadCell,
                const QString& longest)
{
    // Read before the store is moved: within one call the move into the parameter could come
    // before Rows() and Cols() are evaluated.
    const int rows = store->Rows(), cols = store->Cols();
    // Any one of these makes the cells now: a listener for this load, a listener on the list, or
    // deferring switched off.
    if (onLoadCell || list.OnAddCell || !DeferSheetCells()) {
        // Set before Make, so the listener is already in place when the cells are made.
        store->OnMake = onLoadCell;
        std::vector<TWorksheetCell*> cells = store->Make(list);
        store.reset(); // its bytes are not needed by the cells
        list.AdoptSheetCells(std::move(cells), nullptr, rows, cols, longest);
    } else {
        // No cells are passed, just the store they can be made from later, with the extent and the
        // longest value already known.
        list.AdoptSheetCells({}, std::move(store), rows, cols, longest);
    }
}

// UTF-16 units of valid UTF-8: every byte but continuations, and a
// second unit for each four-byte sequence.
qsizetype utf16Length(const char* p, qsizetype n)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = uchar(p[i]);
        // "é" (C3 A9) counts 1 for its lead byte and 0 for the other. F0 9F 98 80 counts 1 here
        // and 1 more on the next line, the two units of a surrogate pair.
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

// Lines end at CR LF, CR or LF; each line's fields become the cells of a
// row. Over UTF-8 bytes (the values stay slices of them) or UTF-16 text
// (the values are kept in the store): line breaks, commas and quotes are
// single units in both, and a UTF-8 sequence never holds an ASCII byte.
template <class Ch>
void loadCsvText(TSheetCellStore& store, const Ch* text, qsizetype n, const QString& aFilename, QString& longest)
{
    const int64_t cap = MaxWorksheetCells();
    // Kept outside the loop so its memory is reused from line to line.
    std::vector<std::pair<const Ch*, qsizetype>> fields;
    int row = 0;
    int64_t maxCols = 0;
    qsizetype longestUnits = 0;
    const Ch* longestAt = nullptr;
    qsizetype longestSize = 0;
    qsizetype start = 0;
    // A line break at the very end adds no row: "a" and LF leave start at 2, which equals n.
    while (start < n) {
        qsizetype end = start;
        // Lines are cut before quotes are looked at, so a line break inside quotes ends the row as
        // well.
        while (end < n && text[end] != Ch('\r') && text[end] != Ch('\n'))
            ++end;
        ++row;
        SplitCsvFields(text + start, end - start, fields);
        // The sheet is as wide as its widest row so far: with 3 rows, the widest having 5 fields,
        // 15 cells are compared with the cap. Testing at every line stops an oversized file before
        // the store grows much further.
        maxCols = std::max<int64_t>(maxCols, int64_t(fields.size()));
        if (int64_t(row) * maxCols > cap) // refused before the cells are made
            checkRectangle(row, maxCols, aFilename);
        for (const auto& [p, len] : fields) {
            // The first of the longest values in entry order, in UTF-16 units.
            if (len > longestUnits) {
                // A value never has more UTF-16 units than bytes, so one that is not longer in
                // bytes cannot win and is not counted. "éé" has 4 bytes but 2 units and does not
                // replace "abc" with 3.
                qsizetype units = len;
                if constexpr (sizeof(Ch) == 1)
                    units = utf16Length(p, len);
                if (units > longestUnits) {
                    longestUnits = units;
                    longestAt = p;
                    longestSize = len;
                }
            }
            const bool tab = std::find(p, p + len, Ch('\t')) != p + len;
            if constexpr (sizeof(Ch) == 1) {
                if (!tab) {
                    // Stored as an offset and a length into the source, without copying.
                    store.AppendSlice(p - text, len);
                    continue;
                }
                // A slice must match the file byte for byte, so a value whose tabs turn into
                // spaces needs its own copy.
                QByteArray v(p, len);
                v.replace('\t', ' ');
                store.AppendText(v);
            } else {
                QString v(reinterpret_cast<const QChar*>(p), len);
                if (tab)
                    v.replace(QLatin1Char('\t'), QLatin1Char(' '));
                store.AppendText(v.toUtf8());
            }
        }
        store.EndRow(int(fields.size()));
        // CR LF is one break: in "a", CR, LF, "b" end moves from 1 to 2 and the next line starts
        // at 3. Without this step an extra row would appear between them.
        if (end < n && text[end] == Ch('\r') && end + 1 < n && text[end + 1] == Ch('\n'))
            ++end;
        start = end + 1;
    }
    // Comes after the last row and before adoptStore asks for the extent.
    store.LayOutRows();
    if (longestAt) {
        if constexpr (sizeof(Ch) == 1)
            longest = QString::fromUtf8(longestAt, longestSize);
        else
            longest = QString(reinterpret_cast<const QChar*>(longestAt), longestSize);
        // The same replacement as in the cells, so this is the text the cell really shows; one
        // character replaces one, so the length stands.
        longest.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
}

} // namespace

bool& DeferSheetCellsSwitch()
{
    // The environment is read once, at the first call. Unset or anything but 0 leaves deferring
    // on. The reference lets a caller change the switch later, which affects loads from then on.
    static bool on = qEnvironmentVariable("QV_DEFER_SHEET_CELLS") != QLatin1String("0");
    return on;
}

void LoadFromCSV(TBaseCellList& aList, const QString& aFilename, int aTabIndex, int aSheetIndex,
                 const TWorksheetCellMaker& aCellClass, const TXLSNotifyEvent& OnLoadCell)
{
    // A missing file is no error: the list keeps the cells it had.
    if (!QFileInfo::exists(aFilename))
        return;
    // On the heap, so that it can move into the store, whose slices point into its bytes.
    auto file = std::make_unique<plat::WholeFile>();
    const QByteArray bytes = readWholeFile(aFilename, *file);
    auto store = std::make_unique<TSheetCellStore>(aTabIndex, aSheetIndex, aCellClass);
    QString longest;
    // Most files are UTF-8 without a mark: the values stay slices of the file.
    if (IsTextFileUtf8(bytes)) {
        // A cell takes at least a byte and a comma; the cap bounds them all.
        store->ReserveAppend(size_t(std::min<int64_t>(bytes.size() / 2 + 1, MaxWorksheetCells())));
        // Set before the fields are appended, as their offsets count from the start of these
        // bytes.
        store->SetSource(std::move(file), bytes);
        loadCsvText(*store, bytes.constData(), bytes.size(), aFilename, longest);
    } else {
        // Other encodings are decoded first, and the store keeps a UTF-8 copy of each value; the
        // file itself is let go when this function returns.
        const QString text = DecodeTextFile(bytes);
        store->ReserveAppend(size_t(std::min<int64_t>(text.size() / 2 + 1, MaxWorksheetCells())));
        loadCsvText(*store, reinterpret_cast<const char16_t*>(text.constData()), text.size(), aFilename, longest);
    }
    adoptStore(aList, std::move(store), OnLoadCell, longest);
}

void LoadFromTabDelim(TBaseCellList& aList, const QString& aTabDelimString, int aTabIndex, int aSheetIndex,
                      const TWorksheetCellMaker& aCellClass, const TXLSNotifyEvent&)
{
    LoadedCells loaded;
    int row = 1, col = 1;
    QString cur;
    for (const QChar ch : aTabDelimString) {
        // A tab or line feed closes a value even when it is empty: "a", two tabs and "b" fill
        // columns 1, 2 and 3, the second with empty text. Quotes have no special meaning here.
        if (ch == QLatin1Char('\t')) {
            loaded.add(aCellClass, aTabIndex, aSheetIndex, col, row, cur);
            cur.clear();
            ++col;
        } else if (ch == QLatin1Char('\n')) {
            loaded.add(aCellClass, aTabIndex, aSheetIndex, col, row, cur);
            cur.clear();
            col = 1;
            ++row;
        } else {
            cur += ch;
        }
    }
    // Text after the last separator still becomes a cell, but a final line feed does not start a
    // row with an empty one.
    if (!cur.isEmpty())
        loaded.add(aCellClass, aTabIndex, aSheetIndex, col, row, cur);
    takeOver(aList, loaded);
}

namespace {

// The cells of a streamed sheet straight into the compact store, each
// value as the sheet shows it. Repeats are kept once: a shared text that
// shows as it is, or a shared text in the same format, and a recent equal
// number in the same format or other text; the rest are kept as they come.
class WorkbookStoreSink : public plat::SheetCellSink {
public:
    WorkbookStoreSink(const plat::Workbook& wb, TSheetCellStore& store, const std::vector<uint32_t>& shared)
        : m_wb(wb), m_store(store), m_shared(shared), m_cap(MaxWorksheetCells()), m_lookOfStyle(wb.m_styles.size(), Unset),
          m_looks(1)
    {
        // Asked once per format instead of once per cell.
        m_asIs.reserve(wb.m_formats.size());
        for (const plat::NumberFormat& f : wb.m_formats)
            m_asIs.push_back(f.showsTextAsIs());
    }

    void cell(const plat::StreamedCell& c) override
    {
        m_maxRow = std::max(m_maxRow, c.row);
        m_maxCol = std::max(m_maxCol, c.col);
        // The extent only grows, so once past the cap no later cell is stored either. The cast
        // comes first so that the product is made in 64 bits.
        if (int64_t(m_maxRow) * m_maxCol > m_cap) // too large: only the extent is still wanted, for the message
            return;
        m_store.Place(c.col, c.row, text(c), lookOf(c.style));
    }

    // Refuses a sheet larger than the cap, with its whole extent.
    void check(const QString& sheetName) const
    {
        // Must be called after the sheet was read: cell() drops cells past the cap without a word,
        // and the refusal happens here.
        checkRectangle(m_maxRow, m_maxCol, QStringLiteral("The sheet \"%1\"").arg(sheetName));
    }
    // Moves the looks out, so no cell may be sent to the sink afterwards.
    std::vector<TSheetCellStore::Look> takeLooks() { return std::move(m_looks); }

private:
    // Marks a style not met yet; 0 will not do, as it is the plain look.
    static constexpr uint32_t Unset = ~uint32_t(0);
    struct Recent {
        uint64_t key = 0;
        uint32_t format = 0;
        // Needed because key 0 with format 0 is a real entry, the number 0 in the first format,
        // and would otherwise match an empty slot.
        bool used = false;
        TSheetCellStore::Kept text;
    };

    TSheetCellStore::Kept text(const plat::StreamedCell& c)
    {
        const auto format = uint32_t(m_wb.style(c.style).numFmt);
        const plat::NumberFormat& fmt = m_wb.numberFormat(c.style);
        // A format index beyond the table made in the constructor is answered by the format
        // itself.
        const bool asIs = format < m_asIs.size() ? bool(m_asIs[format]) : fmt.showsTextAsIs();
        switch (c.kind) {
        case plat::WorkbookCell::Number: {
            uint64_t bits = 0;
            // Compared by bits and not by value, so 0 and -0 stay apart and a NaN matches itself.
            std::memcpy(&bits, &c.number, sizeof bits);
            // The shift by 54 leaves the top ten bits, 0 to 1023, one for each slot of m_numbers;
            // resizing that table means changing the shift too.
            Recent& n = m_numbers[((bits ^ uint64_t(format) * 0xC2B2AE3D27D4EB4FULL) * 0x9E3779B97F4A7C15ULL) >> 54];
            if (!n.used || n.format != format || n.key != bits) {
                // A newcomer takes over the slot. The text it displaces stays in the store for the
                // cells that use it, and is kept again if that number returns.
                n = Recent{bits, format, true, m_store.Keep(fmt.formatNumber(c.number, m_wb.m_date1904).toUtf8())};
            }
            return n.text;
        }
        case plat::WorkbookCell::String:
            // A non-negative str is an index into the shared texts; otherwise the cell brings its
            // own text.
            if (c.str >= 0) {
                if (asIs)
                    return m_store.KeptAt(m_shared[size_t(c.str)]);
                // Both halves fit without overlap: text 5 in format 3 gives 0x0000000500000003.
                // Unlike the slot tables this map forgets nothing, so a pair is formatted once per
                // sheet.
                const uint64_t key = uint64_t(uint32_t(c.str)) << 32 | format;
                auto it = m_formatted.constFind(key);
                if (it == m_formatted.constEnd()) {
                    const QString t = QString::fromUtf8(m_store.Text(m_store.KeptAt(m_shared[size_t(c.str)])));
                    it = m_formatted.insert(key, m_store.Keep(fmt.formatText(t).toUtf8()));
                }
                return it.value();
            }
            if (asIs)
                return other(c.text);
            return other(fmt.formatText(QString::fromUtf8(c.text)).toUtf8());
        case plat::WorkbookCell::Error:
            // Error values skip the number format.
            return c.str >= 0 ? m_store.KeptAt(m_shared[size_t(c.str)]) : other(c.text);
        case plat::WorkbookCell::Boolean:
            return other(c.number != 0 ? QByteArrayView("TRUE") : QByteArrayView("FALSE"));
        case plat::WorkbookCell::Blank:
            break;
        }
        // A blank is placed with empty text, since its style may still give it borders.
        return other(QByteArrayView());
    }

    TSheetCellStore::Kept other(QByteArrayView t)
    {
        const uint64_t h = qHash(t, 0x5EEDu);
        // The mask picks a slot only while the table size is a power of two, here 4096.
        Recent& r = m_others[h & (m_others.size() - 1)];
        // Different texts can share a hash, so the bytes are compared as well before a kept text
        // is reused.
        if (r.used && r.key == h && m_store.Text(r.text) == t)
            return r.text;
        r = Recent{h, 0, true, m_store.Keep(t)};
        return r.text;
    }

    // One look per style the cells use; look 0 is the plain one.
    uint32_t lookOf(uint32_t style)
    {
        if (style >= m_lookOfStyle.size())
            m_lookOfStyle.resize(size_t(style) + 1, Unset);
        // Taken after the resize above, which could move the elements and leave the reference
        // dangling.
        uint32_t& l = m_lookOfStyle[style];
        if (l != Unset)
            return l;
        const plat::CellStyle& st = m_wb.style(style);
        TSheetCellStore::Look look;
        look.Alignment = st.align == plat::HorzAlign::Center ? caCentre : st.align == plat::HorzAlign::Right ? caRight : caLeft;
        look.Borders.Assign(st);
        const TWorksheetCellBorders none;
        auto same = [](const TWorksheetCellBorder& a, const TWorksheetCellBorder& b) {
            return a.Style == b.Style && a.Color == b.Color;
        };
        // Left-aligned with default borders is the plain look, so styles that differ in other ways
        // share entry 0.
        if (look.Alignment == caLeft && same(look.Borders.Left, none.Left) && same(look.Borders.Right, none.Right)
            && same(look.Borders.Top, none.Top) && same(look.Borders.Bottom, none.Bottom)) {
            l = 0;
        } else {
            // The size before the push is the new index; with the plain look already there, the
            // first other look gets 1.
            l = uint32_t(m_looks.size());
            m_looks.push_back(look);
        }
        return l;
    }

    const plat::Workbook& m_wb;
    TSheetCellStore& m_store;
    const std::vector<uint32_t>& m_shared;
    const int64_t m_cap;
    int m_maxRow = 0, m_maxCol = 0;
    std::vector<char> m_asIs; // per format
    std::vector<uint32_t> m_lookOfStyle;
    std::vector<TSheetCellStore::Look> m_looks;
    std::vector<Recent> m_numbers = std::vector<Recent>(1024);
    std::vector<Recent> m_others = std::vector<Recent>(4096);
    QHash<uint64_t, TSheetCellStore::Kept> m_formatted; // (shared text, format) shown otherwise
};

} // namespace

QString LoadFromXLSX(TBaseCellList& aList, const QString& aFilename, int aTabIndex, int aSheetIndex,
                     const TWorksheetCellMaker& aCellClass, const TXLSNotifyEvent& OnLoadCell)
{
    if (!QFileInfo::exists(aFilename))
        return QString();
    std::unique_ptr<plat::WorkbookStream> book = plat::WorkbookStream::open(aFilename);
    const size_t textHint = book->textSizeHint(aSheetIndex); // refuses a sheet the file lacks
    // Sheets count from 1, so sheet 1 is element 0; textSizeHint has already refused an index the
    // file lacks. The name is copied because the book is freed before the return.
    const QString name = book->workbook().m_sheets[size_t(aSheetIndex - 1)].name;
    auto store = std::make_unique<TSheetCellStore>(aTabIndex, aSheetIndex, aCellClass);
    store->ReserveText(textHint);
    // The file's own count is just a hint, and the cap keeps a huge one from reserving too much.
    store->BeginPlacing(std::min<size_t>(book->cellCountHint(aSheetIndex), size_t(MaxWorksheetCells())));
    std::vector<uint32_t> shared;
    std::unique_ptr<WorkbookStoreSink> sink;
    try {
        // The shared texts come first, because the cells refer to them by index. They go straight
        // into the store's bytes, and shared records where each one is.
        book->readTexts(store->TextBytes(), shared);
        sink = std::make_unique<WorkbookStoreSink>(book->workbook(), *store, shared);
        book->readSheet(aSheetIndex, *sink);
    } catch (const plat::WorkbookError& e) {
        // Adds the file name, which the reader's message may not carry.
        throw plat::WorkbookError(QStringLiteral("%1: %2").arg(aFilename, e.Message()));
    }
    // Throws before the list is touched, so an oversized sheet leaves the old cells.
    sink->check(name);
    store->FitToCells();
    store->SetLooks(sink->takeLooks());
    // Frees the workbook before adoptStore may make the cells. The sink still refers to it and
    // must not be used from here on.
    book.reset();
    const QString longest = store->Longest();
    adoptStore(aList, std::move(store), OnLoadCell, longest);
    return name;
}

void TWorksheetCellBorders::Assign(const plat::CellStyle& Src)
{
    auto edge = [](TWorksheetCellBorder& to, const plat::BorderEdge& from) {
        // Converted by number, so both enumerations must keep their values in step.
        to.Style = TWorksheetCellBorderStyle(int(from.line));
        // Red is in the upper byte: 0x336699 becomes 51, 102, 153.
        to.Color = plat::RGB(int(from.rgb >> 16 & 0xFF), int(from.rgb >> 8 & 0xFF), int(from.rgb & 0xFF));
    };
    edge(Left, Src.left);
    edge(Right, Src.right);
    edge(Top, Src.top);
    edge(Bottom, Src.bottom);
}

// ---- sheets ---------------------------------------------------------------------

const TPropClass& TXLSWorksheetoptions::ClassProps()
{
    using T = TXLSWorksheetoptions;
    static const TPropClass c("TXLSWorksheetoptions", nullptr,
                              {xlsprops::Int<T, int>("headerCount", &T::headerCount, &T::SetheaderCount),
                               xlsprops::Int<T, int>("maxHeaderRows", &T::maxHeaderRows, &T::SetmaxHeaderRows),
                               xlsprops::Color<T>("gridLineColor", &T::gridLineColor, &T::SetgridLineColor),
                               xlsprops::Int<T, int>("gridLineWidth", &T::gridLineWidth, &T::SetgridLineWidth)});
    return c;
}

TWorksheetCell* TSheetCellList::Find(int aTabIndex, int aSheet, int aCol, int aRow) const
{
    // Cells adopted from a load are looked up first; the position index answers for the others,
    // and nullptr means there is no cell at that place.
    if (TWorksheetCell* c = AdoptedCell(aTabIndex, aSheet, aCol, aRow))
        return c;
    const auto& index = PositionIndex();
    const auto it = index.find(PosKey{aTabIndex, aSheet, aCol, aRow});
    return it == index.end() ? nullptr : it->second;
}

TBaseWorksheet::TBaseWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent aOnLoadCell,
                               TXLSNotifyEvent aAfterCreateWorksheet, bool aLinkToFile)
    : OnLoadCell(std::move(aOnLoadCell)), AfterCreateWorksheet(std::move(aAfterCreateWorksheet)), m_filename(afilename),
      m_sheetIndex(aSheetIndex), m_tabIndex(aTabindex), m_linkToFile(aLinkToFile),
      m_cells(std::make_unique<TSheetCellList>()), m_options(std::make_unique<TXLSWorksheetoptions>())
{
}

TBaseWorksheet::~TBaseWorksheet() = default;

const TPropClass& TBaseWorksheet::ClassProps()
{
    using T = TBaseWorksheet;
    // Cells and options are not in this table, so asJSON and fromJSON handle them separately.
    static const TPropClass c("TBaseWorksheet", nullptr,
                              {xlsprops::Str("Filename", &T::Filename, &T::SetFilename),
                               xlsprops::Int<T, int>("SheetIndex", &T::SheetIndex, &T::SetSheetIndex),
                               xlsprops::Str("SheetName", &T::SheetName, &T::SetSheetName),
                               xlsprops::Int<T, int>("TabIndex", &T::TabIndex, &T::SetTabIndex),
                               xlsprops::Bool("LinkToFile", &T::LinkToFile, &T::SetLinkToFile)});
    return c;
}

QString TBaseWorksheet::GetFilenameNoPath() const
{
    return QFileInfo(m_filename).fileName();
}

TWorksheetCell* TBaseWorksheet::GetCell(int ACol, int ARow) const
{
    return m_cells->Find(m_tabIndex, m_sheetIndex, ACol, ARow);
}

const TSheetCellStore* TBaseWorksheet::CellStore() const
{
    // Null when the list holds no deferred store, which EditCount takes to mean that cells may
    // have been made.
    return dynamic_cast<const TSheetCellStore*>(m_cells->Deferred());
}

const TSheetCellStore* TBaseWorksheet::LoadedStore() const
{
    return dynamic_cast<const TSheetCellStore*>(m_cells->Loaded());
}

int TBaseWorksheet::EditCount() const
{
    if (CellStore())
        return 0; // no cell was made, none edited
    int n = 0;
    for (int i = 0; i < m_cells->Count(); ++i)
        if (auto* e = dynamic_cast<TEditCell*>(m_cells->GetItem(i)); e && e->Modified())
            ++n;
    return n;
}

void TBaseWorksheet::UndoEdits(const TXLSNotifyEvent& AfterUndoEdits)
{
    // Every edit cell is reverted, changed or not, and the callback runs once at the end even if
    // nothing was different.
    for (int i = 0; i < m_cells->Count(); ++i)
        if (auto* e = dynamic_cast<TEditCell*>(m_cells->GetItem(i)))
            e->Revert();
    if (AfterUndoEdits)
        AfterUndoEdits(this);
}

void TBaseWorksheet::InsertColAt(int aNewColIndex, int aTabIndex)
{
    // NewEditCell makes the cells for the new column, so they can be edited like loaded ones.
    m_cells->InsertColAt(aNewColIndex, aTabIndex, m_sheetIndex, &TBaseWorksheet::NewEditCell);
}

void TBaseWorksheet::InsertRowAt(int, int)
{
    // Rows are not inserted: only columns can be.
}

void TBaseWorksheet::RemoveAll()
{
    m_cells->RemoveWorksheet(m_tabIndex);
}

bool TBaseWorksheet::canUpdateFromFile() const
{
    // Looks at the disk on each call, so the answer can change while the program runs.
    return m_linkToFile && !m_filename.isEmpty() && QFileInfo::exists(m_filename);
}

plat::JsonObject TBaseWorksheet::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    plat::JsonObject opts;
    TRttiObjectStreamer::WritePropsToJson(opts, m_options.get());
    o.add(QStringLiteral("Options"), opts);
    // Written for linked sheets too: fromJSON falls back on these cells when the file can no
    // longer be found.
    o.add(QStringLiteral("Cells"), m_cells->asJSON());
    return o;
}

void TBaseWorksheet::fromJSON(const plat::JsonObject& aJsonValue, bool aLoadCellData)
{
    // Comes first, because canUpdateFromFile below depends on the file name and link flag read
    // here.
    TRttiObjectStreamer::ReadPropsFromJson(aJsonValue, this);
    if (aJsonValue.contains(QStringLiteral("Options")))
        TRttiObjectStreamer::ReadPropsFromJson(JsonObjectMember(aJsonValue, QStringLiteral("Options")), m_options.get());
    // For a linked sheet whose file exists the stored cells are skipped unless asked for, and the
    // current cells stay; loading from the file is left to the caller.
    if (aLoadCellData || !canUpdateFromFile()) {
        m_cells->Clear();
        m_cells->fromJson(JsonObjectMember(aJsonValue, QStringLiteral("Cells")));
    }
}

// ---- kinds ---------------------------------------------------------------------------

TXLWorksheet::TXLWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent aOnLoadCell,
                           TXLSNotifyEvent aAfterCreateWorksheet, bool aLinkToFile)
    : TBaseWorksheet(afilename, aSheetIndex, aTabindex, std::move(aOnLoadCell), std::move(aAfterCreateWorksheet), aLinkToFile)
{
    // Done here and not in the base constructor, which runs before this class is in place. An
    // unlinked sheet starts empty.
    if (aLinkToFile)
        LoadFromFile();
}

void TXLWorksheet::LoadFromFile()
{
    if (!QFileInfo::exists(Filename()))
        return;
    const QString name = LoadFromXLSX(*CellData(), Filename(), TabIndex(), SheetIndex(), EditCells(), OnLoadCell);
    // Set before the callback, so the listener sees the sheet with its name.
    SetSheetName(name);
    if (AfterCreateWorksheet)
        AfterCreateWorksheet(this);
}

TCSVWorksheet::TCSVWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent aOnLoadCell,
                             TXLSNotifyEvent aAfterCreateWorksheet, bool aLinkToFile)
    : TBaseWorksheet(afilename, aSheetIndex, aTabindex, std::move(aOnLoadCell), std::move(aAfterCreateWorksheet), aLinkToFile)
{
    if (aLinkToFile)
        LoadFromFile();
}

void TCSVWorksheet::LoadFromFile()
{
    if (!QFileInfo::exists(Filename()))
        return;
    LoadFromCSV(*CellData(), Filename(), TabIndex(), SheetIndex(), EditCells(), OnLoadCell);
    if (AfterCreateWorksheet)
        AfterCreateWorksheet(this);
}

TTabDelimWorksheet::TTabDelimWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent aOnLoadCell,
                                       TXLSNotifyEvent aAfterCreateWorksheet, bool aLinkToFile)
    : TBaseWorksheet(afilename, aSheetIndex, aTabindex, std::move(aOnLoadCell), std::move(aAfterCreateWorksheet), aLinkToFile)
{
    if (aLinkToFile)
        LoadFromFile();
}

void TTabDelimWorksheet::LoadFromFile()
{
    if (Filename().isEmpty() || !QFileInfo::exists(Filename()))
        return;
    // Lives until the function ends, so its bytes are there while they are decoded.
    plat::WholeFile file;
    LoadFromTabDelim(*CellData(), DecodeTextFile(readWholeFile(Filename(), file)), TabIndex(), SheetIndex(),
                     EditCells(), OnLoadCell);
    if (AfterCreateWorksheet)
        AfterCreateWorksheet(this);
}

QString TTabDelimWorksheet::GetSheetDisplayName() const
{
    // Clipboard data has no file, and a sheet whose file has vanished gets the same fallback name.
    if (!Filename().isEmpty() && QFileInfo::exists(Filename()))
        return GetFilenameNoPath();
    return QStringLiteral("Clipboard.Data");
}

void TTabDelimWorksheet::SetClipboardAsText(const QString& aValue)
{
    m_clipboard = aValue;
    // Replaces all cells of the sheet, edits included. AfterCreateWorksheet is not called on this
    // path, unlike a load from a file.
    LoadFromTabDelim(*CellData(), aValue, TabIndex(), SheetIndex(), EditCells(), OnLoadCell);
}
