/*
 * Runs a data-entry session over the main window and keeps the two in step. EditDavivUredozer
 * notes the view toggles, creates the data-entry window, binds its events, runs EditBuild on the
 * page shown and then hands the window to ReturnFromDataEntry, which needs it still alive. During
 * the session a rebuild is bracketed by BeforeMakeTemplate and AfterMakeTemplate, which share
 * fUpdatingTemplate, fRefreshHeld and the refresh timer, so that a page redraw stopped by the
 * rebuild is made up for at its end. Font, size and field events all end in
 * FitJobTextToDefaultFont, which borrows the global page record's canvas and puts it back.
 */
#include "shell/MainEditorEvents.h"

#include "barcodes/BarData.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/PrePrint.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/EdObj.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/Confirm.h"
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "foundation/QzEventTypes.h"
#include "foundation/TimeTrack.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "platform/gdi/Canvas.h"
#include "printing/ui/FormOptions.h"
#include "printing/options/PrintServices.h"
#include "shell/Main.h"
#include "shell/MainPrint.h"

#include <QAction>
#include "panels/model/classPanelJob.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>

#include <memory>

bool PanelJobCacheActive() { return TPanelJob::PanelJobCacheActive(); }

void FitJobTextToDefaultFont(TformMain& main)
{
    TJobSet* job = CurrentJob();
    TPrnRec& pr = PrnRec();
    // Both values are put back at the end when a scratch canvas stood in, because the record is
    // shared and must not keep a pointer to a canvas that dies with this function.
    plat::Canvas* const heldCanvas = pr.Canvas;
    const int32_t heldDpi = pr.DPI;
    // With no page drawn (the data entry of a new job is open) the text is
    // measured at the screen's resolution, as the page view would: else the
    // fields keep a stale fitted size until the job is opened again.
    QImage scratch;
    // Declared after the image it draws on, so it is destroyed first.
    std::unique_ptr<plat::Canvas> own;
    if (job && !heldCanvas) {
        const int dpi = ScreenPixelsPerInch();
        scratch = QImage(16, 16, QImage::Format_RGB32);
        // Qt wants dots per metre, hence the division by 0.0254 m per inch; the 0.5 rounds to
        // nearest. At 96 dpi this is 3779.53 + 0.5, cut to 3780.
        scratch.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        scratch.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        own = std::make_unique<plat::Canvas>(&scratch);
        own->font.PixelsPerInch = dpi;
        pr.Canvas = own.get();
        pr.DPI = dpi;
    }
    // Without a job nothing is measured and FLastFitSize keeps its value; the refresh at the end
    // is still asked for.
    if (plat::Canvas* canvas = job ? pr.Canvas : nullptr) {
        const plat::Font held = canvas->font;
        const int ppi = canvas->font.PixelsPerInch;
        canvas->font = BarcodeDefaultFont();
        // Assigning the default font replaced the whole font, resolution included, so the scratch
        // canvas needs its screen resolution set again before measuring.
        if (own)
            canvas->font.PixelsPerInch = ppi;
        const int32_t size = TJobSetQueries::FitAllText(*job);
        // Zero or a negative result leaves the last fitted size as it was.
        if (size > 0)
            main.FLastFitSize = size;
        canvas->font = held;
    }
    if (own) {
        // Drawing on the scratch image is ended before the record gets its own canvas and
        // resolution back.
        own->End();
        pr.Canvas = heldCanvas;
        pr.DPI = heldDpi;
    }
    if (!main.fUpdatingTemplate)
        main.RefreshImage();
}

namespace {

// Adds every brick of the set's label lists (header and line lists are not
// labels) to the selection.
void selectLabelListBricks(TSelectedBricks& selection, const TUserTemplateListSet* set, bool repaint)
{
    // A missing set adds nothing; whatever is already selected stays, so callers clear the
    // selection first.
    if (!set)
        return;
    for (int i = 0; i < set->GetCount(); ++i)
        if (TUserTemplateList* list = set->getUTL(i); list && list->isLabelListDef())
            for (TBrick* b : list->FBrickList)
                selection.Add({b, nullptr}, repaint);
}

// The flag is false again however the scope is left.
struct TFlagReset {
    // A reference to the caller's own flag: it is set to false at the end of the scope, not to the
    // value it had before.
    bool& flag;
    ~TFlagReset() { flag = false; }
};

} // namespace

