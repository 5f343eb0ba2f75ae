/*
 * Keeps the model behind a label or panel designer: a list of build configurations, the strip
 * height they share, and the JSON form of both. A setter on a configuration recalculates its
 * splits and reports to its parent designer, which lays everything out again and raises its event
 * unless an update bracket is open. Strip height travels the other way, from designer to
 * configurations. Reading a document first tries it on scratch objects and then repeats the read
 * on the real designer, so brackets must balance even when an exception passes through.
 */
#include "panels/model/Designer_Base.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/classRttiJsonSerialise.h"
#include "platform/json/Json.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Converts millimetres to Mu, the integer length unit of the layout fields, at 1000 Mu to the
// millimetre: 12 mm becomes 12000.
int32_t trunc1000(double v)
{
    return LengthToMu(v, 1000);
}

// The font RecalcSplits gives to a split that has none yet. Splits that already have a font keep
// theirs.
TDesignFont defaultSplitFont()
{
    TDesignFont f;
    f.SetName(QStringLiteral("Arial Narrow"));
    f.SetSize(14);
    f.SetStyle(TFontStyles{TFontStyle::fsBold});
    return f;
}

} // namespace

// ---- item info ----

void TPanelItemInfo::AddFlag(int32_t flag)
{
    // The number is checked before the cast, because a value outside the enumeration must not
    // reach the set. Such a flag is ignored without an error.
    if (flag >= 0 && flag <= 7 && flag <= int32_t(pPanelEnd))
        fFlags.Include(static_cast<TPanelItemFlag>(flag));
}

void TPanelItemInfo::RemoveFlag(int32_t flag)
{
    if (flag >= 0 && flag <= 7 && flag <= int32_t(pPanelEnd))
        fFlags.Exclude(static_cast<TPanelItemFlag>(flag));
}

void TPanelItemInfo::saveToJson(plat::JsonObject& json) const
{
    json.add(QStringLiteral("ItemIndex"), fItemIndex);
    json.add(QStringLiteral("LabelNumber"), fLabelNumber);
    json.add(QStringLiteral("RowNumber"), fRowNumber);
    json.add(QStringLiteral("WidthMu"), fWidthMu);
    json.add(QStringLiteral("HeightMu"), fHeightMu);
    json.add(QStringLiteral("BuildNumber"), fBuildNumber);
    json.add(QStringLiteral("PanelIndex"), fPanelIndex);
    json.add(QStringLiteral("Flags"), SetToNames(fFlags).join(QLatin1Char(',')));
    json.add(QStringLiteral("LabelPosition"), EnumToName(fLabelPosition));
}

// Keys missing from the document leave the current value standing, so a default-constructed item
// ends up with defaults for whatever is absent.
void TPanelItemInfo::loadFromJson(const plat::JsonObject& json)
{
    fItemIndex = json.getInt(QStringLiteral("ItemIndex"), fItemIndex);
    fLabelNumber = json.getInt(QStringLiteral("LabelNumber"), fLabelNumber);
    fRowNumber = json.getInt(QStringLiteral("RowNumber"), fRowNumber);
    // WidthMu decides for three fields: without it, HeightMu and BuildNumber are not read either,
    // even if the document has them.
    if (json.contains(QStringLiteral("WidthMu"))) {
        fWidthMu = json.getInt(QStringLiteral("WidthMu"), fWidthMu);
        fHeightMu = json.getInt(QStringLiteral("HeightMu"), fHeightMu);
        fBuildNumber = json.getInt(QStringLiteral("BuildNumber"), fBuildNumber);
    }
    fPanelIndex = json.getInt(QStringLiteral("PanelIndex"), fPanelIndex);
    // The names replace the whole set rather than adding to it. Names that are not known are
    // dropped, and an empty text gives an empty set because empty parts are skipped. A missing or
    // non-text value keeps the old flags.
    if (const plat::JsonValue* v = json.find(QStringLiteral("Flags")); v && v->isString()) {
        TPanelItemFlags flags;
        for (const QString& n : v->toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            TPanelItemFlag f{};
            if (EnumFromName(n.trimmed(), f))
                flags.Include(f);
        }
        fFlags = flags;
    }
    if (const plat::JsonValue* v = json.find(QStringLiteral("LabelPosition")); v && v->isString())
        EnumFromName(v->toString(), fLabelPosition);
}

// ---- visual options ----

PLAT_DEFINE_CLASS(TDesignerVisualOptions)
void TDesignerVisualOptions::declareProperties(plat::PropertyTable<TDesignerVisualOptions>& p)
{
    p.boolean("EventsEnabled", &TDesignerVisualOptions::EventsEnabled, &TDesignerVisualOptions::SetEventsEnabled);
    p.boolean("ShowSpacing", &TDesignerVisualOptions::ShowSpacing, &TDesignerVisualOptions::SetShowSpacing);
    p.boolean("ShowSplitEdges", &TDesignerVisualOptions::ShowSplitEdges, &TDesignerVisualOptions::SetShowSplitEdges);
    p.boolean("SelectSpacing", &TDesignerVisualOptions::SelectSpacing, &TDesignerVisualOptions::SetSelectSpacing);
    p.boolean("ShowPageBreaks", &TDesignerVisualOptions::ShowPageBreaks, &TDesignerVisualOptions::SetShowPageBreaks);
}

// The value is stored even while events are disabled; the callback is simply not raised for that
// change. The same holds for the two setters below. Setting the present value again does nothing.
void TDesignerVisualOptions::SetShowSpacing(bool v)
{
    if (v == fShowSpacing)
        return;
    fShowSpacing = v;
    if (fEventsEnabled && OnShowSpacingChange)
        OnShowSpacingChange(this);
}

void TDesignerVisualOptions::SetSelectSpacing(bool v)
{
    if (v == fSelectSpacing)
        return;
    fSelectSpacing = v;
    if (fEventsEnabled && OnSpacingSelectableChange)
        OnSpacingSelectableChange(this);
}

void TDesignerVisualOptions::SetShowSplitEdges(bool v)
{
    if (v == fShowSplitEdges)
        return;
    // This option has no callback of its own: the designer is asked directly to place its field
    // items again, since the split edges affect where they go.
    fShowSplitEdges = v;
    if (fEventsEnabled && fBaseDesigner)
        fBaseDesigner->UpdateFieldItemPositions();
}

// ---- build configuration ----

