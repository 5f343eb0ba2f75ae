// XLS: the "Workbook" stream of the OLE2 compound file (through libgsf) and
// its BIFF8 records. Every length is checked against the record it lies in.
// libgsf is opened with the first XLS file, not linked: it brings GIO and
// libxml2, which every program start would otherwise load.
#include "platform/dynlib/SystemLibrary.h"
#include "platform/workbook/NumberFormat.h"
#include "platform/workbook/Workbook.h"

#include <QHash>
#include <cstring>

// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>
#pragma pop_macro("signals")

namespace plat {

namespace {

// A workbook stream larger than this is refused rather than read into memory.
constexpr gsf_off_t MaxStreamBytes = gsf_off_t(1) << 30;

// BIFF numbers are little-endian and need not be aligned, so they are put together byte by byte.
// Neither this nor u32 and f64 checks a length: the caller must already have shown that the bytes
// lie inside the record.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift. Left as an int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
double f64(const uint8_t* p)
{
    uint64_t bits = 0;
    // Starting from byte 7, the most significant one, makes the result independent of the host's
    // byte order.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Unpacks a number squeezed into 32 bits. Bit 1 chooses between a 30-bit integer and the top 30
// bits of a double, and bit 0 asks for a division by 100. For example 0xC0E7 has both bits set:
// shifted right by 2 it is 12345, so the value is 123.45. With both clear, 0x3FF00000 is the upper
// half of the double 1.0.
double rkValue(uint32_t rk)
{
    double v;
    if (rk & 2) {
        // The shift is done on a signed value so that negative integers keep their sign:
        // 0xFFFFFFFE gives -1.
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// Throws and never returns, so callers can go straight on to the reads that their check protects.
[[noreturn]] void damaged(const char* what)
{
    throw WorkbookError(QStringLiteral("The workbook is damaged (%1)").arg(QLatin1String(what)));
}

// Reads across a record and its CONTINUE records. A string's characters
// that run into the next record carry a fresh flags byte there.
class ContinuedReader {
public:
    // Only the pointer and length are kept, so the bytes must outlive the reader. Segments must be
    // added in stream order and before reading reaches the end of the last one.
    void add(const uint8_t* p, size_t n) { m_segs.push_back({p, n}); }
    // Not a plain query: it steps over used-up and empty segments, which is why byte() and skip()
    // can index the current segment once it has returned false. It takes no flags byte, so
    // string() must not call it between characters.
    bool atEnd()
    {
        while (m_seg < m_segs.size() && m_off >= m_segs[m_seg].second) {
            ++m_seg;
            m_off = 0;
        }
        return m_seg >= m_segs.size();
    }
    uint8_t byte()
    {
        if (atEnd())
            damaged("a text runs past its record");
        return m_segs[m_seg].first[m_off++];
    }
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the two sides of | are evaluated. Going through byte() lets a number straddle two records.
    uint16_t word() { const uint8_t a = byte(); return uint16_t(a | byte() << 8); }
    uint32_t dword() { const uint16_t a = word(); return uint32_t(a) | uint32_t(word()) << 16; }
    void skip(uint64_t n)
    {
        // Crosses record borders without expecting a flags byte, since only character data repeats
        // one. A count larger than what is left ends in an error, not in a read past the segments.
        while (n > 0) {
            if (atEnd())
                damaged("a text runs past its record");
            const size_t take = size_t(std::min<uint64_t>(n, m_segs[m_seg].second - m_off));
            m_off += take;
            n -= take;
        }
    }
    // An XLUnicodeRichExtendedString (or a plain one when rich is false).
    QString string(uint32_t cch, bool withExtras)
    {
        // Bit 0 tells 16-bit characters from 8-bit ones. Bits 3 and 2 announce formatting runs and
        // an extension block, whose sizes stand before the characters while their data stands
        // after them.
        const uint8_t flags = byte();
        bool high = flags & 1;
        uint16_t runs = 0;
        uint32_t ext = 0;
        if (withExtras && (flags & 8))
            runs = word();
        if (withExtras && (flags & 4))
            ext = dword();
        QString s;
        s.reserve(int(std::min<uint32_t>(cch, 1u << 16)));
        while (cch > 0) {
            // Needed apart from the border test below: an empty continuation makes the loop go
            // round again, possibly with no segment left.
            if (m_seg >= m_segs.size())
                damaged("a text runs past its record");
            if (m_off >= m_segs[m_seg].second) {
                // characters continued in the next record, which opens with their flags byte
                ++m_seg;
                m_off = 0;
                if (m_seg >= m_segs.size())
                    damaged("a text runs past its record");
                if (m_segs[m_seg].second == 0)
                    continue;
                // The width can change in the middle of a string: the first part may hold one byte
                // per character and the rest two, so the flag is read anew for this segment.
                high = m_segs[m_seg].first[m_off++] & 1;
                continue;
            }
            const uint8_t* p = m_segs[m_seg].first + m_off;
            const size_t left = m_segs[m_seg].second - m_off;
            // Takes as many whole characters as this segment holds. With 5 bytes left and 16-bit
            // characters that is 2; the odd byte then makes the next round find 0 characters and
            // report damage.
            const size_t chars = std::min<size_t>(cch, high ? left / 2 : left);
            if (chars == 0)
                damaged("a text character is split between records");
            for (size_t i = 0; i < chars; ++i)
                s += QChar(char16_t(high ? u16(p + 2 * i) : p[i]));
            m_off += high ? chars * 2 : chars;
            cch -= uint32_t(chars);
        }
        // Each formatting run takes 4 bytes. Runs and extension are not used, but must be stepped
        // over so that the next string of a shared table starts at the right byte.
        skip(uint64_t(runs) * 4);
        skip(ext);
        return s;
    }

private:
    std::vector<std::pair<const uint8_t*, size_t>> m_segs;
    size_t m_seg = 0;
    size_t m_off = 0;
};

// A short record string: count, flags byte, characters.
QString recordString(const uint8_t* p, size_t n, size_t at, bool countIsByte)
{
    ContinuedReader r;
    // Guards the subtraction below, which would wrap round to a huge length. When at equals n the
    // reader is merely empty, and reading the count reports the damage.
    if (at > n)
        damaged("a text lies outside its record");
    r.add(p + at, n - at);
    const uint32_t cch = countIsByte ? r.byte() : r.word();
    return r.string(cch, false);
}

// Turns a BIFF error code into the text shown in the cell. Codes not listed come out as #N/A, so
// the result is never null.
const char* errorText(uint8_t code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
    }
}

// Size of the BIFF8 grid. addCell compares zero-based positions with these limits, so 65535 and
// 255 are the last ones accepted.
constexpr int MaxRows = 65536;
constexpr int MaxCols = 256;

} // namespace

// Walks the records once, then builds styles and sheets. The stream opens with a globals substream
// (sheet names, formats, XFs, palette, shared strings), followed by one substream per sheet.
// Formats and colours are resolved only after the walk, so the order of their records does not
// matter; shared strings are looked up at once and must come before the cells that use them.
// Damage is thrown as WorkbookError, possibly with wb partly filled.
void ReadBiff8(const QByteArray& streamBytes, Workbook& wb)
{
    const auto* data = reinterpret_cast<const uint8_t*>(streamBytes.constData());
    const size_t size = size_t(streamBytes.size());
    // The raw fields of an XF record, held back until the walk has seen every format and the
    // palette. The two border words pack line styles and colour numbers together.
    struct Xf {
        uint16_t fmt = 0;
        uint8_t align = 0;
        uint32_t border1 = 0, border2 = 0;
    };
    std::vector<Xf> xfs;
    QHash<int, QString> formats;
    // Starts as the default colours, so a workbook without a PALETTE record still resolves its
    // colour numbers.
    uint32_t palette[64];
    for (int i = 0; i < 64; ++i)
        palette[i] = DefaultPaletteColor(i);
    std::vector<QString> sheetNames;
    std::vector<uint32_t> sst;
    size_t sstBase = 0;
    bool sstRead = false;

    int depth = 0;       // substream nesting (charts inside sheets)
    int sheetOrdinal = -1; // -1: the globals substream
    bool seenGlobals = false;
    std::vector<WorkbookSheet> sheets;
    // The worksheet now being filled, or null in the globals and in sheets of another kind;
    // addCell then drops the cell. It points into sheets, so it must be set again whenever that
    // vector grows.
    WorkbookSheet* cur = nullptr;
    // Serves only as a flag that a formula awaits its text. The cell itself is reached through
    // pendingIndex, because the pointer would dangle once cells grows.
    WorkbookCell* pendingFormula = nullptr;
    size_t pendingIndex = 0;

    auto addCell = [&](int row0, int col0, uint32_t xf, WorkbookCell::Kind kind, double num, int32_t str) -> WorkbookCell* {
        if (!cur)
            return nullptr;
        if (row0 < 0 || row0 >= MaxRows || col0 < 0 || col0 >= MaxCols)
            damaged("a cell lies outside the sheet");
        // Positions are zero-based in the file and one-based in the Workbook: the record for row
        // 0, column 0 becomes row 1, column 1.
        WorkbookCell c;
        c.row = row0 + 1;
        c.col = col0 + 1;
        c.kind = kind;
        c.style = xf;
        c.number = num;
        c.str = str;
        cur->cells.push_back(c);
        return &cur->cells.back();
    };
    auto addText = [&](const QString& s) {
        wb.m_texts.push_back(s);
        return int32_t(wb.m_texts.size() - 1);
    };

    // The CONTINUE records after the one at `from` join its data.
    auto addContinues = [&](ContinuedReader& r, size_t from) {
        // Works on its own copy of the position. The main loop still meets these CONTINUE records
        // afterwards and passes over them in its default case.
        while (from + 4 <= size && u16(data + from) == 0x003C) {
            const uint16_t l2 = u16(data + from + 2);
            if (from + 4 + l2 > size)
                damaged("a record runs past the end of the stream");
            r.add(data + from + 4, l2);
            from += 4 + size_t(l2);
        }
    };

    size_t pos = 0;
    while (pos + 4 <= size) {
        const uint16_t type = u16(data + pos);
        const uint16_t len = u16(data + pos + 2);
        const uint8_t* rec = data + pos + 4;
        // Checked before any case runs, so a case needs only to compare its offsets with len.
        if (pos + 4 + len > size)
            damaged("a record runs past the end of the stream");
        const size_t next = pos + 4 + len;
        auto need = [&](size_t n) {
            if (len < n)
                damaged("a record is shorter than its kind");
        };
        // A formula's text result follows it, possibly after its shared,
        // array or table formula record.
        if (type != 0x0207 && type != 0x003C && type != 0x04BC && type != 0x0221 && type != 0x0236)
            pendingFormula = nullptr;
        switch (type) {
        case 0x0809: { // BOF
            need(4);
            const uint16_t vers = u16(rec), dt = u16(rec + 2);
            // The very first BOF has to open a BIFF8 globals substream; version or type other than
            // that is refused before any record is interpreted.
            if (!seenGlobals) {
                if (vers != 0x0600 || dt != 0x0005)
                    throw WorkbookError(QStringLiteral("Only Excel 97 and later workbooks (BIFF8) can be read"));
                seenGlobals = true;
                depth = 1;
                break;
            }
            ++depth;
            // Depth 1 means a new top-level substream; a deeper BOF, such as a chart inside a
            // sheet, leaves the sheet count alone. An entry is added for sheets of every type, so
            // that position i in sheets keeps matching the i-th BOUNDSHEET name.
            if (depth == 1) {
                ++sheetOrdinal;
                sheets.emplace_back();
                cur = (dt == 0x0010) ? &sheets.back() : nullptr;
                // Room is set aside only when more than 1 MiB of stream remains. With 5 MiB left
                // that is 524288 cells.
                if (cur && size - pos > (size_t(1) << 20)) // a cell record takes at least 10 bytes
                    cur->reserveCells((size - pos) / 10);
            }
            break;
        }
        case 0x000A: // EOF
            // The depth test keeps a surplus EOF from driving the count below zero.
            if (depth > 0 && --depth == 0)
                cur = nullptr;
            break;
        case 0x0085: // BOUNDSHEET
            if (sheetOrdinal < 0 && depth == 1) {
                need(8);
                // The name follows 6 bytes of other fields and has a one-byte character count,
                // unlike the strings in FORMAT and LABEL.
                sheetNames.push_back(recordString(rec, len, 6, true));
            }
            break;
        case 0x0022: // DATEMODE
            need(2);
            if (sheetOrdinal < 0)
                wb.m_date1904 = u16(rec) == 1;
            break;
        case 0x041E: // FORMAT
            need(2);
            if (sheetOrdinal < 0)
                formats.insert(u16(rec), recordString(rec, len, 2, false));
            break;
        case 0x00E0: { // XF
            need(18);
            if (sheetOrdinal < 0) {
                Xf x;
                x.fmt = u16(rec + 2);
                // The low three bits hold the horizontal alignment, 0 to 7, in the numbering that
                // HorzAlign is cast from below.
                x.align = rec[6] & 7;
                x.border1 = u32(rec + 10);
                x.border2 = u32(rec + 14);
                xfs.push_back(x);
            }
            break;
        }
        case 0x0092: { // PALETTE
            need(2);
            const uint16_t n = u16(rec);
            if (size_t(2) + size_t(n) * 4 > len)
                damaged("the palette is longer than its record");
            // The record replaces colour numbers 8 to 63; the first 8 stay as they are. Each entry
            // is red, green, blue and an unused byte, and entries past the 56th are ignored to
            // stay inside the array.
            for (int i = 0; i < n && i < 56; ++i)
                palette[8 + i] = uint32_t(rec[2 + 4 * i]) << 16 | uint32_t(rec[3 + 4 * i]) << 8 | rec[4 + 4 * i];
            break;
        }
        case 0x00FC: { // SST with its CONTINUE records
            need(8);
            // Only the first table counts, since the indexes in cells are relative to a single
            // sstBase.
            if (sstRead)
                break;
            sstRead = true;
            ContinuedReader r;
            r.add(rec + 8, len - 8);
            addContinues(r, next);
            const uint32_t count = u32(rec + 4);
            sstBase = wb.m_texts.size();
            // The count comes from the file, so the loop also stops when the data ends: a count of
            // a million over ten strings yields ten.
            for (uint32_t i = 0; i < count && !r.atEnd(); ++i) {
                const uint16_t cch = r.word();
                wb.m_texts.push_back(r.string(cch, true));
            }
            sst.resize(wb.m_texts.size() - sstBase);
            break;
        }
        case 0x00FD: { // LABELSST
            need(10);
            const uint32_t i = u32(rec + 6);
            const int32_t str = i < wb.m_texts.size() - sstBase && sstRead ? int32_t(sstBase + i) : -1;
            addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::String, 0, str);
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            need(8);
            // Tested here as well as in addCell, because the argument would already have added its
            // text to the workbook.
            if (cur)
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::String, 0, addText(recordString(rec, len, 6, false)));
            break;
        case 0x0203: // NUMBER
            need(14);
            addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Number, f64(rec + 6), -1);
            break;
        case 0x027E: // RK
            need(10);
            addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Number, rkValue(u32(rec + 6)), -1);
            break;
        case 0x00BD: { // MULRK
            need(6);
            const int row = u16(rec), first = u16(rec + 2);
            // Behind row and first column (4 bytes) come 6-byte pairs of XF and RK, then the last
            // column (2 bytes). A record of 18 bytes thus holds (18 - 6) / 6 = 2 cells.
            const size_t n = (len - 6) / 6;
            for (size_t i = 0; i < n; ++i)
                addCell(row, first + int(i), u16(rec + 4 + 6 * i), WorkbookCell::Number, rkValue(u32(rec + 6 + 6 * i)), -1);
            break;
        }
        case 0x0201: // BLANK
            need(6);
            addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Blank, 0, -1);
            break;
        case 0x00BE: { // MULBLANK
            need(6);
            const int row = u16(rec), first = u16(rec + 2);
            // Same layout as MULRK but with only the 2-byte XF per cell, so 12 bytes make 3
            // blanks.
            const size_t n = (len - 6) / 2;
            for (size_t i = 0; i < n; ++i)
                addCell(row, first + int(i), u16(rec + 4 + 2 * i), WorkbookCell::Blank, 0, -1);
            break;
        }
        case 0x0205: { // BOOLERR
            need(8);
            // Byte 7 tells whether byte 6 is an error code or a truth value.
            if (rec[7])
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Error, 0, addText(QString::fromLatin1(errorText(rec[6]))));
            else
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Boolean, rec[6] ? 1 : 0, -1);
            break;
        }
        case 0x0006: { // FORMULA: the cached result
            need(20);
            const uint8_t* v = rec + 6;
            // The 8 result bytes are a double unless the last two are 0xFFFF, a bit pattern that
            // as a double would be a NaN. In that case byte 0 gives the kind: 0 text, 1 boolean, 2
            // error, and the value itself sits in byte 2.
            if (u16(v + 6) != 0xFFFF) {
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Number, f64(v), -1);
            } else if (v[0] == 0) {
                // An empty text of its own is stored first. The STRING record that follows
                // overwrites exactly that entry, and the cell stays an empty string if none comes.
                if (WorkbookCell* c = addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::String, 0, addText(QString()))) {
                    pendingIndex = cur->cells.size() - 1;
                    pendingFormula = c;
                }
                break;
            } else if (v[0] == 1) {
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Boolean, v[2] ? 1 : 0, -1);
            } else if (v[0] == 2) {
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::Error, 0, addText(QString::fromLatin1(errorText(v[2]))));
            } else {
                addCell(u16(rec), u16(rec + 2), u16(rec + 4), WorkbookCell::String, 0, addText(QString()));
            }
            break;
        }
        case 0x0207: { // STRING: text result of the formula before it
            need(3);
            if (pendingFormula && cur && pendingIndex < cur->cells.size()) {
                ContinuedReader r;
                r.add(rec, len);
                addContinues(r, next);
                const uint16_t cch = r.word();
                // The result must not be written to a shared entry; FORMULA gave this cell its own
                // slot, so replacing it changes no other cell.
                wb.m_texts[size_t(cur->cells[pendingIndex].str)] = r.string(cch, false);
            }
            pendingFormula = nullptr;
            break;
        }
        default:
            break;
        }
        pos = next;
    }
    if (!seenGlobals)
        damaged("the workbook stream has no start record");

    // Styles: each XF becomes one cell style.
    QHash<int, int> formatIndex;
    // Gives each number format id one place in m_formats, however many XFs use it. An id without a
    // FORMAT record passes a null string, leaving FormatCodeForId to work from the id.
    auto formatFor = [&](int id) {
        const auto it = formatIndex.constFind(id);
        if (it != formatIndex.constEnd())
            return it.value();
        wb.m_formats.emplace_back(FormatCodeForId(id, formats.value(id)));
        formatIndex.insert(id, int(wb.m_formats.size()) - 1);
        return int(wb.m_formats.size()) - 1;
    };
    // Done first so that there is a format entry for id 0 even in a workbook without any XF.
    formatFor(0);
    // Colour numbers of 64 and above lie outside the palette and become black.
    auto colour = [&](uint32_t icv) { return icv < 64 ? palette[icv] : 0u; };
    for (const Xf& x : xfs) {
        CellStyle cs;
        cs.align = HorzAlign(x.align);
        cs.numFmt = formatFor(x.fmt);
        auto edge = [&](uint32_t style, uint32_t icv) {
            BorderEdge e;
            // Four bits can say 0 to 15 but only 0 to 13 are line styles; the rest count as no
            // line, and an edge without a line gets colour 0.
            e.line = style <= 13 ? BorderLine(style) : BorderLine::None;
            e.rgb = e.line == BorderLine::None ? 0 : colour(icv);
            return e;
        };
        // In the first word bits 0 to 15 are four line styles, then come two 7-bit colours for
        // left and right. Top and bottom colours start the second word. If the first word is
        // 0x00080001, left has style 1 and colour 8.
        cs.left = edge(x.border1 & 0xF, x.border1 >> 16 & 0x7F);
        cs.right = edge(x.border1 >> 4 & 0xF, x.border1 >> 23 & 0x7F);
        cs.top = edge(x.border1 >> 8 & 0xF, x.border2 & 0x7F);
        cs.bottom = edge(x.border1 >> 12 & 0xF, x.border2 >> 7 & 0x7F);
        wb.m_styles.push_back(cs);
    }
    // Cells with a bad style number fall back to 0, which therefore has to exist.
    if (wb.m_styles.empty())
        wb.m_styles.emplace_back();

    // Sheets in BOUNDSHEET order; substreams without a name are dropped.
    sheets.resize(sheetNames.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
        WorkbookSheet& s = sheets[i];
        s.name = sheetNames[i];
        // Can be checked only now, when the number of styles is known.
        for (WorkbookCell& c : s.cells)
            if (c.style >= wb.m_styles.size())
                c.style = 0;
        s.finish();
        wb.m_sheets.push_back(std::move(s));
    }
}

