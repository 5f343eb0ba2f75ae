#pragma once
// The label list export of the main window ("E&xport Label List"): every
// line of every counter of the job, one text a line, as UTF-16LE without a
// byte-order mark and with CR LF. In the cable ID format the texts are cut
// to 18 characters and the lines go to files of 253 lines each, numbered
// "base 1.ids", "base 2.ids", ...; otherwise to one CSV file.
#include "shell/Trunc.h"

#include <QString>
#include <QStringList>
#include <functional>

class TCounterSet;
class TJobSet;
class TformMain;

// Asked only in the ID format when the longest text exceeds 18 characters;
// false cancels the export before any file is made.
using TTruncationChoice = std::function<bool(TTruncMode& mode, int& split)>;

struct TLabelListExport {
    QStringList Files; // written, in order
    int Lines = 0;
    QString Error;     // empty on success or cancel
};
// fileName: the chosen folder, base name and extension.
TLabelListExport ExportLabelList(const TCounterSet& counters, const QString& fileName, bool idFormat,
                                 const TTruncationChoice& chooseTruncation);

// The save dialog of the export (tests answer it): folder and proposed name
// in, the chosen path out; false when cancelled.
using TExportSaveDialog =
    std::function<bool(const QString& folder, QString& fileName, const QString& filter, const QString& defaultExt)>;
void SetExportSaveDialog(TExportSaveDialog dialog);

// The proposed file name: the cleaned job description, else the job file's
// name, with the extension; in the ID format its name part at most 16
// characters.
QString ProposedExportName(const TJobSet& job, const QString& jobFileName, bool idFormat);

// The command: dialog, truncation window, export, messages.
void RunLabelListExport(TformMain& main);
// The truncation window the command shows (made on first use).
TfrmTrunc& frmTrunc();
