/*
 * Common ground of the panel design windows: it joins a device designer and a label designer
 * through a view controller and keeps them in step with the job, the roll papers and the controls.
 * CreateDesigners has to come first, as WireSplitTexts and most later steps use what it makes.
 * ReleaseDesigners cuts the callbacks before it destroys anything. Work on the template goes
 * through RebuildTemplate, which fUpdatingTemplate guards against re-entry. Settings travel as
 * JSON through StoreDesign and StoredDesign, and the paper choice through SavedPaperChoice and
 * OpenOnPaper.
 */
#include "panels/PanelDesignerWindow.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelCombos.h"
#include "panels/PanelViewController.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <cmath>

TfrmPanelDesigner::TfrmPanelDesigner(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                                     TSplitConfigChangedEvent aOnSplitConfigChanged)
    : TfrmBaseBuildSettings(aOwner, std::move(aOnFieldChanged), std::move(aOnSplitConfigChanged))
{
}

TfrmPanelDesigner::~TfrmPanelDesigner() { ReleaseDesigners(); }

// The immediate flag joins the fixed set once KeepDesign or closeEvent has set fImmediateUpdate;
// neither of them clears it again.
TBuildFormParams TfrmPanelDesigner::PanelParams() const
{
    TBuildFormParams p = BuildFormParam(bfHasPreview) | BuildFormParam(bfHasFontControls)
                         | BuildFormParam(bfHasBuildControls) | BuildFormParam(bfNeedsBrickUpdate)
                         | BuildFormParam(bfLegacyDataEntry);
    if (fImmediateUpdate)
        p |= BuildFormParam(bfImmediateUpdate);
    return p;
}

void TfrmPanelDesigner::CreateDesigners(
    const std::function<std::unique_ptr<TBasePanelDesigner>(TDesignBox*)>& makeDesigner, const QString& name,
    bool terminalBlock, const QString& settingsKey)
{
    TQzPaperSizeList::LoadFromFile();
    // Checked before anything is built, because the first paper is needed for the label designer's
    // height.
    if (ThermalRollPapers().Count() == 0)
        throw plat::Exception(QStringLiteral("The roll-paper table holds no paper sizes"));
    // Just a starting point; OpenOnPaper can change to another roll later.
    TQzPaperSize* paper = ThermalRollPapers().Items(0);

    fDesigner = makeDesigner(fDesignBox);
    fDesigner->SetName(name);
    // The label designer receives a plain pointer to the device designer, so the device designer
    // has to exist first and be destroyed last.
    fLabeller = std::make_unique<TPanelLabelDesigner>(fDesigner.get(), fLabelBox, paper->HeightMu(), terminalBlock);
    fLabeller->SetName(QStringLiteral("LabelPreviewDesigner"));
    // A terminal block takes its strip height from the paper's first layout, if there is one;
    // other panels start with a single strip.
    if (terminalBlock) {
        TDesignerUpdate u(*fLabeller);
        if (paper->Layouts().Count() > 0)
            fLabeller->SetStripHeightMu(paper->Layouts().Items(0)->stripHeightMu());
    } else {
        fLabeller->SetStripCount(1);
    }
    {
        TDesignerUpdate u(*fDesigner);
        // The device designer copies strip height and split count from the label designer, so this
        // block must follow the one that sets them up.
        fDesigner->SetStripHeightMu(fLabeller->StripHeightMu());
        if (TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig(); c && fLabeller->ActiveBuildConfig())
            c->SetSplitCount(fLabeller->ActiveBuildConfig()->SplitCount());
    }
    fViewController = std::make_unique<TPanelViewController>(fDesigner.get(), fLabeller.get(), fMeasurementUnit);
    if (!settingsKey.isEmpty())
        fViewController->SetSettingsRegKey(settingsKey);
    fViewController->SetPaperSize(paper);
    TPanelViewController::InitDesignBoxes({fDesignBox, fLabelBox});
}

// No object is handed back, so dataObject is cleared even when there is no item. A null item gives
// false and leaves the other outputs untouched.
bool TfrmPanelDesigner::GetSplitData(TBaseDesigner*, TLabelFieldItem* item, TTextLayout& layout,
                                     TAlignment& alignment, TDesignFont& font, void*& dataObject, QString& dataString,
                                     QString& text)
{
    dataObject = nullptr;
    return item && SplitData(*item, {layout, alignment, font}, dataString, text);
}

