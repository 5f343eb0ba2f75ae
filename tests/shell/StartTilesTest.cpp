// The main window's start tiles and the first showing's catalogue load.
#include "shell/Browser.h"
#include "shell/StartTiles.h"
#include "foundation/ui/PleaseWait.h"
#include "tests/shell/CatalogueTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>

using namespace shelltest;

namespace {

// Follows the sibling links from the first tile and writes each as caption/picture, so that one
// string compares order, captions and pictures together.
QString tiles(const TImageMenu& m)
{
    QStringList out;
    for (TImageMenuItem* e = m.Base(); e; e = e->Next())
        out << e->Caption() + QLatin1Char('/') + e->ImageId();
    return out.join(QStringLiteral(", "));
}

} // namespace

TEST(StartTiles, TilesPerBrandAndTheirCommands)
{
    struct Case {
        TOEMVersion brand;
        const char* tiles;
    } cases[] = {
        {oemQz, "New Job/NEWJOB, Open Job/OPENJOB, Catalogue/Catalogue, Need Help?/Help"},
        {oemQuessor, "New Job/NEWJOB, Open Job/OPENJOB, Catalogue/CatQuessor, Need Help?/Help"},
        {oemVandrel, "New Job/NEWJOB, Open Job/OPENJOB, Catalogue/CatVandrel, Need Help?/Help"},
        {oemTormaque, "New Job/NEWJOB, Open Job/OPENJOB, Need Help?/Help"},
    };
    QScrollArea box;
    auto* panel = new QWidget;
    box.setWidget(panel);
    // The pointer starts null and goes by reference into each build, so the same variable carries
    // the menu from one brand to the next.
    TImageMenu* menu = nullptr;
    for (const Case& c : cases) {
        BuildStartTiles(menu, panel, c.brand, nullptr);
        EXPECT_EQ(tiles(*menu), QString::fromLatin1(c.tiles));
    }
    EXPECT_EQ(menu->MaxTopCols(), 8);
    // The pictures named for a brand are its tiles'; those of every brand
    // are what the start-up decodes ahead.
    for (const Case& c : cases) {
        // The ids are read from tiles really built, so the list of pictures for a brand has to
        // match them in order as well as in content.
        BuildStartTiles(menu, panel, c.brand, nullptr);
        QStringList ids;
        for (TImageMenuItem* e = menu->Base(); e; e = e->Next())
            ids << e->ImageId();
        EXPECT_EQ(StartTilePictures(c.brand), ids);
    }
    EXPECT_EQ(CommonStartTilePictures(), QStringList({QStringLiteral("NEWJOB"), QStringLiteral("OPENJOB"),
                                                      QStringLiteral("Help")}));
    EXPECT_EQ(AnyBrandStartTilePictures(),
              QStringList({QStringLiteral("NEWJOB"), QStringLiteral("OPENJOB"), QStringLiteral("Help"),
                           QStringLiteral("Catalogue"), QStringLiteral("CatQuessor"), QStringLiteral("CatVandrel")}));
    EXPECT_EQ(menu->TextSize(), 16);

    BuildStartTiles(menu, panel, oemQz, nullptr);
    EXPECT_EQ(StartTileCommand(menu, menu->Base(), false), TStartTileCommand::None); // no level on show
    menu->ShowMenu(menu->Base());
    // One entry for each of the four oemQz tiles, in tile order; the loop below steps through both
    // together. With the last argument true, each of these tiles gives None instead.
    const TStartTileCommand expected[] = {TStartTileCommand::NewJob, TStartTileCommand::OpenJob,
                                          TStartTileCommand::Brochure, TStartTileCommand::VideoMenu};
    int i = 0;
    for (TImageMenuItem* e = menu->Base(); e; e = e->Next(), ++i) {
        EXPECT_EQ(StartTileCommand(menu, e, false), expected[i]) << e->Caption().toStdString();
        EXPECT_EQ(StartTileCommand(menu, e, true), TStartTileCommand::None);
    }
    delete menu;
}

TEST(StartTiles, Screenshot)
{
    // The program's own pictures (the main window's test saves its view as
    // shell-start-tiles.png).
    SetMenuPictureSource(nullptr);
    QScrollArea box;
    box.resize(900, 320);
    auto* panel = new QWidget;
    box.setWidget(panel);
    box.show();
    TImageMenu* menu = nullptr;
    QStringList clicked;
    // Only a click that resolves to OpenJob is written down, so the final list shows both that the
    // callback ran and that the right tile reached it.
    BuildStartTiles(menu, panel, oemQz, [&](TImageMenu* m, TImageMenuItem* e) {
        if (StartTileCommand(m, e, false) == TStartTileCommand::OpenJob)
            clicked << e->Caption();
    });
    menu->ShowMenu(menu->Base());
    EXPECT_EQ(menu->Columns(), 4);
    menu->HoverTile(0);
    SaveShot(box, QStringLiteral("shell-start-tiles-menu.png"));
    // Items count from 0, so this is the second tile, "Open Job". Events are handled before the
    // check in case the click is delivered through the queue.
    menu->ClickTile(menu->MenuItem(1));
    QApplication::processEvents();
    EXPECT_EQ(clicked, QStringList{"Open Job"});
    delete menu;
    SetMenuPictureSource(nullptr);
}

class FirstShow : public CatalogueTest {};

TEST_F(FirstShow, LoadsTheCatalogueWithoutProgress)
{
    WriteTemplate(QStringLiteral("wrap.qzt"), "Cable", "Wrap", "QZ-W1");
    WriteXml(QStringLiteral("Templates.xml"),
             QStringLiteral("<Templates dir=\"Templates\\\"><Item><TemplateFile>wrap</TemplateFile></Item></Templates>"));
    // The wait window has to exist before the load. Its unchanged title afterwards shows that the
    // load left it alone, although FShowProgress is on again by then.
    CreatePleaseWaitWindow();
    TFormBrowser browser;
    LoadCatalogueOnFirstShow(browser);
    EXPECT_TRUE(browser.FShowProgress);
    // The catalogue names "wrap" without an extension, and the one file written is wrap.qzt, so a
    // count of 1 shows that the two were matched.
    EXPECT_EQ(browser.CountUsableTemplates, 1);
    EXPECT_EQ(frmPleaseWait->windowTitle(), "Processing..."); // never displayed
    delete frmPleaseWait;
    // The global would otherwise keep pointing at the deleted window, and later code that tests it
    // for null would use it.
    frmPleaseWait = nullptr;
}
