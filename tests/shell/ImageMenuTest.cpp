// The image menu: the column rule and tile layout, pruning, selection,
// glow and deferred clicks, on a real scroll box offscreen.
#include "foundation/ui/ImageMenu.h"
#include "tests/shell/CatalogueTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace shelltest;

// Fixture that hosts each menu on a panel inside a real scroll area, so tests read back true
// widget geometry. The box takes ownership of the panel through setWidget, while the menu is owned
// here and can be replaced by a test that needs a fresh one.
class ImageMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any menu exists, so tile pictures come from the test source. The setting is a
        // free function rather than part of the menu, so TearDown has to clear it again.
        SetMenuPictureSource(TestTilePicture);
        box.resize(640, 480);
        panel = new QWidget;
        box.setWidget(panel);
        box.show();
        // The handler only records captions, in click order. Menus that a test builds itself with
        // just the panel pass no handler and add nothing to clicked.
        menu = std::make_unique<TImageMenu>(panel, false, [this](TImageMenu*, TImageMenuItem* e) { clicked << e->Caption(); });
    }
    void TearDown() override
    {
        // The menu goes first, while the panel it was built on still exists; the box deletes the
        // panel later.
        menu.reset();
        SetMenuPictureSource(nullptr);
    }
    // n top-level entries "E1".."En".
    TImageMenuItem* entries(int n, TImageMenuItem* owner = nullptr)
    {
        // With an owner the entries become its children instead. The first one is returned because
        // a level is addressed by its head, which is what SetBase and ShowMenu receive.
        TImageMenuItem* first = nullptr;
        TImageMenuItem* prev = nullptr;
        for (int i = 1; i <= n; ++i) {
            // At the top level each entry is linked after the previous one. Under an owner no
            // predecessor is passed, and the parent link alone places it, in creation order.
            prev = new TImageMenuItem(QStringLiteral("a%1").arg(i), owner ? nullptr : prev, QString(), owner,
                                      QStringLiteral("E%1").arg(i));
            first = first ? first : prev;
        }
        return first;
    }
    // Tiles per row, top to bottom ("3+2"), and whether each row after the
    // first full one starts further right.
    QString rows() const
    {
        // Pictures with the same y form one row, and QMap iterates by ascending key, so counts
        // come out top to bottom. Three pictures at one y and two at a larger one give "3+2".
        QMap<int, int> byTop;
        for (int i = 0; i < menu->Images().Count(); ++i)
            ++byTop[menu->Images().Picture(i)->y()];
        QStringList parts;
        for (int n : byTop)
            parts << QString::number(n);
        return parts.join(QLatin1Char('+'));
    }

    QScrollArea box;
    QWidget* panel = nullptr;
    std::unique_ptr<TImageMenu> menu;
    QStringList clicked;
};


