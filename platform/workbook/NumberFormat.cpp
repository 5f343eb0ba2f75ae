/*
 * Turns a spreadsheet number format code into display text for numbers, dates and strings. The
 * constructor splits the code at its semicolons and parses each section once into tokens and
 * flags, which are only read afterwards. formatNumber chooses a section by condition or by the
 * sign of the value, and the section's flags decide between general, renderDate, renderNumber and
 * bare literals. formatText instead looks for a section with a text placeholder. The free
 * functions at the end supply the codes of built-in format ids and convert between day serials and
 * calendar dates; renderDate relies on SerialToDate for that.
 */
#include "platform/workbook/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

namespace nfdetail {

// Month is provisional while parsing: parseSection turns some of them into Minute. Denominator is
// a fixed number after a slash, such as the 8 in "# ?/8".
enum class Tok {
    Literal, Digit, Point, Comma, Percent, Exponent, Slash, Denominator, General, Text,
    Year, Month, Day, Hour, Minute, Second, Fraction, AmPm, ElapsedH, ElapsedM, ElapsedS
};

struct Token {
    Tok kind;
    QString text; // literal text; digit placeholder char; exponent sign; am/pm spelling
    int len = 0;  // run length of date letters, fraction-of-second digits
};

enum class CondOp { None, Lt, Le, Gt, Ge, Eq, Ne };

// None accepts every value. The comparisons are exact, on the value before any percent scaling or
// rounding.
bool testCondition(CondOp op, double limit, double v)
{
    switch (op) {
    case CondOp::Lt: return v < limit;
    case CondOp::Le: return v <= limit;
    case CondOp::Gt: return v > limit;
    case CondOp::Ge: return v >= limit;
    case CondOp::Eq: return v == limit;
    case CondOp::Ne: return v != limit;
    case CondOp::None: return true;
    }
    return true;
}

} // namespace nfdetail

using namespace nfdetail;

namespace {

// Digits of |v| rounded half away from zero at `decimals` places, working on
// the 15 significant digits Excel keeps.
void roundDigits(double v, int decimals, QByteArray& intPart, QByteArray& fracPart)
{
    v = std::fabs(v);
    intPart.clear();
    // Filled with zeros up front, so the early returns below already carry the right number of
    // decimals.
    fracPart = QByteArray(std::max(decimals, 0), '0');
    if (v == 0 || !std::isfinite(v)) {
        intPart = "0";
        return;
    }
    char buf[48];
    // This prints one digit, the point and 14 more digits, which is why the digits are taken from
    // buf[0] and from buf + 2. 1234.5 gives the digits 12345 followed by zeros, and exp 3.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 14);
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits d0 d1 ... with the decimal point after position exp
    const int keep = exp + 1 + decimals; // digits kept
    // The value is below a tenth of the last place shown: 0.004 with one decimal has exp -3 and
    // keep -1. With keep 0 the first digit still decides, so 0.06 becomes 0.1.
    if (keep < 0) {
        intPart = "0";
        return;
    }
    QByteArray kept = digits.left(std::min<qsizetype>(keep, digits.size()));
    if (keep < digits.size() && digits[keep] >= '5') {
        // Carry the rounding leftwards through the nines: 1.296 at two decimals keeps 129 and
        // becomes 130.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0)
            kept[i] = char(kept[i] + 1);
        else {
            kept.prepend('1');
            // All kept digits were nines, so the result is the next power of ten: 9.96 with one
            // decimal restarts as 10 and gives "10" and "0". A power of ten has nothing to round
            // up, so this recurses once at most.
            return roundDigits(std::pow(10.0, exp + 1), decimals, intPart, fracPart);
        }
    }
    // More places can be asked for than the 15 digits available, as with 1e20; the rest are zeros.
    while (kept.size() < keep)
        kept.append('0');
    // kept now holds exp + 1 integer digits (when exp >= 0) followed by the decimals
    const int intDigits = exp + 1;
    // Below one, the zeros between the point and the first digit must be put back. 0.0123 with
    // three decimals keeps "12", gets one zero in front and gives "012".
    if (intDigits <= 0) {
        intPart = "0";
        QByteArray f(-intDigits, '0');
        f += kept;
        fracPart = f.left(decimals);
        while (fracPart.size() < decimals)
            fracPart.append('0');
    } else {
        intPart = kept.left(intDigits);
        fracPart = kept.mid(intDigits);
    }
    int lead = 0;
    while (lead < intPart.size() - 1 && intPart[lead] == '0')
        ++lead;
    intPart = intPart.mid(lead);
}

// Expects bare digits without sign or point. A comma goes in wherever the digits still to come are
// a multiple of three, so 1234567 gets one before the 2 and one before the 5.
QString groupThousands(const QByteArray& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += QLatin1Char(digits[i]);
    }
    return out;
}

const char* const MonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
// Starts with Saturday because renderDate indexes it with the day serial modulo 7: serial 1 is a
// Sunday, serial 7 a Saturday.
const char* const DayNames[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

} // namespace

// One section of a format code. parseSection fills it in, and formatNumber tests the flags in a
// fixed order to select the renderer.
struct NumberFormat::Section {
    std::vector<Token> tokens;
    CondOp op = CondOp::None;
    double limit = 0;
    // Set by a date or time letter, an elapsed time in brackets or an AM/PM marker. It outranks
    // hasNumber, as digits in such a section are turned into literals.
    bool isDate = false;
    bool hasText = false;
    bool hasGeneral = false;
    bool hasNumber = false;
    // No tokens at all, as between the semicolons of "0;;". Such a section shows nothing, which
    // differs from a missing one.
    bool empty = true;

    // showMinus is false when the section stands for negative values and spells out the sign
    // itself, for example with parentheses.
    QString renderNumber(double v, bool showMinus) const;
    QString renderDate(double v, bool date1904) const;
    QString renderText(const QString& s) const;
};

