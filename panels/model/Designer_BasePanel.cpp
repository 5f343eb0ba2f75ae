/*
 * Keeps the settings of a label panel (groups, ports, rows, margins, spacings), with lengths held
 * in whole micrometres, and does the arithmetic that places data on panels. Data enters through
 * SetDataLengths, which needs the build configurations to exist already; computeAdjustedLengths
 * then pads the lengths so that builds start on the boundaries they ask for. PanelCount, the
 * position mapping and the navigation read those padded lengths. Positions and groups count from
 * 1, while builds, panels and data indexes count from 0. Most setters compare first, store, then
 * call Changed, so setting an equal value causes no rebuild.
 */
#include "panels/model/Designer_BasePanel.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designitems/Design_PanelItems.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/NamedControlHelper.h"
#include "foundation/classGraphicUtils.h"
#include "panels/model/Design_LabelItems.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t truncMu(double mm)
{
    return DesignerTruncMu(mm, 1000);
}

// An inch is 25400 micrometres, so 0.5 in becomes 12700.
int32_t truncInchMu(double in)
{
    return DesignerTruncMu(in, 25400);
}

// Rounds up for a of zero or more: 9 over 4 gives (9 + 3) / 4 = 3. A divisor of zero or less gives
// 0 instead of dividing by zero.
int32_t ceilDiv(int32_t a, int32_t b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// Blue sits in the high byte and red in the low one, the reverse of the red, green, blue order in
// the notes beside the values: 0x60A4F4 is red 0xF4 = 244, green 0xA4 = 164, blue 0x60 = 96.
constexpr std::array<TColor, 9> SplitColours{
    0x60A4F4, // 244, 164, 96
    0xCFA956, // 86, 169, 207
    0x98FB98, // 152, 251, 152
    0xC1B6FF, // 255, 182, 193
    0xD2FAFA, // 250, 250, 210
    0xEEEEAF, // 175, 238, 238
    0xE16941, // 65, 105, 225
    0xC2FFFF, // 255, 255, 194
    0x000000,
};

} // namespace

// An entry outside the table gives 0, the same black as the last table entry, so callers may pass
// an index without checking it.
TColor PanelSplitColour(int32_t entry)
{
    return entry >= 0 && entry < int32_t(SplitColours.size()) ? SplitColours[size_t(entry)] : TColor(0);
}

PLAT_DEFINE_CLASS(TBasePanelDesigner)
void TBasePanelDesigner::declareProperties(plat::PropertyTable<TBasePanelDesigner>& p)
{
    using D = TBasePanelDesigner;
    // The enumeration strings and property names are the outside form of these settings, and
    // ReadJsonExtras looks up some of the same names, so renaming one here means changing it there
    // too.
    p.integer("UserGroupsPerRow", &D::UserGroupsPerRow, &D::SetUserGroupsPerRow);
    p.integer("UserPortsPerGroup", &D::UserPortsPerGroup, &D::SetUserPortsPerGroup);
    p.integer("UserRowsPerPanel", &D::UserRowsPerPanel, &D::SetUserRowsPerPanel);
    p.integer("PanelIndex", &D::PanelIndex, &D::SetPanelIndex);
    p.enumeration("PortOrder", &D::PortOrder, &D::SetPortOrder, {"poAcrossRows", "poDownColumns"});
    p.enumeration("PanelType", &D::PanelType, &D::SetPanelType,
                  {"pnlCopper", "pnlFibre", "pnlFibreHiDen", "pnlTerminalBlock"});
    p.enumeration("Material", &D::Material, &D::SetMaterial, {"matNonAdhesive", "matAdhesive"});
    p.enumeration("LabelPosition", &D::LabelPosition, &D::SetLabelPosition,
                  {"lpAbove", "lpBelow", "lpInside", "lpOutside", "lpNone"});
    p.string("LabelFieldClass", &D::LabelFieldClass, &D::SetLabelFieldClass).classReference();
    p.floating("LeftMarginMM", &D::LeftMarginMM, &D::SetLeftMarginMM);
    // The Mu forms have no setter. The MM and In forms of a length both write the one micrometre
    // field behind it, so the three views cannot drift apart.
    p.integer("LeftMarginMu", &D::LeftMarginMu, nullptr);
    p.floating("LeftMarginIn", &D::LeftMarginIn, &D::SetLeftMarginIn);
    p.floating("RightMarginMM", &D::RightMarginMM, &D::SetRightMarginMM);
    p.integer("RightMarginMu", &D::RightMarginMu, nullptr);
    p.floating("RightMarginIn", &D::RightMarginIn, &D::SetRightMarginIn);
    p.floating("HorzPortSpacingMM", &D::HorzPortSpacingMM, &D::SetHorzPortSpacingMM);
    p.floating("HorzPortSpacingIn", &D::HorzPortSpacingIn, &D::SetHorzPortSpacingIn);
    p.integer("HorzPortSpacingMu", &D::HorzPortSpacingMu, nullptr);
    p.floating("HorzGroupSpacingMM", &D::HorzGroupSpacingMM, &D::SetHorzGroupSpacingMM);
    p.floating("HorzGroupSpacingIn", &D::HorzGroupSpacingIn, &D::SetHorzGroupSpacingIn);
    p.integer("HorzGroupSpacingMu", &D::HorzGroupSpacingMu, nullptr);
    p.floating("PortWidthMM", &D::PortWidthMM, &D::SetPortWidthMM);
    p.floating("PortWidthIn", &D::PortWidthIn, &D::SetPortWidthIn);
    p.integer("PortWidthMu", &D::PortWidthMu, nullptr);
    p.floating("PortHeightMM", &D::PortHeightMM, &D::SetPortHeightMM);
    p.integer("PortHeightMu", &D::PortHeightMu, nullptr);
    p.floating("LabelFullWidthMM", &D::LabelFullWidthMM, nullptr);
    p.integer("LabelFullWidthMu", &D::LabelFullWidthMu, nullptr);
    p.enumeration("TitleOption", &D::TitleOption, &D::SetTitleOption, {"toPerGroup", "toPerRow", "toNone"});
    p.enumeration("PortsAndTitles", &D::PortsAndTitles, &D::SetPortsAndTitles,
                  {"ptPorts", "ptPortsAndTitles", "ptTitles"});
}

