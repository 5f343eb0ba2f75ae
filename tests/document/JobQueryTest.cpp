/*
 * Checks the queries that turn a label job into page counts, grid sizes, offsets and names, using
 * small jobs built in code. A test lays out templates with sheet(), adds label lists with build()
 * and values with MakeCounter, then compares the answers with numbers that can be worked out by
 * hand. The fixture's job is made current and the shared list data is emptied before each test;
 * tests of that data fill it again with InitLData once the templates and counters exist. The last
 * group covers the label-set helpers, which write offsets back into the lists or find lists,
 * definitions and fields by number.
 */
#include "DocumentTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListData.h"
#include "document/NamedControlHelper.h"
#include "document/TmpSet.h"

#include <climits>

namespace {

using qvdoc::DocumentTest;
// Micrometres, like the page size: 60 mm by 30 mm. Templates and bricks use these as both size and
// pitch, so neighbours touch without a gap.
constexpr int32_t kW = 60000, kH = 30000;

// A job on an A4 sheet of across x down templates in "List1".
class JobQueryTest : public DocumentTest {
protected:
    // The job is a member and so new for each test, but the list data sits behind a global
    // accessor and has to be emptied by hand.
    void SetUp() override
    {
        job.MakeNewTemplate(210000, 297000);
        SetCurrentJob(&job);
        CurrentListDataList().Clear();
    }
    // jitter: tops of every other column lie that much lower.
    void sheet(int across, int down, const QString& list = QStringLiteral("List1"), int32_t top = 0, int32_t jitter = 0)
    {
        // Templates are added row by row from the left. Jitter moves the odd columns, so in a
        // sheet of three across only the middle one drops; top moves the whole grid, which lets a
        // second list lie below the first.
        for (int r = 0; r < down; ++r)
            for (int c = 0; c < across; ++c)
                job.MakeUserTemplate(c * kW, top + r * kH + (c % 2) * jitter, kW, kH, 0, list);
    }
    // Makes build `build` current (new when needed) and gives it a label
    // list of `bricks` bricks named like the build, over its definition.
    TLabelList* build(int build, int bricks, const QString& listName = QString())
    {
        // The list may carry a list name of its own, but its set is looked up by the plain build
        // name, because one build can hold several lists.
        const QString name = MakeBuildName(build, listName);
        TLabelListSet* set = job.Labelset->GetLLSByUserName(MakeBuildName(build));
        // MakeLabelBrick is not told which set to use, so the wanted one must be current before
        // the loop runs. A newly made set becomes current by itself; an existing one is switched
        // to by its position.
        if (!set)
            job.Labelset->MakeNewLLS(MakeBuildName(build));
        else if (set != job.Labelset->LabelListSet)
            job.Labelset->MakeCurrentLLS(set->FPosition);
        // Bricks wrap after three columns whatever the width of the sheet: brick 4 goes to column
        // 4 % 3 = 1 and row 4 / 3 = 1.
        for (int i = 0; i < bricks; ++i)
            job.MakeLabelBrick((i % 3) * kW, (i / 3) * kH, kW, kH, 0, name, name);
        return job.GetLabelListByUserName(name);
    }
    TJobSet job{nullptr};
};

// The largest list's rows: templates whose tops lie within 3500 micrometres
// of the first one's share its row.
TEST_F(JobQueryTest, RowsInActualTemplate)
{
    // A drop of 3499 still belongs to the row, 3500 no longer does. In the last case the middle
    // column leaves the first row, so 2 are across, and 12 templates / 2 give 6 down although
    // there are 8 different tops.
    const struct {
        int across, down;
        int32_t jitter;
        int gotAcross, gotDown;
    } cases[] = {{3, 4, 0, 3, 4}, {3, 4, 3499, 3, 4}, {3, 4, 3500, 2, 6}};
    for (const auto& c : cases) {
        // A new template drops the user templates of the case before; otherwise List1 would hold
        // 24 templates in the second round.
        job.MakeNewTemplate(210000, 297000);
        sheet(c.across, c.down, QStringLiteral("List1"), 0, c.jitter);
        // A second list of two templates, which must lose against the twelve of List1 and leave
        // both answers unchanged.
        sheet(1, 2, QStringLiteral("Small"), 200000);
        int across = -1, down = -1;
        ASSERT_TRUE(TJobSetQueries::RowsInActualTemplate(job, across, down)) << c.jitter;
        EXPECT_EQ(across, c.gotAcross) << c.jitter;
        EXPECT_EQ(down, c.gotDown) << c.jitter;
    }
    job.MakeNewTemplate(210000, 297000);
    // The -1 shows whether the query writes its result on failure: without templates it answers
    // false and still sets across to 0.
    int across = -1, down = -1;
    EXPECT_FALSE(TJobSetQueries::RowsInActualTemplate(job, across, down));
    EXPECT_EQ(across, 0);
}

TEST_F(JobQueryTest, PagesRequired)
{
    // 25 values, one label per template position, a 4 x 2 grid.
    sheet(4, 2);
    build(1, 8);
    qvdoc::MakeCounter(job, QStringLiteral("Build 1"), 25);
    // 8 bricks on 8 templates are 1 label per template. The outer table has an entry per build,
    // the inner one an entry per list of that build.
    EXPECT_EQ(TJobSetQueries::GetLabelsPerTemplate(job), (TBuildListTable{{1}}));
    // 25 labels fill three pages of 8, and the one left over needs a fourth.
    EXPECT_EQ(TJobSetQueries::PagesRequired(job), 4);
}

TEST_F(JobQueryTest, AListWithoutValuesTakesOneLabel)
{
    sheet(1, 1);
    build(1, 1);
    build(2, 1);
    qvdoc::MakeCounter(job, QStringLiteral("Build 2"), 5);
    // Build 2 starts one label after build 1's empty list: 6 labels.
    EXPECT_EQ(TJobSetQueries::GetListCounts(job), (TBuildListTable{{0}, {5}}));
    // The single template takes one label per page, so 1 + 5 labels need 6 pages. The count table
    // still says 0 for build 1; its one label comes in with the page count.
    EXPECT_EQ(TJobSetQueries::PagesRequired(job), 6);
}

TEST_F(JobQueryTest, ZeroDivisorsGiveAtLeastOnePage)
{
    // No template at all: no grid, no labels per template.
    build(1, 2);
    qvdoc::MakeCounter(job, QStringLiteral("Build 1"), 9);
    // Just a lower bound is checked: with both divisors at zero the call must return and still ask
    // for a page.
    EXPECT_GE(TJobSetQueries::PagesRequired(job), 1);
    // A list without bricks and an offset: no template offset divisor.
    TLabelList* empty = job.Labelset->LabelListSet->PMakeLabelList(QStringLiteral("Build 1 List2"));
    // The offset of 4 belongs to a list with 0 bricks, so it cannot be scaled to templates and is
    // reported as 0 beside the 0 of the first list.
    empty->SetOffset(4);
    sheet(2, 1);
    EXPECT_EQ(TJobSetQueries::GetListTemplateOffsets(job), (TBuildListTable{{0, 0}}));
    EXPECT_GE(TJobSetQueries::PagesRequired(job), 1);
    // A job without paper, lists or counters still gives exactly one page.
    TJobSet bare(nullptr);
    SetCurrentJob(&bare);
    EXPECT_EQ(TJobSetQueries::PagesRequired(bare), 1);
}

TEST_F(JobQueryTest, BuildsOnAPage)
{
    sheet(4, 2);
    build(1, 8);
    build(2, 8);
    qvdoc::MakeCounter(job, QStringLiteral("Build 1"), 10);
    qvdoc::MakeCounter(job, QStringLiteral("Build 2"), 5);
    EXPECT_EQ(TJobSetQueries::GetBuildCounts(job), (std::vector<int32_t>{10, 5}));
    struct Case {
        int page, first, last;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, -1, 99}};
    // With 8 labels a page and counts of 10 and 5, page 0 holds labels 0 to 7, all of the first
    // build. Page 1 starts at label 8, takes the first build's last two and then the second
    // build's five. Page 2 would start at 16, past the 15 labels.
    for (const Case& c : cases) {
        // Neither start value is a valid answer here. On a page without builds first becomes -1
        // while last is left as it was, so callers must test first before they use last.
        int first = 7, last = 99;
        TJobSetQueries::GetBuildsOnPage(c.page, 8, first, last);
        EXPECT_EQ(first, c.first) << c.page;
        EXPECT_EQ(last, c.last) << c.page;
    }
}

