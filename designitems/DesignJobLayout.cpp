// A job's page on the design: the stock's cut templates and one label item
// per label position, each told which build, list and data row it shows.
#include "designitems/DesignBoxHelper.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListObjHelper.h"
#include "document/NamedControlHelper.h"
#include "document/TmpSet.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using NH = TNamedControlHelper;

// Gives 0 outside the table, so rows of different lengths and the build after the last can be
// asked for without a check.
int32_t cell(const TBuildListTable& t, size_t b, size_t l)
{
    return b < t.size() && l < t[b].size() ? t[b][l] : 0;
}

// Starts at 0, so an empty or missing build gives 0 and negative entries have no effect.
int32_t largest(const TBuildListTable& t, size_t b)
{
    int32_t m = 0;
    if (b < t.size())
        for (int32_t v : t[b])
            m = std::max(m, v);
    return m;
}

// Positions in this result are the list indexes of the page arrays, so headers must stay out of
// it. A null set gives no lists.
std::vector<TLabelList*> nonHeaderLists(const TLabelListSet* set)
{
    std::vector<TLabelList*> out;
    for (int i = 0; set && i < set->Count(); ++i)
        if (TLabelList* l = set->GetList(i); l && !l->isHeaderDef())
            out.push_back(l);
    return out;
}

// Micrometres to millimetres, so 12500 becomes 12.5. Float can lose precision, which is why the
// items made from it get exact bounds afterwards.
TRectF mmRect(const TBrick& b)
{
    return {float(b.muLeft() / 1000.0), float(b.muTop() / 1000.0), float(b.GetmuRight() / 1000.0),
            float(b.GetmuBottom() / 1000.0)};
}

// The page arrays, indexed by build then by list among the build's lists.
struct PageArrays {
    // Counts are data rows, offsets are template positions before a list starts, and limits are
    // the data index at which a list hands over to the next build.
    TBuildListTable counts, offsets, perTemplate, templatesNeeded, limits;
    // The largest offset among each build's lists.
    std::vector<int32_t> buildOffsets;
    size_t builds = 0;

    // Computes everything up front; loadTemplateMB then only reads it. The offsets have to be
    // final before the limits are taken from them.
    explicit PageArrays(const TJobSet& job)
    {
        counts = TJobSetQueries::GetListCounts(job);
        offsets = TJobSetQueries::GetListTemplateOffsets(job);
        perTemplate = TJobSetQueries::GetLabelsPerTemplate(job);
        builds = counts.size();
        // The number of builds follows the counts; the other tables are cut or filled to match so
        // they can be indexed by the same build.
        offsets.resize(builds);
        perTemplate.resize(builds);
        // A list without rows still takes one position.
        for (auto& row : counts)
            for (int32_t& c : row)
                c = std::max(c, 1);
        // Every later build moves its lists on by the lists of the build
        // that start at no offset.
        for (size_t b = 1; b < builds; ++b) {
            // The test for 0 looks at the offset before it is moved. Offsets of 0, 0 and 4 become
            // 1, 2 and 6, because the count has reached 2 when the third is handled.
            int32_t running = 0;
            for (int32_t& o : offsets[b]) {
                if (o == 0)
                    ++running;
                o += running;
            }
        }
        // Rounded up, so 25 rows at 10 labels per template need 3 templates.
        templatesNeeded.resize(builds);
        buildOffsets.assign(builds, 0);
        limits.resize(builds);
        for (size_t b = 0; b < builds; ++b) {
            for (size_t l = 0; l < counts[b].size(); ++l) {
                // A list with no labels on a template takes no positions.
                const int32_t per = cell(perTemplate, b, l);
                templatesNeeded[b].push_back(per > 0 ? (counts[b][l] + per - 1) / per : 0);
            }
            buildOffsets[b] = largest(offsets, b);
        }
        // A list starting at offset 0 whose successor in the next build starts at 3 has room for
        // 30 labels at 10 per template. The last build has no successor and takes its largest
        // count.
        for (size_t b = 0; b < builds; ++b)
            for (size_t l = 0; l < counts[b].size(); ++l)
                limits[b].push_back(b + 1 < builds
                                        ? (cell(offsets, b + 1, l) - cell(offsets, b, l)) * cell(perTemplate, b, l)
                                        : largest(counts, b));
    }
};

} // namespace

