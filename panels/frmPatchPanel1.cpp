/*
 * Runs the patch panel window, in which one designer draws the panel and a second lays out the
 * label strip, both fed from the same data streams and job. The constructor builds the controls
 * and designers, then connects them with callbacks. New data or builds go through
 * UpdateDataLengths into the panel designer, and a panel change lays out the strip again. The end
 * of a strip layout asks for the job's template to be rebuilt, which a timer postpones while
 * printing or another rebuild runs. LoadSettings and LoadConfiguration hold these reactions back
 * until the stored design and the job agree.
 */
#include "panels/frmPatchPanel1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/Design_PanelItems.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "document/BarCodeField.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/JobInfo.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/DataEntryMap.h"
#include "editing/EditingShell.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelFavouritesFill.h"
#include "panels/PanelViewController.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPanelCompositeManager1.h"
#include "panels/frmShader.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Format.h"
#include "printing/options/PrintServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using enum TAlignment;

namespace {

// LoadSettings and SaveSettings share this section name; changing it would leave the users' stored
// switches unread.
const QString kDesigner = QStringLiteral("Designer");

} // namespace

// ---------------------------------------------------------------------------
// Creation

TfrmPatchPanel::TfrmPatchPanel(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                               TSplitConfigChangedEvent aOnSplitConfigChanged)
    : TfrmPanelDesigner(aOwner, std::move(aOnFieldChanged), std::move(aOnSplitConfigChanged))
{
    setWindowTitle(PatchPanelCaption);
    // The timers repeat, so a handler that should act once has to stop its timer itself. Calling
    // start() on a running timer begins its wait anew, so a burst of changes within the interval
    // is handled once.
    for (QTimer* t : {&EditTimer, &fUITimer, &timerCustomChanges, &timerMakeTemplate})
        t->setSingleShot(false);
    EditTimer.setInterval(900);
    fUITimer.setInterval(100);
    timerCustomChanges.setInterval(900);
    timerMakeTemplate.setInterval(100);
    connect(&EditTimer, &QTimer::timeout, this, [this] {
        EditTimer.stop();
        ApplyDimensionEdits();
    });
    connect(&fUITimer, &QTimer::timeout, this, [this] {
        fUITimer.stop();
        RunFirstShow();
    });
    connect(&timerCustomChanges, &QTimer::timeout, this, [this] {
        timerCustomChanges.stop();
        fLabeller->AutoLayout();
    });
    // This handler does not stop its timer here: TemplateTimerFired lets it tick on every 100 ms
    // until the template may be rebuilt.
    connect(&timerMakeTemplate, &QTimer::timeout, this, [this] { TemplateTimerFired(); });

    buildUi();

    CreateDesigners([](TDesignBox* box) { return std::make_unique<TPatchPanelDesigner>(box, false); },
                    QStringLiteral("PatchPanelDesigner"), false);
    fViewController->OnInitSplitControls = [this](TQzPaperLayout* l) { InitSplitControls(l); };
    fViewController->AfterSetLabelHeight = [this](TPanelViewState*, const TBuildInfoArray& builds,
                                                  TQzPaperLayout* layout) {
        ApplyBuildSplits(builds);
        InitSplitControls(layout);
    };

    for (TDesignBoxWidget* box : {fDesignBox, fLabelBox}) {
        // Every zoom shows in the scale button: the wheel's and the scale
        // dialog's as well as the window's own commands.
        box->AfterScale = [this, box](TDesignBox*) {
            // Both boxes have this handler but share one scale button, so just the box on the
            // visible page may write its percentage there.
            if (btnScale && pagesDesigner && box == currentBox())
                btnScale->setText(QStringLiteral("%1%").arg(box->ScalePercent()));
        };
        box->OnSelectItems = [this](TDesignBox*, const TDesignBoxItemArray& items) {
            // Selections made while the window itself is updating are ignored; otherwise filling
            // the previews could move the user's current split.
            if (IsUpdating())
                return;
            // The first label field in the selection decides the current split. A selection
            // without one, or an empty one, falls through to split index -1.
            for (TDesignBoxBaseItem* i : items)
                if (auto* f = dynamic_cast<TLabelFieldItem*>(i)) {
                    SelectSplit(f->BuildNumber(), f->ListIndex(), f->SplitIndex(), false);
                    return;
                }
            SetCurrentSplitIndex(-1);
        };
        box->OnKeyDown = [this, box](TDesignBox*, int& key, Qt::KeyboardModifiers mods) {
            // Qt's codes for keys without a character, such as Escape and the arrows, start at
            // 0x1000000, and codes below 32 are control characters, so both are left out. Ctrl and
            // Alt combinations stay free for shortcuts.
            if (key >= 32 && key < 0x1000000 && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && OnFocusWheel) {
                // Qt reports letter keys in upper case whatever the Shift state: code 65 becomes
                // "a" without Shift and "A" with it.
                const QChar c = (mods & Qt::ShiftModifier) ? QChar(key) : QChar(key).toLower();
                OnFocusWheel(this, true, true, nullptr, c);
            }
            (void)box;
        };
    }

    fFavourites = std::make_unique<TPanelCompositeList>(PanelFavouritesMaxItems, fViewController->FavouritesFileName(),
                                                        true);
    InitUI();
    buildHelpIcons();
    buildCanvasMenu();
    applyGlyphs();
    watchDataEntryMap();
    // Connected after the setup steps above, so the handlers set in here cannot run while the
    // window is still half built.
    wireDesigners();
    SyncControls();
}