PLAT_DEFINE_CLASS(TDesignerBuildConfig)
void TDesignerBuildConfig::declareProperties(plat::PropertyTable<TDesignerBuildConfig>& p)
{
    using C = TDesignerBuildConfig;
    p.integer("BuildIndex", &C::BuildIndex, &C::SetBuildIndex);
    p.integer("ListIndex", &C::ListIndex, &C::SetListIndex);
    p.integer("PortWidthMu", &C::PortWidthMu, &C::SetPortWidthMu);
    p.floating("PortWidthMM", &C::PortWidthMM, nullptr);
    p.enumeration("PortsAndTitles", &C::PortsAndTitles, &C::SetPortsAndTitles,
                  {"ptPorts", "ptPortsAndTitles", "ptTitles"});
    // The two spans have no setter in the table because fromJsonObject reads them by hand: what
    // the number in PortLabelSpan means depends on the version of the document. The heights
    // without a setter are results of RecalcSplits and cannot be set from outside.
    p.enumeration("PortLabelSpan", &C::PortLabelSpan, nullptr, {"spanNone", "spanPort"});
    p.enumeration("TitleLabelSpan", &C::TitleLabelSpan, nullptr, {"titleNone", "titlePerGroup", "titlePerRow"});
    p.enumeration("Material", &C::Material, &C::SetMaterial, {"matNonAdhesive", "matAdhesive"});
    p.integer("BuildNumber", &C::BuildNumber, &C::SetBuildNumber);
    p.integer("ListNumber", &C::ListNumber, &C::SetListNumber);
    p.enumeration("OffsetType", &C::OffsetType, &C::SetOffsetType, {"nextPort", "nextGroup", "nextRow", "nextPanel"});
    p.integer("LabelHeightMu", &C::LabelHeightMu, nullptr);
    p.floating("LabelHeightMM", &C::LabelHeightMM, nullptr);
    p.floating("LabelHeightIn", &C::LabelHeightIn, nullptr);
    p.integer("SplitCount", &C::SplitCount, &C::SetSplitCount);
    p.floating("ActualSplitHeightMM", &C::ActualSplitHeightMM, nullptr);
    p.floating("ActualSplitHeightIn", &C::ActualSplitHeightIn, nullptr);
    p.integer("ActualSplitHeightMu", &C::ActualSplitHeightMu, nullptr);
    p.integer("VisibleSplitCount", &C::VisibleSplitCount, nullptr);
}

// The splits are calculated at once so that the label height, visible split count and font list
// agree with each other before anyone asks for them.
TDesignerBuildConfig::TDesignerBuildConfig(TBaseDesigner* aParent) : fParent(aParent)
{
    RecalcSplits();
}

TDesignerBuildConfig::~TDesignerBuildConfig() = default;

// Copies the spans, material and port width but not the build index, split count, offset type,
// fonts, ports or titles. The spans are written without a recalculation, so the caller should
// bracket this with BeginUpdate and EndUpdate, as NewBuildConfig does; EndUpdate then brings the
// splits into line.
void TDesignerBuildConfig::Assign(const TDesignerBuildConfig& aSource)
{
    fPortLabelSpan = aSource.fPortLabelSpan;
    fTitleLabelSpan = aSource.fTitleLabelSpan;
    SetMaterial(aSource.Material());
    SetPortWidthMu(aSource.PortWidthMu());
}

namespace {

[[noreturn]] void invalidProperty(const char* name)
{
    throw plat::EConvertError(QStringLiteral("Invalid value for property \"%1\"").arg(QLatin1String(name)));
}

} // namespace

// Build indexes count from 0 and build numbers from 1, both kept in the same field: setting number
// 3 stores index 2. Values beyond MaxDesignerBuilds throw, which also stops a document with an
// impossible build while it is being read.
void TDesignerBuildConfig::SetBuildIndex(int32_t v)
{
    if (v < 0 || v >= MaxDesignerBuilds)
        invalidProperty("BuildIndex");
    fBuildIndex = v;
}

void TDesignerBuildConfig::SetBuildNumber(int32_t v)
{
    if (v < 1 || v > MaxDesignerBuilds)
        invalidProperty("BuildNumber");
    fBuildIndex = v - 1;
}

// A build has a single list, so index 0 is the one value accepted, and number 1 in SetListNumber
// below.
void TDesignerBuildConfig::SetListIndex(int32_t v)
{
    if (v != 0)
        invalidProperty("ListIndex");
    fListIndex = v;
}

void TDesignerBuildConfig::SetListNumber(int32_t v)
{
    if (v != 1)
        invalidProperty("ListNumber");
    fListIndex = v - 1;
}

// The way from a configuration to a new layout. While a bracket is open on the configuration
// nothing is reported, and EndUpdate makes up for it with one report.
void TDesignerBuildConfig::notifyParent()
{
    if (fUpdateCount == 0 && fParent)
        fParent->Changed();
}

// Closing the outermost bracket recalculates the splits whether or not anything changed, which
// fields written directly inside the bracket depend on. A call without a matching BeginUpdate
// leaves the count at 0 and still recalculates.
void TDesignerBuildConfig::EndUpdate(bool CallEvent)
{
    if (fUpdateCount > 0)
        --fUpdateCount;
    if (fUpdateCount == 0) {
        RecalcSplits();
        if (CallEvent)
            notifyParent();
    }
}

// Derives the label height, split count, split height, centring offset and font list from the
// strip height, spans and wanted split count. It must run after any of those three change, because
// the layout reads the results. It raises no event itself.
void TDesignerBuildConfig::RecalcSplits()
{
    int32_t label = 0, split = 0, count = 0;
    if (HasPortsAndTitles()) {
        // Ports and titles share the strip, so each gets half of it and a single split. The label
        // is never made lower than the minimum split: with a minimum of 4000 Mu, a 6000 Mu strip
        // gives a label of 4000 although half is 3000.
        label = std::max(fStripHeightMu / 2, MinSplitHeightMu);
        split = fStripHeightMu / 2;
        count = 1;
    } else {
        label = fStripHeightMu;
        // A split count below 1 (a strip under 4 mm, or a document's 0) counts as 1.
        count = std::max(1, fSplitCount);
        split = fStripHeightMu / count;
    }
    if (label > 0) {
        // Lowers the count until a split reaches the minimum height. With a minimum of 4000 Mu,
        // four splits on a 12000 Mu strip give 3000 each, so the count drops to 3 and the next
        // round gives 4000. A strip lower than one split ends with a count of 0.
        while (split < MinSplitHeightMu && count > 0) {
            split = label / count;
            if (split < MinSplitHeightMu)
                --count;
        }
    }
    // The reduced count replaces the wanted one. A strip that forced 4 splits down to 3 keeps 3
    // when it grows again.
    fSplitCount = count;
    fLabelHeightMu = label;
    if (label <= 0) {
        fActualSplitHeightMu = 0;
        fVisibleSplitCount = 0;
        fSplitOffsetMu = {0, 0};
    } else {
        fActualSplitHeightMu = split;
        fVisibleSplitCount = count;
        // Integer division can leave a few Mu over; half of that remainder is put before the first
        // split, which centres the splits on the label.
        fSplitOffsetMu = {0, (label - split * count) / 2};
    }
    const size_t want = size_t(std::max(0, fVisibleSplitCount));
    // Keeps one font for each visible split. New splits get the default font, and the fonts of
    // splits that disappear are lost: showing those splits again starts from the default.
    while (fFonts.size() < want)
        fFonts.push_back(defaultSplitFont());
    fFonts.resize(want);
}

// The number of splits a strip has room for, halved when ports and titles share it. With a minimum
// split of 4000 Mu, a 25000 Mu strip allows 6, or 3 with titles. Zero means that titles do not fit
// at all.
int32_t TDesignerBuildConfig::MaxSplitCount(int32_t aStripHeightMu, bool aHasPortsAndTitles,
                                            int32_t aMinHeightForTitlesMu)
{
    if (aHasPortsAndTitles && aStripHeightMu < aMinHeightForTitlesMu)
        return 0;
    int32_t n = aStripHeightMu / MinSplitHeightMu;
    if (aHasPortsAndTitles)
        n /= 2;
    return n;
}

