#include "document/LabSetHelpers.h"

#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/ListObjHelper.h"
#include "document/NamedControlHelper.h"
#include "document/TmpSet.h"

#include <algorithm>
#include <cmath>

namespace {

using NH = TNamedControlHelper;

int32_t& cell(TBuildListTable& t, int b, int l)
{
    if (int(t.size()) <= b)
        t.resize(size_t(b) + 1);
    if (int(t[size_t(b)].size()) <= l)
        t[size_t(b)].resize(size_t(l) + 1, 0);
    return t[size_t(b)][size_t(l)];
}

int32_t at(const TBuildListTable& t, int b, int l)
{
    return b >= 0 && b < int(t.size()) && l >= 0 && l < int(t[size_t(b)].size()) ? t[size_t(b)][size_t(l)] : 0;
}

// Bricks of a list per template of its template list; 0 without one.
int32_t perTemplate(const TLabelList& list, const TUserTemplateListSet* option)
{
    const TUserTemplateList* utl = option ? option->getUTLByListIndex(NH::ListNumber(list) - 1) : nullptr;
    return utl && utl->Count() > 0 ? list.Count() / utl->Count() : 0;
}

// Distinct left edges, 200 micrometres apart at least.
int distinctLefts(const TListController& list)
{
    int across = 0, down = 0;
    TListControllerHelper::getGridDimensions(list, across, down);
    return across;
}

template <typename F> void forEachNonHeaderList(const TLabelset& ls, F&& f)
{
    for (TLabelListSet* build : TLabelsetHelper::GetSortedListSets(ls))
        for (int i = 0; i < build->Count(); ++i)
            if (TLabelList* list = build->GetList(i); list && !list->isHeaderDef())
                f(*list);
}

} // namespace

std::vector<TLabelListSet*> TLabelsetHelper::GetSortedListSets(const TLabelset& ls)
{
    std::vector<TLabelListSet*> out;
    if (ls.LLSSet)
        for (int i = 0; i < ls.LLSSet->NumOfListSets(); ++i)
            if (TLabelListSet* s = ls.LLSSet->GetListSet(i))
                out.push_back(s);
    if (ls.LabelListSet)
        out.push_back(ls.LabelListSet);
    std::sort(out.begin(), out.end(), [](const TLabelListSet* a, const TLabelListSet* b) {
        const int ba = NH::BuildNumber(*a), bb = NH::BuildNumber(*b);
        return ba != bb ? ba < bb : NH::ListNumber(*a) < NH::ListNumber(*b);
    });
    return out;
}

TLabelList* TLabelsetHelper::GetLabelListByBuildList(const TLabelset& ls, int buildNumber, int listNumber)
{
    for (TLabelListSet* build : GetSortedListSets(ls))
        for (int i = 0; i < build->Count(); ++i)
            if (TLabelList* list = build->GetList(i);
                list && NH::BuildNumber(*list) == buildNumber && NH::ListNumber(*list) == listNumber)
                return list;
    return nullptr;
}

TBuildListTable TLabelsetHelper::GetLabelsPerTemplate(const TLabelset& ls, const TUserTemplateListSet* option)
{
    TBuildListTable table;
    forEachNonHeaderList(ls, [&](const TLabelList& list) {
        const int b = NH::BuildNumber(list) - 1, l = NH::ListNumber(list) - 1;
        if (b >= 0 && l >= 0)
            cell(table, b, l) = perTemplate(list, option);
    });
    return table;
}

std::vector<int32_t> TLabelsetHelper::GetMinLabelsPerTemplate(const TLabelset& ls, const TUserTemplateListSet* option)
{
    std::vector<int32_t> out(1, 0);
    forEachNonHeaderList(ls, [&](const TLabelList& list) {
        const int b = NH::BuildNumber(list) - 1;
        if (b < 0)
            return;
        if (int(out.size()) <= b)
            out.resize(size_t(b) + 1, 0);
        const int32_t q = perTemplate(list, option);
        int32_t& e = out[size_t(b)];
        if (e == 0 || (q != 0 && q < e))
            e = q;
    });
    return out;
}

