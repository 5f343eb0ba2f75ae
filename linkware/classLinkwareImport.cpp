/*
 * Turns records of a LinkWare list into the text lines of a label import. UpdateFrom links the
 * list, selects records through the subclass and the filter, and stores their texts; Refresh then
 * adds interval lines, trims, puts on prefix and suffix and fills the enabled list. FOriginals
 * keeps the untrimmed record texts, so a refresh can start again from the source, while FList
 * holds the output with its header, interval and footer lines. The subclasses decide which records
 * are included and what text each gives. The collection owns the imports and forwards calls to
 * them by index.
 */
#include "linkware/classLinkwareImport.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// The runtime's Trim: blanks and control characters off both ends.
QString trimControls(const QString& s)
{
    // b and e bound a half-open range that shrinks from both ends; a text of blanks only ends with
    // b equal to e and gives an empty string. Characters above U+0020, such as the no-break space,
    // are kept.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

// ---- Filters ----

void TLinkwareBaseFilter::Assign(const TLinkwareBaseFilter& aSource)
{
    FStart = aSource.FStart;
    FCount = aSource.FCount;
}

int TLinkwareBaseFilter::Finish(int aListCount) const
{
    // The result is the zero-based index of the last item, inclusive, and a count of 0 means no
    // limit. With start 3, count 4 and 10 items it is 5, covering indexes 2 to 5. An empty list
    // gives at most -1, so the caller's loop does not run.
    if (FCount == 0)
        return aListCount - 1;
    // Added in 64 bits, because a large start plus a large count could overflow an int.
    return int(std::min<int64_t>(int64_t(FStart) + FCount - 2, int64_t(aListCount) - 1));
}

const std::vector<int>& TLinkwareImportCableIDFilter::DefaultStatuses()
{
    static const std::vector<int> statuses = {0, 1, 3, 4, 5, 6, 100, 200};
    return statuses;
}

QString TLinkwareImportCableIDFilter::Summary() const
{
    // Start 3, count 4 and statuses 0 and 1 read "Start at 3 and import 4 labels and Cable Status
    // is 0 or 1".
    QStringList parts;
    parts << plat::Format(QStringLiteral("Start at %d"), FStart);
    parts << plat::Format(QStringLiteral("import %d labels"), FCount);
    if (!FStatuses.empty()) {
        QStringList statuses;
        for (int s : FStatuses)
            statuses << QString::number(s);
        parts << plat::Format(QStringLiteral("Cable Status is %s"), statuses.join(QStringLiteral(" or ")));
    }
    return parts.join(QStringLiteral(" and "));
}

bool TLinkwareImportCableIDFilter::Active() const
{
    // Statuses are compared by number only, which works for sets drawn from the defaults because
    // AddStatus refuses duplicates.
    return FStart > 1 || FCount > 0 || FStatuses.size() < DefaultStatuses().size();
}

void TLinkwareImportCableIDFilter::Clear()
{
    FStart = 1;
    FCount = 0;
    FStatuses = DefaultStatuses();
}

void TLinkwareImportCableIDFilter::Assign(const TLinkwareBaseFilter& aSource)
{
    TLinkwareBaseFilter::Assign(aSource);
    // Start and count copy from any filter, but statuses only from another cable ID filter;
    // otherwise the present ones stay.
    if (auto* s = dynamic_cast<const TLinkwareImportCableIDFilter*>(&aSource))
        FStatuses = s->FStatuses;
}

void TLinkwareImportCableIDFilter::AddStatus(int aStatus)
{
    // Keeping each status once lets RemoveStatus stop at the first match and keeps the count in
    // Active meaningful.
    if (!IncludesStatus(aStatus))
        FStatuses.push_back(aStatus);
}

void TLinkwareImportCableIDFilter::RemoveStatus(int aStatus)
{
    const auto it = std::find(FStatuses.begin(), FStatuses.end(), aStatus);
    if (it != FStatuses.end())
        FStatuses.erase(it);
}

void TLinkwareImportCableIDFilter::ToggleStatus(int aStatus, bool aInclude)
{
    if (aInclude)
        AddStatus(aStatus);
    else
        RemoveStatus(aStatus);
}

bool TLinkwareImportCableIDFilter::IncludesStatus(int aStatus) const
{
    return std::find(FStatuses.begin(), FStatuses.end(), aStatus) != FStatuses.end();
}

int TLinkwareImportCableIDFilter::getLabelStatus(int index) const
{
    // An index outside the list gives -1, which is not among the default statuses.
    return index >= 0 && index < StatusCount() ? FStatuses[size_t(index)] : -1;
}

QString TLinkwareImportAssetFilter::Summary() const
{
    return AssetType != hwNone ? plat::Format(QStringLiteral("Asset Type is %s"), HWTypeText(AssetType)) : QString();
}

void TLinkwareImportAssetFilter::Assign(const TLinkwareBaseFilter& aSource)
{
    TLinkwareBaseFilter::Assign(aSource);
    if (auto* s = dynamic_cast<const TLinkwareImportAssetFilter*>(&aSource))
        AssetType = s->AssetType;
}

void TImportTextOptions::Clear()
{
    Separator = QStringLiteral("-");
    Prefix.clear();
    Suffix.clear();
}

bool TImportTextOptions::hasContent() const
{
    // A lone "-" is the default that Clear sets, so neither it nor an empty separator counts as
    // content.
    return (!Separator.isEmpty() && Separator != QLatin1String("-")) || !Prefix.isEmpty() || !Suffix.isEmpty();
}

// ---- Imports ----

TLinkwareImportBase::TLinkwareImportBase() = default;

TLinkwareImportBase::~TLinkwareImportBase()
{
    // The output lines point at the interval objects: drop the lines first.
    FEnabledList.Clear();
    FList.Clear();
}

void TLinkwareImportBase::ResetMarkers()
{
    // These start values let the first record set both markers, even an empty text: 0 is above -1
    // and below INT_MAX.
    FMaxStringLength = -1;
    FMaxIndex = -1;
    FMinStringLength = INT_MAX;
    FMinIndex = -1;
}

void TLinkwareImportBase::Clear()
{
    // Only the loaded data goes; trims, intervals, text options and the filter stay for the next
    // load. The closing UpdateEnabledList means listeners are told about the emptied list as well.
    ResetMarkers();
    FList.Clear();
    FOriginals.Clear();
    FIntervalObjects.clear();
    UpdateEnabledList();
}

void TLinkwareImportBase::AddObject(const QString& text, TObjectBase* record)
{
    // The length markers index FOriginals rather than FList, whose positions shift with interval
    // lines. On equal lengths the earlier record keeps the marker.
    FList.AddObject(text, record);
    FOriginals.AddObject(text, record);
    const int len = int(text.size());
    if (len > FMaxStringLength) {
        FMaxStringLength = len;
        FMaxIndex = FOriginals.Count() - 1;
    }
    if (len < FMinStringLength) {
        FMinStringLength = len;
        FMinIndex = FOriginals.Count() - 1;
    }
}

void TLinkwareImportBase::UpdateFrom(TLinkwareBaseList* api)
{
    FMaxStringLength = 0;
    FEnabledList.Clear();
    FOriginals.Clear();
    // A list of the wrong type, or null, is refused by LinkAPI and the previous link stays.
    if (!LinkAPI(api))
        return;
    Clear();
    if (!TakesRecords())
        return;
    // Counts running updates and is lowered on every way out, exceptions included. While it is
    // above 0, Trim skips its own UpdateEnabledList and leaves that to the last step of Refresh.
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(FUpdateFromDepth);
    const std::vector<TLinkwareAPIBaseClass*> included = GetIncludedItems();
    const TLinkwareBaseFilter* filter = GetFilter();
    // The filter counts from 1, the vector from 0: start 3 gives index 2. A start past the end
    // makes first greater than last and loads nothing.
    const int first = filter ? filter->Start() - 1 : 0;
    const int last = filter ? filter->Finish(int(included.size())) : int(included.size()) - 1;
    for (int i = first; i <= last; ++i)
        AddObject(RecordText(included[size_t(i)]), included[size_t(i)]);
    Refresh();
}

void TLinkwareImportBase::ClearFilter()
{
    if (TLinkwareBaseFilter* f = GetFilter())
        f->Clear();
    // Reloads from the list already linked. Without a link the source and enabled lists end up
    // empty, and AfterApplyFilter is still called.
    UpdateFrom(FAPI);
    if (AfterApplyFilter)
        AfterApplyFilter(this);
}

int TLinkwareImportBase::ApplyFilter(const TImportTextOptions*)
{
    // The filter must be set before the call, since the reload reads it; the count is taken
    // afterwards.
    UpdateFrom(FAPI);
    if (AfterApplyFilter)
        AfterApplyFilter(this);
    return Count();
}

void TLinkwareImportBase::ClearLine()
{
    // Goes further than Clear: the API link, text options, intervals and trims are reset too.
    // AfterUpdateEnabledList is not called.
    FAPI = nullptr;
    FEnabledList.Clear();
    FList.Clear();
    FOriginals.Clear();
    FIntervalObjects.clear();
    FTextOptions.Clear();
    Intervals.Clear();
    FTrimLeft = 0;
    FTrimRight = 0;
    ReverseTrim = false;
}

void TLinkwareImportBase::Refresh()
{
    // The order matters. Trim writes each record's text anew from FOriginals, so a prefix added
    // earlier would be lost, and the enabled list copies the finished texts, so it has to come
    // last.
    RebuildOutput();
    Trim(FTrimLeft, FTrimRight, ReverseTrim);
    ApplyPrefixSuffix();
    UpdateEnabledList();
}

void TLinkwareImportBase::RebuildOutput()
{
    // A copy, because FOriginals is emptied below and refilled from it by AddObject.
    const std::vector<TStringObjectList::Line> records = FOriginals.Lines();
    FEnabledList.Clear();
    FList.Clear();
    FOriginals.Clear();
    FIntervalObjects.clear();
    // Counts enabled records only. A record's index is the count before it and its interval lines
    // get the count including it: the third enabled record has index 2 and calls AddIntervals with
    // 3. Disabled records stay in the list without a number.
    int k = 0;
    Intervals.AddHeaders(FList, &FIntervalObjects, true);
    for (const auto& r : records) {
        AddObject(r.Text, r.Object);
        TLinkwareAPIBaseClass* rec = AsRecord(r.Object);
        if (rec && rec->Enabled()) {
            rec->SetIndex(k);
            ++k;
            Intervals.AddIntervals(FList, &FIntervalObjects, k, true);
        }
    }
    Intervals.AddFooters(FList, &FIntervalObjects, k, true);
}

void TLinkwareImportBase::Trim(int aLeftChars, int aRightChars, bool reverse)
{
    // A negative argument keeps the stored trim. Others are held between 0 and the longest source
    // text: with a longest text of 8, a request for 20 becomes 8.
    if (aLeftChars >= 0)
        FTrimLeft = std::max(0, std::min(aLeftChars, FMaxStringLength));
    if (aRightChars >= 0)
        FTrimRight = std::max(0, std::min(aRightChars, FMaxStringLength));
    // Advances on record lines only. RebuildOutput adds records to both lists in the same order
    // and interval lines to FList alone, so this pairs each record with its source text.
    int source = 0;
    for (auto& line : FList.Lines()) {
        if (!AsRecord(line.Object) || source >= FOriginals.Count())
            continue;
        const QString& s = FOriginals.Strings(source++);
        QString t;
        // Reverse keeps the ends instead of cutting them off. "ABCDEF" with 2 and 1 becomes "ABF"
        // in reverse and "CDE" otherwise. Reverse with both trims at 0 keeps the whole text, and a
        // normal trim that covers the whole text leaves it empty.
        if (reverse && (FTrimLeft > 0 || FTrimRight > 0))
            t = s.left(FTrimLeft) + s.right(FTrimRight);
        else if (FTrimLeft + FTrimRight < s.size())
            t = s.mid(FTrimLeft, s.size() - FTrimLeft - FTrimRight);
        line.Text = trimControls(t);
    }
    if (FUpdateFromDepth == 0)
        UpdateEnabledList();
}

int TLinkwareImportBase::TrimLength(int index) const
{
    // In reverse the trims say how many characters stay. For 10 characters with trims 2 and 1 the
    // result is 3 in reverse and 7 otherwise.
    if (ReverseTrim)
        return FTrimLeft + FTrimRight;
    return int(GetOriginal(index).size()) - FTrimLeft - FTrimRight;
}

void TLinkwareImportBase::ApplyPrefixSuffix()
{
    // Adds to whatever text is there, so a second run without a Trim in between would double the
    // prefix and suffix. Interval lines are left undecorated.
    for (auto& line : FList.Lines())
        if (AsRecord(line.Object))
            line.Text = FTextOptions.Prefix + line.Text + FTextOptions.Suffix;
}

void TLinkwareImportBase::UpdateEnabledList()
{
    FEnabledList.Clear();
    for (const auto& line : FList.Lines()) {
        TLinkwareAPIBaseClass* rec = AsRecord(line.Object);
        // Lines without a record, such as headers and intervals, are always taken; record lines
        // only while enabled.
        if (!rec)
            FEnabledList.AddObject(line.Text, nullptr);
        else if (rec->Enabled())
            FEnabledList.AddObject(line.Text, rec);
    }
    if (AfterUpdateEnabledList)
        AfterUpdateEnabledList(this);
}

void TLinkwareImportBase::UpdateTransforms(const TNotifyEvent& afterUpdate)
{
    Refresh();
    if (afterUpdate)
        afterUpdate(this);
}

void TLinkwareImportBase::CopyTo(TLinkwareImportBase& aTo, TLinkwareBaseList* api) const
{
    aTo.Clear();
    aTo.Intervals.Clear();
    // Settings are assigned before the load, because UpdateFrom works with the target's own
    // filter, trims and intervals.
    aTo.Assign(*this);
    aTo.UpdateFrom(api);
    aTo.Trim(aTo.FTrimLeft, aTo.FTrimRight, aTo.ReverseTrim);
    // Trim rebuilds the texts from the source texts: decorate them again so
    // that the copied line shows its prefix and suffix.
    aTo.ApplyPrefixSuffix();
    aTo.UpdateEnabledList();
}

int TLinkwareImportBase::IndexOf(const QString& Value) const
{
    // Searches the output as shown, after trimming and decorating, and includes interval lines.
    // The first match wins.
    for (int i = 0; i < FList.Count(); ++i)
        if (FList.Strings(i).compare(Value, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TLinkwareImportBase::Find(const QString& Value) const
{
    // A full match beats an earlier partial one: looking for "A1" among "A10" and "A1" gives 1,
    // not 0.
    const int exact = IndexOf(Value);
    if (exact >= 0)
        return exact;
    const QString v = LowerCaseAZ(Value);
    for (int i = 0; i < FList.Count(); ++i)
        if (LowerCaseAZ(FList.Strings(i)).contains(v))
            return i;
    return -1;
}

QString TLinkwareImportBase::GetString(int i) const
{
    return i >= 0 && i < FList.Count() ? FList.Strings(i) : QString();
}

TObjectBase* TLinkwareImportBase::GetObject(int i) const
{
    return i >= 0 && i < FList.Count() ? FList.Objects(i) : nullptr;
}

QString TLinkwareImportBase::GetOriginal(int i) const
{
    // The index counts source records, so it differs from the GetString index as soon as a header
    // or interval line comes before the record.
    return i >= 0 && i < FOriginals.Count() ? FOriginals.Strings(i) : QString();
}

TObjectBase* TLinkwareImportBase::GetOriginalObject(int i) const
{
    return i >= 0 && i < FOriginals.Count() ? FOriginals.Objects(i) : nullptr;
}

QString TLinkwareImportBase::MaxString() const
{
    // Before the first record the marker is -1, which GetOriginal answers with an empty string.
    return GetOriginal(FMaxIndex);
}

QString TLinkwareImportBase::MinString() const
{
    return GetOriginal(FMinIndex);
}

void TLinkwareImportBase::AssignTo(TLinkwareImportBase& d) const
{
    d.FTrimLeft = FTrimLeft;
    d.FTrimRight = FTrimRight;
    // Passing the intervals through JSON text rebuilds them in the target from their saved form.
    d.Intervals.fromJsonString(Intervals.asJsonString());
    d.FTextOptions = FTextOptions;
    d.AfterUpdateEnabledList = AfterUpdateEnabledList;
    d.ReverseTrim = ReverseTrim;
    // Copies settings, not records. The filter is carried over only when both sides have one, and
    // its own Assign decides what fits.
    const TLinkwareBaseFilter* mine = GetFilter();
    if (TLinkwareBaseFilter* theirs = d.GetFilter(); mine && theirs)
        theirs->Assign(*mine);
}

// ---- Cable IDs ----

bool TLinkwareImportCableID::LinkAPI(TLinkwareBaseList* api)
{
    // The cast also fails on null, so null returns false and leaves the present link alone.
    if (!dynamic_cast<TLinkwareLabels*>(api))
        return false;
    SetAPI(api);
    return true;
}

std::vector<TLinkwareAPIBaseClass*> TLinkwareImportCableID::GetIncludedItems() const
{
    std::vector<TLinkwareAPIBaseClass*> out;
    auto* labels = dynamic_cast<TLinkwareLabels*>(API());
    if (!labels)
        return out;
    // Statuses are filtered here and positions later in UpdateFrom, so "Start at 3" means the
    // third label that passed the status test.
    for (int i = 0; i < labels->GetCount(); ++i)
        if (TLinkwareLabel* l = labels->GetLabel(i); Filter.IncludesStatus(FilterRowStatus(l->LabelStatus())))
            out.push_back(l);
    return out;
}

QString TLinkwareImportCableID::RecordText(TLinkwareAPIBaseClass* aRecord) const
{
    auto* l = dynamic_cast<TLinkwareLabel*>(aRecord);
    return l ? l->Name : QString();
}

void TLinkwareImportCableID::ClearLine()
{
    TLinkwareImportBase::ClearLine();
    // The base class resets its own fields but not the filter, which belongs to this class.
    Filter.Clear();
}

// ---- Equipment ----

bool TLinkwareImportAsset::LinkAPI(TLinkwareBaseList* api)
{
    if (!dynamic_cast<TLinkwareAssets*>(api))
        return false;
    SetAPI(api);
    return true;
}

std::vector<TLinkwareAPIBaseClass*> TLinkwareImportAsset::GetIncludedItems() const
{
    std::vector<TLinkwareAPIBaseClass*> out;
    auto* assets = dynamic_cast<TLinkwareAssets*>(API());
    if (!assets)
        return out;
    // hwNone stands for no restriction and lets each asset through.
    for (int i = 0; i < assets->GetCount(); ++i)
        if (TLinkwareAsset* a = assets->GetAsset(i); Filter.AssetType == hwNone || a->HWType == Filter.AssetType)
            out.push_back(a);
    return out;
}

QString TLinkwareImportAsset::RecordText(TLinkwareAPIBaseClass* aRecord) const
{
    auto* a = dynamic_cast<TLinkwareAsset*>(aRecord);
    if (!a)
        return QString();
    // A date of zero or below counts as not set and gives an empty text.
    auto date = [](plat::TDateTime d) {
        return d > 0 ? plat::FormatDateTime(QStringLiteral("dd-mmm-yy"), d) : QString();
    };
    QStringList parts;
    if (SelectedProps.contains(eModel))
        parts << a->Model;
    if (SelectedProps.contains(eSerial))
        parts << a->SerialNumber;
    if (SelectedProps.contains(eFirstUse))
        parts << date(a->FirstUseDate);
    if (SelectedProps.contains(eCalibration))
        parts << date(a->CalibrationDate);
    // Empty parts go before joining, so no separator is doubled: model "M1", no serial number and
    // a model-and-serial selection give "M1", not "M1-". The order of the parts is fixed by the
    // tests above, not by the order of selection.
    parts.removeAll(QString());
    return parts.join(TextOptions().Separator);
}

void TLinkwareImportAsset::ToggleProp(TEquipmentProp aProp, bool state)
{
    if (state)
        SelectedProps += aProp;
    else
        SelectedProps -= aProp;
}

void TLinkwareImportAsset::ClearLine()
{
    TLinkwareImportBase::ClearLine();
    Filter.Clear();
    // With no property selected, RecordText returns an empty text until ToggleProp adds one.
    SelectedProps = {};
}

void TLinkwareImportAsset::AssignTo(TLinkwareImportBase& aDest) const
{
    TLinkwareImportBase::AssignTo(aDest);
    // An import of another kind receives only the common settings.
    if (auto* d = dynamic_cast<TLinkwareImportAsset*>(&aDest))
        d->SelectedProps = SelectedProps;
}

// ---- Collection ----

TLinkwareImportBase* TLinkwareImportCollection::Add(TLinkwareDataType aDataType, int aLineIndex)
{
    std::unique_ptr<TLinkwareImportBase> imp;
    // Any type other than lwEquipment becomes a cable ID import.
    if (aDataType == lwEquipment)
        imp = std::make_unique<TLinkwareImportAsset>();
    else
        imp = std::make_unique<TLinkwareImportCableID>();
    imp->LineIndex = aLineIndex;
    FItems.push_back(std::move(imp));
    // The collection keeps ownership. The pointer survives later additions, because the vector
    // moves the owning pointers and not the imports.
    return FItems.back().get();
}

TLinkwareImportBase* TLinkwareImportCollection::Items(int i) const
{
    // A bad index throws here, so the callers that go through Items stop before they raise any
    // event.
    if (i < 0 || i >= Count())
        throw ELinkwareRangeError(QStringLiteral("Argument out of range"));
    return FItems[size_t(i)].get();
}

void TLinkwareImportCollection::UpdateFrom(int aIndex, TLinkwareBaseList* api)
{
    Items(aIndex)->UpdateFrom(api);
    if (AfterUpdate)
        AfterUpdate(this);
}

void TLinkwareImportCollection::UpdateAllFrom(TLinkwareBaseList* api)
{
    for (auto& imp : FItems)
        imp->UpdateFrom(api);
    // Raised once after all imports are loaded, not once per import.
    if (AfterUpdate)
        AfterUpdate(this);
}

void TLinkwareImportCollection::ClearLine(int aIndex)
{
    Items(aIndex)->ClearLine();
    if (AfterClearLine)
        AfterClearLine(this);
}

void TLinkwareImportCollection::ClearAllLines()
{
    // Unlike ClearLine, this does not call AfterClearLine.
    for (auto& imp : FItems)
        imp->ClearLine();
}

void TLinkwareImportCollection::ClearAPILinks()
{
    for (auto& imp : FItems) {
        imp->UnlinkAPI();
        // Clear keeps the settings of each line, so a later update applies the same trims, options
        // and filter.
        imp->Clear();
    }
}

int TLinkwareImportCollection::EnabledCount() const
{
    int n = 0;
    for (const auto& imp : FItems)
        n += imp->EnabledCount();
    return n;
}

int TLinkwareImportCollection::GetEnabledListCount(int index) const
{
    return Items(index)->EnabledCount();
}

int TLinkwareImportCollection::GetListCount(int index) const
{
    return Items(index)->Count();
}

int TLinkwareImportCollection::getExistingDataCount(int index) const
{
    // FExisting is separate from FItems and may be shorter; a line without an entry counts as
    // having no data.
    return index >= 0 && size_t(index) < FExisting.size() ? FExisting[size_t(index)] : 0;
}

bool TLinkwareImportCollection::hasDataConflict(int aLineIndex) const
{
    // A conflict needs both sides: at least one enabled incoming line and existing data at the
    // same index.
    return aLineIndex >= 0 && aLineIndex < Count() && FItems[size_t(aLineIndex)]->EnabledCount() > 0
        && getExistingDataCount(aLineIndex) > 0;
}

bool TLinkwareImportCollection::hasAnyDataConflict() const
{
    for (int i = 0; i < Count(); ++i)
        if (hasDataConflict(i))
            return true;
    return false;
}

std::vector<int> TLinkwareImportCollection::LinesWithData() const
{
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->Count() > 0)
            out.push_back(i);
    return out;
}

std::vector<int> TLinkwareImportCollection::LinesWithExistingData() const
{
    std::vector<int> out;
    // Walks FExisting rather than the imports, so it can return an index that has no import.
    for (size_t i = 0; i < FExisting.size(); ++i)
        if (FExisting[i] > 0)
            out.push_back(int(i));
    return out;
}

bool TLinkwareImportCollection::isMultiColumn() const
{
    // The first import answers for the whole collection, and an empty collection counts as
    // multi-column.
    return FItems.empty() || FItems.front()->isMultiColumn();
}
