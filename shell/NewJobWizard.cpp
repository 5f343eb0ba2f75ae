/*
 * Takes the main window from one job to the next: the open job is closed, a new one is made from a
 * template, a configuration is chosen and the data-entry window runs on it. DoWizard drives these
 * steps through DoCloseJob and NewJobWithConfiguration, which calls CreateNewJob and
 * SelectConfiguration. They share the current job, and since closing and creating replace it,
 * CurrentJob() must be read again after either step. The window's m_bJobStarted tells DoWizard
 * whether there is a job to close when a later step is refused.
 */
#include "shell/NewJobWizard.h"

#include "barcodes/classGS1Data.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "editing/ConfigManT.h"
#include "editing/DataEntry.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/JobOptions.h"
#include "editing/TLISTMAN.h"
#include "foundation/ui/Confirm.h"
#include "foundation/CrashFields.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "foundation/classQzProfiler.h"
#include "printing/ui/FormOptions.h"
#include "printing/Material.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"
#include "shell/AppSettings.h"
#include "shell/Browser.h"
#include "shell/Main.h"
#include "shell/MainJobCommands2.h"
#include "shell/MainPrint.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <memory>

namespace {

// Null both when there is no tag and when the tag is of another class, so callers test the result.
TMaterial* mountedMaterial() { return dynamic_cast<TMaterial*>(ProgramThermalOptions().GetRFIDTag()); }

void releaseMountedMaterial()
{
    if (TMaterial* m = mountedMaterial())
        m->SetInUse(false);
}

// Sets the stored option and, if the options window exists, its box, so the two agree.
void setPrintPageInfo(bool on)
{
    AppOptions().PrintPageInfo = on;
    if (TFormOptions* o = FormOptions())
        o->cbxPageInfo->setChecked(on);
}

void hidePlaceholder(TformMain& main)
{
    if (auto* text = main.pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder"))) {
        text->clear();
        text->hide();
    }
}

// The view toggles the data-entry session may change, kept for its end.
void holdViewToggles(TformMain& main)
{
    main.bHoldPP = main.MainActionChecked(QStringLiteral("actViewPrePrinting"));
    main.bHoldST = main.MainActionChecked(QStringLiteral("actViewTemplates"));
    main.bHoldVL = main.MainActionChecked(QStringLiteral("actViewLabels"));
}

// QAction::setChecked does not emit triggered, so ViewToggled is called here by hand, and only
// when the state really changes.
void setToggle(TformMain& main, const char* name, bool on)
{
    QAction* a = main.Action(QLatin1String(name));
    if (a && a->isChecked() != on) {
        a->setChecked(on);
        main.ViewToggled(QLatin1String(name));
    }
}

// One data-entry session on the current job: the window is the main
// window's, its events bound, the page view covered while it runs.
std::unique_ptr<TfrmDataEntry> newDataEntryWindow(TformMain& main)
{
    // The toggles are recorded first, before the placeholder or the session can change them.
    holdViewToggles(main);
    main.ShowWorkshopPlaceholder();
    auto form = std::make_unique<TfrmDataEntry>(&main);
    main.AttachDavivUredozerEvents(*form);
    main.tmrRefresh->stop();
    return form;
}

// The empty job the main window shows between jobs.
void replaceByEmptyJob(TformMain& main)
{
    // The old job is freed last, when CurrentJob() already gives its successor, so listeners never
    // reach a freed job.
    TJobSet* old = CurrentJob();
    emit JobEvents().JobClosed();
    JobCompanionClosed();
    SetCurrentJob(NewJobSet());
    FreeJobSet(old);
    main.iStartRow = 1;
}

} // namespace

bool AutoCreateLabelsOnNewJob()
{
    if (TFormOptions* o = FormOptions())
        return o->cbxAutoCreate->isChecked();
    return AppOptions().AutoCreateLabels;
}

// Both places are written because AutoCreateLabelsOnNewJob reads the box when the window exists
// and the option otherwise.
void SetAutoCreateLabelsOnNewJob(bool on)
{
    AppOptions().AutoCreateLabels = on;
    if (TFormOptions* o = FormOptions())
        o->cbxAutoCreate->setChecked(on);
}