TEST_F(JobQueryTest, TemplateOffsetsScaleByTemplatesPerBrick)
{
    sheet(2, 2);
    TLabelList* list = build(1, 8); // two labels per template
    // 8 bricks on 4 templates are 2 labels per template, so an offset of 6 labels is 6 / 2 = 3
    // templates. The build takes over the 3 of its only list.
    list->SetOffset(6);
    EXPECT_EQ(TJobSetQueries::GetListOffsets(job), (TBuildListTable{{6}}));
    EXPECT_EQ(TJobSetQueries::GetListTemplateOffsets(job), (TBuildListTable{{3}}));
    EXPECT_EQ(TJobSetQueries::GetBuildOffsets(job), (std::vector<int32_t>{3}));
}

TEST_F(JobQueryTest, TruncateBuildsFromTheThird)
{
    sheet(2, 1);
    for (int b = 1; b <= 3; ++b) {
        build(b, 2);
        qvdoc::MakeCounter(job, MakeBuildName(b), 3);
    }
    // The current build must be one of those removed, so that the check below proves the switch
    // back to a build that remains.
    ASSERT_EQ(job.Labelset->LabelListSet->UserName(), QStringLiteral("Build 3"));
    EXPECT_TRUE(TJobSetQueries::TruncateBuilds(job, 1));
    EXPECT_EQ(job.Labelset->LabelListSet->UserName(), QStringLiteral("Build 1"));
    EXPECT_EQ(job.Labelset->NumOfLLS(), 1);
    // Cutting down to one build also removes the definitions and counters of the other two and
    // lowers the build count in the shared list data.
    QStringList defs;
    job.Labelset->GetLabelDefinitionNames(defs);
    EXPECT_EQ(defs, QStringList{QStringLiteral("Build 1")});
    EXPECT_EQ(job.NumOfCounters(), 1);
    EXPECT_EQ(CurrentListDataList().BuildCount, 1);
    // Nothing is left to cut, and the answer false tells the caller that the job did not change.
    EXPECT_FALSE(TJobSetQueries::TruncateBuilds(job, 1));
}