// Answers for a split count that need not be the present one, so a choice can be shown before it
// is made. A 24 mm label with 3 splits gives 8.0; a count of 0 is treated as 1 to avoid dividing
// by zero.
double TDesignerBuildConfig::GetSplitHeightForUnits(int32_t aSplitCount, TDesignMeasurementUnit aMeasurementUnits) const
{
    const double h = aMeasurementUnits == unitMM ? LabelHeightMM() : LabelHeightIn();
    return h / std::max(1, aSplitCount);
}

// Raises an offset that would start a build inside the stretch covered by one title. With a title
// per row, nextPort and nextGroup both become nextRow; nextPanel is already the widest and passes
// unchanged.
TPanelOffsetType TDesignerBuildConfig::ValidOffsetType(TPanelOffsetType v) const
{
    if (fTitleLabelSpan == titlePerGroup && v == nextPort)
        v = nextGroup;
    else if (fTitleLabelSpan == titlePerRow && (v == nextPort || v == nextGroup))
        v = nextRow;
    // The title span of the build just before this one limits the offset as well. The comparison
    // with nextRow depends on the enumeration running from nextPort up to nextPanel, so its order
    // must be kept.
    if (fBuildIndex > 0 && fParent) {
        if (const TDesignerBuildConfig* prev = fParent->GetBuildConfig(fBuildIndex - 1)) {
            if (prev->fTitleLabelSpan == titlePerGroup && v == nextPort)
                v = nextGroup;
            else if (prev->fTitleLabelSpan == titlePerRow && v < nextRow)
                v = nextRow;
        }
    }
    return v;
}

// The offset type is checked again after the spans are stored, since it is judged by the new title
// span. The parent is told even when the spans are the same; inside a bracket that report is held
// back.
void TDesignerBuildConfig::SetSpans(TPortLabelSpan aPortLabelSpan, TTitleLabelSpan aTitleLabelSpan)
{
    const bool changed = aPortLabelSpan != fPortLabelSpan || aTitleLabelSpan != fTitleLabelSpan;
    fPortLabelSpan = aPortLabelSpan;
    fTitleLabelSpan = aTitleLabelSpan;
    FOffsetType = ValidOffsetType(FOffsetType);
    if (changed)
        RecalcSplits();
    notifyParent();
}

// The choice is not stored but read from the two spans. The title span is tested first, so a
// configuration with neither span counts as ports only.
TPortsAndTitles TDesignerBuildConfig::PortsAndTitles() const
{
    if (fTitleLabelSpan == titleNone)
        return ptPorts;
    if (fPortLabelSpan == spanNone)
        return ptTitles;
    return ptPortsAndTitles;
}

void TDesignerBuildConfig::SetPortsAndTitles(TPortsAndTitles v)
{
    const TPortLabelSpan oldPort = fPortLabelSpan;
    const TTitleLabelSpan oldTitle = fTitleLabelSpan;
    // Turning titles on keeps a per-row span if there is one and otherwise starts with one title
    // per group. Going from per row to ports only and back therefore ends at per group, because
    // ports only clears the title span.
    const TTitleLabelSpan title = fTitleLabelSpan == titleNone ? titlePerGroup : fTitleLabelSpan;
    BeginUpdate();
    switch (v) {
    case ptPorts: SetSpans(spanPort, titleNone); break;
    case ptPortsAndTitles: SetSpans(spanPort, title); break;
    case ptTitles: SetSpans(spanNone, title); break;
    }
    // The count is lowered by hand instead of through EndUpdate, which would report a change even
    // if the spans came out the same. On a real change DoAfterChangePortConfig must run before the
    // layout that notifyParent starts.
    --fUpdateCount;
    if (oldPort != fPortLabelSpan || oldTitle != fTitleLabelSpan) {
        RecalcSplits();
        if (fParent) {
            fParent->DoAfterChangePortConfig();
            notifyParent();
        }
    }
}

// The stored type may differ from the requested one: asking for nextPort while there is a title
// per group stores nextGroup.
void TDesignerBuildConfig::SetOffsetType(TPanelOffsetType v)
{
    FOffsetType = ValidOffsetType(v);
    notifyParent();
}

void TDesignerBuildConfig::SetPortWidthMu(int32_t v)
{
    if (v == fPortWidthMu)
        return;
    fPortWidthMu = v;
    notifyParent();
}

// RecalcSplits may store a lower count than the one asked for, so callers should read the count
// back. The split event is raised before the new layout.
void TDesignerBuildConfig::SetSplitCount(int32_t v)
{
    if (v == fSplitCount)
        return;
    fSplitCount = v;
    RecalcSplits();
    if (fUpdateCount == 0 && fParent)
        fParent->DoSplitCountChanged();
    notifyParent();
}

// Leaves the layout to the designer, which calls this for all its configurations and then lays out
// once. What counts for the event is the number of visible splits, so a height change that keeps
// the number reports nothing.
void TDesignerBuildConfig::SetStripHeightMu(int32_t v)
{
    if (v == fStripHeightMu)
        return;
    const int32_t before = fVisibleSplitCount;
    fStripHeightMu = v;
    RecalcSplits();
    if (before != fVisibleSplitCount && fParent)
        fParent->DoSplitCountChanged();
}

// Returns to a single split without ports or titles, and drops any open bracket by clearing the
// count. Spans, port width and strip height are kept.
void TDesignerBuildConfig::ResetToDefaults()
{
    fMaterial = matNonAdhesive;
    fUpdateCount = 0;
    fSplitCount = 1;
    ClearPorts();
    ClearTitles();
    FOffsetType = nextGroup;
    RecalcSplits();
}

TPanelItemInfo* TDesignerBuildConfig::AddPort(int32_t aItemIndex, int32_t aLabelNumber, int32_t aRowNumber)
{
    return AddPort(std::make_unique<TPanelItemInfo>(aItemIndex, aLabelNumber, aRowNumber));
}

// Takes ownership and returns a borrowed pointer. It stays valid while the list grows, because the
// items live on the heap, and ends when the list is cleared.
TPanelItemInfo* TDesignerBuildConfig::AddPort(std::unique_ptr<TPanelItemInfo> item)
{
    fPorts.push_back(std::move(item));
    return fPorts.back().get();
}

TPanelItemInfo* TDesignerBuildConfig::AddTitle(int32_t aItemIndex, int32_t aLabelNumber, int32_t aRowNumber)
{
    return AddTitle(std::make_unique<TPanelItemInfo>(aItemIndex, aLabelNumber, aRowNumber));
}

TPanelItemInfo* TDesignerBuildConfig::AddTitle(std::unique_ptr<TPanelItemInfo> item)
{
    fTitles.push_back(std::move(item));
    return fTitles.back().get();
}

int32_t TDesignerBuildConfig::UnusedPortCount() const
{
    int32_t n = 0;
    for (const auto* list : {&fPorts, &fTitles})
        for (const auto& p : *list)
            n += p->isOutput() ? 1 : 0;
    return n;
}

TPanelItemInfo* TDesignerBuildConfig::GetPortItem(int32_t Index) const
{
    return Index >= 0 && Index < PortCount() ? fPorts[size_t(Index)].get() : nullptr;
}

// Throws on an index outside the list, whereas GetPortItem above returns null; callers cannot
// treat the two alike.
TPanelItemInfo* TDesignerBuildConfig::GetTitleItem(int32_t index) const
{
    if (index < 0 || index >= TitleCount())
        throw plat::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fTitles[size_t(index)].get();
}