bool TfrmPanelDesigner::GetSplitFont(TBaseDesigner*, TLabelFieldItem* item, TTextLayout& layout,
                                     TAlignment& alignment, TDesignFont& font)
{
    return item && SplitFont(*item, {layout, alignment, font});
}

// The callbacks capture this window, and both designers share the same two. DropDesignerEvents
// must clear them before the window goes.
void TfrmPanelDesigner::WireSplitTexts()
{
    auto splitData = [this](TBaseDesigner* d, TLabelFieldItem* i, TTextLayout& l, TAlignment& a, TDesignFont& f,
                            void*& o, QString& s, QString& t) { return GetSplitData(d, i, l, a, f, o, s, t); };
    auto splitFont = [this](TBaseDesigner* d, TLabelFieldItem* i, TTextLayout& l, TAlignment& a, TDesignFont& f) {
        return GetSplitFont(d, i, l, a, f);
    };
    fDesigner->OnGetSplitData = splitData;
    fDesigner->OnGetSplitFont = splitFont;
    fLabeller->OnGetSplitData = splitData;
    fLabeller->OnGetSplitFont = splitFont;
    fDesigner->OnAfterChangePortConfig = [this](TBaseDesigner*) { UpdateLabelset(); };
}

// Can run before CreateDesigners or after a creation that stopped halfway, hence the null checks
// on designers and boxes.
void TfrmPanelDesigner::DropDesignerEvents()
{
    for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
        if (d) {
            d->OnChange = nullptr;
            d->AfterLayout = nullptr;
            d->BeforeLayout = nullptr;
            d->OnSplitCountChanged = nullptr;
            d->OnGetSplitData = nullptr;
            d->OnGetSplitFont = nullptr;
        }
    if (fDesigner)
        fDesigner->OnAfterChangePortConfig = nullptr;
    for (TDesignBoxWidget* box : {fDesignBox, fLabelBox})
        if (box) {
            box->AfterScale = nullptr;
            box->OnSelectItems = nullptr;
            box->OnDeselectItems = nullptr;
        }
}

// The order matters: callbacks first, so that teardown cannot call back into the window, then the
// controller, which was given both designers, then the label designer, which was given the device
// designer.
void TfrmPanelDesigner::ReleaseDesigners()
{
    DropDesignerEvents();
    fViewController.reset();
    fLabeller.reset();
    fDesigner.reset();
}

// Without a job, or during a rebuild that is already running, it returns at once and calls neither
// prepare nor finished.
void TfrmPanelDesigner::RebuildTemplate(const std::function<void()>& prepare, const std::function<void()>& finished)
{
    if (!CurrentJob() || fUpdatingTemplate)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fUpdatingTemplate = true;
    // The destructor runs on normal return and on an exception, so flag and cursor are put back
    // either way. finished is called while the flag is still set, so a rebuild requested from
    // inside it is ignored.
    struct Done {
        TfrmPanelDesigner* w;
        const std::function<void()>& finished;
        ~Done()
        {
            if (finished)
                finished();
            w->fUpdatingTemplate = false;
            QApplication::restoreOverrideCursor();
        }
    } done{this, finished};
    // Runs with the guard already set, so changes made here cannot start a nested rebuild.
    if (prepare)
        prepare();
    if (job().TemplateSet)
        fViewController->UpdateJobInfo(*job().TemplateSet);
    ++fTemplateUpdates;
    TDesignBoxHelper::makeTemplate(
        *fLabelBox, this, job(), *fLabeller,
        [this](QObject*) {
            if (BeforeMakeTemplate)
                BeforeMakeTemplate(this);
        },
        [this](QObject*) { DoAfterMakeTemplate(); });
}

// Does nothing until the job has a label set. OnTemplateChanged is raised just when the designer
// reports a real change.
void TfrmPanelDesigner::UpdateLabelset()
{
    if (!CurrentJob() || !job().Labelset)
        return;
    LabelTextsChanging();
    bool changed = false;
    try {
        changed = fDesigner->UpdateLabelset(*job().Labelset);
    } catch (const EDesignerException&) {
        // The job does not hold the device's definitions yet: the template
        // rebuild after the next strip layout makes them at these sizes.
        return;
    }
    if (changed && OnTemplateChanged)
        OnTemplateChanged(this);
}

