// Page, label and field styles, queries over a design and the item sorts.
#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "document/DocumentClasses.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/FoundationClasses.h"
#include "foundation/ProductInfo.h"
#include "tests/designitems/JobDesignTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// kOutline is the colour expected of outlines and of a page that shows no label colour; kLabel is
// the label colour handed to the style calls.
constexpr TColor kOutline = 0x00DCDCDC, kLabel = 0x0080FFFF;

// Gives each test an empty box to fill through add(). The items need no job behind them: tests set
// the bounds, flags and fields they depend on by hand, then call the helpers and look at the items
// or at the lists that come back.
class DesignQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterJobDesignClasses();
    }
    // Places an item in micrometres and appends it. The order of add() calls is therefore the
    // design order, which some queries use to settle ties.
    template <class T>
    T* add(int32_t left, int32_t top, int32_t width = 10000, int32_t height = 10000)
    {
        auto* item = new T(&box);
        item->SetMuBounds(left, top, width, height);
        box.Items().Append(item);
        return item;
    }
    TDesignBox box;
};

} // namespace

TEST_F(DesignQueries, PageAndCutTemplateStyles)
{
    auto* current = add<TDesignCutTemplate>(0, 0);
    current->SetBuildIndex(1);
    auto* other = add<TDesignCutTemplate>(20000, 0);
    auto* header = add<TDesignCutTemplate>(40000, 0);
    header->SetisHeaderDef(true);
    // Without label colouring the full page flag has no effect. With it, a full page takes the
    // label colour; otherwise the page's brush style decides between white and the outline colour.
    const struct {
        bool colouring, fullPage;
        TBrushStyle page;
        TColor expected;
    } pages[] = {
        {true, true, TBrushStyle::bsSolid, kLabel},
        {true, false, TBrushStyle::bsBDiagonal, kOutline}, // the thermal page
        {true, false, TBrushStyle::bsSolid, clWhite},
        {false, true, TBrushStyle::bsBDiagonal, kOutline},
    };
    for (const auto& c : pages) {
        // Must come before the call, which reads the page style to choose the colour.
        box.SetPageStyle(c.page);
        TDesignBoxHelper::ApplyCutTemplateStyles(box, true, kLabel, c.colouring, c.fullPage, 2);
        EXPECT_EQ(box.PageColor(), c.expected) << c.colouring << c.fullPage;
    }
    // Outlines on: the current build's templates and the others both solid.
    EXPECT_EQ(current->Pen().Style(), TPenStyle::psSolid);
    EXPECT_EQ(other->Pen().Style(), TPenStyle::psSolid);
    EXPECT_EQ(other->Brush().Color(), clWhite); // colouring was off last
    EXPECT_EQ(header->Brush().Style(), TBrushStyle::bsClear);
    // With outlines off and colouring on, the pens vanish and the current build's template is
    // filled with the label colour, while the header template gets white.
    TDesignBoxHelper::ApplyCutTemplateStyles(box, false, kLabel, true, false, 2);
    EXPECT_EQ(current->Pen().Style(), TPenStyle::psClear);
    EXPECT_EQ(current->Brush().Color(), kLabel);
    EXPECT_EQ(header->Brush().Color(), clWhite);
}