// Creates the item on the canvas and ties it to its brick. A data index from 0 up is a row;
// loadTemplateMB passes negative values to mark labels that show none.
TDesignLabelBrick* TDesignBoxHelper::MakeLabelBrickItem(TDesignBox& box, TBrick* brick, int32_t buildIndex,
                                                        int32_t listIndex, int32_t dataIndex)
{
    auto* item = static_cast<TDesignLabelBrick*>(box.Canvas().Shape(
        [](TDesignBox* b) -> TDesignBoxItemSizable* { return new TDesignLabelBrick(b); }, mmRect(*brick)));
    // Puts the whole micrometres in place of the rounded millimetres used for creation.
    item->SetMuBounds(brick->muLeft(), brick->muTop(), brick->GetmuWidth(), brick->GetmuHeight());
    // LoadBrickFields and MakeFieldItem find the label definition through this pointer, so the
    // brick has to outlive the item.
    item->SetData(brick);
    item->SetBuildIndex(buildIndex);
    item->SetListIndex(listIndex);
    item->SetDataIndex(dataIndex);
    // An empty set, so the user can neither select, move nor delete the label.
    item->SetOptions(TItemOptions{});
    item->SetVisible(true);
    return item;
}

// A cut template holding several labels is written once for each and keeps the values of the last
// one linked.
void TDesignBoxHelper::LinkCutTemplates(TDesignLabelBrick* label, const TDesignBoxItemArray& cutTemplates)
{
    for (auto* i : cutTemplates)
        if (auto* cut = dynamic_cast<TDesignCutTemplate*>(i); cut && cut->Contains(label)) {
            cut->SetisHeaderDef(label->GetisHeader());
            cut->SetBuildIndex(label->GetBuildIndex());
            cut->SetListIndex(label->GetListIndex());
        }
}

