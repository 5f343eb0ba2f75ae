/*
 * Opens, saves and swaps the current job and its template for the main window, and holds small
 * helpers for file names, brick grids, window placement and setting texts. An open first offers to
 * save, then emits JobClosed, installs a blank job and loads into it. The old job is freed on
 * success or put back on failure. Saves end in WriteJobFile or fnTemplateSaveSuccessful, which
 * check the name before writing and store it in the shell afterwards. The current job, the shell's
 * file names and the remembered folders are shared state, so the order of swaps and signals
 * matters.
 */
#include "editing/JobOptions.h"

#include "document/DocumentHooks.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/OpenFileDialog.h"
#include "foundation/ui/Confirm.h"
#include "foundation/CrashFields.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/ProductInfo.h"
#include "foundation/ui/Retry.h"
#include "foundation/regutils.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {

// A function-local static is built on first use, so it is ready however early a caller asks. Empty
// means no folder is known yet, and GetJobFolder then works one out.
QString& rememberedJobsFolder()
{
    static QString folder;
    return folder;
}

QString& rememberedTemplatesFolder()
{
    static QString folder;
    return folder;
}

// An empty folder stays empty: adding the slash would turn "no folder" into "/", the root.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Keeps the trailing slash, so "jobs/a.qzj" gives "jobs/" and a bare "a.qzj" gives an empty
// string. Callers read the empty result as "no folder given".
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The extension from the last full stop of the file name, with the stop.
QString extensionOf(const QString& path)
{
    // The folder is cut off before the search for the stop, so "jobs.old/readme" has no extension
    // rather than ".old/readme". With no slash, lastIndexOf gives -1 and mid(0) keeps the whole
    // name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// The templates folder, taken from the browser's folder when first needed.
QString templatesFolder()
{
    // A reference, so the assignment below fills the remembered folder itself. If the folder
    // cannot be had it is cleared again, and the next call tries afresh.
    QString& f = rememberedTemplatesFolder();
    if (f.isEmpty()) {
        f = withSlash(GetBrowserFolder());
        if (!f.isEmpty() && !ForceDataFolder(f, false))
            f.clear();
    }
    return f;
}

TTemplateSet* templateOf(TJobSet* job) { return job ? job->TemplateSet : nullptr; }

// Gives an empty name when there is no job or no job info, so the crash field can be set from it
// in either state.
QString jobTemplateFile(TJobSet* job)
{
    return job && job->JobInfo ? job->JobInfo->FJobInfo_Template_FullFileName : QString();
}

// The selections and editors that show the job start again.
void bringEditorsInStep()
{
    // The selection is emptied before JobLoaded goes out, so windows that rebuild on the signal do
    // not find bricks of the previous content still selected.
    if (TSelectedBricks* s = EditingShell().SelectedBricks())
        s->ClearNOReDraw();
    emit JobEvents().JobLoaded();
}

// Counts the shifts that are not zero instead of adding their values, so opposite shifts cannot
// cancel out: left +5 and top -5 give 2, not 0.
int32_t shiftSum(TTemplateSet* ts)
{
    return (ts->FTemplatemuLeftShift != 0) + (ts->FTemplatemuTopShift != 0) + (ts->FTemplatemuWidthShift != 0) +
           (ts->FTemplatemuHeightShift != 0);
}

} // namespace

QString JobFileExt() { return QStringLiteral(".qzj"); }
QString TemplateFileExt() { return QStringLiteral(".qzt"); }
QString VuvizerodJobExt() { return QStringLiteral(".sje"); }

QString CleanFileName(const QString& text)
{
    // Trimming comes before the replacements, and each replacement is one character for one, so
    // the length stays as trimmed. For example, A/B "2.5" becomes A^B '2,5'.
    QString out = text.trimmed();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Characters in these ranges pass unchanged. The gaps between them leave out the full
        // stop, slash, colon, angle brackets, backslash and bar, which the switch below then
        // replaces.
        const bool allowed = u == ' ' || u == '!' || (u >= '#' && u <= '-') || (u >= '0' && u <= '9') || u == ';' ||
                             u == '=' || (u >= '?' && u <= '[') || (u >= ']' && u <= '{') || u == '}' || u == '~' ||
                             u == 163 || u == 172;
        if (allowed)
            continue;
        switch (u) {
        case '"': c = QLatin1Char('\''); break;
        // A comma in place of the stop also keeps the text whole later on: FileNameWithoutExt
        // would cut "Rev 1.5" to "Rev 1", but leaves "Rev 1,5" alone.
        case '.': c = QLatin1Char(','); break;
        case '/': c = QLatin1Char('^'); break;
        case '<': c = QLatin1Char('['); break;
        case '>': c = QLatin1Char(']'); break;
        case '\\': c = QLatin1Char('~'); break;
        case '|': c = QLatin1Char('!'); break;
        default: c = QLatin1Char('_'); break;
        }
    }
    return out;
}

