/*
 * Connects the main window's job commands to the code that runs them and carries out the sending
 * of a job. InstallMainJobCommands first gives the export window its functions for writing and
 * reading a job, then sets its own handlers and calls the other install functions for theirs.
 * Sending gives the job a file name, has unsaved changes saved, puts the marker in the job's key
 * and only then passes the job to the export window. Most handlers look up the current job when
 * they run, since it can change between two commands.
 */
#include "shell/MainJobCommands.h"

#include "document/JobInfo.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/ListObj.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "editing/JobOptions.h"
#include "editing/LISTMAN.h"
#include "editing/LabMan.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/Confirm.h"
#include "foundation/regutils.h"
#include "shell/AppSettings.h"
#include "shell/EditDetails.h"
#include "shell/LabelListExport.h"
#include "shell/Main.h"
#include "shell/MainEditorEvents.h"
#include "shell/MainHelpCommands.h"
#include "shell/MainJobCommands2.h"
#include "shell/MainJobCommands3.h"
#include "shell/MainPrint.h"
#include "shell/MainTemplateCommands.h"
#include "shell/StartAt.h"
#include "shell/Startup.h"
#include "webupdate/senddata/SendToSat.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>

#include <cstdlib>

QString DefaultSentJobMarker() { return QStringLiteral("VZSNT"); }

QString SentJobMarker()
{
    // A blank setting falls back to the default, so clearing it does not leave sent jobs with an
    // empty key.
    const QString marker = ReadRegString(0, QStringLiteral("settings"), QStringLiteral("SentJobMarker"));
    return marker.isEmpty() ? DefaultSentJobMarker() : marker;
}

bool RowsInTemplate(const TJobSet& job, int& across, int& down)
{
    return TJobSetQueries::RowsInActualTemplate(job, across, down);
}

QString MakeDefaultJobFileName(const TformMain& main)
{
    // A path that is empty or ends in a slash has no file name and counts as unnamed. Any other
    // name is returned as it is, without moving it to the jobs folder.
    const QString current = main.JobFullFileName();
    if (!QFileInfo(current).fileName().isEmpty())
        return current;
    const TJobSet* job = CurrentJob();
    QString name = job && job->JobInfo ? job->JobInfo->FJobDescription : QString();
    // A description made of blanks counts as missing. The date format begins with a space, which
    // separates the date from the template type.
    if (name.trimmed().isEmpty())
        name = main.GetTemplateInfo().Type + QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd "));
    return GetJobFolder() + CleanFileName(name) + JobFileExt();
}

void SendJobToVuvizerod(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->GetIsSet())
        return;
    // The name is set before the save dialog and stays on the job even when the user then cancels.
    if (QFileInfo(main.JobFullFileName()).fileName().isEmpty())
        main.SetJobFullFileName(MakeDefaultJobFileName(main));
    // An unchanged job skips the dialog. A cancelled or failed save ends the command here, before
    // the key is touched.
    if (job->GetAltered() && !SaveJobAsDialog()) {
        ShowInfo(QStringLiteral("You must save the job before sending"), QStringLiteral("Unable to continue"),
                 QStringLiteral("Send to Vuvizerod"));
        return;
    }
    // The marker goes into the job in memory after the save above, so that save does not write it
    // to the job's own file.
    job->JobInfo->FKey = SentJobMarker();
    if (job->JobInfo->FKey.isEmpty()) {
        ShowInfo(QStringLiteral("Unlocked jobs may not be sent"), QStringLiteral("Message for Vuvizerod FAILED"),
                 QStringLiteral("Export to Vuvizerod"));
        return;
    }
    // Uses the window made at start-up when there is one. Otherwise own holds a temporary window,
    // which is destroyed when this function returns.
    auto* window = dynamic_cast<TfrmSendToSat*>(StartupWindow(QStringLiteral("TfrmSendToSat")));
    std::unique_ptr<TfrmSendToSat> own;
    if (!window) {
        own = std::make_unique<TfrmSendToSat>();
        window = own.get();
    }
    window->ExportJob(*job, main.JobFullFileName(), {});
}