TBasePanelDesigner::TBasePanelDesigner(TDesignBox* ADesignBox, bool AutoBuild, TPanelType aPanelType)
    : TBaseDesigner(ADesignBox, AutoBuild), fPanelType(aPanelType)
{
    fAdjTotalDataLength = 0;
    // fPanelType must be set by now, because SetDefaults uses it to index PanelTypeSpecs. The
    // qualified name runs this class's version, as a derived part does not exist yet during
    // construction.
    TBasePanelDesigner::SetDefaults();
}

TBasePanelDesigner::~TBasePanelDesigner() = default;

void TBasePanelDesigner::SetDefaults()
{
    TBaseDesigner::SetDefaults();
    fUserPortsPerGroup = 4;
    fUserGroupCount = 1;
    fUserRowCount = 1;
    fPortOrder = poAcrossRows;
    // Sizes come from the table row of the current panel type, so the defaults differ by type. The
    // type itself is left as it is.
    const PanelTypeSpec& spec = PanelTypeSpecs[size_t(fPanelType)];
    fPortWidthMu = spec.PortWidthMu;
    fPortHeightMu = spec.PortHeightMu;
    fHorzPortSpacingMu = spec.PortSpaceMu;
    fHorzGroupSpacingMu = spec.GroupSpaceMu;
    // Micrometres: 5000 is a 5 mm margin, and the row spacer of 500 below is 0.5 mm.
    fLeftMarginMu = 5000;
    fRightMarginMu = 5000;
    fLabelPos = lpAbove;
    fRowSpacerMu = 500;
    // The fields above were written without their setters, so the active build has to be given the
    // port width here; otherwise it would keep its old width.
    BeginUpdate();
    if (TDesignerBuildConfig* c = ActiveBuildConfig())
        c->SetPortWidthMu(fPortWidthMu);
    EndUpdate();
}

// ---- setters ----

void TBasePanelDesigner::SetPanelType(TPanelType v)
{
    if (v == fPanelType)
        return;
    fPanelType = v;
    // A new type replaces port size and spacings with its own, dropping values the user had set.
    // Margins, counts and label position stay.
    const PanelTypeSpec& spec = PanelTypeSpecs[size_t(v)];
    fPortHeightMu = spec.PortHeightMu;
    fHorzPortSpacingMu = spec.PortSpaceMu;
    fHorzGroupSpacingMu = spec.GroupSpaceMu;
    BeginUpdate();
    // Goes through the setter, unlike the fields above, because the width must also reach the
    // build configurations. fPortWidthMu is deliberately not written first: the setter would then
    // see no difference and return before telling them.
    SetPortWidthMM(spec.PortWidthMu / 1000.0);
    EndUpdate();
    // Needed even after the width setter, which returns early when the old and new types share a
    // port width.
    Changed();
}

void TBasePanelDesigner::SetPortWidthMM(double v)
{
    // Compared after conversion to micrometres, so a difference too small to survive the
    // conversion counts as no change.
    const int32_t mu = truncMu(v);
    if (mu == fPortWidthMu)
        return;
    fPortWidthMu = mu;
    // The width is held here and in the builds as well, so all of them are updated together;
    // UpdateLabelset later reads it from the builds.
    for (const auto& c : fBuildConfigs) {
        c->BeginUpdate();
        c->SetPortWidthMu(mu);
        c->EndUpdate(false);
    }
    // Held back while an update is in progress, so that listeners do not react to a half-applied
    // set of changes.
    if (fUpdateCount == 0 && OnAfterChangePortConfig)
        OnAfterChangePortConfig(this);
    Changed();
}

void TBasePanelDesigner::SetPortWidthIn(double v)
{
    // Converts to micrometres first and hands on millimetres, so the inch form takes the same path
    // to the builds: 0.5 in is 12700, passed on as 12.7 mm.
    SetPortWidthMM(truncInchMu(v) / 1000.0);
}

// Generates the MM and In setters for a length that lives in this class alone. Port width has its
// own setter because it must be passed to the builds, so it cannot use this macro.
#define QV_SIMPLE_MU_SETTER(Name, Field)                  \
    void TBasePanelDesigner::Set##Name##MM(double v)      \
    {                                                     \
        const int32_t mu = truncMu(v);                    \
        if (mu == Field)                                  \
            return;                                       \
        Field = mu;                                       \
        Changed();                                        \
    }                                                     \
    void TBasePanelDesigner::Set##Name##In(double v)      \
    {                                                     \
        const int32_t mu = truncInchMu(v);                \
        if (mu == Field)                                  \
            return;                                       \
        Field = mu;                                       \
        Changed();                                        \
    }
QV_SIMPLE_MU_SETTER(LeftMargin, fLeftMarginMu)
QV_SIMPLE_MU_SETTER(RightMargin, fRightMarginMu)
QV_SIMPLE_MU_SETTER(HorzPortSpacing, fHorzPortSpacingMu)
QV_SIMPLE_MU_SETTER(HorzGroupSpacing, fHorzGroupSpacingMu)
#undef QV_SIMPLE_MU_SETTER