void TfrmPanelDesigner::KeepDesign()
{
    fImmediateUpdate = true;
    // The state is taken before saving and rebuilding, and from a job that is not yet altered;
    // Restore follows once both steps are done.
    if (CurrentJob() && !job().GetAltered())
        fSavedState.Take(CurrentJob());
    SaveSettings();
    UpdateTemplate();
    fSavedState.Restore(CurrentJob());
}

// Brings each stream to exactly two lengths: {12} becomes {12, 0}, an empty entry becomes {0, 0},
// and values after the second are dropped.
std::vector<std::array<int32_t, 2>> TfrmPanelDesigner::StreamDataLengths() const
{
    TDataLengths lengths;
    for (const std::vector<int>& b : fDataStreams->GetMaxDataLengths())
        lengths.push_back({b.size() > 0 ? b[0] : 0, b.size() > 1 ? b[1] : 0});
    return lengths;
}

bool TfrmPanelDesigner::SetStripLayout(TQzPaperLayout* layout, int startStrip)
{
    // Holds just for the SetLabelHeight call. The local Reset clears it on return and also when
    // the call throws.
    fForceSplitUpdate = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{fForceSplitUpdate};
    return fViewController->SetLabelHeight(fDataStreams.get(), layout, startStrip);
}

// The label set is updated before the splits are applied. Each count is held between 1 and the
// build's maximum: 5 with a maximum of 3 gives 3, and a maximum of 0 still gives 1.
void TfrmPanelDesigner::ApplyBuildSplits(const TBuildInfoArray& builds)
{
    UpdateLabelset();
    for (const TBuildInfo& b : builds)
        ChangeSplitConfig(1, std::max(1, std::min(b.CurrentSplitCount, b.MaxSplitCount)), false, b.BuildIndex, 0, true,
                          true);
}

// Whole millimetres with the rest cut off: 25400 micrometres show as 25mm.
QString TfrmPanelDesigner::PageSizeText() const
{
    const TSize s = fLabeller->PageSizeMu();
    return plat::Format(QStringLiteral("%dmm x %dmm"), int(s.cx / 1000), int(s.cy / 1000));
}

// At the limit, or already past it, the user gets a message, the scale stays and the result is
// false. The lower limit comes from the caller, the upper one from TDesignBox.
bool TfrmPanelDesigner::StepZoom(TDesignBoxWidget& box, bool in, int minPercent)
{
    const int percent = box.ScalePercent();
    if (in ? percent >= TDesignBox::MaxScalePercent : percent <= minPercent) {
        ShowInfo(in ? QStringLiteral("The designer is already at the maximum zoom level")
                    : QStringLiteral("The designer is already at the minimum zoom level"),
                 panelcombos::kZoomHeader);
        return false;
    }
    // The view controller's steps are named the other way round: its
    // ZoomOut raises the scale by 10 points (at most 500 %).
    if (in)
        TPanelViewController::ZoomOut(box);
    else
        TPanelViewController::ZoomIn(box);
    return true;
}

// A setting that begins with "inch" in upper or lower case selects inches, so "Inches" does too.
// Other text, or none, gives millimetres.
TDesignMeasurementUnit TfrmPanelDesigner::ProgramMeasurementUnit()
{
    const QString units = ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units"));
    return units.startsWith(QStringLiteral("inch"), Qt::CaseInsensitive) ? unitInch : unitMM;
}

// Blank text, text that does not parse and valid JSON that is not an object, such as a list, all
// give an empty value, so a caller has one case to test.
plat::JsonValue TfrmPanelDesigner::StoredDesign()
{
    const QString stored = TPanelJob::JobJson();
    if (stored.trimmed().isEmpty())
        return {};
    plat::JsonValue v;
    try {
        v = plat::JsonValue::parse(stored);
    } catch (const plat::Exception&) {
        return {};
    }
    return v.toObject() ? v : plat::JsonValue();
}

QString TfrmPanelDesigner::JobTemplateFile() const
{
    return CurrentJob() ? job().JobInfo->FJobInfo_Template_FullFileName : QString();
}