TEST_F(ImageMenu, ColumnRuleAndRows)
{
    // The limit is an upper bound, not a fill width: 5 entries with limit 4 make 3+2 rather than
    // 4+1, while 7 make 4+3. A short last row is expected to be shifted right.
    struct Case {
        int n, maxCols;
        const char* rows;
        bool lastRowShifted;
    } cases[] = {
        {5, 4, "3+2", true}, {8, 4, "4+4", false}, {12, 4, "4+4+4", false}, {3, 4, "3", false},
        {7, 4, "4+3", true},  {1, 4, "1", false},   {4, 8, "4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The new menu is constructed before the assignment destroys the old one, so both are on
        // the panel for a moment.
        menu = std::make_unique<TImageMenu>(panel);
        menu->SetMaxTopCols(c.maxCols);
        menu->SetBase(entries(c.n));
        menu->ShowMenu(menu->Base());
        EXPECT_EQ(rows(), QString::fromLatin1(c.rows));
        const int n = menu->Images().Count();
        // Fatal on purpose, since the picture indexes below are computed from this count.
        ASSERT_EQ(n, c.n);
        const int firstLeft = menu->Images().Picture(0)->x();
        // Finds the first tile of the last row. With 5 tiles in 3 columns the remainder is 2,
        // giving index 3; with 8 in 4 the remainder is 0, so a whole row is subtracted, giving 4.
        // A single row gives index 0 and so compares equal.
        const int lastRowLeft = menu->Images().Picture(n - (n % menu->Columns() ? n % menu->Columns() : menu->Columns()))->x();
        EXPECT_EQ(lastRowLeft > firstLeft, c.lastRowShifted);
        // Captions sit right under their pictures, as wide.
        const QLabel* cap = menu->Images().Label(0);
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 for the first
        // row beneath it.
        EXPECT_EQ(cap->y(), menu->Images().Picture(0)->geometry().bottom() + 1);
        EXPECT_EQ(cap->width(), menu->Images().Picture(0)->width());
        // Proportional tiles: 160 x 120 pictures keep 4:3.
        EXPECT_NEAR(menu->Images().Picture(0)->height() * 4.0 / 3.0, menu->Images().Picture(0)->width(), 2);
    }
}

TEST_F(ImageMenu, ColumnLimitsOutsideOneToEightAreIgnored)
{
    // Two different valid limits come first, so that an ignored value can be told from a stored
    // one and the limits from each other.
    menu->SetMaxCols(3);
    menu->SetMaxTopCols(2);
    for (int bad : {0, 9, -1}) {
        menu->SetMaxCols(bad);
        menu->SetMaxTopCols(bad);
    }
    EXPECT_EQ(menu->MaxCols(), 3);
    EXPECT_EQ(menu->MaxTopCols(), 2);
    // Below the top level the other limit counts.
    TImageMenuItem* cat = new TImageMenuItem(QString(), nullptr, QString(), nullptr, QStringLiteral("Cat"));
    menu->SetBase(cat);
    // A row of three is possible only under the limit of 3; the top limit of 2 would allow no such
    // row.
    entries(5, cat);
    menu->ShowMenu(cat->SubMenu());
    EXPECT_EQ(rows(), "3+2");
}

TEST_F(ImageMenu, PruningEmptyCategories)
{
    // One top category: Cat{E1, Empty{}, E2, E3} leaves E1, E2, E3 on top.
    auto* cat = new TImageMenuItem(QString(), nullptr, QString(), nullptr, QStringLiteral("Cat"));
    menu->SetBase(cat);
    TImageMenuItem* e1 = new TImageMenuItem(QStringLiteral("a1"), nullptr, QString(), cat, QStringLiteral("E1"));
    new TImageMenuItem(QString(), nullptr, QString(), cat, QStringLiteral("Empty"));
    new TImageMenuItem(QStringLiteral("a2"), nullptr, QString(), cat, QStringLiteral("E2"));
    new TImageMenuItem(QStringLiteral("a3"), nullptr, QString(), cat, QStringLiteral("E3"));
    menu->RemoveEmptyOptions();
    EXPECT_EQ(TileTree(menu->Base()), "E1[a1], E2[a2], E3[a3]");
    // The surviving entry is the same object, relinked to the top level, so pointers to kept
    // entries stay usable after pruning.
    EXPECT_EQ(menu->Base(), e1);
    for (TImageMenuItem* e = menu->Base(); e; e = e->Next())
        EXPECT_EQ(e->Parent(), nullptr);

    // A category holding one category gives way to its children; an empty
    // first entry hands the base on.
    menu = std::make_unique<TImageMenu>(panel);
    auto* empty = new TImageMenuItem(QString(), nullptr, QString(), nullptr, QStringLiteral("Nothing"));
    menu->SetBase(empty);
    auto* top = new TImageMenuItem(QString(), empty, QString(), nullptr, QStringLiteral("Top"));
    // Sub is the only child of Top, so X and Y move up into Top. Top itself stays, because Z
    // stands beside it.
    auto* sub = new TImageMenuItem(QString(), nullptr, QString(), top, QStringLiteral("Sub"));
    new TImageMenuItem(QStringLiteral("x"), nullptr, QString(), sub, QStringLiteral("X"));
    new TImageMenuItem(QStringLiteral("y"), nullptr, QString(), sub, QStringLiteral("Y"));
    new TImageMenuItem(QStringLiteral("z"), top, QString(), nullptr, QStringLiteral("Z"));
    menu->RemoveEmptyOptions();
    EXPECT_EQ(TileTree(menu->Base()), "Top{X[x], Y[y]}, Z[z]");
    EXPECT_EQ(menu->Base(), top);
    EXPECT_EQ(top->SubMenu()->Parent(), top);
}

TEST_F(ImageMenu, ClicksAreDeferredAndOpenCategories)
{
    auto* cat = new TImageMenuItem(QString(), nullptr, QString(), nullptr, QStringLiteral("Cat"));
    menu->SetBase(cat);
    entries(2, cat);
    auto* leaf = new TImageMenuItem(QStringLiteral("leaf"), cat, QString(), nullptr, QStringLiteral("Leaf"));
    menu->ShowMenu(menu->Base());
    QTest::mouseClick(menu->Images().Picture(0), Qt::LeftButton);
    EXPECT_EQ(menu->Current(), cat); // nothing until the event has returned
    // Delivers the pending click. The handler runs for a category too, and the menu moves on to
    // its children.
    QApplication::processEvents();
    EXPECT_EQ(menu->Current(), cat->SubMenu());
    EXPECT_EQ(clicked, QStringList{"Cat"});

    // An entry released before its click arrives: the top level shows, no handler.
    menu->ShowMenu(menu->Base());
    // Deleting the entry between the click and the event loop leaves the pending click without a
    // target.
    menu->ClickTile(leaf);
    delete leaf;
    QApplication::processEvents();
    EXPECT_EQ(menu->Current(), cat);
    EXPECT_EQ(clicked, QStringList{"Cat"});
}

TEST_F(ImageMenu, SelectionAndGlow)
{
    menu->SetBase(entries(4));
    menu->ShowMenu(menu->Base());
    menu->HoverTile(2);
    EXPECT_EQ(menu->FrameColour(2), TImageMenu::GlowColour());
    menu->HoverTile(-1); // the background keeps the last glow
    EXPECT_EQ(menu->FrameColour(2), TImageMenu::GlowColour());
    EXPECT_EQ(menu->FrameColour(1), menu->Background());

    EXPECT_EQ(menu->Selected(), -1);
    menu->SetAllowSelect(true);
    // A click on the caption counts as a click on its tile, just as one on the picture does.
    QTest::mouseClick(menu->Images().Label(1), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(menu->Selected(), 1);
    EXPECT_EQ(menu->FrameColour(1), TImageMenu::SelectedColour());
    menu->ClickTile(menu->MenuItem(3));
    QApplication::processEvents();
    EXPECT_EQ(menu->Selected(), 3);
    // Only one tile is selected at a time, so the earlier one falls back to the background colour.
    EXPECT_EQ(menu->FrameColour(1), menu->Background());
    EXPECT_EQ(TImageMenu::SelectedColour(), QColor(32, 192, 96));
    menu->SetSelected(-1);
    EXPECT_EQ(menu->Selected(), -1);
}

TEST_F(ImageMenu, KeysMoveTheGlowAndClickItsTile)
{
    // Twelve tiles in rows of four, a category first; a box that shows
    // about one row.
    box.resize(640, 200);
    TImageMenuItem* first = entries(12);
    // An empty action together with the two children added next makes E1 a category.
    first->SetAction(QString());
    entries(2, first);
    menu->SetBase(first);
    menu->ShowMenu(menu->Base());
    // The expected indexes in the table hold only for rows of four.
    ASSERT_EQ(menu->Columns(), 4);
    // Moves are cumulative, each starting where the last ended. Up and Down step by 4: Down from 9
    // would reach 13, past the last index 11, so the glow stays. Right at 11, and Left and Up at
    // 0, stay as well.
    const struct {
        int key;
        int glow;
    } moves[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 5}, {Qt::Key_Down, 9}, {Qt::Key_Down, 9}, {Qt::Key_Right, 10},
                 {Qt::Key_End, 11},  {Qt::Key_Right, 11}, {Qt::Key_Up, 7}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0},
                 {Qt::Key_Up, 0}};
    for (const auto& m : moves) {
        QTest::keyClick(panel, Qt::Key(m.key));
        EXPECT_EQ(menu->GlowingIndex(), m.glow) << m.key;
        // The glowing tile is in view.
        const QRect tile = menu->Images().Picture(m.glow)->geometry();
        // The scroll value is the panel's y at the top edge of the viewport, so it compares
        // directly with the tile's position on the panel.
        const int top = box.verticalScrollBar()->value();
        EXPECT_GE(tile.top(), top) << m.key;
        EXPECT_LE(tile.bottom(), top + box.viewport()->height()) << m.key;
    }
    QTest::keyClick(panel, Qt::Key_End);
    QTest::keyClick(panel, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(clicked, QStringList{"E12"});
    EXPECT_EQ(menu->GlowingIndex(), 11) << "the keyboard keeps its place";
    // Return on the category opens it; the glow starts at its first tile.
    QTest::keyClick(panel, Qt::Key_Home);
    QTest::keyClick(panel, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(menu->Current(), first->SubMenu());
    EXPECT_EQ(menu->GlowingIndex(), 0);
    // Keys with Ctrl or Alt are the window's.
    QTest::keyClick(panel, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(menu->GlowingIndex(), 0);
}

TEST_F(ImageMenu, EntryLinksAndDefaults)
{
    // Without a caption the action serves as one, and the image id is derived from it in upper
    // case with the space dropped.
    auto* a = new TImageMenuItem(QStringLiteral("Open Job"), nullptr);
    EXPECT_EQ(a->Caption(), "Open Job");
    EXPECT_EQ(a->ImageId(), "OPENJOB");
    a->SetImageId(QString());
    EXPECT_EQ(a->ImageId(), "Unknown.jpg");
    auto* c = new TImageMenuItem(QStringLiteral("c"), a);
    auto* b = new TImageMenuItem(QStringLiteral("b"), a); // inserted between
    EXPECT_EQ(TileTree(a), "Open Job[Open Job], b[b], c[c]");
    // Indexes count from zero, and inserting b after a has pushed c from 1 to 2. Count covers the
    // whole level, whichever sibling is asked.
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(b->Count(), 3);
    auto* kid = new TImageMenuItem(QStringLiteral("k1"), nullptr, QString(), b);
    new TImageMenuItem(QStringLiteral("k2"), nullptr, QString(), b);
    delete kid; // the next child becomes the first
    EXPECT_EQ(TileTree(b->SubMenu()), "k2[k2]");
    delete b;
    EXPECT_EQ(TileTree(a), "Open Job[Open Job], c[c]");
    // No menu was given these entries, so the test deletes them. Deleting one does not delete its
    // siblings, so c is still valid here.
    delete a;
    delete c;
}
