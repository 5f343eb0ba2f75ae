/*
 * Holds the state shared by a device designer and a strip label designer, and keeps the two in
 * step on paper, strip height, material, split count and units. Saved values are read into fields,
 * pushed into the designers, and later collected from them and written back when they differ. A
 * strip height change is first checked against every build of the strip designer, then applied to
 * both designers inside one pair of layout brackets. Either designer may be null, and the methods
 * test for that before use. Lengths ending in Mu are thousandths of a millimetre.
 */
#include "panels/model/PanelViewState.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxOptions.h"
#include "document/DataStreams.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <exception>
#include <cmath>

namespace {

// Used when no strip height is stored. It is a whole number of millimetres, 5555, so the rounding
// in ReadSavedPaperInfo leaves it unchanged.
constexpr int32_t NoLayoutStripHeightMu = 5555000;

// Layout brackets on the label designer, then the device designer (either
// may be missing); closed device designer first. Closing lays both out, and
// a layout that fails reaches the caller; on the way out of a failure the
// brackets close without a layout (a second exception would terminate).
class TLayoutBrackets {
public:
    // The number of exceptions in flight is kept, not just whether there is one. Brackets opened
    // while another exception is already unwinding start at 1 and, if their own scope ends well,
    // also end at 1, so they still lay out.
    TLayoutBrackets(TBaseDesigner* labels, TBaseDesigner* device)
        : fLabels(labels), fDevice(device), fUnwinding(std::uncaught_exceptions())
    {
        if (fLabels)
            fLabels->BeginLayoutUpdate();
        if (fDevice)
            fDevice->BeginLayoutUpdate();
    }
    // Destructors are noexcept by default, and a layout error thrown from one would end the
    // program; noexcept(false) lets it reach the caller.
    ~TLayoutBrackets() noexcept(false)
    {
        if (std::uncaught_exceptions() > fUnwinding) {
            if (fDevice)
                fDevice->CancelLayoutUpdate();
            if (fLabels)
                fLabels->CancelLayoutUpdate();
            return;
        }
        TBaseDesigner* labels = fLabels;
        // If the device layout throws, the strip designer's bracket is still open. It is cancelled
        // before the error goes on, otherwise that designer would stay locked against layout.
        try {
            if (fDevice)
                fDevice->EndLayoutUpdate();
        } catch (...) {
            if (labels)
                labels->CancelLayoutUpdate();
            throw;
        }
        if (labels)
            labels->EndLayoutUpdate();
    }
    // A copy would close the same brackets a second time.
    TLayoutBrackets(const TLayoutBrackets&) = delete;
    TLayoutBrackets& operator=(const TLayoutBrackets&) = delete;

private:
    TBaseDesigner* fLabels;
    TBaseDesigner* fDevice;
    int fUnwinding;
};

// A stored count: the text when it is a number, else the fallback.
int32_t storedCount(const QString& key, const QString& name, int32_t fallback)
{
    QString text;
    if (!ReadRegString(0, key, name, text))
        return fallback;
    // Blanks around the number are ignored, so " 24 " gives 24, while "abc" gives the fallback.
    // The number is returned as stored, with no range applied.
    int32_t v = 0;
    return plat::TryStrToInt(text.trimmed(), v) ? v : fallback;
}

} // namespace

QString TStripHeightCheck::ErrorText() const { return Errors.join(QStringLiteral("\r\n")); }

// The closing question is added even when there are no warnings, so this text is never empty. Test
// Warnings itself to learn whether there is something to ask.
QString TStripHeightCheck::WarningText() const
{
    return (Warnings + QStringList{QStringLiteral("Do you want to continue?")}).join(QStringLiteral("\r\n"));
}

TPanelViewState::TPanelViewState(TBasePanelDesigner* aDesigner, TPanelLabelDesigner* aLabeller,
                                 TDesignMeasurementUnit aMeasurementUnit)
    : fDesigner(aDesigner), fLabeller(aLabeller), fMeasurementUnits(aMeasurementUnit)
{
}