TEST_F(JobQueryTest, RowsOfAListFromThreeToOne)
{
    sheet(2, 1);
    build(1, 2);
    TLabelDefinition* d = job.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    // Each row has its own counter and a field at its own height, tied together only by the row
    // name that both carry.
    for (int r = 1; r <= 3; ++r) {
        const QString name = MakeRowName(QStringLiteral("Build 1"), r);
        qvdoc::MakeCounter(job, name, 4);
        d->MakeField(&TQzBaseField::staticClassInfo(), 0, r * 1000, 1000, 1000, QString())->SetCounterName(name);
    }
    // InitLData takes the number of rows from the counter names, so the three counters must exist
    // before this call.
    CurrentListDataList().InitLData(1, &job);
    ASSERT_EQ(CurrentListDataList().GetItem(0)->SplitDown(), 3);
    // The arguments are build 1, list index 0 and the new row count 1. With a single row left, the
    // row part disappears from the name of the remaining counter, and the remaining field has to
    // follow it or lose its values.
    EXPECT_TRUE(TJobSetQueries::SetListRowCount(job, 1, 0, 1));
    QStringList names;
    job.CounterSet->GetCounterNames(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("Build 1")});
    ASSERT_EQ(d->NumOfFields(), 1);
    EXPECT_EQ(d->FieldSet->FieldList[0]->CounterName(), QStringLiteral("Build 1"));
}