void TBasePanelDesigner::SetPortHeightMM(double v)
{
    const int32_t mu = truncMu(v);
    if (mu == fPortHeightMu)
        return;
    fPortHeightMu = mu;
    Changed();
}

void TBasePanelDesigner::SetPortOrder(TPortOrder v)
{
    if (v == fPortOrder)
        return;
    fPortOrder = v;
    Changed();
}

void TBasePanelDesigner::SetLabelPosition(TPanelLabelPosition v)
{
    if (v == fLabelPos)
        return;
    fLabelPos = v;
    Changed();
}

void TBasePanelDesigner::SetUserGroupsPerRow(int32_t v)
{
    // At least 1, since the group count is used as a divisor and a modulus in DownColumnGroup.
    v = std::max(1, v);
    if (v == fUserGroupCount)
        return;
    fUserGroupCount = v;
    if (fUpdateCount == 0 && OnAfterChangePortConfig)
        OnAfterChangePortConfig(this);
    Changed();
}

void TBasePanelDesigner::SetUserPortsPerGroup(int32_t v)
{
    v = std::max(1, v);
    if (v == fUserPortsPerGroup)
        return;
    fUserPortsPerGroup = v;
    // Larger groups may leave room for fewer of them in a row. With a limit of 48, three groups
    // growing to 24 ports are cut to 48 / 24 = 2. The outer max keeps one group when v exceeds the
    // limit and the division gives 0.
    fUserGroupCount = std::max(1, std::min(fUserGroupCount, MaxPortsPerRow / v));
    if (fUpdateCount == 0 && OnAfterChangePortConfig)
        OnAfterChangePortConfig(this);
    Changed();
}

void TBasePanelDesigner::SetUserRowsPerPanel(int32_t v)
{
    v = std::max(1, v);
    if (v == fUserRowCount)
        return;
    fUserRowCount = v;
    if (OnBeforeChange)
        OnBeforeChange(this);
    Changed();
}

void TBasePanelDesigner::SetMaterial(TMaterialType v)
{
    if (v == fMaterial)
        return;
    fMaterial = v;
    // Unlike the port width, the material goes to the active build alone; other builds keep
    // theirs.
    if (TDesignerBuildConfig* c = ActiveBuildConfig())
        c->SetMaterial(v);
    Changed();
}

void TBasePanelDesigner::SetPanelIndex(int32_t v)
{
    // PanelCount is at least 1, so the upper bound is never below 0, as std::clamp requires.
    v = std::clamp(v, 0, PanelCount() - 1);
    if (v == fPanelIndex)
        return;
    fPanelIndex = v;
    // Moving to another panel changes no setting, so it lays out again directly instead of calling
    // Changed.
    if (fUpdateCount == 0)
        AutoLayout();
}

TPortsAndTitles TBasePanelDesigner::PortsAndTitles() const
{
    const TDesignerBuildConfig* c = ActiveBuildConfig();
    return c ? c->PortsAndTitles() : ptPorts;
}

void TBasePanelDesigner::SetPortsAndTitles(TPortsAndTitles v)
{
    if (TDesignerBuildConfig* c = ActiveBuildConfig())
        c->SetPortsAndTitles(v);
}

TTitleOption TBasePanelDesigner::TitleOption() const
{
    const TDesignerBuildConfig* c = ActiveBuildConfig();
    if (!c)
        return toNone;
    // The option is not stored here but derived from the active build's title span, so it follows
    // whichever build is active.
    switch (c->TitleLabelSpan()) {
    case titlePerGroup: return toPerGroup;
    case titlePerRow: return toPerRow;
    default: return toNone;
    }
}

void TBasePanelDesigner::SetTitleOption(TTitleOption v)
{
    TDesignerBuildConfig* c = ActiveBuildConfig();
    if (!c)
        return;
    switch (v) {
    // SetSpans takes both spans at once, so the current port span is passed back in to keep it
    // while the title span changes.
    case toPerGroup: c->SetSpans(c->PortLabelSpan(), titlePerGroup); break;
    case toPerRow: c->SetSpans(c->PortLabelSpan(), titlePerRow); break;
    // Turning titles off also puts the port labels back to one per port, so a wider port span does
    // not survive this choice.
    case toNone: c->SetSpans(spanPort, titleNone); break;
    }
    Changed();
}

// ---- geometry ----

int32_t TBasePanelDesigner::GroupWidthMu() const
{
    // There is one gap fewer than there are ports: 4 ports of 15000 with gaps of 1000 take 60000 +
    // 3000 = 63000.
    return fPortWidthMu * fUserPortsPerGroup + fHorzPortSpacingMu * (fUserPortsPerGroup - 1);
}

int32_t TBasePanelDesigner::RowWidthMu() const
{
    // The same rule one level up: 2 groups of 63000 with a group gap of 5000 take 131000. Margins
    // are not part of the row width.
    return GroupWidthMu() * fUserGroupCount + fHorzGroupSpacingMu * (fUserGroupCount - 1);
}

double TBasePanelDesigner::RowHeightMM() const
{
    // The row spacer counts twice, and the label strip adds height just for panel types whose spec
    // shows labels.
    return (fPortHeightMu + 2 * fRowSpacerMu + (PanelSpec().ShowLabels ? fStripHeightMu : 0)) / 1000.0;
}

int32_t TBasePanelDesigner::TotalTitlesPerPanel(int32_t aBuildIndex) const
{
    const TDesignerBuildConfig* c = GetBuildConfig(aBuildIndex);
    if (!c)
        return 0;
    switch (c->TitleLabelSpan()) {
    case titlePerGroup: return fUserGroupCount * fUserRowCount;
    case titlePerRow: return fUserRowCount;
    default: return 0;
    }
}