namespace {

bool isDateLetter(QChar c)
{
    const char16_t l = c.toLower().unicode();
    return l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's';
}

// Reads the section from left to right, then makes a second pass over date sections. The order of
// the branches matters: quotes and escapes come first, and the words General, AM/PM and A/P are
// tested before single letters, or the M of AM would be read as a month. Nothing is rejected: an
// unclosed quote or bracket runs to the end of the text, and unknown characters stand for
// themselves.
std::shared_ptr<NumberFormat::Section> parseSection(const QString& src)
{
    auto sec = std::make_shared<NumberFormat::Section>();
    std::vector<Token>& t = sec->tokens;
    // Joins neighbouring literals into one token. An empty quoted string still leaves a token, so
    // a section holding nothing but "" does not count as empty.
    auto lit = [&t](const QString& s) {
        if (!t.empty() && t.back().kind == Tok::Literal)
            t.back().text += s;
        else
            t.push_back({Tok::Literal, s});
    };
    const int n = int(src.size());
    // True just for the character right after a slash, where 1 to 9 begin a fixed denominator.
    // Anywhere else those digits are literal text.
    bool afterSlash = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = src[i];
        const char16_t u = c.unicode();
        if (u == '"') {
            const int end = src.indexOf(QLatin1Char('"'), i + 1);
            lit(src.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end;
        } else if (u == '\\') {
            if (i + 1 < n)
                lit(src.mid(++i, 1));
        } else if (u == '_') {
            // "_x" asks for a gap as wide as x; without font metrics it becomes one blank, and the
            // x itself is skipped.
            ++i;
            lit(QStringLiteral(" "));
        } else if (u == '*') {
            ++i; // fill: nothing without a column width
        } else if (u == '[') {
            const int end = src.indexOf(QLatin1Char(']'), i + 1);
            const QString inner = src.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end;
            const QString low = inner.toLower();
            static const QRegularExpression cond(QStringLiteral("^(<=|>=|<>|<|>|=)\\s*(-?[0-9.]+(?:[eE][-+]?[0-9]+)?)$"));
            // "[>=100]" gives Ge and 100. The condition is kept on the section and produces no
            // token.
            const auto m = cond.match(inner);
            if (m.hasMatch()) {
                const QString o = m.captured(1);
                sec->op = o == QLatin1String("<") ? CondOp::Lt : o == QLatin1String("<=") ? CondOp::Le
                        : o == QLatin1String(">") ? CondOp::Gt : o == QLatin1String(">=") ? CondOp::Ge
                        : o == QLatin1String("=") ? CondOp::Eq : CondOp::Ne;
                sec->limit = m.captured(2).toDouble();
            } else if (!low.isEmpty() && (low.count(QLatin1Char('h')) == low.size())) {
                // The number of letters becomes the minimum width, so "[hh]" shows five hours as
                // 05.
                t.push_back({Tok::ElapsedH, QString(), int(low.size())});
                sec->isDate = true;
            } else if (!low.isEmpty() && (low.count(QLatin1Char('m')) == low.size())) {
                t.push_back({Tok::ElapsedM, QString(), int(low.size())});
                sec->isDate = true;
            } else if (!low.isEmpty() && (low.count(QLatin1Char('s')) == low.size())) {
                t.push_back({Tok::ElapsedS, QString(), int(low.size())});
                sec->isDate = true;
            } else if (inner.startsWith(QLatin1Char('$'))) {
                // The currency text lies between the "$" and the first dash: "[$EUR-1]" shows EUR.
                // Without a dash everything after the "$" is shown.
                const int dash = inner.indexOf(QLatin1Char('-'));
                lit(inner.mid(1, (dash < 0 ? inner.size() : dash) - 1));
            } // colours and other modifiers show nothing
        } else if (src.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            t.push_back({Tok::General, QString()});
            sec->hasGeneral = true;
            // One less than the length of the word, as the loop adds the last step. The branches
            // below that consume several characters do the same.
            i += 6;
        } else if (src.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            // The spelling is stored so that renderDate can follow its case and length.
            t.push_back({Tok::AmPm, src.mid(i, 5)});
            sec->isDate = true;
            i += 4;
        } else if (src.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            t.push_back({Tok::AmPm, src.mid(i, 3)});
            sec->isDate = true;
            i += 2;
        } else if (u == '0' || u == '#' || u == '?') {
            t.push_back({afterSlash && u == '0' && false ? Tok::Denominator : Tok::Digit, QString(c)});
            sec->hasNumber = true;
        } else if (u >= '1' && u <= '9' && afterSlash) {
            int j = i;
            while (j < n && src[j].isDigit())
                ++j;
            t.push_back({Tok::Denominator, src.mid(i, j - i)});
            i = j - 1;
        } else if (u == '.') {
            // After seconds, ".0" is a fraction of a second and its zeros give the precision:
            // "ss.000" has length 3. In other places the point is a decimal point.
            if (i + 1 < n && src[i + 1] == QLatin1Char('0') && !t.empty()
                && (t.back().kind == Tok::Second || t.back().kind == Tok::ElapsedS)) {
                int j = i + 1;
                while (j < n && src[j] == QLatin1Char('0'))
                    ++j;
                t.push_back({Tok::Fraction, QString(), j - i - 1});
                i = j - 1;
            } else {
                t.push_back({Tok::Point, QString()});
            }
        } else if (u == ',') {
            t.push_back({Tok::Comma, QString()});
        } else if (u == '%') {
            t.push_back({Tok::Percent, QString()});
        } else if ((u == 'E' || u == 'e') && i + 1 < n && (src[i + 1] == QLatin1Char('+') || src[i + 1] == QLatin1Char('-'))) {
            // The sign is stored because "E+" shows a plus for exponents that are not negative
            // while "E-" leaves it out.
            t.push_back({Tok::Exponent, src.mid(i + 1, 1)});
            ++i;
        } else if (u == '/') {
            t.push_back({Tok::Slash, QString()});
            afterSlash = true;
            // Skips the reset at the end of the loop, so that the next character still sees
            // afterSlash.
            continue;
        } else if (u == '@') {
            t.push_back({Tok::Text, QString()});
            sec->hasText = true;
        } else if (isDateLetter(c)) {
            // A run of the same letter in either case is one token whose length selects the form,
            // as in "d", "dd" or "ddd".
            int j = i;
            while (j < n && src[j].toLower() == c.toLower())
                ++j;
            const char16_t l = c.toLower().unicode();
            const Tok k = l == 'y' ? Tok::Year : l == 'm' ? Tok::Month : l == 'd' ? Tok::Day : l == 'h' ? Tok::Hour : Tok::Second;
            t.push_back({k, QString(), j - i});
            sec->isDate = true;
            i = j - 1;
        } else {
            lit(QString(c));
        }
        afterSlash = false;
    }
    if (sec->isDate) {
        // "m" next to hours or seconds means minutes
        for (size_t k = 0; k < t.size(); ++k) {
            // The nearest token that is not a literal decides, first to the left and then to the
            // right. In "d/m/yyyy h:mm" the first m has slashes around it and stays a month; the
            // second follows h across the colon and becomes minutes. Three or more letters are
            // always a month.
            if (t[k].kind != Tok::Month || t[k].len > 2)
                continue;
            bool minute = false;
            for (size_t p = k; p-- > 0;) {
                if (t[p].kind == Tok::Literal)
                    continue;
                minute = t[p].kind == Tok::Hour || t[p].kind == Tok::ElapsedH;
                break;
            }
            for (size_t q = k + 1; q < t.size() && !minute; ++q) {
                if (t[q].kind == Tok::Literal)
                    continue;
                minute = t[q].kind == Tok::Second || t[q].kind == Tok::ElapsedS;
                break;
            }
            if (minute)
                t[k].kind = Tok::Minute;
        }
        // In a date section the slash, point and digits are plain text.
        for (Token& k : t) {
            // This has to follow the search above, which skips literals and would otherwise look
            // straight past a slash. Of the placeholders, "0" stays a zero, "?" becomes a blank
            // and "#" vanishes.
            if (k.kind == Tok::Slash) k = {Tok::Literal, QStringLiteral("/")};
            else if (k.kind == Tok::Denominator) k = {Tok::Literal, k.text};
            else if (k.kind == Tok::Digit) k = {Tok::Literal, k.text == QLatin1String("?") ? QStringLiteral(" ") : k.text == QLatin1String("0") ? QStringLiteral("0") : QString()};
            else if (k.kind == Tok::Point) k = {Tok::Literal, QStringLiteral(".")};
            else if (k.kind == Tok::Comma) k = {Tok::Literal, QStringLiteral(",")};
        }
    }
    sec->empty = t.empty();
    return sec;
}

// Cuts at semicolons outside quotes, escapes and brackets. Quotes and backslashes stay in the
// pieces because parseSection reads them again. There is always at least one piece, and
// formatNumber depends on that when it reads the first section unchecked.
std::vector<QString> splitSections(const QString& code)
{
    std::vector<QString> out;
    QString cur;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            cur += c;
            if (c == QLatin1Char('"'))
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            cur += c;
        } else if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            // Both characters are copied together, so an escaped semicolon does not split and an
            // escaped quote does not open a string.
            cur += c;
            cur += code[++i];
        } else if (c == QLatin1Char('[')) {
            ++bracket;
            cur += c;
        } else if (c == QLatin1Char(']')) {
            // A stray "]" must not take the depth below zero, or later semicolons would no longer
            // split.
            bracket = std::max(0, bracket - 1);
            cur += c;
        } else if (c == QLatin1Char(';') && bracket == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

} // namespace

