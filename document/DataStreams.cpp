/*
 * Turns counters into lists of ready texts, held in a tree of collection, builds, lists and
 * splits. FillDataStreamsFromCounters creates the missing nodes and gives a split one source list
 * per wheel; the split's RefreshOutput combines these into its output, and GetData maps a label
 * index to an entry of it. Parents own their children and children point back, which is how a
 * split finds its list's MaxCount and the collection's update state. GetItem, GetList and GetSplit
 * search by stored index, not by position. The tree can also be written to JSON and read back, the
 * texts then going straight into the outputs.
 */
#include "document/DataStreams.h"

#include "barcodes/FldObjData.h"
#include "barcodes/classGS1Data.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/NamedControlHelper.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <QFontMetrics>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Documents come from job files: what they may ask for.
constexpr int kMaxBuilds = 10000;
constexpr int kMaxLists = 1000;
constexpr int kMaxRows = 1000;

// Division rounded up for counts from 0: 10 by 4 gives (10 + 3) / 4 = 3. A divisor of zero or less
// gives 0 instead of a division error.
int64_t ceilDiv(int64_t a, int64_t d) { return d <= 0 ? 0 : (a + d - 1) / d; }

QString uniqueLetters()
{
    // One generator for the process, seeded once: names made within one
    // clock tick still differ.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString s;
    for (int i = 0; i < 4; ++i)
        s += letters[int(QRandomGenerator::global()->bounded(26))];
    return s;
}

// Reads a required number and checks it against lo and hi, both included. The optional members are
// tested with contains() by the caller first, because a missing one raises here.
int readInt(const plat::JsonObject& o, const char* key, int lo, int hi)
{
    const plat::JsonValue* v = o.find(QString::fromLatin1(key));
    if (!v || !v->isNumber())
        throw EDataStreamError(plat::Format(QStringLiteral("The data-stream member \"%s\" is missing or not a number."),
                                            QString::fromLatin1(key)));
    // A fraction is cut off before the range check, so 2.9 reads as 2.
    const int64_t n = v->isInt() ? v->toInt64() : int64_t(v->toDouble());
    if (n < lo || n > hi)
        throw EDataStreamError(plat::Format(QStringLiteral("The data-stream member \"%s\" is out of range (%d)."),
                                            QString::fromLatin1(key), n));
    return int(n);
}

const plat::JsonArray& readArray(const plat::JsonObject& o, const char* key)
{
    const plat::JsonArray* a = o.getArray(QString::fromLatin1(key));
    if (!a)
        throw EDataStreamError(plat::Format(QStringLiteral("The data-stream member \"%s\" is missing."),
                                            QString::fromLatin1(key)));
    return *a;
}

const plat::JsonObject& asObject(const plat::JsonValue& v)
{
    if (!v.isObject())
        throw EDataStreamError(QStringLiteral("A data-stream element is not an object."));
    return *v.toObject();
}

} // namespace

// ---- source and output lists

void TSourceList::Add(const QString& text, TSourceObject object)
{
    texts << text;
    objects.push_back(object);
}

// The objects of all entries lie in one flat vector, and FStarts holds where each entry begins.
// With starts 0, 2, 4 and six objects, entry 1 covers 2 to 3 and entry 2 runs from 4 to the end.
// The span points into that vector, so adding entries or clearing the list can invalidate it.
std::span<const TSourceObject> TStreamStringList::Objects(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const size_t from = FStarts[size_t(index)];
    const size_t to = size_t(index) + 1 < FStarts.size() ? FStarts[size_t(index) + 1] : FObjects.size();
    return std::span<const TSourceObject>(FObjects.data() + from, to - from);
}

int TStreamStringList::AddObject(const QString& S, std::span<const TSourceObject> aObjects)
{
    FTexts << S;
    // The start must be noted before the objects are appended, as it is the size of the vector up
    // to here.
    FStarts.push_back(uint32_t(FObjects.size()));
    FObjects.insert(FObjects.end(), aObjects.begin(), aObjects.end());
    return Count() - 1;
}

void TStreamStringList::Reserve(qsizetype entries, qsizetype objects)
{
    FTexts.reserve(entries);
    FStarts.reserve(size_t(entries));
    FObjects.reserve(size_t(objects));
}

void TStreamStringList::Clear()
{
    FTexts.clear();
    FStarts.clear();
    FObjects.clear();
}

void TStreamStringList::SetLevel(int Value)
{
    FLevel = Value;
    // The name is made once and survives later level changes; it shows the first level set,
    // counted from 1, so level 0 gives "L1-" and four letters.
    if (FUniqueName.isEmpty())
        FUniqueName = QStringLiteral("L%1-%2").arg(Value + 1).arg(uniqueLetters());
}

// ---- split

TSplitDataStream::TSplitDataStream(TListDataStream* aParent, int aRowIndex)
    : Parent(aParent), Row(aRowIndex), FOutput(std::make_unique<TStreamStringList>())
{
    // This level lasts until the first RefreshOutput, which puts a new list with its own level in
    // place.
    FOutput->SetLevel(99);
}

