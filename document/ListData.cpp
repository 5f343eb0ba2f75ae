/*
 * Describes, for one build of a job, how each label list of the template is laid out, and derives
 * names, definitions and start positions from that. InitLData must run first: it reads the
 * template's bricks, the counter names and the bricks of the build's existing label list, and
 * fills one entry per list. Each entry then uses BuildName to look up its definition and label
 * list in the job, while the static parsing methods turn such names back into numbers. The shared
 * list owns its entries, so pointers from GetItem to them end with the next InitLData or Clear.
 */
#include "document/ListData.h"

#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/PrePrint.h"
#include "document/TmpSet.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

const TUserTemplateListSet* optionOf(const TJobSet* job)
{
    return job && job->TemplateSet ? job->TemplateSet->GetUserTemplateListSet() : nullptr;
}

int labelListCount(const TJobSet* job)
{
    const TUserTemplateListSet* o = optionOf(job);
    return o ? o->CountLabelLists() : 0;
}

// Next multiple of m: 10 with m = 4 gives 12, and 12 stays 12. An m of 0 or less returns v
// unchanged and so avoids a division by zero.
int32_t roundUp(int32_t v, int32_t m) { return m > 0 ? (v + m - 1) / m * m : v; }

} // namespace

TListDataList& CurrentListDataList()
{
    static TListDataList list;
    return list;
}

TListData::TListData(int i, int a, int d, int b) : FBuildNumber(b)
{
    // The sizes pass through the setters so that they start at 1 or more; other methods divide by
    // them without a test.
    SetIndexOfUTL(i);
    SetAcross(a);
    SetDown(d);
}

void TListData::SetIndexOfUTL(int v) { FIndexOfUTL = std::max(0, v); }
void TListData::SetAcross(int v) { FAcross = std::max(1, v); }
void TListData::SetDown(int v) { FDown = std::max(1, v); }
void TListData::SetSplitAcross(int v) { FSplitAcross = std::max(1, v); }
void TListData::SetSplitDown(int v) { FSplitDown = std::max(1, v); }

TUserTemplateList* TListData::UTL() const
{
    // Looked up on every call instead of stored, so the entry follows the job's current option.
    const TUserTemplateListSet* o = optionOf(Job);
    return o ? o->getUTL(FIndexOfUTL) : nullptr;
}

TUserTemplate* TListData::UT(int index) const
{
    const TUserTemplateList* l = UTL();
    return l && index >= 0 && index < l->Count() ? l->GetUserTemplate(index) : nullptr;
}

QString TListData::BuildName(int row) const
{
    // row chooses the form: 0 gives the build alone, -1 adds the list's name but no row, and a
    // positive row can add both. The -1 form is the name that definitions and label lists are
    // looked up by.
    QString name = MakeBuildName(FBuildNumber);
    if (labelListCount(CurrentJob()) > 1 && row != 0)
        if (const TUserTemplateList* l = UTL())
            name += QLatin1Char(' ') + l->UserName();
    if (FSplitDown > 1 && row > 0)
        name = MakeRowName(name, row);
    return name;
}

TLabelDefinition* TListData::LabelDefinition() const
{
    if (!Job)
        return nullptr;
    // Despite being const this can change the job: the first call may make the definition, and
    // later calls find it by its name.
    const QString name = BuildName(-1);
    if (TLabelDefinition* d = Job->GetLabelDefinitionByUserName(name))
        return d;
    const TUserTemplate* ut = UT(0);
    if (!ut)
        return nullptr;
    TLabelDefinition* d =
        Job->MakeLabelDefinition(ut->GetmuWidth() / FSplitAcross, ut->GetmuHeight(), ut->GetRotation(), name);
    // The unique-name rule renumbers from 1 ("Build 3" would become "Build 1"
    // while that is free): the name is known to be free, and the definition
    // must be found by it again.
    if (d)
        d->FUserName = name;
    return d;
}

