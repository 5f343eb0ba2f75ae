// Garbled workbooks for the spreadsheet readers: XLSX zips and their XML,
// XLS compound files (FAT and directory damage, sector loops) and their
// BIFF8 records (overlong and cut records, strings across CONTINUE), the
// number-format renderer, and the older import macro records. Run under
// AddressSanitizer and UBSan: a crash, an overflow or a hang fails the test;
// a reader may only throw WorkbookError (or the macro reader its own error).
#include "import/LegacyStream.h"
#include "import/classSequencer.h"
#include "import/sep.h"
#include "platform/workbook/NumberFormat.h"
#include "platform/workbook/Workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <zip.h>

#pragma push_macro("signals")
#undef signals
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#pragma pop_macro("signals")

namespace {

// Xorshift state shared by every random choice below. It must never be zero, because zero shifts
// and xors to zero again. The start value is fixed, so a run with the same round count damages the
// seeds in the same way and a failure can be repeated.
uint64_t g_state = 0x2545F4914F6CDD1Dull;

// Advances the 64-bit state by three shift-and-xor steps and returns bits 16 to 47 of it. Adding
// or removing a call anywhere changes all the damage that follows in the run.
uint32_t next()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return uint32_t(g_state >> 16);
}

int g_failures = 0;

// Reports a broken rule and lets the run go on, so one run can show several; main turns a nonzero
// count into exit code 1.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        ++g_failures;
    }
}

// Works on a by-value copy, so the caller's seed stays whole for the next round. The window of
// span bytes starting at from steers where damage starts: a cut ignores it, and a copied block or
// a 32-bit value may run past its end, though not past the end of the array. A negative span means
// up to the end; 0 is not allowed, because the window length is used as a divisor.
QByteArray mutate(QByteArray b, int from = 0, int span = -1)
{
    if (b.isEmpty())
        return b;
    // Clamping to the last byte leaves at least one byte in the window when from lies past the
    // end. With 10 bytes and from 50, lo is 9 and n is 1.
    const int lo = std::min<int>(from, int(b.size()) - 1);
    const int n = span < 0 ? int(b.size()) - lo : std::min<int>(span, int(b.size()) - lo);
    switch (next() % 4) {
    case 0: // a few random bytes
        for (uint32_t k = 1 + next() % 8; k > 0; --k)
            b[lo + int(next() % uint32_t(n))] = char(next());
        break;
    case 1: // cut short
        // The remainder is below the size, so at least one byte goes, and a result of 0 hands the
        // reader an empty input.
        b.truncate(int(next() % uint32_t(b.size())));
        break;
    case 2: // a 32-bit value at a random place: lengths, counts, sector numbers
    {
        // A window of four bytes or fewer would make the divisor zero or negative, so it is raised
        // to 1 and the value starts at lo. The loop below drops the bytes that would fall past the
        // end.
        const int at = lo + int(next() % uint32_t(std::max(1, n - 4)));
        const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0, 1, 0xFFFFFFFEu, next()};
        const uint32_t v = values[next() % 6];
        for (int k = 0; k < 4 && at + k < b.size(); ++k)
            b[at + k] = char(v >> (8 * k));
        break;
    }
    default: // a block copied elsewhere
    {
        // Source and target may overlap. The copy runs forward byte by byte, so a = 10, c = 11 and
        // len = 5 spreads byte 10 over bytes 11 to 15.
        const int a = lo + int(next() % uint32_t(n)), c = lo + int(next() % uint32_t(n));
        const int len = int(next() % 64);
        for (int k = 0; k < len && a + k < b.size() && c + k < b.size(); ++k)
            b[c + k] = b[a + k];
    }
    }
    return b;
}

