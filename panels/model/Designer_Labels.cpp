/*
 * Lays the labels of a panel job out on a continuous roll, as strips stacked across the roll
 * height and running along its length. AutoLayout drives a pass: it clears the design box, settles
 * automatic strip sizes, has BuildStripItems create the items through the Add methods, then sets
 * the page up and hands the items to the box. Those methods share a StripRun cursor, which they
 * read for position and most of them advance, so their call order decides where things land.
 * Setters store micrometres and report changes through Changed(). The rest turns the settings into
 * a part number, an identifier, a description and JSON, and reads part numbers and JSON back.
 */
#include "panels/model/Designer_Labels.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxShapes.h"
#include "foundation/PrnRec.h"
#include "foundation/classGraphicUtils.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classRttiJsonSerialise.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "printing/ThermalPrinter.h"

#include <algorithm>
#include <cmath>

// The texts must stand in the order of the enum values, because cutMarkNameList uses the value of
// a mark as the index into them.
QV_ENUM_NAMES(TCutMark, "cmGroup", "cmJobStart", "cmJobEnd", "cmPanel")

namespace {

// Cuts off toward zero instead of rounding: 12.3456 mm becomes 12345, not 12346. The millimetre
// setters compare this result, so a change below one micrometre may count as no change.
int32_t stripTruncMu(double mm)
{
    return static_cast<int32_t>(std::trunc(mm * 1000));
}

// Walks the enum from cmGroup to cmPanel, so equal sets give equal text whatever order the marks
// were added in. Group and panel marks give "cmGroup/cmPanel"; an empty set gives an empty string.
QString cutMarkNameList(TCutMarks marks)
{
    QStringList names;
    for (int m = cmGroup; m <= cmPanel; ++m)
        if (marks.Contains(TCutMark(m)))
            names << TEnumNames<TCutMark>::names[size_t(m)];
    return names.join(QLatin1Char('/'));
}

} // namespace

// The cursor of one layout run.
struct TPanelLabelDesigner::StripRun {
    // Points to the vector of the running layout pass. The items in it belong to that pass until
    // AutoLayout appends them to the design box.
    std::vector<TDesignBoxBaseItem*>* items = nullptr;
    // Where the next item goes, in micrometres: x runs along the roll, y across it.
    int32_t x = 0, y = 0;
    // Index of the current strip counted from the top of the roll, so it starts at the strip
    // offset and not at 0.
    int32_t strip = 0;
    // The x to which the cursor returns when a strip is full; it moves on by a whole row and gap
    // with each new panel.
    int32_t stripStartX = 0;
    int32_t usableStrips = 1;
    int32_t rowWidthMu = 0;
    // Position of the last panel break, kept because fPanelBreaksMu stores distances between
    // breaks and not positions.
    int32_t previousBreakX = 0;
    // H is the full strip height including its adjustment, W the width reserved for a cut mark.
    int32_t H = 0, W = 0;
};

PLAT_DEFINE_CLASS(TPanelLabelDesigner)
void TPanelLabelDesigner::declareProperties(plat::PropertyTable<TPanelLabelDesigner>& p)
{
    using D = TPanelLabelDesigner;
    p.enumeration("Material", &D::Material, &D::SetMaterial, {"matNonAdhesive", "matAdhesive"});
    p.floating("RollHeightMM", &D::RollHeightMM, &D::SetRollHeightMM);
    p.floating("LeftMarginMM", &D::LeftMarginMM, &D::SetLeftMarginMM);
    p.integer("LeftOffsetMu", &D::LeftOffsetMu, &D::SetLeftOffsetMu);
    p.floating("RightMarginMM", &D::RightMarginMM, &D::SetRightMarginMM);
    p.integer("StripCount", &D::StripCount, &D::SetStripCount);
    p.boolean("AutoStripCount", &D::AutoStripCount, &D::SetAutoStripCount);
    // Keep these names in the same order as the TCutMark names above.
    p.setOf("CutMarks", &D::CutMarkBits, &D::SetCutMarkBits, {"cmGroup", "cmJobStart", "cmJobEnd", "cmPanel"});
    p.floating("CutMarkWidthMM", &D::CutMarkWidthMM, &D::SetCutMarkWidthMM);
    p.integer("FeedOutMu", &D::FeedOutMu, &D::SetFeedOutMu);
    p.integer("OffsetStripCount", &D::OffsetStripCount, &D::SetOffsetStripCount);
    p.boolean("ShowStripLines", &D::ShowStripLines, &D::SetShowStripLines);
    p.enumeration("LayoutType", &D::LayoutType, &D::SetLayoutType, {"bestFit", "asDevice"});
}

// Only the roll height comes in as a paper setting. Events of the visual options are off while the
// box is set up, and both ways out switch them on again, so a failing InitDesignBox does not leave
// them muted.
TPanelLabelDesigner::TPanelLabelDesigner(TBasePanelDesigner* aPanelDesigner, TDesignBox* aDesignBox,
                                         int32_t aRollHeightMu, bool AutoBuild)
    : TBaseDesigner(aDesignBox, AutoBuild), fPanelDesigner(aPanelDesigner), fRollHeightMu(aRollHeightMu)
{
    fHorzLines = false;
    TPanelLabelDesigner::SetDefaults();
    fVisualOptions->SetEventsEnabled(false);
    fVisualOptions->OnShowSpacingChange = [this](TDesignerVisualOptions*) { ShowSpacingChanged(); };
    fVisualOptions->OnSpacingSelectableChange = [this](TDesignerVisualOptions*) { SpacingSelectableChanged(); };
    try {
        InitDesignBox();
    } catch (...) {
        fVisualOptions->SetEventsEnabled(true);
        throw;
    }
    fVisualOptions->SetEventsEnabled(true);
}

// Clears the design box, so a box that was passed in must still exist when the designer is
// destroyed.
TPanelLabelDesigner::~TPanelLabelDesigner() { TPanelLabelDesigner::Clear(); }

// The copy shares the panel designer and takes the roll height, but works on its own box with
// automatic building off. Other settings are not carried over and must be set by the caller.
std::unique_ptr<TBaseDesigner> TPanelLabelDesigner::NewScratch(TDesignBox* aBox) const
{
    return std::make_unique<TPanelLabelDesigner>(fPanelDesigner, aBox, fRollHeightMu, false);
}

void TPanelLabelDesigner::SetDefaults()
{
    TBaseDesigner::SetDefaults();
    fOffsetStripCount = 0;
    fMaxDataGroupCount = 0;
    fCutMarks.Clear();
    fCutMarkWidthMu = 350;
    fFeedOutMu = 3000;
    // This reaches beyond the designer: the cut position of the current thermal printer is set
    // whenever defaults are applied, which includes each construction.
    if (ThermalPrinter* printer = PrnRec().ThermPR)
        printer->ThermOptsRef().SetCutPos(30);
}

// ---- setters ----