double TBasePanelDesigner::TitleWidthMM(int32_t aBuildIndex) const
{
    const TDesignerBuildConfig* c = GetBuildConfig(aBuildIndex);
    if (!c)
        return 0;
    switch (c->TitleLabelSpan()) {
    case titlePerGroup: return GroupWidthMu() / 1000.0;
    case titlePerRow: return RowWidthMu() / 1000.0;
    default: return 0;
    }
}

int32_t TBasePanelDesigner::PanelCount() const
{
    const int32_t n = TotalUserPortsPerPanel();
    // Rounds up so a part-filled panel counts: 50 positions at 24 per panel need 3. Without data
    // the answer is still 1, which callers rely on when they use PanelCount() - 1 as an upper
    // bound.
    return fAdjTotalDataLength > 0 ? std::max(1, ceilDiv(fAdjTotalDataLength, n)) : 1;
}

int32_t TBasePanelDesigner::AbsPortCount() const
{
    int32_t n = 0;
    for (const auto& c : fBuildConfigs)
        n += c->PortCount();
    return n;
}

int32_t TBasePanelDesigner::GetBuildMaxSplitCount() const
{
    const TDesignerBuildConfig* c = ActiveBuildConfig();
    if (!c)
        return 1;
    // Integer division counts the whole minimum-height splits that fit in the label. A build
    // showing both ports and titles is not split.
    return c->HasPortsAndTitles() ? 1 : c->LabelHeightMu() / MinSplitHeightMu;
}

TPanelItemInfo* TBasePanelDesigner::GetAbsolutePort(int32_t index) const
{
    // Each build's ports are one run of item indexes: look only where the
    // index falls inside a run, then search the rest as read.
    for (const auto& c : fBuildConfigs)
        if (c->ListIndex() == 0 && c->PortCount() > 0) {
            const int32_t first = c->Ports().front()->ItemIndex();
            if (index >= first && index - first < c->PortCount())
                if (TPanelItemInfo* p = c->GetPort(index))
                    return p;
        }
    // Catches what the quick pass left out: builds with another list index, and runs whose item
    // indexes do not start at the first port.
    for (int32_t b = 0; b < BuildCount(); ++b)
        if (const TDesignerBuildConfig* c = GetBuildConfig(b))
            if (TPanelItemInfo* p = c->GetPort(index))
                return p;
    return nullptr;
}

TPanelItemInfo* TBasePanelDesigner::GetAbsoluteTitle(int32_t index) const
{
    for (int32_t b = 0; b < BuildCount(); ++b)
        if (const TDesignerBuildConfig* c = GetBuildConfig(b))
            if (TPanelItemInfo* p = c->GetTitle(index))
                return p;
    return nullptr;
}

TPanelItemInfo* TBasePanelDesigner::GetTitle(int32_t aBuildIndex, int32_t index) const
{
    const TDesignerBuildConfig* c = GetBuildConfig(aBuildIndex);
    // Here index is a place in this build's own title list, whereas GetAbsoluteTitle hands its
    // index to the lookup of each build in turn. The build keeps ownership, so the pointer must
    // not outlive its titles.
    return c && index >= 0 && index < c->TitleCount() ? c->Titles()[size_t(index)].get() : nullptr;
}

TPanelLabelPosition TBasePanelDesigner::GetAbsoluteLabelPosition(int32_t aRowNumber, int32_t aBuildIndex) const
{
    const TDesignerBuildConfig* c = GetBuildConfig(aBuildIndex);
    if (!c || !c->HasTitles())
        return lpNone;
    // Inside and outside depend on the row's parity. With lpInside, row 2 gets lpBelow and row 3
    // lpAbove, so with rows counted downwards the two label strips face each other; lpOutside
    // turns them away.
    const bool even = aRowNumber % 2 == 0;
    switch (fLabelPos) {
    case lpInside: return even ? lpBelow : lpAbove;
    case lpOutside: return even ? lpAbove : lpBelow;
    default: return fLabelPos;
    }
}

// ---- data lengths ----

TDesignerBuildConfig* TBasePanelDesigner::configOf(int32_t b) const
{
    // Falls back from the requested build to the active one, then to the first; null comes back
    // just when there are no builds to fall back on.
    if (TDesignerBuildConfig* c = GetBuildConfig(b))
        return c;
    if (TDesignerBuildConfig* c = ActiveBuildConfig())
        return c;
    return fBuildConfigs.empty() ? nullptr : fBuildConfigs.front().get();
}

bool TBasePanelDesigner::buildHasTitles(int32_t b, TTitleLabelSpan span) const
{
    // computeAdjustedLengths also asks about b + 1 when b is the last build, so a missing build
    // must simply answer false.
    const TDesignerBuildConfig* c = GetBuildConfig(b);
    return c && c->TitleLabelSpan() == span;
}

int32_t TBasePanelDesigner::adjLength(int32_t b) const
{
    if (b < 0 || b >= int32_t(fAdjDataLengths.size()))
        return 0;
    // A build holds two lists, ports at [0] and titles at [1], both in port positions. The longer
    // one decides how much panel space the build takes.
    return std::max(fAdjDataLengths[size_t(b)][0], fAdjDataLengths[size_t(b)][1]);
}

