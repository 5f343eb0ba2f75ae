/*
 * Converts a font to a single settings string and back. FontToString builds seven lines of object
 * text and joins them as comma text; StringToFont splits that text, checks the frame and reads the
 * properties by name. The two must agree on property names, quoting and style names, since an
 * unknown name makes the whole text invalid. WriteRegFont stores the result as a string value.
 */
#include "foundation/RegFont.h"

#include "foundation/regutils.h"
#include "platform/rtl/StringList.h"

#include <QStringList>

namespace {

// Doubles inner quotes so that the closing quote stays recognisable: O'Neil becomes 'O''Neil'.
// StringToFont undoes this.
QString quoted(const QString& text)
{
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString FontToString(const plat::Font& font)
{
    QStringList styles;
    const std::pair<plat::FontStyle, const char*> names[] = {
        {plat::fsBold, "fsBold"}, {plat::fsItalic, "fsItalic"}, {plat::fsUnderline, "fsUnderline"},
        {plat::fsStrikeOut, "fsStrikeOut"}};
    for (const auto& [bit, name] : names)
        if (font.Style & bit)
            styles << QLatin1String(name);
    const QStringList lines = {
        QStringLiteral("object TFontWrapper"),
        QStringLiteral("  Font.Charset = %1").arg(font.Charset),
        QStringLiteral("  Font.Color = %1").arg(qint64(font.FontColor)),
        QStringLiteral("  Font.Height = %1").arg(font.Height),
        QStringLiteral("  Font.Name = ") + quoted(font.Name),
        QStringLiteral("  Font.Style = [") + styles.join(QStringLiteral(", ")) + QLatin1Char(']'),
        QStringLiteral("end"),
    };
    return plat::GetCommaText(lines);
}

bool StringToFont(const QString& text, plat::Font& font)
{
    const QStringList lines = plat::ParseCommaText(text);
    // The size test comes first because front() and back() need a non-empty list. A text of just
    // the two frame lines passes and changes nothing.
    if (lines.size() < 2 || lines.front().trimmed() != QLatin1String("object TFontWrapper") ||
        lines.back().trimmed() != QLatin1String("end"))
        return false;
    // Works on a copy, so a bad line further down leaves the caller's font untouched. Properties
    // absent from the text keep the values the font came with.
    plat::Font f = font;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const qsizetype eq = line.indexOf(QLatin1String(" = "));
        if (eq < 0)
            return false;
        const QString name = line.left(eq);
        // Skips the three characters of " = ".
        const QString value = line.mid(eq + 3);
        bool ok = true;
        if (name == QLatin1String("Font.Charset"))
            f.Charset = value.toInt(&ok);
        else if (name == QLatin1String("Font.Color"))
            f.FontColor = plat::Color(value.toLongLong(&ok));
        else if (name == QLatin1String("Font.Height"))
            f.Height = value.toInt(&ok);
        else if (name == QLatin1String("Font.Name")) {
            // The length test rejects a lone quote, which would otherwise count as both the
            // opening and the closing one.
            ok = value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''));
            f.Name = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (name == QLatin1String("Font.Style")) {
            ok = value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']'));
            // Cleared first, so the listed styles replace the old ones; "[]" leaves no style set.
            f.Style = 0;
            for (const QString& s : value.mid(1, value.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString n = s.trimmed();
                if (n == QLatin1String("fsBold"))
                    f.Style |= plat::fsBold;
                else if (n == QLatin1String("fsItalic"))
                    f.Style |= plat::fsItalic;
                else if (n == QLatin1String("fsUnderline"))
                    f.Style |= plat::fsUnderline;
                else if (n == QLatin1String("fsStrikeOut"))
                    f.Style |= plat::fsStrikeOut;
                else
                    ok = false;
            }
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    font = f;
    return true;
}

bool WriteRegFont(const plat::Font& font, const QString& key, const QString& name)
{
    return WriteRegString(0, key, name, FontToString(font));
}