void TformMain::ChangeSizeMode() { FitJobTextToDefaultFont(*this); }

TfrmDataEntry* TformMain::DataEntryWindow() const { return FDataEntry.data(); }

void TformMain::AttachDavivUredozerEvents(TfrmDataEntry& form)
{
    // A guarded pointer, so it turns null by itself when the session's window is destroyed, and
    // DataEntryWindow then returns nullptr.
    FDataEntry = &form;
    // While a session that does not update at once is showing, the page
    // view is covered instead of redrawn (RefreshImage asks this).
    QPointer<TformMain> self(this);
    // The hook is global and stays set after the session, so it holds a guarded pointer to the
    // main window and answers false once either window is gone.
    MainHooks().DataEntryBlocksRefresh = [self] {
        const TfrmDataEntry* f = self ? self->FDataEntry.data() : nullptr;
        return f && f->isVisible() && !f->ImmediateUpdate();
    };
    auto changeSizeMode = [this] { ChangeSizeMode(); };
    auto stopRefresh = [this] {
        tmrRefresh->stop();
        RefreshPasses = 0;
    };

    form.OnNewUserTemplateListSet = [this](TfrmDataEntry*, TUserTemplateListSet* set) {
        FSelectedBricks->Clear();
        selectLabelListBricks(*FSelectedBricks, set, true);
    };
    form.OnHeaderChanged = [this](TfrmDataEntry*, const QString& text) {
        EditJobDesc1->setText(text);
        RefreshImage();
    };
    form.OnInitSession = [this](TfrmDataEntry*) {
        for (const char* n : {"actViewTemplates", "actViewLabels", "actViewPrePrinting"})
            Action(QLatin1String(n))->setChecked(true);
    };
    form.OnPreBuild = nullptr;
    form.OnNeedLocatePrinter = [this](TfrmDataEntry*) { locateWhenNeeded(); };
    form.OnNeedPreviewUpdate = [this](TfrmDataEntry*) { RefreshImage(); };
    form.AfterUpdateTemplate = [this](TfrmDataEntry* f) {
        if (f->ImmediateUpdate())
            RefreshImage();
        else
            ShowWorkshopPlaceholder();
    };
    // The timer has to be asked before stopRefresh, since a stopped timer no longer shows that a
    // redraw was pending. The "or" keeps a redraw held by an earlier rebuild that has not been
    // made up for yet.
    form.BeforeMakeTemplate = [this, stopRefresh](TfrmDataEntry*) {
        fUpdatingTemplate = true;
        fRefreshHeld = fRefreshHeld || tmrRefresh->isActive();
        stopRefresh();
        FSelectedBricks->ClearNOReDraw();
    };
    form.AfterMakeTemplate = [this, changeSizeMode](TfrmDataEntry*, const TViewFlags& flags, bool immediate) {
        // Covers the early return below; the full path clears the flag itself ahead of its final
        // redraw.
        const TFlagReset updating{fUpdatingTemplate};
        if (!immediate && !PanelJobCacheActive()) {
            // The placeholder takes the place of the page, so the held redraw is dropped.
            fRefreshHeld = false;
            ShowWorkshopPlaceholder();
            return;
        }
        tmrRefresh->stop();
        if (auto* text = pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder"))) {
            text->clear();
            text->hide();
        }
        HideGraphicMenu();
        TJobSet* job = CurrentJob();
        selectLabelListBricks(*FSelectedBricks, job ? job->GetUserTemplateListset() : nullptr, false);
        // With the flag from BeforeMakeTemplate still set, this only refits the text; the redraw
        // is decided at the end of the handler.
        changeSizeMode();
        // The options' all-lines box follows the page record.
        const bool recordAllLines = PrnRec().AllLines;
        TFormOptions* options = FormOptions();
        const bool box = options ? options->cbxAllLines->isChecked() : OptionsAllLines();
        // The record wins over the option. If the record has all lines on and the box is off, "1"
        // is stored and the box, when the options window exists, is ticked. Without that window
        // the stored option is compared instead.
        if (box != recordAllLines) {
            WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"),
                           recordAllLines ? QStringLiteral("1") : QStringLiteral("0"));
            if (options)
                options->cbxAllLines->setChecked(recordAllLines);
        }
        ShowJobDetails();
        Action(QStringLiteral("actViewLabels"))->setChecked(true);
        // A flag of 0 leaves the toggle alone, 1 ticks it and any other value clears it.
        auto apply = [this](const char* name, uint8_t flag) {
            if (flag != 0)
                Action(QLatin1String(name))->setChecked(flag == 1);
        };
        apply("actViewTemplates", flags.Templates);
        apply("actViewLabelOutlines", flags.LabelOutlines);
        apply("actViewFields", flags.Fields);
        // Unlike the other toggles, 0 here returns to the state EditDavivUredozer noted before the
        // session.
        if (flags.PrePrinting != 0)
            apply("actViewPrePrinting", flags.PrePrinting);
        else
            Action(QStringLiteral("actViewPrePrinting"))->setChecked(bHoldPP);
        apply("actViewPrePrintOutlines", flags.PrePrintOutlines);
        setWindowTitle(ProductInfo().CompanyShortName + QLatin1Char(' ') + TVersionNumber().GetVersionMessage());
        UpdateStatusBarMain();
        fUpdatingTemplate = false;
        // The closing designer's last rebuild runs after the main window
        // asked for its redraw: a redraw it stopped still has to happen, or
        // the view keeps the page bitmap of the old paper size.
        if (fInRefresh || fRefreshHeld) {
            fRefreshHeld = false;
            PutImagePaperOnPanel();
            RefreshImage();
        }
        fInRefresh = false;
    };
    form.AfterUnitsChanged = [this](TfrmDataEntry*, int units) {
        // Unchanged units end here, which spares the menu update and the redraw.
        if (units == UnitsCode())
            return;
        UnitsCode() = uint8_t(units);
        if (TJobSet* job = CurrentJob(); job && job->TemplateSet) {
            EditApp1->setText(job->TemplateSet->FAPP);
            EditTyp1->setText(job->TemplateSet->FTYP);
            editQzp1->setText(job->TemplateSet->FQzPartNum);
        }
        UpdateMenus();
        RefreshImage();
    };
    form.OnFontChanged = [changeSizeMode](QObject*, const plat::Font&, int, bool) { changeSizeMode(); };
    form.OnCancelRefresh = [stopRefresh](TfrmDataEntry*) { stopRefresh(); };
    form.OnPrintJob = [this](TfrmDataEntry*) { actFilePrintExecute(TPrintSender::FilePrint); };
    form.OnChangeBrickSize = [changeSizeMode](TfrmDataEntry*) { changeSizeMode(); };
    form.OnRefresh = [this](TfrmDataEntry*) { RefreshImage(); };
    // With a true flag the text is refitted without a page redraw, because FitJobTextToDefaultFont
    // skips it while the flag is set; with false the page is redrawn too. Either way the flag is
    // false afterwards.
    form.OnRefreshFields = [this, changeSizeMode](TfrmDataEntry*, bool flag) {
        fUpdatingTemplate = flag;
        const TFlagReset updating{fUpdatingTemplate};
        changeSizeMode();
    };
    form.AfterPageChanged = [this](TfrmDataEntry*, int pageIndex) {
        // The page box moves the page view with it.
        if (FDataEntry && FDataEntry->ImmediateUpdate())
            edPageNum->setText(QString::number(pageIndex + 1));
    };
    form.AfterBuildChanged = nullptr;
    // The zoom passed in is ignored: the view goes back to 100 percent, with the factor 1.0 and
    // the slider's 100 set together.
    form.AfterZoomChange = [this](TfrmDataEntry*, int) {
        Zoom = 1.0;
        tbViewScale->setValue(100);
    };
    form.AfterDataModify = [this](TfrmDataEntry*) { UpdateListOffsets(); };
    form.AfterOffsetChange = [this](TfrmDataEntry*, TOFFsetType, const QString&, int row) {
        // A negative row keeps the present start row; the offsets are updated in both cases.
        if (row >= 0)
            iStartRow = row;
        UpdateListOffsets();
    };
    form.AfterImport = [this](TfrmDataEntry*) { UpdateListOffsets(); };
}