TSplitDataStream::~TSplitDataStream() = default;

// Null when a link on the way up is missing, as for a split made without a list; such a split
// never counts as being in an update.
TDataStreamCollection* TSplitDataStream::collection() const
{
    return Parent && Parent->Parent ? Parent->Parent->Parent : nullptr;
}

bool TSplitDataStream::collectionInUpdate() const
{
    const TDataStreamCollection* c = collection();
    return c && c->InUpdate();
}

// Held back while the collection is in an update. The notification is dropped, not queued.
void TSplitDataStream::raiseDataChange()
{
    if (OnDataChange && !collectionInUpdate())
        OnDataChange(*this);
}

// Takes ownership of the list. An index outside the existing sources, such as -1, appends; a null
// list is ignored. While an update of this split is open the output stays stale until EndUpdate.
void TSplitDataStream::AddList(int aIndex, std::unique_ptr<TSourceList> aList)
{
    if (!aList)
        return;
    if (aIndex < 0 || aIndex >= SourceCount())
        FSources.push_back(std::move(aList));
    else
        FSources.insert(FSources.begin() + aIndex, std::move(aList));
    if (FUpdateCount == 0)
        RefreshOutput();
}

// The output is rebuilt when the outermost update ends, but the change is raised on each call,
// nested ones included. If RefreshOutput raises, the count is already back at 0 and no change is
// reported.
void TSplitDataStream::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        RefreshOutput();
    raiseDataChange();
}

void TSplitDataStream::Clear()
{
    FSources.clear();
    FOutput->Clear();
    FTextObjects.clear();
    raiseDataChange();
}

// Builds every combination of one entry from each non-empty source, the last source changing
// fastest. Sources "A","B" and "1","2","3" give A1, A2, A3, B1, B2, B3. Empty sources are skipped,
// since a factor of 0 would wipe out the whole output; with no sources left the output is empty.
void TSplitDataStream::RefreshOutput()
{
    auto out = std::make_unique<TStreamStringList>();
    // Destroys the text objects that the entries of the old output may point at, so from here on
    // that output has to be replaced on each path.
    FTextObjects.clear();
    // The non-empty levels, outermost first, each entry with its object.
    std::vector<const TSourceList*> levels;
    std::vector<std::vector<TSourceObject>> objects;
    int firstLevel = SourceCount();
    int64_t total = 1;
    bool tooMany = false;
    for (int L = 0; L < SourceCount(); ++L) {
        const TSourceList* s = FSources[size_t(L)].get();
        if (s->Count() == 0)
            continue;
        if (levels.empty())
            firstLevel = L;
        levels.push_back(s);
        // Dividing the limit instead of multiplying the total avoids overflow. With a limit of
        // 1,000,000, a total of 1000 and a source of 1001 entries, 1,000,000 / 1001 is 999, and
        // 1000 exceeds it.
        if (total > MaxListValues() / s->Count())
            tooMany = true;
        else
            total *= s->Count();
    }
    if (levels.empty())
        total = 0;
    if (!tooMany && total > MaxListValues())
        tooMany = true;
    out->SetLevel(firstLevel);
    if (tooMany) {
        // The empty list goes in before the throw, because the old entries may refer to text
        // objects destroyed above.
        FOutput = std::move(out);
        throw ECounterListTooLong(plat::Format(
            QStringLiteral("The data of \"%s\" has more combinations than a list may hold (%d)."), CounterName,
            MaxListValues()));
    }
    for (const TSourceList* s : levels) {
        std::vector<TSourceObject> objs(size_t(s->Count()));
        for (int i = 0; i < s->Count(); ++i) {
            // The objects vector may be shorter than the texts; an entry without an object gets a
            // text object of its own below. Each output entry thus has one object per level, in
            // level order.
            const TSourceObject o = size_t(i) < s->objects.size() ? s->objects[size_t(i)] : TSourceObject{};
            if (o) {
                objs[size_t(i)] = o;
            } else {
                // FTextObjects owns these, while the output holds plain pointers to them. They
                // have to live as long as the output does.
                FTextObjects.push_back(std::make_unique<TTextObject>(s->texts[i]));
                objs[size_t(i)] = TSourceObject::of(FTextObjects.back().get());
            }
        }
        objects.push_back(std::move(objs));
    }
    out->Reserve(qsizetype(total), qsizetype(total) * qsizetype(levels.size()));
    const size_t k = levels.size();
    std::vector<int> digit(k, 0);
    std::vector<TSourceObject> row(k);
    for (int64_t n = 0; n < total; ++n) {
        // The length is summed first so that the text is allocated once, which matters with up to
        // MaxListValues() entries.
        qsizetype len = 0;
        for (size_t i = 0; i < k; ++i)
            len += levels[i]->texts[digit[i]].size();
        QString text;
        text.reserve(len);
        for (size_t i = 0; i < k; ++i) {
            text += levels[i]->texts[digit[i]];
            row[i] = objects[i][size_t(digit[i])];
        }
        out->AddObject(text, std::span<const TSourceObject>(row));
        // Counts up like an odometer from the last level. With sizes 2 and 3, digits 0,2 become
        // 0,3; the last one wraps to 0 and carries, giving 1,0. After the final entry all digits
        // wrap to 0, and the loop ends by n.
        for (size_t i = k; i-- > 0;) {
            if (++digit[i] < levels[i]->Count())
                break;
            digit[i] = 0;
        }
    }
    FOutput = std::move(out);
    // Called after the swap, so that a handler reading the split sees the new output.
    if (TDataStreamCollection* c = collection())
        c->outputFilled(*this);
}

