/*
 * Converts numbers to text and back, through printf-like patterns, placeholder patterns and plain
 * conversions. Floating-point output first turns the double into a Decimal of at most 15 digits,
 * rounds that in decimal, and then lays out the digits with the separators of the format settings.
 * FormatList handles a list of typed arguments, while FormatFloat picks a section by sign and lets
 * formatSection fill its placeholders. For reading, the Try functions do the parsing and report
 * failure by false; the StrTo functions raise EConvertError on it, and the Def functions return a
 * default.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"

#include <cmath>
#include <limits>

namespace plat {

namespace {

// A finite value as 0.d1d2d3... x 10^exp with at most 15 significant digits,
// the precision the runtime formats doubles with.
struct Decimal {
    // Set for -0.0 too, so the writers check that a digit other than zero is left before they
    // print a minus.
    bool negative = false;
    QString digits; // no trailing zeros; empty for zero
    // Position of the decimal point relative to the start of digits: 123.45 is "12345" with 3, and
    // 0.00123 is "123" with -2.
    int exp = 0;
};

// Fifteen digits hide the binary tail of a double: 0.1 + 0.2 becomes "3" with exponent 0, not
// 0.30000000000000004.
Decimal toDecimal(double value, int precision = 15)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a == 0.0)
        return d;
    const QString e = QString::number(a, 'e', precision - 1); // d.ddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(1) + e.mid(2, ePos - 2);
    // The text has one digit before its point and Decimal has none, hence the added 1: 1234.5 is
    // printed as 1.2345e+03 and becomes "12345" with exponent 4.
    d.exp = e.mid(ePos + 1).toInt() + 1;
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    return d;
}

// Keeps `count` leading digits, rounding the rest half away from zero.
void roundDigits(Decimal& d, int count)
{
    // With no more digits than asked for there is nothing to round; the writers add missing zeros
    // themselves.
    if (count >= d.digits.size())
        return;
    // The first digit lies more than one place below the last one kept, so the value rounds to
    // zero: 0.004 at one decimal has exponent -2 and count -1.
    if (count < 0) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
    // A count of 0 is valid and can still round up: 0.05 at one decimal drops its "5", and the
    // carry below makes it "1" with exponent 0, which is 0.1.
    const bool up = d.digits[count] >= QLatin1Char('5');
    d.digits.truncate(count);
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[i] == QLatin1Char('9')) {
            d.digits[i] = QLatin1Char('0');
            --i;
        }
        // The carry ran through every digit, so a new leading 1 moves the point: 9.99 at one
        // decimal goes from "99" to "100" while the exponent rises from 1 to 2, giving 10.0.
        if (i < 0) {
            d.digits.prepend(QLatin1Char('1'));
            ++d.exp;
        } else {
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
        }
    }
    // Restores the rule that digits has no trailing zeros and that zero is an empty string with
    // exponent 0.
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exp = 0;
}

// Integer and fraction digit strings of d rounded to `decimals` places.
void fixedParts(Decimal d, int decimals, QString& intPart, QString& frac)
{
    // exp + decimals is the number of leading digits to keep: 123.456 at two decimals keeps 3 + 2
    // digits, "12346", which splits into "123" and "46". The Decimal is passed by value, so the
    // caller's copy stays unrounded.
    roundDigits(d, d.exp + decimals);
    intPart.clear();
    frac.clear();
    if (!d.digits.isEmpty()) {
        if (d.exp > 0) {
            intPart = d.digits.left(d.exp);
            // Digits stop at the last nonzero one, so 1200 arrives as "12" with exponent 4 and
            // needs its zeros back.
            while (intPart.size() < d.exp)
                intPart += QLatin1Char('0');
            frac = d.digits.mid(d.exp);
        } else {
            // Below 1 the integer part stays empty and callers decide whether to show a 0. The
            // negated exponent gives the zeros after the point: "123" with -2 becomes "00123".
            frac = QString(-d.exp, QLatin1Char('0')) + d.digits;
        }
    }
    while (frac.size() < decimals)
        frac += QLatin1Char('0');
    frac.truncate(decimals);
}

QString groupThousands(const QString& digits, QChar sep)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += digits[i];
        // Counting the digits still to come places separators from the right: in 1234567 one
        // follows the 1 (six left) and one the 4 (three left), but none the last digit.
        const qsizetype left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += sep;
    }
    return out;
}

// True for an empty string as well, which the sign tests rely on when there is no integer or
// fraction part.
bool allZero(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

QString fixedText(double value, int decimals, bool thousands, const FormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Decimal d = toDecimal(value);
    QString ip, fr;
    fixedParts(d, decimals, ip, fr);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    QString out = thousands ? groupThousands(ip, fs.ThousandSeparator) : ip;
    if (decimals > 0)
        out += fs.DecimalSeparator + fr;
    // The sign is decided after rounding, so -0.001 at two decimals prints "0.00" and not "-0.00".
    if (d.negative && !(allZero(ip) && allZero(fr)))
        out.prepend(QLatin1Char('-'));
    return out;
}

// Scientific "d.dddE+ddd" with `precision` significant digits and at least
// `expDigits` exponent digits.
QString scientificText(double value, int precision, int expDigits, bool plusSign, bool trimZeros,
                       const FormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    Decimal d = toDecimal(value);
    roundDigits(d, precision);
    QString digits = d.digits;
    // Decimal puts the point before the first digit and this notation puts it after, so the
    // exponent is one lower; zero has no digits and gets 0.
    int exp = digits.isEmpty() ? 0 : d.exp - 1;
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    // Zeros fill up to the requested precision; beyond 15 digits they are only padding, since
    // toDecimal supplies no more.
    if (!trimZeros)
        while (digits.size() < precision)
            digits += QLatin1Char('0');
    QString out = digits.left(1);
    if (digits.size() > 1)
        out += fs.DecimalSeparator + digits.mid(1);
    out += QLatin1Char('E');
    if (exp < 0)
        out += QLatin1Char('-');
    else if (plusSign)
        out += QLatin1Char('+');
    QString e = QString::number(std::abs(exp));
    while (e.size() < expDigits)
        e.prepend(QLatin1Char('0'));
    out += e;
    if (d.negative && d.digits.size() > 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// Picks plain or scientific notation by size and drops trailing zeros, so a whole number has no
// decimal separator.
QString generalText(double value, int precision, const FormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    Decimal d = toDecimal(value);
    // Rounding comes before the choice of notation because a carry can raise the exponent.
    roundDigits(d, precision);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    // With 15 digits, 1e14 is still written out but 1e15 (exponent 16) becomes "1E15"; at the
    // small end 0.00001 is written out and 0.000001 becomes "1E-6".
    if (d.exp > precision || d.exp < -4)
        return scientificText(value, precision, 0, false, true, fs);
    QString ip, fr;
    if (d.exp > 0) {
        ip = d.digits.left(d.exp);
        while (ip.size() < d.exp)
            ip += QLatin1Char('0');
        fr = d.digits.mid(d.exp);
    } else {
        ip = QStringLiteral("0");
        fr = QString(-d.exp, QLatin1Char('0')) + d.digits;
    }
    QString out = ip;
    if (!fr.isEmpty())
        out += fs.DecimalSeparator + fr;
    if (d.negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

// Never returns, which lets callers go on without an else branch and leave values unset on the
// failing path.
[[noreturn]] void formatError(const QString& pattern)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
}

} // namespace

// Copies the pattern and replaces each % item by the next argument. Too few arguments, a wrong
// argument type or an unknown letter raises EConvertError; surplus arguments are ignored.
QString FormatList(const QString& pattern, std::initializer_list<FormatArg> args, const FormatSettings& fs)
{
    const FormatArg* argv = args.begin();
    const int argc = int(args.size());
    int next = 0;
    QString out;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n)
            formatError(pattern);
        if (pattern[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Reads digits at i and moves past them. Without digits it returns false and sets value to
        // 0. The limit keeps value far from int overflow and bounds the padding a pattern can ask
        // for.
        auto readNumber = [&](int& value) {
            bool any = false;
            value = 0;
            while (i < n && pattern[i].isDigit()) {
                value = value * 10 + pattern[i].digitValue();
                if (value > 100000)
                    formatError(pattern);
                ++i;
                any = true;
            }
            return any;
        };
        int width = -1, prec = -1, num = 0;
        bool left = false;
        // Optional argument index "n:".
        const qsizetype save = i;
        // Digits here may be an index or a width, and only a following ":" tells which; otherwise
        // i goes back and they are read again as the width. An index also moves the running
        // position, so "%1:s %s" uses arguments 1 and 2.
        if (readNumber(num) && i < n && pattern[i] == QLatin1Char(':'))
            next = num, ++i;
        else
            i = save;
        if (i < n && pattern[i] == QLatin1Char('-'))
            left = true, ++i;
        if (readNumber(num))
            width = num;
        if (i < n && pattern[i] == QLatin1Char('.')) {
            ++i;
            // A point without digits means precision 0, because readNumber clears num before it
            // looks.
            readNumber(num);
            prec = num;
        }
        if (i >= n)
            formatError(pattern);
        const QChar type = pattern[i].toLower();
        // Also catches an explicit index past the end, before argv is read.
        if (next >= argc)
            formatError(pattern);
        const FormatArg& a = argv[next++];
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!a.isInt())
                formatError(pattern);
            int64_t v = a.toInt();
            QString digits;
            bool neg = false;
            if (type == QLatin1Char('u')) {
                // A negative value that fits 32 bits is shown as a 32-bit unsigned number, so -1
                // gives 4294967295; anything lower is shown as 64 bits.
                const uint64_t u = (v >= std::numeric_limits<int32_t>::min() && v < 0) ? uint64_t(uint32_t(v)) : uint64_t(v);
                digits = QString::number(u);
            } else {
                neg = v < 0;
                // The magnitude is computed unsigned, because negating the lowest int64_t as a
                // signed value would overflow.
                digits = QString::number(neg ? uint64_t(0) - uint64_t(v) : uint64_t(v));
            }
            // Precision is a minimum digit count, and the sign is added afterwards: -7 with "%.4d"
            // gives "-0007".
            while (prec >= 0 && digits.size() < prec)
                digits.prepend(QLatin1Char('0'));
            text = neg ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x': {
            if (!a.isInt())
                formatError(pattern);
            const int64_t v = a.toInt();
            // Same 32-bit rule as for "u": -1 gives "FFFFFFFF", not sixteen digits.
            const uint64_t u = (v >= std::numeric_limits<int32_t>::min() && v < 0) ? uint64_t(uint32_t(v)) : uint64_t(v);
            text = QString::number(u, 16).toUpper();
            while (prec >= 0 && text.size() < prec)
                text.prepend(QLatin1Char('0'));
            break;
        }
        case 's':
            if (!a.isString())
                formatError(pattern);
            text = a.toString();
            // For strings the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (prec >= 0 && text.size() > prec)
                text.truncate(prec);
            break;
        case 'f':
        case 'n':
        case 'e':
        case 'g': {
            double v;
            if (a.isFloat())
                v = a.toFloat();
            else
                formatError(pattern);
            // Without a precision, "f" and "n" use 2 decimals while "e" and "g" use 15 significant
            // digits. The latter two are held to at least 1, since they need a leading digit.
            if (type == QLatin1Char('f'))
                text = fixedText(v, prec < 0 ? 2 : prec, false, fs);
            else if (type == QLatin1Char('n'))
                text = fixedText(v, prec < 0 ? 2 : prec, true, fs);
            else if (type == QLatin1Char('e'))
                text = scientificText(v, prec < 0 ? 15 : std::clamp(prec, 1, 18), 3, true, false, fs);
            else
                text = generalText(v, prec < 0 ? 15 : std::clamp(prec, 1, 18), fs);
            break;
        }
        default:
            formatError(pattern);
        }
        // Width is a minimum and longer text is never cut. Padding goes on the left unless the
        // item had a "-".
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// Gives at most 15 significant digits, so reading the text back need not return exactly the same
// double.
QString FloatToStr(double value, const FormatSettings& fs)
{
    return generalText(value, 15, fs);
}

QString FloatToFixed(double value, int decimals, const FormatSettings& fs)
{
    // A negative count of decimals is treated as 0 and one above 18 as 18.
    return fixedText(value, std::clamp(decimals, 0, 18), false, fs);
}

namespace {

struct Section {
    QString text;
};

// A ";" inside quotes does not split. The quotes stay in the sections because formatSection needs
// them to find its literals. The list has at least one entry, and a section may be empty.
QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    return sections;
}

// Takes the magnitude of the value; the minus is asked for through withSign. One pass measures the
// placeholders, the number is rounded to fit them, and a second pass writes digits and literals in
// pattern order.
QString formatSection(const QString& sec, double value, bool withSign, const FormatSettings& fs)
{
    // First pass: placeholders and options.
    int intPlaces = 0, minInt = 0, decPlaces = 0, minDec = 0;
    bool seenPoint = false, thousands = false, seenZero = false, scientific = false;
    int expDigits = 0;
    bool expPlus = false;
    qsizetype sciPos = -1, sciEnd = -1;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        // Placeholder characters inside quotes are literal text and must not be counted.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype j = sec.indexOf(c, i + 1);
            i = j < 0 ? sec.size() : j;
        } else if (scientific) {
            continue;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (seenPoint) {
                ++decPlaces;
                // Every decimal up to the last "0" is shown even when zero: "0.0#" has two places,
                // of which one is required.
                if (c == QLatin1Char('0'))
                    minDec = decPlaces;
            } else {
                ++intPlaces;
                if (c == QLatin1Char('0'))
                    seenZero = true;
                // From the first "0" on, each integer place is required, "#" included: "#,##0"
                // requires one digit and "#0##" three.
                if (seenZero)
                    ++minInt;
            }
        } else if (c == QLatin1Char('.')) {
            seenPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < sec.size()
                   && (sec[i + 1] == QLatin1Char('+') || sec[i + 1] == QLatin1Char('-'))) {
            // An "E" counts as an exponent only when "+" or "-" follows; otherwise it is plain
            // text. The zeros after the sign set the minimum number of exponent digits.
            scientific = true;
            expPlus = sec[i + 1] == QLatin1Char('+');
            sciPos = i;
            qsizetype j = i + 2;
            while (j < sec.size() && sec[j] == QLatin1Char('0'))
                ++expDigits, ++j;
            sciEnd = j;
        }
    }
    if (intPlaces + decPlaces == 0 && !scientific) {
        // Only literal text.
        QString out;
        for (qsizetype i = 0; i < sec.size(); ++i) {
            const QChar c = sec[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype j = sec.indexOf(c, i + 1);
                out += sec.mid(i + 1, (j < 0 ? sec.size() : j) - i - 1);
                i = j < 0 ? sec.size() : j;
            } else
                out += c;
        }
        // There are no digits to judge by here, so the minus is written whenever it was asked for.
        return withSign ? QLatin1Char('-') + out : out;
    }

    QString number; // for scientific: the whole mantissa and exponent
    QString ip, fr;
    bool nonZero = false;
    if (scientific) {
        Decimal d = toDecimal(value);
        // The number of integer placeholders sets the digits before the point: 12345 with
        // "00.0E+0" keeps three digits and has exponent 5 - 2 = 3, giving "12.3E+3".
        const int lead = std::max(intPlaces, 1);
        roundDigits(d, lead + decPlaces);
        QString digits = d.digits;
        int exp = digits.isEmpty() ? 0 : d.exp - lead;
        nonZero = !digits.isEmpty();
        while (digits.size() < lead + decPlaces)
            digits += QLatin1Char('0');
        ip = digits.left(lead);
        fr = digits.mid(lead, decPlaces);
        while (fr.size() > minDec && fr.endsWith(QLatin1Char('0')))
            fr.chop(1);
        number = ip;
        if (!fr.isEmpty())
            number += fs.DecimalSeparator + fr;
        // The exponent letter comes from the pattern, so its case is kept.
        number += sec[sciPos];
        if (exp < 0)
            number += QLatin1Char('-');
        else if (expPlus)
            number += QLatin1Char('+');
        QString e = QString::number(std::abs(exp));
        while (e.size() < expDigits)
            e.prepend(QLatin1Char('0'));
        number += e;
    } else {
        const Decimal d = toDecimal(value);
        fixedParts(d, decPlaces, ip, fr);
        // Judged on the rounded digits, so a negative value that rounds to zero gets no minus.
        nonZero = !allZero(ip) || !allZero(fr);
        while (ip.startsWith(QLatin1Char('0')))
            ip.remove(0, 1);
        // Only required places are filled: 7 with "000" gives "007", while 0.5 with "#.0" keeps an
        // empty integer part and prints ".5".
        while (ip.size() < minInt)
            ip.prepend(QLatin1Char('0'));
        // Optional decimals disappear from the right, so 1.5 with "0.00#" keeps "50" and with
        // "0.##" only "5".
        while (fr.size() > minDec && fr.endsWith(QLatin1Char('0')))
            fr.chop(1);
    }

    QString out;
    if (withSign && nonZero)
        out += QLatin1Char('-');
    const qsizetype digitsN = ip.size();
    // Lines the digits up with the placeholders from the right. With "#,##0", 1234567 has offset
    // 3, so three digits come before the first placeholder's own; 42 has offset -2, so the first
    // two placeholders stay empty.
    const qsizetype offset = digitsN - intPlaces; // extra leading digits when > 0
    int intIndex = 0, fracIndex = 0;
    bool inFraction = false, numberDone = false;
    // Grouping depends on the digits still to come, not on where the comma stands in the pattern.
    auto emitIntDigit = [&](qsizetype d) {
        out += ip[d];
        const qsizetype left = digitsN - 1 - d;
        if (thousands && left > 0 && left % 3 == 0)
            out += fs.ThousandSeparator;
    };
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype j = sec.indexOf(c, i + 1);
            out += sec.mid(i + 1, (j < 0 ? sec.size() : j) - i - 1);
            i = j < 0 ? sec.size() : j;
            continue;
        }
        if (scientific) {
            const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')
                                     || c == QLatin1Char(',');
            // The first placeholder writes the whole number, mantissa and exponent together; the
            // remaining ones up to sciEnd write nothing, while literals around them are kept.
            if ((placeholder && i < sciPos) || (i >= sciPos && i < sciEnd)) {
                if (!numberDone)
                    out += number, numberDone = true;
                continue;
            }
            out += c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!inFraction) {
                // Digits beyond the placeholders are written at the first one, so a large number
                // is never cut to fit the pattern.
                if (intIndex == 0)
                    for (qsizetype d = 0; d < offset; ++d)
                        emitIntDigit(d);
                const qsizetype d = intIndex + offset;
                if (d >= 0 && d < digitsN)
                    emitIntDigit(d);
                ++intIndex;
            } else {
                // Trailing zeros may have been trimmed, so there can be fewer digits than
                // placeholders.
                if (fracIndex < fr.size())
                    out += fr[fracIndex];
                ++fracIndex;
            }
        } else if (c == QLatin1Char('.')) {
            if (!inFraction) {
                // A pattern such as ".00" has no integer placeholder, so the integer digits are
                // written at the point: 12.5 gives "12.50".
                if (intIndex == 0)
                    for (qsizetype d = 0; d < digitsN; ++d)
                        emitIntDigit(d);
                inFraction = true;
                // The separator goes when no decimals remain: 3 with "0.##" gives "3". A second
                // point in the pattern writes nothing.
                if (!fr.isEmpty())
                    out += fs.DecimalSeparator;
            }
        } else if (c == QLatin1Char(',')) {
            // thousand separators are placed by the digits
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& pattern, double value, const FormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (pattern.isEmpty())
        return FloatToStr(value, fs);
    const QStringList sections = splitSections(pattern);
    // The third section is for an exact zero, -0.0 included; a small value that merely rounds to
    // zero stays with the section of its sign.
    if (value == 0.0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(sections[2], 0.0, false, fs);
    if (value < 0) {
        // A negative section gets the magnitude without a minus and must show the sign itself:
        // -2.5 with "0.0;(0.0)" gives "(2.5)". When it is missing or empty, the first section is
        // used with a minus.
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatSection(sections[1], -value, false, fs);
        return formatSection(sections[0], -value, true, fs);
    }
    return formatSection(sections[0], value, false, fs);
}

QString IntToStr(int64_t value)
{
    return QString::number(value);
}

// digits is a minimum: 255 with 4 gives "00FF", and longer numbers are not cut. The parameter is
// unsigned, so a negative argument arrives as its 64-bit pattern.
QString IntToHex(uint64_t value, int digits)
{
    QString s = QString::number(value, 16).toUpper();
    while (s.size() < digits)
        s.prepend(QLatin1Char('0'));
    return s;
}

// Accepts leading blanks, one sign, then decimal digits or hexadecimal after "$" or "0x". Anything
// after the digits, even a blank, makes it fail, and value is then left unchanged.
bool TryStrToInt64(const QString& text, int64_t& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].unicode() <= ' ')
        ++i;
    bool neg = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        neg = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$'))
        base = 16, ++i;
    else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')))
        base = 16, i += 2;
    // A sign or prefix with nothing behind it is not a number.
    if (i >= n)
        return false;
    uint64_t acc = 0;
    for (; i < n; ++i) {
        const int dv = text[i].isDigit() && text[i].unicode() < 128 ? text[i].digitValue()
                       : (base == 16 && QStringLiteral("abcdefABCDEF").contains(text[i]))
                           ? text[i].toLower().unicode() - 'a' + 10
                           : -1;
        if (dv < 0 || dv >= base)
            return false;
        // Tested before multiplying, as an unsigned overflow would wrap silently and yield a wrong
        // number.
        if (acc > (std::numeric_limits<uint64_t>::max() - uint64_t(dv)) / uint64_t(base))
            return false;
        acc = acc * uint64_t(base) + uint64_t(dv);
    }
    if (base == 10) {
        // The negative range reaches one further than the positive, so "-9223372036854775808" is
        // accepted and the same digits without the minus are not.
        const uint64_t limit = neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                   : uint64_t(std::numeric_limits<int64_t>::max());
        if (acc > limit)
            return false;
        value = neg ? int64_t(0 - acc) : int64_t(acc);
    } else {
        // Hexadecimal may fill all 64 bits, so "$FFFFFFFFFFFFFFFF" reads as -1.
        value = neg ? -int64_t(acc) : int64_t(acc);
    }
    return true;
}

bool TryStrToInt(const QString& text, int32_t& value)
{
    int64_t v;
    if (!TryStrToInt64(text, v))
        return false;
    // The parsed value no longer shows how it was written, so the text is searched for the prefix
    // again.
    const bool hex = text.contains(QLatin1Char('$')) || text.contains(QLatin1String("0x"), Qt::CaseInsensitive);
    if (hex && v >= 0 && v <= int64_t(std::numeric_limits<uint32_t>::max())) {
        value = int32_t(uint32_t(v)); // "$FFFFFFFF" is -1, as the runtime reads it
        return true;
    }
    // Decimal text must fit the signed range: "4294967295" fails here although "$FFFFFFFF" is
    // accepted.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = int32_t(v);
    return true;
}

int32_t StrToInt(const QString& text)
{
    int32_t v;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int64_t StrToInt64(const QString& text)
{
    int64_t v;
    if (!TryStrToInt64(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// Returns def for malformed text and for numbers outside 32 bits alike, so the caller cannot tell
// them apart.
int32_t StrToIntDef(const QString& text, int32_t def)
{
    int32_t v;
    return TryStrToInt(text, v) ? v : def;
}

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QString norm;
    norm.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == fs.DecimalSeparator)
            norm += QLatin1Char('.');
        else if (c.isDigit() && c.unicode() < 128)
            norm += c;
        else if (c == QLatin1Char('-') || c == QLatin1Char('+'))
            norm += c;
        else if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            norm += QLatin1Char('e');
        else
            return false;
    }
    bool ok = false;
    const double v = norm.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString& text, const FormatSettings& fs)
{
    double v;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Blank, malformed and overflowing text all give def.
double StrToFloatDef(const QString& text, double def, const FormatSettings& fs)
{
    double v;
    return TryStrToFloat(text, v, fs) ? v : def;
}

} // namespace plat
