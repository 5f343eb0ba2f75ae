#pragma once
// TDateTime as the runtime keeps it: days since 1899-12-30 as a double, the
// fraction being the time of day. FormatDateTime follows the runtime's
// pattern letters; "/" and ":" in a pattern stand for the date and time
// separators of the format settings.
#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <cstdint>

class QDateTime;

namespace plat {

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

TDateTime Now();   // local time
TDateTime Date();  // today, no time
TDateTime Time();  // time of day only

// Raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);

void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime dt); // 1 = Sunday ... 7 = Saturday

// Conversions to and from Qt's local date-time.
TDateTime FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(TDateTime dt);

// Pattern letters: c, d, dd, ddd, dddd, ddddd, dddddd, m, mm, mmm, mmmm (m after
// h/hh = minutes), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p,
// ampm, "/", ":", quoted literals. An empty pattern is "c".
QString FormatDateTime(const QString& pattern, TDateTime dt,
                       const FormatSettings& fs = DefaultFormatSettings());

QString DateToStr(TDateTime dt, const FormatSettings& fs = DefaultFormatSettings());
QString TimeToStr(TDateTime dt, const FormatSettings& fs = DefaultFormatSettings());
QString DateTimeToStr(TDateTime dt, const FormatSettings& fs = DefaultFormatSettings());

} // namespace plat