QString FileNameWithoutExt(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The last full stop: a name that holds the extension twice keeps the
    // first, so it never lands on another file.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

TJobSet* NewJobSet() { return new TJobSet(nullptr); }

// Swaps in a fresh job and lets the user pick a template from the browser. The old job is kept
// until the outcome is known, so cancelling the browser costs nothing.
bool NewJobFromTemplate()
{
    TJobSet* old = CurrentJob();
    TJobSet* fresh = NewJobSet();
    // Sent while the old job still exists, so that windows drop their pointers into it before it
    // is replaced and perhaps freed.
    emit JobEvents().JobClosed();
    SetCurrentJob(fresh);
    if (OpenTemplate(QString(), true)) {
        // The closer runs only on success and before the old job is freed. On failure the old job
        // comes back and still needs its companion design.
        JobCompanionClosed();
        FreeJobSet(old);
        return true;
    }
    SetCurrentJob(old);
    FreeJobSet(fresh);
    emit JobEvents().JobLoaded(); // the windows show the old job again
    return false;
}

namespace {
// Declared ahead because OpenJobFile uses it before its definition further down. Both unnamed
// namespace blocks are the same namespace, so this names the same function.
TJobCompanionReader& companionReader();
} // namespace

bool OpenJobFile(const QString& fileName)
{
    // Must come before the swap, since the question and the save both work on CurrentJob.
    if (!QuerySaveJob())
        return false;
    IEditingShell& shell = EditingShell();
    TJobSet* old = CurrentJob();
    emit JobEvents().JobClosed();
    // LoadJobFile frees whatever job is current once it has a file name. The blank job put here
    // takes that place, so the old job outlives a failed load.
    SetCurrentJob(NewJobSet());
    const bool ok = LoadJobFile(fileName);
    TJobSet* notKept;
    if (ok) {
        notKept = old;
        // The closer goes before the reader: the other way round it would close the design just
        // read for the new job. The reader gets the name from the shell, because fileName may be
        // empty when the user chose the file in the dialog.
        JobCompanionClosed();
        if (companionReader())
            companionReader()(*CurrentJob(), shell.JobFullFileName());
        shell.LayoutTemplateInfoPanel();
        // Cleared again after the reader and the panel layout, so that a job just opened does not
        // count as changed.
        CurrentJob()->SetAltered(false);
        shell.SetViewPrePrinting(true);
        shell.SetCaption(true);
    } else {
        // After a failed load this is the half-loaded job. After a cancelled dialog it is still
        // the blank one. Either way it is taken out of use here and freed below, once the old job
        // is current again.
        notKept = CurrentJob();
        emit JobEvents().JobClosed();
        SetCurrentJob(old);
    }
    SetCrashTemplateField(jobTemplateFile(CurrentJob()));
    FreeJobSet(notKept);
    if (!ok)
        emit JobEvents().JobLoaded(); // the windows show the old job again
    return ok;
}

// Replaces and frees the current job, with no question and no way back once a name is known.
// OpenJobFile wraps it with the save question and the restore. An empty name opens the file
// dialog, and cancelling that returns false with the current job untouched.
bool LoadJobFile(const QString& fileName)
{
    IEditingShell& shell = EditingShell();
    QString name = fileName;
    if (name.isEmpty()) {
        TfrmOpenFileDialog dlg(nullptr);
        const QString exts = JobFileExt() + QLatin1Char(';') + QLatin1Char(';') + VuvizerodJobExt();
        if (dlg.Execute(GetJobFolder(), exts, [&shell](const QString& f) { return shell.OpenDialogFilter(f); }) !=
            plat::mrOk)
            return false;
        name = dlg.GetFullFileName();
    }
    TJobSet* previous = CurrentJob();
    TJobSet* job = NewJobSet();
    // The new job becomes current before the old one is freed, so CurrentJob does not point at a
    // freed job, and code reached during the load finds the job being loaded.
    SetCurrentJob(job);
    FreeJobSet(previous);
    if (!job->LoadFromFile(name, true)) {
        shell.RefreshImage();
        return false;
    }
    SetCrashTemplateField(jobTemplateFile(job));

    TFineTune& fine = CurrentFineTune();
    fine.Load();
    if (TTemplateSet* ts = job->TemplateSet) {
        // The fine tune is added to the shifts that came with the job, not put in their place: a
        // left shift of 100 with a fine tune of 50 becomes 150. This is done before the editors
        // are told, so they start with the final positions.
        ts->SetTemplatemuLeftShift(ts->FTemplatemuLeftShift + fine.muLeftShift());
        ts->SetTemplatemuTopShift(ts->FTemplatemuTopShift + fine.muTopShift());
        ts->SetTemplatemuWidthShift(ts->FTemplatemuWidthShift + fine.muWidthShift());
        ts->SetTemplatemuHeightShift(ts->FTemplatemuHeightShift + fine.muHeightShift());
    }

    // Colour settings are taken over before JobLoaded is emitted, so windows that redraw on the
    // signal already use them.
    DocumentHooks().TakeJobColourType();
    shell.SetColourCoded(job->JobInfo->FColourCoded);
    bringEditorsInStep();

    // From here on the shell names this file as the job's, which GetJobFolder, the save question
    // and OpenJobFile's reader depend on.
    shell.SetJobFullFileName(name);
    shell.PutImagePaperOnPanel();
    if (job->NumOfLabelBricks() > 0)
        shell.SetViewLabels(true);
    shell.ChangeSizeMode();
    shell.SetToFirstPage();
    shell.ShowMainPanel();
    shell.UpdateBuildTabs();
    shell.TabControlBuildChange();
    ShowTemplateInfo();
    shell.SetCaption(false);
    // Comes last because the steps above, among them the shift setters, work on the job after it
    // was read. A change mark left by them would raise a save question for an untouched job.
    job->SetAltered(false);
    return true;
}

// Tries three places in turn: the folder of the current job file, the remembered folder, then "Job
// Data/" under the user data folder. A folder that no longer exists is passed over.
QString GetJobFolder()
{
    const QString jobFile = EditingShell().JobFullFileName();
    QString folder;
    // The folder of a job with the Vuvizerod extension is not offered, so the dialogs fall back to
    // the remembered one.
    if (!jobFile.isEmpty() && extensionOf(jobFile) != VuvizerodJobExt()) {
        folder = folderOf(jobFile);
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            folder.clear();
    }
    if (!folder.isEmpty())
        return folder;
    QString& remembered = rememberedJobsFolder();
    if (!remembered.isEmpty() && !QFileInfo(remembered).isDir())
        remembered.clear();
    if (remembered.isEmpty()) {
        // The result is stored as the remembered folder, so later calls reuse it while it exists.
        // When "Job Data/" cannot be had, the user data folder itself serves.
        remembered = withSlash(GetUserDataFolder());
        const QString jobData = remembered + QStringLiteral("Job Data/");
        if (ForceDataFolder(jobData, false))
            remembered = jobData;
    }
    return remembered;
}

void RememberJobsFolder(const QString& folder)
{
    // An empty name or a folder that does not exist is ignored and leaves the earlier folder in
    // force.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        rememberedJobsFolder() = withSlash(folder);
}

void ResetRememberedFolders()
{
    rememberedJobsFolder().clear();
    rememberedTemplatesFolder().clear();
}

// Loads a template into the current job, which must exist. The name comes from the browser, from
// the argument, or from a dialog when the argument is empty. It asks nothing about unsaved
// changes: OpenTemplateFile does that first, and NewJobFromTemplate works on a fresh job.
bool OpenTemplate(const QString& fileName, bool fromBrowser)
{
    IEditingShell& shell = EditingShell();
    TJobSet* job = CurrentJob();
    if (!job)
        return false;
    QString name = fileName;
    if (fromBrowser) {
        if (!shell.BrowserExecute(name))
            return false;
    } else if (name.isEmpty()) {
        // The dialog starts where the current template lies. Without one it starts in the
        // templates folder.
        QString folder = folderOf(shell.TemplateFullFileName());
        if (folder.isEmpty())
            folder = templatesFolder();
        if (!shell.TemplateOpenDialog(folder, name) || !QFileInfo(name).isFile())
            return false;
    }
    if (!job->LoadTemplateSet(name)) {
        SetCrashTemplateField(QString());
        return false;
    }
    TTemplateSet* ts = job->TemplateSet;
    if (shell.HasTemplateCatalogue()) {
        shell.SetIgnoreControlEvents(true);
        // The destructor lifts the block on control events when this scope ends, also if something
        // in it throws, so the controls cannot stay deaf.
        struct Release {
            IEditingShell& s;
            ~Release() { s.SetIgnoreControlEvents(false); }
        } release{shell};
        if (shell.AssignCatalogueProps(QFileInfo(name).fileName(), ts->FQzPartNum, *ts)) {
            // A zoom of 0 means the template sets none, and the present zoom stays.
            if (ts->FMainZoom != 0)
                DocumentHooks().SetMainZoom(ts->FMainZoom);
            if (ts->FLayoutZoom != 0)
                DocumentHooks().SetLayoutZoom(ts->FLayoutZoom);
            SetFeatures(TFeatureSet{swLineFields}, ts->FHSLineFull ? fmAdd : fmRemove);
        }
    }
    // Must run before ShowTemplateInfo, which copies the part number into the order code box.
    if (shell.CountUsableTemplates() == 1 && !shell.BrowserMaterial().isEmpty())
        job->SetQzPartNum(shell.BrowserMaterial());
    bringEditorsInStep();
    // A template from the browser leaves the file name empty. QuerySaveTemplate then finds no name
    // and goes through TemplateSaveAs rather than writing over the file the template came from.
    shell.SetTemplateFullFileName(fromBrowser ? QString() : name);
    shell.PutImagePaperOnPanel();
    shell.ShowMainPanel();
    shell.UpdateBuildTabs();
    ShowTemplateInfo();
    shell.LayoutTemplateInfoPanel();
    job->SetAltered(false);
    shell.UpdateStatusBarMain();
    SetCrashTemplateField(name);
    return true;
}

bool OpenTemplateFile(const QString& fileName)
{
    // The order counts: the save question is about the template that OpenTemplate is going to
    // replace. Cancel, or a save that fails, stops here with the old template in place.
    if (!QuerySaveTemplate() || !OpenTemplate(fileName, false))
        return false;
    IEditingShell& shell = EditingShell();
    shell.SetCaption(false);
    shell.RefreshImage();
    shell.SetTemplateMode(true);
    shell.LayoutTemplateInfoPanel();
    return true;
}

// The callback runs after the template has been made, so it can work on the result. It also runs
// when there is no current job.
bool NewTemplate(int32_t muWidth, int32_t muHeight, const std::function<void()>& done)
{
    if (TJobSet* job = CurrentJob())
        job->MakeNewTemplate(muWidth, muHeight);
    if (done)
        done();
    return true;
}

// Writes the template under the name held by the shell. The checks run from name to fields, folder
// and shifts, and each failure returns before the file is touched.
bool fnTemplateSaveSuccessful()
{
    IEditingShell& shell = EditingShell();
    TJobSet* job = CurrentJob();
    const QString templateFile = shell.TemplateFullFileName();
    const QString name = FileNameWithoutExt(templateFile);
    // A blank name would write " .qzt".
    if (name.trimmed().isEmpty()) {
        LogAndShowError(4, QStringLiteral("function fnTemplateSaveSuccessful entered with TemplateFileName=''"), true);
        return false;
    }
    const TTemplateInfoBoxes boxes = shell.GetTemplateInfo();
    // Blank fields are gathered into one message, so the user sees them together instead of one
    // for each attempt.
    QString missing;
    if (boxes.Application.isEmpty())
        missing += QStringLiteral("\r\nApplication Field blank");
    if (boxes.Type.isEmpty())
        missing += QStringLiteral("\r\nType Field blank");
    if (boxes.OrderCode.isEmpty())
        missing += QStringLiteral("\r\nOrder code Field blank");
    if (!missing.isEmpty()) {
        LogAndShowError(47, QStringLiteral("Template Field definitions incomplete") + missing, true);
        return false;
    }
    QString folder = folderOf(templateFile);
    // The remembered folder is read directly first. If that is empty too, the error is reported
    // and templatesFolder still tries to supply one, so the save goes on.
    if (folder.isEmpty())
        folder = rememberedTemplatesFolder();
    if (folder.isEmpty()) {
        LogAndShowError(5, QStringLiteral("function fnTemplateSaveSuccessful entered with TemplatePath=''"), true);
        folder = templatesFolder();
    }
    if (!job || !job->TemplateSet)
        return false;
    // The shifts must be zero because they would become part of the template for good. LoadJobFile
    // adds the fine tune to these same fields, so a job just opened can be stopped here.
    if (shiftSum(job->TemplateSet) > 0) {
        LogAndShowError(13,
                        QStringLiteral("Cannot save template fine adjustments as part of a template.\r\n"
                                       "Either FIX adjustments or set all adjustment values to zero."),
                        true);
        return false;
    }
    // The extension is taken off and put back, so "Rack.qzt" stays "Rack.qzt" and another
    // extension is replaced by the template one.
    const QString path = withSlash(folder) + name + TemplateFileExt();
    if (!job->SaveTemplateSet(path)) {
        shell.UpdateStatusBarMain();
        return false;
    }
    shell.SetTemplateFullFileName(path);
    shell.SetCaption(false);
    shell.UpdateStatusBarMain();
    return true;
}

bool TemplateSaveAs()
{
    IEditingShell& shell = EditingShell();
    TJobSet* job = CurrentJob();
    if (!job || !job->TemplateSet)
        return false;
    const TOEMVersion oem = CurrentOEMVersion();
    if (oem != oemTormaque && oem != oemVandrel && oem != oemQuessor)
        shell.EditNotes();
    const QString templateFile = shell.TemplateFullFileName();
    QString folder = folderOf(templateFile.trimmed());
    if (folder.isEmpty())
        folder = templatesFolder();
    // With no file name to start from, one is suggested from three fields of the template set.
    // CleanFileName turns characters such as "/" into ones that do not split the path.
    QString name = FileNameWithoutExt(templateFile).trimmed();
    if (name.isEmpty()) {
        TTemplateSet* ts = job->TemplateSet;
        name = CleanFileName(ts->FCAT + QLatin1Char(' ') + ts->FAPP + QLatin1Char(' ') + ts->FTYP);
    }
    name += TemplateFileExt();
    if (!shell.TemplateSaveDialog(folder, name))
        return false;
    // Must be stored before the call: fnTemplateSaveSuccessful takes no argument and reads its
    // path from the shell.
    shell.SetTemplateFullFileName(name);
    return fnTemplateSaveSuccessful();
}

// True means the caller may go on: nothing to save, saved, or the user said No. False means Cancel
// or a save that did not succeed, and the caller must leave the template alone.
bool QuerySaveTemplate()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->GetIsSet() || !job->TemplateSetAltered())
        return true;
    switch (RetryYesNoCancel(QStringLiteral("Save current template first?"))) {
    case plat::mrYes:
        if (!FileNameWithoutExt(EditingShell().TemplateFullFileName()).trimmed().isEmpty())
            return fnTemplateSaveSuccessful();
        return TemplateSaveAs();
    case plat::mrNo:
        return true;
    default:
        return false;
    }
}

