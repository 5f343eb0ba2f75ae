/*
 * Builds the text the crash reporter holds ready: the process-wide additional fields are copied
 * into a fresh report, shaped, and flattened to lines. A change to the map reaches the reporter
 * only through PublishCrashReport, which SetCrashTemplateField calls itself.
 */
#include "foundation/CrashFields.h"

#include "foundation/regutils.h"
#include "platform/crash/CrashReport.h"

QMap<QString, QString>& CrashAdditionalFields()
{
    static QMap<QString, QString> fields;
    return fields;
}

void HandleCrashReport(TCrashReport& report)
{
    // Blanked, not removed: each name stays in Fields with an empty value, so the published text
    // still has a line such as "process id: ".
    for (const char* f : {"compiled with", "process id", "callstack crc", "madExcept version"})
        report.Fields[QLatin1String(f)] = QString();
    static const struct {
        const char* field;
        const char* additional;
    } copies[] = {{"Contact name", "Name"},
                  {"Contact email", "Email"},
                  {"Contact Company", "Company"},
                  {"Software", "Version"},
                  {"Active Template", "Template"}};
    for (const auto& c : copies) {
        const QString v = report.AdditionalFields.value(QLatin1String(c.additional));
        // An empty additional field leaves a value already in the report alone.
        if (!v.isEmpty())
            report.Fields[QLatin1String(c.field)] = v;
    }
    report.AdditionalFields[QStringLiteral("Error")] = report.Fields.value(QStringLiteral("exception message"));
}

void SetCrashTemplateField(const QString& templateFileName)
{
    if (templateFileName.isEmpty())
        CrashAdditionalFields().remove(QStringLiteral("Template"));
    else
        CrashAdditionalFields()[QStringLiteral("Template")] = templateFileName;
    PublishCrashReport();
}

void PublishCrashReport()
{
    TCrashReport report;
    // A copy, so the "Error" entry that HandleCrashReport adds stays out of the process-wide map.
    report.AdditionalFields = CrashAdditionalFields();
    HandleCrashReport(report);
    QByteArray text;
    for (auto it = report.Fields.constBegin(); it != report.Fields.constEnd(); ++it) {
        // One line per field, whatever the value holds.
        QString value = it.value();
        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += (it.key() + QStringLiteral(": ") + value + QLatin1Char('\n')).toUtf8();
    }
    plat::SetCrashReportText(text);
}

QString CrashReportFileName() { return GetUserDataFolder() + QStringLiteral("CrashReport.txt"); }