TPanelViewState::~TPanelViewState() = default;

// ---- brackets ----

void TPanelViewState::beginUpdate()
{
    // Each begin method needs its matching end method, since nothing here closes the brackets by
    // itself when a caller leaves early.
    if (fDesigner)
        fDesigner->BeginUpdate();
    if (fLabeller)
        fLabeller->BeginUpdate();
}

void TPanelViewState::endUpdate()
{
    if (fDesigner)
        fDesigner->EndUpdate();
    if (fLabeller)
        fLabeller->EndUpdate();
}

void TPanelViewState::beginDesignBoxUpdate()
{
    if (fDesigner)
        fDesigner->BeginDesignBoxUpdate();
    if (fLabeller)
        fLabeller->BeginDesignBoxUpdate();
}

void TPanelViewState::endDesignBoxUpdate()
{
    if (fDesigner)
        fDesigner->EndDesignBoxUpdate();
    if (fLabeller)
        fLabeller->EndDesignBoxUpdate();
}

// Without a device designer this is false, so the strip height is then handled as for an ordinary
// panel.
bool TPanelViewState::highDensity() const { return fDesigner && fDesigner->PanelSpec().HighDensity; }

// ---- saved settings ----

void TPanelViewState::writeSetting(const QString& name, const QString& value) const
{
    WriteRegString(0, fSettingsRegKey, name, value);
}

template <class T>
void TPanelViewState::store(T& field, const T& value, const char* name, const QString& text)
{
    // An unchanged value is not written, so a default that was merely read does not end up in the
    // settings. The text must stand for the same value as the field, because the text is what the
    // next start reads.
    if (value == field)
        return;
    field = value;
    writeSetting(QLatin1String(name), text);
}

void TPanelViewState::SetSavedMaterialCode(const QString& v) { store(fSavedMaterialCode, v, "MaterialCode", v); }

void TPanelViewState::SetSavedPanelType(TPanelType v)
{
    // The type is stored by name and found again by name in ReadSavedDeviceInfo, so a renamed
    // entry makes older settings fall back to pnlCopper. The value must be a valid index into the
    // name table.
    store(FSavedPanelType, v, "PanelType", PanelTypeEnumNames[size_t(v)]);
}

void TPanelViewState::SetSavedPanelPortCount(int32_t v)
{
    store(FSavedPanelPortCount, v, "PanelPortCount", QString::number(v));
}

void TPanelViewState::SetSavedPanelRowCount(int32_t v)
{
    store(FSavedPanelRowCount, v, "PanelRowCount", QString::number(v));
}

void TPanelViewState::SetSavedPaperSizeMu(int32_t v) { store(fSavedPaperSizeMu, v, "RollWidthMu", QString::number(v)); }

void TPanelViewState::SetSavedPanelGroupCount(int32_t v)
{
    store(FSavedPanelGroupCount, v, "PanelGroupCount", QString::number(v));
}

void TPanelViewState::SetSavedStripHeightMu(int32_t v)
{
    store(fSavedStripHeightMu, v, "StripHeightMu", QString::number(v));
}

void TPanelViewState::ReadSavedDeviceInfo()
{
    const QString typeName = ReadRegString(0, fSettingsRegKey, QStringLiteral("PanelType"), PanelTypeEnumNames[0]);
    // Stays in force when the stored name matches no entry. The comparison ignores case and
    // surrounding blanks.
    FSavedPanelType = pnlCopper;
    for (size_t i = 0; i < PanelTypeEnumNames.size(); ++i)
        if (PanelTypeEnumNames[i].compare(typeName.trimmed(), Qt::CaseInsensitive) == 0)
            FSavedPanelType = TPanelType(i);
    // Zero also serves as the sign that no panel was stored: the test below then leaves the device
    // designer exactly as it is.
    FSavedPanelPortCount = storedCount(fSettingsRegKey, QStringLiteral("PanelPortCount"), 0);
    // A count that is no number keeps the device designer's value.
    FSavedPanelGroupCount = storedCount(fSettingsRegKey, QStringLiteral("PanelGroupCount"),
                                        fDesigner ? fDesigner->UserGroupsPerRow() : 0);
    FSavedPanelRowCount = storedCount(fSettingsRegKey, QStringLiteral("PanelRowCount"),
                                      fDesigner ? fDesigner->UserRowsPerPanel() : 0);
    if (FSavedPanelPortCount != 0 && fDesigner) {
        fDesigner->SetPanelType(FSavedPanelType);
        fDesigner->SetUserPortsPerGroup(FSavedPanelPortCount);
        fDesigner->SetUserGroupsPerRow(FSavedPanelGroupCount);
        fDesigner->SetUserRowsPerPanel(FSavedPanelRowCount);
    }
}

