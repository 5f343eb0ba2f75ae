/*
 * Runs the commands that open a job, copy its data, delete or create its labels and set the
 * default label font. Each works on the current job and the window's selection and then has the
 * window redraw or update its menus. A job opened here goes through AfterJobOpened, which leaves
 * template mode before the commands are worked out again. The font command asks through a
 * replaceable dialog function and then passes the result to the shared default, the field editor,
 * the job and the settings.
 */
#include "shell/MainJobCommands2.h"

#include "document/CopiedJob.h"
#include "document/JobSet.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "editing/JobOptions.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FieldDefs.h"
#include "barcodes/BarData.h"
#include "document/JobInfo.h"
#include "platform/gdi/Font.h"
#include "printing/Material.h"
#include "printing/options/ThermalOptions.h"
#include "shell/AppSettings.h"
#include "shell/EditDetails.h"
#include "shell/Main.h"

#include <QFontDialog>
#include <QLabel>
#include <QListView>

void CopyJobData()
{
    const TJobSet* job = CurrentJob();
    const QString caption = QStringLiteral("Copy Job");
    // A missing job, a job without a counter set and a copy that UpdateFrom refuses all end in the
    // same "No data found" message.
    if (job && job->CounterSet && TCopiedJob::UpdateFrom(*job->CounterSet))
        ShowInfo(QStringLiteral("Job sucessfully copied"), QStringLiteral("Done!"), caption);
    else
        ShowInfo(QStringLiteral("No data found"), QStringLiteral("Job not copied"), caption);
}

void DeleteSelectedLabels(TformMain& main)
{
    TSelectedBricks* selection = main.SelectedBricks();
    if (!CurrentJob() || !selection || selection->GetCount() == 0)
        return;
    // The labels must go first: a definition counts as unused only once no label refers to it.
    selection->DestroyBricks();
    RemoveUnusedLabelDefinitions();
    main.RefreshImage();
}

void AutoCreateJobLabels(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job)
        return;
    // A false result has two causes, told apart below: labels already exist, or the template has
    // no user templates to put labels on.
    if (job->AutoCreateLabels()) {
        main.RefreshImage();
        main.UpdateMenus();
    } else if (job->UserTemplateExists()) {
        ShowInfo(QStringLiteral("Can't autocreate Labels when some Labels already exist"));
    } else {
        LogAndShowError(16, QStringLiteral("This Template has no user Templates available."), true);
    }
}

TDefaultFontDialog& DefaultFontDialog()
{
    // Returned by reference, so the whole dialog can be replaced by another function, or by an
    // empty one; SetDefaultLabelFont tests for the empty case before the call.
    static TDefaultFontDialog dialog = [](plat::Font& font, bool sizeFixed) {
        QFontDialog d(plat::ToQFont(font), formMain());
        // The search for child widgets below works on Qt's own dialog only; a native dialog has no
        // such children to hide.
        d.setOption(QFontDialog::DontUseNativeDialog);
        d.setWindowTitle(QStringLiteral("Default font"));
        if (sizeFixed) {
            // Family, style and size lists in that order; the size's label
            // names its edit.
            for (QLabel* label : d.findChildren<QLabel*>())
                if (label->text().contains(QLatin1String("Size"))) {
                    label->hide();
                    if (label->buddy())
                        label->buddy()->hide();
                }
            // The size list is the third. The count is tested first, so a dialog laid out
            // differently keeps its lists visible and is not indexed past the end.
            const QList<QListView*> lists = d.findChildren<QListView*>();
            if (lists.size() >= 3)
                lists[2]->hide();
        }
        if (d.exec() != QDialog::Accepted)
            return false;
        // QFont carries no colour, so the converted font would lose it; the old colour is kept
        // aside and put back.
        const plat::Color colour = font.FontColor;
        font = plat::FromQFont(d.selectedFont(), 96);
        font.FontColor = colour;
        return true;
    };
    return dialog;
}

void SetDefaultLabelFont(TformMain& main)
{
    if (main.VuvizerodMode())
        return;
    // A copy is edited, so a cancelled dialog or a locked job leaves the shared default font as it
    // was.
    plat::Font font = BarcodeDefaultFont();
    font.SetSize(main.FLastFitSize);
    // Outside template mode labels keep the fitted size.
    const bool sizeFixed = !main.GetTemplateMode();
    if (!DefaultFontDialog() || !DefaultFontDialog()(font, sizeFixed))
        return;
    // The lock is tested after the dialog. A locked job stops the whole change, including the
    // shared default and the stored setting.
    TJobSet* job = CurrentJob();
    if (job && job->JobInfo && job->JobInfo->FLock)
        return;
    // Whatever size the dialog returned is dropped outside template mode, which covers a
    // replacement dialog that ignores sizeFixed.
    if (sizeFixed)
        font.SetSize(main.FLastFitSize);
    BarcodeDefaultFont() = font;
    frmFieldEdit()->TakeDefaultFont(font);
    if (job) {
        job->SetFont(font);
        job->SetAltered(true);
    }
    WriteRegFont(font, QStringLiteral("settings"), QStringLiteral("defaultFont"));
    main.ChangeSizeMode(); // the fitted size for the new font, and the page
}

void AfterJobOpened(TformMain& main)
{
    main.SetCaption(true);
    // SetCaption(true) has already run UpdateMenus, but with the old mode. The commands must
    // therefore be updated again below, once template mode is off.
    main.SetTemplateMode(false);
    RunJobNotes(main, true);
    // The mode view and the commands: the graphical fine tune shows for jobs
    // only.
    main.UpdateMenus();
}

void OpenJobCommand(TformMain& main)
{
    // The mounted material is free for the job about to open.
    if (auto* tag = dynamic_cast<TMaterial*>(ProgramThermalOptions().GetRFIDTag()))
        tag->SetInUse(false);
    // OpenJobFile asks to save the open job and keeps it when the load fails.
    if (OpenJobFile(QString()))
        AfterJobOpened(main);
    // Redraws after a cancelled or failed open as well.
    main.RefreshImage();
}

void InstallMainJobCommands2(TformMain& main)
{
    main.SetCommandHandler(QStringLiteral("actFileOpen"), [&main] { OpenJobCommand(main); });
    main.SetCommandHandler(QStringLiteral("actFileCopy"), [] { CopyJobData(); });
    main.SetCommandHandler(QStringLiteral("actEditDelete"), [&main] { DeleteSelectedLabels(main); });
    main.SetCommandHandler(QStringLiteral("actEditAutoCreate"), [&main] { AutoCreateJobLabels(main); });
    main.SetCommandHandler(QStringLiteral("actEditSetFont"), [&main] { SetDefaultLabelFont(main); });
}
