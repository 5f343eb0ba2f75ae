/*
 * Converts string lists to and from delimited text and line text, and treats items as "name=value"
 * pairs. The comma forms are the delimited routines with fixed arguments, and the lookups by name
 * all go through ListIndexOfName, so they agree on which item matches. Nothing is cached: each
 * call scans the list or text it is given.
 */
#include "platform/rtl/StringList.h"

namespace plat {

namespace {

QString quoted(const QString& s, QChar quote)
{
    QString out(quote);
    for (QChar c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

// The zero character is not a blank here; the parser treats it as the end of the text.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

QString GetDelimitedText(const QStringList& list, QChar delimiter, QChar quote, bool strict)
{
    // An empty list gives empty text, so a single empty item needs the two quotes to be told apart
    // when parsed back.
    if (list.size() == 1 && list.first().isEmpty())
        return QString(quote) + quote;
    QString out;
    for (qsizetype k = 0; k < list.size(); ++k) {
        const QString& s = list[k];
        bool needQuote = false;
        for (QChar c : s) {
            if (c.unicode() == 0)
                break; // the runtime scans up to a zero character
            // With a comma as delimiter, the item a b is quoted when not strict and left bare when
            // strict; a,b is quoted in both modes.
            if (c == quote || c == delimiter || (!strict && c.unicode() <= ' ')) {
                needQuote = true;
                break;
            }
        }
        if (k > 0)
            out += delimiter;
        out += needQuote ? quoted(s, quote) : s;
    }
    return out;
}

QStringList ParseDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict)
{
    QStringList list;
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype n = nul >= 0 ? nul : text.size();
    // Only a capacity estimate: delimiters inside quotes are counted too, so it may be higher than
    // the number of items.
    list.reserve(QStringView(text).left(n).count(delimiter) + 1);
    qsizetype p = 0;
    if (!strict)
        while (p < n && isBlank(text[p]))
            ++p;
    // Each pass consumes an item, a delimiter or both, so the loop ends. In "a,,b" the second pass
    // stops at once on the second comma and adds an empty item.
    while (p < n) {
        QString s;
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    // A doubled quote stands for one quote character and a single one closes the
                    // item: "x""y" yields x"y. An unclosed item runs to the end of the text.
                    if (p + 1 < n && text[p + 1] == quote) {
                        s += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != delimiter && (strict || text[p].unicode() > ' '))
                ++p;
            s = text.mid(start, p - start);
        }
        list << std::move(s);
        if (!strict)
            while (p < n && isBlank(text[p]))
                ++p;
        if (p < n && text[p] == delimiter) {
            // A delimiter as the very last character adds the empty item after it, because the
            // outer loop ends before it could: "a," gives a and an empty item.
            if (p + 1 >= n)
                list << QString();
            do
                ++p;
            while (!strict && p < n && isBlank(text[p]));
        }
    }
    return list;
}

QString GetCommaText(const QStringList& list)
{
    return GetDelimitedText(list, QLatin1Char(','), QLatin1Char('"'), false);
}

QStringList ParseCommaText(const QString& text)
{
    return ParseDelimitedText(text, QLatin1Char(','), QLatin1Char('"'), false);
}

QString GetListText(const QStringList& list)
{
    // Items are written as they are, so one that contains a line break comes back from
    // ParseListText as several.
    QString out;
    for (const QString& s : list)
        out += s + QLatin1String("\r\n");
    return out;
}

QStringList ParseListText(const QString& text)
{
    QStringList list;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            list << text.mid(start, i - start);
            // CR LF counts as one break; without this skip, its LF would add an empty item.
            if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break is an item of its own, but a final break adds none: "a" and "a"
    // with CR LF both give one item.
    if (start < n)
        list << text.mid(start);
    return list;
}

QString ListName(const QStringList& list, int index)
{
    if (index < 0 || index >= list.size())
        return QString();
    // The first "=" divides the item, so "a=b=c" has the name a and the value b=c. An item without
    // one has neither.
    const qsizetype eq = list[index].indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : list[index].left(eq);
}

QString ListValueFromIndex(const QStringList& list, int index)
{
    if (index < 0 || index >= list.size())
        return QString();
    const qsizetype eq = list[index].indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : list[index].mid(eq + 1);
}

int ListIndexOfName(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i) {
        const qsizetype eq = list[i].indexOf(QLatin1Char('='));
        // Returns the first match, so later duplicates of a name stay hidden. Items without "="
        // never match, even for an empty name.
        if (eq >= 0 && QStringView(list[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ListValue(const QStringList& list, const QString& name)
{
    // A missing name and an empty value both give empty text; use ListIndexOfName to tell them
    // apart.
    const int i = ListIndexOfName(list, name);
    return i < 0 ? QString() : ListValueFromIndex(list, i);
}

void SetListValue(QStringList& list, const QString& name, const QString& value)
{
    const int i = ListIndexOfName(list, name);
    if (value.isEmpty()) {
        if (i >= 0)
            list.removeAt(i);
    } else if (i >= 0) {
        // The item keeps its position but takes the caller's spelling of the name.
        list[i] = name + QLatin1Char('=') + value;
    } else {
        list << name + QLatin1Char('=') + value;
    }
}

} // namespace plat