void TPanelViewState::ReadSavedPaperInfo()
{
    fSavedMaterialCode =
        ReadRegString(0, fSettingsRegKey, QStringLiteral("MaterialCode"), MaterialCodes[size_t(DefaultMaterialType)]);
    fSavedPaperSizeMu = ReadRegInteger(0, fSettingsRegKey, QStringLiteral("RollWidthMu"), 50000);
    // A stored zero is raised to the smallest split height, since a strip of no height cannot be
    // divided into a count. The result is then cut down to whole millimetres: 12700 becomes 12000.
    int32_t strip = ReadRegInteger(0, fSettingsRegKey, QStringLiteral("StripHeightMu"), NoLayoutStripHeightMu);
    if (strip == 0)
        strip = MinSplitHeightMu;
    fSavedStripHeightMu = strip / 1000 * 1000;
    fPaperSize = ThermalRollPapers().FindByHeightMu(fSavedPaperSizeMu);
    // Cleared first, so an unknown roll leaves no layout from an earlier one. For a known roll an
    // exact match is applied to both designers at once; without a match the layout stays null and
    // nothing is applied.
    fPaperLayout = nullptr;
    if (fPaperSize)
        SetPaperLayout(fPaperSize->FindLayoutByHeightMu(fSavedStripHeightMu));
}

void TPanelViewState::UpdateSavedRegistryValues()
{
    if (!fDesigner || !fLabeller)
        return;
    // High-density panels leave the saved strip height alone, here and in SetLabelHeight, so the
    // height last used with another panel type is kept.
    if (!highDensity())
        SetSavedStripHeightMu(fLabeller->StripHeightMu());
    // The clamp keeps the index within the first two material codes.
    SetSavedMaterialCode(MaterialCodes[size_t(std::clamp(int(fLabeller->Material()), 0, 1))]);
    SetSavedPaperSizeMu(fLabeller->RollHeightMu());
    SetSavedPanelType(fDesigner->PanelType());
    SetSavedPanelPortCount(fDesigner->UserPortsPerGroup());
    SetSavedPanelGroupCount(fDesigner->UserGroupsPerRow());
    SetSavedPanelRowCount(fDesigner->UserRowsPerPanel());
}

void TPanelViewState::SetMaterialFromSaved()
{
    if (!fLabeller)
        return;
    const TMaterialType material = MaterialTypeFromCode(fSavedMaterialCode);
    // The device designer gets its material inside the strip designer's update, so both have the
    // new material before that update closes.
    fLabeller->BeginUpdate();
    if (fDesigner)
        fDesigner->SetMaterial(material);
    fLabeller->SetMaterial(material);
    fLabeller->SetAutoStripCount(highDensity());
    fLabeller->EndUpdate();
}

const QString& TPanelViewState::FavouritesFileName()
{
    // Built on first use and kept, so a later change of the user data folder is not noticed.
    if (fFavouritesFilename.isEmpty())
        fFavouritesFilename = GetUserDataFolder() + QLatin1String(PanelFavouritesFileName);
    return fFavouritesFilename;
}

// ---- paper and strip height ----