// ---- list data

TEST_F(JobQueryTest, ListDataNameParsing)
{
    // A name without a row word is row 1. A name that does not start with the build word counts as
    // build 1, while the bare word "Build" has no number and gives 0. The list word comes back in
    // lower case and without its number.
    struct Case {
        const char* text;
        int build, row;
        const char* list;
    } cases[] = {
        {"Label 4", 1, 1, "label"},
        {"Build", 0, 1, ""},
        {"BUILD 12 Row 3", 12, 3, ""},
        {"Build 2 Row 3", 2, 3, ""},
        {"Build 2 List 3 Row 1", 2, 1, "list"},
        {"Build 2", 2, 1, ""},
        {"Build 12", 12, 1, ""}, // ends although no list word is left
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(TListData::BuildNum(t), c.build) << c.text;
        EXPECT_EQ(TListData::RowNum(t), c.row) << c.text;
        EXPECT_EQ(TListData::ExtractListName(t), QString::fromLatin1(c.list)) << c.text;
    }
    // Letters around the digits are skipped, and a number beyond the int range is held at INT_MAX
    // instead of wrapping.
    EXPECT_EQ(TListData::extractInt(QStringLiteral("ab99999999999c")), INT_MAX);
    EXPECT_EQ(TListData::ExtractName(QStringLiteral("List-2")), QStringLiteral("List"));
}

TEST_F(JobQueryTest, ListDataEntriesFromTheTemplate)
{
    sheet(4, 3, QStringLiteral("List1"), 0, 3000); // rows within 3500 micrometres
    // Three row numbers under build 2 give a vertical split of 3. The name without list and row
    // must not disturb that.
    for (const char* name : {"Build 2 List 1 Row 1", "Build 2 List 1 Row 2", "Build 2 List 1 Row 3", "Build 1"})
        qvdoc::MakeCounter(job, QString::fromLatin1(name), 2);
    TListDataList& data = CurrentListDataList();
    // An index left over from an earlier, longer list; InitLData has to set it back to 0.
    data.ListIndex = 5;
    data.InitLData(2, &job);
    ASSERT_EQ(data.ListCount(), 1);
    EXPECT_EQ(data.ListIndex, 0);
    EXPECT_EQ(data.BuildCount, 2);
    // Index -1 leads to the one entry there is. Its 4 by 3 comes from the templates, and with no
    // label bricks placed the split across stays 1.
    TListData* e = data.GetItem(-1);
    EXPECT_EQ(e->Across(), 4);
    EXPECT_EQ(e->Down(), 3);
    EXPECT_EQ(e->SplitDown(), 3);
    EXPECT_EQ(e->SplitAcross(), 1);
    // Outside the entries: the default entry.
    TListData* def = data.GetItem(7);
    // An index out of range gives a usable entry of build 1 with a single label instead of null,
    // so callers can read it without a test.
    EXPECT_NE(def, e);
    EXPECT_EQ(def->BuildNumber(), 1);
    EXPECT_EQ(def->Across(), 1);
    EXPECT_EQ(def->SplitTotal(), 1);
}