TfrmPatchPanel::~TfrmPatchPanel()
{
    // The callbacks capture this window, so they go first; a designer that raised an event while
    // being released would otherwise call into an object under destruction. Deleting a null
    // frmShader does nothing.
    DropDesignerEvents();
    delete frmShader;
    ReleaseDesigners();
}

// The chain between the designers runs one way: a panel change lays out the strip, while a strip
// change refreshes just the favourite state. Laying out the panel from the strip's OnChange as
// well would let the two trigger each other in a circle.
void TfrmPatchPanel::wireDesigners()
{
    WireSplitTexts();
    fDesigner->OnChange = [this](TBaseDesigner*) {
        RefreshFavouriteState();
        RefreshNavigation();
        fLabeller->AutoLayout();
    };
    fDesigner->BeforeLayout = [this](TBaseDesigner*) { BeforePanelLayout(); };
    // Runs after each panel layout because port options and the selection belong to the items just
    // laid out, so both are applied again. The qualified SelectSplitItems call takes
    // TPanelViewState's own version and is given this one box; AfterLabelLayout does the same for
    // the strip.
    fDesigner->AfterLayout = [this](TBaseDesigner*) {
        EnablePortEditing();
        fViewController->TPanelViewState::SelectSplitItems(CurrentBuild(), CurrentListIndex(), CurrentSplitIndex(),
                                                           std::vector<TDesignBox*>{fDesignBox});
        RefreshNavigation();
    };
    fLabeller->OnChange = [this](TBaseDesigner*) { RefreshFavouriteState(); };
    fLabeller->OnSplitCountChanged = [this](TBaseDesigner*) {
        // Nothing is reported without an active stream and build configuration. CurrentBuild
        // counts from 1, so one is subtracted to pass an index.
        if (OnSplitConfigChanged && fDataStreams->ActiveBuildStream() && fLabeller->ActiveBuildConfig())
            OnSplitConfigChanged(this, 1, fDataStreams->ActiveBuildStream()->ActiveListIndex(), CurrentBuild() - 1,
                                 fLabeller->ActiveBuildConfig()->VisibleSplitCount());
    };
    fLabeller->BeforeLayout = [this](TBaseDesigner*) { TrustFieldIndexForLayout(); };
    fLabeller->AfterLayout = [this](TBaseDesigner*) {
        // The trust must end before AfterLabelLayout, because that may rebuild the template and so
        // replace the fields the index points to.
        fFieldIndexTrusted = false;
        AfterLabelLayout();
    };
}

// ---------------------------------------------------------------------------
// Editor contract

TBuildFormParams TfrmPatchPanel::GetParams()
{
    // The designers are tested for null, so this may be asked before they exist. Build colours in
    // either of them are enough to set the flag.
    TBuildFormParams p = PanelParams();
    if ((fDesigner && fDesigner->useBuildColours()) || (fLabeller && fLabeller->useBuildColours()))
        p |= BuildFormParam(bfUseBuildColours);
    return p;
}

// True as soon as the strip has a height, whether or not the user edited anything; while the
// startup panel shows the answer is false.
bool TfrmPatchPanel::GetConfigModified()
{
    if (StartupPanelShown())
        return false;
    return fLabeller->StripHeightMu() > 0;
}

// The combo's entries start at one split, so index 2 means 3. With no combo, or nothing chosen in
// it (index -1), the answer is 1.
int TfrmPatchPanel::GetSplitDown() { return cmbSplitCount && cmbSplitCount->currentIndex() >= 0 ? cmbSplitCount->currentIndex() + 1 : 1; }

int TfrmPatchPanel::ValidateLineIndex(int listIndex, int lineIndex)
{
    const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
    if (c && c->PortsAndTitles() == ptPortsAndTitles && listIndex == 0 && lineIndex == 0)
        return 1;
    return lineIndex;
}

void TfrmPatchPanel::LabelIndexChanged() { FillPanelTexts(); }
void TfrmPatchPanel::RefreshLabelItems() { FillLabelTexts(); }

void TfrmPatchPanel::UpdateUI()
{
    FillPanelTexts();
    FillLabelTexts();
    UpdateFontControls();
}

void TfrmPatchPanel::DisableControls()
{
    TfrmBaseBuildSettings::DisableControls();
    fDesignBox->setEnabled(false);
    fLabelBox->setEnabled(false);
}

void TfrmPatchPanel::EnableControls()
{
    TfrmBaseBuildSettings::EnableControls();
    fDesignBox->setEnabled(true);
    fLabelBox->setEnabled(true);
}

bool TfrmPatchPanel::Execute(bool newJob)
{
    if (newJob)
        TPanelJob::Clear();
    // The template rebuild gives the job the strips' own part number: the
    // stock the job was opened on is the one the first show asks about.
    fOpenedPartNumber = CurrentJob() ? job().QzPartNum() : QString();
    return TfrmBaseBuildSettings::Execute(newJob);
}

int TfrmPatchPanel::GetIdealWidth() { return std::max(820, pagesRibbon->sizeHint().width()); }