void TformMain::ReturnFromDataEntry(TfrmDataEntry& form)
{
    raise();
    activateWindow();
    SetToFirstPage();
    const bool jobMode = JobMode();
    for (const char* n : {"actFileFineTune", "actFileTFineTune"}) {
        QAction* a = Action(QLatin1String(n));
        a->setEnabled(jobMode);
        a->setVisible(jobMode);
    }
    if (auto* text = pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder"))) {
        text->clear();
        text->hide();
    }
    // A new job's session began over the start tiles.
    HideGraphicMenu();
    // Comes after SetToFirstPage, so the page the session ended on is the one that stays.
    PageNumMain = form.getpageIndex();
    setPageBox(PageNumMain);
    // Set as the user would: each toggle's own consequences follow (the
    // print record's pre-printing flag among them).
    auto setToggle = [this](const char* name, bool on) {
        // A toggle already in the wanted state is skipped, so its consequences do not run a second
        // time.
        QAction* a = Action(QLatin1String(name));
        if (a && a->isChecked() != on) {
            a->setChecked(on);
            ViewToggled(QLatin1String(name));
        }
    };
    setToggle("actViewLists", false);
    setToggle("actViewLabels", true);
    setToggle("actViewPrePrinting", bHoldPP);
    setToggle("actViewTemplates", bHoldST);
    TJobSet* job = CurrentJob();
    // The job is tested before it is used, so with no job the command is simply disabled. Pages
    // are counted over every build.
    Action(QStringLiteral("actFilePrint"))
        ->setEnabled(!GetTemplateMode() && job && job->TemplateExists() && jobPageCount(job, true) > 0 &&
                     !ThermalRunActive && !PagePrinterPrinting());
    Action(QStringLiteral("actFileSave"))->setEnabled(Action(QStringLiteral("actFileSaveAs"))->isEnabled());
    ShowJobDetails();
    UpdateMenus();
    ShowMainPanel();
    RefreshImage();
}