void TBasePanelDesigner::SetDataLengths(const TDataLengths& aDataLengths)
{
    // Entries are matched to builds by index, so a differing count would pair data with the wrong
    // build.
    if (int32_t(aDataLengths.size()) != BuildCount())
        throw EDesignerException(QStringLiteral("Build count must equal size of data-length array"));
    fDataLengths = aDataLengths;
    for (size_t b = 0; b < fDataLengths.size(); ++b) {
        auto& e = fDataLengths[b];
        e[0] = std::max(0, e[0]);
        e[1] = std::max(0, e[1]);
        const TDesignerBuildConfig* c = GetBuildConfig(int32_t(b));
        // Title counts are turned into port positions so that both lists can be compared directly:
        // 3 titles over groups of 4 ports become 12. The factors are those in force at this call,
        // so the stored numbers belong to the current group and row sizes.
        switch (c ? c->TitleLabelSpan() : titleNone) {
        case titlePerGroup: e[1] *= fUserPortsPerGroup; break;
        case titlePerRow: e[1] *= TotalUserPortsPerRow(); break;
        default: e[1] = 0; break;
        }
        // A build that prints no port labels must not reserve space for port data; its titles
        // alone set its length.
        if (c && !c->HasPortLabels())
            e[0] = 0;
    }
    computeAdjustedLengths();
}

void TBasePanelDesigner::computeAdjustedLengths()
{
    const int32_t P = TotalUserPortsPerRow(), N = TotalUserPortsPerPanel(), R = fUserRowCount,
                  ppg = fUserPortsPerGroup;
    const bool across = fPortOrder == poAcrossRows;
    // Works on a copy, leaving fDataLengths as entered, so a repeated call does not pad lengths
    // that are already padded.
    fAdjDataLengths = fDataLengths;
    fAdjTotalDataLength = 0;
    // Running totals of the padded lengths so far, one for ports and one for titles: the place
    // where the current build starts in each list.
    int64_t S0 = 0, S1 = 0;
    const int32_t builds = int32_t(fAdjDataLengths.size());
    for (int32_t b = 0; b < builds; ++b) {
        auto& entry = fAdjDataLengths[size_t(b)];
        const int32_t L = std::max(entry[0], entry[1]);
        const bool last = b == builds - 1;
        // How far this build is padded depends on where the next one wants to begin. The last
        // build has no successor and is treated as if a new panel followed, which fills its panel
        // up.
        const TDesignerBuildConfig* next = last ? nullptr : GetBuildConfig(b + 1);
        const TPanelOffsetType t = next ? next->OffsetType() : nextPanel;
        // Titles on either side of the boundary matter, since a title spanning a group or row
        // cannot be shared by two builds.
        const bool G = buildHasTitles(b, titlePerGroup) || buildHasTitles(b + 1, titlePerGroup);
        const bool Rt = buildHasTitles(b, titlePerRow) || buildHasTitles(b + 1, titlePerRow);
        int32_t e = N;
        switch (t) {
        // e is the step on which the next build may start. With 4 ports per group, 6 groups and 2
        // rows, P is 24 and N is 48. Across rows the next group starts on a multiple of 4, but
        // down columns on a multiple of 2 * 4 = 8, because numbering fills both rows of a group
        // first. Row titles widen the step to a full row.
        case nextPort: e = Rt ? P : (!G ? 1 : R * ppg); break;
        case nextGroup: e = Rt ? P : (across ? ppg : R * ppg); break;
        case nextRow: e = (across || Rt) ? P : ((!G && !Rt) ? R : R * ppg); break;
        case nextPanel: e = N; break;
        }
        // raise takes a remainder by e, so e must not be 0.
        e = std::max(1, e);
        // Gives the length that ends the build on a multiple of e, counted from the start of the
        // list and not of the build. With S = 5, L = 6 and e = 4, r is 1 and the result is 4 * 2 -
        // 1 = 7, so the build ends at 12.
        const auto raise = [e, L](int64_t S) {
            const int32_t r = int32_t(S % e);
            return e * ceilDiv(L + r, e) - r;
        };
        entry[0] = raise(S0);
        entry[1] = raise(S1);
        if (last) {
            const TDesignerBuildConfig* c = GetBuildConfig(b);
            const bool ports = !c || c->HasPortLabels();
            // A last build that has no data and starts exactly on a panel boundary would get
            // length 0 and could not be shown. It is given a full panel instead: with N = 48 and
            // no data at all, entry[0] becomes 48.
            if ((ports ? entry[0] : entry[1]) == 0) {
                entry[0] = N - int32_t(S0 % N);
                // The titles of one panel, in port positions.
                const int32_t T = TotalTitlesPerPanel(b) > 0 ? N : 0;
                entry[1] = T < 1 ? 0 : T - int32_t(S1 % T);
            }
        }
        S0 += entry[0];
        S1 += entry[1];
        // Adds the longer list, the same measure as adjLength, so the total agrees with the sums
        // made in the mapping and navigation methods.
        fAdjTotalDataLength += std::max(entry[0], entry[1]);
    }
}

std::vector<std::array<double, 2>> TBasePanelDesigner::GroupLengths() const
{
    std::vector<std::array<double, 2>> out;
    // Deliberately fractional: 10 ports in groups of 4 are 2.5 groups.
    for (const auto& e : fDataLengths)
        out.push_back({double(e[0]) / fUserPortsPerGroup, double(e[1]) / fUserPortsPerGroup});
    return out;
}

std::vector<std::array<double, 2>> TBasePanelDesigner::AdjGroupLengths() const
{
    std::vector<std::array<double, 2>> out;
    for (const auto& e : fAdjDataLengths)
        out.push_back({double(e[0]) / fUserPortsPerGroup, double(e[1]) / fUserPortsPerGroup});
    return out;
}

