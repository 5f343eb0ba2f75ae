/*
 * Gathers trace text into one pending line and appends finished lines to a log file in the user
 * data folder. The Dump overloads format a caption and a value and pass them to AddPiece, which
 * joins pieces with spaces; Perform writes the line if the switch is on and clears it either way.
 * Push and Pop change the indent, which takes effect when the next line begins.
 */
#include "foundation/dump.h"

#include "foundation/ErrorLogHost.h"
#include "foundation/regutils.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <cmath>

namespace {

// A function-local static is built on first use, so the query can be installed even during static
// initialisation.
std::function<bool()>& switchQuery()
{
    static std::function<bool()> q;
    return q;
}

} // namespace

void SetDumpSwitchQuery(std::function<bool()> query)
{
    switchQuery() = std::move(query);
}

// With no query installed the switch counts as off; the first test is needed because calling an
// empty std::function throws.
bool DumpSwitchOn()
{
    return switchQuery() && switchQuery()();
}

void TDumpableObj::Dump(const QString& caption, bool /*bPerform*/)
{
    if (!DumpSwitchOn())
        return;
    TDump& d = Dumper();
    // Ends any pending line first, so the class name starts a line of its own.
    d.Perform();
    d.Dump(QString(), ClassName() + QLatin1Char(' ') + caption, true);
}

TDump& Dumper()
{
    static TDump dump;
    return dump;
}

TDump::TDump()
{
    FDumpName = QStringLiteral("Error.log");
}

// A new name deletes an existing file of that name, so its log starts empty, while repeating the
// current name keeps what was written. An empty name falls back to Error.log without deleting it.
void TDump::SetDumpName(const QString& Value)
{
    if (!FDumpName.isEmpty() && Value == FDumpName)
        return;
    if (Value.isEmpty()) {
        FDumpName = QStringLiteral("Error.log");
        return;
    }
    QFile::remove(GetUserDataFolder() + Value);
    FDumpName = Value;
}

void TDump::Push()
{
    ++FDeep;
}

// The pending line is written before the depth falls, and also before the exception for a Pop
// without a matching Push.
void TDump::Pop()
{
    Perform();
    if (FDeep <= 0)
        throw plat::Exception(QStringLiteral("Dump underflow"));
    --FDeep;
}

QString TDump::TimePrefix(plat::TDateTime now)
{
    return plat::FormatDateTime(QStringLiteral("c:zzz "), now);
}

void TDump::WriteLine(const QString& line)
{
    QFile f(GetUserDataFolder() + FDumpName);
    // The file is opened in append mode for each line and closed when f goes out of scope. If
    // opening fails, the host is told and this line is lost.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ErrorLogHost().DumpFileFailed({f.errorString(), QStringLiteral("Unable to create log file"), QString()});
        return;
    }
    f.write(plat::ToAnsi(TimePrefix(plat::Now()) + line + QStringLiteral("\r\n")));
}

void TDump::Perform()
{
    if (DumpSwitchOn() && !FText.isEmpty())
        WriteLine(FText);
    // Clearing also with the switch off keeps text gathered meanwhile from appearing once it is
    // turned on.
    FText.clear();
}

// The indent is one space per level and is set only when a line begins: at depth 2, "a" then "b"
// gives two spaces and "a b". An empty piece adds nothing but can still flush. The result is the
// piece alone, not the line so far.
QString TDump::AddPiece(const QString& piece, bool bPerform)
{
    if (!piece.isEmpty()) {
        if (FText.isEmpty())
            FText = QString(FDeep, QLatin1Char(' '));
        else
            FText += QLatin1Char(' ');
        FText += piece;
    }
    if (bPerform)
        Perform();
    return piece;
}

namespace {
QString joined(const QString& caption, const QString& value)
{
    return caption.isEmpty() ? value : caption + QLatin1Char(' ') + value;
}
} // namespace

QString TDump::Dump(const QString& caption, const QString& text, bool bPerform)
{
    return AddPiece(joined(caption, text), bPerform);
}

QString TDump::Dump(const QString& caption, const char* text, bool bPerform)
{
    return Dump(caption, QString::fromUtf8(text), bPerform);
}

QString TDump::Dump(const QString& caption, int32_t value, bool bPerform)
{
    return AddPiece(caption + QLatin1Char(' ') + QString::number(value), bPerform);
}

QString TDump::Dump(const QString& caption, int64_t value, bool bPerform)
{
    return AddPiece(caption + QLatin1Char(' ') + QString::number(value), bPerform);
}

QString TDump::Dump(const QString& caption, bool value, bool bPerform)
{
    return AddPiece(caption + QLatin1Char(' ') + (value ? QStringLiteral("Yes") : QStringLiteral("No")), bPerform);
}

QString TDump::Dump(const QString& caption, double value, bool bPerform)
{
    return AddPiece(caption + QLatin1Char(' ') + plat::FloatToFixed(value, 2), bPerform);
}

QString TDump::DumpAnsi(const QString& caption, const QByteArray& text, bool bPerform)
{
    return AddPiece(caption + QLatin1Char(' ') + plat::FromAnsi(text), bPerform);
}