TEST_F(DesignQueries, LabelAndFieldStyles)
{
    auto* data = add<TDesignLabelBrick>(0, 0);
    auto* header = add<TDesignLabelBrick>(20000, 0);
    header->SetisHeader(true);
    // A data label is filled only with colouring on. A header takes the label colour only when
    // colouring and full page are both on, and is white in the other cases.
    const struct {
        bool colouring, fullPage;
        TColor data, header;
        TBrushStyle dataStyle;
    } cases[] = {
        {false, false, clWhite, clWhite, TBrushStyle::bsClear},
        {true, false, kLabel, clWhite, TBrushStyle::bsSolid},
        {true, true, kLabel, kLabel, TBrushStyle::bsSolid},
        {false, true, clWhite, clWhite, TBrushStyle::bsClear},
    };
    // The same two labels go through every row, so each call has to overwrite all that the row
    // before it set.
    for (const auto& c : cases) {
        TDesignBoxHelper::ApplyLabelBrickStyles(box, true, kLabel, c.colouring, c.fullPage);
        EXPECT_EQ(data->Brush().Color(), c.data);
        EXPECT_EQ(data->Brush().Style(), c.dataStyle);
        EXPECT_EQ(header->Brush().Color(), c.header);
        EXPECT_EQ(header->Brush().Style(), TBrushStyle::bsSolid); // always filled
        EXPECT_EQ(data->Pen().Color(), kOutline);
        EXPECT_TRUE(data->StaticPenWidth());
    }

    TQzTextField text(nullptr);
    TQzRectangleField rect(nullptr);
    auto* dataText = add<TDesignTextField>(1000, 1000);
    dataText->SetBaseField(&text);
    auto* headerText = add<TDesignHeaderText>(21000, 1000);
    headerText->SetBaseField(&text);
    auto* shape = add<TDesignRectangleField>(3000, 3000);
    shape->SetBaseField(&rect);
    // Set before the call, so that a pen changed by the outlines would be noticed.
    shape->Pen().SetColor(clRed);
    shape->Pen().SetStyle(TPenStyle::psDot);
    TDesignBoxHelper::ApplyFieldOutlines(box, true, true);
    EXPECT_TRUE(dataText->GetUseBuildColours());
    EXPECT_EQ(headerText->Pen().Color(), kOutline);
    EXPECT_EQ(dataText->Pen().Style(), TPenStyle::psSolid);
    EXPECT_EQ(shape->Pen().Color(), clRed); // shapes keep their own pens
    EXPECT_EQ(shape->Pen().Style(), TPenStyle::psDot);
    TDesignBoxHelper::ApplyFieldOutlines(box, false, false);
    EXPECT_FALSE(dataText->GetUseBuildColours());
    EXPECT_EQ(headerText->Pen().Style(), TPenStyle::psClear);
}

// The labels span 0 to 20000 and 40000 to 60000 across, and each item is 5000 wide. Nearness
// counts from the item's left edge: at 30000 that edge is 10000 from either label, a tie, although
// its right edge at 35000 lies closer to the right label.
TEST_F(DesignQueries, LabelForAnItem)
{
    auto* left = add<TDesignLabelBrick>(0, 0, 20000, 20000);
    auto* right = add<TDesignLabelBrick>(40000, 0, 20000, 20000);
    const struct {
        int32_t x;
        TDesignBoxBaseItem* expected;
    } cases[] = {
        {5000, left},    // inside
        {15000, left},   // overlapping the edge
        {24000, left},   // in the gap, nearer the left label
        {30000, left},   // equally near: the earlier in design order
        {33000, right},  // nearer the right one
    };
    for (const auto& c : cases) {
        auto* item = add<TDesignFixedText>(c.x, 5000, 5000, 5000);
        EXPECT_EQ(TDesignBoxHelper::FindLabelBrickFor(box, item, false), c.expected) << c.x;
        // Taken out again so that each case sees only the two labels and its own item.
        box.Items().Remove(item);
    }
}

TEST_F(DesignQueries, FirstItemsAndSelections)
{
    auto* lower = add<TDesignTextField>(1000, 5000);
    auto* right = add<TDesignTextField>(9000, 2000);
    auto* left = add<TDesignTextField>(3000, 2000);
    // The top edge decides before the left one: lower starts furthest left but sits further down,
    // and of the two at 2000 the smaller left edge wins.
    EXPECT_EQ(TDesignBoxHelper::FindFirstField(box, false), left);
    EXPECT_TRUE(TDesignBoxHelper::ListDataFields(box, true).empty()); // nothing selected
    // Selected in the opposite order to the design order, so the expected list below cannot come
    // from the order of selecting.
    right->SetSelected(true);
    lower->SetSelected(true);
    // The box keeps its selection in design order.
    EXPECT_EQ(TDesignBoxHelper::ListDataFields(box, true), (TDesignBoxItemArray{lower, right}));

    auto* a = add<TDesignCutTemplate>(20000, 10000);
    auto* b = add<TDesignCutTemplate>(10000, 10000);
    // A header template at the very corner would come first by position, yet the queries below
    // leave it out.
    add<TDesignCutTemplate>(0, 0)->SetisHeaderDef(true);
    EXPECT_EQ(TDesignBoxHelper::GetFirstCutTemplate(box), b);
    EXPECT_EQ(TDesignBoxHelper::GetSortedCutTemplates(box, false), (TDesignBoxItemArray{b, a}));
}