void TPanelLabelDesigner::SetMaterial(TMaterialType v)
{
    if (v == fMaterial)
        return;
    fMaterial = v;
    // The active configuration gets the material before Changed() is called, so whatever reacts to
    // the change finds both in step.
    if (TDesignerBuildConfig* c = ActiveBuildConfig())
        c->SetMaterial(v);
    Changed();
}

void TPanelLabelDesigner::SetRollHeightMM(double v)
{
    if (const int32_t mu = stripTruncMu(v); mu != fRollHeightMu) {
        fRollHeightMu = mu;
        Changed();
    }
}

void TPanelLabelDesigner::SetLeftMarginMM(double v)
{
    if (const int32_t mu = stripTruncMu(v); mu != fLeftMarginMu) {
        fLeftMarginMu = mu;
        Changed();
    }
}

void TPanelLabelDesigner::SetRightMarginMM(double v)
{
    if (const int32_t mu = stripTruncMu(v); mu != fRightMarginMu) {
        fRightMarginMu = mu;
        Changed();
    }
}

void TPanelLabelDesigner::SetCutMarkWidthMM(double v)
{
    if (const int32_t mu = stripTruncMu(v); mu != fCutMarkWidthMu) {
        fCutMarkWidthMu = mu;
        Changed();
    }
}

void TPanelLabelDesigner::SetStripCount(int32_t v)
{
    if (v == fStripCount)
        return;
    fStripCount = v;
    Changed();
}

void TPanelLabelDesigner::SetCutMarks(TCutMarks v)
{
    if (v == fCutMarks)
        return;
    fCutMarks = v;
    Changed();
}

// Caps the offset so that at least one strip remains below it: with 4 strips a value of 6 becomes
// 3. No layout is requested here, so the new offset shows with the next one.
void TPanelLabelDesigner::SetOffsetStripCount(int32_t Value) { fOffsetStripCount = std::min(Value, fStripCount - 1); }

void TPanelLabelDesigner::SetShowStripLines(bool v)
{
    if (v == fShowStripLines)
        return;
    fShowStripLines = v;
    // Strip lines are grid and guides of the box, not laid out items, so switching their
    // visibility needs no new layout.
    if (fDesignBox) {
        fDesignBox->GridOptions().SetVisible(v);
        fDesignBox->Guides().SetVisible(v);
    }
}

void TPanelLabelDesigner::SetAutoStripCount(bool v)
{
    if (v == fAutoStripCount)
        return;
    // The flag has to change first, because CalculateAutoStrips reads it to choose between
    // computing the sizes and restoring those of the user.
    fAutoStripCount = v;
    {
        TDesignerUpdate update(*this);
        CalculateAutoStrips(fPanelDesigner ? fPanelDesigner->UserRowsPerPanel() : 1);
    }
    Changed();
}

// ---- paper ----

int32_t TPanelLabelDesigner::ActualStripHeightMu() const
{
    // Without a build configuration only the adjustment counts, so the result may be 0;
    // InitDesignBox checks for that before it sets the grid size.
    return fBuildConfigs.empty() ? AdjStripHeightMu() : TBaseDesigner::StripHeightMu() + AdjStripHeightMu();
}

int32_t TPanelLabelDesigner::GetStripHeightMu(int32_t aRowCount, bool aHighDensity) const
{
    if (!aHighDensity)
        return TBaseDesigner::StripHeightMu();
    // Shares 96000 between the rows and keeps the result from 4000 to 25000: 5 rows give 19200, 2
    // rows give 25000 instead of 48000, and 30 rows give 4000 instead of 3200. A row count below 1
    // is taken as 1, which avoids a division by zero.
    return std::clamp(96000 / std::max(1, aRowCount), 4000, 25000);
}

void TPanelLabelDesigner::SaveUserPaperSettings()
{
    // Without a real strip count and height there is nothing worth keeping, so the flag set at the
    // end stays false and no restore will happen from this call.
    if (fStripCount <= 0 || TBaseDesigner::StripHeightMu() <= 0)
        return;
    fUserMaterial = fMaterial;
    fUserRollHeightMu = fRollHeightMu;
    fUserLeftMarginMu = fLeftMarginMu;
    fUserRightMarginMu = fRightMarginMu;
    fUserStripCount = fStripCount;
    fUserStripHeightMu = TBaseDesigner::StripHeightMu();
    fUserLeftOffsetMu = fLeftOffsetMu;
    // Marks that a set of user values is held. CalculateAutoStrips tests it to save just once and
    // to restore just once.
    fSaveHighDensity = true;
}

void TPanelLabelDesigner::RestoreUserPaperSettings()
{
    TDesignerUpdate update(*this);
    fMaterial = fUserMaterial;
    fRollHeightMu = fUserRollHeightMu;
    fLeftMarginMu = fUserLeftMarginMu;
    fRightMarginMu = fUserRightMarginMu;
    SetLeftOffsetMu(fUserLeftOffsetMu);
    SetStripCount(fUserStripCount);
    SetStripHeightMu(fUserStripHeightMu);
    // With the flag cleared, later calls of CalculateAutoStrips with automatic strips off leave
    // the settings alone.
    fSaveHighDensity = false;
}

// Runs in every layout pass as well as from SetAutoStripCount, so it must be repeatable. With
// automatic strips off it puts the user's values back if they are held; with them on it overwrites
// roll, margins, material, strip count and height.
void TPanelLabelDesigner::CalculateAutoStrips(int32_t aRowsPerPanel)
{
    if (!fAutoStripCount) {
        if (fSaveHighDensity)
            RestoreUserPaperSettings();
        return;
    }
    // Save before the first overwrite only. A second save would store the automatic values in
    // place of the user's.
    if (!fSaveHighDensity)
        SaveUserPaperSettings();
    const int32_t rows = std::max(1, aRowsPerPanel);
    TDesignerUpdate update(*this);
    fRollHeightMu = 100000;
    fLeftMarginMu = 2000;
    fRightMarginMu = 2000;
    fStripCount = rows;
    fMaterial = matAdhesive;
    // The integer division by 1000 and the multiplication after it drop the height to whole
    // millimetres. With a client height of 96000 and 5 rows, 19200 becomes 19000; with 2 rows,
    // 48000 is capped at 25000.
    int32_t height = std::min(RollClientHeightMu() / rows / 1000 * 1000, 25000);
    if (height < MinSplitHeightMu) {
        const int32_t before = std::max(1, TBaseDesigner::StripHeightMu());
        height = MinSplitHeightMu;
        fStripCount = RollClientHeightMu() / before;
    }
    SetStripHeightMu(height);
}

void TPanelLabelDesigner::ReadPaperSettings(const IThermalPaperLayout& aPaperLayout)
{
    TDesignerUpdate update(*this);
    SetRightMarginMM(aPaperLayout.rightMarginMu() / 1000.0);
    SetLeftMarginMM(aPaperLayout.leftMarginMu() / 1000.0);
    SetLeftOffsetMu(aPaperLayout.leftOffsetMu());
    SetStripCount(aPaperLayout.StripCount());
    TBaseDesigner::ReadPaperSettings(aPaperLayout);
}