QString TDump::Dump(const QString& caption, TDumpPenStyle style, bool bPerform)
{
    static const char* names[] = {"psSolid",  "psDash",        "psDot",       "psDashDot", "psDashDotDot",
                                  "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
    // The enum value is the index into names, so the table must keep the enum's order; values
    // outside 0 to 8 print as unknown.
    const int i = int(style);
    const QString name = i >= 0 && i < 9 ? QLatin1String(names[i]) : QStringLiteral("(unknown)");
    return AddPiece(caption + QLatin1Char(' ') + name, bPerform);
}

QString TDump::Dump(const QString& caption, const QRect& r, bool bPerform)
{
    // R and B are x + width and y + height, one more than QRect::right() and bottom(): x 10 and
    // width 5 print R15.
    return AddPiece(caption + QStringLiteral("( L%1, T%2, R%3, B%4)").arg(r.x()).arg(r.y()).arg(r.x() + r.width()).arg(r.y() + r.height()),
                    bPerform);
}

QString TDump::Dump(const QString& caption, const QPoint& p, bool bPerform)
{
    return AddPiece(caption + QStringLiteral("( X%1, Y%2)").arg(p.x()).arg(p.y()), bPerform);
}

QString TDump::DumpDateTime(const QString& caption, plat::TDateTime value, bool bPerform)
{
    return AddPiece(caption + plat::FormatDateTime(QStringLiteral("c"), value), bPerform);
}

QString TDump::DumpHex(const QString& caption, uint64_t value, int digits, bool bPerform)
{
    return AddPiece(caption + QStringLiteral(" $") + plat::IntToHex(value, digits), bPerform);
}

QString TDump::DumpHex(const QString& caption, const void* pointer, bool bPerform)
{
    return DumpHex(caption, uint64_t(reinterpret_cast<uintptr_t>(pointer)), 8, bPerform);
}

void TDump::Dump(const QString& caption, const QStringList& list)
{
    // The caption is flushed at the current depth before Push, so the numbered items stand one
    // level deeper beneath it.
    AddPiece(caption, true);
    Push();
    for (int i = 0; i < list.size(); ++i)
        AddPiece(QString::number(i) + QLatin1Char(' ') + list[i], true);
    Pop();
}

void TDump::DumpStr(const QString& caption, const QString& text, bool bPerform)
{
    AddPiece(caption + QStringLiteral("  "), false);
    Push();
    uint32_t packed = 0;
    // Packs the low byte of each character, first one highest: "AB" becomes 4142, printed with two
    // digits per character.
    for (QChar c : text)
        packed = (packed << 8) | (c.unicode() & 0xFF);
    DumpHex(QString(), packed, 2 * int(text.size()), bPerform);
    Pop();
}

void TDump::DumpDump(const QString& caption, const QString& text, bool bPerform)
{
    AddPiece(caption + QStringLiteral("  "), false);
    Push();
    if (FText.isEmpty())
        FText = QString(FDeep, QLatin1Char(' '));
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Printable characters and line breaks stay as they are; others show their low byte, so a
        // tab becomes [x09]. The replace restores the small x that toUpper raised.
        if ((u >= 32 && u <= 127) || u == 13 || u == 10)
            FText += c;
        else
            FText += QStringLiteral("[x%1]").arg(u & 0xFF, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("[X"), QLatin1String("[x"));
    }
    if (bPerform)
        Perform();
    Pop();
}

void TDump::DumpBlock(const QString& caption, const void* pData, int lData, bool bPerform)
{
    AddPiece(caption + QStringLiteral("  "), false);
    Push();
    if (FText.isEmpty())
        FText = QString(FDeep, QLatin1Char(' '));
    const auto* bytes = static_cast<const uint8_t*>(pData);
    int columns = 0;
    // A null pointer or a length of zero or less leaves just the caption.
    for (int i = 0; bytes && i < lData; ++i) {
        const uint8_t b = bytes[i];
        if (b < 32 || b > 127) {
            FText += plat::IntToHex(b, 2) + QLatin1Char(' ');
            columns += 3;
        } else {
            FText += QChar(char16_t(b)) + QLatin1Char(' ');
            columns += 2;
        }
        // Wraps once the count passes 64, for example after 33 printable bytes (66 columns) or 22
        // hex ones. Checking for remaining bytes avoids an empty continuation line, which would
        // start with one dot per caption character.
        if (columns > 64 && i + 1 < lData) {
            Perform();
            AddPiece(QString(caption.size(), QLatin1Char('.')) + QStringLiteral("  "), false);
            columns = 0;
        }
    }
    if (bPerform)
        Perform();
    Pop();
}

// Returns false only on a first visit with the switch on. The flag is set then, so a repeat visit
// gets the "See above" line and true, which lets callers stop at shared or cyclic objects. With
// the switch off the flag is untouched.
bool TDump::Dumped(const QString& dumpname, const QString& objtype, bool& dumpedFlag, const QString& objName)
{
    const QString piece = dumpname + objtype + QLatin1Char(' ') + objName;
    if (!DumpSwitchOn()) {
        AddPiece(piece, true);
        return true;
    }
    const bool was = dumpedFlag;
    dumpedFlag = true;
    if (was) {
        AddPiece(piece + QStringLiteral(" (See above)"), true);
        return true;
    }
    AddPiece(piece, true);
    return false;
}

bool TDump::Dumped(const QString& dumpname, const QString& objtype, TDumpableObj* obj)
{
    // A null object has no flag to keep, so it counts as a first visit every time.
    bool dummy = false;
    return Dumped(dumpname, objtype, obj ? obj->FDumped : dummy, QString());
}