namespace {

// The layout numbers a build's ports (and titles) in a run, so the entry
// sits at its distance from the first; a list read from a document may
// hold any numbers, and is searched.
TPanelItemInfo* findByItemIndex(const std::vector<std::unique_ptr<TPanelItemInfo>>& list, int32_t absIndex)
{
    if (list.empty())
        return nullptr;
    // For a build whose items run from 24 to 47, index 30 gives position 6. The item found there
    // must still carry the number asked for, otherwise the search below decides. The difference is
    // taken in 64 bits because numbers from a document could overflow 32.
    const int64_t k = int64_t(absIndex) - list.front()->ItemIndex();
    if (k >= 0 && k < int64_t(list.size()) && list[size_t(k)]->ItemIndex() == absIndex)
        return list[size_t(k)].get();
    for (const auto& p : list)
        if (p->ItemIndex() == absIndex)
            return p.get();
    return nullptr;
}

} // namespace

TPanelItemInfo* TDesignerBuildConfig::GetPort(int32_t absIndex) const
{
    return findByItemIndex(fPorts, absIndex);
}

TPanelItemInfo* TDesignerBuildConfig::GetTitle(int32_t absIndex) const
{
    return findByItemIndex(fTitles, absIndex);
}

const TDesignFont& TDesignerBuildConfig::GetFont(int32_t splitIndex) const
{
    if (splitIndex < 0 || splitIndex >= FontCount())
        throw plat::Exception(QStringLiteral("List index out of bounds (%1)").arg(splitIndex));
    return fFonts[size_t(splitIndex)];
}

// An index without a font is ignored instead of throwing as GetFont does, because the designer
// passes the split index of whatever field it is updating.
void TDesignerBuildConfig::SetFont(int32_t splitIndex, const TDesignFont& Value)
{
    if (splitIndex >= 0 && splitIndex < FontCount())
        fFonts[size_t(splitIndex)].Assign(Value);
}

// The two lists are written even when empty. That matters on reading, where an empty array clears
// the list of a configuration merged into and a missing one leaves it alone.
plat::JsonObject TDesignerBuildConfig::toJsonObject() const
{
    plat::JsonObject json;
    RttiObjectToJson(json, this, false, false, rjoProperties);
    plat::JsonArray ports, titles;
    for (const auto& p : fPorts) {
        plat::JsonObject o;
        p->saveToJson(o);
        ports.add(std::move(o));
    }
    for (const auto& t : fTitles) {
        plat::JsonObject o;
        t->saveToJson(o);
        titles.add(std::move(o));
    }
    json.add(QStringLiteral("Ports"), std::move(ports));
    json.add(QStringLiteral("Titles"), std::move(titles));
    return json;
}

namespace {

// An ordinal of a document that is no member fails like a value of the wrong kind.
template <class E>
bool readSpan(const plat::JsonObject& json, const QString& key, E& out, int count)
{
    const plat::JsonValue* v = json.find(key);
    if (!v || v->isNull())
        return false;
    if (!v->isNumber() || v->toInt(-1) < 0 || v->toInt(-1) >= count)
        throw plat::EConvertError(QStringLiteral("Invalid value for property \"%1\"").arg(key));
    out = static_cast<E>(v->toInt());
    return true;
}

} // namespace

// Call this inside BeginUpdate and EndUpdate. The spans are written to the fields before SetSpans
// sees them, so it finds no change and skips the recalculation; the closing EndUpdate does it.
void TDesignerBuildConfig::fromJsonObject(const plat::JsonObject& jBuildConfig, const QString& aVersionString,
                                          bool isLegacyPortLabelSpan, TPortLabelSpan aLegacyPortLabelSpan)
{
    RttiObjectFromJson(jBuildConfig, this, rjoProperties);
    TPortLabelSpan port = fPortLabelSpan;
    TTitleLabelSpan title = fTitleLabelSpan;
    // Before 5.5.20.2 "PortLabelSpan" said 0 ports, 1 titles per group, 2 titles per row.
    int32_t legacyPort = -1;
    const bool hasPortKey = jBuildConfig.contains(QStringLiteral("PortLabelSpan"));
    // The wider range of three is accepted first because the version has not been looked at yet.
    // For a newer document the value 2 is rejected a few lines further down.
    if (hasPortKey)
        readSpan(jBuildConfig, QStringLiteral("PortLabelSpan"), legacyPort, 3);
    readSpan(jBuildConfig, QStringLiteral("TitleLabelSpan"), title, 3);
    const bool older = TVersionNumber(aVersionString).VersionCompare(5, 5, 20, 2) < 0;
    if (hasPortKey && !older) {
        if (legacyPort > 1)
            throw plat::EConvertError(QStringLiteral("Invalid value for property \"PortLabelSpan\""));
        port = static_cast<TPortLabelSpan>(legacyPort);
    }
    fPortLabelSpan = port;
    fTitleLabelSpan = title;
    SetSpans(port, title);
    for (const auto* key : {"Ports", "Titles"}) {
        const plat::JsonArray* a = jBuildConfig.getArray(QLatin1String(key));
        if (!a)
            continue;
        // The document's lists are where its layout put this build's ports
        // and titles: a configuration merged into takes them instead of its
        // own (kept, the build's ports would count twice).
        (key[0] == 'P' ? fPorts : fTitles).clear();
        for (const auto& e : *a) {
            if (const plat::JsonObject* o = e.toObject()) {
                auto info = std::make_unique<TPanelItemInfo>();
                info->loadFromJson(*o);
                (key[0] == 'P' ? fPorts : fTitles).push_back(std::move(info));
            }
        }
    }
    // Translates the older meaning once everything else is read. A 5.5.19 document with a
    // PortLabelSpan of 2 becomes spanNone with titlePerRow, that is, titles only.
    if (older && hasPortKey) {
        switch (legacyPort) {
        case 0: SetSpans(spanPort, title); break;
        case 1: SetSpans(spanNone, titlePerGroup); break;
        case 2: SetSpans(spanNone, titlePerRow); break;
        default: break;
        }
    }
    // A port span given at designer level overrides the configuration's own, and TitlePosition,
    // applied after it, overrides the title span. The order of these steps decides which key wins.
    if (isLegacyPortLabelSpan)
        SetSpans(aLegacyPortLabelSpan, fTitleLabelSpan);
    TTitleLabelSpan oldName = fTitleLabelSpan;
    if (readSpan(jBuildConfig, QStringLiteral("TitlePosition"), oldName, 3))
        SetSpans(fPortLabelSpan, oldName);
    // Without the key, the offset is set outright to nextPanel, replacing whatever the
    // configuration held before. This comes last so that none of the SetSpans calls above works on
    // it again.
    if (!jBuildConfig.contains(QStringLiteral("OffsetType")))
        FOffsetType = nextPanel;
}

// ---- designer ----