void TPanelLabelDesigner::SetGroupLengths(const std::vector<TListLengths>& aBuildDataLengths)
{
    fBuildDataLengths = aBuildDataLengths;
    fBuildMaxDataLen.assign(aBuildDataLengths.size(), 0);
    fMaxDataGroupCount = 0;
    // The longer of the two lengths stands for its group and is rounded up before it is added, so
    // part units are not pooled between groups. Lengths 3 and 5, then 4 and 2, give 5 + 4 = 9.
    for (size_t i = 0; i < aBuildDataLengths.size(); ++i) {
        fBuildMaxDataLen[i] = std::max(aBuildDataLengths[i][0], aBuildDataLengths[i][1]);
        fMaxDataGroupCount += int32_t(std::ceil(fBuildMaxDataLen[i]));
    }
}

// Despite the name this returns the highest offset type among the build configurations, and
// nextPort when there are none.
TPanelOffsetType TPanelLabelDesigner::getMinOffsetType() const
{
    TPanelOffsetType highest = nextPort;
    for (const auto& c : fBuildConfigs)
        highest = std::max(highest, c->OffsetType());
    return highest;
}

// ---- part number, fingerprint, description ----

QString TPanelLabelDesigner::PartNumber() const
{
    // Builds the order code from prefix, material code, strip height and roll height, both heights
    // cut to whole millimetres. A 12.7 mm strip on a 100 mm roll ends in "-12/100TW", and a 50 mm
    // roll gives "/50X2TW". Heights below 10 get a leading zero, to keep two digits.
    const bool terminal = fPanelDesigner && fPanelDesigner->PanelType() == pnlTerminalBlock;
    // "00" stands for automatic strips; ReadPartNumber takes a strip height of 0 as the sign to
    // switch them on.
    QString strip = QStringLiteral("00");
    if (!fAutoStripCount) {
        const int32_t mm = int32_t(std::trunc(TBaseDesigner::StripHeightMM()));
        strip = (mm < 10 ? QStringLiteral("0") : QString()) + QString::number(mm);
    }
    return plat::Format(QStringLiteral("%s%s-%s/%d%s%s%s"), terminal ? QStringLiteral("TB/") : QStringLiteral("PP/"),
                        MaterialCodes[size_t(fMaterial)], strip, int(std::trunc(RollHeightMM())),
                        fRollHeightMu == 50000 ? QStringLiteral("X2") : QString(), QStringLiteral("T"),
                        QStringLiteral("W"));
}

// On an unreadable number it returns false and leaves the three output values untouched. On
// success only the automatic strip setting is applied here; material and both heights go back to
// the caller, who has to apply them.
bool TPanelLabelDesigner::ReadPartNumber(const QString& aPartNumber, QString& aMaterialCode, int32_t& aStripHeightMu,
                                         int32_t& aRollHeightMu)
{
    TPanelOrderCode code;
    if (!code.ReadFromPartNumber(aPartNumber))
        return false;
    aMaterialCode = code.MaterialCode();
    aStripHeightMu = code.StripHeightMu();
    aRollHeightMu = code.RollHeightMu();
    SetAutoStripCount(code.StripHeightMu() == 0);
    return true;
}

// Joins the settings that tell one layout from another. A 100000 roll with margins of 2000, 4
// strips of 20000 in 2 splits, no lines and group marks gives
// "L100000-2000-2000-4-2-10000-0-0-cmGroup". Only the first build configuration supplies the
// splits; without one they read 1 and 0.
QString TPanelLabelDesigner::GetUniqueID() const
{
    int32_t splits = 1, splitHeight = 0;
    if (!fBuildConfigs.empty()) {
        splits = std::max(1, fBuildConfigs.front()->SplitCount());
        splitHeight = TBaseDesigner::StripHeightMu() / splits;
    }
    return plat::Format(QStringLiteral("L%d-%d-%d-%d-%d-%d-%d-%d-%s"), fRollHeightMu, fLeftMarginMu, fRightMarginMu,
                        fStripCount, splits, splitHeight, GroupVertLines() ? 1 : 0, PortVertLines() ? 1 : 0,
                        cutMarkNameList(fCutMarks));
}

QString TPanelLabelDesigner::GetDescription(TDesignMeasurementSystem MeasurementSystem) const
{
    const QString& material = MaterialNames[size_t(fMaterial)];
    if (MeasurementSystem == TDesignMeasurementSystem::dbImperial)
        return plat::Format(QStringLiteral("%s Roll %0.0fin x %0.0fin"), material, RollHeightIn(), PageWidthIn());
    // The metric text cuts the sizes with integer division, so 99900 shows as 99mm, while the
    // imperial text rounds to the nearest inch.
    return plat::Format(QStringLiteral("%s Roll %dmm x %dmm"), material, fRollHeightMu / 1000, fPageWidthMu / 1000);
}

// ---- document ----

plat::JsonObject TPanelLabelDesigner::toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem)
{
    plat::JsonObject json = TBaseDesigner::toJsonObject(aCurrentBuildOnly, MeasurementSystem);
    json.add(QStringLiteral("orderCode"), PartNumber());
    // ReadJsonExtras looks for this key first and then insists on Material and the six User
    // values, so the whole group must be written together, even when no user values are held.
    json.add(QStringLiteral("SaveHighDensity"), fSaveHighDensity);
    json.add(QStringLiteral("Material"), int(fMaterial));
    json.add(QStringLiteral("UserRollHeightMu"), fUserRollHeightMu);
    json.add(QStringLiteral("UserLeftMarginMu"), fUserLeftMarginMu);
    json.add(QStringLiteral("UserLeftOffsetMu"), fUserLeftOffsetMu);
    json.add(QStringLiteral("UserRightMarginMu"), fUserRightMarginMu);
    json.add(QStringLiteral("UserStripCount"), fUserStripCount);
    json.add(QStringLiteral("UserStripHeightMu"), fUserStripHeightMu);
    return json;
}