// Sends the same bytes through both ways of reading: the whole workbook from memory, then the
// stream from a file. Each has its own try block, so a WorkbookError from the first does not keep
// the second from running. An exception of another type leaves this function and ends the program,
// which is how a wrong error type shows up.
void readWorkbook(const QByteArray& bytes)
{
    try {
        const auto wb = plat::Workbook::fromBytes(bytes);
        for (int s = 1; s <= wb->sheetCount(); ++s) {
            wb->setActiveSheet(s);
            size_t seen = 0;
            for (int r = 1; r <= wb->rowCount(); ++r) {
                const auto [first, last] = wb->rowCells(r);
                for (const plat::WorkbookCell* c = first; c != last; ++c) {
                    // The results are dropped on purpose: the calls make the reader resolve the
                    // cell's text, number format and style indexes, which garbled input can send
                    // out of range.
                    wb->displayText(*c);
                    wb->style(*c);
                    ++seen;
                }
            }
            // Walking the row ranges must reach exactly the stored cells of the active sheet. A
            // cell left out of its row, or listed twice, makes the two counts differ.
            check(seen == wb->storedCellCount(), "rows do not list every stored cell");
            check(wb->colCount() <= 16384 && wb->rowCount() <= 1048576, "a sheet larger than a spreadsheet");
        }
    } catch (const plat::WorkbookError&) {
    }
    // The same bytes streamed from a file, sheet by sheet.
    static QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("garbled")));
    // The directory is static and the name fixed, so each call replaces the previous file, and
    // truncation keeps no tail of a longer one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(bytes);
    // The stream opens the file by name, so the buffered bytes have to be on disk before that.
    f.close();
    // Receives the streamed cells one at a time and checks the one-based position of each against
    // the sheet limits of 1048576 rows and 16384 columns.
    struct Count : plat::SheetCellSink {
        size_t cells = 0;
        void cell(const plat::StreamedCell& c) override
        {
            check(c.row >= 1 && c.row <= 1048576 && c.col >= 1 && c.col <= 16384, "a streamed cell outside the sheet");
            ++cells;
        }
    };
    try {
        const auto stream = plat::WorkbookStream::open(f.fileName());
        std::vector<char> texts;
        std::vector<uint32_t> at;
        stream->readTexts(texts, at);
        // An entry at offset i takes four bytes and then its text, so a 3-byte text at offset 10
        // must end by 17. The sum is made in size_t because a 32-bit one could wrap and pass.
        for (const uint32_t i : at)
            check(size_t(i) + 4 + size_t(plat::PackedText(texts.data(), i).size()) <= texts.size(), "a packed text past the end");
        for (int s = 1; s <= stream->sheetCount(); ++s) {
            Count sink;
            stream->readSheet(s, sink);
        }
    } catch (const plat::WorkbookError&) {
    }
}

// Packs the parts into a zip held in memory and returns its bytes. Nothing checks the libzip
// calls, so the arguments have to be valid; the damaged content is plain data to them.
QByteArray zipOf(const std::vector<std::pair<const char*, QByteArray>>& parts)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // The archive takes over one reference to the source and zip_close releases it. This extra
    // reference keeps the source alive so the finished bytes can be read afterwards;
    // zip_source_free gives it back.
    zip_source_keep(src);
    for (const auto& [name, data] : parts) {
        // A mutation can cut a part to nothing. The entry is still added, with no data, so the
        // reader meets an empty part rather than a missing one.
        if (data.isEmpty()) {
            zip_file_add(z, name, zip_source_buffer(z, nullptr, 0, 0), 0);
            continue;
        }
        void* copy = malloc(size_t(data.size()));
        memcpy(copy, data.constData(), size_t(data.size()));
        // The final 1 makes libzip free the buffer, which is why it comes from malloc. The data is
        // not read until zip_close, so the buffer must not be freed here.
        zip_file_add(z, name, zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1), 0);
    }
    zip_close(z);
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    QByteArray out(qsizetype(size), '\0');
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

// A small workbook that already holds odd references. Sheet B names rId9, which has no
// relationship; one cell asks for shared string 99 of two; another uses style 5 of two; the second
// style names border 7 of one. Sheet A has eight cells, three in row 2 and five in the row after
// it, and some carry no reference of their own.
std::vector<std::pair<const char*, QByteArray>> xlsxParts()
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    return {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel + "\"><workbookPr date1904=\"1\"/><sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId9\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/s1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"/xl/sst.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"../xl/styles.xml\"/></Relationships>"},
        {"xl/sst.xml", "<sst " + ns + "><si><t>a_x000D_b</t></si><si><r><t>x</t></r><r><t>y</t></r><rPh><t>p</t></rPh></si></sst>"},
        {"xl/styles.xml", "<styleSheet " + ns + "><numFmts><numFmt numFmtId=\"170\" formatCode=\"[h]:mm;@\"/></numFmts><borders><border><left style=\"thin\"><color theme=\"3\" tint=\"-0.5\"/></left></border></borders><cellXfs><xf numFmtId=\"170\" borderId=\"0\"><alignment horizontal=\"right\"/></xf><xf numFmtId=\"13\" borderId=\"7\"/></cellXfs><colors><indexedColors><rgbColor rgb=\"FF102030\"/></indexedColors></colors></styleSheet>"},
        {"xl/worksheets/s1.xml", "<worksheet " + ns + "><sheetData><row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c t=\"s\"><v>99</v></c><c s=\"1\"><v>1.25</v></c></row><row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"d\"><v>2020-02-29T10:00:00</v></c><c t=\"inlineStr\" s=\"0\"><is><t>in</t></is></c><c r=\"Z9\" s=\"5\"/></row></sheetData></worksheet>"},
    };
}

