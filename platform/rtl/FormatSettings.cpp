/*
 * Supplies the number and date settings that the format routines fall back on, either as fixed
 * defaults or derived from a Qt locale. DefaultFormatSettings hands out one shared record by
 * reference, so an assignment through it changes what later callers see. FormatSettingsFromLocale
 * only builds and returns a separate record; it takes effect when the caller assigns it. Its
 * patterns are first translated into the runtime's letters, and the separators are then read from
 * the translated text, so that order matters.
 */
#include "platform/rtl/FormatSettings.h"

#include <QLocale>

namespace plat {

FormatSettings::FormatSettings()
{
    // The lists are filled here because FormatSettingsFromLocale later overwrites them by index
    // and needs 12 month and 7 day entries to be present.
    ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                       QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                       QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    LongMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                      QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                      QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                      QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    ShortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                     QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    LongDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                    QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                    QStringLiteral("Saturday")};
}

FormatSettings& DefaultFormatSettings()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static FormatSettings settings;
    return settings;
}

void ResetDefaultFormatSettings()
{
    // Assigns into the existing record, so references obtained earlier stay valid and see the
    // defaults.
    DefaultFormatSettings() = FormatSettings();
}

namespace {

// Qt's date pattern letters turned into the runtime's ("M" month -> "m",
// "m" minute -> "n", "AP" -> "AMPM").
QString fromQtPattern(const QString& qt)
{
    QString out;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        // Qt quotes literal text with apostrophes, the runtime with double quotes: 'de' becomes
        // "de", and its letters escape the translation below. A missing closing quote takes the
        // rest of the pattern.
        if (c == QLatin1Char('\'')) {
            qsizetype j = qt.indexOf(QLatin1Char('\''), i + 1);
            if (j < 0)
                j = qt.size();
            out += QLatin1Char('"') + qt.mid(i + 1, j - i - 1) + QLatin1Char('"');
            i = j;
        } else if (c == QLatin1Char('M'))
            out += QLatin1Char('m');
        else if (c == QLatin1Char('m'))
            out += QLatin1Char('n');
        else if (c == QLatin1Char('H'))
            out += QLatin1Char('h');
        else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < qt.size() && (qt[i + 1] == QLatin1Char('P') || qt[i + 1] == QLatin1Char('p')))
                ++i;
            out += QStringLiteral("AMPM");
        } else if (c == QLatin1Char('t'))
            continue;
        else
            out += c;
    }
    // Dropping the time zone letter t can leave a blank at the end: "HH:mm:ss t" becomes "hh:nn:ss
    // " and is trimmed here.
    return out.trimmed();
}

QChar firstSeparator(const QString& pattern, const QString& letters, QChar fallback)
{
    // The first character that is no pattern letter, blank or quote is the separator: "dd.mm.yy"
    // gives ".".
    for (QChar c : pattern)
        if (!letters.contains(c, Qt::CaseInsensitive) && !c.isSpace() && c != QLatin1Char('"'))
            return c;
    return fallback;
}

} // namespace

FormatSettings FormatSettingsFromLocale(const QLocale& locale)
{
    FormatSettings fs;
    if (!locale.decimalPoint().isEmpty())
        fs.DecimalSeparator = locale.decimalPoint().at(0);
    if (!locale.groupSeparator().isEmpty())
        fs.ThousandSeparator = locale.groupSeparator().at(0);
    const QString shortDate = fromQtPattern(locale.dateFormat(QLocale::ShortFormat));
    const QString longTime = fromQtPattern(locale.timeFormat(QLocale::LongFormat));
    fs.DateSeparator = firstSeparator(shortDate, QStringLiteral("dmy"), fs.DateSeparator);
    fs.TimeSeparator = firstSeparator(longTime, QStringLiteral("hnsz"), fs.TimeSeparator);
    // Patterns keep "/" and ":" as placeholders for the separators.
    QString sd = shortDate;
    // A pattern "dd.mm.yy" is stored as "dd/mm/yy" with "." in DateSeparator. The long date keeps
    // its own punctuation.
    sd.replace(fs.DateSeparator, QLatin1Char('/'));
    fs.ShortDateFormat = sd;
    fs.LongDateFormat = fromQtPattern(locale.dateFormat(QLocale::LongFormat));
    QString lt = longTime;
    lt.replace(fs.TimeSeparator, QLatin1Char(':'));
    fs.LongTimeFormat = lt;
    QString st = fromQtPattern(locale.timeFormat(QLocale::ShortFormat));
    // Uses the separator found in the long time pattern, since the record holds one for both
    // forms.
    st.replace(fs.TimeSeparator, QLatin1Char(':'));
    fs.ShortTimeFormat = st;
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        // The record starts its week on Sunday, so index 0 asks Qt for day 7 and indexes 1 to 6
        // match Qt's numbers.
        const int qtDay = d == 0 ? 7 : d; // Qt: Monday = 1 ... Sunday = 7
        fs.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

} // namespace plat