// Returns true and false in the same sense as QuerySaveTemplate, so a save that fails also holds
// back the open that asked.
bool QuerySaveJob()
{
    TJobSet* job = CurrentJob();
    // Asked whenever the job changed: a job of fixed texts without counters
    // loses its edits just the same.
    if (!job || !job->GetIsSet() || !job->GetAltered())
        return true;
    const QString jobFile = EditingShell().JobFullFileName();
    int answer;
    const bool own = JobFileIsOwn(jobFile);
    // The overwrite wording needs both tests: the file belongs to this job and is still on disk.
    // An own file that was deleted gets the plain question, yet Yes still writes it under its old
    // name.
    if (own && QFileInfo(jobFile).isFile())
        answer = RetryYesNoCancel(QStringLiteral("Overwrite currrent saved job?\r\n If you want to save this job with "
                                                 "different name, press Cancel then \"Save As\"."),
                                  QStringLiteral("Job has changed"));
    else
        answer = RetryYesNoCancel(QStringLiteral("Save unsaved job?"), QStringLiteral("Save current job first"));
    switch (answer) {
    case plat::mrYes:
        if (own && !FileNameWithoutExt(jobFile).isEmpty())
            return WriteJobFile(jobFile);
        return SaveJobAsDialog();
    case plat::mrNo:
        return true;
    default:
        return false;
    }
}