QString NumberFormat::general(double value)
{
    // Negative zero compares equal as well, so it is shown without a sign.
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    const double a = std::fabs(value);
    // Doubles hold whole numbers exactly below this bound, so they are printed with all their
    // digits, even 16 of them, and skip the scientific path.
    if (a == std::floor(a) && a < 9007199254740992.0) {
        char whole[24];
        return QString::fromLatin1(whole, std::to_chars(whole, whole + sizeof whole, int64_t(value)).ptr - whole);
    }
    // The 15 significant digits, correctly rounded like printf's %.14e; the
    // text is built in place, as this runs for every number of a sheet.
    char sci[48];
    const auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14);
    const char* e = std::find(sci, res.ptr, 'e');
    int exp = 0;
    // from_chars accepts a minus but no leading plus, hence the extra step over "+".
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exp);
    char out[64];
    int n = 0;
    if (value < 0)
        out[n++] = '-';
    // Very large and very small values keep the exponent. 1.5e20 loses its trailing zeros and
    // reads 1.5E+20; for 1e20 the point goes as well, giving 1E+20.
    if (exp >= 15 || exp <= -10) {
        const char* m = e;
        while (m[-1] == '0')
            --m;
        if (m[-1] == '.')
            --m;
        std::memcpy(out + n, sci, size_t(m - sci));
        n += int(m - sci);
        out[n++] = 'E';
        out[n++] = exp < 0 ? '-' : '+';
        const int ax = std::abs(exp);
        if (ax < 10)
            out[n++] = '0';
        n = int(std::to_chars(out + n, out + sizeof out, ax).ptr - out);
        return QString::fromLatin1(out, n);
    }
    // The 15 digits without the point. The exponent now lies between -9 and 14, so exp + 1 integer
    // digits always fit.
    char digits[15];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 14);
    int last = 15; // trailing zeros of the fraction are dropped
    // 1234.5 has exp 3: four digits are copied, last shrinks to 5 and ".5" follows. A fraction of
    // zeros leaves no point behind.
    if (exp >= 0) {
        std::memcpy(out + n, digits, size_t(exp + 1));
        n += exp + 1;
        while (last > exp + 1 && digits[last - 1] == '0')
            --last;
        if (last > exp + 1) {
            out[n++] = '.';
            std::memcpy(out + n, digits + exp + 1, size_t(last - exp - 1));
            n += last - exp - 1;
        }
    } else {
        out[n++] = '0';
        out[n++] = '.';
        // 0.00125 has exp -3 and needs two zeros after the point before 125. Trimming stops in
        // time because the first digit is never zero here.
        for (int i = 0; i < -exp - 1; ++i)
            out[n++] = '0';
        while (digits[last - 1] == '0')
            --last;
        std::memcpy(out + n, digits, size_t(last));
        n += last;
    }
    return QString::fromLatin1(out, n);
}