// The text for a label position, empty when there is none. The longest split of the list sets how
// many positions are filled, and a shorter split starts over: with M = 5 and C = 3, position 4
// gives entry 4 % 3 = 1.
QString TSplitDataStream::GetData(int aLabelIndex) const
{
    if (aLabelIndex < 0)
        return QString();
    const int64_t M = Parent ? Parent->MaxCount() : Count();
    const int64_t C = Count();
    int64_t i = aLabelIndex;
    if (DataStreamOrder == dsoAlong && M > 0) {
        const int64_t R = RowsPerpage;
        if (R <= 0)
            return QString();
        // K is the number of pages, and consecutive entries go to the same place on successive
        // pages. With M = 10 and R = 4, K is 3: labels 0 to 3 take entries 0, 3, 6, 9 and label 4
        // takes entry 1. Label 7 would take 1 + 3 * 3 = 10, beyond the last entry 9, and stays
        // empty.
        const int64_t K = ceilDiv(M, R);
        i = aLabelIndex / R + K * (aLabelIndex % R);
    }
    if (C > 0 && i <= M - 1)
        return FOutput->String(int(i % C));
    return QString();
}

// The index is a plain output position: neither the dsoAlong order nor the repetition of GetData
// applies. The span points into the output and lasts no longer than the next refresh or clear.
bool TSplitDataStream::GetDataObjectList(int aLabelIndex, std::span<const TSourceObject>& out) const
{
    out = {};
    const int M = Parent ? Parent->MaxCount() : Count();
    if (aLabelIndex < 0 || aLabelIndex >= Count() || aLabelIndex > M - 1)
        return false;
    out = FOutput->Objects(aLabelIndex);
    return true;
}

// Changes the output and not the sources, so the next RefreshOutput overwrites the text.
void TSplitDataStream::SetData(int aLabelIndex, const QString& data)
{
    if (aLabelIndex < 0 || aLabelIndex >= Count())
        return;
    FOutput->SetString(aLabelIndex, data);
    if (OnDataChange)
        OnDataChange(*this);
}

QString TSplitDataStream::SummaryText() const
{
    return Count() == 0 ? QStringLiteral("Empty") : plat::GetCommaText(FOutput->Strings());
}

// Measures in pixels, not characters. Of equally wide texts the first wins, and an empty string
// comes back when no text has a positive width.
QString TSplitDataStream::GetLargestText(const QFont& aFont) const
{
    const QFontMetrics fm(aFont);
    QString best;
    int widest = 0;
    for (const QString& t : FOutput->Strings())
        if (const int w = fm.horizontalAdvance(t); w > widest) {
            widest = w;
            best = t;
        }
    return best;
}

// Adds to the output with no source behind it. A later RefreshOutput works from the sources alone
// and would drop the text.
void TSplitDataStream::appendRead(const QString& text)
{
    const TSourceObject none;
    FOutput->AddObject(text, none);
}

int TSplitDataStream::ListIndex() const { return Parent ? Parent->ListIndex : -1; }
int TSplitDataStream::BuildIndex() const { return Parent && Parent->Parent ? Parent->Parent->BuildIndex : -1; }
int TSplitDataStream::SplitDown() const { return Parent ? Parent->SplitDown() : 0; }

// Compares the place in the tree, not the texts; two splits without a list match when their rows
// do.
bool TSplitDataStream::Equals(const TSplitDataStream* other) const
{
    return other && other->BuildIndex() == BuildIndex() && other->ListIndex() == ListIndex() && other->Row == Row;
}

// ---- list

TListDataStream::TListDataStream(TBuildDataStream* aParent, int aListIndex) : Parent(aParent), ListIndex(aListIndex) {}
TListDataStream::~TListDataStream() = default;

// Brings the splits in line with FSplitDown: rows beyond it are removed, the others get the
// handler, and the lowest missing rows are created. FSplitDown has to be set before the call. With
// rows 0 and 2 present and FSplitDown 3, row 1 is appended last, so the vector need not be in row
// order.
void TListDataStream::syncRows(const TSplitChangeEvent& handler)
{
    // Walks backwards so that an erase doesn't shift the positions still to be visited.
    for (size_t i = FSplits.size(); i-- > 0;) {
        if (FSplits[i]->Row < FSplitDown)
            FSplits[i]->OnDataChange = handler;
        else
            FSplits.erase(FSplits.begin() + qsizetype(i));
    }
    FActiveRowIndex = std::max(0, std::min(FActiveRowIndex, FSplitDown - 1));
    for (int row = 0; Count() < FSplitDown; ++row) {
        if (HasSplit(row))
            continue;
        auto s = std::make_unique<TSplitDataStream>(this, row);
        s->OnDataChange = handler;
        // A new row takes over the settings kept in the list, so it pages like the rows already
        // there.
        s->RowsPerpage = FRowsPerPage;
        s->DataStreamOrder = FOrder;
        FSplits.push_back(std::move(s));
    }
}

