/*
 * Exports a job to a file with the export extension through hooks that do the reading and writing.
 * ExportJob asks for a name until the target is new or may be overwritten, writes the job to a
 * temporary file, loads that into a second job and saves the second job as the export. Cancelling
 * the dialog returns false at once; otherwise a message reports the outcome. SetJobFileHooks has
 * to supply both hooks before an export can succeed.
 */
#include "webupdate/senddata/SendToSat.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

TJobFileHooks g_jobFile;

// A name cleaned for file names, as the program's default names are made.
QString cleanFileName(const QString& text)
{
    QString out;
    // As an example, Job 1/2: "A" becomes Job 1^2_ 'A'. The slash and the quotes have replacements
    // of their own; the colon has none and falls to the underscore.
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        const bool allowed = u == ' ' || u == '!' || (u >= '#' && u <= '-') || (u >= '0' && u <= '9') || u == ';'
                             || u == '=' || (u >= '?' && u <= '[') || (u >= ']' && u <= '{') || u == '}' || u == '~'
                             || u == 163 || u == 172;
        if (allowed) {
            out += c;
            continue;
        }
        switch (u) {
        case '"': out += QLatin1Char('\''); break;
        case '.': out += QLatin1Char(','); break;
        case '/': out += QLatin1Char('^'); break;
        case '<': out += QLatin1Char('['); break;
        case '>': out += QLatin1Char(']'); break;
        case '\\': out += QLatin1Char('~'); break;
        case '|': out += QLatin1Char('!'); break;
        default: out += QLatin1Char('_');
        }
    }
    return out;
}

// The file name without folder and extension; Windows paths too.
QString fileNameWithoutExt(const QString& path)
{
    QString name = path;
    // Without a separator both searches give -1, and adding 1 below keeps the whole name.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    return name.left(name.indexOf(name.mid(dot)));
}

} // namespace

void TfrmSendToSat::SetJobFileHooks(TJobFileHooks hooks)
{
    g_jobFile = std::move(hooks);
}

TfrmSendToSat::TfrmSendToSat(QWidget* parent) : TfrmSendData(parent)
{
    setObjectName(QStringLiteral("frmSendToSat"));
    setWindowTitle(QStringLiteral("Send to Vuvizerod"));
    mmoComment = AddCommentMemo(120);
}

TfrmSendToSat::~TfrmSendToSat() = default;

bool TfrmSendToSat::ExportJob(TJobSet& job, const QString& jobFileName, const TSaveDialogProc& dialog)
{
    // The save hook receives the live job and may touch its altered flag, so the flag is noted
    // here and restored at the end; exporting does not change whether the job counts as altered.
    const bool altered = job.GetAltered();
    const QString ext = QLatin1String(ExportExtension);
    ExportName = fileNameWithoutExt(jobFileName);

    TSaveDialogRequest r;
    r.Folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (r.Folder.isEmpty() || !QDir(r.Folder).exists())
        r.Folder = QDir::homePath();
    const QString description = job.JobInfo ? job.JobInfo->FJobDescription : QString();
    r.FileName = (ExportName.isEmpty() ? cleanFileName(description) : ExportName) + ext;
    r.DefaultExt = ext.mid(1);
    r.Filter = QStringLiteral("Vuvizerod Export files (*") + ext + QStringLiteral(")|*") + ext;
    r.Title = windowTitle();

    QString chosen, target;
    for (;;) {
        chosen = dialog ? dialog(r) : RunSaveDialog(this, r);
        if (chosen.isEmpty())
            return false;
        // The file that would be replaced is the export, whatever extension was typed.
        const QFileInfo fi(chosen);
        // The last typed extension is replaced, not extended: "a.b.txt" gives "a.b" plus the
        // export extension. The existence check uses this name, not the typed one.
        target = IncludeBackslash(fi.absolutePath()) + fi.completeBaseName() + ext;
        if (!QFileInfo::exists(target)
            || ConfirmYesNo(QStringLiteral("Overwrite previously saved export file?"), QStringLiteral("Existing file found"),
                            QStringLiteral("Send To Vuvizerod")))
            break;
        // After a refusal the dialog opens again at the folder and name just chosen.
        r.Folder = fi.absolutePath();
        r.FileName = fi.fileName();
    }

    bool ok = false;
    QString error;
    FAttachPath = IncludeBackslash(QFileInfo(chosen).absolutePath());
    const QString temp = FAttachPath + QLatin1String(TempFileName);
    if (!g_jobFile.SaveToFile || !g_jobFile.LoadFromFile) {
        error = QStringLiteral("The job file cannot be written here");
    } else if (g_jobFile.SaveToFile(job, temp, error)) {
        // The export is written from the reloaded copy, not from the live job. The temporary file
        // goes before the second save, whether or not loading worked, and a null copy leaves ok
        // false.
        std::unique_ptr<TJobSet> copy = g_jobFile.LoadFromFile(temp, error);
        QFile::remove(temp);
        ok = copy && g_jobFile.SaveToFile(*copy, target, error);
    } else {
        QFile::remove(temp);
    }
    if (ok) {
        // Set for the one message and cleared after it, so later messages do not inherit these
        // titles.
        SavedDataHeader = QStringLiteral("Information saved to file");
        SavedDataCaption = QStringLiteral("Send to Vuvizerod");
        SaveFileCompleted(target, true);
        SavedDataHeader.clear();
        SavedDataCaption.clear();
    } else {
        ShowInfo(error.isEmpty() ? QStringLiteral("The job could not be exported") : error,
                 QStringLiteral("Export not completed"), QStringLiteral("Export to Vuvizerod"));
    }
    job.SetAltered(altered);
    return ok;
}