void TfrmPanelDesigner::StoreDesign(const plat::JsonObject& config)
{
    TPanelJob::SetJobJson(plat::JsonValue(config).toJsonString(plat::JsonFormat::compactAscii()));
    SaveRollPapers();
}

// An unmodified table is not written, so this can be called on each store and close.
void TfrmPanelDesigner::SaveRollPapers()
{
    if (ThermalRollPapers().Modified())
        ThermalRollPapers().Save();
}

// The field's font is set first; the designers are refreshed last so that they pick up the new
// one.
void TfrmPanelDesigner::ApplyLabelFont(const plat::Font* font, bool reset)
{
    ApplyFieldFont(this, font, reset, int(FieldFont().getAutoSizeFont()));
    LabelTextsChanging();
    UpdateDesignerFonts();
}

void TfrmPanelDesigner::UpdateDesignerFonts()
{
    for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
        d->UpdateLabelFont(true, -1, -1, -1);
}

// The combo must be one made by panelcombos::newCombo. Greying is decided when a row is drawn, so
// it follows the current number of rows; ApplyLabelPosition refuses the same indexes 2 and 3.
void TfrmPanelDesigner::ShowLabelPositions(QComboBox* combo)
{
    panelcombos::showAs(combo, [](const QString& v, int) { return QStringLiteral("Labels ") + v; });
    static_cast<panelcombos::TDisplayCombo*>(combo)->RowGreyed = [this](int i) {
        return (i == 2 || i == 3) && fDesigner->UserRowsPerPanel() <= 1;
    };
}

QString TfrmPanelDesigner::StripLayoutText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit,
                                           const QString& separator)
{
    QString text = layout.GetDescription(unit) + QStringLiteral(" Strips ")
                   + plat::Format(QStringLiteral("(%d across)"), layout.StripCount());
    // The sign is written separately, hence the absolute value: an adjustment of -250 micrometres
    // adds the separator and "-0.25mm". Zero adds nothing.
    if (const int32_t adjust = layout.StripAdjustMu(); adjust != 0)
        text += separator
                + plat::Format(QStringLiteral("%s%0.2fmm"), adjust > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                               std::abs(adjust) / 1000.0);
    return text;
}

// window() returns this form itself when it has no host, so that case is ruled out. A result of
// Accepted counts only once the host is hidden, and there must be a job to work on.
bool TfrmPanelDesigner::HostClosedAccepted() const
{
    auto* host = qobject_cast<QDialog*>(window());
    return host && host != static_cast<const QWidget*>(this) && host->result() == QDialog::Accepted
           && !host->isVisible() && CurrentJob();
}

void TfrmPanelDesigner::closeEvent(QCloseEvent* e)
{
    // Set before the base class handles the close, so PanelParams already includes
    // bfImmediateUpdate there.
    fImmediateUpdate = true;
    SaveRollPapers();
    TfrmBaseBuildSettings::closeEvent(e);
}

void TfrmPanelDesigner::ToggleDataEntryPanel()
{
    // A checkable action flips before it raises triggered, so this is the new state.
    const bool on = actDataEntry->isChecked();
    ShowDataEntryGlyph(on);
    if (ToggleDataEntry)
        ToggleDataEntry(this, on);
}

// The table must contain actDataEntry, since the action is looked up by name and connected right
// away.
void TfrmPanelDesigner::CreateCommands(const std::vector<TCommandDef>& table)
{
    fCommands.Create(this, table, true);
    actDataEntry = Command("actDataEntry");
    actPanelPreview = Command("actPanelPreview");
    actLabelPreview = Command("actLabelPreview");
    connect(actDataEntry, &QAction::triggered, this, [this] { ToggleDataEntryPanel(); });
}

void TfrmPanelDesigner::WireStripLists()
{
    OnUserChange(cmbStripHeight, &QComboBox::activated, [this] { ApplyStripLayout(cmbStripHeight); });
    // activated is raised by the user's choice and not by setCurrentIndex, so ShowLabelPosition
    // can set the box without applying anything.
    connect(cmbLabelPos, &QComboBox::activated, this, [this](int i) { ApplyLabelPosition(i); });
}

void TfrmPanelDesigner::UpdateFontControls()
{
    if (!cmbFontSize)
        return;
    BeginUpdate();
    ShowFieldFont(FieldFont());
    EndUpdate();
    FieldFontShown();
}