namespace {

// Function pointers typed from the headers' own declarations. decltype does not evaluate its
// operand, so naming the functions here creates no link dependency. The two GLib functions are
// bound through the same library object.
struct GsfApi {
    decltype(&::gsf_init) gsf_init;
    decltype(&::gsf_input_memory_new) gsf_input_memory_new;
    decltype(&::gsf_infile_msole_new) gsf_infile_msole_new;
    decltype(&::gsf_infile_child_by_name) gsf_infile_child_by_name;
    decltype(&::gsf_input_size) gsf_input_size;
    decltype(&::gsf_input_read) gsf_input_read;
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::g_error_free) g_error_free;
};

void bindGsf(SystemLibrary& lib, GsfApi& a)
{
    lib.bind(a.gsf_init, "gsf_init");
    lib.bind(a.gsf_input_memory_new, "gsf_input_memory_new");
    lib.bind(a.gsf_infile_msole_new, "gsf_infile_msole_new");
    lib.bind(a.gsf_infile_child_by_name, "gsf_infile_child_by_name");
    lib.bind(a.gsf_input_size, "gsf_input_size");
    lib.bind(a.gsf_input_read, "gsf_input_read");
    lib.bind(a.g_object_unref, "g_object_unref");
    lib.bind(a.g_error_free, "g_error_free");
}

