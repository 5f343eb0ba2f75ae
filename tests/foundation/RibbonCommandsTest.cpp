// Commands as tables: the QActions made from a command table, and a ribbon
// made from its page, caption and item tables (the order of its buttons and
// of the window's own controls, the pages shown at start-up).
#include "foundation/ui/RibbonCommands.h"

#include "foundation/ui/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// After the hint come checkable, radio group and checked, with 0 for no group. actLeft and
// actRight are not marked checkable and still become so, since belonging to a group is enough.
const std::vector<TCommandDef> kRibbonCommandsTable = {
    {"actOpen", "File", 0, "Open…", "Open a job", false, 0, false, "Ctrl+O"},
    {"actShow", "View", 3, "Show", "", true, 0, true, ""},
    {"actLeft", "Align", 1, "Left", "", false, 7, false, ""},
    {"actRight", "Align", 2, "Right", "", false, 7, true, ""},
    {"actTool", "Draw", 0, "Tool", "", false, 9, false, ""},
};

// The double ampersand is how Qt shows one "&" in a tab. The empty tool bar name is filled in from
// the name given to AddRibbonPages, and tbEmpty never gets an item. The tags 0, 1 and 2 decide
// which pages show at start-up.
const std::vector<TRibbonPageDef> kRibbonCommandsPages = {
    {"pageHome", "Home && Away", 0, "The first page", {"tbFile", "", "tbEmpty"}},
    {"pageContext", "Context", 1, "", {"tbAlign"}},
    {"pageHidden", "Hidden", 2, "", {}},
};

// Builds actions and ribbon on one host widget from the tables above. The ribbon is created with
// host as its parent and is not deleted here. Members go in reverse order, so actions is destroyed
// while host still exists.
struct RibbonCommandsFixture : ::testing::Test {
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        // The function tells for a group number whether the group may be left with nothing
        // checked; here that holds for 9 only.
        actions.Create(host.get(), kRibbonCommandsTable, true, [](int group) { return group == 9; });
        ribbon = new plat::TRibbon(host.get());
        // Captions are given for two tool bars only, so the others start with none.
        plat::AddRibbonPages(*ribbon, kRibbonCommandsPages, QStringLiteral("tbUnnamed"),
                             {{"tbFile", QStringLiteral("File"), {}}, {"tbAlign", QStringLiteral("Align"), {}}});
    }
    std::unique_ptr<QWidget> host;
    plat::TCommandActions actions;
    plat::TRibbon* ribbon = nullptr;
};

} // namespace