int32_t TBasePanelDesigner::MaxDataLengthForBuild(int32_t aBuildIndex) const
{
    if (aBuildIndex < 0 || aBuildIndex >= int32_t(fDataLengths.size()))
        return 0;
    return std::max(fDataLengths[size_t(aBuildIndex)][0], fDataLengths[size_t(aBuildIndex)][1]);
}

// ---- position mapping ----

int32_t TBasePanelDesigner::PanelOfPosition(int32_t a) const
{
    // Positions count from 1, hence the subtraction: at 24 per panel, position 24 is on panel 0
    // and 25 on panel 1.
    return (a - 1) / TotalUserPortsPerPanel();
}

int32_t TBasePanelDesigner::DownColumnPosition(int32_t a) const
{
    // Takes a position counted across rows and returns its number when counting down columns. With
    // P = 4 and R = 2, position 2 is row 1, column index 1, giving 1 + 2 * 1 = 3, and position 5
    // gives 2. The last term adds the full panels before it, so a position stays on its own panel.
    const int32_t P = TotalUserPortsPerRow(), R = fUserRowCount, N = TotalUserPortsPerPanel();
    const int32_t c = (a % P == 0 ? P : a % P) - 1;
    // The modulus turns the last row into 0, which is set back to R below, as rows count from 1
    // here.
    int32_t k = ceilDiv(a, P) % R;
    if (k == 0)
        k = R;
    return k + R * c + ((a - 1) / N) * N;
}

int32_t TBasePanelDesigner::DownColumnGroup(int32_t g) const
{
    // The same renumbering as DownColumnPosition, with whole groups in place of ports.
    const int32_t G = fUserGroupCount, R = fUserRowCount, N = G * R;
    const int32_t c = (g % G == 0 ? G : g % G) - 1;
    int32_t k = ceilDiv(g, G) % R;
    if (k == 0)
        k = R;
    return k + R * c + ((g - 1) / N) * N;
}

int32_t TBasePanelDesigner::BuildOfPosition(int32_t a) const
{
    if (fAdjDataLengths.empty() || fAdjTotalDataLength == 0)
        return 0;
    // The lengths follow data order, so a place on the panel is first turned into its number in
    // that order.
    if (fPortOrder == poDownColumns)
        a = DownColumnPosition(a);
    int32_t lastUsed = 0;
    for (int32_t b = 0; b < int32_t(fAdjDataLengths.size()); ++b) {
        const int32_t len = adjLength(b);
        if (len <= 0)
            continue;
        // Empty builds are skipped and the rest use up the position: with lengths 8 and 16,
        // position 10 leaves 2 after the first build and so falls in build 1.
        lastUsed = b;
        if (a <= len)
            return b;
        a -= len;
    }
    // A position beyond all the data belongs to the last build.
    return int32_t(fAdjDataLengths.size()) - 1 >= 0 ? std::max(lastUsed, int32_t(fAdjDataLengths.size()) - 1) : 0;
}

int32_t TBasePanelDesigner::DataIndexOfPosition(int32_t a, int32_t aBuildIndex) const
{
    // Yields a 0-based index into the build's port list: with 8 ports in earlier builds, position
    // 10 gives 10 - 8 - 1 = 1. A position before the build gives a negative number, so the caller
    // has to check the range.
    int32_t before = 0;
    for (int32_t b = 0; b < aBuildIndex && b < int32_t(fAdjDataLengths.size()); ++b)
        before += fAdjDataLengths[size_t(b)][0];
    return (fPortOrder == poDownColumns ? DownColumnPosition(a) : a) - before - 1;
}

int32_t TBasePanelDesigner::TitleIndexOfGroup(int32_t g, int32_t aBuildIndex) const
{
    int32_t s = 0;
    for (int32_t b = 0; b < aBuildIndex; ++b)
        s += adjLength(b);
    const TDesignerBuildConfig* c = GetBuildConfig(aBuildIndex);
    // With row titles, the groups of a row share one title, so rows are counted instead. At 2
    // groups of 4 per row and 8 earlier positions, group 3 is in row 2, giving 2 - 1 - 1 = 0.
    if (c && c->TitleLabelSpan() == titlePerRow)
        return ceilDiv(g, fUserGroupCount) - ceilDiv(s, TotalUserPortsPerRow()) - 1;
    const int32_t group = fPortOrder == poDownColumns ? DownColumnGroup(g) : g;
    return group - ceilDiv(s, fUserPortsPerGroup) - 1;
}

// ---- navigation ----

int32_t TBasePanelDesigner::SetPanelFromBuild(int32_t aBuildIndex, bool aForceGotoStart)
{
    const int32_t N = TotalUserPortsPerPanel();
    // s is where the build starts and t where it ends, in padded positions from the first panel
    // on.
    int32_t s = 0, t = 0;
    for (int32_t b = 0; b <= aBuildIndex; ++b) {
        if (!GetBuildConfig(b))
            break;
        if (b < aBuildIndex)
            s += adjLength(b);
        t += adjLength(b);
    }
    const int32_t first = std::min(s / N, PanelCount() - 1);
    const int32_t last = std::min(t / N, PanelCount() - 1);
    // Without the force flag, a panel already within the build's range is kept, so choosing a
    // build does not jump away from what is on view.
    if (aForceGotoStart || fPanelIndex < first)
        SetPanelIndex(first);
    else if (fPanelIndex > last)
        SetPanelIndex(last);
    return fPanelIndex;
}