void TPanelLabelDesigner::ReadJsonExtras(const plat::JsonObject& aJson)
{
    TBaseDesigner::ReadJsonExtras(aJson);
    // A document without this key is accepted and leaves the kept settings as they are.
    const plat::JsonValue* saved = aJson.find(QStringLiteral("SaveHighDensity"));
    if (!saved)
        return;
    // The block is whole or not taken: a kept setting missing would come
    // back as 0 when automatic strips are switched off.
    const QStringList keys{QStringLiteral("UserRollHeightMu"), QStringLiteral("UserLeftMarginMu"),
                           QStringLiteral("UserLeftOffsetMu"), QStringLiteral("UserRightMarginMu"),
                           QStringLiteral("UserStripCount"),   QStringLiteral("UserStripHeightMu")};
    // Filled in the order of the keys above and read by position below, so the keys and the
    // assignments must change together.
    std::array<int32_t, 6> values{};
    // The default of -1 lies outside the enum range, so a missing material fails the check on the
    // next line.
    const int32_t material = aJson.getInt(QStringLiteral("Material"), -1);
    bool whole = saved->isBool() && material >= matNonAdhesive && material <= matAdhesive;
    for (int i = 0; whole && i < keys.size(); ++i) {
        const plat::JsonValue* v = aJson.find(keys[i]);
        // Asking with two different defaults shows whether the default was used: a value that
        // converts gives the same number twice, while one that does not gives -1 and 0.
        whole = v && v->isNumber() && v->toInt(-1) == v->toInt(0);
        if (whole)
            values[size_t(i)] = v->toInt();
    }
    if (!whole)
        throw EDesignerException(QStringLiteral("Invalid designer job. Incomplete high density settings."));
    // Nothing above has touched these members, so a rejected block leaves them unchanged, although
    // the base class has already read its part.
    fSaveHighDensity = saved->toBool();
    fMaterial = TMaterialType(material);
    fUserRollHeightMu = values[0];
    fUserLeftMarginMu = values[1];
    fUserLeftOffsetMu = values[2];
    fUserRightMarginMu = values[3];
    fUserStripCount = values[4];
    fUserStripHeightMu = values[5];
}

// ---- design box ----

void TPanelLabelDesigner::InitDesignBox()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    fDesignBox->SetPageColor(0xFFFFFF);
    // The roll lies on its side on the page: its height is the page height and its length the page
    // width. That is why the left and right margins become the top and bottom offsets of the grid.
    fDesignBox->SetPageHeightMM(int32_t(std::trunc(RollHeightMM())));
    fDesignBox->SetPageWidthMM(int32_t(std::trunc(PageWidthMM())));
    TDesignBoxGridOptions& grid = fDesignBox->GridOptions();
    grid.SetOffsetTopMM(LeftMarginMM());
    grid.SetOffsetBottomMM(RightMarginMM());
    grid.SetOffsetLeftMM(0);
    // A strip height of 0 occurs when there is no build configuration and no adjustment; the grid
    // then keeps the size it had.
    if (ActualStripHeightMu() > 0)
        grid.SetSizeMm(ActualStripHeightMu() / 1000.0);
    grid.SetLineStyle(fMaterial == matNonAdhesive ? TPenStyle::psDot : TPenStyle::psSolid);
    grid.SetStyle(TDesignBoxGridStyle::dbgsHorz);
    grid.SetOnTop(true);
    grid.SetVisible(fShowStripLines);
}

void TPanelLabelDesigner::Clear()
{
    if (!fDesignBox)
        return;
    // All at once: removing tens of thousands of items one by one searches
    // the list for each.
    fDesignBox->Items().ClearItems();
    fDesignBox->Guides().Clear();
}

// Orders the items as they are read: strip by strip, then from left to right. Items are compared
// by band rather than by exact height, so small differences in y within a band do not break up a
// row.
void TPanelLabelDesigner::SortItems()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    const TDesignerBuildConfig* c = ActiveBuildConfig();
    // The lower limit of 1 keeps the band usable as a divisor when there is no configuration or
    // its label height is 0.
    const int32_t band = std::max(1, c ? c->LabelHeightMu() : 1);
    const int32_t offset = fLeftMarginMu;
    std::vector<TDesignBoxBaseItem*> items = fDesignBox->Items().asArray();
    std::stable_sort(items.begin(), items.end(), [&](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) {
        const TPoint pa = a->muPos(), pb = b->muPos();
        // With a margin of 2000 and a band of 10000, y from 2000 to 11999 falls in band 0 and
        // 12000 starts band 1. Division cuts toward zero, so an item at y 0, inside the margin,
        // also counts as band 0.
        const int32_t ba = (pa.y - offset) / band, bb = (pb.y - offset) / band;
        if (ba != bb)
            return ba < bb;
        return pa.x != pb.x ? pa.x < pb.x : pa.y < pb.y;
    });
    // The same pointers are appended again right after, so this depends on Empty() leaving the
    // items themselves alive.
    fDesignBox->Items().Empty();
    for (TDesignBoxBaseItem* i : items)
        fDesignBox->Items().Append(i);
}

void TPanelLabelDesigner::SortDesignItemsByClassAndPos()
{
    if (!fDesignBox)
        return;
    std::vector<TDesignBoxBaseItem*> items = fDesignBox->Items().asArray();
    // Spacers first; label items by top, then left; any other pair is equal.
    const auto rank = [](const TDesignBoxBaseItem* i) { return dynamic_cast<const TBaseLabelSpacer*>(i) ? 0 : 1; };
    std::stable_sort(items.begin(), items.end(), [&](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (dynamic_cast<const TBaseLabelItem*>(a) && dynamic_cast<const TBaseLabelItem*>(b)) {
            const TPoint pa = a->muPos(), pb = b->muPos();
            return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
        }
        return false;
    });
    fDesignBox->Items().Empty();
    for (TDesignBoxBaseItem* i : items)
        fDesignBox->Items().Append(i);
}

// Chooses one edge so that a boundary is drawn once. For labels neither above nor below, each
// split but the first draws its top edge, so 3 splits give 2 lines. The set replaces the old one,
// so switching split edges off also removes lines drawn earlier.
void TPanelLabelDesigner::UpdateFieldEdges(TLabelFieldItem& item, TPanelLabelPosition labelPosition,
                                           int32_t splitCount) const
{
    TDesignEdges edges;
    if (fVisualOptions->ShowSplitEdges()) {
        if (labelPosition == lpAbove)
            edges.Include(TDesignEdge::deBottom);
        else if (labelPosition == lpBelow)
            edges.Include(TDesignEdge::deTop);
        else if (splitCount > 1 && item.SplitIndex() > 0)
            edges.Include(TDesignEdge::deTop);
    }
    item.SetDrawEdges(edges);
}

// Refreshes the edges of fields already in the box without a new layout. A field whose
// configuration is not found counts as having one split.
void TPanelLabelDesigner::UpdateFieldItemPositions()
{
    if (!fDesignBox || !fPanelDesigner)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    for (TDesignBoxBaseItem* i : fDesignBox->Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i)) {
            const TDesignerBuildConfig* c = GetBuildConfig(f->BuildIndex());
            UpdateFieldEdges(*f, fPanelDesigner->GetAbsoluteLabelPosition(f->PanelRowNumber(), f->BuildIndex()),
                             c ? c->SplitCount() : 1);
            f->Invalidate();
        }
}

void TPanelLabelDesigner::ShowSpacingChanged()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    // Hidden spacers are passed over, such as the margins of a page without width.
    for (TDesignBoxBaseItem* i : fDesignBox->Items())
        if (auto* s = dynamic_cast<TBaseLabelSpacer*>(i); s && s->Visible())
            s->SetShowBackground(fVisualOptions->ShowSpacing());
}