// Only adds rows: when the list already has FieldCount rows or more it returns at once, and
// ClearExisting has no effect.
void TListDataStream::SetSplits(int FieldCount, const TSplitChangeEvent& HandleDataChange, bool ClearExisting)
{
    if (FSplitDown >= FieldCount)
        return;
    FSplitDown = std::min(FieldCount, kMaxRows);
    syncRows(HandleDataChange);
    if (ClearExisting) {
        FActiveRowIndex = 0;
        for (auto& s : FSplits)
            s->Clear();
    } else {
        FActiveRowIndex = std::max(0, std::min(FActiveRowIndex, FSplitDown - 1));
    }
}

// Sets the row count exactly, up as well as down, within 0 to kMaxRows. The data of rows cut off
// is lost. With 0 rows the active row index stays at 0.
void TListDataStream::TrimSplits(int FieldCount, const TSplitChangeEvent& HandleDataChange)
{
    FieldCount = std::clamp(FieldCount, 0, kMaxRows);
    if (FieldCount == FSplitDown)
        return;
    FSplitDown = FieldCount;
    syncRows(HandleDataChange);
    FActiveRowIndex = std::max(0, std::min(FActiveRowIndex, FSplitDown - 1));
}

void TListDataStream::DeleteSplit(int aSplitIndex)
{
    if (aSplitIndex < 0 || aSplitIndex >= Count())
        return;
    // aSplitIndex is a position in the vector, which may differ from the row. The row is
    // remembered before the erase, and higher rows move down by one to close the gap.
    const int row = FSplits[size_t(aSplitIndex)]->Row;
    FSplits.erase(FSplits.begin() + aSplitIndex);
    for (auto& s : FSplits)
        if (s->Row > row)
            --s->Row;
    FSplitDown = std::max(0, FSplitDown - 1);
}

TSplitDataStream* TListDataStream::GetSplit(int aSplitRow) const
{
    for (const auto& s : FSplits)
        if (s->Row == aSplitRow)
            return s.get();
    return nullptr;
}

void TListDataStream::SetActiveSplit(int aRowIndex)
{
    if (aRowIndex == FActiveRowIndex)
        return;
    FActiveRowIndex = aRowIndex;
    if (OnChangeActiveSplit)
        OnChangeActiveSplit(nullptr);
}

// A row outside 0 to FSplitDown - 1 is ignored, and no event is raised then.
void TListDataStream::SetActiveRowIndex(int Value)
{
    if (Value == FActiveRowIndex || Value < 0 || Value >= FSplitDown)
        return;
    FActiveRowIndex = Value;
    if (OnChangeActiveSplit)
        OnChangeActiveSplit(nullptr);
}

void TListDataStream::SetRowsPerPage(int Value)
{
    if (Value == FRowsPerPage)
        return;
    // Kept in the list as well as in the splits, because syncRows gives it to rows created later.
    FRowsPerPage = Value;
    for (auto& s : FSplits)
        s->RowsPerpage = Value;
}

void TListDataStream::SetDataStreamOrder(TDataStreamOrder Value)
{
    if (Value == FOrder)
        return;
    FOrder = Value;
    for (auto& s : FSplits)
        s->DataStreamOrder = Value;
}

// The length of the longest split. GetData takes it as the number of filled positions for all
// splits of the list, so one long split makes the others repeat.
int TListDataStream::MaxCount() const
{
    int m = 0;
    for (const auto& s : FSplits)
        m = std::max(m, s->Count());
    return m;
}

int TListDataStream::DataCount() const
{
    int n = 0;
    for (const auto& s : FSplits)
        n += s->Count();
    return n;
}

// Both rows are included, and a negative toRow means up to the last row.
bool TListDataStream::HasData(int fromRow, int toRow) const
{
    if (toRow < 0)
        toRow = Count();
    fromRow = std::max(fromRow, 0);
    for (const auto& s : FSplits)
        if (s->Row >= fromRow && s->Row <= toRow && s->Count() > 0)
            return true;
    return false;
}

// The highest row that holds data, counted from 0, or -1 when all are empty. MaxSplitNumber below
// counts from 1 and looks at rows without data too.
int TListDataStream::MaxActiveSplitNumber() const
{
    int m = -1;
    for (const auto& s : FSplits)
        if (s->Count() > 0)
            m = std::max(m, s->Row);
    return m;
}

int TListDataStream::MaxSplitNumber() const
{
    if (FSplits.empty())
        return 1;
    int m = std::numeric_limits<int>::min();
    for (const auto& s : FSplits)
        m = std::max(m, s->Row);
    return m + 1;
}