void TBasePanelDesigner::NavigateTo(int32_t aBuildNumber, int32_t aLabelIndex, int32_t aListIndex, bool UpdateLayout)
{
    int32_t s = 0;
    for (int32_t b = 0; b < aBuildNumber - 1; ++b)
        s += adjLength(b);
    // List index 1 means titles. Their index is scaled to port positions to match s: title 2 over
    // groups of 4 starts at offset 8.
    if (aListIndex == 1) {
        const TDesignerBuildConfig* c = GetBuildConfig(aBuildNumber - 1);
        if (c && c->TitleLabelSpan() == titlePerGroup)
            aLabelIndex *= fUserPortsPerGroup;
        else if (c && c->TitleLabelSpan() == titlePerRow)
            aLabelIndex *= TotalUserPortsPerRow();
    }
    // No conversion for down-column order is needed, because that renumbering keeps a position on
    // its panel. The field is written directly so that UpdateLayout alone decides whether a layout
    // follows.
    fPanelIndex = std::clamp(PanelOfPosition(s + aLabelIndex + 1), 0, PanelCount() - 1);
    if (UpdateLayout)
        AutoLayout();
}

// ---- label set ----

bool TBasePanelDesigner::UpdateLabelset(TLabelset& LabelSet)
{
    TLabelDefinitionSet* defs = LabelSet.LabelDefinitionSet;
    struct Target {
        TLabelDefinition* port;
        TLabelDefinition* title;
        TDesignerBuildConfig* config;
    };
    // All definitions are looked up before the first one is altered, so a missing one throws with
    // the label set untouched.
    std::vector<Target> targets;
    for (int32_t n = 1; n <= BuildCount(); ++n) {
        TDesignerBuildConfig* c = GetBuildConfig(n - 1);
        if (!c)
            continue;
        TLabelDefinition* port = defs ? defs->GetLabelDefinitionByUserName(MakeBuildName(n, QStringLiteral("List1")))
                                      : nullptr;
        TLabelDefinition* title = defs ? defs->GetLabelDefinitionByUserName(MakeBuildName(n, QStringLiteral("List2")))
                                       : nullptr;
        if (!port || !title)
            throw EDesignerException(
                QStringLiteral("The label definitions of build %1 are missing from the job.").arg(n));
        targets.push_back({port, title, c});
    }
    bool changed = false;
    // Records whether anything really differed, so the fields are resized, and true is returned,
    // just when a size changed.
    const auto set = [&changed](int32_t& field, int32_t value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    for (const Target& t : targets) {
        set(t.port->muHeight, t.config->ActualSplitHeightMu());
        set(t.port->muWidth, t.config->PortWidthMu());
        set(t.title->muHeight, t.config->HasTitles() ? t.config->LabelHeightMu() : 0);
        switch (t.config->TitleLabelSpan()) {
        case titleNone: set(t.title->muWidth, 0); break;
        case titlePerRow: set(t.title->muWidth, RowWidthMu()); break;
        case titlePerGroup: set(t.title->muWidth, GroupWidthMu()); break;
        }
    }
    if (changed)
        TLabelsetHelper::SizeFieldsToDefinitions(LabelSet);
    return changed;
}

// ---- identity and housekeeping ----

QString TBasePanelDesigner::GetUniqueID() const
{
    const TDesignerBuildConfig* c = ActiveBuildConfig();
    if (!c)
        c = GetBuildConfig(0);
    const int32_t title = c ? int32_t(c->TitleLabelSpan()) : 0;
    // Built from the settings that shape the panel, so two designs with the same values get the
    // same ID. The order and number of the parts are the format: moving or adding one changes the
    // ID of every design.
    return QStringLiteral("%1-P%2-%3-%4-%5-%6-%7-%8-%9-%10-%11-%12-%13-%14-0")
        .arg(fActiveBuildIndex + 1)
        .arg(fUserRowCount)
        .arg(fUserGroupCount)
        .arg(fUserPortsPerGroup)
        .arg(int(fMaterial))
        .arg(int(fPortOrder))
        .arg(int(fLabelPos))
        .arg(title)
        .arg(fLeftMarginMu)
        .arg(fRightMarginMu)
        .arg(fPortWidthMu)
        .arg(fHorzPortSpacingMu)
        .arg(fHorzGroupSpacingMu)
        .arg(fPortHeightMu);
}

void TBasePanelDesigner::Clear()
{
    if (TDesignerBuildConfig* c = ActiveBuildConfig()) {
        c->ClearPorts();
        c->ClearTitles();
    }
    fSpacers.clear();
    if (!fDesignBox)
        return;
    // Iterates over a copy, since Remove alters the design box's own list during the loop.
    const TDesignBoxItemArray items = fDesignBox->Items().asArray();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (dynamic_cast<TBaseCustomRowItem*>(*it))
            fDesignBox->Items().Remove(*it);
}

void TBasePanelDesigner::ClampSettings()
{
    // Limits are in micrometres, so a port is 2 to 90 mm wide. The fields are written directly,
    // without Changed.
    fPortWidthMu = std::clamp(fPortWidthMu, 2000, 90000);
    fLeftMarginMu = std::clamp(fLeftMarginMu, 0, 50000);
    fRightMarginMu = std::clamp(fRightMarginMu, 0, 50000);
    fHorzPortSpacingMu = std::clamp(fHorzPortSpacingMu, 0, 20000);
    fHorzGroupSpacingMu = std::clamp(fHorzGroupSpacingMu, 0, 50000);
}

void TBasePanelDesigner::InitDesignBox()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    // The page takes whole millimetres, so both sizes are rounded to the nearest one.
    fDesignBox->SetPageHeightMM(static_cast<int32_t>(std::lround(PanelHeightMM())));
    fDesignBox->SetPageWidthMM(static_cast<int32_t>(std::lround(PageWidthMu() / 1000.0)));
}

void TBasePanelDesigner::SortItems()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    SortDesignItemsByPos(RowHeightMu());
}