// The text replaces each "@", the literals stay around it, and other tokens contribute nothing.
QString NumberFormat::Section::renderText(const QString& s) const
{
    QString out;
    for (const Token& t : tokens) {
        if (t.kind == Tok::Text)
            out += s;
        else if (t.kind == Tok::Literal)
            out += t.text;
    }
    return out;
}

// Scales the absolute value by its percent signs and commas first, then lays it out as a fraction,
// in scientific form or as plain digits; a slash takes precedence over an exponent. The minus goes
// in front of everything, literals included, so -5 with a quoted "$" before the 0 reads -$5.
QString NumberFormat::Section::renderNumber(double v, bool showMinus) const
{
    const bool negative = v < 0;
    double a = std::fabs(v);
    const int n = int(tokens.size());
    int expAt = -1, slashAt = -1, pointAt = -1;
    int percents = 0;
    for (int i = 0; i < n; ++i) {
        const Tok k = tokens[i].kind;
        // The first of each kind counts, and a point after the exponent is not taken as the
        // decimal point.
        if (k == Tok::Exponent && expAt < 0) expAt = i;
        else if (k == Tok::Slash && slashAt < 0) slashAt = i;
        else if (k == Tok::Point && pointAt < 0 && expAt < 0) pointAt = i;
        else if (k == Tok::Percent) ++percents;
    }
    // Every percent sign scales, so 0.5 with "0%" shows 50%.
    for (int p = 0; p < percents; ++p)
        a *= 100;
    // Commas: between digit placeholders they group thousands; after the
    // last integer placeholder each one scales by a thousand.
    bool grouping = false;
    const int intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : (slashAt >= 0 ? slashAt : n));
    for (int i = 0; i < n; ++i) {
        if (tokens[i].kind != Tok::Comma)
            continue;
        int next = i + 1;
        while (next < n && tokens[next].kind == Tok::Comma)
            ++next;
        bool digitBefore = false;
        for (int p = i - 1; p >= 0; --p)
            if (tokens[p].kind == Tok::Digit) { digitBefore = true; break; }
        if (!digitBefore)
            continue;
        // In "#,##0" a digit follows before the integer part ends, so the comma groups. In "0.0,,"
        // nothing follows, and the two commas turn 2500000 into 2.5.
        if (next < n && next < intEnd && tokens[next].kind == Tok::Digit) {
            grouping = true;
        } else {
            for (int c = i; c < next; ++c)
                a /= 1000;
            // Skip the rest of the run, which has already been divided out.
            i = next - 1;
        }
    }

    QString out;
    auto minus = [&]() { return negative && showMinus ? QStringLiteral("-") : QString(); };

    if (slashAt >= 0) {
        // Fraction: [integer] numerator/denominator
        int numStart = slashAt;
        // The placeholders touching the slash on its left form the numerator; digits further left
        // are the integer part. "# ?/?" has both, "?/?" has just the numerator and shows 1.5 as
        // 3/2.
        while (numStart > 0 && tokens[numStart - 1].kind == Tok::Digit)
            --numStart;
        int denEnd = slashAt + 1;
        QString denPattern;
        int fixedDen = 0;
        while (denEnd < n && (tokens[denEnd].kind == Tok::Digit || tokens[denEnd].kind == Tok::Denominator)) {
            if (tokens[denEnd].kind == Tok::Denominator)
                fixedDen = tokens[denEnd].text.toInt();
            else
                denPattern += tokens[denEnd].text;
            ++denEnd;
        }
        bool hasInt = false;
        for (int i = 0; i < numStart; ++i)
            if (tokens[i].kind == Tok::Digit) hasInt = true;
        double ip = hasInt ? std::floor(a) : 0;
        double frac = a - ip;
        // A numerator that would not fit int64_t (and NaN): shown as General.
        const double largestDen =
            fixedDen > 0 ? fixedDen : std::pow(10.0, std::max<int>(1, std::min<int>(int(denPattern.size()), 4)));
        if (!(frac * largestDen < 9.0e18))
            return general(showMinus ? v : a);
        int64_t num = 0, den = 1;
        if (fixedDen > 0) {
            den = fixedDen;
            // With a fixed denominator the numerator is merely rounded and the fraction is not
            // reduced: 0.25 over 8 shows 2/8.
            num = int64_t(std::floor(frac * den + 0.5));
        } else {
            // The placeholders limit the denominator: one allows up to 9, two up to 99, and from
            // four on the limit is 9999.
            const int maxDen = int(std::pow(10.0, std::max<int>(1, std::min<int>(int(denPattern.size()), 4)))) - 1;
            double best = 2;
            for (int d = 1; d <= maxDen; ++d) {
                const int64_t nm = int64_t(std::floor(frac * d + 0.5));
                const double err = std::fabs(frac - double(nm) / d);
                // Denominators are tried in ascending order and a later one must be clearly
                // better, so the smallest wins and 0.5 gives 1/2 rather than 2/4. The margin keeps
                // floating-point noise from choosing a multiple. The starting value of 2 ensures
                // that denominator 1 is accepted.
                if (err < best - 1e-12) {
                    best = err;
                    num = nm;
                    den = d;
                }
                if (err == 0)
                    break;
            }
        }
        // The fraction rounded up to a whole: 2.99 with "# ?/?" finds 1/1 and is shown as 3.
        if (hasInt && num == den && fixedDen == 0) {
            ip += 1;
            num = 0;
        }
        // A whole number keeps its place in the column: the fraction is replaced by blanks of the
        // same width.
        const bool hideFraction = hasInt && num == 0;
        // Integer part.
        QString intText;
        if (hasInt) {
            QByteArray d, f;
            roundDigits(ip, 0, d, f);
            if (d == "0") {
                bool zeroShown = false;
                for (int i = 0; i < numStart; ++i)
                    if (tokens[i].kind == Tok::Digit && tokens[i].text == QLatin1String("0")) zeroShown = true;
                // A zero integer part is left out unless a "0" placeholder asks for it or the
                // fraction is hidden too, in which case zero would otherwise show no digit.
                d = (zeroShown || hideFraction) ? QByteArray("0") : QByteArray();
            }
            intText = grouping ? groupThousands(d) : QString::fromLatin1(d);
        }
        bool intDone = false;
        QString numText = QString::number(num), denText = QString::number(den);
        const int numWidth = slashAt - numStart;
        // Blanks go before the numerator and after the denominator, so the slashes line up from
        // row to row.
        while (numText.size() < numWidth)
            numText.prepend(QLatin1Char(' '));
        while (denText.size() < int(denPattern.size()))
            denText.append(QLatin1Char(' '));
        for (int i = 0; i < n; ++i) {
            const Token& t = tokens[i];
            if (i >= numStart && i < denEnd) {
                // The whole fraction is written at its first token, and the other tokens of that
                // range are skipped.
                if (i == numStart)
                    out += hideFraction ? QString(int(numText.size()) + 1 + int(denText.size()), QLatin1Char(' '))
                                        : numText + QLatin1Char('/') + denText;
                continue;
            }
            switch (t.kind) {
            case Tok::Literal: out += t.text; break;
            case Tok::Digit:
                if (!intDone) { out += intText; intDone = true; }
                break;
            case Tok::Percent: out += QLatin1Char('%'); break;
            case Tok::Point: out += QLatin1Char('.'); break;
            default: break;
            }
        }
        // A negative value that rounds to nothing at this precision gets no minus.
        const bool allZero = ip == 0 && num == 0;
        return (allZero ? QString() : minus()) + out;
    }

    if (expAt >= 0) {
        int intDigits = 0, decDigits = 0, expDigits = 0;
        bool hashInt = false;
        for (int i = 0; i < expAt; ++i)
            if (tokens[i].kind == Tok::Digit) {
                if (pointAt >= 0 && i > pointAt) ++decDigits;
                else { ++intDigits; if (tokens[i].text != QLatin1String("0")) hashInt = true; }
            }
        for (int i = expAt + 1; i < n; ++i)
            if (tokens[i].kind == Tok::Digit) ++expDigits;
        intDigits = std::max(intDigits, 1);
        int exp = 0;
        QByteArray ip, fp;
        if (a != 0) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.14e", a);
            exp = std::atoi(std::strchr(buf, 'e') + 1);
            // With several integer placeholders, at least one of them optional, the exponent moves
            // in multiples of their count. "##0.0E+0" has a step of 3, so 12345 becomes 12.3E+3.
            const int step = (hashInt && intDigits > 1) ? intDigits : 1;
            // The plain % operator gives negative remainders. For 0.012 the exponent -2 must yield
            // 1, so that e becomes -3 and the mantissa 12.
            auto floorMod = [](int x, int m) { return ((x % m) + m) % m; };
            int e = step > 1 ? exp - floorMod(exp, step) : exp - (intDigits - 1);
            roundDigits(a / std::pow(10.0, e), decDigits, ip, fp);
            const int limit = step > 1 ? step : intDigits;
            // 9.996 with "0.00E+00" first rounds to 10.00, one digit too many; raising the
            // exponent and rounding again gives 1.00E+01.
            if (int(ip.size()) > limit) { // rounding carried into a new digit
                e += step;
                roundDigits(a / std::pow(10.0, e), decDigits, ip, fp);
            }
            exp = e;
        } else {
            ip = "0";
            fp = QByteArray(decDigits, '0');
        }
        QString expText = QString::number(std::abs(exp));
        while (expText.size() < expDigits)
            expText.prepend(QLatin1Char('0'));
        const QString sign = exp < 0 ? QStringLiteral("-") : (tokens[expAt].text == QLatin1String("+") ? QStringLiteral("+") : QString());
        bool intDone = false;
        int fracPos = 0;
        for (int i = 0; i < n; ++i) {
            const Token& t = tokens[i];
            if (i == expAt) {
                out += QLatin1Char('E') + sign + expText;
                // The exponent's placeholders are already covered by the padding of expText.
                while (i + 1 < n && tokens[i + 1].kind == Tok::Digit)
                    ++i;
                continue;
            }
            switch (t.kind) {
            case Tok::Literal: out += t.text; break;
            case Tok::Point: out += QLatin1Char('.'); break;
            case Tok::Percent: out += QLatin1Char('%'); break;
            case Tok::Digit:
                if (pointAt >= 0 && i > pointAt) {
                    out += fracPos < fp.size() ? QChar(QLatin1Char(fp[fracPos])) : QLatin1Char('0');
                    ++fracPos;
                } else if (!intDone) {
                    // The first integer placeholder takes all integer digits, and the later ones
                    // add nothing.
                    out += QString::fromLatin1(ip);
                    intDone = true;
                }
                break;
            default: break;
            }
        }
        return (a == 0 ? QString() : minus()) + out;
    }

    // Plain digits.
    int decimals = 0;
    // Token positions of the integer placeholders, left to right. slotText below runs parallel to
    // it.
    std::vector<int> intSlots;
    bool zeroInt = false;
    for (int i = 0; i < n; ++i) {
        if (tokens[i].kind != Tok::Digit)
            continue;
        if (pointAt >= 0 && i > pointAt)
            ++decimals;
        else {
            intSlots.push_back(i);
            if (tokens[i].text == QLatin1String("0"))
                zeroInt = true;
        }
    }
    QByteArray ip, fp;
    roundDigits(a, decimals, ip, fp);
    // Tested after rounding, so -0.001 with "0.00" shows 0.00 without a minus.
    const bool isZero = ip == "0" && fp.count('0') == fp.size();
    // Without a "0" before the point the integer zero is dropped: "#.00" shows 0.5 as .50.
    if (ip == "0" && !zeroInt)
        ip.clear();
    // Trailing zeros of optional decimal places vanish (#) or become blanks (?).
    QString fracText;
    {
        std::vector<QString> pl;
        for (int i = pointAt + 1; pointAt >= 0 && i < n; ++i)
            if (tokens[i].kind == Tok::Digit)
                pl.push_back(tokens[i].text);
        QString f = QString::fromLatin1(fp);
        // Works from the right and stops at the first digit that must stay. A dropped place is
        // marked with a null character instead of being removed, so the positions still match the
        // placeholders: 2.5 with "0.0##" keeps the 5 and marks two places.
        for (int k = int(pl.size()) - 1; k >= 0; --k) {
            if (f[k] != QLatin1Char('0') || pl[size_t(k)] == QLatin1String("0"))
                break;
            f[k] = pl[size_t(k)] == QLatin1String("?") ? QLatin1Char(' ') : QChar(0);
        }
        fracText = f;
    }
    // Integer digits placed right to left on the placeholders, the surplus
    // on the first; grouped numbers go whole onto the first placeholder.
    std::vector<QString> slotText(intSlots.size());
    if (!intSlots.empty()) {
        if (grouping) {
            // The commas do not correspond to placeholders, so the whole grouped text is stored in
            // the last slot and the others stay empty.
            const QString g = groupThousands(ip);
            for (size_t s = 0; s < intSlots.size(); ++s) {
                const QString& ph = tokens[size_t(intSlots[s])].text;
                if (s + 1 == intSlots.size()) {
                    QString full = g;
                    // placeholders beyond the number's digits
                    const int missing = int(intSlots.size()) - int(ip.size());
                    QString pad;
                    // The leftmost placeholders without a digit supply the padding. 5 with "0,000"
                    // lacks three digits, is extended to 0005 and then grouped as 0,005, so the
                    // added zeros take part in the grouping.
                    for (int m = 0; m < missing; ++m) {
                        const QString& p2 = tokens[size_t(intSlots[size_t(m)])].text;
                        if (p2 == QLatin1String("0")) pad += QLatin1Char('0');
                        else if (p2 == QLatin1String("?")) pad += QLatin1Char(' ');
                    }
                    if (!pad.isEmpty() && !ip.isEmpty()) {
                        QByteArray padded = QByteArray(pad.count(QLatin1Char('0')), '0') + ip;
                        full = QString(pad.count(QLatin1Char(' ')), QLatin1Char(' ')) + groupThousands(padded);
                    } else if (ip.isEmpty()) {
                        full = pad;
                    }
                    slotText[s] = full;
                }
                (void)ph;
            }
        } else {
            // Literals between placeholders stay in position: 12345 with "00-00" fills 2, 3, 4 and
            // 5 from the right, and the remaining 1 joins the first slot, giving 123-45.
            int d = int(ip.size()) - 1;
            for (int s = int(intSlots.size()) - 1; s >= 0; --s) {
                const QString& ph = tokens[size_t(intSlots[size_t(s)])].text;
                if (d >= 0)
                    slotText[size_t(s)] = QChar(QLatin1Char(ip[d--]));
                else
                    slotText[size_t(s)] = ph == QLatin1String("0") ? QStringLiteral("0") : ph == QLatin1String("?") ? QStringLiteral(" ") : QString();
            }
            if (d >= 0)
                slotText[0] = QString::fromLatin1(ip.left(d + 1)) + slotText[0];
        }
    }
    size_t slot = 0;
    int fracPos = 0;
    bool pointShown = false;
    for (int i = 0; i < n; ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::Percent: out += QLatin1Char('%'); break;
        case Tok::General: out += general(a); break;
        case Tok::Point:
            if (!pointShown) out += QLatin1Char('.');
            pointShown = true;
            break;
        case Tok::Digit:
            if (pointAt >= 0 && i > pointAt) {
                const QChar ch = fracPos < fracText.size() ? fracText[fracPos] : QChar(u'0');
                // Null characters are the dropped optional places marked above.
                if (ch != QChar(0))
                    out += ch;
                ++fracPos;
            } else if (slot < slotText.size()) {
                out += slotText[slot++];
            }
            break;
        case Tok::Text: break;
        default: break;
        }
    }
    if (intSlots.empty() && decimals == 0 && !hasGeneral && !ip.isEmpty() && ip != "0" && hasNumber)
        out = QString::fromLatin1(ip) + out;
    return (isZero && !hasGeneral ? QString() : minus()) + out;
}