// aTotalNumberOfItems is the divisor: a longest split of 10 and a value of 4 give 3 pages. A value
// of zero or less gives 0.
int TListDataStream::PageCount(int aTotalNumberOfItems) const { return int(ceilDiv(MaxCount(), aTotalNumberOfItems)); }

void TListDataStream::Clear()
{
    for (auto& s : FSplits)
        s->Clear();
}

void TListDataStream::RefreshOutput()
{
    for (auto& s : FSplits)
        s->RefreshOutput();
}

// ---- build

TBuildDataStream::TBuildDataStream(TDataStreamCollection* aParent, int aBuildIndex)
    : Parent(aParent), BuildIndex(aBuildIndex)
{
    // A new build takes the offset type of the one before it, so the builds have to be created in
    // ascending order. The first build, or one without a parent, keeps its default.
    if (aBuildIndex > 0 && aParent)
        if (const TBuildDataStream* before = aParent->GetItem(aBuildIndex - 1))
            OffsetType = before->OffsetType;
    FLists.push_back(std::make_unique<TListDataStream>(this, 0));
    // A build starts with one list of one row.
    FLists.back()->SetSplits(1, {}, false);
}

TBuildDataStream::~TBuildDataStream() = default;

TListDataStream* TBuildDataStream::GetList(int aListIndex) const
{
    for (const auto& l : FLists)
        if (l->ListIndex == aListIndex)
            return l.get();
    return nullptr;
}

// Only adds lists, up to kMaxLists; a smaller count leaves the existing ones alone.
void TBuildDataStream::SetListCount(int aListCount)
{
    aListCount = std::min(aListCount, kMaxLists);
    while (Count() < aListCount)
        FLists.push_back(std::make_unique<TListDataStream>(this, Count()));
}

void TBuildDataStream::SetActiveListIndex(int Value)
{
    if (Value == FActiveListIndex)
        return;
    // The lists are created before the event, so a handler can already reach the new active list.
    // An index at or above kMaxLists is stored but gets no list, and ActiveListStream raises for
    // it.
    FActiveListIndex = Value;
    SetListCount(Value + 1);
    if (OnChangeActiveList)
        OnChangeActiveList(nullptr);
}

TListDataStream* TBuildDataStream::ActiveListStream() const
{
    if (FActiveListIndex < 0 || FActiveListIndex >= Count())
        throw std::out_of_range("active list index out of range");
    return FLists[size_t(FActiveListIndex)].get();
}

// Activating the index just past the end creates the list. At kMaxLists none is created and
// ActiveListStream raises out_of_range.
TListDataStream* TBuildDataStream::AddList()
{
    SetActiveListIndex(Count());
    return ActiveListStream();
}

int TBuildDataStream::DataCount() const
{
    int n = 0;
    for (const auto& l : FLists)
        n += l->DataCount();
    return n;
}

int TBuildDataStream::SplitCount() const
{
    int n = 0;
    for (const auto& l : FLists)
        n += l->Count();
    return n;
}

int TBuildDataStream::Length() const
{
    int m = 0;
    for (const auto& l : FLists)
        m = std::max(m, l->MaxCount());
    return m;
}

bool TBuildDataStream::HasData(int fromRow, int toRow) const
{
    return std::any_of(FLists.begin(), FLists.end(), [&](const auto& l) { return l->HasData(fromRow, toRow); });
}

void TBuildDataStream::RefreshOutput()
{
    for (auto& l : FLists)
        l->RefreshOutput();
}

// ---- collection

TDataStreamCollection::TDataStreamCollection() { reset(); }
TDataStreamCollection::~TDataStreamCollection() = default;

// Appends the first build without emptying FList, which is why ClearAll clears it beforehand. Both
// counters go back to 0, ending open updates and initialising.
void TDataStreamCollection::reset()
{
    FActiveBuildIndex = 0;
    FList.push_back(std::make_unique<TBuildDataStream>(this, 0));
    FUpdateCount = 0;
    FInitCount = 0;
}

void TDataStreamCollection::ClearAll()
{
    FList.clear();
    reset();
}

TBuildDataStream* TDataStreamCollection::GetItem(int aBuildIndex) const
{
    for (const auto& b : FList)
        if (b->BuildIndex == aBuildIndex)
            return b.get();
    return nullptr;
}

// Only adds builds, up to kMaxBuilds. Each is appended before the next is made, since the build's
// constructor looks up its predecessor with GetItem.
void TDataStreamCollection::SetBuildCount(int Value)
{
    Value = std::min(Value, kMaxBuilds);
    while (BuildCount() < Value)
        FList.push_back(std::make_unique<TBuildDataStream>(this, BuildCount()));
}

void TDataStreamCollection::SetActiveBuildIndex(int Value)
{
    if (Value == FActiveBuildIndex)
        return;
    FActiveBuildIndex = Value;
    SetBuildCount(Value + 1);
    if (OnChangeActiveBuild)
        OnChangeActiveBuild(nullptr);
}

// Calls nest: two with true need two with false. A surplus false is ignored, so the count can't go
// below 0.
void TDataStreamCollection::SetInitialising(bool Value)
{
    if (Value)
        ++FInitCount;
    else if (FInitCount > 0)
        --FInitCount;
}

