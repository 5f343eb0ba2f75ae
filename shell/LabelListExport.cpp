/*
 * Writes the texts of the job's counters, one per line, to a single file or, in the ID format, to
 * numbered files of limited length. RunLabelListExport picks the format and the file name and
 * reports errors. ExportLabelList first gives each counter its range of line numbers, then settles
 * how long texts are shortened, and only then creates files. A result with neither an error nor
 * files means that the truncation choice was declined.
 */
#include "shell/LabelListExport.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "editing/JobOptions.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "shell/Main.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtEndian>

#include <memory>

namespace {

constexpr int kIdLinesPerFile = 253;
constexpr int kIdMaxText = 18;

// Empty until SetExportSaveDialog installs a replacement; while it is empty, RunLabelListExport
// uses the Qt file dialog.
TExportSaveDialog& exportDialog()
{
    static TExportSaveDialog dialog;
    return dialog;
}

// Two bytes per UTF-16 unit, low byte first whatever the machine's byte order, with CR and LF at
// the end. "A" becomes the bytes 41 00 0D 00 0A 00.
QByteArray utf16leLine(const QString& text)
{
    const QString line = text + QStringLiteral("\r\n");
    QByteArray bytes(line.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        qToLittleEndian<quint16>(line[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Each counter's line numbers: a counter whose name begins with the same
// seven characters as the previous one's starts again where that one
// started (its lines belong to the same labels).
struct TCounterRun {
    const TCounter* counter;
    int64_t first, count;
};

// Runs are laid end to end from 0 unless the names match. "Panel-1a" and "Panel-1b" with 10 lines
// each share the first seven characters, so both start at 0, and a following "Rack" starts at 10.
// Returns false with the error set when a counter cannot give its line count.
bool counterRuns(const TCounterSet& counters, std::vector<TCounterRun>& runs, QString& error)
{
    QStringList names;
    std::vector<TCounter*> objects;
    counters.GetCounterNames(names, true, &objects);
    int64_t n = 0, previousFirst = 0;
    QString previousName;
    for (size_t i = 0; i < objects.size(); ++i) {
        const TCounter* c = objects[i];
        if (!c)
            continue;
        int64_t count = 0;
        if (!c->CounterCount64(count)) {
            error = QStringLiteral("The counter \"%1\" has too many lines to export.").arg(names.value(qsizetype(i)));
            return false;
        }
        if (!runs.empty() && names[qsizetype(i)].left(7) == previousName.left(7))
            n = previousFirst;
        runs.push_back({c, n, count});
        previousFirst = n;
        previousName = names[qsizetype(i)];
        n += count;
    }
    return true;
}

} // namespace

TLabelListExport ExportLabelList(const TCounterSet& counters, const QString& fileName, bool idFormat,
                                 const TTruncationChoice& chooseTruncation)
{
    TLabelListExport result;
    std::vector<TCounterRun> runs;
    if (!counterRuns(counters, runs, result.Error))
        return result;
    const QFileInfo fi(fileName);
    // The ID format cuts the base name to 16 characters and adds the part number: "Rack.ids"
    // becomes "Rack 1.ids", "Rack 2.ids" and so on. The other format uses the given name
    // unchanged.
    const QString base = idFormat ? fi.completeBaseName().left(16) : fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    auto partName = [&](int part) {
        return idFormat ? fi.dir().filePath(base + QLatin1Char(' ') + QString::number(part) + ext) : fileName;
    };

    TTruncMode mode = TTruncMode::Left;
    int split = 8;
    // All texts are measured before a file is opened, so the question is put at most once and one
    // answer holds for every part. With no text over 18 characters it is not asked and the
    // defaults above stay in force.
    if (idFormat) {
        qsizetype longest = 0;
        for (const TCounterRun& r : runs)
            for (int64_t i = 0; i < r.count; ++i)
                longest = std::max(longest, r.counter->GetString(r.first + i).size());
        if (longest > kIdMaxText && (!chooseTruncation || !chooseTruncation(mode, split)))
            return result;
    }

    // Each file is written whole or not at all; other programs see the
    // previous one until it is complete.
    std::unique_ptr<QSaveFile> out;
    int part = 0, inPart = 0;
    auto finish = [&]() -> bool {
        if (!out)
            return true;
        const bool ok = out->commit();
        if (!ok)
            result.Error = QStringLiteral("Unable to write \"%1\": %2").arg(out->fileName(), out->errorString());
        else
            result.Files << out->fileName();
        out.reset();
        return ok;
    };
    auto open = [&]() -> bool {
        out = std::make_unique<QSaveFile>(partName(++part));
        inPart = 0;
        if (out->open(QIODevice::WriteOnly))
            return true;
        result.Error = QStringLiteral("Unable to create \"%1\": %2").arg(out->fileName(), out->errorString());
        out.reset();
        return false;
    };
    // Opened before the first line is known, so a job without any counter lines still produces one
    // empty file.
    if (!open())
        return result;
    for (const TCounterRun& r : runs)
        for (int64_t i = 0; i < r.count; ++i) {
            // Tested before a line is written, so a new part begins only when there is a line for
            // it: 253 lines make one file, 254 make two.
            if (idFormat && inPart == kIdLinesPerFile && (!finish() || !open()))
                return result;
            QString text = r.counter->GetString(r.first + i);
            if (idFormat)
                text = TruncateExportText(text, mode, split);
            if (out->write(utf16leLine(text)) < 0) {
                result.Error = QStringLiteral("Unable to write \"%1\": %2").arg(out->fileName(), out->errorString());
                // Drops the part being written. Parts completed earlier stay on the disk and in
                // Files.
                out->cancelWriting();
                return result;
            }
            ++inPart;
            ++result.Lines;
        }
    finish();
    return result;
}

void SetExportSaveDialog(TExportSaveDialog dialog) { exportDialog() = std::move(dialog); }

// The job description is preferred; when nothing is left of it after cleaning, the job's file name
// is used. The cut to 16 matches the one ExportLabelList makes, so the user sees the base name
// that the parts will carry.
QString ProposedExportName(const TJobSet& job, const QString& jobFileName, bool idFormat)
{
    const QString ext = idFormat ? QStringLiteral("ids") : QStringLiteral("csv");
    QString name = job.JobInfo ? CleanFileName(job.JobInfo->FJobDescription) : QString();
    if (name.isEmpty())
        name = FileNameWithoutExt(jobFileName);
    if (idFormat)
        name = name.left(16);
    return name + QLatin1Char('.') + ext;
}

TfrmTrunc& frmTrunc()
{
    static QPointer<TfrmTrunc> window;
    if (!window)
        window = new TfrmTrunc;
    return *window;
}

void RunLabelListExport(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->CounterSet)
        return;
    const bool csv = HasFeature(swListExportCSV);
    const QString defaultExt = csv ? QStringLiteral("csv") : QStringLiteral("ids");
    const QString filter = csv ? QStringLiteral("CSV files (*.csv)")
                               : QStringLiteral("Fluke cable ID files (*.ids);;CSV files (*.csv)");
    const QString jobFile = main.JobFullFileName();
    // A job without a file name yet has no folder of its own, so the general job folder is
    // offered.
    const QString folder = QFileInfo(jobFile).fileName().isEmpty() ? GetJobFolder() : QFileInfo(jobFile).absolutePath();
    QString fileName = ProposedExportName(*job, jobFile, !csv);
    bool chosen;
    if (exportDialog()) {
        chosen = exportDialog()(folder, fileName, filter, defaultExt);
    } else {
        const QString path = QFileDialog::getSaveFileName(&main, QStringLiteral("Export Label List"),
                                                          QDir(folder).filePath(fileName), filter);
        chosen = !path.isEmpty();
        // A name typed without a suffix gets the default one: "Rack" becomes "Rack.csv" or
        // "Rack.ids".
        if (chosen)
            fileName = QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + defaultExt : path;
    }
    if (!chosen)
        return;
    const TLabelListExport r = ExportLabelList(*job->CounterSet, fileName, !csv, [](TTruncMode& mode, int& split) {
        TfrmTrunc& w = frmTrunc();
        w.ShowModal();
        mode = w.Mode();
        split = w.SplitCount();
        return true;
    });
    if (!r.Error.isEmpty())
        ShowInfo(r.Error, QStringLiteral("Export failed"), QStringLiteral("Export Label List"));
}
