/*
 * Builds the start tiles for a brand, lists the pictures they use and turns a click into a
 * command. The menu and the picture lists both draw on startTileItems, so a tile added there
 * reaches both. Clicks are told apart by the first letter of the picture name, so a renamed
 * picture can change its command. The catalogue's quiet first load is here too.
 */
#include "shell/StartTiles.h"

#include "shell/Browser.h"

// The tile pictures (":/PNG/NEWJOB", ...) are resources of this static
// library, registered by hand (outside any namespace, as the macro needs).
static void initStartTilePictures() { Q_INIT_RESOURCE(shell); }

namespace {

void registerStartTilePictures()
{
    // The static's initialiser runs once per process, however often this is called; the comma
    // expression gives the void call a value to store.
    static const bool pictures = (initStartTilePictures(), true);
    (void)pictures;
}

// The tiles of the brand, the first of their chain.
TImageMenuItem* startTileItems(TOEMVersion brand)
{
    auto* first = new TImageMenuItem(QStringLiteral("New Job"), nullptr);
    TImageMenuItem* last = new TImageMenuItem(QStringLiteral("Open Job"), first);
    // For oemTormaque, last still points at "Open Job", so "Need Help?" follows it directly and
    // the chain has three tiles instead of four.
    if (brand != oemTormaque) {
        const QString picture = brand == oemQuessor   ? QStringLiteral("CatQuessor")
                                : brand == oemVandrel ? QStringLiteral("CatVandrel")
                                                      : QStringLiteral("Catalogue");
        last = new TImageMenuItem(QStringLiteral("Catalogue"), last, picture);
    }
    new TImageMenuItem(QStringLiteral("Need Help?"), last, QStringLiteral("Help"));
    return first;
}

} // namespace

void BuildStartTiles(TImageMenu*& menu, QWidget* panel, TOEMVersion brand, TImageMenu::TClickEvent onClick)
{
    registerStartTilePictures();
    // The caller's pointer must be null or a live menu on entry; other copies of the old pointer
    // dangle afterwards.
    delete menu;
    menu = new TImageMenu(panel, false, std::move(onClick));
    menu->SetTextSize(16);
    menu->SetMaxTopCols(8);
    menu->SetBase(startTileItems(brand));
}

QStringList StartTilePictures(TOEMVersion brand)
{
    registerStartTilePictures();
    QStringList names;
    TImageMenuItem* first = startTileItems(brand);
    for (TImageMenuItem* e = first; e; e = e->Next())
        names << e->ImageId();
    // first->Next() is read afresh on each pass, so the loop relies on a deleted item unlinking
    // itself from the chain.
    while (TImageMenuItem* next = first->Next())
        delete next;
    delete first;
    return names;
}

namespace {

// Both brand-wide lists below see only the brands named here, so a new brand must be added.
constexpr TOEMVersion kBrands[] = {oemQz, oemQzLaser, oemQuessor, oemVandrel, oemTormaque, oemOther};

} // namespace

QStringList CommonStartTilePictures()
{
    // Starts from one brand's names and strikes out those another brand lacks. Catalogue goes at
    // oemQuessor, which has CatQuessor instead; the order of the rest is kept.
    QStringList names = StartTilePictures(kBrands[0]);
    for (TOEMVersion brand : kBrands) {
        const QStringList other = StartTilePictures(brand);
        names.removeIf([&](const QString& n) { return !other.contains(n); });
    }
    return names;
}

QStringList AnyBrandStartTilePictures()
{
    // After the common names come Catalogue, CatQuessor and CatVandrel, each added once, in the
    // order kBrands first meets them.
    QStringList names = CommonStartTilePictures();
    for (TOEMVersion brand : kBrands)
        for (const QString& n : StartTilePictures(brand))
            if (!names.contains(n))
                names << n;
    return names;
}

TStartTileCommand StartTileCommand(const TImageMenu* menu, const TImageMenuItem* item, bool blocked)
{
    if (blocked || !menu || !menu->Current() || !item || item->ImageId().isEmpty())
        return TStartTileCommand::None;
    // The empty name was refused above, so at(0) is valid. Catalogue, CatQuessor and CatVandrel
    // all start with C and give Brochure.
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
    // The destructor turns the progress window on again even if InitBrowser throws.
    struct On {
        TFormBrowser& b;
        ~On() { b.FShowProgress = true; }
    } on{browser};
    browser.InitBrowser();
}
