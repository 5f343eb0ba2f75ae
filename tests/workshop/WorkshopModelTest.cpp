// The designer's headless part: the page slider's steps and labels, the
// scroll bar's large change, offset choices, the notification line, the
// page of a build or data line, and the view settings in the settings store.
#include "document/DocumentClasses.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "foundation/FoundationClasses.h"
#include "foundation/regutils.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/model/WorkshopPaging.h"
#include "workshop/model/WorkshopSettings.h"

#include <gtest/gtest.h>

using namespace workshop;

namespace {

// Checks the designer's paging arithmetic and its stored view settings without a window. The
// paging tests feed tables of numbers to free functions and compare steps, captions and page
// indexes, with -1 standing for no page. The settings tests share one key of the settings store,
// which is erased before and after each of them. They save through one settings object and load
// through a fresh one, so what they compare has really passed through the store. A part number has
// to be set before loading or saving, because it is part of the name under which the label colour
// is kept.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(WorkshopPaging, NiceStepRoundsUpToOneTwoOrFive)
{
    // The result is the next number of the series 1, 2, 5, 10, 20, 50 and so on that is not below
    // n: 26 gives 50 and 51 gives 100. Zero gives 1, so the step can be divided by.
    const std::pair<int, int> cases[] = {{0, 1},  {1, 1},  {2, 2},   {3, 5},   {4, 5},   {5, 5},  {6, 10},
                                         {7, 10}, {10, 10}, {11, 20}, {12, 20}, {26, 50}, {51, 100}, {101, 200}};
    for (auto [n, want] : cases)
        EXPECT_EQ(NiceStep(n), want) << n;
}

TEST(WorkshopPaging, TickLabelsKeepClearOfTheLastPage)
{
    // Entry p - 1 belongs to page p. Multiples of 10 are marked, but 90 lies just 4 pages before
    // the last page and would crowd its label.
    const std::vector<bool> show = PageShowEvery(94, 10);
    std::vector<int> labelled;
    for (int p = 1; p <= 94; ++p)
        if (show[size_t(p - 1)])
            labelled.push_back(p);
    EXPECT_EQ(labelled, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
    // Texts asked tick by tick: first and last their number, 90 never.
    QStringList texts;
    // The function is told which tick was asked before the current one, so the loop goes upwards
    // and hands on its last index.
    int previous = 0;
    for (int i = 1; i <= 94; ++i) {
        const QString t = PageTickText(show, 94, i, previous);
        previous = i;
        if (!t.isEmpty())
            texts << t;
    }
    // 1 and 94 are not among the marked pages; PageTickText adds them itself.
    EXPECT_EQ(texts.join(QLatin1Char(',')), QStringLiteral("1,10,20,30,40,50,60,70,80,94"));
}

// The arguments are pages, width, label width and gap. The label width is turned into pages,
// rounded up to a nice step, and the step grows until label and gap fit. The case with step 5 is a
// close one: 600 px over the 93 gaps between 94 pages is 6.45 px, so 5 pages give 32.3 px for the
// 20 + 12 needed.
TEST(WorkshopPaging, TickStepFollowsTheRoomPerPage)
{
    // One page, or no room: no intermediate labels.
    EXPECT_EQ(PageTickStep(1, 800, 20, 12), 2);
    // The answer is one more than the number of pages, so no page is a multiple of it and no label
    // appears in between.
    EXPECT_EQ(PageTickStep(50, 110, 20, 12), 51);
    // 94 pages over 600 px: about 6.5 px a page. Labels of 20 px need 4
    // pages, rounded to 5, and 5 pages leave room for the 12 px gap.
    EXPECT_EQ(PageTickStep(94, 624, 20, 12), 5);
    // Labels of 40 px need 7 pages, rounded to 10.
    EXPECT_EQ(PageTickStep(94, 624, 40, 12), 10);
    // 5 pages need 40 + 12 px but have 32: the step grows to 10.
    EXPECT_EQ(PageTickStep(94, 624, 28, 12), 10);
    // Plenty of room: every page.
    EXPECT_EQ(PageTickStep(10, 1024, 14, 12), 1);
}

TEST(WorkshopPaging, ScrollBarLargeChange)
{
    // The pairs sit on both sides of each limit: 10, 50 and 200 pages still belong to the smaller
    // step.
    const std::pair<int, int> cases[] = {{1, 2}, {10, 2}, {11, 5}, {50, 5}, {51, 10}, {200, 10}, {201, 25}, {300, 25}};
    for (auto [pages, want] : cases)
        EXPECT_EQ(PageScrollLargeChange(pages), want) << pages;
}

TEST(WorkshopPaging, OffsetChoicesFollowThePageGrid)
{
    // Joins caption and code into one string, so a comparison covers the choices, their order and
    // their numbers.
    const auto captions = [](int across, int down) {
        QStringList out;
        for (const TOffsetChoice& c : OffsetChoices(across, down))
            out << c.Caption + QLatin1Char('=') + QString::number(int(c.Code));
        return out.join(QLatin1Char(','));
    };
    // With a single label on the page there is nothing to choose, as 1 + 1 is not above 2.
    EXPECT_EQ(captions(1, 1), QString());
    // Two across, one down: the line and the page (the page rule is across +
    // down above 2, as the data entry's "From next:" buttons have it).
    EXPECT_EQ(captions(2, 1), QStringLiteral("Next Line=1,Next Page=2"));
    // With one label across, a line is the same as a label, so the line is not offered.
    EXPECT_EQ(captions(1, 3), QStringLiteral("Next Label=0,Next Page=2"));
    EXPECT_EQ(captions(5, 20), QStringLiteral("Next Label=0,Next Line=1,Next Page=2"));
}

TEST(WorkshopPaging, NotificationShowsGuideAndDialsOnThermalJobsOnly)
{
    // The dials text is split at the comma into horizontal and vertical. Three numbers are no
    // valid pair and are dropped, leaving the note. Empty parts bring no separator, and without
    // thermal just the remarks remain.
    struct Case {
        const char *guide, *remarks, *dials;
        bool thermal;
        const char* want;
    } cases[] = {
        {"G7", "Use white stock", "3,4", false, "Use white stock"},
        {"G7", "Use white stock", "3,4", true,
         "Guidance System \"G7\" Required - Use white stock - Horizontal Dial: 3, Vertical Dial: 4"},
        {"G7", "", "", true, "Guidance System \"G7\" Required"},
        {"", "", "3,4", true, "Horizontal Dial: 3, Vertical Dial: 4"},
        {"", "Note", "1,2,3", true, "Note"},
        {"", "", "", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuidanceNotice(QString::fromUtf8(c.guide), QString::fromUtf8(c.remarks),
                                 QString::fromUtf8(c.dials), c.thermal),
                  QString::fromUtf8(c.want))
            << c.guide << "|" << c.remarks << "|" << c.dials;
}

TEST(WorkshopPaging, BuildPageCountsEmptyBuildsAsOnePosition)
{
    // Builds count from 1 and pages from 0. At 100 positions a page, 250 falls on page 2.
    EXPECT_EQ(BuildFirstPage({0, 250, 400}, 1, 100), 0);
    EXPECT_EQ(BuildFirstPage({0, 250, 400}, 2, 100), 2);
    // Build 2 holds nothing: it still takes a position, so build 3 moves on.
    EXPECT_EQ(BuildFirstPage({0, 0, 199}, 3, 100), 2);
    // No page can be given when a page holds nothing, nor for a build number beyond the list.
    EXPECT_EQ(BuildFirstPage({0, 250}, 2, 0), -1);
    EXPECT_EQ(BuildFirstPage({0, 250}, 3, 100), -1);
}

TEST(WorkshopPaging, DataItemPageNeverDividesByZero)
{
    TJobSet job(nullptr);
    jobtool::MakeSampleJob(job, 250, false);
    // The last argument is the positions on a page. Zero gives -1, while position 0 on a real page
    // gives page 0.
    EXPECT_EQ(DataItemPage(job, 1, 1, 120, 0), -1);
    EXPECT_EQ(DataItemPage(job, 1, 1, 0, 100), 0);
    // A list without bricks counts as missing: ratio 1.
    TLabelList* list = job.Labelset->GetLabelListByUserName(job.Labelset->GetLabelListSet()->GetList(0)->UserName());
    // The loop below uses the list, so the test stops here if it was not found.
    ASSERT_NE(list, nullptr);
    // The list holds plain pointers and clearing it frees nothing, so the bricks are deleted first
    // and the stale pointers removed right after, before DataItemPage looks at the list again.
    for (TBrick* b : list->FBrickList)
        delete b;
    list->FBrickList.clear();
    // At ratio 1 position 150 stays 150, and 150 / 100 is page 1.
    EXPECT_EQ(DataItemPage(job, 1, 1, 150, 100), 1);
    // The job is local to this test, so the current job is reset before it is destroyed.
    SetCurrentJob(nullptr);
}

class WorkshopSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerFoundationClasses(); }
    // Erasing here as well as in TearDown also removes what a broken-off run left behind.
    void SetUp() override { EraseRegKey(0, key); }
    void TearDown() override { EraseRegKey(0, key); }
    // The marker tells a missing value from an empty one, which the tests for deleted values
    // depend on.
    QString value(const QString& name) { return ReadRegString(0, key, name, QStringLiteral("<none>")); }
    const QString key = QStringLiteral("Designer");
};

TEST_F(WorkshopSettingsTest, DefaultsSurviveAnEmptyStore)
{
    TWorkshopSettings s;
    // A new object starts with colour 0, which is black; the white default comes with loading.
    EXPECT_EQ(s.LabelColour, 0u);
    s.LoadFromRegistry();
    EXPECT_TRUE(s.LabelOutline);
    EXPECT_FALSE(s.FieldOutline);
    EXPECT_TRUE(s.LabelColouring);
    EXPECT_FALSE(s.FieldColouring);
    EXPECT_TRUE(s.Rulers);
    EXPECT_EQ(s.LabelColour, plat::clWhite);
    EXPECT_FALSE(s.PermalignGuides);
    EXPECT_FALSE(s.Grid);
    EXPECT_EQ(s.GridSizeMu, 5000);
    EXPECT_TRUE(s.Guides);
    EXPECT_TRUE(s.ObjectListAutoOpen);
    EXPECT_FALSE(s.LiveUpdateTemplate);
    EXPECT_FALSE(s.ShowObjectList);
    EXPECT_TRUE(s.ShowDataShading);
    EXPECT_FALSE(s.GetFullPageColour());
}

TEST_F(WorkshopSettingsTest, OldGridSizeInMillimetresMigratesOnce)
{
    // A usable old size wins over the new value: 3 mm becomes 3000 although 7000 is stored. Zero
    // or text is no size, so the new value counts and the old one stays in the store. If neither
    // can be read, the default of 5000 applies.
    struct Case {
        const char* mm;
        const char* mu;
        int want;
        bool mmKept;
    } cases[] = {{"3", "7000", 3000, false}, {"0", "7000", 7000, true}, {"abc", "7000", 7000, true},
                 {"0", "x", 5000, true}};
    for (const Case& c : cases) {
        // The cases share one test, so SetUp does not run between them and the key is erased here.
        EraseRegKey(0, key);
        WriteRegString(0, key, QStringLiteral("GridSizeMM"), QLatin1String(c.mm));
        WriteRegString(0, key, QStringLiteral("GridSizeMu"), QLatin1String(c.mu));
        TWorkshopSettings s;
        s.LoadFromRegistry();
        EXPECT_EQ(s.GridSizeMu, c.want) << c.mm;
        EXPECT_EQ(value(QStringLiteral("GridSizeMM")) != QStringLiteral("<none>"), c.mmKept) << c.mm;
        // The new value waits for the next save, which never writes the old one.
        EXPECT_EQ(value(QStringLiteral("GridSizeMu")), QLatin1String(c.mu));
        s.SaveToRegistry();
        // After the save the store holds the size in use: for the first case 3000 replaces 7000.
        EXPECT_EQ(value(QStringLiteral("GridSizeMu")), QString::number(c.want));
    }
}

TEST_F(WorkshopSettingsTest, LabelColourIsRememberedPerStockAndWhiteIsDeleted)
{
    TWorkshopSettings a;
    // Set before loading, since the colour is looked up under labelColour_ followed by this text.
    a.QzPartNum = QStringLiteral("QZ-100");
    a.LoadFromRegistry();
    a.SetLabelColour(plat::RGB(255, 255, 0));
    a.SaveToRegistry();
    EXPECT_EQ(value(QStringLiteral("labelColour_QZ-100")), QStringLiteral("clYellow"));
    TWorkshopSettings b;
    b.QzPartNum = QStringLiteral("QZ-200");
    b.LoadFromRegistry();
    EXPECT_EQ(b.LabelColour, plat::clWhite);
    b.SetLabelColour(plat::RGB(1, 2, 3));
    b.SaveToRegistry();
    // A colour without a name is written in hexadecimal with blue first: 3, 2, 1 for red 1, green
    // 2, blue 3.
    EXPECT_EQ(value(QStringLiteral("labelColour_QZ-200")), QStringLiteral("$00030201"));
    TWorkshopSettings again;
    again.QzPartNum = QStringLiteral("QZ-100");
    again.LoadFromRegistry();
    EXPECT_EQ(again.LabelColour, plat::RGB(255, 255, 0));
    // White is the default on loading, so saving it removes the value and the next load still
    // gives white.
    again.SetLabelColour(plat::clWhite);
    again.SaveToRegistry();
    EXPECT_EQ(value(QStringLiteral("labelColour_QZ-100")), QStringLiteral("<none>"));
    // An empty part number names the plain value.
    TWorkshopSettings none;
    none.SetLabelColour(plat::RGB(0, 0, 255));
    none.SaveToRegistry();
    EXPECT_EQ(value(QStringLiteral("labelColour_")), QStringLiteral("clBlue"));
    // The active colour is white whenever label colouring is off.
    again.SetLabelColour(plat::RGB(9, 9, 9));
    // Switching the colouring off hides the colour without losing it: the same RGB is back once it
    // is on again.
    again.SetLabelColouring(false);
    EXPECT_EQ(again.getActiveLabelColour(), plat::clWhite);
    again.SetLabelColouring(true);
    EXPECT_EQ(again.getActiveLabelColour(), plat::RGB(9, 9, 9));
}

TEST_F(WorkshopSettingsTest, EveryValueRoundTrips)
{
    TWorkshopSettings s;
    // The flags get the opposite of their defaults, so one that is not saved or not loaded falls
    // back to its default and fails the test.
    s.FieldOutline = s.FieldColouring = s.PermalignGuides = s.Grid = s.LiveUpdateTemplate = s.ShowObjectList = true;
    s.LabelOutline = s.LabelColouring = s.Rulers = s.Guides = s.ObjectListAutoOpen = false;
    s.GridSizeMu = 2500;
    s.ImageFolder = QStringLiteral("/pictures");
    s.LogoFolder = QStringLiteral("/logos");
    s.SaveToRegistry();
    // The stored names and the spelling 1 and 0 are checked directly. A round trip alone would
    // still pass if saving and loading changed together, while existing settings could no longer
    // be read.
    EXPECT_EQ(value(QStringLiteral("useBuildColours")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("showRulers")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("GridSizeMM")), QStringLiteral("<none>"));
    TWorkshopSettings r;
    r.LoadFromRegistry();
    EXPECT_TRUE(r.FieldOutline && r.FieldColouring && r.PermalignGuides && r.Grid && r.LiveUpdateTemplate &&
                r.ShowObjectList);
    EXPECT_FALSE(r.LabelOutline || r.LabelColouring || r.Rulers || r.Guides || r.ObjectListAutoOpen);
    EXPECT_EQ(r.GridSizeMu, 2500);
    EXPECT_EQ(r.ImageFolder, QStringLiteral("/pictures"));
    EXPECT_EQ(r.LogoFolder, QStringLiteral("/logos"));
}

TEST_F(WorkshopSettingsTest, StockPrefixesComeFromSettings)
{
    TWorkshopSettings s;
    s.QzPartNum = QStringLiteral("FPC-220");
    EXPECT_FALSE(s.GetFullPageColour());
    // The list is separated by commas, and its second entry matches the start of FPC-220. The
    // object is not loaded again, so the list is read from the store at the call.
    WriteRegString(0, key, QStringLiteral("FullPageColourPrefixes"), QStringLiteral("XX/,FPC"));
    EXPECT_TRUE(s.GetFullPageColour());
    s.QzPartNum = QStringLiteral("fpc-220"); // compared with case
    EXPECT_FALSE(s.GetFullPageColour());
    EXPECT_FALSE(TWorkshopSettings::StretchesPageWidth(QStringLiteral("WRAP-1")));
    WriteRegString(0, key, QStringLiteral("StretchWidthPrefixes"), QStringLiteral("WRAP"));
    EXPECT_TRUE(TWorkshopSettings::StretchesPageWidth(QStringLiteral("WRAP-1")));
    // An empty part number matches no prefix.
    EXPECT_FALSE(TWorkshopSettings::StretchesPageWidth(QString()));
}

} // namespace