void TBasePanelDesigner::ReadJsonExtras(const plat::JsonObject& aJson)
{
    if (aJson.contains(QStringLiteral("AutoPortsPerGroup"))) {
        // Ports per group comes first because its setter may cut the group count; a count read
        // earlier could be lost. A missing key falls back to the current value.
        SetUserPortsPerGroup(aJson.getInt(QStringLiteral("AutoPortsPerGroup"), fUserPortsPerGroup));
        SetUserGroupsPerRow(aJson.getInt(QStringLiteral("AutoGroupCount"), fUserGroupCount));
        SetUserRowsPerPanel(aJson.getInt(QStringLiteral("AutoRowCount"), fUserRowCount));
        if (aJson.contains(QStringLiteral("PortActualWidthMM")))
            SetPortWidthMM(aJson.getDouble(QStringLiteral("PortActualWidthMM")));
        else if (aJson.contains(QStringLiteral("PortWidthMM")))
            SetPortWidthMM(aJson.getDouble(QStringLiteral("PortWidthMM")));
    }
    // A length written in both forms reads from the millimetres: the inch
    // form (applied after it) loses a micrometre to rounding.
    const auto mm = [&aJson](const char* key, auto setter, TBasePanelDesigner* d) {
        if (const plat::JsonValue* v = aJson.find(QLatin1String(key)); v && v->isNumber())
            (d->*setter)(v->toDouble());
    };
    mm("LeftMarginMM", &TBasePanelDesigner::SetLeftMarginMM, this);
    mm("RightMarginMM", &TBasePanelDesigner::SetRightMarginMM, this);
    mm("HorzPortSpacingMM", &TBasePanelDesigner::SetHorzPortSpacingMM, this);
    mm("HorzGroupSpacingMM", &TBasePanelDesigner::SetHorzGroupSpacingMM, this);
    // With the Auto keys present the width was chosen above, where PortActualWidthMM has priority;
    // reading PortWidthMM here would overwrite it.
    if (!aJson.contains(QStringLiteral("AutoPortsPerGroup")))
        mm("PortWidthMM", &TBasePanelDesigner::SetPortWidthMM, this);
    if (fStatus == dsCustom && fDesignBox) {
        // Both lists hold plain pointers to items in the design box, so they are rebuilt from the
        // items now in it, and old pointers are dropped first.
        fSpacers.clear();
        fGroupSpacers.clear();
        for (TDesignBoxBaseItem* item : fDesignBox->Items()) {
            if (auto* s = dynamic_cast<TPortSpacer*>(item))
                fSpacers.push_back(s);
            else if (auto* g = dynamic_cast<TGroupSpacer*>(item))
                fGroupSpacers.push_back(g);
            // A reshaped panel read back is reshaped further like a new one.
            if (auto* q = dynamic_cast<TBaseQzDesignItem*>(item)) {
                watchItem(*q);
                // Stays above the highest ID read, so items added later do not repeat one: reading
                // IDs 3 and 7 gives at least 8.
                fNextItemID = std::max(fNextItemID, q->QzID() + 1);
            }
        }
    }
}

void TBasePanelDesigner::SortDesignItemsByClassAndPos()
{
    if (!fDesignBox)
        return;
    // The order is not a strict weak one (items of different kinds compare
    // equal), so a plain insertion sort: stable and well defined for it.
    const auto cmp = [](TDesignBoxBaseItem* a, TDesignBoxBaseItem* b) -> int {
        // Selectable items go last. Among items alike in that, spacers come first, and numbered
        // row items come before label fields and containers. Position, y before x, decides just
        // within one of these kinds.
        const bool sa = a->HasOption(TItemOption::canSelect), sb = b->HasOption(TItemOption::canSelect);
        if (sa != sb)
            return sa ? 1 : -1;
        const bool pa = dynamic_cast<TBasePanelSpacerItem*>(a), pb = dynamic_cast<TBasePanelSpacerItem*>(b);
        if (pa != pb)
            return pa ? -1 : 1;
        const bool na = dynamic_cast<TBaseNumberedRowItem*>(a), nb = dynamic_cast<TBaseNumberedRowItem*>(b);
        const bool fa = dynamic_cast<TLabelFieldItem*>(a) || dynamic_cast<TBasePanelContainer*>(a);
        const bool fb = dynamic_cast<TLabelFieldItem*>(b) || dynamic_cast<TBasePanelContainer*>(b);
        if (na && fb)
            return -1;
        if (fa && nb)
            return 1;
        if (!((pa && pb) || (fa && fb) || (na && nb)))
            return 0;
        const TPoint qa = a->muPos(), qb = b->muPos();
        if (qa.y != qb.y)
            return qa.y < qb.y ? -1 : 1;
        if (qa.x != qb.x)
            return qa.x < qb.x ? -1 : 1;
        return 0;
    };
    std::vector<TDesignBoxBaseItem*> items = fDesignBox->Items().asArray();
    for (size_t i = 1; i < items.size(); ++i) {
        TDesignBoxBaseItem* v = items[i];
        size_t j = i;
        while (j > 0 && cmp(v, items[j - 1]) < 0) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = v;
    }
    // The same pointers are put back in their new order, so this relies on Empty letting go of the
    // items without destroying them.
    fDesignBox->Items().Empty();
    for (TDesignBoxBaseItem* item : items)
        fDesignBox->Items().Append(item);
}

TDesignBoxItemArray TBasePanelDesigner::AddRowDecoration(TDesignerBuildConfig&, int32_t, TPointF, TPanelLabelPosition)
{
    // A plain panel has no row decoration, so callers must accept an empty array.
    return {};
}