TEST_F(JobQueryTest, ListDataNamesAndDefinitions)
{
    sheet(2, 1);
    // List index 0, two across, one down, build 3. This entry does not come from InitLData, so its
    // job is set by hand.
    TListData e(0, 2, 1, 3);
    e.Job = &job;
    e.SetSplitDown(2);
    // The row joins the name only when the row is above 0 and the list is split into more than one
    // row; with SplitDown at 1 the same call gives the plain build name.
    EXPECT_EQ(e.BuildName(2), QStringLiteral("Build 3 Row 2"));
    EXPECT_EQ(e.BuildName(0), QStringLiteral("Build 3"));
    EXPECT_EQ(e.BuildName(-1), QStringLiteral("Build 3"));
    e.SetSplitDown(1);
    EXPECT_EQ(e.BuildName(2), QStringLiteral("Build 3"));
    // A split of 0 is raised to 1, which keeps it usable as a divisor.
    e.SetSplitDown(0);
    EXPECT_EQ(e.SplitDown(), 1);
    // Three labels side by side share one template, so the definition made below is 60000 / 3 =
    // 20000 wide.
    e.SetSplitAcross(3);
    // This getter makes the definition when the job has none of that name, so calling it can
    // change the job.
    TLabelDefinition* d = e.LabelDefinition();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->muWidth, kW / 3);
    EXPECT_EQ(d->UserName(), QStringLiteral("Build 3"));
    EXPECT_EQ(e.LabelDefinition(), d); // found again, not made twice
    // Build 3 has no list yet: no labels before it.
    EXPECT_EQ(e.StartAtOffs(), 0);

    // With two template lists the list's name joins in.
    sheet(1, 1, QStringLiteral("List2"), 200000);
    CurrentListDataList().InitLData(1, &job);
    ASSERT_EQ(CurrentListDataList().ListCount(), 2);
    // With two template lists the arguments -1 and 0 differ: -1 asks for build and list, 0 for the
    // build alone. With one list both gave the same name.
    EXPECT_EQ(CurrentListDataList().GetItem(1)->BuildName(-1), QStringLiteral("Build 1 List2"));
    EXPECT_EQ(CurrentListDataList().GetItem(1)->BuildName(0), QStringLiteral("Build 1"));
}

TEST_F(JobQueryTest, ListDataWithAMissingListNumberKeepsDefaults)
{
    sheet(2, 1, QStringLiteral("List1"));
    sheet(3, 1, QStringLiteral("List3"), 100000);
    CurrentListDataList().InitLData(1, &job);
    ASSERT_EQ(CurrentListDataList().ListCount(), 2);
    EXPECT_EQ(CurrentListDataList().GetItem(0)->Across(), 2);
    // The second entry stands for list number 2, which the sheet does not have. It keeps 1 by 1
    // and does not take the three columns of List3.
    TListData* second = CurrentListDataList().GetItem(1);
    EXPECT_EQ(second->Across(), 1);
    EXPECT_EQ(second->Down(), 1);
}