void TPanelLabelDesigner::SpacingSelectableChanged()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    for (TDesignBoxBaseItem* i : fDesignBox->Items())
        if (dynamic_cast<TBaseLabelSpacer*>(i) || dynamic_cast<TLabelBaseCutMark*>(i)) {
            // Works on a copy of the current options and changes one flag, so whatever else was
            // set on the item stays.
            TItemOptions o = i->Options();
            if (fVisualOptions->SelectSpacing())
                o.Include(TItemOption::canSelect);
            else
                o.Exclude(TItemOption::canSelect);
            i->SetOptions(o);
        }
}

// ---- layout ----

void TPanelLabelDesigner::AutoLayout()
{
    TBaseDesigner::AutoLayout();
    // A layout runs only in automatic state, outside update scopes and with a box. The dsDesigning
    // state set below also turns away calls made from within a pass. A call during an update is
    // remembered for the loop further down.
    if (fStatus != dsAuto || fLayoutUpdateCount > 0 || fUpdateCount > 0 || !fDesignBox) {
        if (fUpdateCount > 0)
            fRequestedUpdate = true;
        return;
    }
    ClampSettings();
    if (BeforeLayout)
        BeforeLayout(this);
    bool again = false;
    // Repeats the pass if another layout was requested while it ran, since the items just built
    // may rest on outdated settings.
    do {
        {
            TDesignUpdateBracket bracket(*fDesignBox);
            fStatus = dsDesigning;
            // Items gather here first, so the box receives either a complete layout or none.
            std::vector<TDesignBoxBaseItem*> items;
            try {
                Clear();
                // Strip count and height have to be settled before the items are built from them.
                CalculateAutoStrips(fPanelDesigner ? fPanelDesigner->UserRowsPerPanel() : 1);
                BuildStripItems(items);
                // Has to follow BuildStripItems, which works out the page width that is set here.
                InitDesignBox();
            } catch (...) {
                // None of these items has reached the box yet, so they are deleted here. The box
                // was cleared before and stays empty.
                for (TDesignBoxBaseItem* i : items)
                    delete i;
                // Without going back to dsAuto, every later layout would be turned away at the
                // top.
                fStatus = dsAuto;
                throw;
            }
            for (TDesignBoxBaseItem* i : items)
                fDesignBox->Items().Append(i);
            fStatus = dsAuto;
        }
        // Read and cleared after the update bracket has closed, so a request raised while it
        // closes is still seen.
        again = fRequestedUpdate;
        fRequestedUpdate = false;
    } while (again);
    if (AfterLayout)
        AfterLayout(this);
}

// Common last step for a new item: bounds, selection style and entry in the list of the run. Once
// it is in the list, AutoLayout deletes it if a later step throws, so a new item should get here
// early. The cursor is not moved.
template <class T>
T* TPanelLabelDesigner::place(StripRun& r, T* item, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (fDesignBox)
        item->SetSelectionStyle(fDesignBox->SelectionStyle());
    item->SetMuBounds(left, top, width, height);
    r.items->push_back(item);
    return item;
}

// Stacks one field per visible split over the label. With a split height of 5000 and a label at y
// 2000, the fields start at 2000, 7000 and 12000. The fields copy their numbers and position from
// the label, so it must be placed and filled in first.
void TPanelLabelDesigner::AddFieldItems(StripRun& r, TLabelItem& label, TDesignerBuildConfig& config,
                                        TPanelLabelPosition labelPosition)
{
    const int32_t splits = config.VisibleSplitCount();
    // Without a split height each field takes the full label height.
    const int32_t h = config.ActualSplitHeightMu() > 0 ? config.ActualSplitHeightMu() : label.HeightMu();
    for (int32_t s = 0; s < splits; ++s) {
        auto* f = new TLabelFieldItem(fDesignBox);
        f->SetSplitIndex(s);
        f->SetBuildNumber(label.GetBuildNumber());
        f->SetLabelNumber(label.GetLabelNumber());
        f->SetListIndex(label.GetListIndex());
        f->SetPanelRowNumber(label.GetPanelRowNumber());
        f->SetOptions({TItemOption::canSelect, TItemOption::canEdit});
        place(r, f, label.muPos().x, label.muPos().y + s * h, label.WidthMu(), h);
        // Colours follow the split and repeat after 8. Where ports and titles are both shown, port
        // fields, which have list index 0, all take entry 1, which sets them apart from titles
        // starting at entry 0.
        const int32_t entry = config.PortsAndTitles() == ptPortsAndTitles && f->ListIndex() == 0 ? 1 : s % 8;
        f->SelectionStyle().SetColor(PanelSplitColour(entry));
        f->SelectionStyle().InactiveColor = TGraphicUtils::adjustLuminance(PanelSplitColour(entry), 1.2);
        f->SetText(QString());
        f->SetCaptionVisible(true);
        f->SetUseBuildColours(fUseBuildColours);
        UpdateFieldEdges(*f, labelPosition, config.SplitCount());
        // The configuration may hold fewer fonts than there are splits; further fields keep the
        // font they were created with.
        if (s < config.FontCount())
            f->SetFont(config.GetFont(s));
        // The handler works on copies, and these are written back only if it returns true, so on
        // false its changes to them are dropped.
        if (OnGetSplitData) {
            QString text = f->GetText(), data = f->DataString();
            TDesignFont font(f->Font());
            TAlignment alignment = f->Alignment();
            TTextLayout layout = f->Layout();
            void* object = f->DataObject();
            if (OnGetSplitData(this, f, layout, alignment, font, object, data, text)) {
                f->SetText(text);
                f->SetDataString(data);
                f->SetDataObject(object);
                f->SetFont(font);
                f->SetAlignment(alignment);
                f->SetLayout(layout);
                f->SetTextAutoSize(TDesignTextAutoSize::tasNone);
                // White text gets a black background so that it stays readable on the white label.
                if (f->Font().Color() == clWhite)
                    f->Brush().SetColor(clBlack);
                // Stores the font in the configuration, from where the same split of the next
                // label starts out, as far as the font count covers it.
                config.SetFont(s, font);
            }
        }
        f->SetVisible(true);
    }
}

TLabelItem* TPanelLabelDesigner::AddPortLabel(StripRun& r, TDesignerBuildConfig& config, int32_t portIndex,
                                              TPanelItemInfo& port)
{
    if (portIndex < 0)
        throw plat::Exception(QStringLiteral("Invalid port index (%1)").arg(portIndex));
    auto* label = new TLabelItem(fDesignBox);
    // A title takes the first label height of the strip, so with titles in use the port label
    // moves down by one.
    const int32_t top = r.y + (config.TitleLabelSpan() != titleNone ? config.LabelHeightMu() : 0);
    place(r, label, r.x, top, port.WidthMu(), config.LabelHeightMu());
    // The label itself offers no options; selecting and editing go to the fields laid over it.
    label->SetOptions({});
    label->SetVisible(true);
    label->SetMaterial(fPanelDesigner->Material());
    label->SetListIndex(0);
    label->SetSplitDown(config.VisibleSplitCount());
    label->SetOutlineStyle(TPenStyle::psClear);
    label->SetLabelNumber(port.LabelNumber());
    label->SetLabelIndex(port.LabelIndex());
    label->SetBuildNumber(port.BuildNumber());
    label->SetPanelRowNumber(port.RowNumber());
    label->SetLabelColor(0xFFFFFF);
    AddFieldItems(r, *label, config, fPanelDesigner->GetAbsoluteLabelPosition(port.RowNumber(), port.BuildIndex()));
    // Moves past the label only; the caller adds the divider that follows.
    r.x += port.WidthMu();
    return label;
}

