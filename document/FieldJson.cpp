/*
 * Converts between JSON members and the plain values that fields keep. The readers leave their
 * output untouched when they answer false, so a caller can pass a variable that already holds its
 * default. NameIndex and Name are each other's inverse as long as both get the same names in the
 * same order. The writers add a nested object for a brush or pen, with numbers partly as text that
 * ToInt can read back.
 */
#include "document/FieldJson.h"

#include <algorithm>
#include <cstring>

namespace fieldjson {

bool IntText(const plat::JsonValue& v, int& out)
{
    // Blanks around the number are allowed: " 12 " gives 12, while "12a", "12.5", an empty text or
    // a number too large for int fails.
    if (!v.isString())
        return false;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (ok)
        out = n;
    return ok;
}

bool ToInt(const plat::JsonValue& v, int& out)
{
    if (v.isInt()) {
        const int64_t n = v.toInt64();
        if (n < INT32_MIN || n > INT32_MAX)
            return false;
        out = int(n);
        return true;
    }
    // A whole double counts as an integer: 3.0 gives 3, but 3.5 differs from its truncated value 3
    // and is refused.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != double(int64_t(d)) || d < INT32_MIN || d > INT32_MAX)
            return false;
        out = int(d);
        return true;
    }
    return IntText(v, out);
}

bool& AsciiNameCompare()
{
    static bool on = true;
    return on;
}

namespace {

// As Qt compares without case, for ASCII texts: ASCII letters fold, nothing
// else does, and no other character folds to an ASCII one. A name with
// another byte goes to Qt.
bool sameNameNoCase(QStringView text, const char* name)
{
    const size_t n = std::strlen(name);
    if (size_t(text.size()) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const char16_t a = text[qsizetype(i)].unicode();
        const auto b = static_cast<unsigned char>(name[i]);
        if (b >= 0x80)
            return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        // Bit 0x20 folds letters but also joins pairs such as '@' (0x40) and '`' (0x60), so the
        // range test refuses a match outside a to z.
        if (a != b && ((a | 0x20) != (b | 0x20) || (b | 0x20) < 'a' || (b | 0x20) > 'z'))
            return false;
    }
    return true;
}

} // namespace

bool NameIndex(const plat::JsonValue* v, std::initializer_list<const char*> names, int& out)
{
    if (!v || !v->isString())
        return false;
    const QString text = v->toString();
    const bool ascii =
        AsciiNameCompare() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    int i = 0;
    for (const char* n : names) {
        if (ascii ? sameNameNoCase(text, n) : text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            out = i;
            return true;
        }
        ++i;
    }
    return false; // an unknown name keeps the value
}

QString Name(int index, std::initializer_list<const char*> names)
{
    // The sign is tested before the cast to size_t; an index outside the list gives a null string.
    return index >= 0 && size_t(index) < names.size() ? QString::fromLatin1(names.begin()[index]) : QString();
}

void WriteBrush(plat::JsonObject& json, const plat::Brush& brush)
{
    plat::JsonObject& b = json.addObject(QStringLiteral("brush"));
    // A colour with its top bit set becomes negative: 0xFF000008 is written as -16777208.
    b.add(QStringLiteral("color"), int(int32_t(brush.BrushColor))); // signed, as colours are stored
    b.add(QStringLiteral("style"), QString::number(int(brush.Style)));
}

void WritePen(plat::JsonObject& json, const plat::Pen& pen, int widthMu)
{
    plat::JsonObject& p = json.addObject(QStringLiteral("pen"));
    p.add(QStringLiteral("color"), int(int32_t(pen.PenColor)));
    p.add(QStringLiteral("style"), QString::number(int(pen.Style)));
    p.add(QStringLiteral("width"), QString::number(pen.Width));
    if (widthMu >= 0)
        p.add(QStringLiteral("widthMu"), QString::number(widthMu));
}

} // namespace fieldjson