LoadedLibrary<GsfApi> openGsf()
{
    // The soname of the ABI the headers describe.
    LoadedLibrary<GsfApi> l = OpenSystemLibrary<GsfApi>("libgsf-1.so.114", bindGsf);
    // The pointers may be called only if opening and binding reported no error. gsf_init has to
    // run before other libgsf calls.
    if (l.error.isEmpty())
        l.api.gsf_init();
    return l;
}

const GsfApi& gsfApi()
{
    // Opened once, at the first call, and C++ guards that initialisation between threads. A
    // reported failure is kept as well: later calls throw the same message without trying again.
    static const LoadedLibrary<GsfApi> loaded = openGsf();
    if (!loaded.error.isEmpty())
        throw WorkbookError(loaded.error);
    return loaded.api;
}

} // namespace

// Unpacks the workbook stream from the compound file into memory and hands it to ReadBiff8. The
// libgsf objects are released by hand, so each way out after their creation has to drop its
// references before it throws.
void ReadXls(const QByteArray& bytes, Workbook& wb)
{
    const GsfApi& g = gsfApi();
    GError* err = nullptr;
    // FALSE leaves the buffer with the caller: libgsf neither copies nor frees it, so bytes has to
    // stay unchanged until the last object is released.
    GsfInput* input = g.gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), gsf_off_t(bytes.size()), FALSE);
    if (!input)
        throw WorkbookError(QStringLiteral("Out of memory"));
    GsfInfile* ole = g.gsf_infile_msole_new(input, &err);
    // The compound file object holds its own reference to the input, so ours can go at once,
    // whether or not opening succeeded.
    g.g_object_unref(input);
    if (!ole) {
        // The message is copied before the error that owns it is freed.
        const QString why = err ? QString::fromUtf8(err->message) : QStringLiteral("unknown error");
        if (err)
            g.g_error_free(err);
        throw WorkbookError(QStringLiteral("The compound file cannot be read (%1)").arg(why));
    }
    GsfInput* stream = g.gsf_infile_child_by_name(ole, "Workbook");
    // Older files name their stream "Book". Whether its content can be read is left to the version
    // check in ReadBiff8.
    if (!stream)
        stream = g.gsf_infile_child_by_name(ole, "Book");
    if (!stream) {
        g.g_object_unref(ole);
        throw WorkbookError(QStringLiteral("The compound file holds no workbook stream"));
    }
    const gsf_off_t total = g.gsf_input_size(stream);
    QByteArray content;
    // A stream cannot hold more bytes than the file around it, so a false size is refused before
    // memory is set aside for it.
    bool ok = total >= 0 && total <= MaxStreamBytes && total <= gsf_off_t(bytes.size());
    if (ok) {
        content.resize(qsizetype(total));
        gsf_off_t done = 0;
        while (ok && done < total) {
            // Pieces of at most 64 KiB: 150000 bytes are read as 65536, 65536 and 18928. A failed
            // piece clears ok, which ends the loop.
            const size_t chunk = size_t(std::min<gsf_off_t>(total - done, 1 << 16));
            ok = g.gsf_input_read(stream, chunk, reinterpret_cast<guint8*>(content.data()) + done) != nullptr;
            done += gsf_off_t(chunk);
        }
    }
    g.g_object_unref(stream);
    g.g_object_unref(ole);
    if (!ok)
        throw WorkbookError(QStringLiteral("The workbook stream of the compound file is damaged"));
    ReadBiff8(content, wb);
}

} // namespace plat