// ---- BIFF8 -------------------------------------------------------------------------

QByteArray rec(uint16_t type, const QByteArray& payload)
{
    // A BIFF record is a two-byte type, a two-byte payload length and the payload, low byte first.
    // BIFF8 allows 8224 payload bytes, so the caller has to split longer data into CONTINUE
    // records.
    QByteArray r;
    r.append(char(type & 0xFF)).append(char(type >> 8));
    r.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
    return r + payload;
}

QByteArray le16(uint32_t v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8 & 0xFF)); }
// The low half goes first: 0x3FF00001 becomes the bytes 01 00 F0 3F.
QByteArray le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Builds the global records up to the first 0x000A, then one sheet with its own start and end. The
// order matters: formats, styles and shared strings come before the cells that refer to them by
// index. The sheet adds up to twelve cells, the number main expects.
QByteArray biffStream()
{
    const QByteArray bofGlobals = le16(0x0600) + le16(0x0005) + QByteArray(12, '\0');
    QByteArray s = rec(0x0809, bofGlobals);
    s += rec(0x0022, le16(1));
    s += rec(0x041E, le16(164) + le16(5) + QByteArray(1, '\0') + "0.000");
    QByteArray xf0(20, '\0'), xf1(20, '\0');
    // Bytes 2 and 3 of an XF record hold its format number, so the second style uses format 164
    // defined above.
    xf1[2] = char(164);
    xf1[6] = 2;
    xf1[10] = 0x21;
    xf1[12] = char(0x0A);
    s += rec(0x00E0, xf0) + rec(0x00E0, xf1);
    QByteArray pal = le16(56);
    for (int i = 0; i < 56; ++i)
        pal += QByteArray(1, char(i * 4)) + QByteArray(1, char(255 - i)) + QByteArray(1, char(i)) + QByteArray(1, '\0');
    s += rec(0x0092, pal);
    s += rec(0x0085, le32(0) + QByteArray(2, '\0') + QByteArray(1, char(5)) + QByteArray(1, '\0') + "Sheet");
    // SST: a plain string, a wide one, and a long one that runs into a CONTINUE record
    QByteArray sst = le32(3) + le32(3);
    sst += le16(3) + QByteArray(1, '\0') + "abc";
    sst += le16(2) + QByteArray(1, '\1') + le16(0xE9) + le16(0x20AC);
    const int longLen = 9000;
    sst += le16(longLen) + QByteArray(1, '\0');
    // The counts, two short strings and the third string's header take 8 + 6 + 7 + 3 = 24 bytes.
    // That leaves 8200 characters to fill this record to exactly 8224 bytes.
    const int first = 8224 - int(sst.size());
    sst += QByteArray(first, 'x');
    s += rec(0x00FC, sst);
    // The remaining 800 characters follow. The leading 1 switches them to two bytes each, so they
    // take 1600 bytes, and the reader must change width in the middle of the string.
    s += rec(0x003C, QByteArray(1, '\1') + QByteArray((longLen - first) * 2, 'y'));
    s += rec(0x000A, QByteArray());
    s += rec(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
    s += rec(0x00FD, le16(0) + le16(0) + le16(1) + le32(0));
    // Refers to string 2, the one of 9000 characters split across the two records.
    s += rec(0x00FD, le16(0) + le16(1) + le16(0) + le32(2));
    QByteArray num(8, '\0');
    num[6] = char(0xF0);
    num[7] = 0x3F; // 1.0
    s += rec(0x0203, le16(1) + le16(0) + le16(1) + num);
    // In an RK number bit 1 marks an integer held in the upper 30 bits, so 12345 is stored as
    // 49382.
    s += rec(0x027E, le16(1) + le16(1) + le16(0) + le32((12345u << 2) | 2));
    // One record for two neighbouring cells. 0x3FF00001 is the upper half of 1.0 with the
    // divide-by-100 bit set, giving 0.01; 4 << 2 | 3 is 19, the integer 4 divided by 100, giving
    // 0.04.
    s += rec(0x00BD, le16(2) + le16(0) + le16(0) + le32(0x3FF00001) + le16(1) + le32(4u << 2 | 3) + le16(1));
    QByteArray fres(8, '\0');
    // FF FF in the last two bytes says the result is not a number, and the zero first byte says it
    // is text, which follows in a later 0x0207 record.
    fres[6] = char(0xFF);
    fres[7] = char(0xFF);
    s += rec(0x0006, le16(3) + le16(0) + le16(0) + fres + le16(0) + le32(0) + le16(0));
    s += rec(0x04BC, QByteArray(10, '\0')); // a shared formula between the formula and its text
    s += rec(0x0207, le16(2) + QByteArray(1, '\0') + "ok");
    s += rec(0x0205, le16(3) + le16(1) + le16(0) + QByteArray(1, '\x07') + QByteArray(1, '\1'));
    s += rec(0x0201, le16(4) + le16(0) + le16(1));
    // Covers columns 1 to 2 of row 4 with a style for each, so it counts as two cells.
    s += rec(0x00BE, le16(4) + le16(1) + le16(0) + le16(1) + le16(2));
    s += rec(0x0204, le16(5) + le16(0) + le16(0) + le16(3) + QByteArray(1, '\0') + "lbl");
    s += rec(0x000A, QByteArray());
    return s;
}

// Wraps the record stream as the Workbook stream of an OLE compound file. gsf_init must have run.
// The child is closed before its container, because closing the container writes the directory and
// the FAT.
QByteArray compoundFileOf(const QByteArray& stream)
{
    GsfOutput* mem = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(mem);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    // The bytes belong to the memory output, so they are copied before its last reference is
    // dropped.
    const QByteArray out(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem))),
                         qsizetype(gsf_output_size(mem)));
    g_object_unref(mem);
    return out;
}