// With a label height set, the text gives the part number, the strip width rounded to a whole
// number and the panel count: a width of 482.6 for one panel reads "req 483", the unit, then "for
// 1 panel". Without a height it falls back to the template's FTYP, or to an empty text when there
// is no template.
QString TfrmPatchPanel::Description()
{
    const int panels = fDesigner->PanelCount();
    const QString word = panels == 1 ? QStringLiteral("panel") : QStringLiteral("panels");
    const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
    if (c && c->LabelHeightMu() > 0) {
        const double width = fMeasurementUnit == unitMM ? fLabeller->PageWidthMM() : fLabeller->PageWidthIn();
        return plat::Format(QStringLiteral("%s (req %0.0f%s for %d %s)"), fLabeller->PartNumber(), width,
                            unitText(), panels, word);
    }
    return CurrentJob() && job().TemplateSet ? job().TemplateSet->FTYP : QString();
}

void TfrmPatchPanel::ActivateMenu()
{
    TfrmBaseBuildSettings::ActivateMenu();
    if (mnuPanel && btnMenu && isVisible())
        mnuPanel->popup(btnMenu->mapToGlobal(QPoint(0, 0)));
}

void TfrmPatchPanel::BeforePrint()
{
    TfrmBaseBuildSettings::BeforePrint();
    // Immediate mode is meant for this one update, so the former value is put back on both ways
    // out; a failing rebuild would otherwise leave the window in it.
    const bool was = fImmediateUpdate;
    fImmediateUpdate = true;
    try {
        UpdateTemplate();
    } catch (...) {
        fImmediateUpdate = was;
        throw;
    }
    fImmediateUpdate = was;
}

void TfrmPatchPanel::ActiveSplitChanged()
{
    TfrmBaseBuildSettings::ActiveSplitChanged();
    if (grdDataEntryMap) {
        SelectSplitStreamCell(*fDataStreams, *grdDataEntryMap, CurrentBuild(), CurrentSplitIndex(),
                              CurrentListIndex());
        grdDataEntryMap->viewport()->update();
    }
    RefreshFavouriteState();
}

void TfrmPatchPanel::DataStreamsAfterFillOutput(TDataStreamCollection& streams,
                                                const std::vector<TSplitDataStream*>& filled)
{
    TfrmBaseBuildSettings::DataStreamsAfterFillOutput(streams, filled);
    if (TQzTextField* f = CurrentField())
        fFieldFontInfo->fromField(*f);
    UpdateFontControls();
    RefreshDataEntryMap();
    RefreshNavigation();
    // When several streams were filled at once, the panel moves to the list of the first one. The
    // size test also guarantees that front() has an element.
    if (filled.size() > 1)
        fDesigner->NavigateTo(CurrentBuild(), DataLineIndex(), filled.front()->ListIndex(), false);
    // The lengths come before the two layouts, so that the panel is laid out for the data just
    // entered.
    UpdateDataLengths();
    fDesigner->AutoLayout();
    fLabeller->AutoLayout();
}

void TfrmPatchPanel::ShowFieldFont(const TFieldFontInfo& fi)
{
    cmbFont->setCurrentText(fi.Font().Name);
    cmbFontSize->setCurrentText(QString::number(fi.FitSize()));
    // The numbers follow the order of the combos' entries: left 0, right 1, otherwise 2 for the
    // alignment; top 0, bottom 2, otherwise 1 for the layout. Reordering the entries means
    // changing these lines too.
    cmbAlign->setCurrentIndex(fi.Alignment() == taLeftJustify ? 0 : fi.Alignment() == taRightJustify ? 1 : 2);
    cmbLayout->setCurrentIndex(fi.Layout() == tlTop ? 0 : fi.Layout() == tlBottom ? 2 : 1);
    updateFontStyleControls();
}

void TfrmPatchPanel::MeasurementUnitApplied()
{
    // The unit labels are found by a shared object name, so a new one needs the name "lblUnit" to
    // follow a change of unit.
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("lblUnit")))
        l->setText(unitText());
    ShowDimensions();
    FillFavourites();
    ApplyRulers();
    if (!Initialising() && CurrentJob() && job().TemplateSet)
        fViewController->UpdateJobInfo(*job().TemplateSet);
}

// ---------------------------------------------------------------------------
// Settings

