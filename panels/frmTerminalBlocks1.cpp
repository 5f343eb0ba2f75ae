/*
 * Runs the data side of the terminal-block editor: it loads and saves the block, supplies label
 * texts and rebuilds the job's template after layouts. Filled data reaches afterFill, which moves
 * the panel designer to the filled line and lays the labels out; during that layout SplitData and
 * SplitFont look lines up in fSplitTexts, and LabellerAfterLayout then updates the template. The
 * looked-up lines point into the current job, so fSplitTexts must be invalidated whenever fields
 * or counters may have changed, before labels are laid out again. While fLoading is set, layouts
 * leave the template untouched, and LoadSettings lays out once more after clearing it.
 */
#include "panels/frmTerminalBlocks1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/DataStreams.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelViewController.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/json/Json.h"

#include "platform/rtl/Format.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

using enum TAlignment;

namespace {

// The device document names its panel type by member name or by ordinal,
// at its top or among its properties.
bool IsTerminalBlockDocument(const plat::JsonObject& panel)
{
    // The top level is tried before the properties, and the first PanelType found decides. A
    // document with another type at its top is therefore refused even when its properties name a
    // terminal block.
    for (const plat::JsonObject* o : {&panel, panel.getObject(QStringLiteral("properties"))}) {
        if (!o)
            continue;
        if (const plat::JsonValue* v = o->find(QStringLiteral("PanelType")))
            return v->toString() == QStringLiteral("pnlTerminalBlock") || v->toInt(-1) == int(pnlTerminalBlock);
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Split texts

const TTerminalBlockSplitTexts::Line* TTerminalBlockSplitTexts::Find(TJobSet* job, int buildNumber, int listNumber,
                                                                     int rowNumber)
{
    if (!job || !job->Labelset || !job->Labelset->LabelDefinitionSet || !job->CounterSet)
        return nullptr;
    // Invalidate clears fJob as well, so the new job is stored after it. In the other order fJob
    // would stay null and the lines would be dropped on every call.
    if (job != fJob) {
        Invalidate();
        fJob = job;
    }
    // Build, list and row share one key: the row takes the low 20 bits, the list the next 20 and
    // the build the rest. Build 1, list 2, row 3 gives (1 << 40) + (2 << 20) + 3 = 1099513724931.
    // Lists or rows of 1048576 and above would wrap round and share a key with another line.
    const quint64 key = (quint64(uint32_t(buildNumber)) << 40) | (quint64(uint32_t(listNumber) & 0xFFFFF) << 20)
                        | quint64(uint32_t(rowNumber) & 0xFFFFF);
    if (fLast && fLastKey == key)
        return fLast;
    auto it = fLines.find(key);
    // A line whose field or counter is missing is stored too, with null pointers, so its labels
    // don't repeat the search. It stays that way until Invalidate, which is why new fields need
    // one.
    if (it == fLines.end()) {
        Line line;
        line.Field = TLabelDefinitionSetHelper::GetFieldByBuildListRow(*job->Labelset->LabelDefinitionSet,
                                                                        buildNumber, listNumber, rowNumber);
        line.Counter = TCounterSetHelper::GetCounterByBuildListRow(*job->CounterSet, buildNumber, listNumber,
                                                                    rowNumber);
        if (line.Field && line.Counter) {
            try {
                line.Values = TCounterHelper::GetAllStrings(*line.Counter);
            } catch (const ECounterListTooLong&) {
                // A counter too long to list shows no texts on the labels.
                line.Values.clear();
            }
        }
        line.Barcode = dynamic_cast<TQzBarCodeField*>(line.Field);
        if (auto* t = dynamic_cast<TQzTextField*>(line.Field)) {
            line.IsText = true;
            // FieldFont keeps the size set on the field, while Font gets the fitted size through
            // the copy f. A 12 point field fitted at 9 stores 12 and 9; a fit size of 0 leaves
            // both at 12. SplitData hands out Font and SplitFont hands out FieldFont.
            line.FieldFont = DesignFontFromField(t->GetFont());
            plat::Font f = t->GetFont();
            if (const int32_t fit = t->GetFitSize(); fit > 0)
                f.SetSize(fit);
            line.Font = DesignFontFromField(f);
            line.Alignment = AlignmentFromStr(t->Alignment());
            line.Layout = t->Layout();
        }
        it = fLines.insert(key, std::move(line));
    }
    // The pointer is taken afresh after each lookup because an insert may move the hash's entries.
    // For the same reason a caller must not keep the returned line past another Find or an
    // Invalidate.
    fLastKey = key;
    fLast = &it.value();
    return fLast;
}

// ---------------------------------------------------------------------------
// Creation

TfrmTerminalBlock::TfrmTerminalBlock(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                                     TSplitConfigChangedEvent aOnSplitConfigChanged)
    : TfrmPanelDesigner(aOwner, std::move(aOnFieldChanged), std::move(aOnSplitConfigChanged))
{
    setObjectName(QStringLiteral("frmTerminalBlock"));
    setWindowTitle(TerminalBlockCaption);
    fFirstShow = true;
    // The first showing waits 100 ms on the event loop, not in a sleep.
    fFirstShowTimer.setSingleShot(true);
    fFirstShowTimer.setInterval(100);
    connect(&fFirstShowTimer, &QTimer::timeout, this, [this] { RunFirstShow(); });

    // The order matters: buildUi makes the two preview boxes, CreateDesigners builds the designers
    // on them, and wireEvents then dereferences those designers to set their hooks.
    buildUi();

    CreateDesigners([](TDesignBox* box) { return std::make_unique<TTerminalBlockDesigner>(box, false); },
                    QStringLiteral("BlockDesigner"), true, QStringLiteral("TerminalBlock"));
    fViewController->OnInitSplitControls = [this](TQzPaperLayout* l) { HandleInitSplitControls(l); };
    fViewController->AfterSetLabelHeight = [this](TPanelViewState*, const TBuildInfoArray& builds,
                                                  TQzPaperLayout* layout) { HandleAfterSetLabelHeight(builds, layout); };
    fDesignBox->SetPageColor(TColor(0xEFFBFF));
    fLabelBox->SetPageColor(TColor(0xFFFFFF));
    wireEvents();
}

// The hooks and the timer call back into this window, so they are stopped before the split buttons
// and designers go.
TfrmTerminalBlock::~TfrmTerminalBlock()
{
    fFirstShowTimer.stop();
    DropDesignerEvents();
    ClearSplitButtons();
    ReleaseDesigners();
}

// The cast is unchecked and holds because the factory given to CreateDesigners makes a
// TTerminalBlockDesigner. fDesigner must not be null here.
TTerminalBlockDesigner& TfrmTerminalBlock::BlockDesigner() const
{
    return static_cast<TTerminalBlockDesigner&>(*fDesigner);
}

void TfrmTerminalBlock::wireEvents()
{
    WireSplitTexts();
    fDesigner->OnChange = [this](TBaseDesigner*) { fLabeller->AutoLayout(); };
    fDesigner->BeforeLayout = [this](TBaseDesigner*) { DesignerBeforeLayout(); };
    fDesigner->AfterLayout = [this](TBaseDesigner*) { UpdatePanelNavigator(); };
    fDesigner->OnSplitCountChanged = nullptr;
    fLabeller->OnChange = [](TBaseDesigner*) {};
    // Each layout asks for every label's text: the lines are found afresh.
    fLabeller->BeforeLayout = [this](TBaseDesigner*) { fSplitTexts.Invalidate(); };
    fLabeller->OnSplitCountChanged = [this](TBaseDesigner*) { LabellerSplitCountChanged(); };
    fLabeller->AfterLayout = [this](TBaseDesigner*) { LabellerAfterLayout(); };

    fDesignBox->AfterScale = [this](TDesignBox*) { DesignBoxAfterScale(fDesignBox); };
    fLabelBox->AfterScale = [this](TDesignBox*) { DesignBoxAfterScale(fLabelBox); };
    // One item is taken even when several are selected. An empty selection passes nullptr, which
    // clears the current split and hides the text page.
    fDesignBox->OnSelectItems = [this](TDesignBox*, const TDesignBoxItemArray& items) {
        DesignBoxSelectItem(items.empty() ? nullptr : items.front());
    };
    fDesignBox->OnDeselectItems = [this](TDesignBox*) { DesignBoxDeSelectItems(); };
}

// ---------------------------------------------------------------------------
// Editor contract

TBuildFormParams TfrmTerminalBlock::GetParams() { return PanelParams(); }

// Once the designer exists it alone answers, even without an active build; the data streams are
// asked only before that. Both ways a missing or zero count becomes 1, so the result is at least
// 1.
int TfrmTerminalBlock::GetSplitDown()
{
    if (fDesigner) {
        const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
        return c ? std::max(1, c->SplitCount()) : 1;
    }
    TBuildDataStream* b = fDataStreams ? fDataStreams->ActiveBuildStream() : nullptr;
    TListDataStream* l = b ? b->ActiveListStream() : nullptr;
    return l ? std::max(1, l->SplitDown()) : 1;
}

// Refilling the lists changes their current items, so it runs inside both update brackets, and the
// handlers that test IsUpdating ignore it.
void TfrmTerminalBlock::MeasurementUnitApplied()
{
    fViewController->beginUpdate();
    BeginUpdate();
    fViewController->InitMaterialCombo(cmbMaterial);
    fViewController->InitRollHeightCombo(cmbRollWidth);
    fViewController->InitStripHeightCombo(cmbStripHeight, true);
    EndUpdate();
    fViewController->endUpdate();
    for (TAdvSplitToolbarButton* b : fSplitButtons)
        if (b) {
            b->SetUnitString(fMeasurementUnit == unitInch ? QStringLiteral("in") : QStringLiteral("mm"));
            b->DrawGlyph();
        }
    UpdateFontControls();
}

void TfrmTerminalBlock::SplitAfterFillOutput(TDataStreamCollection& streams, TSplitDataStream& stream)
{
    TfrmBaseBuildSettings::SplitAfterFillOutput(streams, stream);
    afterFill(&stream);
}

void TfrmTerminalBlock::DataStreamsAfterFillOutput(TDataStreamCollection& streams,
                                                   const std::vector<TSplitDataStream*>& filled)
{
    // The data entry fills its lines inside one update of the streams,
    // which holds the hook of each: the lines are taken here, laid out once.
    TfrmBaseBuildSettings::DataStreamsAfterFillOutput(streams, filled);
    if (filled.empty())
        afterFill(nullptr);
    // The last stream alone triggers the layout: three filled streams pass false, false and true.
    for (size_t i = 0; i < filled.size(); ++i)
        afterFill(filled[i], i + 1 == filled.size());
}

// A null stream means nothing was filled, and only the labels are laid out again. Otherwise the
// host is first told which fields use the stream's counter, then the panel designer moves to the
// line. With layout false the caller must follow with a call that lays out, or the labels keep
// their old texts.
void TfrmTerminalBlock::afterFill(TSplitDataStream* stream, bool layout)
{
    fSplitTexts.Invalidate();
    if (stream) {
        if (CurrentJob() && job().CounterSet)
            if (TCounter* c = job().CounterSet->GetCounterByUserName(stream->CounterName);
                c && AfterFieldsChanged && job().Labelset && job().Labelset->LabelDefinitionSet)
                AfterFieldsChanged(this, TCounterHelper::GetFieldsUsing(*c, *job().Labelset->LabelDefinitionSet));
        // The poles follow the data: a new count of lines may make panels.
        fDesigner->NavigateTo(CurrentBuild(), DataLineIndex(), stream->ListIndex(), layout);
    }
    if (layout)
        fLabeller->AutoLayout();
}

// ---------------------------------------------------------------------------
// Loading and saving

bool TfrmTerminalBlock::Execute(bool newJob)
{
    // The job as handed over: the session's set-up (the data streams filled
    // from its lists) marks it changed, though it changes nothing in it.
    fSavedState.Take(CurrentJob());
    return TfrmBaseBuildSettings::Execute(newJob);
}

void TfrmTerminalBlock::LoadSettings()
{
    TfrmBaseBuildSettings::LoadSettings();
    // The layouts on the way lay half-chosen paper out: the template is
    // rebuilt once, from the last.
    fViewController->beginUpdate();
    {
        fLoading = true;
        struct Closing {
            TfrmTerminalBlock& w;
            ~Closing()
            {
                // fLoading is cleared before endUpdate, so a layout released there can rebuild the
                // template; the destructor does both even when loading throws.
                w.fLoading = false;
                w.fViewController->endUpdate();
            }
        } closing{*this};

        // The program-wide unit: the window follows it.
        fMeasurementUnit = ProgramMeasurementUnit();
        fViewController->SetMeasurementUnits(fMeasurementUnit);
        BeginUpdate();
        // setChecked can emit toggled, which calls ChangeUnits. Inside the update bracket that
        // only marks the unit's caption and does not set the unit again.
        tglUnits->setChecked(fMeasurementUnit == unitMM);
        EndUpdate();

        fViewController->ReadSavedDeviceInfo();
        // A saved port count of 0 leaves the designer's own values. Ports are saved per group, so
        // a row takes ports times groups: 8 ports in 3 groups make 24 poles, and a group count of
        // 0 counts as 1.
        if (fViewController->SavedPanelPortCount() != 0) {
            TDesignerUpdate u(*fDesigner);
            BlockDesigner().SetUserPortsPerRow(fViewController->SavedPanelPortCount()
                                          * std::max(1, fViewController->SavedPanelGroupCount()));
            if (fViewController->SavedPanelRowCount() > 0)
                fDesigner->SetUserRowsPerPanel(fViewController->SavedPanelRowCount());
        }

        fViewController->ReadSavedPaperInfo();
        const TPaperChoice paper = SavedPaperChoice(true);
        const auto rollLists = [this] {
            BeginUpdate();
            fViewController->InitMaterialCombo(cmbMaterial);
            fViewController->InitRollHeightCombo(cmbRollWidth);
            EndUpdate();
        };
        if (OpenOnPaper(paper, rollLists, [this] { fViewController->UpdateDesignerStripHeightFromSaved(); })) {
            BeginUpdate();
            fViewController->InitStripHeightCombo(cmbStripHeight, true);
            EndUpdate();
        }

        // The block the job was saved with.
        ReadStoredDesign();
    }

    // fLoading is off again here, so these layouts also rebuild the template. InitUI comes last
    // because its controls read the designers' final values.
    fDesigner->SetActiveBuildIndex(0);
    fDataStreams->SetActiveBuildIndex(0);
    fDesigner->AutoLayout();
    fLabeller->AutoLayout();
    fDesigner->SnapshotID();
    fLabeller->SnapshotID();
    InitUI();
}

void TfrmTerminalBlock::ReadStoredDesign()
{
    // Only a JSON object of a terminal block is one: anything else is
    // ignored, so the job stays editable.
    const plat::JsonValue stored = StoredDesign();
    const plat::JsonObject* o = stored.toObject();
    if (!o)
        return;
    const plat::JsonObject* panel = o->getObject(QStringLiteral("panel"));
    if (!panel || !IsTerminalBlockDocument(*panel))
        return;
    QString templateFile;
    try {
        TPanelStorage::fromJsonObject(*o, *fDesigner, *fLabeller, nullptr, templateFile, false, {});
    } catch (const plat::Exception& e) {
        // A document the designers refuse leaves them as they were: the
        // window opens on the job's own template and says why.
        ShowInfo(TPanelJob::UnusableDesignText(e.Message()), TerminalBlockCaption);
        return;
    }
    TPanelViewController::InitDesignBoxes({fDesignBox, fLabelBox});
    fDesignBox->SetPageColor(TColor(0xEFFBFF));
    fLabelBox->SetPageColor(TColor(0xFFFFFF));
    // The controller follows the stored heights. FindClosestMu may return a near match, so the
    // layout is taken only on equality: a stored strip of 9500 whose closest layout is 9000 sets
    // the paper but no layout.
    if (TQzPaperSize* paper = ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu())) {
        fViewController->SetPaperSize(paper);
        if (TQzPaperLayout* l = paper->Layouts().FindClosestMu(fLabeller->StripHeightMu());
            l && l->stripHeightMu() == fLabeller->StripHeightMu())
            fViewController->SetPaperLayout(l);
    }
}

void TfrmTerminalBlock::SaveSettings()
{
    StoreDesign(
        TPanelStorage::asJsonObject(*fDesigner, *fLabeller, fMeasurementUnit, JobTemplateFile(), {savePanelConfig}));
}

// ---------------------------------------------------------------------------
// Template update

void TfrmTerminalBlock::UpdateTemplate()
{
    // The rebuild may have replaced the job's fields.
    RebuildTemplate({}, [this] { fSplitTexts.Invalidate(); });
}

// Page size, data-entry map and split selection are refreshed even while loading; only the
// template update waits for fLoading to clear.
void TfrmTerminalBlock::LabellerAfterLayout()
{
    if (lblPageSize)
        lblPageSize->setText(PageSizeText());
    TPanelJob::ClearChanged();
    RefreshDataEntryMap();
    fViewController->TPanelViewState::SelectSplitItems(CurrentBuild(), CurrentListIndex(), CurrentSplitIndex(),
                                                       std::vector<TDesignBox*>{fLabelBox});
    if (!CurrentJob() || fLoading)
        return;
    UpdateTemplateTelling();
    if (PaintBox1)
        PaintBox1->update();
}

void TfrmTerminalBlock::CloseAccepted()
{
    if (fClosedAccepted)
        return;
    fClosedAccepted = true;
    KeepDesign();
}

void TfrmTerminalBlock::hideEvent(QHideEvent* e)
{
    // The data entry closing with a positive result keeps the design. The
    // hosted editor gets no close event of its own.
    if (HostClosedAccepted())
        CloseAccepted();
    TfrmBaseBuildSettings::hideEvent(e);
}

// ---------------------------------------------------------------------------
// Device designer events

void TfrmTerminalBlock::DesignerBeforeLayout()
{
    fSplitTexts.Invalidate();
    if (onCancelUpdateRequest)
        onCancelUpdateRequest(this);
    if (!fDataStreams)
        return;
    // The list of lengths is fitted to the designer's builds: one stream and three builds get two
    // entries of {0, 0} added, three streams and one build are cut to one. It never ends up empty.
    TDataLengths lengths = StreamDataLengths();
    // The designer wants one entry per build it holds.
    while (int(lengths.size()) < fDesigner->BuildCount())
        lengths.push_back({0, 0});
    lengths.resize(size_t(std::max(1, fDesigner->BuildCount())));
    fDesigner->SetDataLengths(lengths);
}

// ---------------------------------------------------------------------------
// Label texts

bool TfrmTerminalBlock::SplitData(TLabelFieldItem& item, const TSplitLook& look, QString& dataString, QString& text)
{
    dataString.clear();
    // Item indexes start at 0 while Find counts lists and rows from 1, hence the + 1. Label
    // numbers start at 1: label 3 reads Values.at(2), and a label past the last value returns
    // false.
    const TTerminalBlockSplitTexts::Line* line =
        fSplitTexts.Find(CurrentJob(), item.BuildNumber(), item.ListIndex() + 1, item.SplitIndex() + 1);
    if (!line || !line->Field || !line->Counter || item.LabelNumber() < 1
        || line->Values.size() < item.LabelNumber())
        return false;
    text = line->Values.at(item.LabelNumber() - 1);
    // A GS1 string replaces the counter's text and is returned as the data string as well;
    // otherwise dataString stays empty.
    if (TSplitDataStream* s = fDataStreams
                                  ? fDataStreams->GetSplitStream(item.BuildIndex(), item.ListIndex(), item.SplitIndex())
                                  : nullptr)
        if (const QString gs1 = ApplySplitObjectsOf(item, *s, item.LabelNumber() - 1, line->Barcode); !gs1.isEmpty())
            text = dataString = gs1;
    if (line->IsText) {
        look.Font = line->Font;
        look.Alignment = line->Alignment;
        look.Layout = line->Layout;
    }
    return true;
}

bool TfrmTerminalBlock::SplitFont(TLabelFieldItem& item, const TSplitLook& look)
{
    const TTerminalBlockSplitTexts::Line* line =
        fSplitTexts.Find(CurrentJob(), item.BuildNumber(), item.ListIndex() + 1, item.SplitIndex() + 1);
    if (!line || !line->IsText)
        return false;
    look.Font = line->FieldFont;
    look.Alignment = line->Alignment;
    look.Layout = line->Layout;
    return true;
}

// ---------------------------------------------------------------------------
// Registration

void registerTerminalBlockClasses()
{
    TfrmPanelDesigner::RegisterDesigner<TfrmTerminalBlock>(QStringLiteral("TfrmTerminalBlock"));
}