// Points FAT entries of the file at themselves or at each other.
QByteArray fatLoop(QByteArray b)
{
    // Needs the 512-byte header and at least one sector; anything shorter comes back unchanged.
    if (b.size() < 1024)
        return b;
    const auto u32 = [&b](int at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
               | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    // Offset 0x4C of the header holds the number of the first FAT sector.
    const uint32_t fatSector = u32(0x4C);
    // Sector numbers start after the header, so sector 0 begins at byte 512 and sector 3 at 2048.
    const qsizetype fatAt = qsizetype(fatSector + 1) * 512;
    if (fatSector > 1u << 20 || fatAt + 512 > b.size())
        return b;
    // A 512-byte sector holds 128 four-byte entries. Entry i is set to itself, a loop of one
    // sector, or to j, which may join another chain or lead back to i.
    const uint32_t i = next() % 128, j = next() % 128;
    const uint32_t target = next() % 2 ? i : j;
    for (int k = 0; k < 4; ++k)
        b[fatAt + 4 * i + k] = char(target >> (8 * k));
    return b;
}

// Runs the bytes through two independent readers. The second starts again at the first byte, so
// its records are tried even when the macro head was rejected.
void legacyRecords(const QByteArray& bytes)
{
    try {
        TLegacyReader in(bytes);
        TLegacyMacroData d;
        ReadLegacyMacroHead(in, d);
        ReadLegacyMacroBody(in, d);
        // Every selected cell must be backed by twelve input bytes, so 120 bytes allow at most ten
        // and a garbled count cannot inflate the list.
        check(d.Selected.size() * 12 <= size_t(bytes.size()), "more cells than the file holds");
    } catch (const plat::Exception&) {
    }
    try {
        TLegacyReader in(bytes);
        in.ReadText();
        TSeqData seq;
        seq.streamIn(in);
        seq.Range();
        TSepData sep;
        sep.streamIn(in);
    } catch (const plat::Exception&) {
    }
}

// The order of the writes is the layout the readers expect, with integers and texts interleaved.
// The sequence and separator blocks are written by their own streamOut, so they follow any change
// made there.
QByteArray legacySeed()
{
    TLegacyWriter w;
    w.WriteInt(1205);
    w.WriteText(QStringLiteral("C:\\Book.xls"));
    w.WriteText(QString());
    for (int32_t v : {0, 0, 1, 2, 1, 1, 1, 2, 2, 2, 1, 0, 1, 3, 3, 3, 0, 0, 0, 0, 1, 1, 2})
        w.WriteInt(v);
    w.WriteText(QStringLiteral("trR"));
    w.WriteText(QStringLiteral("a"));
    w.WriteText(QStringLiteral("b"));
    w.WriteInt(1);
    w.WriteInt(1);
    w.WriteText(QStringLiteral("trSc"));
    for (int32_t v : {2, 1, 1, 2, 3, 2, 65, 4, 1})
        w.WriteInt(v);
    w.WriteText(QStringLiteral("e"));
    for (int32_t v : {1, 2, 1, 3, 4, 0, 2, 1})
        w.WriteInt(v);
    TSeqData seq;
    seq.Init();
    seq.streamOut(w);
    TSepData sep;
    sep.Texts = {"-", "+"};
    sep.streamOut(w);
    return w.Bytes();
}

} // namespace