PLAT_DEFINE_CLASS(TBaseDesigner)
void TBaseDesigner::declareProperties(plat::PropertyTable<TBaseDesigner>& p)
{
    using D = TBaseDesigner;
    p.string("Name", &D::Name, &D::SetName);
    p.enumeration("Status", &D::Status, &D::SetStatus, {"dsAuto", "dsCustom", "dsDesigning"});
    p.string("TemplateName", &D::TemplateName, &D::SetTemplateName);
    p.floating("StripHeightMM", &D::StripHeightMM, nullptr);
    p.floating("StripHeightIn", &D::StripHeightIn, nullptr);
    p.integer("StripHeightMu", &D::StripHeightMu, &D::SetStripHeightMu);
    p.integer("AdjStripHeightMu", &D::AdjStripHeightMu, &D::SetAdjStripHeightMu);
    p.integer("ActiveBuildIndex", &D::ActiveBuildIndex, &D::SetActiveBuildIndex);
    p.integer("ActiveListIndex", &D::ActiveListIndex, [](D& d, int32_t v) { d.SetActiveListIndex(v); });
    p.boolean("PortVertLines", &D::PortVertLines, &D::SetPortVertLines);
    p.boolean("GroupVertLines", &D::GroupVertLines, &D::SetGroupVertLines);
    p.boolean("PortOutlines", &D::PortOutlines, &D::SetPortOutlines);
    p.string("UniqueID", &D::UniqueID, nullptr);
    p.boolean("useBuildColours", &D::useBuildColours, &D::SetuseBuildColours);
}

// A designer starts with one configuration, which it owns, so that the strip height and layout
// have something to work on. The design box is borrowed and may be null; the methods that use it
// do nothing in that case.
TBaseDesigner::TBaseDesigner(TDesignBox* ADesignBox, bool /*AutoBuild*/)
    : fVisualOptions(std::make_unique<TDesignerVisualOptions>(this)), fDesignBox(ADesignBox)
{
    auto* config = new TDesignerBuildConfig(this);
    AddBuildConfig(config, true);
}

TBaseDesigner::~TBaseDesigner() = default;

void TBaseDesigner::SetDefaults()
{
    fActiveBuildIndex = 0;
    fActiveListIndex = 0;
    fUpdateCount = 0;
    fLayoutUpdateCount = 0;
    fPortVertLines = false;
    fGroupVertLines = false;
    fPortOutlines = false;
    fName.clear();
}

// Both kinds of bracket hold back the layout and the event. The layout comes first, so a listener
// to OnChange sees the new positions.
void TBaseDesigner::Changed()
{
    if (fUpdateCount != 0 || fLayoutUpdateCount != 0)
        return;
    AutoLayout();
    if (OnChange)
        OnChange(this);
}

// While several configurations are being changed the calls are merely counted. SetStripHeightMu
// turns that count into a single event.
void TBaseDesigner::DoSplitCountChanged()
{
    if (fInConfigUpdate)
        ++fSplitCountChanges;
    else if (OnSplitCountChanged)
        OnSplitCountChanged(this);
}

void TBaseDesigner::DoLabelDataChanged()
{
    if (fDesignBox && fUpdateCount == 0 && fLayoutUpdateCount == 0)
        UpdateLabelData(true, -1, -1, -1);
}

void TBaseDesigner::SetActiveListIndex(int)
{
    // One configuration per build: the list is always the first.
    fActiveListIndex = 0;
}

// Also silences the visual options, whose callbacks could otherwise act on a layout that is half
// changed. Close it with EndLayoutUpdate, or with CancelLayoutUpdate to end the bracket without a
// new layout.
void TBaseDesigner::BeginLayoutUpdate()
{
    ++fLayoutUpdateCount;
    fVisualOptions->SetEventsEnabled(false);
}

void TBaseDesigner::EndLayoutUpdate()
{
    if (fLayoutUpdateCount > 0)
        --fLayoutUpdateCount;
    fVisualOptions->SetEventsEnabled(fLayoutUpdateCount == 0);
    Changed();
}

void TBaseDesigner::CancelLayoutUpdate()
{
    if (fLayoutUpdateCount > 0)
        --fLayoutUpdateCount;
    fVisualOptions->SetEventsEnabled(fLayoutUpdateCount == 0);
}

void TBaseDesigner::BeginDesignBoxUpdate()
{
    if (fDesignBox)
        fDesignBox->BeginUpdate();
}

void TBaseDesigner::EndDesignBoxUpdate()
{
    if (fDesignBox)
        fDesignBox->Endupdate(true);
}

// Returns the build's configuration, making it if necessary; the designer keeps ownership. A new
// one takes its settings from the last configuration in the list. An index out of range throws
// before the list is touched.
TDesignerBuildConfig* TBaseDesigner::NewBuildConfig(int32_t aBuildIndex, int32_t, bool aActivate)
{
    TDesignerBuildConfig* config = GetBuildConfig(aBuildIndex);
    if (!config) {
        auto made = std::make_unique<TDesignerBuildConfig>(this);
        made->SetBuildIndex(aBuildIndex);
        made->SetListIndex(0);
        if (!fBuildConfigs.empty()) {
            made->BeginUpdate();
            made->Assign(*fBuildConfigs.back());
            // Closed without an event: the new configuration is not in the designer's list yet, so
            // a layout at this point would miss it.
            made->EndUpdate(false);
        }
        config = made.get();
        fBuildConfigs.push_back(std::move(made));
    }
    config->SetStripHeightMu(fStripHeightMu);
    config->RecalcSplits();
    if (aActivate) {
        fActiveBuildIndex = config->BuildIndex();
        fActiveListIndex = 0;
    }
    return config;
}

// Takes ownership of the pointer. A configuration the designer already owns is moved to the end
// instead, and its old entry is released first so that two owners never hold it. The result is the
// position in the list, which need not equal the build index.
int32_t TBaseDesigner::AddBuildConfig(TDesignerBuildConfig* config, bool activate)
{
    std::unique_ptr<TDesignerBuildConfig> owned;
    for (auto it = fBuildConfigs.begin(); it != fBuildConfigs.end(); ++it) {
        if (it->get() == config) {
            owned = std::move(*it);
            fBuildConfigs.erase(it);
            break;
        }
    }
    if (!owned)
        owned.reset(config);
    fBuildConfigs.push_back(std::move(owned));
    if (activate || fBuildConfigs.size() == 1) {
        fActiveBuildIndex = config->BuildIndex();
        fActiveListIndex = 0;
    }
    config->SetStripHeightMu(fStripHeightMu);
    config->RecalcSplits();
    return int32_t(fBuildConfigs.size()) - 1;
}

int32_t TBaseDesigner::IndexOfBuildConfig(int32_t aBuildIndex, int32_t aListIndex) const
{
    for (size_t i = 0; i < fBuildConfigs.size(); ++i)
        if (fBuildConfigs[i]->BuildIndex() == aBuildIndex && fBuildConfigs[i]->ListIndex() == aListIndex)
            return int32_t(i);
    return -1;
}

int32_t TBaseDesigner::IndexOfBUildConfig(const TDesignerBuildConfig* aBuildConfig) const
{
    for (size_t i = 0; i < fBuildConfigs.size(); ++i)
        if (fBuildConfigs[i].get() == aBuildConfig)
            return int32_t(i);
    return -1;
}

// Frees the configuration, so borrowed pointers to it and its items end here. An index outside the
// list is ignored, and the positions of later configurations move down by one.
void TBaseDesigner::DeleteBuildConfig(int32_t index)
{
    if (index >= 0 && index < BuildConfigCount())
        fBuildConfigs.erase(fBuildConfigs.begin() + index);
}

// Leaves the designer without any configuration, which the layouts cannot work with; readDocument
// fills the list again or throws.
void TBaseDesigner::ClearBuildConfigs()
{
    while (!fBuildConfigs.empty())
        fBuildConfigs.pop_back();
}

int32_t TBaseDesigner::BuildCount() const
{
    return int32_t(std::count_if(fBuildConfigs.begin(), fBuildConfigs.end(),
                                 [](const auto& c) { return c->ListIndex() == 0; }));
}

