/*
 * Answers layout questions about a job by joining its label lists, counters and user templates
 * into tables indexed by build and list, and carries out the edits that change how many builds or
 * rows there are. The table functions take their number of builds from one helper and their list
 * order from another, so the same indexes mean the same list in each table. PagesRequired and
 * GetBuildsOnPage combine those tables into page arithmetic. The two edits change label lists,
 * counters, GS1 data and the list data together, and depend on the order of their steps.
 */
#include "document/JobQueries.h"

#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/Fieldobj.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/ListObjHelper.h"
#include "document/NamedControlHelper.h"
#include "document/TmpSet.h"

#include <algorithm>
#include <cmath>

namespace {

using NH = TNamedControlHelper;

int buildCount(const TJobSet& job)
{
    // The current job sets the number of builds even when another job is asked about. A build that
    // job lacks then has no lists, and its table row stays empty.
    const TJobSet* sizing = CurrentJob() ? CurrentJob() : &job;
    return sizing->Labelset ? sizing->Labelset->NumOfLLS() : 0;
}

// The build of that number, nullptr when none.
TLabelListSet* buildOf(const TJobSet& job, int number)
{
    // The job must have a label set here; callers reach this with a build count that may come from
    // the current job.
    for (TLabelListSet* b : job.Labelset->Builds())
        if (NH::BuildNumber(*b) == number)
            return b;
    return nullptr;
}

std::vector<TLabelList*> nonHeaderLists(const TLabelListSet* b)
{
    // A null build gives an empty result. Skipping header lists closes the gaps, so a position in
    // the result is not the list number less one.
    std::vector<TLabelList*> out;
    for (int i = 0; b && i < b->Count(); ++i)
        if (TLabelList* l = b->GetList(i); l && !l->isHeaderDef())
            out.push_back(l);
    return out;
}

int32_t at(const TBuildListTable& t, size_t b, size_t l)
{
    // Anything outside the table reads as 0, so rows of unequal length need no checks by the
    // caller.
    return b < t.size() && l < t[b].size() ? t[b][l] : 0;
}

int64_t ceilDiv(int64_t a, int64_t d)
{
    // A divisor below 1 counts as 1. For 7 and 3 the result is (7 + 2) / 3 = 3.
    d = std::max<int64_t>(1, d);
    return a <= 0 ? 0 : (a + d - 1) / d;
}

const TUserTemplateListSet* optionOf(const TJobSet& job)
{
    return job.TemplateSet ? job.TemplateSet->GetUserTemplateListSet() : nullptr;
}

} // namespace

std::vector<int32_t> TJobSetQueries::GetBuildCounts(const TJobSet& job)
{
    std::vector<int32_t> out(size_t(buildCount(job)), 0);
    for (size_t b = 0; b < out.size(); ++b)
        out[b] = TCounterSetHelper::MaxCountOfBuild(*job.CounterSet, int(b) + 1);
    return out;
}

TBuildListTable TJobSetQueries::GetListCounts(const TJobSet& job)
{
    // This table is indexed by list number - 1, while the result is indexed by position among the
    // non-header lists. If list 1 is a header, lists 2 and 3 are read from columns 1 and 2 and
    // land in columns 0 and 1. A list number below 1 is read as list 1.
    const TBuildListTable all = TCounterSetHelper::GetMaxCountPerBuildAndList(*job.CounterSet);
    TBuildListTable out(size_t(buildCount(job)));
    for (size_t b = 0; b < out.size(); ++b) {
        const std::vector<TLabelList*> lists = nonHeaderLists(buildOf(job, int(b) + 1));
        out[b].resize(lists.size(), 0);
        for (size_t l = 0; l < lists.size(); ++l)
            out[b][l] = at(all, b, size_t(std::max(1, NH::ListNumber(*lists[l])) - 1));
    }
    return out;
}

TBuildListTable TJobSetQueries::GetListOffsets(const TJobSet& job)
{
    TBuildListTable out(size_t(buildCount(job)));
    for (size_t b = 0; b < out.size(); ++b)
        for (TLabelList* l : nonHeaderLists(buildOf(job, int(b) + 1)))
            out[b].push_back(l->FOffset);
    return out;
}

TBuildListTable TJobSetQueries::GetListTemplateOffsets(const TJobSet& job)
{
    const TUserTemplateListSet* option = optionOf(job);
    TBuildListTable out(size_t(buildCount(job)));
    for (size_t b = 0; b < out.size(); ++b)
        for (TLabelList* l : nonHeaderLists(buildOf(job, int(b) + 1))) {
            const TUserTemplateList* t = option ? option->getUTLByListIndex(NH::ListNumber(*l) - 1) : nullptr;
            const int positions = t ? t->Count() : 0;
            // Scales the offset from label bricks to template positions. With 10 positions, 4
            // bricks and an offset of 3 this is trunc(7.5) = 7; the division is done in double, as
            // whole numbers would give 2 * 3 = 6.
            out[b].push_back(l->Count() > 0 ? int32_t(std::trunc(double(positions) / l->Count() * l->FOffset)) : 0);
        }
    return out;
}