namespace {

TJobCompanionWriter& companionWriter()
{
    static TJobCompanionWriter writer;
    return writer;
}

TJobCompanionReader& companionReader()
{
    static TJobCompanionReader reader;
    return reader;
}

TJobCompanionCloser& companionCloser()
{
    static TJobCompanionCloser closer;
    return closer;
}

// True means the job file may be written: no writer is registered, the job is not a patch panel or
// terminal block, or the writer succeeded.
bool writeCompanion(TJobSet& job, const QString& jobFileName)
{
    if (!companionWriter())
        return true;
    const TJobDesignType type = job.DesignType();
    return (type != dtPatchPanel && type != dtTerminalBlock) || companionWriter()(job, jobFileName);
}

} // namespace

// Handing over an empty function takes the registration away again, since the callers test for one
// before calling.
void SetJobCompanionWriter(TJobCompanionWriter writer) { companionWriter() = std::move(writer); }
void SetJobCompanionReader(TJobCompanionReader reader) { companionReader() = std::move(reader); }
void SetJobCompanionCloser(TJobCompanionCloser closer) { companionCloser() = std::move(closer); }

void JobCompanionClosed()
{
    if (companionCloser())
        companionCloser()();
}

// A name a command made up for a job never saved may be another job's file.
bool JobFileIsOwn(const QString& jobFile)
{
    const TJobSet* job = CurrentJob();
    if (!job || jobFile.isEmpty() || job->FileOfRecord().isEmpty())
        return false;
    // Both names are made absolute and cleaned, so "a/../b.qzj" and "b.qzj" count as the same
    // file.
    const auto clean = [](const QString& f) { return QDir::cleanPath(QFileInfo(f).absoluteFilePath()); };
    return clean(job->FileOfRecord()) == clean(jobFile);
}