// Rounds the serial to the smallest unit the section shows, splits it into days and seconds, and
// then writes the tokens. Values that cannot be shown as a date come back as a row of "#".
QString NumberFormat::Section::renderDate(double v, bool date1904) const
{
    int fracDigits = 0;
    // The longest fraction in the section sets the rounding, with milliseconds as the finest step.
    for (const Token& t : tokens)
        if (t.kind == Tok::Fraction)
            fracDigits = std::max(fracDigits, std::min(t.len, 3));
    const double unit = std::pow(10.0, fracDigits);
    // Time rounded to the precision shown, then split.
    const double totalUnits = std::floor(std::fabs(v) * 86400.0 * unit + 0.5);
    // Far past the last date (and NaN): the seconds would not fit int64_t.
    if (!(totalUnits < 9.0e18))
        return QStringLiteral("########");
    const bool negative = v < 0;
    // Splitting the rounded total lets a carry reach every field: 0.999999 of a day becomes 86400
    // seconds, thus 0:00:00 of the next day and never 23:59:60.
    const int64_t totalSecs = int64_t(totalUnits / unit);
    const int64_t subUnits = int64_t(totalUnits - double(totalSecs) * unit);
    const int64_t days = totalSecs / 86400;
    const int64_t daySecs = totalSecs % 86400;
    int year = 0, month = 0, day = 0;
    bool elapsedOnly = false;
    for (const Token& t : tokens)
        elapsedOnly |= t.kind == Tok::ElapsedH || t.kind == Tok::ElapsedM || t.kind == Tok::ElapsedS;
    // Excel shows no date before its first day; elapsed times may be negative.
    if (negative && totalUnits > 0 && !elapsedOnly)
        return QStringLiteral("########");
    // A negative serial has no calendar date. Elapsed tokens read totalSecs, so day 0 stands in to
    // get past the conversion.
    if (!SerialToDate(negative ? 0 : days, date1904, year, month, day))
        return QStringLiteral("########");
    const int hour = int(daySecs / 3600), minute = int(daySecs / 60 % 60), second = int(daySecs % 60);
    bool ampm = false;
    for (const Token& t : tokens)
        if (t.kind == Tok::AmPm)
            ampm = true;
    int64_t dayNo = negative ? -days : days;
    // The same shift of 1462 days as in SerialToDate, so the weekday is computed on the 1900
    // count. The second modulo keeps the index from 0 to 6 for negative days.
    if (date1904)
        dayNo += 1462;
    const int weekday = int(((dayNo % 7) + 7) % 7);
    auto pad = [](int64_t x, int w) { return QStringLiteral("%1").arg(x, w, 10, QLatin1Char('0')); };
    QString out;
    // Elapsed tokens are written from absolute values, so the sign is put in front once: -1.5 with
    // "[h]:mm" gives -36:00.
    if (negative) {
        bool elapsed = false;
        for (const Token& t : tokens)
            elapsed |= t.kind == Tok::ElapsedH || t.kind == Tok::ElapsedM || t.kind == Tok::ElapsedS;
        if (elapsed)
            out += QLatin1Char('-');
    }
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::Year: out += t.len <= 2 ? pad(year % 100, 2) : pad(year, 4); break;
        case Tok::Month:
            if (t.len == 1) out += QString::number(month);
            else if (t.len == 2) out += pad(month, 2);
            else if (t.len == 3) out += QString::fromLatin1(MonthNames[month - 1]).left(3);
            else if (t.len == 5) out += QString::fromLatin1(MonthNames[month - 1]).left(1);
            else out += QString::fromLatin1(MonthNames[month - 1]);
            break;
        case Tok::Day:
            if (t.len == 1) out += QString::number(day);
            else if (t.len == 2) out += pad(day, 2);
            else if (t.len == 3) out += QString::fromLatin1(DayNames[weekday]).left(3);
            else out += QString::fromLatin1(DayNames[weekday]);
            break;
        case Tok::Hour: {
            int h = hour;
            // On a 12-hour clock both midnight and noon read 12.
            if (ampm) { h %= 12; if (h == 0) h = 12; }
            out += t.len >= 2 ? pad(h, 2) : QString::number(h);
            break;
        }
        case Tok::Minute: out += t.len >= 2 ? pad(minute, 2) : QString::number(minute); break;
        case Tok::Second: out += t.len >= 2 ? pad(second, 2) : QString::number(second); break;
        case Tok::Fraction:
            // Padded to the common precision first and then cut, so that a shorter fraction shows
            // the leading digits.
            out += QLatin1Char('.') + pad(subUnits, fracDigits).left(t.len);
            break;
        // Elapsed units are not reduced to a day: 1.5 days show as 36 hours.
        case Tok::ElapsedH: out += pad(totalSecs / 3600, t.len); break;
        case Tok::ElapsedM: out += pad(totalSecs / 60, t.len); break;
        case Tok::ElapsedS: out += pad(totalSecs, t.len); break;
        case Tok::AmPm: {
            const bool pm = hour >= 12;
            // Five characters mean the AM/PM spelling, whose first letter sets the case. The short
            // form copies its own letter from either side of the slash.
            if (t.text.size() == 5)
                out += pm ? (t.text[0].isLower() ? QStringLiteral("pm") : QStringLiteral("PM"))
                          : (t.text[0].isLower() ? QStringLiteral("am") : QStringLiteral("AM"));
            else
                out += pm ? t.text.mid(2, 1) : t.text.left(1);
            break;
        }
        case Tok::General: out += general(v); break;
        default: break;
        }
    }
    return out;
}

