#include "shell/StartTiles.h"

#include "shell/Browser.h"

// The tile pictures (":/PNG/NEWJOB", ...) are resources of this static
// library, registered by hand (outside any namespace, as the macro needs).
static void initStartTilePictures() { Q_INIT_RESOURCE(shell); }

void BuildStartTiles(TImageMenu*& menu, QWidget* panel, TOEMVersion brand, TImageMenu::TClickEvent onClick)
{
    static const bool pictures = (initStartTilePictures(), true);
    (void)pictures;
    delete menu;
    menu = new TImageMenu(panel, false, std::move(onClick));
    menu->SetTextSize(16);
    menu->SetMaxTopCols(8);
    auto* first = new TImageMenuItem(QStringLiteral("New Job"), nullptr);
    TImageMenuItem* last = new TImageMenuItem(QStringLiteral("Open Job"), first);
    if (brand != oemTormaque) {
        const QString picture = brand == oemQuessor   ? QStringLiteral("CatQuessor")
                                : brand == oemVandrel ? QStringLiteral("CatVandrel")
                                                      : QStringLiteral("Catalogue");
        last = new TImageMenuItem(QStringLiteral("Catalogue"), last, picture);
    }
    new TImageMenuItem(QStringLiteral("Need Help?"), last, QStringLiteral("Help"));
    menu->SetBase(first);
}

TStartTileCommand StartTileCommand(const TImageMenu* menu, const TImageMenuItem* item, bool blocked)
{
    if (blocked || !menu || !menu->Current() || !item || item->ImageId().isEmpty())
        return TStartTileCommand::None;
    switch (item->ImageId().at(0).toUpper().unicode()) {
    case 'C':
        return TStartTileCommand::Brochure;
    case 'H':
    case 'V':
        return TStartTileCommand::VideoMenu;
    case 'N':
        return TStartTileCommand::NewJob;
    case 'O':
        return TStartTileCommand::OpenJob;
    default:
        return TStartTileCommand::None;
    }
}

void LoadCatalogueOnFirstShow(TFormBrowser& browser)
{
    browser.FShowProgress = false;
    struct On {
        TFormBrowser& b;
        ~On() { b.FShowProgress = true; }
    } on{browser};
    browser.InitBrowser();
}