bool SaveCurrentJob()
{
    const QString jobFile = EditingShell().JobFullFileName();
    // A write that fails also falls through to the dialog, which lets the user choose another name
    // or place.
    if (JobFileIsOwn(jobFile) && WriteJobFile(jobFile))
        EditingShell().SetCaption(false);
    else if (!SaveJobAsDialog())
        return false;
    return true;
}

bool SaveCurrentJobAs()
{
    if (!SaveJobAsDialog())
        return false;
    EditingShell().SetCaption(false);
    return true;
}

bool SaveJobAsDialog()
{
    IEditingShell& shell = EditingShell();
    TJobSet* job = CurrentJob();
    if (!job)
        return false;
    shell.EditNotes();
    QString name = FileNameWithoutExt(shell.JobFullFileName());
    if (name.trimmed().isEmpty())
        name = CleanFileName(job->JobInfo->FJobDescription);
    // With nothing to go by the name box stays empty: the bare extension
    // would be a name the save refuses, and typing after it gives ".qzjname".
    if (!name.isEmpty())
        name += JobFileExt();
    if (!shell.JobSaveDialog(GetJobFolder(), name))
        return false;
    // WriteJobFile asks nothing before replacing a ".qzj" file, so the question has to be put
    // here. No counts as a cancelled save.
    if (QFileInfo::exists(name) &&
        !ConfirmYesNo(QStringLiteral("Overwrite previously saved job?"), QStringLiteral("Existing job found"),
                      QStringLiteral("File save"), true))
        return false;
    return WriteJobFile(name);
}