void TPanelViewState::SetPaperSize(TQzPaperSize* Value)
{
    if (Value == fPaperSize)
        return;
    fPaperSize = Value;
    if (!fPaperSize)
        return;
    // With a strip designer this merely picks the layout that suits its present strip height and
    // applies nothing. Without one, the first layout of the roll is applied, which sets the device
    // designer's strip height.
    if (fLabeller)
        UpdateLayoutFromStripHeight(fLabeller->StripHeightMu());
    else if (fPaperSize->Layouts().Count() > 0)
        SetPaperLayout(fPaperSize->Layouts().Items(0));
}

void TPanelViewState::UpdateLayoutFromStripHeight(int32_t aStripHeightMu)
{
    if (!fPaperSize)
        return;
    TQzPaperLayout* layout = fPaperSize->FindLayoutByHeightMu(aStripHeightMu);
    // An exact height wins; otherwise the nearest layout is taken. Call ApplyPaperLayout
    // afterwards if the designers are to follow.
    fPaperLayout = layout ? layout : fPaperSize->Layouts().FindClosestMu(aStripHeightMu);
}

void TPanelViewState::SetPaperLayout(TQzPaperLayout* Value)
{
    fPaperLayout = Value;
    ApplyPaperLayout();
}

void TPanelViewState::ApplyPaperLayout()
{
    if (!fPaperLayout)
        return;
    const TQzPaperLayout& l = *fPaperLayout;
    {
        // The setters below run with layout held back, so the designers are not laid out with new
        // margins and an old strip height. The inner block ends the brackets, and so runs the
        // layouts, before the saved height is touched.
        TLayoutBrackets brackets(fLabeller, fDesigner);
        if (fLabeller) {
            fLabeller->SetRightMarginMM(l.rightMarginMM());
            fLabeller->SetLeftMarginMM(l.leftMarginMM());
            fLabeller->SetLeftOffsetMu(l.leftOffsetMu());
            fLabeller->SetAdjStripHeightMu(l.StripAdjustMu());
        }
        if (fDesigner)
            fDesigner->SetStripHeightMu(l.stripHeightMu());
        if (fLabeller) {
            fLabeller->SetStripHeightMu(l.stripHeightMu());
            fLabeller->SetStripCount(l.StripCount());
        }
    }
    // Reached when both layouts have succeeded; if one throws, the saved height keeps its former
    // value.
    fSavedStripHeightMu = l.stripHeightMu();
}

void TPanelViewState::UpdateLabellerHeight()
{
    if (!fLabeller || !fPaperSize)
        return;
    fLabeller->BeginUpdate();
    fLabeller->SetRollHeightMM(fPaperSize->HeightMM());
    fLabeller->EndUpdate();
    fSavedPaperSizeMu = fPaperSize->HeightMu();
}

void TPanelViewState::UpdateDesignerStripHeightFromSaved()
{
    // Also keeps zero out of the division below.
    if (fSavedStripHeightMu <= 0)
        return;
    {
        TLayoutBrackets brackets(fLabeller, fDesigner);
        if (fDesigner)
            fDesigner->SetStripHeightMu(fSavedStripHeightMu);
        if (fLabeller) {
            fLabeller->SetStripHeightMu(fSavedStripHeightMu);
            // Counts whole strips and drops the rest: a usable height of 46000 with strips of 9000
            // gives 5.
            fLabeller->SetStripCount(fLabeller->RollClientHeightMu() / fSavedStripHeightMu);
        }
    }
    // Runs after the brackets are closed, because SetPaperSize picks the layout from the strip
    // height that was just set. An unknown roll height clears the paper size.
    if (fLabeller)
        SetPaperSize(ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu()));
}

