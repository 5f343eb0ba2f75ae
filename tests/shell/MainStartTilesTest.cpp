// The main window's start tiles: the image menu over the page view while no
// job has a template, its commands by mouse and keyboard, its own scroll box,
// and a tile whose command rebuilds the tiles from inside its click.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "foundation/Utils.h"
#include "foundation/ui/ImageMenu.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace shelltest;

class MainStartTilesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Each command ends with the command update, as the real ones do:
        // it frees the tiles whose click ran the command.
        for (const char* name : {"actFileNew", "actFileOpen", "actVidOverview"})
            main->SetCommandHandler(QString::fromLatin1(name), [this, name] {
                ran << QString::fromLatin1(name);
                main->UpdateMenus();
            });
        main->UpdateMenus();
        QApplication::processEvents();
    }
    TImageMenu* menu() const { return main->GraphicMenu; }
    QStringList runPending()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        return std::exchange(ran, {});
    }

    QStringList ran;
};

namespace {

QString startTileCaptions(const TImageMenu* m)
{
    QStringList out;
    for (int i = 0; m && i < m->Images().Count(); ++i)
        out << m->MenuItem(i)->Caption();
    return out.join(QStringLiteral(", "));
}

} // namespace

TEST_F(MainStartTilesTest, TilesLieOverThePageViewWhileNoJobHasATemplate)
{
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(main->ScrollBoxGraphicMenu->isHidden());
    EXPECT_EQ(main->ScrollBoxGraphicMenu->geometry(), main->ScrollBoxMainEdit->rect());
    EXPECT_EQ(main->ScrollBoxGraphicMenu->widget(), main->pnlGraphicMenu);
    EXPECT_EQ(startTileCaptions(menu()), "New Job, Open Job, Catalogue, Need Help?");
    EXPECT_EQ(menu()->Columns(), 4);
    // Our own pictures, from the program's resources.
    for (int i = 0; i < menu()->Images().Count(); ++i) {
        bool fromPool = true;
        EXPECT_FALSE(MenuPicture(menu()->MenuItem(i)->ImageId(), fromPool).isNull())
            << menu()->MenuItem(i)->ImageId().toStdString();
        EXPECT_FALSE(fromPool);
    }
    EXPECT_EQ(main->focusWidget(), main->pnlGraphicMenu); // where the keys go

    OpenJob(CopyOfSampleJob(QStringLiteral("tiles/job.qzj")));
    EXPECT_TRUE(main->ScrollBoxGraphicMenu->isHidden());
    EXPECT_FALSE(main->PanelMainBase->isHidden());
}

TEST_F(MainStartTilesTest, MouseAndKeyboardReachEveryTilesCommand)
{
    const struct {
        int tile;
        const char* command; // nothing: the brochure has no handler yet
    } clicks[] = {{0, "actFileNew"}, {1, "actFileOpen"}, {2, ""}, {3, "actVidOverview"}};
    for (const auto& c : clicks) {
        // A fresh menu after every command: look the tile up each time.
        QWidget* picture = menu()->Images().Picture(c.tile);
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
        EXPECT_EQ(runPending(), c.command[0] ? QStringList{c.command} : QStringList{}) << c.tile;
        // The caption under the picture clicks the same tile.
        QLabel* caption = menu()->Images().Label(c.tile);
        QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, caption->rect().center());
        EXPECT_EQ(runPending(), c.command[0] ? QStringList{c.command} : QStringList{}) << c.tile;
    }

    const struct {
        std::vector<int> keys;
        const char* command;
    } typed[] = {
        {{Qt::Key_Return}, "actFileNew"},
        {{Qt::Key_Right, Qt::Key_Enter}, "actFileOpen"},
        {{Qt::Key_End, Qt::Key_Space}, "actVidOverview"},
        {{Qt::Key_End, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right, Qt::Key_Return}, "actFileOpen"},
        {{Qt::Key_Left, Qt::Key_Up, Qt::Key_Return}, "actFileNew"}, // the edges hold
        {{Qt::Key_Home, Qt::Key_Tab, Qt::Key_Return}, "actFileOpen"},
        {{Qt::Key_Home, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, "actVidOverview"},
        {{Qt::Key_End, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Return}, "actFileOpen"},
    };
    for (const auto& t : typed) {
        ASSERT_EQ(main->focusWidget(), main->pnlGraphicMenu) << t.command;
        for (int key : t.keys)
            QTest::keyClick(main->focusWidget(), Qt::Key(key));
        EXPECT_EQ(runPending(), QStringList{t.command});
    }

    // Nothing while the viewer shows or the catalogue reloads.
    bool viewer = true;
    MainHooks().ViewerVisible = [&] { return viewer; };
    QTest::keyClick(main->pnlGraphicMenu, Qt::Key_Return);
    EXPECT_EQ(runPending(), QStringList{});
    viewer = false;
    main->LoadingTemplates = true;
    QTest::keyClick(main->pnlGraphicMenu, Qt::Key_Return);
    EXPECT_EQ(runPending(), QStringList{});
    main->LoadingTemplates = false;
    QTest::keyClick(main->pnlGraphicMenu, Qt::Key_Return);
    EXPECT_EQ(runPending(), QStringList{"actFileNew"});
}