TBuildDataStream* TDataStreamCollection::AddBuild()
{
    SetActiveBuildIndex(BuildCount());
    return ActiveBuildStream();
}

void TDataStreamCollection::Truncate(int aMaxBuildNumber)
{
    // A collection keeps at least one build.
    aMaxBuildNumber = std::max(1, aMaxBuildNumber);
    FActiveBuildIndex = aMaxBuildNumber - 1;
    for (size_t i = FList.size(); i-- > 0;)
        if (FList[i]->BuildNumber() > aMaxBuildNumber && FList.size() > 1)
            FList.erase(FList.begin() + qsizetype(i));
}

// Null for any part that is missing. The indexes count from 0 and aSplitIndex is a row, not a
// position in the list.
TSplitDataStream* TDataStreamCollection::GetSplitStream(int aBuildIndex, int aListIndex, int aSplitIndex) const
{
    if (aBuildIndex < 0 || aBuildIndex >= BuildCount())
        return nullptr;
    const TBuildDataStream* b = GetItem(aBuildIndex);
    if (!b || aListIndex < 0 || aListIndex >= b->Count())
        return nullptr;
    const TListDataStream* l = b->GetList(aListIndex);
    return l ? l->GetSplit(aSplitIndex) : nullptr;
}

// Only counts down: unlike the split's EndUpdate it rebuilds nothing, and notifications suppressed
// meanwhile are not made up for.
void TDataStreamCollection::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
}

void TDataStreamCollection::Fill()
{
    if (OnFill)
        OnFill(nullptr);
}

// A split with too many combinations raises, which leaves the splits after it with their old
// output.
void TDataStreamCollection::RefreshOutput()
{
    for (auto& b : FList)
        b->RefreshOutput();
}

int TDataStreamCollection::DataCount() const
{
    int n = 0;
    for (const auto& b : FList)
        n += b->DataCount();
    return n;
}

int TDataStreamCollection::MaxListCountPerBuild() const
{
    int m = 0;
    for (const auto& b : FList)
        m = std::max(m, b->Count());
    return m;
}

// The highest row number of all lists; a list without splits counts as 1.
int TDataStreamCollection::GetLargestSplitCount() const
{
    int m = 0;
    for (int i = 0; i < BuildCount(); ++i)
        if (const TBuildDataStream* b = GetItem(i))
            for (const auto& l : b->FLists)
                m = std::max(m, l->MaxSplitNumber());
    return m;
}

// Indexed by build, then list, both from 0. An index without a list gives 0, and one without a
// build gives an empty row, so positions keep their meaning.
std::vector<std::vector<int>> TDataStreamCollection::GetMaxDataLengths() const
{
    std::vector<std::vector<int>> out(static_cast<size_t>(BuildCount()));
    for (int i = 0; i < BuildCount(); ++i)
        if (const TBuildDataStream* b = GetItem(i))
            for (int l = 0; l < b->Count(); ++l) {
                const TListDataStream* list = b->GetList(l);
                out[size_t(i)].push_back(list ? list->MaxCount() : 0);
            }
    return out;
}

// Each list's longest split is divided into groups, rounded up, and multiplied by the weighting at
// the list's position. A length of 10 in groups of 4 with weighting 2 adds 3 * 2 = 6. Lists past
// the end of Weightings count once, and a group size below 1 is taken as 1.
int64_t TDataStreamCollection::TotalDataGroupCount(const std::vector<int>& Weightings, int aGroupSize) const
{
    int64_t total = 0;
    for (const auto& b : FList)
        for (size_t i = 0; i < b->FLists.size(); ++i) {
            int64_t groups = ceilDiv(b->FLists[i]->MaxCount(), std::max(1, aGroupSize));
            if (i < Weightings.size())
                groups *= Weightings[i];
            total += groups;
        }
    return total;
}

// Reached from a split's RefreshOutput. Nothing is reported while the collection is initialising
// or in an update.
void TDataStreamCollection::outputFilled(TSplitDataStream& split)
{
    if (AfterFillOutput && !Initialising() && FUpdateCount == 0)
        AfterFillOutput(*this, split);
}