void TLabelsetHelper::UpdateListOffsets(TLabelset& ls, const TCounterSet* counters, const TTemplateSet* templates,
                                        int startRow)
{
    if (!counters || !templates)
        return;
    const TJobDesignType type = templates->GetDesignType();
    if (type == dtPatchPanel || type == dtTerminalBlock)
        return;
    const TUserTemplateListSet* option = templates->GetUserTemplateListSet();
    TBuildListTable sizes = TCounterSetHelper::GetMaxCountPerBuildAndList(*counters);
    if (sizes.empty())
        sizes = {{0}};
    const TBuildListTable per = GetLabelsPerTemplate(ls, option);
    const std::vector<int32_t> minPer = GetMinLabelsPerTemplate(ls, option);
    std::vector<int64_t> next;
    for (TLabelListSet* build : GetSortedListSets(ls)) {
        const int b = NH::BuildNumber(*build) - 1;
        int64_t most = 0;
        if (b >= 0 && b < int(sizes.size()))
            for (int l = 0; l < int(sizes[size_t(b)].size()); ++l) {
                // A list with fewer labels than templates fills one per label.
                const int64_t d = std::max(1, at(per, b, l));
                most = std::max(most, (int64_t(sizes[size_t(b)][size_t(l)]) + d - 1) / d);
            }
        const int64_t minP = b >= 0 && b < int(minPer.size()) ? std::max(1, minPer[size_t(b)]) : 1;
        for (int i = 0; i < build->Count(); ++i) {
            TLabelList* L = build->GetList(i);
            if (!L || L->isHeaderDef())
                continue;
            const int n = NH::ListNumber(*L);
            const TUserTemplateList* T = option ? option->getUTLByListIndex(n - 1) : nullptr;
            if (n < 1 || !T || T->Count() == 0)
                continue;
            if (int(next.size()) < n)
                next.resize(size_t(n), 0);
            int64_t& nx = next[size_t(n - 1)];
            const int64_t across = distinctLefts(*T);
            const int64_t perL = L->Count() / T->Count();
            const int64_t base = startRow > 0 ? int64_t(startRow - 1) * across * minP : 0;
            if (L->FOffsetTo == OS_Line && across > 1) {
                nx = (nx + across - 1) / across * across;
            } else if (L->FOffsetTo == OS_Page) {
                const double t = double(T->Count()) / double(minP);
                const int64_t whole = std::max<int64_t>(1, int64_t(std::trunc(t)));
                nx = int64_t(std::trunc(t + double(nx) - 1)) / whole * L->Count();
            }
            const int64_t offset = nx * perL + base;
            L->SetOffset(int32_t(std::clamp<int64_t>(offset, 0, INT32_MAX)));
            nx += most;
        }
    }
}

void TLabelsetHelper::SizeFieldsToDefinitions(TLabelset& ls)
{
    for (int i = 0; i < ls.NumOfLabelDefinitions(); ++i) {
        TLabelDefinition* d = ls.GetLabelDefinition(i);
        if (!d || !d->FieldSet)
            continue;
        for (TQzBaseField* f : d->FieldSet->FieldList) {
            f->SetmuWidth(d->muWidth);
            f->SetmuHeight(d->muHeight);
        }
    }
}

TLabelDefinition* TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(const TLabelDefinitionSet& set,
                                                                           int buildIndex, int listIndex)
{
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i);
            d && NH::ListNumber(*d) == listIndex + 1 && NH::BuildNumber(*d) == buildIndex + 1)
            return d;
    return nullptr;
}

TQzBaseField* TLabelDefinitionSetHelper::GetFieldByBuildListRow(const TLabelDefinitionSet& set, int build, int list,
                                                               int row)
{
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i); d && d->FieldSet)
            for (TQzBaseField* f : d->FieldSet->FieldList)
                if (NH::MatchesNumbers(*f, build, list, row))
                    return f;
    return nullptr;
}

TQzBaseField* TLabelDefinitionSetHelper::GetFieldByCounterName(const TLabelDefinitionSet& set,
                                                              const QString& counterName)
{
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i); d && d->FieldSet)
            for (TQzBaseField* f : d->FieldSet->FieldList)
                if (f->CounterName() == counterName)
                    return f;
    return nullptr;
}