NumberFormat::NumberFormat(const QString& code) : m_code(code)
{
    // An empty code counts as General. Any sections beyond the fourth are dropped below.
    for (const QString& s : splitSections(code.isEmpty() ? QStringLiteral("General") : code))
        m_sections.push_back(parseSection(s));
    if (m_sections.size() > 4)
        m_sections.resize(4);
}

NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(const NumberFormat&) = default;
NumberFormat& NumberFormat::operator=(const NumberFormat&) = default;

bool NumberFormat::isDateTime() const
{
    // The first section alone decides, even though formatNumber may choose another one for a given
    // value.
    return !m_sections.empty() && m_sections[0]->isDate;
}

// Chooses the section, then the renderer. Without conditions the sections stand for positive,
// negative and zero values in that order; with a condition in either of the first two, they are
// tried in turn.
QString NumberFormat::formatNumber(double value, bool date1904) const
{
    // Keeps infinities and NaN away from the comparisons and conversions that follow.
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    const size_t count = m_sections.size();
    const bool conditional = m_sections[0]->op != CondOp::None || (count > 1 && m_sections[1]->op != CondOp::None);
    const Section* sec = nullptr;
    bool showMinus = true;
    if (conditional) {
        // The third section, or a second one without a condition, serves as the fallback. With
        // "[<100]0;[>=1000]0.0" the value 500 fits neither and is shown as a row of "#".
        if (testCondition(m_sections[0]->op, m_sections[0]->limit, value))
            sec = m_sections[0].get();
        else if (count > 1 && m_sections[1]->op != CondOp::None && testCondition(m_sections[1]->op, m_sections[1]->limit, value))
            sec = m_sections[1].get();
        else if (count > 2 && !m_sections[2]->hasText)
            sec = m_sections[2].get();
        else if (count > 1 && m_sections[1]->op == CondOp::None)
            sec = m_sections[1].get();
        else
            return QStringLiteral("########");
        // A section that only takes negative values shows them without a sign.
        showMinus = !((sec->op == CondOp::Lt || sec->op == CondOp::Le) && sec->limit <= 0);
    } else if (count == 1 || m_sections[1]->hasText) {
        // A second section holding "@" is meant for text, so the first one covers all numbers and
        // needs the automatic minus.
        sec = m_sections[0].get();
    } else if (value < 0) {
        sec = m_sections[1].get();
        // "0;(0)" shows -5 as (5): the section itself marks the value as negative.
        showMinus = false;
    } else if (value == 0 && count >= 3 && !m_sections[2]->hasText) {
        sec = m_sections[2].get();
    } else {
        sec = m_sections[0].get();
    }
    // This is how "0;;" hides negative values and zeros.
    if (sec->empty)
        return QString();
    // A section made for text shows a number in General form, without its literals.
    if (sec->hasText && !sec->hasNumber && !sec->isDate)
        return general(value);
    if (sec->isDate)
        return sec->renderDate(value, date1904);
    if (sec->hasGeneral && !sec->hasNumber) {
        // The sign stays with the number instead of moving to the front, so a prefix such as
        // "about " comes before the minus.
        QString out;
        for (const Token& t : sec->tokens)
            out += t.kind == Tok::General ? general(showMinus ? value : std::fabs(value)) : t.kind == Tok::Literal ? t.text : QString();
        return out;
    }
    if (!sec->hasNumber) {
        // Nothing but literals and percent signs; the value matters only for its sign.
        QString out = (value < 0 && showMinus) ? QStringLiteral("-") : QString();
        for (const Token& t : sec->tokens)
            if (t.kind == Tok::Literal) out += t.text;
            else if (t.kind == Tok::Percent) out += QLatin1Char('%');
        return out;
    }
    return sec->renderNumber(value, showMinus);
}