TStripHeightCheck TPanelViewState::CheckStripHeight(int32_t aProposedStripHeightMu,
                                                    const TDataStreamCollection* DataStreams) const
{
    TStripHeightCheck check;
    // Without a strip designer there is nothing to check, and the empty result counts as valid.
    if (!fLabeller)
        return check;
    const TMaterialType material = fDesigner ? fDesigner->Material() : fLabeller->Material();
    const int32_t minTitleMu = ThermalRollPapers().GetMinHeightForTitle(material);
    const double proposedMM = aProposedStripHeightMu / 1000.0;
    bool warned = false;
    for (int32_t i = 0; i < fLabeller->BuildConfigCount(); ++i) {
        const TDesignerBuildConfig& c = *fLabeller->BuildConfig(i);
        TBuildInfo b;
        b.BuildIndex = i;
        // The device designer's configuration of the build holds its spans
        // (the strip layout reads them there); the strip designer's its splits.
        const TDesignerBuildConfig* spans = fDesigner ? fDesigner->GetBuildConfig(c.BuildIndex()) : nullptr;
        if (!spans)
            spans = &c;
        b.HasTitles = spans->TitleLabelSpan() != titleNone;
        b.HasPorts = spans->PortLabelSpan() != spanNone;
        b.CurrentSplitCount = c.SplitCount();
        // A build with both titles and ports has to fit two kinds of label on the strip, so this
        // is passed on along with the least height a title needs in this material.
        b.MaxSplitCount =
            TDesignerBuildConfig::MaxSplitCount(aProposedStripHeightMu, b.HasPorts && b.HasTitles, minTitleMu);
        b.SplitDiff = b.MaxSplitCount - b.CurrentSplitCount;
        if (DataStreams)
            if (const TBuildDataStream* s = DataStreams->GetItem(c.BuildIndex()))
                b.DataCount = s->DataCount();
        check.Builds.push_back(b);
        const int32_t number = i + 1;
        const QString materialName = MaterialNames[size_t(std::clamp(int(material), 0, 1))].toLower();
        // No line fits at all. The loop goes on, so all builds are reported together, and one
        // build can add both an error and a warning.
        if (b.MaxSplitCount == 0) {
            if (b.HasTitles && b.HasPorts)
                check.Errors << plat::Format("Build %d: Title row on %0.2fmm %s material is not supported", number,
                                             proposedMM, materialName);
            else
                check.Errors << plat::Format("Build %d: %0.2fmm is an invalid setting. Check Title and Material setting",
                                             number, proposedMM);
        }
        // Losing lines matters to the user when the build holds data; without data the difference
        // is still recorded in Builds but no warning is given.
        if (b.SplitDiff < 0 && b.DataCount > 0) {
            // The heading is added once, before the first affected build. Its millimetres come
            // from integer division, so 12700 reads as 12mm here but as 12.70mm in the error
            // texts.
            if (!warned)
                check.Warnings << plat::Format("Changing strip height from %dmm to %dmm reduces the number of "
                                               "available lines and could result in loss of data in the following:",
                                               fLabeller->StripHeightMu() / 1000, aProposedStripHeightMu / 1000);
            warned = true;
            if (b.SplitDiff == -1)
                check.Warnings << plat::Format("Build %d, line %d", number, b.MaxSplitCount + 1);
            else
                check.Warnings << plat::Format("Build %d, lines %d - %d", number, b.MaxSplitCount + 1,
                                               b.CurrentSplitCount);
        }
    }
    return check;
}

bool TPanelViewState::ValidateStripHeight(int32_t aProposedStripHeightMu, const TDataStreamCollection* DataStreams)
{
    // Warnings refuse the height just as errors do. A caller that wants to let the user decide
    // shows the result of CheckStripHeight and then calls SetLabelHeight with checked set.
    const TStripHeightCheck check = CheckStripHeight(aProposedStripHeightMu, DataStreams);
    return check.Errors.isEmpty() && check.Warnings.isEmpty();
}