TEST_F(JobQueryTest, SplitAcrossFollowsConsecutiveColumns)
{
    job.MakeUserTemplate(0, 0, 4 * 20000, 20000, 0, QStringLiteral("List1"));
    // Column numbers from 1, each 20000 wide. The bricks at 0, 20000 and 40000 follow one another,
    // the gap at 60000 ends the run, and the brick in column 5 no longer counts: 3.
    for (int col : {1, 2, 3, 5})
        job.MakeLabelBrick((col - 1) * 20000, 0, 20000, 20000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    CurrentListDataList().InitLData(1, &job);
    EXPECT_EQ(CurrentListDataList().GetItem(0)->SplitAcross(), 3);
}

TEST_F(JobQueryTest, StartOfALaterBuild)
{
    sheet(3, 2);
    build(1, 6);
    TLabelList* second = build(2, 6);
    qvdoc::MakeCounter(job, QStringLiteral("Build 2"), 7);
    // The field links the definition to the counter. Without it the bricks of build 2 would show
    // no values, and the list would not need its 7 labels.
    job.GetLabelDefinitionByUserName(QStringLiteral("Build 2"))
        ->MakeField(&TQzBaseField::staticClassInfo(), 0, 0, 10, 10, QString())
        ->SetCounterName(QStringLiteral("Build 2"));
    second->SetOffset(0);
    TListData e(0, 3, 2, 2);
    e.Job = &job;
    // The divisors of the sum below: 2 labels across and 3 down in each template.
    e.SetSplitAcross(2);
    e.SetSplitDown(3);
    struct Case {
        TOFFsetType to;
        int32_t start;
    } cases[] = {{OS_Label, 4}, {OS_Line, 4}, {OS_Page, 6}};
    // (7 + 0) div 2 = 3, plus 1 as 7 mod 3 is not 0; then multiples of 2 and 6.
    for (const Case& c : cases) {
        // The unrounded start is 4 in all three cases. It is already a multiple of 2, so lines
        // keep it, and only the page setting moves it up to 6.
        e.OffsetTo = c.to;
        EXPECT_EQ(e.StartAtOffs(), c.start) << int(c.to);
    }
}

// ---- label-set queries

TEST_F(JobQueryTest, ListOffsetsFollowTheBuildsBefore)
{
    struct Case {
        const char* what;
        TOFFsetType to;
        int startRow;
        int32_t first, second;
    } cases[] = {
        {"labels", OS_Label, 1, 0, 7},
        {"lines of three", OS_Line, 1, 0, 9},
        {"start row 2 of three across", OS_Label, 2, 3, 10},
        {"no start row", OS_Label, 0, 0, 7},
        {"pages of twelve", OS_Page, 1, 0, 12},
    };
    for (const Case& c : cases) {
        // A new job for each case, as the call under test writes its offsets into the lists.
        TJobSet j(nullptr);
        j.MakeNewTemplate(210000, 297000);
        SetCurrentJob(&j);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 3; ++col)
                j.MakeUserTemplate(col * kW, r * kH, kW, kH, 0, QStringLiteral("List1"));
        std::vector<TLabelList*> lists;
        for (int b = 1; b <= 2; ++b) {
            // A new job already has the set "Build 1", so only the second build needs one made.
            if (b > 1)
                j.Labelset->MakeNewLLS(MakeBuildName(b));
            for (int i = 0; i < 12; ++i)
                j.MakeLabelBrick((i % 3) * kW, (i / 3) * kH, kW, kH, 0, MakeBuildName(b), MakeBuildName(b));
            lists.push_back(j.GetLabelListByUserName(MakeBuildName(b)));
            // The rounding rule is stored in each list, so it must be set before UpdateListOffsets
            // reads it.
            lists.back()->SetOffsetTo(c.to);
            qvdoc::MakeCounter(j, MakeBuildName(b), 7);
        }
        TLabelsetHelper::UpdateListOffsets(*j.Labelset, j.CounterSet, j.TemplateSet, c.startRow);
        EXPECT_EQ(lists[0]->FOffset, c.first) << c.what;
        EXPECT_EQ(lists[1]->FOffset, c.second) << c.what;
    }
}

TEST_F(JobQueryTest, PageOffsetsWithMoreLabelsThanTemplates)
{
    // Two labels on the only template: t = 1 / 2 truncates to no divisor.
    sheet(1, 1);
    TLabelList* first = build(1, 2);
    TLabelList* second = build(2, 2);
    for (TLabelList* l : {first, second})
        l->SetOffsetTo(OS_Page);
    qvdoc::MakeCounter(job, QStringLiteral("Build 1"), 3);
    qvdoc::MakeCounter(job, QStringLiteral("Build 2"), 3);
    TLabelsetHelper::UpdateListOffsets(*job.Labelset, job.CounterSet, job.TemplateSet, 1);
    EXPECT_EQ(first->FOffset, 0);
    // No exact start is asked for. The second list merely has to move away from the first, with no
    // division by zero on the way.
    EXPECT_GT(second->FOffset, 0);
}