// The last step of the job saves. It checks folder, name and extension, writes the companion and
// the job, and gives the shell the name only after both have succeeded.
bool WriteJobFile(const QString& fileName)
{
    IEditingShell& shell = EditingShell();
    // The destructor refreshes the status bar on each way out, early returns included.
    struct StatusBar {
        IEditingShell& s;
        ~StatusBar() { s.UpdateStatusBarMain(); }
    } statusBar{shell};
    const QString folder = folderOf(fileName);
    const QString ext = extensionOf(fileName).toLower();
    // Rebuilt with the extension in lower case, so "Panel.QZJ" is written as "Panel.qzj". A bare
    // ".qzj" has an empty name and is refused below.
    const QString name = folder + FileNameWithoutExt(fileName) + ext;
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        LogAndShowError(7, QStringLiteral("Cannot find path \"") + folder + QLatin1Char('"'), true);
        return false;
    }
    if (FileNameWithoutExt(fileName).isEmpty()) {
        LogAndShowError(6, QStringLiteral("Cannot save file with no name."), true);
        return false;
    }
    if (!ext.isEmpty() && ext != JobFileExt()) {
        LogAndShowError(15, QStringLiteral("Invalid job file extension \"") + ext + QLatin1Char('"'), true);
        return false;
    }
    // A name without extension may be used for a new file, but a file that already has such a name
    // is treated as locked.
    if (ext.isEmpty() && QFileInfo::exists(name)) {
        LogAndShowError(12, QStringLiteral("Cannot overwrite a locked job."), true);
        return false;
    }
    TJobSet* job = CurrentJob();
    // The panel design first: when it cannot be written the job file is not
    // touched either, so the two never part.
    if (!job || !writeCompanion(*job, name) || !job->SaveTofile(name))
        return false;
    shell.SetJobFullFileName(name);
    return true;
}

