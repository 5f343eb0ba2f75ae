/*
 * Turns enum values, status codes and dates into the texts the client shows, and equipment and
 * order choices into captions. The casing routines lower the text with LowerCaseAZ first and then
 * raise chosen letters. DateSpanText finds its months by stepping IncMonth from the earlier date,
 * so the way IncMonth clamps to short months shapes the spans. No state is kept between calls.
 */
#include "linkware/constants_linkWareLiveAPI.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

#include <QStringList>
#include <cmath>

const std::array<const char*, 2> LinkwareFilterCaptions = {"Filter Line %d Cable IDs", "Filter Line %d Assets"};
const std::array<const char*, 2> LinkwareBackButtonCaptions = {"Back to Projects", "Back to Asset List"};
const std::array<const char*, 2> LinkwareNothingChosenHints = {
    "Please add a labelset from the left before selecting this option",
    "Please select asset properties on the left before selecting this option"};
const std::array<const char*, 2> LinkwareSortCaptions = {"Project list sort order", "Asset list sort order"};

const std::array<const char*, LinkwareProjectOrderByCount> ProjectOrderByDisplayTexts = {
    "updated at [asc]", "updated at [desc]", "created at [asc]", "created at [desc]",
    "start date [asc]", "start date [desc]", "name [asc]",       "name [desc]"};
// Entry for entry the partner of ProjectOrderByDisplayTexts; if the two fall out of step, the list
// shows one order and the query asks for another.
const std::array<const char*, LinkwareProjectOrderByCount> ProjectOrderByQueryTexts = {
    "updated_at ASC", "updated_at DESC", "created_at ASC", "created_at DESC",
    "start_date ASC", "start_date DESC", "name ASC",       "name DESC"};

QString HWTypeText(TLinkwareAssetHWType aType)
{
    switch (aType) {
    case hwMainUnit: return QStringLiteral("Main Unit");
    case hwModule: return QStringLiteral("Module");
    case hwAdapter: return QStringLiteral("Adapter");
    case hwNone: break;
    }
    return QString();
}

QString LabelStatusText(int aStatus)
{
    switch (aStatus) {
    case 0: return QStringLiteral("Not set");
    case 1: return QStringLiteral("Fail");
    case 3: return QStringLiteral("Acceptable");
    case 4: return QStringLiteral("Pass*");
    case 5: return QStringLiteral("Pass");
    case 6: return QStringLiteral("Info");
    case 100: return QStringLiteral("Untested");
    default: return QStringLiteral("Unknown");
    }
}

// The cases repeat those of LabelStatusText. A status added there but not here would have its own
// text and still be filtered under 200.
int FilterRowStatus(int aStatus)
{
    switch (aStatus) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 100: return aStatus;
    default: return 200;
    }
}

QString LowerCaseAZ(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return s;
}

namespace {

bool isLowerAZ(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

// Valid for a to z only, because it subtracts the fixed distance of 32; both callers test
// isLowerAZ first.
QChar upper(QChar c)
{
    return QChar(c.unicode() - 32);
}

} // namespace

QString TUIFuncs::AddEllipsis(const QString& aBaseCaption)
{
    return aBaseCaption + QChar(0x2026);
}

QString TUIFuncs::SentenceCase(const QString& text)
{
    QString s = LowerCaseAZ(text);
    bool raiseNext = true;
    for (QChar& c : s) {
        // Only a letter clears the flag, so blanks and digits after a full stop do not use it up:
        // "DONE. 2 LEFT" becomes "Done. 2 Left".
        if (isLowerAZ(c)) {
            if (raiseNext)
                c = upper(c);
            raiseNext = false;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            raiseNext = true;
        }
    }
    return s;
}

QString TUIFuncs::TitleCase(const QString& text)
{
    QString s = LowerCaseAZ(text);
    for (qsizetype i = 0; i < s.size(); ++i)
        if ((i == 0 || s[i - 1] == QLatin1Char(' ')) && isLowerAZ(s[i]))
            s[i] = upper(s[i]);
    return s;
}

plat::TDateTime IncMonth(plat::TDateTime dt, int months)
{
    int y, m, d;
    plat::DecodeDate(dt, y, m, d);
    const double timeOfDay = std::fabs(dt - std::trunc(dt));
    // Counting months with January as 0 lets / and % do the carry: January 2024 less one month is
    // 24288 - 1 = 24287, giving year 2023 and month 12.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    static const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = daysIn[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        last = 29;
    const plat::TDateTime date = plat::EncodeDate(y, m, std::min(d, last));
    // Below 0 the time of day is a fraction pointing away from zero, so it has to be subtracted
    // there.
    return date >= 0 ? date + timeOfDay : date - timeOfDay;
}

QString DateSpanText(bool longUnits, bool showHours, plat::TDateTime first, plat::TDateTime second)
{
    if (first == 0 && second == 0)
        return QString();
    if (first == 0)
        first = plat::Now();
    if (second == 0)
        second = plat::Now();
    const plat::TDateTime e = std::max(first, second);
    const plat::TDateTime f = std::min(first, second);

    // No month is longer than 31 days, so this start cannot overshoot. From 15 January to 18
    // February is 34 days: it starts at 1 and the loop stops at 2, on 15 March.
    int months = int(std::trunc((e - f) / 31));
    while (IncMonth(f, months) < e)
        ++months;
    plat::TDateTime g = IncMonth(f, months);
    int64_t days = 0, hours = 0;
    if (std::floor(g) == std::floor(e)) {
        hours = 24 * plat::RoundHalfEven(e - g);
    } else {
        // The last step passed e, so one month is taken back; the example returns to 15 February
        // with 3 days left, "1m 3d". Stepping again from f keeps a clamped day from carrying over.
        --months;
        g = IncMonth(f, months);
        days = int64_t(std::trunc(e - g));
        hours = plat::RoundHalfEven(24 * (e - g - double(days)));
    }
    int years = 0;
    if (months >= 12) {
        years = months / 12;
        months %= 12;
    }

    const char* const units[2][4] = {{"y", "m", "d", "h"}, {" years", " months", " days", " hours"}};
    const auto& u = units[longUnits ? 1 : 0];
    QStringList parts;
    if (years > 0)
        parts << plat::Format(QStringLiteral("%d%s"), years, u[0]);
    if (months > 0)
        parts << plat::Format(QStringLiteral("%d%s"), months, u[1]);
    // A zero day count is kept between months and hours, as in "1m 0d 5h".
    if (days > 0 || (hours > 0 && years + months > 0))
        parts << plat::Format(QStringLiteral("%d%s"), days, u[2]);
    if (showHours && hours > 0)
        parts << plat::Format(QStringLiteral("%d%s"), hours, u[3]);
    return parts.join(QLatin1Char(' '));
}