TEST_F(RibbonCommandsFixture, EveryCommandBecomesAnActionAsItsEntrySays)
{
    ASSERT_EQ(actions.Actions().size(), kRibbonCommandsTable.size());
    // The actions must be added to the widget as well: a shortcut with the context checked below
    // works only through a widget that holds its action.
    EXPECT_EQ(host->actions().size(), qsizetype(kRibbonCommandsTable.size()));
    QAction* open = actions["actOpen"];
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open…"));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open a job"));
    // QAction has no category or tag of its own, so both are kept as dynamic properties.
    EXPECT_EQ(open->property("Category").toString(), QStringLiteral("File"));
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(open->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_FALSE(open->isCheckable());
    // A command without a hint keeps Qt's own tool tip, its caption.
    QAction* show = actions["actShow"];
    EXPECT_EQ(show->toolTip(), QStringLiteral("Show"));
    EXPECT_EQ(show->property("Tag").toInt(), 3);
    EXPECT_TRUE(show->isCheckable());
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(actions.Action(QStringLiteral("actNothing")), nullptr);

    // Radio groups: 7 keeps one checked, 9 may be left with none.
    QActionGroup* align = actions.Group(7);
    ASSERT_TRUE(align);
    EXPECT_EQ(align->objectName(), QStringLiteral("group7"));
    EXPECT_EQ(align->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    EXPECT_EQ(actions.Group(9)->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // No command names group 8, so no group is made for it.
    EXPECT_EQ(actions.Group(8), nullptr);
    EXPECT_TRUE(actions["actRight"]->isChecked());
    // trigger acts as a click does. actRight starts checked from the table, and checking actLeft
    // has to take that away.
    actions["actLeft"]->trigger();
    EXPECT_TRUE(actions["actLeft"]->isChecked());
    EXPECT_FALSE(actions["actRight"]->isChecked());
}

TEST_F(RibbonCommandsFixture, TheRibbonHoldsTheTablesItemsInOrderAndShowsTheStartingPages)
{
    ASSERT_EQ(ribbon->PageCount(), 3);
    EXPECT_EQ(ribbon->TabBar()->tabText(0), QStringLiteral("Home && Away"));
    EXPECT_EQ(ribbon->TabBar()->tabToolTip(0), QStringLiteral("The first page"));
    EXPECT_EQ(ribbon->PageAt(1)->Tag(), 1);
    // The entry with the empty name is found under the substitute name, with an empty caption
    // since none was given for it.
    ASSERT_TRUE(ribbon->Group(QStringLiteral("tbUnnamed")));
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbFile"))->Caption(), QStringLiteral("File"));
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbUnnamed"))->Caption(), QString());

    QStringList asked;
    // Large and Small name a command, Controls names something the window adds itself, and Column
    // starts a new column and needs no name. tbNowhere belongs to no page.
    const std::vector<TRibbonItemDef> items = {
        {"tbFile", TRibbonItemDef::Large, "actOpen"},
        {"tbFile", TRibbonItemDef::Controls, "search"},
        {"tbFile", TRibbonItemDef::Small, "actShow"},
        {"tbNowhere", TRibbonItemDef::Controls, "lost"},
        {"tbAlign", TRibbonItemDef::Small, "actLeft"},
        {"tbAlign", TRibbonItemDef::Column, ""},
        {"tbAlign", TRibbonItemDef::Small, "actRight"},
        {"tbUnnamed", TRibbonItemDef::Controls, "note"},
    };
    // Called for Controls items so that the window can put its own widgets in at that place; the
    // list records which items were asked for and in what order.
    plat::LayoutRibbon(*ribbon, actions, items, [&](plat::TRibbonGroup& g, const QString& name) {
        asked << g.objectName() + QLatin1Char(':') + name;
        if (name == QLatin1String("note"))
            g.AddWidget(new QLabel(QStringLiteral("A note"), &g));
    });
    // Three Controls items are in the table but only two are asked for, because the one for the
    // unknown tool bar is passed over.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("tbFile:search"), QStringLiteral("tbUnnamed:note")}));
    const auto& file = ribbon->Group(QStringLiteral("tbFile"))->ActionButtons();
    // Two buttons from three items: the search item between them goes to the function above, which
    // adds nothing for it.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0]->defaultAction(), actions["actOpen"]);
    EXPECT_EQ(file[1]->defaultAction(), actions["actShow"]);
    // The column break puts "Right" in a column of its own.
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbAlign"))->ColumnCount(), 2);

    plat::ShowStartingPages(*ribbon);
    // Comes after LayoutRibbon because a tool bar can be judged empty only once its items are in
    // place.
    plat::HideEmptyToolbars(*ribbon);
    // Only the page with tag 0 starts visible; those tagged 1 and 2 wait until they are asked for.
    EXPECT_TRUE(ribbon->PageVisible(ribbon->PageAt(0)));
    EXPECT_FALSE(ribbon->PageVisible(ribbon->PageAt(1)));
    EXPECT_FALSE(ribbon->PageVisible(ribbon->PageAt(2)));
    // isHidden is asked rather than isVisible because host is never shown here, and a child of an
    // unshown window is not visible in any case.
    EXPECT_TRUE(ribbon->Group(QStringLiteral("tbEmpty"))->isHidden());
    // This tool bar has no button; the label added by the function above is enough to keep it.
    EXPECT_FALSE(ribbon->Group(QStringLiteral("tbUnnamed"))->isHidden());
}

TEST_F(RibbonCommandsFixture, TextsComeBackAsTheTablesGiveThem)
{
    // Changed first, so that the caption read below can only come from the table again.
    actions["actOpen"]->setText(QStringLiteral("changed"));
    QStringList hints;
    // The hint goes through this function with its action, which lets the caller decide how to
    // present it.
    actions.ApplyTexts(kRibbonCommandsTable, [&](QAction* a, const QString& hint) {
        hints << a->objectName() + QLatin1Char('=') + hint;
    });
    EXPECT_EQ(actions["actOpen"]->text(), QStringLiteral("Open…"));
    // A command without a hint is hinted by its caption.
    EXPECT_TRUE(hints.contains(QStringLiteral("actOpen=Open a job")));
    EXPECT_TRUE(hints.contains(QStringLiteral("actShow=Show")));

    ribbon->SetPageCaption(ribbon->PageAt(0), QStringLiteral("x"));
    ribbon->Group(QStringLiteral("tbAlign"))->SetCompactCaption(QString());
    // tbAlign is left out of this table, so it keeps the caption "Align" from the set-up, and its
    // emptied compact caption falls back to that.
    plat::ApplyRibbonCaptions(*ribbon, kRibbonCommandsPages,
                              {{"tbFile", QStringLiteral("Files"), QStringLiteral("F")}});
    EXPECT_EQ(ribbon->PageCaption(ribbon->PageAt(0)), QStringLiteral("Home && Away"));
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbFile"))->Caption(), QStringLiteral("Files"));
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbFile"))->CompactCaption(), QStringLiteral("F"));
    // A tool bar without a compact caption takes its caption.
    EXPECT_EQ(ribbon->Group(QStringLiteral("tbAlign"))->CompactCaption(), QStringLiteral("Align"));
}