bool CreateNewJob(TformMain& main)
{
    if (!QuerySaveJob())
        return false;
    // The save question has been answered, so the old job no longer counts as altered.
    if (TJobSet* job = CurrentJob())
        job->SetAltered(false);
    // The start row goes back to 1 even when no job was made.
    const bool made = NewJobFromTemplate();
    main.iStartRow = 1;
    if (made) {
        main.m_bJobStarted = true;
        TJobSet* job = CurrentJob();
        // The job's own fine tune, as an opened job's: never the last job's.
        TFineTune& fineTune = CurrentFineTune();
        fineTune.Load(); // no file: all shifts 0
        job->SetTemplatemuLeftShift(fineTune.muLeftShift());
        job->SetTemplatemuTopShift(fineTune.muTopShift());
        job->SetTemplatemuWidthShift(fineTune.muWidthShift());
        job->SetTemplatemuHeightShift(fineTune.muHeightShift());
        if (job->GetThermal())
            setPrintPageInfo(false);
        main.SetJobFullFileName(QString());
        main.SetToFirstPage();
        // Only paper wider than 220 mm turns to landscape: a 210 mm sheet stays as it is, a 297 mm
        // one is turned.
        if (job->PapermuWidth() > MMToMu(220) && job->JobInfo)
            job->JobInfo->SetLandscape(true);
        if (AutoCreateLabelsOnNewJob()) {
            setToggle(main, "actViewLabels", true);
            job->AutoCreateLabels();
        }
        // The set-up steps above are not the user's edits, so a fresh job starts unaltered and
        // closing it at once need not ask to save.
        job->SetAltered(false);
        main.UpdateStatusBarMain();
    }
    main.SetCaption(true);
    return made;
}

bool SelectConfiguration(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->TemplateSet)
        return false;
    // The labels go before the choice is made, so cancelling the window does not bring them back.
    // Automatic labels are made after either answer.
    job->ClearLabelset();
    const bool ok = FormConfigManT()->ShowModal() == plat::mrOk;
    if (AutoCreateLabelsOnNewJob()) {
        job->AutoCreateLabels();
        emit JobEvents().JobLoaded(); // the managers' label names
    }
    main.RefreshImage();
    return ok;
}

bool NewJobWithConfiguration(TformMain& main)
{
    const bool autoCreate = AutoCreateLabelsOnNewJob();
    SetAutoCreateLabelsOnNewJob(false);
    // The destructor puts the box back on every way out. Until then it stays off, for CreateNewJob
    // and for SelectConfiguration below.
    struct Restore {
        bool on;
        ~Restore() { SetAutoCreateLabelsOnNewJob(on); }
    } restore{autoCreate};
    // CreateNewJob sets this again once a job exists. A false result with the flag true therefore
    // means that the job was made but its configuration was refused.
    main.m_bJobStarted = false;
    bool result = CreateNewJob(main);
    TJobSet* job = CurrentJob();
    if (result && job && job->NumofUTLS() > 1) {
        TFormConfigManT* configurations = FormConfigManT();
        const QRect was = configurations->geometry();
        // Centres the window on the primary screen for this choice only. With a free area of 1920
        // x 1040 at 0,0 the centre is 959,519, so a 600 x 400 window moves to 659,319. The old
        // geometry is set again afterwards, since the window is shared.
        if (QScreen* s = QGuiApplication::primaryScreen())
            configurations->move(s->availableGeometry().center() -
                                 QPoint(configurations->width() / 2, configurations->height() / 2));
        result = SelectConfiguration(main);
        configurations->setGeometry(was);
    }
    return result;
}

void DoWizard(TformMain& main, bool useRFIDTag)
{
    // A tag is read first unless the call already comes from one. The stock utility's
    // NewJobFromTag hook calls back with useRFIDTag true, which skips this test and so avoids a
    // second read.
    if (HasFeature(swRFID) && !useRFIDTag && RFIDUtils && RFIDUtils->ReadTag(true)) {
        main.pnlTemplateInfoResize();
        return;
    }
    main.tmrRefresh->stop();
    if (!DoCloseJob(main, false))
        return;
    main.SetTemplateMode(false);
    if (FormBrowser) {
        // The browser is narrowed only for a material that is mounted and in use; in all other
        // cases an empty name is passed.
        TMaterial* m = mountedMaterial();
        FormBrowser->SetMaterial(HasFeature(swRFID) && useRFIDTag && m && m->InUse() ? m->Software() : QString());
    }
    const bool made = NewJobWithConfiguration(main);
    if (made && main.m_bJobStarted) {
        main.Zoom = 1.0;
        // Setting the slider emits its change signal; the flag marks that change as the program's
        // own.
        main.fUpdatingControls = true;
        main.tbViewScale->setValue(100);
        main.fUpdatingControls = false;
        main.fDavivUredozerOpen = true;
        // Clears the open flag however the block is left, even by an exception.
        struct Closed {
            TformMain& m;
            ~Closed() { m.fDavivUredozerOpen = false; }
        } closed{main};
        std::unique_ptr<TfrmDataEntry> form = newDataEntryWindow(main);
        const bool ok = form->Execute();
        // ReturnFromDataEntry needs the window alive, so this comes before the reset. A cancelled
        // session releases the mounted material instead.
        if (ok)
            main.ReturnFromDataEntry(*form);
        else if (HasFeature(swRFID))
            releaseMountedMaterial();
        // The data-entry window is destroyed before DoCloseJob can free the job it worked on.
        form.reset();
        if (!ok)
            DoCloseJob(main, false);
    } else if (main.m_bJobStarted) {
        // The job was made but its configuration refused, so it is closed again. If no template
        // was chosen, the flag is false and there is nothing to undo.
        DoCloseJob(main, false);
    }
    hidePlaceholder(main);
    main.raise();
    main.activateWindow();
    TJobSet* job = CurrentJob();
    if (!job || !job->TemplateExists())
        main.UpdateMenus(); // the start tiles again
}