QString NumberFormat::formatText(const QString& text) const
{
    // The first section with "@" is used wherever it stands. If there is none, text passes through
    // unchanged.
    for (const auto& s : m_sections)
        if (s->hasText)
            return s->renderText(text);
    return text;
}

// Tells whether formatText would return its argument unchanged, so it must examine the same
// section: the first one with "@". Exactly one "@" and no visible literal qualifies; "@@" would
// double the text.
bool NumberFormat::showsTextAsIs() const
{
    for (const auto& s : m_sections)
        if (s->hasText) {
            int texts = 0;
            for (const Token& t : s->tokens) {
                if (t.kind == Tok::Literal && !t.text.isEmpty())
                    return false;
                texts += t.kind == Tok::Text;
            }
            return texts == 1;
        }
    return true;
}

QString FormatCodeForId(int id, const QString& stored)
{
    // The locale's currency and accounting formats are stored with the file;
    // every other built-in format is the program's own, whatever was stored.
    const bool localised = (id >= 5 && id <= 8) || (id >= 41 && id <= 44);
    const QString builtin = BuiltinNumberFormatCode(id);
    // For id 14 a stored code is ignored in favour of the built-in one. For id 164, which has no
    // built-in code, the stored one is used, or General if that is empty.
    if (!stored.isEmpty() && (localised || builtin.isEmpty()))
        return stored;
    return builtin.isEmpty() ? QStringLiteral("General") : builtin;
}