// The first argument sets the number of rounds. Text that is not a number gives 0, which leaves
// the seed checks and the cuts of the macro record.
int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    QElapsedTimer timer;
    timer.start();
    auto phase = [&](const char* name) { std::printf("%s done after %lld ms\n", name, timer.elapsed()); };

    // XLSX: the container, then each part's XML.
    const auto parts = xlsxParts();
    const QByteArray xlsx = zipOf(parts);
    {
        // The undamaged seed must read back first. If it were refused, its damaged copies would
        // mostly test the refusal.
        const auto wb = plat::Workbook::fromBytes(xlsx);
        check(wb->sheetCount() == 2 && wb->storedCellCount() == 8, "the XLSX seed reads back");
    }
    for (int i = 0; i < rounds; ++i) {
        // Damage to the finished zip mostly meets the container checks. Damaging one part before
        // zipping gives a sound container, so the garbled XML gets through to the parser.
        readWorkbook(mutate(xlsx));
        auto garbled = parts;
        auto& part = garbled[next() % garbled.size()];
        part.second = mutate(part.second);
        readWorkbook(zipOf(garbled));
    }
    phase("xlsx");

    // BIFF8 records straight, then inside the compound file.
    const QByteArray biff = biffStream();
    {
        plat::Workbook wb;
        plat::ReadBiff8(biff, wb);
        check(wb.m_sheets.size() == 1 && wb.m_sheets[0].cells.size() == 12, "the BIFF seed reads back");
        check(wb.m_texts.size() >= 3 && wb.m_texts[2].size() == 9000, "a string across CONTINUE reads whole");
        check(std::find(wb.m_texts.begin(), wb.m_texts.end(), QStringLiteral("ok")) != wb.m_texts.end(),
              "a formula's text result after its shared formula");
    }
    for (int i = 0; i < rounds * 4; ++i) {
        // A new workbook each round, so records left by a reader that threw halfway do not leak
        // into the next one.
        plat::Workbook wb;
        try {
            plat::ReadBiff8(mutate(biff), wb);
        } catch (const plat::WorkbookError&) {
        }
    }
    phase("biff records");
    gsf_init();
    const QByteArray xls = compoundFileOf(biff);
    {
        const auto wb = plat::Workbook::fromBytes(xls);
        check(wb->format() == plat::WorkbookFormat::Xls && wb->storedCellCount() == 12, "the XLS seed reads back");
    }
    for (int i = 0; i < rounds; ++i) {
        readWorkbook(mutate(xls, 0, 2048)); // header, FAT and directory
        readWorkbook(fatLoop(xls));
        readWorkbook(mutate(xls));
    }
    phase("compound files");

    // Number formats: random codes over the format alphabet, odd values.
    static const char alphabet[] = "0#?.,%E+-/ymdhsAMP[]\"\\_*@;<>=GeneralRed$ 12e:";
    // Includes negative zero, the smallest denormal and both sides of the date limit: 2958465 is
    // the last day of 9999 in the 1900 date system, and 2958466 is past it. The index below uses
    // 12, the length of this list.
    const double values[] = {0, -0.0, 1e308, -1e308, 5e-324, 2958465.99, 2958466, -1, 0.5, 12345.6789, 1e15, -1e-10};
    for (int i = 0; i < rounds * 5; ++i) {
        QString code;
        // Codes have 0 to 23 characters; the -1 keeps the terminating zero of the alphabet out of
        // them.
        for (uint32_t k = next() % 24; k > 0; --k)
            code += QLatin1Char(alphabet[next() % (sizeof alphabet - 1)]);
        const plat::NumberFormat f(code);
        f.formatNumber(values[next() % 12], next() % 2);
        f.formatText(QStringLiteral("t"));
    }
    phase("number formats");

    const QByteArray legacy = legacySeed();
    for (int i = 0; i < rounds * 5; ++i)
        legacyRecords(mutate(legacy));
    // Tries each prefix from empty to whole, so the input ends once at every byte of every field.
    for (int cut = 0; cut <= legacy.size(); ++cut)
        legacyRecords(legacy.left(cut));
    phase("legacy macros");

    std::printf("fuzz: %s\n", g_failures ? "FAILED" : "passed");
    return g_failures ? 1 : 0;
}