TDesignerBuildConfig* TBaseDesigner::GetBuildConfig(int32_t BuildIndex, int32_t) const
{
    for (const auto& c : fBuildConfigs)
        if (c->BuildIndex() == BuildIndex && c->ListIndex() == 0)
            return c.get();
    return nullptr;
}

void TBaseDesigner::TruncateBuilds(int32_t aMaxBuildNumber)
{
    if (aMaxBuildNumber <= 0)
        return;
    // Runs from the end because each deletion shifts the positions after it. A limit of 2 keeps
    // build indexes 0 and 1.
    for (int32_t i = BuildConfigCount() - 1; i >= 0; --i)
        if (fBuildConfigs[size_t(i)]->BuildNumber() > aMaxBuildNumber)
            DeleteBuildConfig(i);
}

void TBaseDesigner::ClearPortsAndTitles()
{
    // Looks builds up by index, not by list position; the null test covers a list whose indexes
    // have a gap.
    for (int32_t b = 0; b < BuildCount(); ++b)
        if (TDesignerBuildConfig* c = GetBuildConfig(b)) {
            c->ClearPorts();
            c->ClearTitles();
        }
}

// Keeps the builds and resets their contents. SetDefaults clears both update counts, so the
// Changed at the end really does lay out, even if a bracket was open.
void TBaseDesigner::Reset(bool CallEvents)
{
    SetDefaults();
    for (auto it = fBuildConfigs.rbegin(); it != fBuildConfigs.rend(); ++it)
        (*it)->ResetToDefaults();
    if (CallEvents)
        Changed();
}

void TBaseDesigner::SetStripHeightMu(int32_t v)
{
    fStripHeightMu = v;
    // The flag is saved because this also runs inside readDocument, where it is already set and
    // has to stay set afterwards.
    const bool saved = fInConfigUpdate;
    fInConfigUpdate = true;
    fSplitCountChanges = 0;
    for (const auto& c : fBuildConfigs)
        c->SetStripHeightMu(v);
    fInConfigUpdate = saved;
    // One event stands for all configurations: a new height that alters the visible splits of
    // three builds raises it once, and before the layout.
    if (fUpdateCount == 0 && fSplitCountChanges > 0 && OnSplitCountChanged)
        OnSplitCountChanged(this);
    Changed();
}

void TBaseDesigner::SetAdjStripHeightMu(int32_t v)
{
    if (v == FAdjStripHeightMu)
        return;
    // The correction is limited to 1 mm either way: 2500 is stored as 1000. The comparison above
    // uses the unlimited value, so asking for 2500 a second time lays out again.
    FAdjStripHeightMu = std::clamp(v, -1000, 1000);
    Changed();
}

// Runs over the box's own list, not a copy, so the function passed in should change items but not
// add or remove them. Without a design box it does nothing.
void TBaseDesigner::forEachItem(const std::function<void(TDesignBoxBaseItem*)>& f) const
{
    if (!fDesignBox)
        return;
    for (TDesignBoxBaseItem* item : fDesignBox->Items())
        f(item);
}

void TBaseDesigner::SetuseBuildColours(bool v)
{
    fUseBuildColours = v;
    forEachItem([v](TDesignBoxBaseItem* item) {
        if (auto* f = dynamic_cast<TLabelFieldItem*>(item))
            f->SetUseBuildColours(v);
    });
}

void TBaseDesigner::SetGroupVertLines(bool v)
{
    if (v == fGroupVertLines)
        return;
    fGroupVertLines = v;
    if (fDesignBox && fUpdateCount == 0) {
        TDesignUpdateBracket bracket(*fDesignBox);
        forEachItem([v](TDesignBoxBaseItem* item) {
            if (auto* s = dynamic_cast<TLabelGroupSpace*>(item))
                s->LineOptions().SetLineType(v ? ltVertLine : ltNone);
        });
    }
    Changed();
}

void TBaseDesigner::SetPortVertLines(bool v)
{
    if (v == fPortVertLines)
        return;
    fPortVertLines = v;
    // Vertical lines and outlines are two uses of the same line type on the same items, so turning
    // one on turns the other off. Turning the chosen one off returns the items to ltDivider.
    if (v)
        fPortOutlines = false;
    if (fDesignBox && fUpdateCount == 0)
        forEachItem([v](TDesignBoxBaseItem* item) {
            if (auto* l = dynamic_cast<TBaseLabelLineItem*>(item))
                l->LineOptions().SetLineType(v ? ltVertLine : ltDivider);
        });
    Changed();
}

void TBaseDesigner::SetPortOutlines(bool v)
{
    if (v == fPortOutlines)
        return;
    fPortOutlines = v;
    if (v)
        fPortVertLines = false;
    forEachItem([v](TDesignBoxBaseItem* item) {
        if (auto* l = dynamic_cast<TBaseLabelLineItem*>(item))
            l->LineOptions().SetLineType(v ? ltBox : ltDivider);
    });
    Changed();
}

TDesignBoxItemList* TBaseDesigner::Items() const
{
    return fDesignBox ? &fDesignBox->Items() : nullptr;
}

TSize TBaseDesigner::PageSizeMu() const
{
    if (!fDesignBox)
        return {0, 0};
    return {trunc1000(fDesignBox->PageWidthMM()), trunc1000(fDesignBox->PageHeightMM())};
}

void TBaseDesigner::ReadPaperSettings(const IThermalPaperLayout& aPaperLayout)
{
    SetStripHeightMu(aPaperLayout.stripHeightMu());
}

namespace {

// Sorts a copy of the item pointers. The sort is stable, so items at the same position keep their
// order from one sort to the next.
std::vector<TDesignBoxBaseItem*> sortedItems(TDesignBox& box,
                                             const std::function<bool(const TDesignBoxBaseItem*, const TDesignBoxBaseItem*)>& less)
{
    std::vector<TDesignBoxBaseItem*> items = box.Items().asArray();
    std::stable_sort(items.begin(), items.end(), less);
    return items;
}

// Rebuilds the box's list in the new order. It depends on Empty letting go of the items without
// freeing them, as the same pointers are appended again.
void refill(TDesignBox& box, const std::vector<TDesignBoxBaseItem*>& items)
{
    box.Items().Empty();
    for (TDesignBoxBaseItem* i : items)
        box.Items().Append(i);
}

} // namespace

void TBaseDesigner::SortDesignItemsByPos()
{
    if (!fDesignBox)
        return;
    refill(*fDesignBox, sortedItems(*fDesignBox, [](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) {
        const TPoint pa = a->muPos(), pb = b->muPos();
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    }));
}

// Sorts by rows of the given height and then from left to right, so small differences in y do not
// break up a row. With a height of 12000, items at y 100 and 250 both fall in row 0 and are
// ordered by x. Items at 11900 and 12100 fall in rows 0 and 1.
void TBaseDesigner::SortDesignItemsByPos(int32_t aRowHeightMu)
{
    if (!fDesignBox)
        return;
    // Keeps the divisions below from dividing by zero when the row height is not known.
    const int32_t h = std::max(1, aRowHeightMu);
    refill(*fDesignBox, sortedItems(*fDesignBox, [h](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) {
        const TPoint pa = a->muPos(), pb = b->muPos();
        const int32_t ba = pa.y / h, bb = pb.y / h;
        if (ba != bb)
            return ba < bb;
        return pa.x != pb.x ? pa.x < pb.x : pa.y < pb.y;
    }));
}

