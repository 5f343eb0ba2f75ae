// The ribbon tool bar: pages and groups by name, tab visibility and the
// active page, groups that give way when the page is narrow, and the
// contextual marker over the tag-1 tabs.
#include "foundation/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Four pages, with the two tagged 1 side by side at tabs 1 and 2, as the marker test needs. The
// home page has four groups of three long-captioned buttons, which fit at a width of 900 but not
// at 520.
struct RibbonFixture : ::testing::Test {
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        ribbon = new plat::TRibbon(host.get());
        home = ribbon->AddPage(QStringLiteral("pageHome"), QStringLiteral("Home"), 0, QStringLiteral("Always"));
        shape = ribbon->AddPage(QStringLiteral("pageShape"), QStringLiteral("Shape && Fill"), 1);
        text = ribbon->AddPage(QStringLiteral("pageText"), QStringLiteral("Text"), 1);
        last = ribbon->AddPage(QStringLiteral("pageLast"), QStringLiteral("Options"), 0);
        for (int g = 0; g < 4; ++g) {
            plat::TRibbonGroup* group = home->AddGroup(QStringLiteral("tbGroup%1").arg(g), QStringLiteral("Group %1").arg(g));
            // Differs from the full caption so that a test can tell which of the two is shown.
            group->SetCompactCaption(QStringLiteral("G%1").arg(g));
            for (int a = 0; a < 3; ++a) {
                auto* action = new QAction(QStringLiteral("A rather long caption %1").arg(a), host.get());
                QPixmap pm(16, 16);
                pm.fill(Qt::blue);
                // The icon is what remains of a small button when its group turns compact.
                action->setIcon(QIcon(pm));
                group->AddSmallAction(action);
            }
        }
        shape->AddGroup(QStringLiteral("tbFill"), QStringLiteral("Fill"))->AddLargeAction(new QAction("Fill", host.get()));
        host->resize(900, 200);
        // host has no layout, so the ribbon does not follow its size and is resized by itself.
        ribbon->resize(900, 200);
        host->show();
        // Lets the queued layout work finish before a test measures anything.
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> host;
    plat::TRibbon* ribbon = nullptr;
    plat::TRibbonPage *home = nullptr, *shape = nullptr, *text = nullptr, *last = nullptr;
};

} // namespace

