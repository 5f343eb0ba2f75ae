#pragma once
// Shapes the reports of the crash reporter: technical fields blanked, the
// user's contact details, the software version and the active template
// copied in from the additional fields that the program keeps up to date
// while it runs (the job loader keeps "Template" set).
#include <QMap>
#include <QString>

struct TCrashReport {
    QMap<QString, QString> Fields;           // report fields by name
    QMap<QString, QString> AdditionalFields; // the reporter's additional fields
};

// The process-wide additional fields ("Name", "Email", "Company",
// "Version", "Template"); GUI thread only.
QMap<QString, QString>& CrashAdditionalFields();

// Runs for each complete report, without synchronising with the GUI thread:
// it only touches the report it is given.
void HandleCrashReport(TCrashReport& report);

// The report the crash reporter writes now: the additional fields shaped
// by HandleCrashReport, one "name: value" line per report field. Call after
// the additional fields changed (SetCrashTemplateField does).
void PublishCrashReport();
// The report file of the crash reporter, in the per-product folder.
QString CrashReportFileName();

// The "Template" field: the full file name of the template in use; an empty
// name deletes the field (an open that failed).
void SetCrashTemplateField(const QString& templateFileName);