// Asks OnGetSplitData for the contents of the label fields. A negative build, list or split index
// matches all, so DoLabelDataChanged passes -1 three times to refresh everything.
void TBaseDesigner::UpdateLabelData(bool aRedraw, int32_t aBuildIndex, int32_t aListIndex, int32_t aSplitIndex)
{
    if (!fDesignBox || !OnGetSplitData)
        return;
    if (aRedraw)
        fDesignBox->BeginUpdate();
    try {
        for (TDesignBoxBaseItem* item : fDesignBox->Items()) {
            auto* f = dynamic_cast<TLabelFieldItem*>(item);
            if (!f || (aBuildIndex >= 0 && f->BuildIndex() != aBuildIndex)
                || (aListIndex >= 0 && f->ListIndex() != aListIndex)
                || (aSplitIndex >= 0 && f->SplitIndex() != aSplitIndex))
                continue;
            f->Invalidate();
            // The callback works on copies. When it returns false the field keeps its contents,
            // whatever was done to the copies.
            QString text = f->GetText(), data = f->DataString();
            TDesignFont font(f->Font());
            TAlignment alignment = f->Alignment();
            TTextLayout layout = f->Layout();
            void* object = f->DataObject();
            if (!OnGetSplitData(this, f, layout, alignment, font, object, data, text))
                continue;
            f->SetText(text);
            f->SetDataString(data);
            f->SetDataObject(object);
            f->SetFont(font);
            f->SetAlignment(alignment);
            f->SetLayout(layout);
            f->Invalidate();
            // The font is also stored with the field's own build, so that later reads of the
            // configuration agree with what the field shows.
            if (TDesignerBuildConfig* c = GetBuildConfig(f->BuildIndex()))
                c->SetFont(f->SplitIndex(), font);
        }
    } catch (...) {
        // The box must leave its update state even when the callback throws; the error then goes
        // on to the caller.
        if (aRedraw)
            fDesignBox->Endupdate(true);
        throw;
    }
    if (aRedraw)
        fDesignBox->Endupdate(true);
}

// Same walk and filters as UpdateLabelData, but through OnGetSplitFont and limited to font,
// alignment and layout; texts and data objects stay untouched.
void TBaseDesigner::UpdateLabelFont(bool aRedraw, int32_t aBuildIndex, int32_t aListIndex, int32_t aSplitIndex)
{
    if (!fDesignBox || !OnGetSplitFont)
        return;
    if (aRedraw)
        fDesignBox->BeginUpdate();
    try {
        for (TDesignBoxBaseItem* item : fDesignBox->Items()) {
            auto* f = dynamic_cast<TLabelFieldItem*>(item);
            if (!f || (aBuildIndex >= 0 && f->BuildIndex() != aBuildIndex)
                || (aListIndex >= 0 && f->ListIndex() != aListIndex)
                || (aSplitIndex >= 0 && f->SplitIndex() != aSplitIndex))
                continue;
            f->Invalidate();
            TDesignFont font(f->Font());
            TAlignment alignment = f->Alignment();
            TTextLayout layout = f->Layout();
            if (!OnGetSplitFont(this, f, layout, alignment, font))
                continue;
            f->SetFont(font);
            f->SetAlignment(alignment);
            f->SetLayout(layout);
            f->Invalidate();
            if (TDesignerBuildConfig* c = ActiveBuildConfig())
                c->SetFont(f->SplitIndex(), font);
        }
    } catch (...) {
        if (aRedraw)
            fDesignBox->Endupdate(true);
        throw;
    }
    if (aRedraw)
        fDesignBox->Endupdate(true);
}

std::unique_ptr<plat::JsonObject> TBaseDesigner::DesignBoxAsJsonObject() const
{
    if (!fDesignBox)
        return nullptr;
    return std::make_unique<plat::JsonObject>(fDesignBox->toJsonObject());
}

// Takes the picture at 100 percent scale without field captions, then puts the box back as it was.
void TBaseDesigner::SaveAsJpegToStream(QIODevice& aStream)
{
    if (!fDesignBox)
        return;
    fDesignBox->BeginUpdate();
    const int32_t scale = fDesignBox->ScalePercent();
    fDesignBox->SetScalePercent(100);
    // Remembers just the fields whose caption was visible, so that restoring does not reveal
    // captions that were hidden before.
    std::vector<TLabelFieldItem*> hidden;
    for (TDesignBoxBaseItem* item : fDesignBox->Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(item); f && f->CaptionVisible()) {
            f->SetCaptionVisible(false);
            f->Invalidate();
            hidden.push_back(f);
        }
    // The update is closed before the picture is taken, so that the new scale and hidden captions
    // are in force when it is drawn.
    fDesignBox->Endupdate(true);
    const auto restore = [&] {
        fDesignBox->BeginUpdate();
        for (TLabelFieldItem* f : hidden) {
            f->SetCaptionVisible(true);
            f->Invalidate();
        }
        fDesignBox->SetScalePercent(scale);
        fDesignBox->Endupdate(true);
    };
    try {
        fDesignBox->SaveAsJpeg(aStream, 80, false);
    } catch (...) {
        // The view is restored on failure too; otherwise the user would be left with a changed
        // scale and missing captions.
        restore();
        throw;
    }
    restore();
}

plat::JsonObject TBaseDesigner::toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem)
{
    plat::JsonObject json;
    RttiObjectToJson(json, this, true, false, rjoProperties);
    plat::JsonObject visual;
    RttiObjectToJson(visual, fVisualOptions.get(), true, false, rjoProperties);
    json.add(QStringLiteral("visualOptions"), std::move(visual));
    const TDesignerBuildConfig* active = ActiveBuildConfig();
    const int32_t activeBuild = active ? active->BuildIndex() : fActiveBuildIndex;
    // Applies when a build other than the first is saved alone. With build index 2 active, its
    // configuration is written as BuildIndex 0 and BuildNumber 1, and the designer's
    // ActiveBuildIndex becomes 0 to match.
    const bool renumber = aCurrentBuildOnly && fActiveBuildIndex > 0;
    plat::JsonArray configs;
    for (const auto& c : fBuildConfigs) {
        if (aCurrentBuildOnly && c->BuildIndex() != activeBuild)
            continue;
        plat::JsonObject o = c->toJsonObject();
        if (renumber) {
            // The single build reads back as build 1; the pairs move to the end.
            o.remove(QStringLiteral("BuildIndex"));
            o.remove(QStringLiteral("BuildNumber"));
            o.add(QStringLiteral("BuildIndex"), 0);
            o.add(QStringLiteral("BuildNumber"), 1);
        }
        configs.add(std::move(o));
    }
    if (renumber)
        json.set(QStringLiteral("ActiveBuildIndex"), 0);
    json.add(QStringLiteral("buildConfigs"), std::move(configs));
    // The box's items are saved for a custom design only; in the other states they are left out of
    // the document.
    if (fStatus == dsCustom && fDesignBox)
        json.add(QStringLiteral("designBox"), fDesignBox->toJsonObject());
    return json;
}