TEST_F(MainStartTilesTest, TheirOwnScrollBoxScrollsInASmallWindow)
{
    QScrollBar* bar = main->ScrollBoxGraphicMenu->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    // Wide and low: the tiles keep their width and no longer fit in height.
    main->resize(1000, 260);
    QApplication::processEvents();
    EXPECT_EQ(main->ScrollBoxGraphicMenu->geometry(), main->ScrollBoxMainEdit->rect());
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());
    QWheelEvent wheel(QPointF(20, 20), main->ScrollBoxGraphicMenu->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(main->ScrollBoxGraphicMenu->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    // The keyboard brings the glowing tile back into view.
    QTest::keyClick(main->pnlGraphicMenu, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    SaveShot(QStringLiteral("shell-start-tiles-small.png"));

    main->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    QTest::keyClick(main->pnlGraphicMenu, Qt::Key_Right);
    QTest::keyClick(main->pnlGraphicMenu, Qt::Key_Return);
    EXPECT_EQ(runPending(), QStringList{"actFileOpen"});
}

TEST_F(MainStartTilesTest, TheDesignersPlaceholderTakesTheirPlace)
{
    bool designerOpen = true;
    MainHooks().DataEntryBlocksRefresh = [&] { return designerOpen; };
    auto* text = main->pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder"));
    ASSERT_NE(text, nullptr);
    for (bool withJob : {false, true}) {
        SCOPED_TRACE(withJob ? "over the page" : "over the tiles");
        designerOpen = true;
        main->RefreshImage();
        EXPECT_FALSE(main->ScrollBoxGraphicMenu->isHidden());
        EXPECT_FALSE(text->isHidden());
        EXPECT_EQ(text->text(), "Close Vuzer Ovodirod to update the preview");
        EXPECT_EQ(text->geometry(), main->pnlGraphicMenu->rect());
        EXPECT_EQ(menu()->Images().Count(), 0);

        designerOpen = false;
        ASSERT_TRUE(WaitForRedraw());
        EXPECT_FALSE(text->isVisible());
        EXPECT_EQ(main->ScrollBoxGraphicMenu->isHidden(), withJob);
        if (!withJob) {
            EXPECT_EQ(startTileCaptions(menu()), "New Job, Open Job, Catalogue, Need Help?");
            designerOpen = false;
            OpenJob(CopyOfSampleJob(QStringLiteral("tiles/placeholder.qzj")));
        }
    }
}

TEST_F(MainStartTilesTest, Screenshot)
{
    main->resize(1000, 640);
    QApplication::processEvents();
    QTest::mouseMove(menu()->Images().Picture(1));
    menu()->HoverTile(1);
    SaveShot(QStringLiteral("shell-start-tiles.png"));
    // What the picture shows: the four tiles on one row, the second glowing,
    // all inside the window.
    EXPECT_EQ(startTileCaptions(menu()), "New Job, Open Job, Catalogue, Need Help?");
    EXPECT_EQ(menu()->GlowingIndex(), 1);
    EXPECT_EQ(menu()->FrameColour(1), TImageMenu::GlowColour());
    EXPECT_NE(menu()->FrameColour(0), TImageMenu::GlowColour());
    const int top = menu()->Images().Picture(0)->y();
    for (int i = 0; i < menu()->Images().Count(); ++i) {
        QWidget* tile = menu()->Images().Picture(i);
        EXPECT_EQ(tile->y(), top) << i;
        const QRect inMain(tile->mapTo(main.get(), QPoint(0, 0)), tile->size());
        EXPECT_TRUE(main->rect().contains(inMain)) << i;
    }
}