TEST_F(JobQueryTest, PatchPanelTemplatesKeepTheirOffsets)
{
    sheet(2, 1);
    TLabelList* list = build(1, 2);
    list->SetOffset(5);
    // With start row 1 a first list would normally be put back to 0. This part number makes the
    // call leave the 5 alone, and so does the call below, which also passes no counters.
    job.SetQzPartNum(QStringLiteral("Qz-PP24"));
    TLabelsetHelper::UpdateListOffsets(*job.Labelset, job.CounterSet, job.TemplateSet, 1);
    EXPECT_EQ(list->FOffset, 5);
    TLabelsetHelper::UpdateListOffsets(*job.Labelset, nullptr, job.TemplateSet, 1);
    EXPECT_EQ(list->FOffset, 5);
}

TEST_F(JobQueryTest, ListsDefinitionsAndFieldsByNumbers)
{
    sheet(2, 1);
    // Build 2 is made first, so its definition gets index 0, although its set comes second in the
    // sorted order.
    build(2, 4);
    build(1, 2);
    // This list lies in the current set, that of build 1, and has a brick of its own. Its name
    // carries no build number, which keeps it out of the tables below.
    TLabelList* header = job.Labelset->LabelListSet->PMakeLabelList(QStringLiteral("Header"));
    header->MakeLabelBrick(0, 0, job.Labelset->MakeLabelDefinition(1000, 1000, 0, QStringLiteral("Header")));
    const auto sorted = TLabelsetHelper::GetSortedListSets(*job.Labelset);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0]->UserName(), QStringLiteral("Build 1"));
    // Build and list are numbered from 1 here, and a build that does not exist gives null.
    EXPECT_EQ(TLabelsetHelper::GetLabelListByBuildList(*job.Labelset, 2, 1)->UserName(), QStringLiteral("Build 2"));
    EXPECT_EQ(TLabelsetHelper::GetLabelListByBuildList(*job.Labelset, 3, 1), nullptr);
    // 4 bricks on 2 templates; the header list does not count.
    EXPECT_EQ(TLabelsetHelper::GetLabelsPerTemplate(*job.Labelset, job.TemplateSet->GetUserTemplateListSet()),
              (TBuildListTable{{1}, {2}}));
    // The smallest number within each build. Every build has one counted list here, so the values
    // are those of the table above.
    EXPECT_EQ(TLabelsetHelper::GetMinLabelsPerTemplate(*job.Labelset, job.TemplateSet->GetUserTemplateListSet()),
              (std::vector<int32_t>{1, 2}));

    TLabelDefinitionSet& defs = *job.Labelset->LabelDefinitionSet;
    // This lookup counts from 0, unlike the list lookup above: 1, 0 means build 2, list 1.
    TLabelDefinition* two = TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(defs, 1, 0);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->UserName(), QStringLiteral("Build 2"));
    TQzBaseField* f = two->MakeField(&TQzBaseField::staticClassInfo(), 0, 0, 10, 10, QString());
    f->SetCounterName(QStringLiteral("Build 2 Row 2"));
    // Numbers from 1 again. The row is taken from the field's counter name, so row 2 finds the
    // field and row 1 finds nothing.
    EXPECT_EQ(TLabelDefinitionSetHelper::GetFieldByBuildListRow(defs, 2, 1, 2), f);
    EXPECT_EQ(TLabelDefinitionSetHelper::GetFieldByBuildListRow(defs, 2, 1, 1), nullptr);
    EXPECT_EQ(TLabelDefinitionSetHelper::GetFieldByCounterName(defs, QStringLiteral("Build 2 Row 2")), f);
    // Counter names are compared with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(TLabelDefinitionSetHelper::GetFieldByCounterName(defs, QStringLiteral("build 2 row 2")), nullptr);
    // The field was made 10 wide and takes over the full width of its definition.
    TLabelsetHelper::SizeFieldsToDefinitions(*job.Labelset);
    EXPECT_EQ(f->muWidth(), two->muWidth);
}

} // namespace