// Items within a millimetre of each other on the axis are level and order by
// row, then name; the order is the same whatever order the items come in.
TEST_F(DesignQueries, PositionSortIsAStrictWeakOrder)
{
    // The distance is measured from the first item of a run, not between neighbours: 11100 is only
    // 200 from 10900 but 1100 from 10000, so it opens a new run. Comparing pairs alone would make
    // 10000 level with 10900 and 10900 with 11100, but not 10000 with 11100, and a sort needs
    // levelness to carry over.
    const struct {
        int32_t top, row;
        const char* name;
    } specs[] = {{10000, 1, "b"}, {10400, 0, "z"}, {10400, 1, "a"}, {12000, 0, "a"},
                 {10900, 2, "c"}, {11100, 0, "q"}, {30000, 0, "x"}, {29500, 0, "y"}};
    TDesignBoxItemArray items;
    for (const auto& s : specs) {
        auto* t = add<TDesignTextField>(0, s.top);
        t->SetRowIndex(s.row);
        t->Setusername(QString::fromLatin1(s.name));
        items.push_back(t);
    }
    // Takes the list by value, so sorting leaves the caller's order as it was.
    auto order = [](TDesignBoxItemArray v) {
        TDesignBoxBaseItemListHelper::SortFieldsByPosition(v, TDesignOrientation::doVert);
        QStringList names;
        for (auto* i : v)
            names << dynamic_cast<INamedObject*>(i)->Getusername();
        return names.join(QLatin1Char(' '));
    };
    // 10.0, 10.4 and 10.9 are level with the run's first (10.0); 11.1 starts a
    // run that takes 12.0; 29.5 one that takes 30.0.
    EXPECT_EQ(order(items), QStringLiteral("z a b c a q x y"));
    // The fixed seed gives the same shuffles on each run with one standard library, so a failure
    // can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 20; ++i) {
        std::shuffle(items.begin(), items.end(), rng);
        EXPECT_EQ(order(items), QStringLiteral("z a b c a q x y"));
    }
}

TEST_F(DesignQueries, ZOrderSortAndBuildSets)
{
    auto* cut = add<TDesignCutTemplate>(0, 0);
    auto* label = add<TDesignLabelBrick>(0, 0);
    // Given against the design order, to show that items which are not fields stay in the order
    // they were passed.
    TDesignBoxItemArray noFields{label, cut};
    TDesignBoxBaseItemListHelper::SortByZOrder(noFields, false);
    EXPECT_EQ(noFields, (TDesignBoxItemArray{label, cut}));

    TLabelListSet one(nullptr), two(nullptr);
    one.SetUsername(QStringLiteral("build 1"));
    two.SetUsername(QStringLiteral("Build 2"));
    // The index counts builds by name, not by place in the list, and ignores case: with case
    // counted, "Build 2" would come before "build 1". An index past the last build gives nullptr.
    EXPECT_EQ(FindBuildListSet({&two, &one}, 0), &one);
    EXPECT_EQ(FindBuildListSet({&two, &one}, 1), &two);
    EXPECT_EQ(FindBuildListSet({&two, &one}, 2), nullptr);
}

TEST_F(DesignQueries, DocumentPropertiesFromTheJob)
{
    TJobSet job(nullptr);
    job.MakeNewTemplate(100000, 100000);
    job.SetQzPartNum(QStringLiteral("QZ-1234"));
    job.JobInfo->SetJobDescription(QStringLiteral("Rack labels"));
    job.TemplateSet->SetApplication(QStringLiteral("Patch panel"));
    TDesignDocumentProperties p;
    SetDesignDocumentProperties(p, job);
    EXPECT_EQ(p.TemplateID, QStringLiteral("QZ-1234"));
    // The job's description and the template set's application are joined with a colon and a
    // space.
    EXPECT_EQ(p.Description, QStringLiteral("Rack labels: Patch panel"));
    // The version is that of the running program and does not come from the job.
    EXPECT_EQ(p.Version, ProductInfo().FileVersion);
}