bool RemoveUnusedLabelDefinitions()
{
    if (TJobSet* job = CurrentJob()) {
        job->Labelset->DestroyUnusedLabelDefinitions();
        // Windows that hold label definitions rebuild on this signal. The list manager refreshes
        // its rows this way after a delete.
        emit JobEvents().JobLoaded();
    }
    return true;
}

void ShowTemplateInfo()
{
    TJobSet* job = CurrentJob();
    TTemplateSet* ts = templateOf(job);
    if (!ts)
        return;
    // Starts from the boxes as they stand, so those not set here keep their content when they are
    // written back.
    TTemplateInfoBoxes boxes = EditingShell().GetTemplateInfo();
    boxes.Quantity = QStringLiteral("0");
    boxes.QuantityTag = 0;
    // The rename goes through the template set, so the box below and a later save both use the new
    // text.
    if (ts->FAPP == QLatin1String("General Labelling"))
        ts->SetApplication(QStringLiteral("Equipment Labelling"));
    boxes.Application = ts->FAPP;
    boxes.Type = ts->FTYP;
    boxes.OrderCode = ts->FQzPartNum;
    boxes.PartNumbers = ts->PartNums;
    // Selects the first part number, or -1 for none when the list is empty.
    boxes.PartNumberIndex = boxes.PartNumbers.isEmpty() ? -1 : 0;
    QString description = job->JobInfo->FJobDescription;
    // Put in front of the job's own text: "Rack 4" becomes "Double sided Rack 4", and an empty
    // description gives "Double sided" without a trailing space.
    if (HasFeature(swDoubleSided) && job->JobInfo->FDoubleSided)
        description = QStringLiteral("Double sided") + (description.isEmpty() ? QString() : QStringLiteral(" ")) +
                      description;
    boxes.Description = description;
    EditingShell().SetTemplateInfo(boxes);
}