bool TPanelViewState::SetLabelHeight(const TDataStreamCollection* DataStreams, TQzPaperLayout* aLayout,
                                     int32_t orNewStripHeightMu, bool checked)
{
    // A given layout takes precedence over the height. Missing arguments or a height without a
    // layout throw, whereas a missing strip designer or a refused check returns false.
    if (!aLayout && orNewStripHeightMu <= 0)
        throw plat::Exception(QStringLiteral("Layout or new StripHeightMu must be supplied to SetLabelHeight"));
    if (!fLabeller)
        return false;
    TQzPaperSize* size = ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu());
    TQzPaperLayout* layout = aLayout ? aLayout : size ? size->FindLayoutByHeightMu(orNewStripHeightMu) : nullptr;
    if (!layout)
        throw plat::Exception(
            QStringLiteral("There is no layout for the strip height of %1mu").arg(orNewStripHeightMu));
    const int32_t h = layout->stripHeightMu();
    // Asked before anything changes: a refusal leaves every setting as it was.
    if (!checked && !ValidateStripHeight(h, DataStreams))
        return false;
    fPaperSize = size;
    fPaperLayout = layout;
    // Taken before the setters run, so the split counts handed to AfterSetLabelHeight describe the
    // builds before the change.
    const TBuildInfoArray builds = CheckStripHeight(h, DataStreams).Builds;
    // These brackets stay open to the end of the method. RefreshStripHeightList and
    // AfterSetLabelHeight therefore run before the new layout exists, and an exception from either
    // closes the brackets without a layout. A failing layout reaches the caller in place of the
    // return value.
    TLayoutBrackets brackets(fLabeller, fDesigner);
    fLabeller->SetRightMarginMM(layout->rightMarginMM());
    fLabeller->SetLeftMarginMM(layout->leftMarginMM());
    fLabeller->SetLeftOffsetMu(layout->leftOffsetMu());
    fLabeller->SetAdjStripHeightMu(layout->StripAdjustMu());
    if (fDesigner)
        fDesigner->SetStripHeightMu(h);
    fLabeller->SetStripHeightMu(h);
    if (!highDensity())
        SetSavedStripHeightMu(h);
    fLabeller->SetStripCount(layout->StripCount());
    RefreshStripHeightList();
    if (AfterSetLabelHeight)
        AfterSetLabelHeight(this, builds, layout);
    return true;
}

// ---- device settings ----

void TPanelViewState::UpdateSplitCount(int32_t aSplitCount)
{
    TDesignerBuildConfig* device = fDesigner ? fDesigner->ActiveBuildConfig() : nullptr;
    if (!device)
        return;
    // The strip designer's configuration is changed while the device's update is open, so both
    // hold the same split count by the time that update closes.
    device->BeginUpdate();
    device->SetSplitCount(aSplitCount);
    if (fLabeller)
        if (TDesignerBuildConfig* labels = fLabeller->ActiveBuildConfig())
            labels->SetSplitCount(aSplitCount);
    device->EndUpdate(true);
}

void TPanelViewState::UpdateLabelPosition(TPanelLabelPosition labelPos)
{
    if (!fDesigner)
        return;
    beginDesignBoxUpdate();
    fDesigner->SetLabelPosition(labelPos);
    // With an OnChange handler on the device designer the strips are not laid out from here;
    // without one, this call does it.
    if (!fDesigner->OnChange && fLabeller)
        fLabeller->AutoLayout();
    endDesignBoxUpdate();
}

void TPanelViewState::UpdateLabelFonts()
{
    if (fDesigner)
        fDesigner->UpdateLabelFont(true, -1, -1, -1);
    if (fLabeller)
        fLabeller->UpdateLabelFont(true, -1, -1, -1);
}

void TPanelViewState::UpdateJobInfo(TTemplateSet& TemplateSet)
{
    const TDesignMeasurementSystem system = MeasurementUnitToSystem(fMeasurementUnits);
    // A missing designer leaves its part of the job information as it was.
    if (fDesigner)
        TemplateSet.SetApplication(fDesigner->GetDescription(system));
    if (fLabeller) {
        TemplateSet.SetQzPartNum(fLabeller->PartNumber());
        TemplateSet.SetTemplateName(fLabeller->GetDescription(system));
    }
}