void TfrmPatchPanel::LoadSettings()
{
    TfrmBaseBuildSettings::LoadSettings();
    fDesigner->SetStatus(dsDesigning);
    fViewController->beginUpdate();
    // Closed on every way out (a stored design that fails to load included).
    struct Closing {
        TfrmPatchPanel* w;
        bool open = true;
        void close()
        {
            // Both the explicit close() further down and the destructor get here. The flag lets
            // just the first one through, so that endUpdate is called once for the one
            // beginUpdate.
            if (!open)
                return;
            open = false;
            w->fViewController->endUpdate();
            // A layout the user reshaped comes back with its items; the
            // automatic layout would make the plain one again.
            if (w->fDesigner->Status() != dsCustom)
                w->fDesigner->SetStatus(dsAuto);
        }
        ~Closing() { close(); }
    } closing{this};

    fViewController->ReadSavedDeviceInfo();
    fViewController->ReadSavedPaperInfo();
    const TPaperChoice paper = SavedPaperChoice(false);
    // The saved strip height is handed over as a step that OpenOnPaper runs, and is set just when
    // it is above zero. The split controls are filled only if opening on that paper succeeded.
    if (OpenOnPaper(paper, {}, [&] {
            if (paper.StripMu > 0)
                fLabeller->SetStripHeightMu(paper.StripMu);
        }))
        InitSplitControls(fViewController->PaperLayout());

    BeginUpdate();
    const bool colours = ReadRegBool(kDesigner, QStringLiteral("useBuildColours"), false);
    fDesigner->SetuseBuildColours(colours);
    fLabeller->SetuseBuildColours(colours);
    actUseBuildColours->setChecked(colours);
    fMeasurementUnit = ProgramMeasurementUnit();
    fViewController->SetMeasurementUnits(fMeasurementUnit);
    // The ruler's present state is the default, so without a stored value it stays as it is.
    fDesignBox->RulerOptions().SetVisible(
        ReadRegBool(kDesigner, QStringLiteral("patchPanelRuler"), fDesignBox->RulerOptions().Visible()));
    fLabelBox->RulerOptions().SetVisible(
        ReadRegBool(kDesigner, QStringLiteral("LabelPreviewRuler"), fLabelBox->RulerOptions().Visible()));
    // One stored switch drives two settings, the strip lines and the split edges, so they must be
    // set together.
    const bool strips = ReadRegBool(kDesigner, QStringLiteral("showStripLines"), false);
    fLabeller->SetShowStripLines(strips);
    fLabeller->VisualOptions().SetShowSplitEdges(strips);
    actShowStripLines->setChecked(strips);
    const bool breaks = ReadRegBool(kDesigner, QStringLiteral("ShowPageBreaks"), false);
    fLabeller->VisualOptions().SetShowPageBreaks(breaks);
    actShowPageBreaks->setChecked(breaks);
    EndUpdate();
    ApplyRulers();

    // A stored design: only a JSON object is one (anything else is ignored,
    // so the job stays editable).
    const plat::JsonValue stored = StoredDesign();
    if (const plat::JsonObject* o = stored.toObject()) {
        // A design the designers cannot take is told, and the window
        // opens on the job's own template: the designers and the job
        // stay as they were.
        try {
            LoadConfiguration(*o, true, false);
        } catch (const plat::Exception& e) {
            ShowInfo(TPanelJob::UnusableDesignText(e.Message()), PatchPanelCaption);
        }
    }

    // Closed here rather than at the end of the method, so the layouts below run outside the
    // update and with the final status: automatic, or custom for a reshaped panel.
    closing.close();
    fDataStreams->SetActiveBuildIndex(0);
    UpdateDataLengths();
    fDesigner->AutoLayout();
    fLabeller->AutoLayout();
    // Opening is not an edit. The layouts above can rebuild the job's template, so the altered
    // flag is cleared and the snapshots are taken after them; earlier ones would make an untouched
    // job look changed.
    if (CurrentJob())
        job().SetAltered(false);
    fSavedState.Take(CurrentJob());
    fDesigner->SnapshotID();
    fLabeller->SnapshotID();
    SyncControls();
}

void TfrmPatchPanel::SaveSettings()
{
    // The design itself goes to the job, the display switches to the registry. Their names must
    // match those in LoadSettings, which sets both designers from the one build colour value, so
    // reading it from the panel designer is enough.
    StoreDesign(ConfigurationJson({savePanelConfig, savePanelImage}));
    WriteRegBool(kDesigner, QStringLiteral("useBuildColours"), fDesigner->useBuildColours());
    WriteRegBool(kDesigner, QStringLiteral("patchPanelRuler"), fDesignBox->RulerOptions().Visible());
    WriteRegBool(kDesigner, QStringLiteral("LabelPreviewRuler"), fLabelBox->RulerOptions().Visible());
    WriteRegBool(kDesigner, QStringLiteral("showStripLines"), fLabeller->ShowStripLines());
    WriteRegBool(kDesigner, QStringLiteral("ShowPageBreaks"), fLabeller->VisualOptions().ShowPageBreaks());
}

// Asking for the design also has a side effect: outside initialisation the job's info is updated
// from its template.
plat::JsonObject TfrmPatchPanel::ConfigurationJson(TPanelSaveOptions options)
{
    plat::JsonObject o =
        TPanelStorage::asJsonObject(*fDesigner, *fLabeller, fMeasurementUnit, JobTemplateFile(), options);
    if (!Initialising() && CurrentJob() && job().TemplateSet)
        fViewController->UpdateJobInfo(*job().TemplateSet);
    return o;
}