// "length", "maxCount" and "count" are derived values for other readers; fromJsonObject doesn't
// read them back. The sources aren't written, just the output texts.
plat::JsonObject TDataStreamCollection::toJsonObject() const
{
    plat::JsonObject root;
    plat::JsonArray& builds = root.addArray(QStringLiteral("builds"));
    for (const auto& b : FList) {
        plat::JsonObject bo;
        bo.add(QStringLiteral("buildNumber"), b->BuildNumber());
        bo.add(QStringLiteral("activeListIndex"), b->ActiveListIndex());
        bo.add(QStringLiteral("length"), b->Length());
        bo.add(QStringLiteral("offsetType"), int(b->OffsetType));
        plat::JsonArray& lists = bo.addArray(QStringLiteral("lists"));
        for (const auto& l : b->FLists) {
            plat::JsonObject lo;
            lo.add(QStringLiteral("listNumber"), l->ListNumber());
            lo.add(QStringLiteral("activeRowIndex"), l->ActiveRowIndex());
            lo.add(QStringLiteral("splitDown"), l->SplitDown());
            lo.add(QStringLiteral("maxCount"), l->MaxCount());
            plat::JsonArray& splits = lo.addArray(QStringLiteral("splits"));
            for (const auto& s : l->FSplits) {
                plat::JsonObject so;
                so.add(QStringLiteral("splitRow"), s->Row);
                so.add(QStringLiteral("count"), s->Count());
                so.add(QStringLiteral("data"), plat::GetCommaText(s->Output().Strings()));
                so.add(QStringLiteral("dataStreamOrder"),
                       s->DataStreamOrder == dsoAlong ? QStringLiteral("dsoAlong") : QStringLiteral("dsoAcross"));
                so.add(QStringLiteral("counterName"), s->CounterName);
                splits.add(std::move(so));
            }
            lists.add(std::move(lo));
        }
        builds.add(std::move(bo));
    }
    return root;
}

QString TDataStreamCollection::toJson() const { return toJsonObject().toJsonString(); }