void TformMain::EditDavivUredozer()
{
    // Ends a second call made while a session, or the printing message below, is still open.
    if (fDavivUredozerOpen)
        return;
    fDavivUredozerOpen = true;
    // Placed after the test above on purpose: a refused second call must not clear the flag of the
    // session that is running.
    const TFlagReset sessionOpen{fDavivUredozerOpen};
    if (printing() || PagePrinterPrinting() || ThermalRunActive || PrintBusy) {
        ShowInfo(QStringLiteral("Unable to start Vuzer Ovodirod while printing"));
        return;
    }
    if (VuvizerodMode() || !CurrentJob() || !CurrentJob()->TemplateExists())
        return;
    Profiler().Start(QStringLiteral("TfrmDataEntry.create"));
    // Read before the events are bound, because OnInitSession ticks these toggles and the user's
    // own settings would be lost.
    bHoldPP = MainActionChecked(QStringLiteral("actViewPrePrinting"));
    bHoldST = MainActionChecked(QStringLiteral("actViewTemplates"));
    bHoldVL = MainActionChecked(QStringLiteral("actViewLabels"));
    // Owned here although it has a Qt parent: it is deleted when this function ends, after
    // ReturnFromDataEntry has read its page.
    auto form = std::make_unique<TfrmDataEntry>(this);
    form->setWindowTitle(windowTitle());
    AttachDavivUredozerEvents(*form);
    tmrRefresh->stop();
    Profiler().Stop(QStringLiteral("TfrmDataEntry.create"));
    Profiler().Start(QStringLiteral("---- EditBuild ---"));
    form->EditBuild(PageNumMain);
    Profiler().Stop(QStringLiteral("---- EditBuild ---"));
    ReturnFromDataEntry(*form);
}

void InstallMainEditorEvents(TformMain& main)
{
    // The handler is kept by the same window it refers to, so the reference does not outlive it.
    main.SetCommandHandler(QStringLiteral("actEditDavivUredozer"), [&main] { main.EditDavivUredozer(); });
}
