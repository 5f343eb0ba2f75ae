#pragma once
// The user's number and date formats as the runtime's format routines read
// them. One process-wide record; tests and start-up code set it explicitly
// so that output never depends on the machine's locale by accident.
#include <QChar>
#include <QString>
#include <QStringList>

class QLocale;

namespace plat {

struct FormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dd mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames; // 12 names, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 names, Sunday first
    QStringList LongDayNames;

    FormatSettings();
};

// The process-wide settings every routine uses when none is passed.
FormatSettings& DefaultFormatSettings();

// Separators and patterns taken from a locale (the user's, at start-up).
FormatSettings FormatSettingsFromLocale(const QLocale& locale);

// Restores the fixed defaults above (UK English with "/" and ":").
void ResetDefaultFormatSettings();

} // namespace plat