// Sorts the bricks, counts columns and rows from the first one, then checks the steps along rows
// and columns. The grid is filled in only on success and is zero otherwise. The caller's vector
// may be left reordered even when the answer is false.
bool DetectBrickGrid(std::vector<TBrick*>& bricks, TBrickGrid& g)
{
    g = TBrickGrid{};
    if (bricks.empty())
        return false;
    TBrick* first = bricks.front();
    if (!dynamic_cast<TCutTemplate*>(first) && !dynamic_cast<TUserTemplate*>(first))
        return false;
    for (TBrick* b : bricks)
        if (typeid(*b) != typeid(*first) || b->GetmuWidth() != first->GetmuWidth() ||
            b->GetmuHeight() != first->GetmuHeight())
            return false;
    const QString order = QStringLiteral("LRTB");
    // An insertion sort in place. Swapping only on a result below zero keeps equal bricks in their
    // old order.
    for (size_t i = 1; i < bricks.size(); ++i)
        for (size_t j = i; j > 0 && CompareBricksByOrder(*bricks[j], *bricks[j - 1], order) < 0; --j)
            std::swap(bricks[j], bricks[j - 1]);
    first = bricks.front();
    const auto n = int(bricks.size());
    int cols = 0, rows = 0;
    for (TBrick* b : bricks) {
        // Columns are the bricks level with the first one, rows those sharing its left edge. Six
        // bricks in 3 columns and 2 rows pass, as 3 * 2 = 6. Four in an L, three across and one
        // below, give 3 * 2 = 6 and are refused. The match also keeps r * cols + c inside the
        // vector.
        cols += b->FmuTop == first->FmuTop;
        rows += b->FmuLeft == first->FmuLeft;
    }
    if (cols * rows != n)
        return false;
    int32_t colPitch = 0, rowPitch = 0;
    for (int r = 0; r < rows; ++r) {
        TBrick* const* row = &bricks[size_t(r * cols)];
        if (cols > 1)
            colPitch = row[1]->FmuLeft - row[0]->FmuLeft;
        for (int c = 0; c < cols; ++c) {
            if (row[c]->FmuTop != row[0]->FmuTop)
                return false;
            // Each step may differ from the row's first step by one unit, which lets rounded
            // positions through. Lefts of 0, 100, 201 pass, while 0, 100, 202 do not.
            if (c > 1 && std::abs(row[c]->FmuLeft - (row[c - 1]->FmuLeft + colPitch)) >= 2)
                return false;
        }
    }
    for (int c = 0; c < cols; ++c) {
        auto at = [&](int r) { return bricks[size_t(r * cols + c)]; };
        if (rows > 1)
            rowPitch = at(1)->FmuTop - at(0)->FmuTop;
        for (int r = 0; r < rows; ++r) {
            // Left edges must agree exactly down a column, so the rows share one column step and
            // the colPitch left over from the last row holds for the whole grid.
            if (at(r)->FmuLeft != at(0)->FmuLeft)
                return false;
            if (r > 1 && std::abs(at(r)->FmuTop - (at(r - 1)->FmuTop + rowPitch)) >= 2)
                return false;
        }
    }
    g.Left = first->FmuLeft;
    g.Top = first->FmuTop;
    g.Width = first->GetmuWidth();
    g.Height = first->GetmuHeight();
    // The gap is the step less the brick size: a step of 100 with a width of 90 gives 10, and
    // overlapping bricks give a negative gap. A single column has no step, so its gap is 0.
    g.HGap = cols > 1 ? colPitch - g.Width : 0;
    g.VGap = rows > 1 ? rowPitch - g.Height : 0;
    g.Columns = cols;
    g.Rows = rows;
    return true;
}

namespace {
// The name of a dynamic Qt property on the widget. Getter and setter must use the same one.
const char* const kMinPosition = "qvMinimisedPosition";
}

void GetWindowNormalBounds(const QWidget* w, int& left, int& top, int& width, int& height)
{
    // While maximised or minimised, geometry() does not describe the restored window, so
    // normalGeometry() is used. Both leave out the window frame.
    const QRect r = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    left = r.left();
    top = r.top();
    width = r.width();
    height = r.height();
}

void GetWindowMinPosition(const QWidget* w, int& x, int& y)
{
    // A window whose position was not stored has no such property, and toPoint() then gives 0, 0.
    const QPoint p = w->property(kMinPosition).toPoint();
    x = p.x();
    y = p.y();
}

void SetWindowMinPosition(QWidget* w, int x, int y)
{
    w->setProperty(kMinPosition, QPoint(x, y));
    w->hide();
}

QString BoolToTrueFalse(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Looks at the first letter alone: "True", "true" and "T" are true, while "1", "yes" and an empty
// text are false.
bool TrueFalseToBool(const QString& text) { return !text.isEmpty() && text.front().toUpper() == QLatin1Char('T'); }

uint8_t UnitsNameToCode(const QString& text)
{
    // The condition takes in the whole && expression, so an empty text gives 2, as "mm" does.
    return !text.isEmpty() && text.front().toUpper() == QLatin1Char('I') ? 0 : 2;
}