// Sets up the page, adds missing cut templates, works out the grid, finds the build and row this
// page starts with, then walks each list's positions and makes a label item for each. Returns
// false, with nothing drawn, when the job has no template set, label set or builds.
bool TDesignBoxHelper::loadTemplateMB(TDesignBox& box, TJobSet& job, int32_t pageIndex, int32_t currentBuildIndex,
                                      TColor labelColour, bool labelColouring, bool labelOutline,
                                      bool fullPageColour, bool dataShading, TDesignPageLayout& layout)
{
    // Cleared before the checks, so a failed call leaves no values from an earlier page.
    layout.TemplateInfo = {};
    if (!job.TemplateSet || !job.Labelset)
        return false;
    const PageArrays pa(job);
    if (pa.builds == 0)
        return false;

    TDesignBoxUpdateGuard guard(box);
    box.SetPageWidthMM(job.TemplateSet->GetPaperMuWidth() / 1000);
    box.SetPageHeightMM(job.TemplateSet->GetPaperMuHeight() / 1000);
    box.Canvas().Pen().SetColor(clBlack);
    box.Canvas().Pen().SetStyle(TPenStyle::psClear);
    box.Canvas().Brush().SetColor(clWhite);
    box.Canvas().Brush().SetStyle(TBrushStyle::bsClear);

    // Cut templates: those already on the design with the same geometry stay.
    TDesignBoxItemArray cuts = GetCutTemplates(box, true);
    TCutTemplateList* cutList = job.TemplateSet->GetCutTemplateList();
    bool first = true;
    for (int i = 0; cutList && i < cutList->NumOfCutTemplates(); ++i) {
        TCutTemplate* ct = cutList->GetCutTemplate(i);
        if (!ct)
            continue;
        // Position and size are compared in whole micrometres, so the match is exact. An item that
        // matches is kept as it is and gets none of the setup below.
        const bool exists = std::any_of(cuts.begin(), cuts.end(), [ct](TDesignBoxBaseItem* c) {
            return dynamic_cast<TDesignCutTemplate*>(c) && c->muPos() == TPoint{ct->muLeft(), ct->muTop()} &&
                   c->WidthMu() == ct->GetmuWidth() && c->HeightMu() == ct->GetmuHeight();
        });
        if (exists)
            continue;
        auto* item = static_cast<TDesignCutTemplate*>(box.Canvas().Shape(
            [](TDesignBox* b) -> TDesignBoxItemSizable* { return new TDesignCutTemplate(b); }, mmRect(*ct)));
        item->SetMuBounds(ct->muLeft(), ct->muTop(), ct->GetmuWidth(), ct->GetmuHeight());
        item->SetOptions(TItemOptions{});
        // Counts on from the cut templates already on the design, as those are in the same array.
        item->SetIndex(int32_t(cuts.size()));
        item->SetData(ct);
        item->SetCutTemplate(ct);
        item->SetisHeaderDef(cutList->isHeaderDef());
        item->SetisLineDef(cutList->isLineDef());
        item->SetisLabelListDef(cutList->isLabelListDef());
        item->SetisAGrid(cutList->isAGrid());
        item->Pen().SetWidth(1);
        cuts.push_back(item);
        // Height and width come from the first cut template added in this call.
        if (first) {
            layout.TemplateInfo[2] = ct->GetmuHeight();
            layout.TemplateInfo[3] = ct->GetmuWidth();
            first = false;
        }
    }

    // Builds in the order of their names' numbers.
    std::vector<TLabelListSet*> sets = job.Labelset->Builds();
    // Compares numbers rather than text, so build 10 comes after build 2. Sets with equal numbers
    // keep their order.
    std::stable_sort(sets.begin(), sets.end(), [](TLabelListSet* a, TLabelListSet* b) {
        return std::tuple(NH::BuildNumber(*a), NH::ListNumber(*a), NH::RowNumber(*a)) <
               std::tuple(NH::BuildNumber(*b), NH::ListNumber(*b), NH::RowNumber(*b));
    });

    TUserTemplateListSet* option = job.TemplateSet->GetUserTemplateListSet();
    int across = 0, down = 0;
    if (TUserTemplateList* utl = option ? option->getUTL(0) : nullptr)
        TListControllerHelper::getGridDimensions(*utl, across, down);
    int32_t perPage = across * down;
    // Without a user template grid the size is taken from the cut templates. It is capped by their
    // number, so 5 cut templates in a grid of 3 by 2 give 5 per page.
    if (perPage == 0 && cutList) {
        TListControllerHelper::getGridDimensionsEx(*cutList, across, down);
        const int n = cutList->NumOfCutTemplates();
        across = std::min(across, n);
        down = std::min(down, n);
        perPage = std::min(across * down, n);
    }
    layout.TemplatesAcross = across;
    layout.TemplatesDown = down;
    // Counted from 1: an offset of 7 with 3 across starts in row 3. The test avoids dividing by
    // zero when there is no grid.
    layout.StartRow = across > 0 ? cell(pa.offsets, 0, 0) / across + 1 : 1;
    layout.HeaderList = nullptr;
    layout.HeaderListSet = FindBuildListSet(sets, 0);
    // A header is looked for in the first build, and only beside other lists. If several lists are
    // headers, the last one is used.
    if (layout.HeaderListSet && layout.HeaderListSet->Count() > 1)
        for (int i = 0; i < layout.HeaderListSet->Count(); ++i)
            if (TLabelList* l = layout.HeaderListSet->GetList(i); l && l->isHeaderDef())
                layout.HeaderList = l;

    // The first build whose templates reach past this page's start.
    const int64_t start = int64_t(pageIndex) * perPage;
    // A startBuild equal to the number of builds means not found, and the loop runs until that
    // changes.
    const size_t last = pa.builds - 1;
    size_t startBuild = pa.builds;
    for (size_t b = 0; b < pa.builds && startBuild == pa.builds; ++b) {
        // With 3 templates needed and an offset of 4 a build reaches to 7, so a page starting at 5
        // begins with it.
        int64_t span = largest(pa.templatesNeeded, b) + pa.buildOffsets[b];
        // A last build without an offset is counted from the end of the build before it. Having
        // more than one build keeps b - 1 in range.
        if (b == last && pa.buildOffsets[b] == 0 && pa.builds > 1)
            span = largest(pa.templatesNeeded, b - 1) + pa.buildOffsets[b - 1] + largest(pa.templatesNeeded, b);
        if (span > start)
            startBuild = b;
    }
    // Data and label counters per build and list.
    TBuildListTable data(pa.builds), labels(pa.builds);
    // Both start at 0, which is what a build first reached in the middle of a page needs.
    for (size_t b = 0; b < pa.builds; ++b) {
        data[b].assign(pa.counts[b].size(), 0);
        labels[b].assign(pa.counts[b].size(), 0);
    }
    auto listsOf = [&sets](size_t b) {
        return nonHeaderLists(FindBuildListSet(sets, int32_t(b)));
    };
    // No build reaches this page, so it starts with the first build at row 0.
    if (startBuild == pa.builds)
        startBuild = 0;
    else if (!(pageIndex == 0 && startBuild == 0)) {
        const std::vector<TLabelList*> lists = listsOf(startBuild);
        // With 24 templates, page index 2, an offset of 5 and 10 labels per template, the page
        // starts at row (48 - 5) * 10 = 430.
        for (size_t l = 0; l < data[startBuild].size(); ++l) {
            const int64_t per = cell(pa.perTemplate, startBuild, l);
            // A page holds as many of a list's labels as the list has
            // templates, as the page is printed: a list on some of the
            // positions only (every tenth label, or labels of another size
            // beside them) does not move on by the whole grid.
            int64_t templates = perPage;
            if (l < lists.size())
                if (const TUserTemplateList* utl = option ? option->getUTLByListIndex(NH::ListNumber(*lists[l]) - 1)
                                                          : nullptr;
                    utl && utl->Count() > 0)
                    templates = utl->Count();
            // From the list's own offset: with the build's largest, a list
            // starting earlier would show a row twice and skip another.
            data[startBuild][l] = int32_t((templates * pageIndex - cell(pa.offsets, startBuild, l)) * per);
        }
    }
    // Remembers by list whether the end of its data has been marked on this page; it grows below
    // if there are more lists.
    std::vector<bool> hadEnd(64, false);

    // Needs the finished label, since linking copies its header flag and indexes to the cut
    // template around it. Placeholders that skip this call leave the cut templates alone.
    auto style = [&](TDesignLabelBrick* item) {
        ApplyLabelBrickStyle(item, labelOutline, labelColour, labelColouring, fullPageColour);
        LinkCutTemplates(item, cuts);
    };

    const std::vector<TLabelList*> startLists = listsOf(startBuild);
    // With a header list, step 0 is the header and step 1 is place 0 among the data lists.
    const size_t walkCount = startLists.size() + (layout.HeaderList ? 1 : 0);
    for (size_t w = 0; w < walkCount; ++w) {
        const bool header = layout.HeaderList && w == 0;
        const size_t place = layout.HeaderList ? w - 1 : w; // among the build's lists
        size_t build = startBuild;
        TLabelList* list = header ? layout.HeaderList : startLists[place];
        int32_t listIndex = 0, bricksPerTemplate = 1;
        // Runs again whenever the walk moves to the next build, because the new list has its own
        // index and label count.
        auto takeList = [&]() {
            listIndex = header ? 0 : NH::ListNumber(*list) - 1;
            bricksPerTemplate = 1;
            if (!header) {
                const TUserTemplateList* utl = option ? option->getUTLByListIndex(listIndex) : nullptr;
                const int templates = utl ? utl->Count() : 0;
                // 240 labels over 24 templates give 10 per template. No templates gives 0, which
                // ends the work on this list.
                bricksPerTemplate = templates > 0 ? int32_t(std::lround(double(list->Count()) / templates)) : 0;
            }
        };
        takeList();
        if (bricksPerTemplate <= 0)
            continue;
        if (place >= hadEnd.size())
            hadEnd.resize(place + 1, false);
        int32_t templateNo = 0, inTemplate = 0;
        // After the last label of a template the walk goes on at the first label of the next.
        auto advance = [&]() {
            if (++inTemplate >= bricksPerTemplate) {
                ++templateNo;
                inTemplate = 0;
            }
        };
        for (;;) {
            // Templates are numbered across builds, so a later build continues where the one
            // before stopped. The walk ends with the labels of the page.
            const int32_t pos = templateNo * bricksPerTemplate + inTemplate;
            if (pos >= list->Count())
                break;
            TBrick* brick = list->GetBrick(pos);
            // A reference, so counting up here moves the build's counter. For the header it is
            // merely bound to something valid; the branches using it are skipped.
            int32_t& v = header ? inTemplate /*unused*/ : data[build][place];
            const int32_t c = header ? 0 : cell(pa.counts, build, place);
            const int32_t m = header ? 0 : cell(pa.limits, build, place);
            // On the first page the templates before the list's offset are left empty. They get
            // the marker -3 and use up no data rows.
            if (!header && build == 0 && pageIndex == 0 && templateNo < cell(pa.offsets, 0, place)) {
                MakeLabelBrickItem(box, brick, int32_t(build), listIndex, -3)->SetShowShading(dataShading);
                advance();
                continue;
            }
            TDesignLabelBrick* item = nullptr;
            // The list's rows are used up but the next build starts further on. With 25 rows and a
            // limit of 30, rows 25 to 29 become -2 placeholders.
            if (!header && build != last && c <= v && v < m) {
                item = MakeLabelBrickItem(box, brick, int32_t(build), listIndex, -2);
                item->SetShowShading(dataShading);
                ++labels[build][place];
                ++v;
            } else if (!header && build == last && v >= c) {
                // The first position after the data gets -5 and the rest get -4. If the data had
                // already ended before this page, its first position is -4 too.
                const int32_t marker = !hadEnd[place] && pos > 0 ? -5 : -4;
                MakeLabelBrickItem(box, brick, int32_t(build), listIndex, marker)->SetShowShading(dataShading);
                hadEnd[place] = true;
                ++labels[build][place];
                ++v;
                advance();
                continue;
            } else {
                item = MakeLabelBrickItem(box, brick, int32_t(build), listIndex, 0);
                item->Setusername(list->UserName());
                item->SetShowShading(dataShading);
                item->SetisHeader(header);
                item->SetAngle(brick->Rotation());
                if (header) {
                    // Headers belong to no build or list, so the index given at creation is
                    // replaced.
                    item->SetBuildIndex(-1);
                    item->SetListIndex(-1);
                    item->SetDataIndex(diHeader);
                } else {
                    // The label index counts from 0 on this page, while the data index goes on
                    // from the page's starting row.
                    item->SetLabelIndex(labels[build][place]++);
                    item->SetDataIndex(v++);
                }
            }
            style(item);
            // The last build has nowhere to hand over to, so past this point a following build
            // exists and ++build stays in range.
            if (header || build == last || v < m) {
                advance();
                continue;
            }
            // This build's data for the list is used up: fill the template
            // and go on with the next build at the next template.
            for (int32_t k = inTemplate + 1; k < bricksPerTemplate; ++k) {
                // With 10 labels per template and the last row at position 6, positions 7 to 9 are
                // filled.
                const int32_t p = templateNo * bricksPerTemplate + k;
                if (p < list->Count())
                    MakeLabelBrickItem(box, list->GetBrick(p), int32_t(build), listIndex, -2)->SetShowShading(false);
            }
            ++templateNo;
            inTemplate = 0;
            ++build;
            const std::vector<TLabelList*> next = listsOf(build);
            // The next build has no list in this place, so the rest of the page stays without
            // labels for it.
            if (place >= next.size())
                break;
            list = next[place];
            takeList();
            if (bricksPerTemplate <= 0)
                break;
        }
    }

    // Runs last, when the labels have already given the cut templates their build and list
    // indexes. The build index is passed on counted from 1.
    ApplyCutTemplateStyles(box, labelOutline, labelColour, labelColouring, fullPageColour, currentBuildIndex + 1);
    return true;
}