// Reads a design into both designers, then evens out the build counts in both directions: first
// the job gets the builds it lacks, then the designers get configurations for the builds they
// lack.
void TfrmPatchPanel::LoadConfiguration(const plat::JsonObject& config, bool alignmentFromJob, bool merge)
{
    // While this flag is set, BeforePanelLayout asks no question, AfterLabelLayout leaves the
    // template alone and UpdateDataLengths counts the design's builds instead of the job's. Reset
    // clears it on every way out, exceptions included.
    fLoadingJson = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{fLoadingJson};
    QString templateFile;
    TPanelStorage::fromJsonObject(config, *fDesigner, *fLabeller, nullptr, templateFile, merge,
                                  [this](const plat::JsonObject&) { UpdateDataLengths(); });
    fViewController->UpdateSavedRegistryValues();
    DisableControls();
    try {
        // A design of three builds read into a job of one adds two. The loop also ends at
        // MaxDesignerBuilds, whatever the design holds. The controls are disabled meanwhile and
        // come back even if AddBuild throws.
        while (BuildCount() < fDesigner->BuildCount() && BuildCount() < MaxDesignerBuilds)
            AddBuild();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    // A design of fewer builds than the job: the job's further builds get
    // configurations as a new build would.
    if (fDesigner->BuildCount() < BuildCount() || fLabeller->BuildCount() < BuildCount()) {
        // Both designers are held until every missing configuration exists, so neither is laid out
        // with one build known to just one of them. The updates are closed in the reverse order.
        fDesigner->BeginLayoutUpdate();
        fLabeller->BeginLayoutUpdate();
        for (int b = 0; b < BuildCount(); ++b)
            for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
                if (!d->GetBuildConfig(b))
                    d->NewBuildConfig(b, 0, false);
        fLabeller->EndLayoutUpdate();
        fDesigner->EndLayoutUpdate();
    }
    TPanelViewController::InitDesignBoxes({fDesignBox, fLabelBox});
    // The job's first field gives the alignment. If there is no field, or the first one is not a
    // text field, the present alignment stays.
    if (alignmentFromJob && CurrentJob())
        if (TLabelDefinition* d = TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(
                *job().Labelset->LabelDefinitionSet, 0, 0);
            d && d->FieldSet && !d->FieldSet->FieldList.empty())
            if (auto* t = dynamic_cast<TQzTextField*>(d->FieldSet->FieldList.front()))
                fFieldFontInfo->SetAlignment(AlignmentFromStr(t->Alignment()));
    EnablePortEditing();
    SyncControls();
}

// ---------------------------------------------------------------------------
// Template update

bool TfrmPatchPanel::TemplateBusy() const
{
    // One reason is enough to wait: a rebuild already running, a print of this window, a print the
    // owner reports through the optional PrintingQuery, or one of the editing shell.
    if (TemplateUpdating() || PrintBusy.load())
        return true;
    if (PrintingQuery && PrintingQuery())
        return true;
    return EditingShell().PrintRunning();
}

void TfrmPatchPanel::UpdateTemplate()
{
    // While busy the request is just counted and the timer started; the rebuild follows from
    // TemplateTimerFired. Callers therefore cannot rely on the template being new when this
    // returns.
    if (TemplateBusy()) {
        ++fTemplateUpdateRequests;
        timerMakeTemplate.start();
        return;
    }
    RebuildTemplate([this] {
        lblHeader->setText(Description());
        fFieldIndexTrusted = false;
        // The finished rebuild used the latest state, so it also answers the requests counted
        // before it.
        fTemplateUpdateRequests = 0;
    });
}

void TfrmPatchPanel::TemplateTimerFired()
{
    // Returning without stopping the timer is what makes the next try, 100 ms later.
    if (TemplateBusy())
        return;
    timerMakeTemplate.stop();
    if (fTemplateUpdateRequests > 0) {
        // However many requests were counted, one rebuild serves them: three made during a print
        // give a single one. The count is cleared first because UpdateTemplate may find the window
        // busy again, and then counts and starts the timer anew.
        fTemplateUpdateRequests = 0;
        UpdateTemplate();
    }
}

void TfrmPatchPanel::AfterLabelLayout()
{
    if (lblPageSizeInfo)
        lblPageSizeInfo->setText(PageSizeText());
    RefreshDataEntryMapWhenShown();
    fViewController->TPanelViewState::SelectSplitItems(CurrentBuild(), CurrentListIndex(), CurrentSplitIndex(),
                                                       std::vector<TDesignBox*>{fLabelBox});
    // During the reading of a design the designers and the job may hold different builds, so no
    // template is made from that state.
    if (!fLoadingJson && CurrentJob())
        UpdateTemplateTelling();
    TPanelJob::ClearChanged();
}

void TfrmPatchPanel::EnablePortEditing()
{
    // The layout makes its ports fixed; on the panel preview the user may
    // move and size them, which the designer keeps as a customised layout.
    for (TDesignBoxBaseItem* item : fDesignBox->Items())
        if (auto* port = dynamic_cast<TBasePanelPort*>(item)) {
            // Without a port height in the designer the ports keep the height they have.
            if (fDesigner->PortHeightMu() > 0)
                port->SetPortHeightMM(static_cast<float>(fDesigner->PortHeightMM()));
            // The present options are copied and added to, so those already set on the port
            // survive.
            TItemOptions o = port->Options();
            for (TItemOption e : {TItemOption::canSize, TItemOption::canMove, TItemOption::canDelete,
                                  TItemOption::canSelect})
                o.Include(e);
            port->SetOptions(o);
        }
}

void TfrmPatchPanel::BeforePanelLayout()
{
    if (onCancelUpdateRequest)
        onCancelUpdateRequest(this);
    // Only a change the user makes asks: the layouts of opening the window
    // keep the reshaped panel without a word.
    if (fDesigner->Status() == dsCustom && !fLoadingJson && fShownOnce) {
        // A yes switches the designer to automatic, which gives up the reshaped layout; a no
        // leaves the status custom. The method cannot stop the layout, it just decides the status
        // it runs with.
        if (ConfirmYesNo(QStringLiteral("Do you want to update the panel configuration?\r\n\r\nThere are "
                                        "customisations to this panel that will be lost."),
                         PanelConfigurationHeader, QString(), false))
            fDesigner->SetStatus(dsAuto);
    }
    UpdateDataLengths();
}

void TfrmPatchPanel::UpdateDataLengths()
{
    if (!fDataStreams)
        return;
    // For a design of three builds read into a job of one, the list grows to three entries, the
    // new ones being {0, 0}; a design of one build cuts a longer list to one. The max keeps an
    // entry even when the designer has no builds yet.
    TDataLengths lengths = StreamDataLengths();
    // While a stored design is read its builds and the job's may differ
    // (LoadConfiguration then reconciles them): builds the job lacks yet
    // have no data.
    if (fLoadingJson)
        lengths.resize(size_t(std::max(1, fDesigner->BuildCount())), {0, 0});
    fDesigner->SetDataLengths(lengths);
}

// ---------------------------------------------------------------------------
// Builds

void TfrmPatchPanel::BuildAdded(int buildNumber)
{
    TfrmBaseBuildSettings::BuildAdded(buildNumber);
    const int count = fDataStreams->BuildCount();
    TBuildDataStream* added = fDataStreams->BuildByNumber(buildNumber);
    if (!added)
        return;
    // A new build takes over the offset type of the one before it. Build() counts from 0 and
    // buildNumber from 1, so build 3 copies from Build(1), the second. The first build starts with
    // nextGroup.
    added->OffsetType = count >= 2 && buildNumber >= 2 ? fDataStreams->Build(buildNumber - 2)->OffsetType : nextGroup;
    fDesigner->BeginLayoutUpdate();
    fLabeller->BeginLayoutUpdate();
    for (int list = 0; list < 2; ++list) {
        for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()}) {
            TDesignerBuildConfig* c = d->GetBuildConfig(buildNumber - 1, list);
            // The index is compared as well as the pointer, so a configuration belonging to
            // another build is not taken for the new one's.
            if (!c || c->BuildIndex() != buildNumber - 1) {
                c = d->NewBuildConfig(buildNumber - 1, list, list == 0);
                if (TDesignerBuildConfig* first = fDesigner->GetBuildConfig(0, 0); first && d == fDesigner.get())
                    c->SetPortWidthMu(first->PortWidthMu());
            }
            // The type is written to the panel's configuration and read back, so the stream keeps
            // what that configuration accepted. The panel designer comes first in the list, so the
            // strip designer then receives the same value.
            c->SetOffsetType(added->OffsetType);
            if (d == fDesigner.get())
                added->OffsetType = c->OffsetType();
        }
    }
    fLabeller->EndLayoutUpdate();
    fDesigner->EndLayoutUpdate();
    for (int i = 0; i < added->Count(); ++i)
        added->List(i)->SetSplits(GetSplitDown(), streamChangeHandler(), false);
    SelectSplit(buildNumber, 0, 0, false);
}