std::vector<int32_t> TJobSetQueries::GetBuildOffsets(const TJobSet& job)
{
    const TBuildListTable t = GetListTemplateOffsets(job);
    // The furthest list decides where a build starts. The search begins at 0, so a negative offset
    // does not show in the result.
    std::vector<int32_t> out(t.size(), 0);
    for (size_t b = 0; b < t.size(); ++b)
        for (int32_t v : t[b])
            out[b] = std::max(out[b], v);
    return out;
}

TBuildListTable TJobSetQueries::GetLabelsPerTemplate(const TJobSet& job)
{
    // Indexed by list number like the counter table, so it is brought into position order in the
    // same way as in GetListCounts.
    const TBuildListTable byNumber = TLabelsetHelper::GetLabelsPerTemplate(*job.Labelset, optionOf(job));
    TBuildListTable out(size_t(buildCount(job)));
    for (size_t b = 0; b < out.size(); ++b)
        for (TLabelList* l : nonHeaderLists(buildOf(job, int(b) + 1)))
            out[b].push_back(at(byNumber, b, size_t(std::max(1, NH::ListNumber(*l)) - 1)));
    return out;
}

int32_t TJobSetQueries::PagesRequired(const TJobSet& job)
{
    TBuildListTable counts = GetListCounts(job), offsets = GetListOffsets(job);
    const TBuildListTable per = GetLabelsPerTemplate(job);
    if (offsets.empty())
        return 1;
    const size_t lists = nonHeaderLists(job.Labelset->LabelListSet).size();
    // For each list, the number of earlier builds that had no values. Such a build still takes one
    // label, so the same list in later builds moves on by one: with counts 0, 0, 5 the third
    // build's offset grows by 2.
    std::vector<int64_t> acc;
    for (size_t b = 0; b < offsets.size(); ++b) {
        counts[b].resize(std::max(counts[b].size(), offsets[b].size()), 0);
        acc.resize(std::max(acc.size(), offsets[b].size()), 0);
        for (size_t l = 0; l < offsets[b].size(); ++l) {
            offsets[b][l] = int32_t(offsets[b][l] + acc[l]);
            if (counts[b][l] == 0) {
                counts[b][l] = 1;
                ++acc[l];
            }
        }
    }
    const size_t last = offsets.size() - 1;
    int64_t most = 0;
    for (size_t l = 0; l < lists; ++l) {
        int64_t pages;
        if (at(offsets, last, l) == 0 && offsets.size() > 1)
            pages = ceilDiv(at(counts, last - 1, l), at(per, last - 1, l)) + at(offsets, last - 1, l) +
                    ceilDiv(at(counts, last, l), at(per, last, l));
        else
            pages = ceilDiv(int64_t(at(offsets, last, l)) + at(counts, last, l), at(per, last, l));
        most = std::max(most, pages);
    }
    // Template positions on a page, from the first non-header list that has a grid. Left at 0 it
    // divides as 1. With 7 positions needed and a grid of 2 by 3, the job takes 2 pages.
    int64_t grid = 0;
    if (const TUserTemplateListSet* option = optionOf(job))
        for (int k = 0; TUserTemplateList* t = option->getUTL(k); ++k) {
            int across = 0, down = 0;
            if (t->isHeaderDef() || !TListControllerHelper::getGridDimensions(*t, across, down))
                continue;
            grid = int64_t(across) * down;
            break;
        }
    return int32_t(std::clamp<int64_t>(ceilDiv(most, grid), 1, INT32_MAX));
}

void TJobSetQueries::GetBuildsOnPage(int page, int perPage, int& First, int& Last)
{
    First = -1;
    const TJobSet* job = CurrentJob();
    if (!job)
        return;
    // Pages count from 0 and both ends are included: page 2 with 10 per page covers 20 to 29.
    const int64_t start = int64_t(page) * perPage, finish = start + perPage - 1;
    std::vector<int32_t> offsets = GetBuildOffsets(*job);
    const std::vector<int32_t> counts = GetBuildCounts(*job);
    std::vector<int64_t> off(offsets.begin(), offsets.end());
    const size_t n = std::min(off.size(), counts.size());
    // A last build with offset 0 is taken to follow the build before it, starting at that build's
    // offset plus its count.
    if (n > 1 && off[n - 1] == 0)
        off[n - 1] = off[n - 2] + counts[n - 2];
    for (size_t i = 0; i < n; ++i) {
        if (start > off[i] + counts[i])
            continue;
        // Stopping here relies on offsets that rise with the build number.
        if (finish < off[i])
            break;
        // Either the build began earlier and still runs at the page's start, or it begins on the
        // page. A build with offset 0 and count 10 ends before a page starting at 10 and is left
        // out.
        if ((off[i] < start && start < off[i] + counts[i]) || (off[i] >= start && off[i] <= finish)) {
            if (First == -1)
                First = int(i);
            Last = int(i);
        }
    }
}

