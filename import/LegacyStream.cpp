/*
 * Reads and writes the integers and length-prefixed texts of an older import format, and reads a
 * whole macro with them. ReadLegacyMacroHead has to run first on the same reader and data: it
 * stores the version by which ReadLegacyMacroBody decides which fields are present. A failed check
 * throws, leaving the data filled up to that point.
 */
#include "import/LegacyStream.h"

#include "import/Transforms.h"
#include "platform/rtl/Ansi.h"

void TLegacyReader::Fail(const char* what) const
{
    throw ELegacyMacroError(QStringLiteral("The XLI file is damaged: %1 at byte %2.").arg(QLatin1String(what)).arg(m_pos));
}

int32_t TLegacyReader::ReadInt()
{
    if (Left() < 4)
        Fail("it ends inside a number");
    const auto* p = reinterpret_cast<const uint8_t*>(m_bytes.constData() + m_pos);
    m_pos += 4;
    // Combined as unsigned so that shifting the top byte cannot overflow a signed int. Bytes 2C 01
    // 00 00 give 300, four FF bytes give -1.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

QString TLegacyReader::ReadText()
{
    const int32_t n = ReadInt();
    if (n < 0 || n > Left())
        Fail("a text is longer than the file");
    const QString s = plat::FromAnsi(m_bytes.mid(m_pos, n));
    m_pos += n;
    return s;
}

int32_t TLegacyReader::ReadCount(int itemBytes)
{
    const int32_t n = ReadInt();
    // The product is taken in 64 bits so a huge count cannot wrap and pass. With 12-byte items and
    // 100 bytes left, 8 passes (96) and 9 fails (108).
    if (n < 0 || int64_t(n) * itemBytes > Left())
        Fail("a count is larger than the file");
    return n;
}

void TLegacyWriter::WriteInt(int32_t v)
{
    const auto u = uint32_t(v);
    const char b[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24 & 0xFF)};
    m_bytes.append(b, 4);
}

void TLegacyWriter::WriteText(const QString& s)
{
    const QByteArray a = plat::ToAnsi(s);
    WriteInt(int32_t(a.size()));
    m_bytes.append(a);
}

bool TagIs(const QString& tag, const char* kind)
{
    return tag.startsWith(QLatin1String(kind));
}

bool TagVersionAtLeast(const QString& tag, char letter)
{
    // A tag of three letters or fewer is below every version.
    return tag.size() >= 4 && tag[3].unicode() >= char16_t(letter);
}

void ReadLegacyMacroHead(TLegacyReader& in, TLegacyMacroData& d)
{
    d.Version = in.ReadInt();
    if (d.Version < 1201 || d.Version > 1205)
        throw plat::Exception(QStringLiteral("Invalid XLI file format. Cannot load this file."));
    d.WorkbookName = in.ReadText();
}

void ReadLegacyMacroBody(TLegacyReader& in, TLegacyMacroData& d)
{
    // 0 to 4 for versions 1201 to 1205, so "v > 2" below means 1204 and later.
    const int v = d.Version - 1201;
    // Reads whose result is dropped still move the position on to the next field.
    in.ReadText();
    if (v > 2)
        in.ReadInt();
    in.ReadInt();
    d.MergePerSheet = in.ReadInt() != 0;
    auto readCells = [&in](std::vector<TLegacyMacroData::Cell>& cells) {
        // 12 bytes are the three integers of one cell.
        const int32_t n = in.ReadCount(12);
        cells.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            // Declarators in one statement are evaluated left to right, which keeps the reads in
            // stream order.
            const int32_t col = in.ReadInt(), row = in.ReadInt(), seq = in.ReadInt();
            cells.push_back({col, row, seq});
        }
    };
    readCells(d.Selected);
    d.Interleave = in.ReadInt() != 0;
    in.ReadInt();
    if (d.Interleave)
        readCells(d.Interleaved);
    d.PrefixFlag = in.ReadInt() != 0;
    d.PrefixCount = in.ReadInt();
    d.SuffixFlag = in.ReadInt() != 0;
    d.SuffixCount = in.ReadInt();
    // On this early return the remaining fields keep the values they came in with.
    if (d.PrefixFlag || d.PrefixCount != 0 || d.SuffixFlag || d.SuffixCount != 0)
        return; // the older form ends here
    if (v > 0)
        d.MergeSeparator = in.ReadInt() != 0;
    if (v > 1)
        d.IncludeBlanks = in.ReadInt() != 0;
    TTransformList transforms; // passed over, not applied
    // The list has to be parsed to find where it ends, as the quantity column follows it.
    transforms.streamIn(in);
    if (v > 3) {
        in.ReadInt();
        d.QuantityCol = in.ReadInt();
        in.ReadInt(); // its row is not used
    }
}