void TfrmPatchPanel::CurrentBuildChanged()
{
    UpdateTemplate();
    const int b = CurrentBuild() - 1;
    if (!fDesigner->GetBuildConfig(b, 0) || fDesigner->GetBuildConfig(b, 0)->BuildIndex() != b) {
        // Indexes 0 and 1 copy from the first build, later ones from their predecessor: index 3
        // copies from 2. Both lists take their values from the source's list 0.
        const int from = b <= 1 ? 0 : b - 1;
        for (int list = 0; list < 2; ++list) {
            TDesignerBuildConfig* pc = fDesigner->NewBuildConfig(b, list, list == 0);
            if (TDesignerBuildConfig* src = fDesigner->GetBuildConfig(from, 0)) {
                pc->SetPortWidthMu(src->PortWidthMu());
                pc->SetOffsetType(src->OffsetType());
            }
            TDesignerBuildConfig* lc = fLabeller->NewBuildConfig(b, list, list == 0);
            lc->SetOffsetType(pc->OffsetType());
        }
    }
    // Both designers must point to the same build and list before the controls, data lengths and
    // layout below are brought up to date, as these work on the active build.
    fDesigner->SetActiveBuildIndex(b);
    fLabeller->SetActiveBuildIndex(b);
    fDesigner->SetActiveListIndex(CurrentListIndex());
    fLabeller->SetActiveListIndex(CurrentListIndex());
    InitSplitControls(nullptr);
    if (grdDataEntryMap)
        grdDataEntryMap->viewport()->update();
    UpdateDataLengths();
    fDesigner->SetPanelFromBuild(b, fGotoStartOfBuild);
    fDesigner->AutoLayout();
    RefreshNavigation();
}