// Title texts repeat after n entries while the numbers go on. With 4 titles, index 6 uses entry 2;
// if that entry has number 3, the label gets 4 * 1 + 3 = 7 and the label index 6. Without an entry
// the number comes from the position, with the same result.
TLabelItem* TPanelLabelDesigner::AddTitleLabel(StripRun& r, TDesignerBuildConfig& config, int32_t titleIndex,
                                               int32_t titleWidthMu, TPanelLabelPosition labelPosition)
{
    const int32_t n = std::max(1, config.TitleCount());
    const TPanelItemInfo* info = fPanelDesigner->GetTitle(config.BuildIndex(), titleIndex % n);
    auto* label = new TTitleLabelitem(fDesignBox);
    // A width set on the title itself wins over the general one from the caller.
    const int32_t width = info && info->WidthMu() > 0 ? info->WidthMu() : titleWidthMu;
    place(r, label, r.x, r.y, width, config.LabelHeightMu());
    label->SetOptions({});
    label->SetVisible(true);
    label->SetMaterial(fPanelDesigner->Material());
    label->SetListIndex(1);
    label->SetSplitDown(config.VisibleSplitCount());
    const int32_t number = n * (titleIndex / n) + (info ? info->LabelNumber() : titleIndex % n + 1);
    label->SetLabelNumber(number);
    label->SetLabelIndex(number - 1);
    label->SetBuildNumber(config.BuildNumber());
    label->SetPanelRowNumber(info ? info->RowNumber() : 1);
    label->SetLabelColor(0xFFFFFF);
    AddFieldItems(r, *label, config, labelPosition);
    ++fTitleIndex;
    r.x += width;
    return label;
}

// Fills the space between two port labels. Where ports and titles share the strip, it starts below
// the title and takes half the nominal strip height, so it stays beside the ports.
void TPanelLabelDesigner::AddPortDivider(StripRun& r, TDesignerBuildConfig& config, int32_t spacingMu)
{
    const bool both = config.HasPortsAndTitles();
    const int32_t nominal = TBaseDesigner::StripHeightMu();
    auto* d = new TLabelDivider(fDesignBox);
    place(r, d, r.x, r.y + (both ? config.LabelHeightMu() : 0), spacingMu, both ? nominal / 2 : nominal);
    d->SetOptions({});
    d->SetBuildIndex(config.BuildIndex());
    // Narrow gaps get no background: a spacing of 1500 stays plain even with spacing shown.
    d->SetShowBackground(fVisualOptions->ShowSpacing() && spacingMu >= 2000);
    const bool line = (PortVertLines() && config.HasPortLabels()) || fPanelDesigner->PanelSpec().HighDensity;
    d->LineOptions().SetLineType(line ? ltVertLine : ltNone);
    d->SetVisible(true);
    r.x += spacingMu;
}

// The gap becomes the width of the divider and is added to x, so it decides where the next group
// starts. The last group of a strip has a double line on high density panels and none otherwise;
// inner groups have a single line when group lines are on or the panel is high density.
void TPanelLabelDesigner::AddGroupDivider(StripRun& r, TDesignerBuildConfig& config, int32_t gapMu, bool last,
                                          TPanelLabelPosition labelPosition)
{
    const bool highDensity = fPanelDesigner->PanelSpec().HighDensity;
    int32_t top = r.y, height = r.H;
    if (!last && config.TitleLabelSpan() == titlePerRow) {
        height = config.LabelHeightMu();
        if (labelPosition == lpAbove)
            top += config.LabelHeightMu();
    }
    auto* d = new TLabelGroupDivider(fDesignBox);
    place(r, d, r.x, top, gapMu, height);
    d->SetShowBackground(fVisualOptions->ShowSpacing());
    d->LineOptions().SetStyle(TPenStyle::psSolid);
    TPanelLabelLineType type = ltNone;
    if (last)
        type = highDensity ? ltVertTramLines : ltNone;
    else if (GroupVertLines() || highDensity)
        type = ltVertLine;
    d->LineOptions().SetLineType(type);
    d->LineOptions().SetLineWidthMu(GroupDividerLineMu);
    d->SetVisible(true);
    r.x += gapMu;
}

void TPanelLabelDesigner::AddStripStartDivider(StripRun& r)
{
    auto* d = new TLabelGroupDivider(fDesignBox);
    place(r, d, r.x, r.y, r.W, r.H);
    d->LineOptions().SetLineType(ltVertLineRight);
    d->LineOptions().SetStyle(TPenStyle::psSolid);
    d->LineOptions().SetLineWidthMu(GroupDividerLineMu);
    d->SetShowBackground(fVisualOptions->ShowSpacing());
    d->SetVisible(true);
    r.x += r.W;
}

// Takes its position from the arguments and leaves the cursor alone, because the dividers are
// drawn after all labels are placed.
void TPanelLabelDesigner::AddStripDivider(StripRun& r, int32_t left, int32_t top, int32_t width)
{
    auto* d = new TDesignBoxItemDivider(fDesignBox);
    place(r, d, left, top, width, StripDividerMu);
    d->SetOrientation(TDesignOrientation::doHorz);
    d->SetDividerWidthMM(StripDividerMu / 1000.0);
    d->SetColour(clBlack);
    d->SetVisible(true);
}

// Leaves the cursor alone, so marks may lie over gaps and labels without shifting them. The caller
// creates the mark, which picks its kind. A mark with a clear pen style is still placed but shows
// no line.
TLabelBaseCutMark* TPanelLabelDesigner::AddCutMark(StripRun& r, TLabelBaseCutMark* mark, int32_t left, int32_t top,
                                                   int32_t width, int32_t height, TAlignment align)
{
    place(r, mark, left, top, width, height);
    mark->SetActiveCutMarks(fCutMarks);
    mark->SetCutMarkLineWidthMM(float(CutMarkWidthMM()));
    mark->SetCutMarkAlign(align);
    mark->LineOptions().SetLineType(mark->CutMarkPenStyle() == cpsClear ? ltNone : ltVertLine);
    return mark;
}

