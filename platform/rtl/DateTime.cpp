/*
 * Converts between calendar fields and day-count doubles, and renders such values through letter
 * patterns. The encoding functions build the number, with the Try forms reporting bad input and
 * the others raising on it. Reading goes back through split(), which gives whole days and
 * milliseconds of the day, so the date, time and weekday of one value agree. Formatting decodes
 * the value once per pattern and walks the letters, calling itself when a letter stands for a
 * pattern held in the settings.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace plat {

namespace {

// Day zero as a Julian day number; adding or subtracting it is the whole conversion between a
// TDateTime day and a QDate.
const qint64 kBaseJulianDay = QDate(1899, 12, 30).toJulianDay();

// Whole days and milliseconds of the day; the time of a negative value is
// its fraction's absolute value, as the runtime counts.
void split(TDateTime dt, qint64& days, qint64& msecs)
{
    // NaN, infinities and values beyond three million days become day zero at midnight, because
    // casting them to qint64 could be undefined.
    if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) {
        days = 0;
        msecs = 0;
        return;
    }
    const double whole = std::trunc(dt);
    days = qint64(whole);
    // The fraction is taken without its sign: -1.25 gives day -1 and 21600000 ms, which is 06:00
    // on 1899-12-29, not 18:00 of the day before.
    msecs = std::llround(std::fabs(dt - whole) * MSecsPerDay);
    // Rounding can reach a full 86400000 ms; moving that into the day count keeps msecs below one
    // day, which DecodeTime and QTime rely on.
    if (msecs >= qint64(MSecsPerDay)) {
        msecs -= qint64(MSecsPerDay);
        days += dt < 0 ? -1 : 1;
    }
}

} // namespace

// Years are limited to 1 to 9999 and the day must exist in its month. On false, result is left
// untouched. 1900-01-01 encodes as 2.
bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - kBaseJulianDay);
    return true;
}

// Every field is range-checked, so 24:00 and a 60th second are refused and the result stays below
// 1. 06:00 gives 21600000 / 86400000 = 0.25.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime t = EncodeTime(hour, min, sec, msec);
    // For days before day zero the time is subtracted, since split() reads the fraction by its
    // size: day -1 at 06:00 must be -1.25.
    return d >= 0 ? d + t : d - t;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    qint64 days, ms;
    split(dt, days, ms);
    const QDate d = QDate::fromJulianDay(days + kBaseJulianDay);
    year = d.year();
    month = d.month();
    day = d.day();
}

// Works on the rounded whole milliseconds from split(), so no field can show 60 or 1000. 45296789
// ms gives 12, 34, 56 and 789.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    qint64 days, ms;
    split(dt, days, ms);
    hour = int(ms / 3600000);
    min = int(ms / 60000 % 60);
    sec = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

int DayOfWeek(TDateTime dt)
{
    qint64 days, ms;
    split(dt, days, ms);
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 before 1 is added, so
    // Sunday gives 1, Monday 2 and Saturday 7.
    return QDate::fromJulianDay(days + kBaseJulianDay).dayOfWeek() % 7 + 1;
}

TDateTime FromQDateTime(const QDateTime& qdt)
{
    // Values in another time zone are shifted to local time first, because a TDateTime carries no
    // zone.
    const QDateTime local = qdt.toLocalTime();
    const double days = double(local.date().toJulianDay() - kBaseJulianDay);
    const double t = local.time().msecsSinceStartOfDay() / MSecsPerDay;
    // Same sign rule as EncodeDateTime, so that split() finds the same time again.
    return days >= 0 ? days + t : days - t;
}

QDateTime ToQDateTime(TDateTime dt)
{
    qint64 days, ms;
    split(dt, days, ms);
    return QDateTime(QDate::fromJulianDay(days + kBaseJulianDay), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return std::trunc(Now());
}

// Keeps only the fraction of the current moment, so the result counts as a time on day zero.
TDateTime Time()
{
    const TDateTime n = Now();
    return n - std::trunc(n);
}

namespace {

// Pads with zeros on the left but never cuts: a number wider than width keeps all its digits.
QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

bool startsWithCi(const QString& s, qsizetype pos, const char* what)
{
    return s.mid(pos).startsWith(QLatin1String(what), Qt::CaseInsensitive);
}

// Looks through the whole pattern beforehand, because the hour letters usually stand before the
// am/pm marker that changes them. Quoted text is passed over, so a marker inside a literal does
// not switch to the 12-hour clock.
bool usesTwelveHour(const QString& p)
{
    QChar quote;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else if (startsWithCi(p, i, "am/pm") || startsWithCi(p, i, "a/p") || startsWithCi(p, i, "ampm"))
            return true;
    }
    return false;
}

void formatInto(QString& out, const QString& p, TDateTime dt, const FormatSettings& fs, int depth)
{
    // Settings can refer back to themselves, such as a ShortDateFormat containing "c". Nesting
    // beyond three levels writes nothing, which ends such a loop.
    if (depth > 3)
        return;
    int year, month, day, hour, min, sec, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
    const bool twelve = usesTwelveHour(p);
    // Tells whether "m" means minutes. Separators, literals and am/pm markers leave it set, so in
    // "hh:mm" the ":" does not turn the minutes into a month.
    bool lastWasHour = false;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        const QChar lc = c.toLower();
        // Length of the run of the current letter, ignoring case; it must be called before i moves
        // on.
        auto count = [&]() {
            qsizetype j = i;
            while (j < n && p[j].toLower() == lc)
                ++j;
            return int(j - i);
        };
        switch (lc.unicode()) {
        case '"':
        case '\'': {
            qsizetype j = p.indexOf(c, i + 1);
            // A literal without its closing quote runs to the end of the pattern; i then passes n
            // and the loop ends.
            if (j < 0)
                j = n;
            out += p.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        case '/':
            out += fs.DateSeparator;
            ++i;
            continue;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            continue;
        case 'c':
            formatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
            // The time is left out at exactly midnight, so a pure date prints without "00:00:00".
            if (hour || min || sec || msec) {
                out += QLatin1Char(' ');
                formatInto(out, fs.LongTimeFormat, dt, fs, depth + 1);
            }
            i += count();
            lastWasHour = false;
            continue;
        case 'd': {
            const int k = count();
            i += k;
            if (k == 1)
                out += QString::number(day);
            else if (k == 2)
                out += pad(day, 2);
            else if (k == 3)
                out += fs.ShortDayNames.value(DayOfWeek(dt) - 1);
            else if (k == 4)
                out += fs.LongDayNames.value(DayOfWeek(dt) - 1);
            else if (k == 5)
                formatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
            else
                formatInto(out, fs.LongDateFormat, dt, fs, depth + 1);
            lastWasHour = false;
            continue;
        }
        case 'm': {
            const int k = count();
            i += k;
            if (lastWasHour)
                out += k == 1 ? QString::number(min) : pad(min, 2);
            else if (k == 1)
                out += QString::number(month);
            else if (k == 2)
                out += pad(month, 2);
            else if (k == 3)
                out += fs.ShortMonthNames.value(month - 1);
            else
                out += fs.LongMonthNames.value(month - 1);
            // Only the first "m" run after an hour is minutes; the next one is the month again.
            lastWasHour = false;
            continue;
        }
        case 'y': {
            const int k = count();
            i += k;
            // One or two letters give the last two digits, three or more the full year: 2005 is
            // "05" or "2005".
            out += k <= 2 ? pad(year % 100, 2) : pad(year, 4);
            lastWasHour = false;
            continue;
        }
        case 'h': {
            // At most two letters are taken at a time, so "hhh" is read as "hh" followed by "h".
            const int k = std::min(count(), 2);
            i += k;
            int h = hour;
            if (twelve) {
                // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : pad(h, 2);
            lastWasHour = true;
            continue;
        }
        case 'n': {
            const int k = std::min(count(), 2);
            i += k;
            out += k == 1 ? QString::number(min) : pad(min, 2);
            lastWasHour = false;
            continue;
        }
        case 's': {
            const int k = std::min(count(), 2);
            i += k;
            out += k == 1 ? QString::number(sec) : pad(sec, 2);
            lastWasHour = false;
            continue;
        }
        case 'z': {
            const int k = std::min(count(), 3);
            i += k;
            // Two letters already give three digits: 7 ms is "7" for "z" and "007" for "zz".
            out += k == 1 ? QString::number(msec) : pad(msec, 3);
            lastWasHour = false;
            continue;
        }
        case 't': {
            const int k = count();
            i += std::min(k, 2);
            formatInto(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
            lastWasHour = false;
            continue;
        }
        case 'a':
            if (startsWithCi(p, i, "am/pm")) {
                // The marker is copied out of the pattern itself, so its letter case is kept:
                // "AM/PM" prints "PM" and "am/pm" prints "pm".
                const QString src = p.mid(hour < 12 ? i : i + 3, 2);
                out += src;
                i += 5;
            } else if (startsWithCi(p, i, "a/p")) {
                out += p[hour < 12 ? i : i + 2];
                i += 3;
            } else if (startsWithCi(p, i, "ampm")) {
                out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        default:
            out += c;
            ++i;
        }
    }
}

} // namespace

QString FormatDateTime(const QString& pattern, TDateTime dt, const FormatSettings& fs)
{
    QString out;
    formatInto(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, dt, fs, 0);
    return out;
}

QString DateToStr(TDateTime dt, const FormatSettings& fs)
{
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}

QString TimeToStr(TDateTime dt, const FormatSettings& fs)
{
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}

// Goes through "c", so the text has no time part when dt falls on midnight.
QString DateTimeToStr(TDateTime dt, const FormatSettings& fs)
{
    return FormatDateTime(QStringLiteral("c"), dt, fs);
}

} // namespace plat