int32_t TListData::StartAtOffs() const
{
    if (FBuildNumber <= 1 || !Job)
        return 0;
    const TLabelList* list = Job->GetLabelListByUserName(BuildName(-1));
    if (!list)
        return 0;
    const int32_t required = std::max(0, list->MaxLabelsRequired());
    // Both divisors are at least 1 because of the setters.
    int32_t count = (required + list->FOffset) / FSplitAcross;
    if (required % FAcross != 0)
        ++count;
    const int32_t line = roundUp(count, FSplitAcross);
    const int32_t page = roundUp(line, SplitTotal());
    switch (OffsetTo) {
    case OS_Line:
        return line;
    case OS_Page:
        return page;
    default:
        return count;
    }
}

int TListData::extractInt(const QString& s)
{
    // Takes the first run of digits and ignores all else, a minus sign included: "Row 12 of 30"
    // gives 12, and text without digits gives 0.
    qsizetype i = 0;
    while (i < s.size() && !(s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')))
        ++i;
    int64_t v = 0;
    // Limiting v at every step keeps the next multiplication by 10 within 64 bits, however many
    // digits follow.
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i)
        v = std::min<int64_t>(INT_MAX, v * 10 + (s[i].unicode() - '0'));
    return int(v);
}

int TListData::extractFollowingInt(const QString& after, const QString& s)
{
    const qsizetype at = s.indexOf(after);
    // A missing word gives 1, but a word with no digits after it gives 0. The number need not
    // follow directly; the first digits anywhere behind the word count.
    return at < 0 ? 1 : extractInt(s.mid(at + after.size()));
}

// The search is case-sensitive, so the text is put in lower case to match the word.
int TListData::BuildNum(const QString& s) { return extractFollowingInt(QStringLiteral("build"), s.toLower()); }
int TListData::RowNum(const QString& s) { return extractFollowingInt(QStringLiteral("row"), s.toLower()); }

QString TListData::ExtractName(const QString& s)
{
    // Cuts at the first space, hyphen or digit: "Panel-2" gives "Panel", and a text that begins
    // with one of these gives an empty name.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('-') || (s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')))
            return s.left(i);
    return s;
}

QString TListData::ExtractListName(const QString& s)
{
    // Strips leading "build n" and "row n" pairs until another word comes first. "Build 2 Panel 1"
    // becomes "panel 1" and then "panel"; the result is in lower case. "Build 2" alone leaves "2",
    // which ends the loop with an empty name.
    QString text = s.toLower();
    while (text.size() > 1) {
        if (!text.startsWith(QLatin1String("build")) && !text.startsWith(QLatin1String("row")))
            return ExtractName(text); // the first other word ends the search, found or not
        const qsizetype first = text.indexOf(QLatin1Char(' '));
        const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(' '), first + 1);
        text = first < 0 ? QString() : text.mid((second < 0 ? first : second) + 1);
    }
    return QString();
}

TListDataList::~TListDataList() = default;

void TListDataList::Clear()
{
    // Destroys the entries. ListIndex, Job and the default entry stay as they are.
    FItems.clear();
    BuildCount = 1;
}

TListData* TListDataList::GetItem(int index)
{
    if (index == -1)
        index = ListIndex;
    if (index >= 0 && index < ListCount())
        return FItems[size_t(index)].get();
    // Made once and then shared, so the result is not nullptr and a change made to this entry is
    // still there at the next call. Only its job is refreshed.
    if (!FDefault)
        FDefault = std::make_unique<TListData>(0, 1, 1, 1);
    FDefault->Job = Job;
    return FDefault.get();
}