bool TDataStreamCollection::SaveToFile(const QString& aFileName) const
{
    // The file under the final name is replaced on commit, so a failed write leaves an existing
    // file as it was.
    QSaveFile f(aFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = toJsonObject().toJsonString(plat::JsonFormat::indented(4));
    // The byte order mark of little-endian UTF-16. The text's 16-bit units follow as they lie in
    // memory, two bytes each, which matches the mark on little-endian machines.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return f.write(bytes) == bytes.size() && f.commit();
}

void TDataStreamCollection::fromJsonObject(const plat::JsonObject& aJson, const TSplitChangeEvent& HandleDataChange,
                                           TDataStreamAfterLoadOptions aAfterLoadOptions)
{
    const bool resetIndexes = aAfterLoadOptions & aloResetActiveIndexes;
    // Read into a collection of its own; swap only what was read whole.
    TDataStreamCollection fresh;
    const plat::JsonArray& builds = readArray(aJson, "builds");
    if (builds.count() > kMaxBuilds)
        throw EDataStreamError(QStringLiteral("The data-stream document holds too many builds."));
    // These pointers stay valid when the builds are moved over, because the splits are held by
    // unique pointers and don't move themselves.
    std::vector<std::pair<TSplitDataStream*, int>> read;
    int64_t texts = 0;
    for (int bi = 0; bi < builds.count(); ++bi) {
        const plat::JsonObject& bo = asObject(builds.at(bi));
        // A new collection already has one build, and a new build one list, so the first of each
        // is reused and the rest are appended.
        TBuildDataStream* b = bi < fresh.BuildCount()
                                  ? fresh.Build(bi)
                                  : fresh.FList.emplace_back(std::make_unique<TBuildDataStream>(&fresh, bi)).get();
        b->BuildIndex = readInt(bo, "buildNumber", 1, kMaxBuilds) - 1;
        if (bo.contains(QStringLiteral("offsetType")))
            b->OffsetType = TPanelOffsetType(readInt(bo, "offsetType", nextPort, nextPanel));
        const int activeList = resetIndexes || !bo.contains(QStringLiteral("activeListIndex"))
                                   ? 0
                                   : readInt(bo, "activeListIndex", 0, kMaxLists - 1);
        const plat::JsonArray& lists = readArray(bo, "lists");
        if (lists.count() > kMaxLists)
            throw EDataStreamError(QStringLiteral("The data-stream document holds too many lists."));
        for (int li = 0; li < lists.count(); ++li) {
            const plat::JsonObject& lo = asObject(lists.at(li));
            TListDataStream* l = li < b->Count()
                                     ? b->List(li)
                                     : b->FLists.emplace_back(std::make_unique<TListDataStream>(b, li)).get();
            l->ListIndex = readInt(lo, "listNumber", 1, kMaxLists) - 1;
            // Has to be set before syncRows, which creates as many rows as it says.
            l->FSplitDown = readInt(lo, "splitDown", 0, kMaxRows);
            int activeRow = 0;
            // "activeSplitIndex" is accepted as another name for "activeRowIndex" and wins when
            // both are present.
            if (!resetIndexes) {
                if (lo.contains(QStringLiteral("activeSplitIndex")))
                    activeRow = readInt(lo, "activeSplitIndex", 0, kMaxRows);
                else if (lo.contains(QStringLiteral("activeRowIndex")))
                    activeRow = readInt(lo, "activeRowIndex", 0, kMaxRows);
            }
            l->FActiveRowIndex = activeRow;
            l->syncRows(HandleDataChange);
            const plat::JsonArray& splits = readArray(lo, "splits");
            // This also rules out splits in a list with splitDown 0, so the upper bound for
            // "splitRow" below can't become negative.
            if (splits.count() > l->Count())
                throw EDataStreamError(QStringLiteral("A data-stream list holds more rows than it is split into."));
            for (int si = 0; si < splits.count(); ++si) {
                const plat::JsonObject& so = asObject(splits.at(si));
                TSplitDataStream* s = l->Split(si);
                if (so.contains(QStringLiteral("splitRow")))
                    s->Row = readInt(so, "splitRow", 0, l->SplitDown() - 1);
                const QStringList items = plat::ParseCommaText(so.getString(QStringLiteral("data")));
                // The total runs over the whole document, so many small splits can't add up to
                // more than MaxListValues().
                texts += items.size();
                if (texts > MaxListValues())
                    throw EDataStreamError(QStringLiteral("The data-stream document holds more texts than allowed."));
                for (const QString& t : items)
                    s->appendRead(t);
                read.emplace_back(s, int(items.size()));
                if (const plat::JsonValue* order = so.find(QStringLiteral("dataStreamOrder")); order) {
                    const QString name = order->toString();
                    if (name == QLatin1String("dsoAlong"))
                        s->DataStreamOrder = dsoAlong;
                    else if (name == QLatin1String("dsoAcross"))
                        s->DataStreamOrder = dsoAcross;
                    else
                        throw EDataStreamError(QStringLiteral("Unknown data-stream order \"%1\".").arg(name));
                }
                if (so.contains(QStringLiteral("counterName")))
                    s->CounterName = so.getString(QStringLiteral("counterName"));
            }
        }
        // An index past the lists that were read falls back to the last one.
        b->FActiveListIndex = std::min(activeList, b->Count() - 1);
    }
    // Moved over whole: the parts point back at this collection.
    FList = std::move(fresh.FList);
    fresh.FList.clear();
    // Has to happen before the notifications: a split reaches the collection's update state
    // through this pointer, which still leads to the local collection.
    for (auto& b : FList)
        b->Parent = this;
    FActiveBuildIndex = 0;
    // Handlers run when the whole tree is in place, once for each text read: a split with three
    // texts reports three times, an empty one not at all.
    for (const auto& [split, count] : read)
        for (int i = 0; i < count; ++i)
            split->raiseDataChange();
}

void TDataStreamCollection::fromJson(const QString& aJsonString, const TSplitChangeEvent& HandleDataChange)
{
    fromJsonObject(plat::JsonObject::parse(aJsonString), HandleDataChange, aloResetActiveIndexes);
}

// ---- filling from counters

void FillDataStreamsFromCounters(TDataStreamCollection& streams, const TCounterSet& counters,
                                 const TSplitChangeEvent& HandleDataChange)
{
    using NH = TNamedControlHelper;
    for (TCounter* c : TCounterSetHelper::Counters(counters)) {
        const int build = NH::BuildNumber(*c), list = NH::ListNumber(*c), row = NH::RowNumber(*c);
        // The numbers count from 1; a counter lacking a valid one has no place in the tree and is
        // skipped.
        if (build < 1 || list < 1 || row < 1)
            continue;
        // The build, the list and the rows up to this one are created as needed. A number above
        // the limits creates nothing more, so the lookup fails and the counter is skipped.
        streams.SetBuildCount(build);
        TBuildDataStream* b = streams.BuildByNumber(build);
        if (!b)
            continue;
        b->SetListCount(list);
        TListDataStream* l = b->ListByNumber(list);
        if (!l)
            continue;
        l->SetSplits(row, HandleDataChange, false);
        TSplitDataStream* s = l->GetSplit(row - 1);
        if (!s)
            continue;
        // Drops the sources of an earlier fill, as AddList would otherwise add to them and
        // multiply old with new values.
        s->Clear();
        s->CounterName = c->UserName();
        // Without this each AddList would rebuild the output, and the product would be computed
        // again for each wheel.
        s->BeginUpdate();
        // The last wheel becomes the outermost source, so the first wheel changes fastest, as in
        // TCounterHelper::GetAllStrings. First wheel 1, 2 and second wheel A, B give A1, A2, B1,
        // B2.
        for (auto it = c->Wheels().rbegin(); it != c->Wheels().rend(); ++it) {
            const TWheel* w = *it;
            auto src = std::make_unique<TSourceList>();
            // A wheel with an image, symbol or date gives a single entry, so it adds to the text
            // without raising the number of combinations.
            if (const TPicObject* pic = w->GetImgObj())
                src->Add(pic->FileName(), TSourceObject::of(pic));
            else if (const TSymObject* sym = w->GetSymObj())
                src->Add(QString(sym->Symbol()), TSourceObject::of(sym));
            else if (const TDateObject* dat = w->GetDatObj())
                src->Add(dat->DateForm(), TSourceObject::of(dat));
            else
                for (int i = 0; i < w->CogCount(); ++i)
                    src->Add(w->Cogs[i], TSourceObject::of(w->GetGS1Data(i)));
            s->AddList(-1, std::move(src));
        }
        try {
            s->EndUpdate();
        } catch (const ECounterListTooLong&) {
            // Also removes the sources, so a later RefreshOutput doesn't fail on them again.
            // Counters handled before this one stay filled, and those after it are not reached.
            s->Clear();
            throw;
        }
    }
}