// Moves the cursor to the first strip of the next panel and records the break in the middle of the
// gap. With a start of 0, a row of 400000 and a gap of 20000, the new panel starts at 420000 and
// the break lies at 410000.
void TPanelLabelDesigner::StartNewPanel(StripRun& r)
{
    r.strip = fOffsetStripCount;
    r.stripStartX += r.rowWidthMu + PanelGapMu;
    r.x = r.stripStartX;
    r.y = r.H * r.strip + fLeftMarginMu;
    const int32_t breakX = r.x - PanelGapMu / 2;
    if (fVisualOptions->ShowPageBreaks()) {
        auto* b = new TPanelBreak(fDesignBox);
        place(r, b, r.stripStartX - PanelGapMu, 0, PanelGapMu, fRollHeightMu);
        // The count is raised only at the end, so this is the number of the panel that has just
        // ended: the first break shows 1.
        b->SetPageNumber(fPanelCount + 1);
        b->SetOptions({});
    }
    if (fDesignBox && fCutMarks.Contains(cmPanel))
        AddCutMark(r, new TLabelPanelCutMark(fDesignBox), breakX - r.W / 2, r.y, r.W, r.H * r.usableStrips,
                   TAlignment::taCenter);
    // Stores the distance from the previous break. In the example above that is 410000 for the
    // first panel, measured from 0, and 420000 for the second.
    fPanelBreaksMu.push_back(breakX - r.previousBreakX);
    r.previousBreakX = breakX;
    ++fPanelCount;
}

// Device layout takes the rows of the panel whatever the roll holds. Best fit rounds down to whole
// panels: 7 strips with 3 rows give 6, so no panel is begun that cannot be finished. With fewer
// strips than rows, all of them are used.
int32_t TPanelLabelDesigner::UsableStrips(int32_t netStrips, int32_t rowsPerPanel, TDeviceLayoutType layoutType)
{
    int32_t usable = netStrips;
    if (layoutType == asDevice)
        usable = rowsPerPanel;
    else if (rowsPerPanel > 0 && rowsPerPanel < usable)
        usable = usable / rowsPerPanel * rowsPerPanel;
    // Both divide later: a roll of no usable strip still lays one.
    return std::max(1, usable);
}

// Best fit spreads the groups over the usable strips, never with more per strip than the device
// has in a row. 48 ports in groups of 6 on 4 strips need 2 groups each.
int32_t TPanelLabelDesigner::GroupsPerStrip(int32_t portCount, int32_t portsPerGroup, int32_t groupsPerRow,
                                            int32_t usableStrips, TDeviceLayoutType layoutType)
{
    int32_t groups = groupsPerRow;
    if (layoutType == bestFit) {
        const double needed = std::ceil(double(portCount) / std::max(1, portsPerGroup) / std::max(1, usableStrips));
        groups = int32_t(std::min<double>(needed, groupsPerRow));
        // Keeps the count odd or even like the device row. 24 ports in groups of 6 on 4 strips
        // need 1 group, which becomes 2 if the row has 4. As the count was below the row and
        // differed in parity, adding 1 cannot exceed it.
        if (groups < groupsPerRow && groups % 2 != groupsPerRow % 2)
            ++groups;
    }
    return std::max(1, groups);
}

// Picks a width that repeats cleanly. A job no wider than the target is repeated whole; a longer
// one is cut at group pitch, or at port pitch when the width per group exceeds the target.
TPanelLabelDesigner::TSliceWidths TPanelLabelDesigner::CalcSliceWidth(int32_t rowWidthMu, int32_t panelCount,
                                                                     int32_t groupsPerRow, int32_t portPitchMu,
                                                                     int32_t groupPitchMu, bool hasPanelBreaks)
{
    // Rounds the target up to a multiple of the unit: a unit of 30000 and a target of 100000 give
    // 120000. A unit of 0 or less gives the target itself, which avoids a division by zero.
    const auto smallestMultiple = [](int64_t unit) {
        return unit > 0 ? unit * ((TargetSliceMu + unit - 1) / unit) : int64_t(TargetSliceMu);
    };
    // The sum is widened to 64 bits before the multiplication, since many wide panels can pass the
    // 32-bit range.
    int64_t T = panelCount > 0 ? (int64_t(rowWidthMu) + PanelGapMu) * panelCount : MinSliceMu;
    if (T <= TargetSliceMu)
        T = smallestMultiple(T);
    else if (T / std::max(1, groupsPerRow) > TargetSliceMu)
        T = smallestMultiple(portPitchMu);
    else
        // Whole groups: the smallest multiple of the group pitch reaching the target.
        T = smallestMultiple(groupPitchMu);
    T = std::max<int64_t>(T, MinSliceMu);
    const int32_t panel = hasPanelBreaks ? rowWidthMu + PanelGapMu
                                         : int32_t(std::min<int64_t>(T, std::numeric_limits<int32_t>::max()));
    return {T, panel};
}