bool DoCloseJob(TformMain& main, bool forced)
{
    // The job stays open while printing, whatever the answer. Yes only requests the abort, and the
    // close must be repeated later; a forced close returns false without asking.
    if (main.PagePrinterPrinting() || ThermalRunActive) {
        if (!forced &&
            ConfirmYesNo(QStringLiteral("Printing in operation.\r\nUnable to close this Job until printing is complete. "
                                        "Try closing the job again once printing is finished\r\nDo you wish to abort "
                                        "print job?")))
            PrintAbort = true;
        return false;
    }
    // Read now because the feature behind this mode is removed further down. The mode also skips
    // the save question.
    const bool vuvizerod = main.VuvizerodMode();
    if (!forced && !vuvizerod) {
        const bool allowed = QuerySaveJob();
        main.tmrRefresh->stop();
        if (!allowed)
            return false;
    }
    main.btnClose->setEnabled(false);
    GS1JobCollection().Clear();
    TJobSet* old = CurrentJob();
    // Listeners are told while the old job is still current; it is then detached, and only after
    // that freed.
    emit JobEvents().JobClosed();
    // A job closed unsaved keeps the companion of its last save.
    JobCompanionClosed();
    SetCurrentJob(nullptr);
    FreeJobSet(old);
    SetCrashTemplateField(QString());
    if (vuvizerod) {
        SetFeatures(TFeatureSet{swVuvizerod}, fmRemove);
        ApplyEditionDefaults();
        if (!forced && MainHooks().ReloadTemplateCatalogue)
            MainHooks().ReloadTemplateCatalogue(false);
        main.setWindowIcon(QApplication::windowIcon());
    }
    // A forced close leaves no current job at all, which is why the code below tests for null.
    if (!forced)
        SetCurrentJob(NewJobSet());
    main.iStartRow = 1;
    CurrentListDataList().Clear();
    ShowTemplateInfo();
    if (TSelectedBricks* s = main.SelectedBricks())
        s->ClearNOReDraw();
    // Alignment returns to centre in the options and in the new job's label set alike, so they
    // start out equal.
    AppOptions().Alignment = QStringLiteral("Centre");
    if (TJobSet* job = CurrentJob(); job && job->Labelset)
        job->Labelset->AlignFields(TextToAlignment(QStringLiteral("Centre")));
    main.SetJobFullFileName(QString());
    main.SetTemplateFullFileName(QString());
    emit JobEvents().JobLoaded(); // label names and the template list manager
    main.PanelMainBase->hide();
    main.UpdateBuildTabs();
    main.SetToFirstPage();
    main.UpdateBuildTabs();
    main.SetCaption(true);
    main.UpdateMenus();
    main.RefreshImage();
    return true;
}

void CloseJobCommand(TformMain& main)
{
    // In job mode the window's bClosing decides whether the close is forced. Otherwise a template
    // is open, and an empty job takes its place.
    if (main.JobMode()) {
        // The status bar says nothing more of what was closed.
        if (DoCloseJob(main, main.bClosing))
            main.UpdateStatusBarMain();
        return;
    }
    if (!QuerySaveTemplate())
        return;
    if (TSelectedBricks* s = main.SelectedBricks())
        s->ClearNOReDraw();
    replaceByEmptyJob(main);
    main.SetTemplateMode(false);
    main.SetTemplateFullFileName(QString());
    emit JobEvents().JobLoaded();
    main.PanelMainBase->hide();
    ShowTemplateInfo();
    main.SetToFirstPage();
    FormConfigManT()->hide();
    FormTLISTMAN()->hide();
    main.UpdateMenus();
    main.UpdateStatusBarMain(); // sets the caption too
}

// The handlers keep a reference to the window, so it must outlive them.
void InstallNewJobCommands(TformMain& main)
{
    main.SetCommandHandler(QStringLiteral("actFileNew"), [&main] { DoWizard(main, false); });
    main.SetCommandHandler(QStringLiteral("actEditSelConfig"), [&main] {
        SelectConfiguration(main);
        main.UpdateMenus();
    });
    main.SetCommandHandler(QStringLiteral("actFileClose"), [&main] { CloseJobCommand(main); });
    // The stock utility's job commands when it starts a job from a tag.
    TRFIDUtilsHooks& r = RFIDUtilsHooks();
    // Passing true marks the start as coming from a tag, so DoWizard limits the browser to the
    // mounted material.
    r.NewJobFromTag = [&main] { DoWizard(main, true); };
    r.CloseJob = [&main] { return DoCloseJob(main, false); };
    r.OpenJob = [&main] { OpenJobCommand(main); };
}