void TfrmPatchPanel::ResetBuilds()
{
    TfrmBaseBuildSettings::ResetBuilds();
    fDesigner->TruncateBuilds(1);
    fLabeller->TruncateBuilds(1);
    ChangeSplitConfig(1, 1, false, 0, 0, true, true);
    fLabeller->Reset(false);
    SetMaxBuildCount(1);
    SyncControls();
    RefreshDataEntryMap();
    ShowDesignPage(0);
    ShowSettingsPage(2);
    // The strip height decides which view remains: with a height the panel can be shown, without
    // one the user is back at the startup panel.
    if (fDesigner->StripHeightMu() > 0)
        HideStartupPanel();
    else
        ShowStartupPanel();
}

// The build number counts from 1, the list and split indexes from 0. Without a job the call does
// nothing.
void TfrmPatchPanel::SelectSplit(int buildNumber, int listIndex, int splitIndex, bool focus)
{
    if (!CurrentJob())
        return;
    try {
        SelectPanelSplit(fDesigner.get(), fLabeller.get(), fViewController.get(), buildNumber, listIndex, splitIndex,
                         focus);
    } catch (const plat::Exception&) {
        // No field for that line yet: the template is rebuilt after the next layout.
    }
}

void TfrmPatchPanel::AddBuildClicked()
{
    if (BuildCount() >= 20) {
        ShowInfo(plat::Format(QStringLiteral("Limit of %d builds per job reached"), 20), PatchPanelCaption);
        return;
    }
    // Build numbers start at 1, so the count is also the number of the last build. It must hold
    // data before another is added, which keeps empty builds from piling up.
    if (TBuildDataStream* last = fDataStreams->BuildByNumber(BuildCount()); last && last->DataCount() == 0) {
        ShowInfo(QStringLiteral("Please add data to the current build before adding another"),
                 QStringLiteral("Empty Build Found"));
        return;
    }
    if (onCancelUpdateRequest)
        onCancelUpdateRequest(this);
    DisableControls();
    try {
        AddBuild();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    if (AfterBuildChanged)
        AfterBuildChanged(this, CurrentBuild());
    UpdateFontControls();
    RefreshDataEntryMap();
}

// ---------------------------------------------------------------------------
// Label texts

TQzBaseField* TfrmPatchPanel::fieldOfSplit(int buildNumber, int listNumber, int rowNumber)
{
    // Returns nullptr when the job has no label definitions, so callers have to test the result.
    if (!CurrentJob() || !job().Labelset || !job().Labelset->LabelDefinitionSet)
        return nullptr;
    const TLabelDefinitionSet& defs = *job().Labelset->LabelDefinitionSet;
    // Every label item of both designers asks, and finding a field by its
    // numbers parses every field name: the fields are indexed once for as
    // long as the job's definitions and fields stay the same ones. Checking
    // that walks every field: a strip layout, which changes no field while
    // it asks for every item's, checks once at its start.
    if (!fFieldIndexTrusted || fFieldIndexSignature == 0)
        checkFieldIndex(defs);
    // The three numbers share one key: the row in the lowest 20 bits, the list in the next 20, the
    // build above. Build 1, list 2, row 3 gives 1099513724931. Keys stay distinct while list and
    // row are below 1048576.
    const quint64 key = (quint64(buildNumber) << 40) | (quint64(listNumber) << 20) | quint64(rowNumber);
    if (auto it = fFieldIndex.find(key); it != fFieldIndex.end())
        return it.value();
    TQzBaseField* f = TLabelDefinitionSetHelper::GetFieldByBuildListRow(defs, buildNumber, listNumber, rowNumber);
    // A null result is stored too, so a row without a field is not searched for again until the
    // index is cleared.
    fFieldIndex.insert(key, f);
    return f;
}

// Builds a signature from the addresses of the definition set, its definitions and their fields,
// in order. If it differs from the last one, the stored pointers may belong to deleted fields, so
// the index is emptied and fills again on demand.
void TfrmPatchPanel::checkFieldIndex(const TLabelDefinitionSet& defs)
{
    size_t signature = size_t(&defs);
    for (int i = 0; i < defs.controlCount(); ++i)
        if (auto* d = plat::ClassCast<TLabelDefinition>(defs.control(i))) {
            signature = signature * 31 + size_t(d);
            if (d->FieldSet)
                for (TQzBaseField* f : d->FieldSet->FieldList)
                    signature = signature * 31 + size_t(f);
        }
    if (signature != fFieldIndexSignature) {
        fFieldIndex.clear();
        fFieldIndexSignature = signature;
    }
}

void TfrmPatchPanel::TrustFieldIndexForLayout()
{
    if (!CurrentJob() || !job().Labelset || !job().Labelset->LabelDefinitionSet)
        return;
    // The check must come before the flag is set, since fieldOfSplit skips its own check while the
    // index is trusted.
    checkFieldIndex(*job().Labelset->LabelDefinitionSet);
    fFieldIndexTrusted = true;
    // However the layout ends, the trust ends with it (at the latest when
    // the event loop runs again).
    QTimer::singleShot(0, this, [this] { fFieldIndexTrusted = false; });
}

// Gives a label its text and look. Without a stream it returns false and leaves the results
// untouched. A GS1 text, when there is one, replaces both the plain text and the data string. A
// bar code field supplies just the font, so alignment and layout keep the caller's values.
bool TfrmPatchPanel::SplitData(TLabelFieldItem& item, const TSplitLook& look, QString& dataString, QString& text)
{
    TSplitDataStream* s = fDataStreams->GetSplitStream(item.BuildIndex(), item.ListIndex(), item.SplitIndex());
    if (!s)
        return false;
    text = s->GetData(item.LabelNumber() - 1);
    dataString = text;
    TQzBaseField* field = fieldOfSplit(item.BuildNumber(), item.ListIndex() + 1, item.SplitIndex() + 1);
    if (const QString gs1 = ApplySplitObjects(item, *s, item.LabelNumber() - 1, field); !gs1.isEmpty())
        text = dataString = gs1;
    if (auto* bc = dynamic_cast<TQzBarCodeField*>(field)) {
        look.Font = DesignFontFromField(bc->GetFont());
    } else if (auto* t = dynamic_cast<TQzTextField*>(field)) {
        look.Font = DesignFontFromField(t->GetFont());
        look.Alignment = AlignmentFromStr(t->Alignment());
        look.Layout = t->Layout();
    }
    return true;
}

// Unlike SplitData, this answers for text fields alone: with a bar code field, no field or no job
// it returns false and look stays as it was.
bool TfrmPatchPanel::SplitFont(TLabelFieldItem& item, const TSplitLook& look)
{
    if (!CurrentJob())
        return false;
    auto* t = dynamic_cast<TQzTextField*>(fieldOfSplit(item.BuildNumber(), item.ListIndex() + 1, item.SplitIndex() + 1));
    if (!t)
        return false;
    look.Font = DesignFontFromField(t->GetFont());
    look.Alignment = AlignmentFromStr(t->Alignment());
    look.Layout = t->Layout();
    return true;
}

// labelIndex counts from 0 within the whole stream, which need not match the number of the item on
// the shown panel; the callers work it out.
void TfrmPatchPanel::fillItemText(TLabelFieldItem& item, int labelIndex)
{
    TSplitDataStream* s = fDataStreams->GetSplitStream(item.BuildIndex(), item.ListIndex(), item.SplitIndex());
    if (!s)
        return;
    // The line's text in the line's own font: the field of its row decides
    // the size, not a fit to the item.
    item.Invalidate();
    TQzBaseField* field = fieldOfSplit(item.BuildNumber(), item.ListIndex() + 1, item.SplitIndex() + 1);
    const QString gs1 = ApplySplitObjects(item, *s, labelIndex, field);
    item.SetText(gs1.isEmpty() ? s->GetData(labelIndex) : gs1);
    item.SetDataString(item.GetText());
    item.SetTextAutoSize(TDesignTextAutoSize::tasNone);
    if (auto* t = dynamic_cast<TQzTextField*>(field))
        item.SetFont(DesignFontFromField(t->GetFont()));
}

void TfrmPatchPanel::FillPanelTexts()
{
    RefreshNavigation();
    BeginUpdate();
    {
        TDesignBoxUpdateGuard g(*fDesignBox);
        // The panel preview shows one panel at a time, so the labels of the panels before it are
        // skipped. With 24 ports per panel, label 3 on panel index 1 reads entry 24 * 1 + 3 - 1 =
        // 26. List 1 holds titles and steps by their own number per panel.
        const int perPanelPorts = fDesigner->TotalUserPortsPerPanel();
        const int perPanelTitles = fDesigner->TotalTitlesPerActivePanel();
        for (int i = 0; i < fDesignBox->Items().Count(); ++i)
            if (auto* f = dynamic_cast<TLabelFieldItem*>(fDesignBox->Items().Items(i)); f && f->BuildNumber() > 0)
                fillItemText(*f, (f->ListIndex() == 1 ? perPanelTitles : perPanelPorts) * fDesigner->PanelIndex()
                                     + f->LabelNumber() - 1);
    }
    EndUpdate();
}

void TfrmPatchPanel::FillLabelTexts()
{
    BeginUpdate();
    {
        TDesignBoxUpdateGuard g(*fLabelBox);
        for (int i = 0; i < fLabelBox->Items().Count(); ++i)
            if (auto* f = dynamic_cast<TLabelFieldItem*>(fLabelBox->Items().Items(i)); f && f->BuildNumber() > 0)
                fillItemText(*f, f->LabelNumber() - 1);
    }
    EndUpdate();
}

// Sets how many ports one title covers. With 6 ports per group and 4 groups per row, a title per
// group spans 6, a title per row 24, and any other setting 1. Titles are the stream's second list,
// so a build with fewer than two lists is left alone.
void TfrmPatchPanel::SetTitleSpanOfBuild(int buildIndex)
{
    TBuildDataStream* b = fDataStreams->GetItem(buildIndex);
    const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(buildIndex, 0);
    if (!b || !c || b->Count() < 2)
        return;
    int span = 1;
    if (c->TitleLabelSpan() == titlePerGroup)
        span = fDesigner->UserPortsPerGroup();
    else if (c->TitleLabelSpan() == titlePerRow)
        span = fDesigner->UserPortsPerGroup() * fDesigner->UserGroupsPerRow();
    b->List(1)->SetLabelSpan(span);
}

// ---------------------------------------------------------------------------
// Registration

void registerPatchPanelClasses()
{
    // Has to run before the window is asked for by this name.
    TfrmPanelDesigner::RegisterDesigner<TfrmPatchPanel>(QStringLiteral("TfrmPatchPanel"));
}