// An empty result means that the id has no built-in code; FormatCodeForId relies on this to fall
// back to the stored one.
QString BuiltinNumberFormatCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    // The "_)" in the positive section leaves a blank where a negative number has its closing
    // parenthesis, so the digits line up.
    case 5: return QStringLiteral("\"$\"#,##0_);\\(\"$\"#,##0\\)");
    case 6: return QStringLiteral("\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)");
    case 7: return QStringLiteral("\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)");
    case 8: return QStringLiteral("\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("m/d/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yyyy h:mm");
    case 37: return QStringLiteral("#,##0_);(#,##0)");
    case 38: return QStringLiteral("#,##0_);[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00_);(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00_);[Red](#,##0.00)");
    case 41: return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42: return QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
    case 43: return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"\?\?_);_(@_)");
    case 44: return QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"\?\?_);_(@_)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

// Serials of the 1904 system are moved to the 1900 count first, and all special cases apply to the
// moved value. On false the output parameters are left alone.
bool SerialToDate(int64_t serial, bool date1904, int& year, int& month, int& day)
{
    if (date1904)
        serial += 1462;
    // The 1900 count contains a 29 February that never existed. QDate cannot represent it, so it
    // is set by hand.
    if (serial == 60) {
        year = 1900; month = 2; day = 29;
        return true;
    }
    // Day 0 lets a pure time of day, with a serial below 1, pass through a format that also shows
    // a date.
    if (serial == 0) {
        year = 1900; month = 1; day = 0;
        return true;
    }
    if (serial < 0 || serial > 2958465)
        return false;
    // Two bases make up for the extra day: serial 59 is 28 February 1900 and serial 61 is 1 March
    // 1900.
    const QDate base = serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate d = base.addDays(serial);
    year = d.year();
    month = d.month();
    day = d.day();
    return true;
}

// Accepts a date with time, a date or a time alone, in that order; 2024-01-01T12:00:00 gives
// 45292.5. serial is not touched when the text fits none of them.
bool IsoToSerial(const QString& iso, bool date1904, double& serial)
{
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(iso, Qt::ISODate);
    QTime t(0, 0);
    QDate d;
    if (dt.isValid()) {
        d = dt.date();
        t = dt.time();
    } else {
        d = QDate::fromString(iso, Qt::ISODate);
        if (!d.isValid()) {
            t = QTime::fromString(iso, Qt::ISODateWithMs);
            if (!t.isValid())
                return false;
            // A time alone is a fraction of a day, 0.25 for six o'clock, and does not depend on
            // the date system.
            serial = t.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    int64_t days = QDate(1899, 12, 30).daysTo(d);
    // The reverse of the two bases in SerialToDate: 28 February 1900 is 60 days from the base and
    // becomes 59, while 1 March stays 61.
    if (days < 61)
        days -= 1; // before the fictitious 1900-02-29
    if (date1904)
        days -= 1462;
    serial = double(days) + t.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

} // namespace plat