void TPanelViewState::SetMeasurementUnits(TDesignMeasurementUnit a)
{
    fMeasurementUnits = a;
    // The casts give both pointers one type, which a braced list in a range loop needs. This
    // changes the rulers; the fine tune texts read fMeasurementUnits when they are asked for.
    for (TBaseDesigner* d : {static_cast<TBaseDesigner*>(fDesigner), static_cast<TBaseDesigner*>(fLabeller)})
        if (d && d->DesignBox())
            d->DesignBox()->RulerOptions().SetMeasurementSystem(MeasurementUnitToSystem(a));
}

void TPanelViewState::SelectSplitItems(int32_t aBuildNumber, int32_t aListIndex, int32_t aSplitIndex,
                                       const std::vector<TDesignBox*>& aDesignBoxes)
{
    // A negative split index leaves the present selection untouched, rather than clearing it.
    if (aSplitIndex < 0 || !fSelectMatchingSplitItems)
        return;
    // An empty list stands for the design boxes of both designers.
    std::vector<TDesignBox*> boxes = aDesignBoxes;
    if (boxes.empty())
        for (TBaseDesigner* d : {static_cast<TBaseDesigner*>(fDesigner), static_cast<TBaseDesigner*>(fLabeller)})
            if (d && d->DesignBox())
                boxes.push_back(d->DesignBox());
    for (TDesignBox* box : boxes)
        if (box)
            ::SelectSplitItems(*box, aBuildNumber, aListIndex, aSplitIndex);
}

int32_t TPanelViewState::LeftOffsetMu() const { return fLabeller ? fLabeller->LeftOffsetMu() : 0; }

void TPanelViewState::SetLeftOffsetMu(int32_t v)
{
    if (fLabeller)
        fLabeller->SetLeftOffsetMu(v);
}

// ---- zoom ----

int32_t TPanelViewState::ZoomInPercent(int32_t s)
{
    // Lowers the percentage by ten, so 100 gives 90. Values of 20 or less give 20, values above
    // the maximum give the maximum, and the result is never below MinScalePercent.
    int32_t r = s <= 20 ? 20 : s > TDesignBox::MaxScalePercent ? TDesignBox::MaxScalePercent : s - 10;
    return std::max(r, TDesignBox::MinScalePercent);
}

int32_t TPanelViewState::ZoomOutPercent(int32_t s)
{
    // Raises the percentage by ten, stopping at the maximum.
    return s >= TDesignBox::MaxScalePercent ? TDesignBox::MaxScalePercent
                                            : std::min(s + 10, TDesignBox::MaxScalePercent);
}

// ---- fine tune ----

QStringList TPanelViewState::StripAdjustTexts(int32_t aStripHeightMu) const
{
    // Returns a heading and then the value. Any unit other than unitMM is shown in inches at 25400
    // to the inch, so an adjustment of 12700 reads 12.70mm or 0.50in.
    const int32_t adj = fLabeller ? fLabeller->AdjStripHeightMu() : 0;
    if (fMeasurementUnits == unitMM)
        return {plat::Format("Fine Tune for %0.2fmm strip", aStripHeightMu / 1000.0),
                plat::Format("%0.2fmm", adj / 1000.0)};
    return {plat::Format("Fine Tune for %0.2fin strip", aStripHeightMu / 25400.0),
            plat::Format("%0.2fin", adj / 25400.0)};
}

QStringList TPanelViewState::LeftOffsetTexts(int32_t aStripHeightMu) const
{
    if (fMeasurementUnits == unitMM)
        return {plat::Format("Margin adjustment for %0.2fmm strip", aStripHeightMu / 1000.0),
                plat::Format("%0.2fmm", LeftOffsetMu() / 1000.0)};
    // The inch value comes from the strip designer itself and is zero without one, matching
    // LeftOffsetMu.
    return {plat::Format("Margin adjustment for %0.2fin strip", aStripHeightMu / 25400.0),
            plat::Format("%0.2fin", fLabeller ? fLabeller->LeftOffsetIn() : 0.0)};
}