void InstallMainJobCommands(TformMain& main)
{
    // The export window writes through a saved and reloaded copy.
    TfrmSendToSat::SetJobFileHooks(
        {[](TJobSet& job, const QString& path, QString& error) {
             // Both hooks report failure the same way: they fill error with a text for the user
             // and return false or null.
             if (job.SaveTofile(path))
                 return true;
             error = QStringLiteral("The job could not be written to \"%1\"").arg(path);
             return false;
         },
         [](const QString& path, QString& error) -> std::unique_ptr<TJobSet> {
             // On success the caller takes ownership of the loaded job; on failure the half-loaded
             // one is freed on return.
             auto job = std::make_unique<TJobSet>(nullptr);
             if (job->LoadFromFile(path, false))
                 return job;
             error = QStringLiteral("The job could not be read back from \"%1\"").arg(path);
             return nullptr;
         }});
    main.SetCommandHandler(QStringLiteral("actEditNotes"), [&main] { RunJobNotes(main, false); });
    main.SetCommandHandler(QStringLiteral("actEditStartAt"), [&main] { RunStartAtLine(main); });
    main.SetCommandHandler(QStringLiteral("actFileSendToSat"), [&main] { SendJobToVuvizerod(main); });
    main.SetCommandHandler(QStringLiteral("actFileExport"), [&main] { RunLabelListExport(main); });
    InstallMainPrintCommands(main);
    InstallMainJobCommands2(main);
    InstallMainEditorEvents(main);
    InstallMainJobCommands3(main);

    // The list managers and the configurations are tool windows beside the
    // main window.
    auto showTool = [](QWidget* w) {
        // A window that is already open but lies behind others is not brought forward by show
        // alone, hence raise and activateWindow.
        w->show();
        w->raise();
        w->activateWindow();
    };
    // The list manager comes back from the task bar, and first shows to the
    // left of the main window, 10 pixels above its top.
    main.SetCommandHandler(QStringLiteral("actEditListMan"), [&main, showTool] {
        QWidget* w = FormLISTMAN();
        if (w->isMinimized())
            w->showNormal();
        // The mark is kept on the window itself, so a list manager the user has moved stays where
        // it was put on later calls.
        const bool first = !w->property("qvPlaced").toBool();
        showTool(w);
        if (first) {
            w->setProperty("qvPlaced", true);
            const QRect m = main.frameGeometry();
            // The move comes after show because the frame's width is known only once the window is
            // on screen. Positions stop at 0: with the main window at left 300 and a tool 400
            // wide, the tool goes to 0, not to -100.
            w->move(std::max(0, m.left() - w->frameGeometry().width()), std::max(0, m.top() - 10));
        }
    });
    // "Output Settin&gs (DEV)": the print option switcher the start-up made.
    main.SetCommandHandler(QStringLiteral("actSetOutputDev"), [showTool] {
        // The QPointer turns null if the window is deleted elsewhere, and the next call then makes
        // a new one; otherwise the same window is used again.
        static QPointer<TfrmPrnOpts> own;
        QWidget* w = StartupWindow(QStringLiteral("TfrmPrnOpts"));
        if (!w) {
            if (!own)
                own = new TfrmPrnOpts;
            w = own;
        }
        showTool(w);
    });
    InstallMainTemplateCommands(main);
    InstallMainHelpCommands(main);
    // The field editor shows and hides; it opens on the page view's one
    // selected item.
    main.SetCommandHandler(QStringLiteral("actEditProperties"), [&main, showTool] {
        TfrmFieldEdit* editor = frmFieldEdit();
        if (editor->isVisible()) {
            editor->hide();
            return;
        }
        TSelectedBricks* sel = main.SelectedBricks();
        // With nothing or several items selected the editor gets an empty item, so it does not go
        // on showing the field of an earlier selection.
        editor->SetField(sel && sel->GetCount() == 1 ? sel->BrickList().front() : TDocItem{});
        showTool(editor);
    });

    main.SetCommandHandler(QStringLiteral("actEditLayout"), [&main] {
        if (main.VuvizerodMode())
            return;
        // The label editor is made on first use: it starts at the stored zoom.
        if (!FormLabManIfMade() && AppOptions().LabScale > 0)
            FormLabMan()->ViewingScaleLM = AppOptions().LabScale;
        RunLayoutEditor();
    });
}