void TBaseDesigner::fromJsonObject(const plat::JsonObject& aJson, const QString& aVersionString, bool aMerge)
{
    // Read into a scratch designer first: a document that fails leaves this
    // designer whole (and never without configurations).
    if (std::unique_ptr<TBaseDesigner> scratch = NewScratch())
        scratch->readDocument(aJson, aVersionString, aMerge);
    // The design box is tried on a separate probe, so that a broken one throws before this
    // designer's own box is touched.
    if (fDesignBox && aJson.getInt(QStringLiteral("Status")) == dsCustom) {
        if (const plat::JsonObject* box = aJson.getObject(QStringLiteral("designBox"))) {
            TDesignBox probe;
            probe.LoadFromJson(*box);
        }
    }
    readDocument(aJson, aVersionString, aMerge);
}

void TBaseDesigner::checkBuilds()
{
    // The layouts walk builds 1 .. n: a document whose builds leave a gap
    // or repeat one cannot be laid out.
    std::vector<int32_t> builds;
    std::vector<int32_t> ports;
    for (const auto& c : fBuildConfigs) {
        builds.push_back(c->BuildIndex());
        for (const auto& p : c->Ports())
            ports.push_back(p->ItemIndex());
    }
    std::sort(builds.begin(), builds.end());
    // In a sorted list without gaps each index equals its position. Indexes 0 and 2 fail at
    // position 1 and report that build 2 has no configuration; 0, 0 and 1 fail there too and
    // report more than one for build 1.
    for (size_t i = 0; i < builds.size(); ++i)
        if (builds[i] != int32_t(i))
            throw EDesignerException(
                QStringLiteral("Invalid designer job. Build %1 has %2 configuration.")
                    .arg(builds[i] < int32_t(i) ? builds[i] + 1 : int32_t(i) + 1)
                    .arg(builds[i] < int32_t(i) ? QStringLiteral("more than one") : QStringLiteral("no")));
    // The ports and titles are where the last layout put them, found by
    // their absolute index: lists that do not number the ports 0 .. m - 1
    // once each (one build's of a longer job, or a damaged document) are
    // dropped, and the next device layout makes them again.
    std::sort(ports.begin(), ports.end());
    // Two builds with ports 0 to 23 and 24 to 47 pass together, while the second build alone fails
    // at position 0. The lists of all builds are then cleared, since a partial set would give
    // wrong lookups.
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i] != int32_t(i)) {
            for (const auto& c : fBuildConfigs) {
                c->ClearPorts();
                c->ClearTitles();
            }
            return;
        }
}

void TBaseDesigner::readDocument(const plat::JsonObject& aJson, const QString& aVersionString, bool aMerge)
{
    BeginUpdate();
    fInConfigUpdate = true;
    // Saved before the properties are read, because the document's ActiveBuildIndex overwrites the
    // field. A merge must go to the build that was active here.
    const int32_t rememberedBuild = fActiveBuildIndex;
    const int32_t rememberedList = fActiveListIndex;
    try {
        RttiObjectFromJson(aJson, this, rjoProperties);
        bool legacySpan = false;
        TPortLabelSpan legacyPort = spanPort;
        if (const plat::JsonValue* v = aJson.find(QStringLiteral("PortLabelSpan")); v && v->isNumber()) {
            const int32_t n = v->toInt(-1);
            if (n < 0 || n > 1)
                throw plat::EConvertError(QStringLiteral("Invalid value for property \"PortLabelSpan\""));
            legacySpan = true;
            legacyPort = static_cast<TPortLabelSpan>(n);
        }
        // The strip height must be settled before the configurations are read, as each takes it
        // over. AutoStripHeightMu has precedence over LabelHeightMM.
        if (const plat::JsonValue* v = aJson.find(QStringLiteral("AutoStripHeightMu")); v && v->isNumber())
            SetStripHeightMu(v->toInt());
        else if (const plat::JsonValue* v = aJson.find(QStringLiteral("LabelHeightMM")); v && v->isNumber())
            SetStripHeightMu(trunc1000(v->toDouble()));
        if (const plat::JsonObject* visual = aJson.getObject(QStringLiteral("visualOptions")))
            RttiObjectFromJson(*visual, fVisualOptions.get(), rjoProperties);
        // Second chance for LabelHeightMM when the height is still 0: with AutoStripHeightMu 0 and
        // LabelHeightMM 12 the strip becomes 12000 Mu.
        if (const plat::JsonValue* v = aJson.find(QStringLiteral("LabelHeightMM")); v && v->isNumber()
                                                                                      && fStripHeightMu == 0)
            SetStripHeightMu(trunc1000(v->toDouble()));
        if (const plat::JsonArray* configs = aJson.getArray(QStringLiteral("buildConfigs"))) {
            if (!aMerge)
                ClearBuildConfigs();
            for (const auto& element : *configs) {
                const plat::JsonObject* o = element.toObject();
                if (!o)
                    continue;
                // A merge reads into the remembered build and creates it if it is missing. Should
                // the document hold several configurations, they go into that same build one after
                // another. Without a merge each element gets a new configuration.
                TDesignerBuildConfig* config = aMerge ? GetBuildConfig(rememberedBuild) : nullptr;
                std::unique_ptr<TDesignerBuildConfig> made;
                if (!config) {
                    made = std::make_unique<TDesignerBuildConfig>(this);
                    config = made.get();
                }
                // Holds back reports while the configuration is half read; the EndUpdate below
                // recalculates the splits from the finished values.
                config->BeginUpdate();
                config->SetStripHeightMu(fStripHeightMu);
                config->fromJsonObject(*o, aVersionString, legacySpan, legacyPort);
                if (aMerge) {
                    // The document's own build index is overruled, or the configuration merged
                    // into could take the number of another build.
                    config->SetBuildIndex(rememberedBuild);
                    config->SetListIndex(rememberedList);
                    if (rememberedBuild < BuildCount()) {
                        fActiveBuildIndex = rememberedBuild;
                        fActiveListIndex = 0;
                    }
                } else if (configs->count() == 1 && config->BuildIndex() > 0) {
                    // A lone configuration always becomes the first build, since checkBuilds
                    // refuses a list that does not start at index 0.
                    config->SetBuildIndex(0);
                }
                config->EndUpdate(true);
                // Until this point the unique pointer owns the new configuration and frees it if
                // reading throws. Adding it makes it active, which is corrected after the loop
                // when not merging.
                if (made)
                    AddBuildConfig(made.release(), true);
            }
        } else if (aJson.contains(QStringLiteral("SplitCount"))) {
            throw EDesignerException(
                QStringLiteral("TBaseDesigner.fromJsonObject - incompatible JSON format detected. "));
        }
        if (!aMerge) {
            fActiveBuildIndex = 0;
            fActiveListIndex = 0;
        }
        // Loaded after the builds, so the saved items of a custom design are the last word on the
        // box's contents here.
        if (fStatus == dsCustom && fDesignBox)
            if (const plat::JsonObject* box = aJson.getObject(QStringLiteral("designBox")))
                fDesignBox->LoadFromJson(*box);
        // Cleared before the extras are read, so that a split count change made there raises its
        // event instead of being counted.
        fInConfigUpdate = false;
        ReadJsonExtras(aJson);
        // Reached with an empty list when the document's array holds no objects and nothing was
        // merged. In the scratch read this throws before the real designer has lost its
        // configurations.
        if (fBuildConfigs.empty())
            throw EDesignerException(QStringLiteral("Invalid designer job. No build configurations detected."));
        checkBuilds();
    } catch (...) {
        // Both the flag and the update count have to be undone on failure; a count left open would
        // keep Changed from laying out for good.
        fInConfigUpdate = false;
        EndUpdate();
        throw;
    }
    EndUpdate();
}