TEST_F(RibbonFixture, PagesAndGroupsByName)
{
    EXPECT_EQ(ribbon->PageCount(), 4);
    EXPECT_EQ(ribbon->Page(QStringLiteral("pageText")), text);
    EXPECT_EQ(ribbon->Page(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbFill")), shape->Group(QStringLiteral("tbFill")));
    // With a page name only that page is searched: tbFill exists, but on pageShape.
    EXPECT_EQ(ribbon->Group(QStringLiteral("pageHome"), QStringLiteral("tbFill")), nullptr);
    EXPECT_EQ(ribbon->PageOf(ribbon->Group(QStringLiteral("tbFill"))), shape);
    EXPECT_EQ(ribbon->TabBar()->tabToolTip(0), QStringLiteral("Always"));
    // The page added first is active without having been asked for.
    EXPECT_EQ(ribbon->ActivePage(), home);
    // Columns of three rows: four small buttons make two columns.
    plat::TRibbonGroup* g = home->AddGroup(QStringLiteral("tbMore"));
    for (int i = 0; i < 4; ++i)
        g->AddSmallAction(new QAction(QStringLiteral("x"), host.get()));
    EXPECT_EQ(g->ColumnCount(), 2);
    // A large button takes a column of its own even though the second column has two free rows: 2
    // + 1 = 3.
    g->AddLargeAction(new QAction(QStringLiteral("big"), host.get()));
    EXPECT_EQ(g->ColumnCount(), 3);
}

TEST_F(RibbonFixture, ActivatingAHiddenPageShowsItsTab)
{
    ribbon->SetPageVisible(shape, false);
    ribbon->SetPageVisible(text, false);
    // The pages come in tab order, without the hidden ones.
    EXPECT_EQ(ribbon->VisiblePages(), (std::vector<plat::TRibbonPage*>{home, last}));
    // The page has to get its tab back, or the active page would have none; shape stays hidden.
    ribbon->SetActivePage(text);
    EXPECT_TRUE(ribbon->PageVisible(text));
    EXPECT_EQ(ribbon->ActivePage(), text);
    EXPECT_EQ(ribbon->Stack()->currentWidget(), text);
    std::vector<plat::TRibbonPage*> seen;
    // Set only after text was activated, so the list holds just the change made by the tab bar
    // below.
    ribbon->OnPageChanged = [&](plat::TRibbonPage* p) { seen.push_back(p); };
    ribbon->TabBar()->setCurrentIndex(0); // as a click on the tab does
    EXPECT_EQ(seen, (std::vector<plat::TRibbonPage*>{home}));
}

TEST_F(RibbonFixture, NarrowPagesMakeGroupsCompactFromTheRight)
{
    QApplication::processEvents();
    for (plat::TRibbonGroup* g : home->Groups())
        EXPECT_FALSE(g->Compact()) << g->objectName().toStdString();
    ribbon->resize(520, 200);
    // The groups are fitted during layout, so the events must run before their state is read.
    QApplication::processEvents();
    const std::vector<plat::TRibbonGroup*>& groups = home->Groups();
    // Giving way starts at the right: the last group is compact while the first keeps its full
    // form. The groups between are left open here.
    EXPECT_TRUE(groups.back()->Compact());
    EXPECT_FALSE(groups.front()->Compact());
    EXPECT_EQ(groups.back()->ShownCaption(), QStringLiteral("G3"));
    // The rightmost edge of all groups must lie within the page, so enough groups have to give
    // way, not just the last.
    int right = 0;
    for (plat::TRibbonGroup* g : groups)
        right = std::max(right, g->geometry().right());
    EXPECT_LE(right, home->width());
    // Compact small buttons show their icons only; the page never widens its window.
    EXPECT_EQ(groups.back()->ActionButtons().front()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // If the full groups counted towards the minimum width, a window could not become narrow
    // enough for them to turn compact.
    EXPECT_LT(ribbon->minimumSizeHint().width(), 520);
    // Compact is not final: with the room back, the last group returns to its full form.
    ribbon->resize(900, 200);
    QApplication::processEvents();
    EXPECT_FALSE(groups.back()->Compact());
}

TEST_F(RibbonFixture, ContextualMarkerSpansTheVisibleTagOneTabs)
{
    ribbon->UpdateContextualMarker(QStringLiteral("Rectangle 1"));
    const QRect a = ribbon->TabBar()->tabRect(1), b = ribbon->TabBar()->tabRect(2);
    // Tab rectangles are relative to the tab bar and the span is relative to the ribbon, hence the
    // mapping.
    EXPECT_EQ(ribbon->ContextualSpan().left(), ribbon->TabBar()->mapTo(ribbon, a.topLeft()).x());
    EXPECT_EQ(ribbon->ContextualSpan().right(), ribbon->TabBar()->mapTo(ribbon, b.topRight()).x());
    EXPECT_EQ(ribbon->ContextualCaption(), QStringLiteral("Rectangle 1"));
    // A caption row of 21 px or less carries no caption.
    ribbon->SetMarkerRowHeight(21);
    ribbon->UpdateContextualMarker(QStringLiteral("Rectangle 1"));
    EXPECT_TRUE(ribbon->ContextualCaption().isEmpty());
    // The low row loses only the caption; the span over the tabs stays.
    EXPECT_FALSE(ribbon->ContextualSpan().isEmpty());
    ribbon->SetMarkerRowHeight(22);
    ribbon->SetPageVisible(text, false);
    ribbon->UpdateContextualMarker(QStringLiteral("Rectangle 1"));
    // With text hidden the span ends at the shape tab. The rectangle taken earlier still holds, as
    // hiding a tab to its right does not move it.
    EXPECT_EQ(ribbon->ContextualSpan().right(), ribbon->TabBar()->mapTo(ribbon, a.topRight()).x());
    ribbon->SetPageVisible(shape, false);
    ribbon->UpdateContextualMarker(QStringLiteral("Rectangle 1"));
    // With no visible tab tagged 1 there is nothing to span, so the caption goes too, although one
    // was passed.
    EXPECT_TRUE(ribbon->ContextualSpan().isEmpty());
    EXPECT_TRUE(ribbon->ContextualCaption().isEmpty());
    // Without tab groups no marker shows.
    ribbon->SetPageVisible(shape, true);
    // shape is visible again at this point, so the empty span can come only from this option.
    ribbon->SetUseTabGroups(false);
    ribbon->UpdateContextualMarker(QStringLiteral("Rectangle 1"));
    EXPECT_TRUE(ribbon->ContextualSpan().isEmpty());
}