// Walks the ports in absolute order and lets their flags decide where titles, group ends and new
// panels fall. The caller owns the items, also when this throws halfway. Without a panel designer
// it leaves no items and a page width of 0.
void TPanelLabelDesigner::BuildStripItems(std::vector<TDesignBoxBaseItem*>& items)
{
    fPanelBreaksMu.clear();
    fPanelCount = 0;
    fPageWidthMu = 0;
    fHorzLines = false;
    fTitleIndex = 0;
    if (!fPanelDesigner)
        return;
    TBasePanelDesigner& P = *fPanelDesigner;
    const PanelTypeSpec spec = P.PanelSpec();
    // Taken anew from the panel specification in each layout, before the strip and group counts
    // that depend on it.
    FLayoutType = spec.LayoutType;

    StripRun r;
    r.items = &items;
    r.H = ActualStripHeightMu();
    r.W = fCutMarkWidthMu;
    const int32_t portCount = P.AbsPortCount();
    // One title position per build, grown as build indexes turn up, so mixed builds each run
    // through their own titles.
    std::vector<int32_t> titleCursor(1, 0);

    const int32_t usable = UsableStrips(NetStripCount(), P.UserRowsPerPanel(), FLayoutType);
    r.usableStrips = usable;
    const int32_t groupsPerStrip =
        GroupsPerStrip(portCount, P.UserPortsPerGroup(), P.UserGroupsPerRow(), usable, FLayoutType);
    r.rowWidthMu = P.RowWidthMu();

    r.strip = fOffsetStripCount;
    int32_t groupInStrip = 0, groupCount = 0;
    r.x = LeadInMu;
    r.y = r.H * r.strip + fLeftMarginMu;
    r.stripStartX = LeadInMu;

    // The page width is not known yet, so the margin starts hidden with no width and gets its real
    // bounds after the loop.
    auto* leftMargin = new TRollMargin(fDesignBox);
    place(r, leftMargin, 0, 0, 0, fLeftMarginMu);
    leftMargin->SetText(QString());
    leftMargin->SetLaterality(latLeft);
    leftMargin->SetShowBackground(fVisualOptions->ShowSpacing());
    leftMargin->SetVisible(false);

    for (int32_t i = 0; i < portCount; ++i) {
        TPanelItemInfo* port = P.GetAbsolutePort(i);
        if (!port)
            throw EPanelDesignerException(QStringLiteral("No port for index %1").arg(i));
        // A port whose build has no configuration falls back to the active one; only when that is
        // missing too does the layout stop.
        TDesignerBuildConfig* config = P.GetBuildConfig(port->BuildIndex());
        if (!config)
            config = P.ActiveBuildConfig();
        if (!config)
            throw EPanelDesignerException(QStringLiteral("No port for index %1").arg(i));
        const int32_t b = std::max(0, config->BuildIndex());
        if (size_t(b) >= titleCursor.size())
            titleCursor.resize(size_t(b) + 1, 0);
        const TPanelItemFlags flags = port->Flags();
        const TTitleLabelSpan titleSpan = config->TitleLabelSpan();
        const TPanelLabelPosition lp = P.GetAbsoluteLabelPosition(port->RowNumber(), b);

        if (spec.HighDensity && i == 0) {
            AddStripStartDivider(r);
            r.stripStartX = r.x;
        }
        // The title is due at the first port it spans: the first of a group or the first of a row.
        const bool hasTitle = (titleSpan == titlePerGroup && flags.Contains(pGroupStart))
                              || (titleSpan == titlePerRow && flags.Contains(pRowStart));
        const bool hasPortLabel = config->PortLabelSpan() != spanNone;

        if (hasTitle && config->GetTitle(titleCursor[size_t(b)])) {
            AddCutMark(r, new TLabelGroupCutMark(fDesignBox), r.x - r.W, r.y, r.W, r.H, TAlignment::taCenter);
            const int32_t start = r.x;
            AddTitleLabel(r, *config, titleCursor[size_t(b)], stripTruncMu(P.TitleWidthMM(b)), lp);
            AddCutMark(r, new TLabelGroupCutMark(fDesignBox), r.x, r.y, r.W, r.H, TAlignment::taCenter);
            ++titleCursor[size_t(b)];
            // Goes back to where the title began, so the port labels run beneath it. Without port
            // labels the cursor stays behind the title.
            if (hasPortLabel)
                r.x = start;
        }
        if (hasPortLabel) {
            // Only the first group of a strip needs a mark on its left here; later ones get it
            // after the divider of the group before.
            if (flags.Contains(pGroupStart) && groupInStrip == 0 && titleSpan != titlePerRow)
                AddCutMark(r, new TLabelGroupCutMark(fDesignBox), r.x - r.W, r.y, r.W, r.H, TAlignment::taLeftJustify);
            AddPortLabel(r, *config, i, *port);
            if (!flags.Contains(pGroupEnd))
                AddPortDivider(r, *config, P.HorzPortSpacingMu());
        }
        if (flags.Contains(pGroupEnd)) {
            // A group is last at the end of the device row or of the strip, whichever comes first,
            // and then takes the fixed end gap instead of the group spacing.
            const bool last = groupInStrip == P.UserGroupsPerRow() - 1 || groupInStrip == groupsPerStrip - 1;
            const int32_t gap = last ? LastGroupGapMu : P.HorzGroupSpacingMu();
            if (titleSpan != titlePerRow)
                AddCutMark(r, new TLabelGroupCutMark(fDesignBox), r.x, r.y, r.W, r.H, TAlignment::taLeftJustify);
            AddGroupDivider(r, *config, gap, last, lp);
            ++groupInStrip;
            ++groupCount;
            // The divider has moved x by now, so this mark stands at the start of the next group.
            // The count is already raised, so the last group of the strip gets none.
            if (titleSpan != titlePerRow && groupInStrip != groupsPerStrip)
                AddCutMark(r, new TLabelGroupCutMark(fDesignBox), r.x, r.y, r.W, r.H, TAlignment::taRightJustify);
        }
        // Must be taken before x goes back to the start of the strip below.
        fPageWidthMu = std::max(fPageWidthMu, r.x);

        bool newPanel = false;
        // The strip is full: with 2 groups per strip this happens after groups 2, 4, 6 and so on.
        if (flags.Contains(pGroupEnd) && groupCount > 0 && groupCount % groupsPerStrip == 0) {
            ++r.strip;
            groupInStrip = 0;
            r.x = r.stripStartX;
            r.y = r.H * r.strip + fLeftMarginMu;
            if (fPanelCount == 0 && spec.HighDensity && r.strip < usable)
                AddStripStartDivider(r);
            // All usable strips of the panel are filled. The test for a further port prevents an
            // empty panel at the end of the job.
            if (r.strip >= fOffsetStripCount + usable && i + 1 < portCount) {
                StartNewPanel(r);
                newPanel = true;
            }
        }
        // In device layout a panel may end before its strips are full. The newPanel flag stops a
        // port that fills the last strip and also ends the panel from starting two panels.
        if (flags.Contains(pPanelEnd) && !newPanel && FLayoutType == asDevice && i + 1 < portCount)
            StartNewPanel(r);
    }
    // Breaks count only the panels that were followed by another, so the last one is added here.
    ++fPanelCount;
    fPageWidthMu = std::max(fPageWidthMu, r.x);

    if (fCutMarks.Contains(cmJobStart))
        AddCutMark(r, new TLabelJobCutMark(fDesignBox), 100, 0, r.W, fRollHeightMu, TAlignment::taCenter);
    // Job marks span the whole roll height. This one needs the final page width, so it cannot be
    // placed earlier.
    if (fCutMarks.Contains(cmJobEnd))
        AddCutMark(r, new TLabelJobCutMark(fDesignBox), fPageWidthMu - r.W, 0, r.W, fRollHeightMu,
                   TAlignment::taCenter);

    const TSliceWidths slice = CalcSliceWidth(r.rowWidthMu, fPanelCount, P.UserGroupsPerRow(),
                                              P.PortWidthMu() + P.HorzPortSpacingMu(),
                                              P.GroupWidthMu() + P.HorzPortSpacingMu(), !fPanelBreaksMu.empty());
    // Both widths are limited to the page, as a short job may be narrower than the computed slice.
    fTemplateWidthMu = std::min<int64_t>(slice.sliceMu, fPageWidthMu);
    fPanelWidthMu = std::min(slice.panelMu, fPageWidthMu);

    if (spec.HighDensity)
        for (int32_t p = 0; p < fPanelCount; ++p)
            for (int32_t s = fOffsetStripCount; s <= fOffsetStripCount + usable; ++s)
                AddStripDivider(r, r.W + LeadInMu + (r.rowWidthMu + PanelGapMu) * p,
                                s == 0 ? fLeftMarginMu : fLeftMarginMu - r.W + r.H * s, r.rowWidthMu);

    leftMargin->SetMuBounds(0, 0, fPageWidthMu, fLeftMarginMu);
    leftMargin->SetVisible(fPageWidthMu > 0);

    if (fRightMarginMu > 0) {
        auto* right = new TRollMargin(fDesignBox);
        // The right margin lies at the bottom of the page: a 100000 roll with a margin of 2000
        // puts it at y 98000.
        place(r, right, 0, fRollHeightMu - fRightMarginMu, fPageWidthMu, fRightMarginMu);
        right->SetLaterality(latRight);
        right->SetVisible(fPageWidthMu > 0);
        right->SetShowBackground(fVisualOptions->ShowSpacing());
        right->SetOptions({});
    }
}