// The box must be editable, because a typed size is taken from its line edit on Enter; picking a
// size from the list leads to the same handler.
void TfrmPanelDesigner::WireFontSizeList()
{
    OnUserChange(cmbFontSize, &QComboBox::activated, [this] { FontSizeChosen(); });
    OnUserChange(cmbFontSize->lineEdit(), &QLineEdit::returnPressed, [this] { FontSizeChosen(); });
}

void TfrmPanelDesigner::ShowLabelPosition()
{
    const int position = int(fDesigner->LabelPosition());
    // The list offers positions 0 to 3; a higher one leaves the box without a selection.
    cmbLabelPos->setCurrentIndex(position < 4 ? position : -1);
}

// The index is cast straight to TPanelLabelPosition, so the list must keep the order of that type.
// With one row per panel, 2 and 3 are refused with a message and the box returns to the designer's
// present position, inside an update bracket.
void TfrmPanelDesigner::ApplyLabelPosition(int index)
{
    if (IsUpdating() || index < 0)
        return;
    if (fDesigner->UserRowsPerPanel() <= 1 && (index == 2 || index == 3)) {
        ShowInfo(plat::Format(QStringLiteral("Labels \"%s\" are only available when the panel has more than 1 row"),
                              cmbLabelPos->itemText(index)),
                 ClassDescription());
        BeginUpdate();
        ShowLabelPosition();
        EndUpdate();
        return;
    }
    fViewController->UpdateLabelPosition(TPanelLabelPosition(index));
    LabelPositionApplied();
}

void TfrmPanelDesigner::ApplyMeasurementUnit()
{
    TfrmBaseBuildSettings::ApplyMeasurementUnit();
    // The unit can be applied before the designers exist; the base class still takes it, and
    // CreateDesigners later passes fMeasurementUnit to the controller.
    if (!fViewController)
        return;
    fViewController->SetMeasurementUnits(fMeasurementUnit);
    MeasurementUnitApplied();
}

// Turns a plat::Exception into a message to the user; other exception types pass through.
void TfrmPanelDesigner::UpdateTemplateTelling()
{
    try {
        UpdateTemplate();
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), ClassDescription());
    }
}

// A readable part number on the job wins over the controller's saved choice. Without a job, or
// when the number cannot be read, the saved values come back and nothing is stored, whatever
// remember says.
TfrmPanelDesigner::TPaperChoice TfrmPanelDesigner::SavedPaperChoice(bool remember) const
{
    TPaperChoice c{fViewController->SavedMaterialCode(), fViewController->SavedStripHeightMu(),
                   fViewController->SavedPaperSizeMu()};
    TPaperChoice part;
    if (!CurrentJob() || !fLabeller->ReadPartNumber(job().QzPartNum(), part.Material, part.StripMu, part.PaperMu))
        return c;
    if (remember) {
        fViewController->SetSavedMaterialCode(part.Material);
        fViewController->SetSavedStripHeightMu(part.StripMu);
        fViewController->SetSavedPaperSizeMu(part.PaperMu);
    }
    return part;
}

// A height of 0 or one not in the table returns null before anything has changed. Otherwise paper
// and material are set and the label designer's height is updated before rollChosen runs, so the
// callback sees the new roll.
TQzPaperSize* TfrmPanelDesigner::OpenOnPaper(const TPaperChoice& choice, const std::function<void()>& rollChosen,
                                             const std::function<void()>& noLayout)
{
    TQzPaperSize* paper = choice.PaperMu > 0 ? ThermalRollPapers().FindByHeightMu(choice.PaperMu) : nullptr;
    if (!paper)
        return nullptr;
    fViewController->SetPaperSize(paper);
    fViewController->SetSavedMaterialCode(choice.Material);
    fViewController->SetMaterialFromSaved();
    fViewController->UpdateLabellerHeight();
    if (rollChosen)
        rollChosen();
    // The nearest strip height is enough, so a choice that is slightly off still finds a layout.
    // noLayout covers a paper that yields none; the paper is returned even then.
    if (TQzPaperLayout* l = paper->Layouts().FindClosestMu(choice.StripMu)) {
        fViewController->SetPaperLayout(l);
        fViewController->ApplyPaperLayout();
    } else if (noLayout) {
        noLayout();
    }
    return paper;
}