void TListDataList::InitLData(int aBuildNumber, TJobSet* aJob)
{
    Job = aJob;
    Clear();
    // Clear has just set the count to 1, so it must run before this line.
    BuildCount = std::max(BuildCount, aBuildNumber);
    CurrentBuildNumber = aBuildNumber;
    QStringList names;
    std::set<int> builds;
    if (aJob && aJob->CounterSet)
        for (int i = 0; i < aJob->CounterSet->NumOfCounters(); ++i)
            if (const TCounter* c = aJob->CounterSet->getCounter(i); c && !names.contains(c->UserName())) {
                names << c->UserName();
                builds.insert(TListData::BuildNum(c->UserName()));
            }
    // Counts distinct build numbers, not the highest one: counters of builds 1 and 4 count as 2.
    BuildCount = std::max(BuildCount, int(builds.size()));
    const TUserTemplateListSet* option = optionOf(aJob);
    const int lists = labelListCount(aJob);
    for (int i = 1; i <= lists; ++i) {
        const TUserTemplateList* utl = nullptr;
        // option is valid here, since a positive list count can only come from it. Each pass adds
        // one entry, so ListCount() + 1 equals i.
        for (int k = 0; TUserTemplateList* l = option->getUTL(k); ++k)
            if (l->isLabelListDef() && TNamedControlHelper::ListNumber(*l) == ListCount() + 1) {
                utl = l;
                break;
            }
        auto entry = std::make_unique<TListData>(0, 1, 1, aBuildNumber);
        entry->Job = aJob;
        if (utl && utl->Count() > 0) {
            const TBrick* first = utl->GetBrick(0);
            int across = 1;
            // Bricks whose top is less than 3500 from the first one's belong to its row. Eight
            // bricks with four in that row give 4 across and 8 / 4 = 2 down.
            for (int k = 1; k < utl->Count(); ++k)
                if (std::abs(utl->GetBrick(k)->muTop() - first->muTop()) < 3500)
                    ++across;
            entry->SetIndexOfUTL(option->GetIndexOfUTL(utl));
            entry->SetAcross(across);
            entry->SetDown(utl->Count() / across);
        }
        // The pointer stays valid after the move, because only the ownership changes hands and not
        // the object's place.
        TListData* e = entry.get();
        Add(std::move(entry));
        int rows = 0;
        // names holds no duplicates, so each row counter counts once. "Row" is compared with its
        // capital, unlike in BuildNum. No rows at all gives 0, which the setter raises to 1.
        for (const QString& n : names)
            if (TListData::BuildNum(n) == aBuildNumber && TNamedControlHelper::ListNumberOfName(n) == i &&
                n.contains(QLatin1String("Row")))
                ++rows;
        e->SetSplitDown(rows);
        if (!utl)
            continue;
        const QString defName = lists < 2 ? MakeBuildName(aBuildNumber) : MakeBuildName(aBuildNumber, utl->UserName());
        std::vector<int> columns{1};
        const TLabelDefinition* def = nullptr;
        for (int k = 0; k < aJob->Labelset->NumOfLabelDefinitions(); ++k)
            if (TLabelDefinition* d = aJob->Labelset->GetLabelDefinition(k); d && d->UserName() == defName) {
                def = d;
                break;
            }
        const TLabelList* list = def ? aJob->GetLabelListByUserName(defName) : nullptr;
        if (list && list->Count() > 0) {
            const TBrick* b0 = list->GetBrick(0);
            const int64_t w = b0->GetmuWidth();
            for (int k = 1; k < list->Count() && w > 0; ++k) {
                const TBrick* b = list->GetBrick(k);
                const int64_t d = std::abs(int64_t(b->muLeft()) - b0->muLeft());
                // Keeps bricks level with the first and a whole number of widths away from it:
                // width 20000 and distance 40000 give column 3. Columns beyond 9 are left out.
                if (b->muTop() == b0->muTop() && d % w == 0 && d / w + 1 <= 9)
                    columns.push_back(int(d / w + 1));
            }
        }
        // Follows the columns until one jumps ahead by more than 1. Columns 1, 2, 3, 7, 8 stop at
        // the gap, so the template label is split 3 across.
        size_t run = 1;
        while (run < columns.size() && columns[run] - columns[run - 1] <= 1)
            ++run;
        e->SetSplitAcross(columns[run - 1]);
    }
    // The selected list survives a rebuild as long as its index still exists.
    if (ListIndex < 0 || ListIndex >= ListCount())
        ListIndex = 0;
}