bool TJobSetQueries::TruncateBuilds(TJobSet& job, int Value)
{
    TLabelset& ls = *job.Labelset;
    // If the current build is one of those to go, build 1 is made current before anything is
    // destroyed.
    if (TListData::BuildNum(ls.LabelListSet->UserName()) > Value)
        if (TLabelListSet* first = ls.GetLLSByUserName(MakeBuildName(1)))
            ls.MakeCurrentLLS(first->FPosition);
    // Runs backwards, as each removal moves the later entries down.
    for (int i = ls.LLSSet->NumOfListSets() - 1; i >= 0; --i)
        if (TLabelListSet* b = ls.LLSSet->GetListSet(i); b && TListData::BuildNum(b->UserName()) > Value)
            ls.DestroyLLS(b->FPosition);
    bool any = false;
    for (int i = ls.NumOfLabelDefinitions() - 1; i >= 0; --i)
        if (TLabelDefinition* d = ls.GetLabelDefinition(i); d && NH::BuildNumber(*d) > Value) {
            ls.DestroyLabelDefinition(d);
            any = true;
        }
    for (TCounter* c : TCounterSetHelper::Counters(*job.CounterSet))
        if (NH::BuildNumber(*c) > Value) {
            job.CounterSet->destroyCounter(c->UserName());
            any = true;
        }
    CurrentListDataList().BuildCount = Value;
    return any;
}

int32_t TJobSetQueries::FitAllText(TJobSet& job)
{
    return job.Labelset ? TLabelsetHelper::FitAllTextFields(*job.Labelset) : 0;
}

QString TJobSetQueries::GetBuildListName(int list, int row)
{
    // Lists are numbered from 1 here, the list data entries from 0.
    return CurrentListDataList().GetItem(list - 1)->BuildName(row);
}

bool TJobSetQueries::SetListRowCount(TJobSet& job, int build, int listIndex, int Value)
{
    TListDataList& data = CurrentListDataList();
    TListData* entry = data.GetItem(listIndex);
    TLabelDefinition* def = entry->LabelDefinition();
    const std::vector<TCounter*> counters = TCounterSetHelper::Counters(*job.CounterSet);
    // Those to remove by the names before any rename.
    std::vector<TCounter*> removed;
    for (TCounter* c : counters)
        if (NH::BuildNumber(*c) == build && NH::ListNumber(*c) == listIndex + 1 && NH::RowNumber(*c) > Value)
            removed.push_back(c);
    // Fields are matched to counters by name, so they too are collected before the renames below.
    std::vector<TQzBaseField*> fieldsRemoved;
    if (def && def->FieldSet)
        for (TQzBaseField* f : def->FieldSet->FieldList)
            for (TCounter* c : removed)
                if (f->CounterName() == c->UserName())
                    fieldsRemoved.push_back(f);
    // The new row count goes in before the names are asked for, since GetBuildListName reads them
    // from this same list data.
    entry->SetSplitDown(Value);
    bool renamed = false;
    for (TCounter* c : counters) {
        // Only first-row counters are renamed, but in all lists of the build.
        if (NH::RowNumber(*c) != 1 || NH::BuildNumber(*c) != build)
            continue;
        const QString old = c->UserName();
        const QString name = GetBuildListName(NH::ListNumber(*c), 1);
        if (name == old)
            continue;
        // A name another counter bears is not taken twice.
        if (TCounter* holder = job.CounterSet->GetCounterByUserName(name); holder && holder != c)
            continue;
        // The GS1 data is found by counter name, so it is moved while the old name is still known.
        GS1JobCollection().RenameCounter(old, name);
        c->FUserName = name;
        if (def)
            if (TQzBaseField* f = def->GetFieldByCounterName(old))
                f->SetCounterName(name);
        job.CounterSet->SetAltered(true);
        renamed = true;
    }
    for (TCounter* c : removed) {
        for (TWheel* w : c->Wheels())
            w->ClearGS1Data();
        // The name is read again here because a first-row counter may have been renamed above when
        // Value is 0. The counter goes last, since its name is needed until then.
        GS1JobCollection().ClearCounter(c->UserName());
        job.CounterSet->destroyCounter(c->UserName());
    }
    if (def)
        for (TQzBaseField* f : fieldsRemoved)
            def->DestroyField(f);
    return renamed;
}

bool TJobSetQueries::RowsInActualTemplate(const TJobSet& job, int& across, int& down)
{
    across = down = 0;
    const TUserTemplateListSet* set = job.TemplateSet ? job.TemplateSet->UserTemplateListSet : nullptr;
    if (!set)
        return false;
    const TUserTemplateList* largest = nullptr;
    // On equal counts the earlier list wins.
    for (int i = 0; i < set->GetCount(); ++i)
        if (const TUserTemplateList* l = set->getUTL(i); l && (!largest || l->Count() > largest->Count()))
            largest = l;
    if (!largest || largest->Count() == 0)
        return false;
    const int32_t firstTop = largest->GetTemplateBrick(0)->muTop();
    across = 1;
    // Every template is compared with the first one, not with its neighbour, so small differences
    // do not add up along a row.
    for (int i = 1; i < largest->Count(); ++i)
        if (std::abs(largest->GetTemplateBrick(i)->muTop() - firstTop) < 3500)
            ++across;
    // Whole division: 13 templates with 4 on the first row give 3 down.
    down = largest->Count() / across;
    return true;
}
