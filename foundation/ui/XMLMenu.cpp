/*
 * Builds a tree of image-menu tiles from menu files and steps through it. LoadMenu starts a new
 * image menu and calls readFile, which parses the XML into plain TItem values before addItem turns
 * them into tiles. A link to another menu file makes addItem call readFile again with the new tile
 * as parent, and FReading holds the chain of files open in that recursion. Loading comes before
 * showing, because DoShow puts the base tile's level on show; btnBackClick then moves up a level
 * or ends the window.
 */
#include "foundation/ui/XMLMenu.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FileUtil.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QXmlStreamReader>
#include <vector>

// Parsed form of a menu entry. A whole file is read into these first, so one with a syntax error
// adds no tiles of its own.
struct TfrmXMLMenu::TItem {
    QString ID, Caption, Link, Image;
    std::vector<TItem> Items;
};

namespace {

// Bounds the recursion within one file. The root is read at depth 0, so 64 nested levels of items
// are accepted and a 65th throws.
constexpr int kMaxMenuDepth = 64;

// The item's children and texts; the reader stands on its start element.
template <class Item> void readItemBody(QXmlStreamReader& xml, Item& item, int depth)
{
    item.ID = xml.attributes().value(QLatin1String("ID")).toString();
    // Each branch has to consume its child up to the end tag, or the loop would go on inside that
    // child. The loop also ends quietly on malformed XML; readFile finds that afterwards with
    // hasError.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("Item")) {
            if (depth >= kMaxMenuDepth)
                throw EXMLMenuError(QStringLiteral("Menu items nested too deep"));
            item.Items.emplace_back();
            // The reference to the new item stays valid during the call, since the recursion adds
            // only to that item's own list.
            readItemBody(xml, item.Items.back(), depth + 1);
        } else if (name == QLatin1String("Caption")) {
            item.Caption = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("Link")) {
            item.Link = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("Image")) {
            item.Image = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Decides by the ending alone, in any letter case: "Tour.XML" is a sub-menu, "tour.mp4" an
// ordinary link.
bool isSubMenuLink(const QString& link)
{
    const QString l = link.toLower();
    return l.endsWith(QLatin1String(".xml")) || l.endsWith(QLatin1String(".fml"));
}

bool existingFile(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

} // namespace

TfrmXMLMenu::TfrmXMLMenu(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmXMLMenu"));
    setWindowTitle(QStringLiteral("Image menu"));
    resize(635, 457);

    pnlHeader = new plat::Panel(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->SetColor(Qt::white);
    pnlHeader->setFixedHeight(38);
    plat::SetAlign(pnlHeader, plat::alTop);
    lblTitle = new QLabel(QStringLiteral("Menu"), pnlHeader);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(32);
    lblTitle->setFont(f);
    lblTitle->setStyleSheet(QStringLiteral("color: maroon"));
    lblTitle->move(8, 0);
    lblTitle->adjustSize();

    pnlButtons = new plat::Panel(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(45);
    plat::SetAlign(pnlButtons, plat::alBottom);
    btnBack = new plat::Button(QStringLiteral("&Back"), pnlButtons);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->resize(100, 28);
    btnBack->OnClick = [this] { btnBackClick(); };

    sbMenu = new QScrollArea(this);
    sbMenu->setObjectName(QStringLiteral("sbMenu"));
    sbMenu->setFrameShape(QFrame::NoFrame);
    sbMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMenu->setWidgetResizable(false);
    QPalette white = sbMenu->palette();
    white.setColor(QPalette::Window, Qt::white);
    sbMenu->setPalette(white);
    sbMenu->viewport()->setAutoFillBackground(true);
    pnlMenu = new QWidget;
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    pnlMenu->setAutoFillBackground(true);
    pnlMenu->setPalette(white);
    sbMenu->setWidget(pnlMenu);
    plat::SetAlign(sbMenu, plat::alClient);
    plat::ArrangeAligned(this);
}

TfrmXMLMenu::~TfrmXMLMenu() = default;

bool TfrmXMLMenu::LoadMenu(const QString& xmlFile)
{
    // The old menu goes before the new one is made. The assignment below alone would construct the
    // new menu first, and both would share pnlMenu for a moment.
    FImageMenu.reset();
    FImageMenu = std::make_unique<TImageMenu>(pnlMenu);
    FImageMenu->SetMaxCols(4);
    FImageMenu->SetMaxTopCols(4);
    if (FUnknownImage.isEmpty())
        FUnknownImage = QStringLiteral("Help");
    // A load that ended in an exception inside a linked file leaves the outer files' names here.
    // Loading such a file again would then be taken for a loop and add nothing.
    FReading.clear();
    return readFile(xmlFile, nullptr);
}

// Adds one file's items under parent, or at the top level when parent is null. A missing file
// gives a message, asks the window to close and returns false; an unreadable or malformed one
// throws EXMLMenuError.
bool TfrmXMLMenu::readFile(const QString& file, TImageMenuItem* parent)
{
    if (file.isEmpty() || !existingFile(file)) {
        ShowInfo(QStringLiteral("Unable to load video menu"));
        CloseSoon(plat::mrCancel);
        return false;
    }
    const QString key = QFileInfo(file).absoluteFilePath();
    // Only the chain of open files counts. If A links B and B links A, the second A is skipped and
    // reported as success, so the rest of the menu still loads. Two items linking the same file
    // both get its tiles, because the key is removed once a file is done.
    if (FReading.contains(key, Qt::CaseInsensitive)) {
        Dumper().Dump(QStringLiteral("Menu file links itself"), file);
        return true;
    }

    TLockedStream stream;
    try {
        if (!stream.LoadFromFile(file, DataFileKey()))
            throw EXMLMenuError(QStringLiteral("Unable to read %1").arg(file));
    } catch (const EXMLMenuError&) {
        // EXMLMenuError is itself a plat::Exception, so this handler has to stand before the
        // general one, which converts other read errors to the type the callers expect.
        throw;
    } catch (const plat::Exception& e) {
        throw EXMLMenuError(e.Message());
    }

    QXmlStreamReader xml(stream.Content());
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Menu"))
        throw EXMLMenuError(QStringLiteral("%1 is not a menu file").arg(file));
    if (!xml.attributes().hasAttribute(QLatin1String("dir")))
        throw EXMLMenuError(QStringLiteral("%1: the menu has no dir").arg(file));
    const QString dir = xml.attributes().value(QLatin1String("dir")).toString();
    TItem root;
    // The menu element is read like an item, but only its child items are used afterwards.
    readItemBody(xml, root, 0);
    if (xml.hasError())
        throw EXMLMenuError(QStringLiteral("%1: %2").arg(file, xml.errorString()));

    // Menus can arrive by web update: their folder stays in the program's.
    QString dataPath;
    if (!InsideFolder(GetDataFolder(), dir, dataPath))
        throw EXMLMenuError(QStringLiteral("%1: the menu's dir leaves the program's folder").arg(file));
    FDataPath = IncludeBackslash(dataPath);
    FReading << key;
    // Each new tile is handed on as the predecessor of the next, which keeps the tiles in file
    // order.
    TImageMenuItem* after = nullptr;
    for (const TItem& item : root.Items)
        after = addItem(item, parent, after);
    FReading.removeLast();
    return true;
}

// Makes the tile of one item and hangs its children below it: first those of a linked menu file,
// then the nested ones. Returns the tile so that the caller can place the next sibling after it.
TImageMenuItem* TfrmXMLMenu::addItem(const TItem& item, TImageMenuItem* parent, TImageMenuItem* after)
{
    const QString caption = item.Caption.isEmpty() ? item.ID : item.Caption;
    const bool subMenu = isSubMenuLink(item.Link);
    auto* tile = new TImageMenuItem(subMenu ? QString() : item.Link, after, ResolvePicture(item.Image), parent, caption);
    // The first tile made becomes the base, the place where DoShow starts.
    if (!FImageMenu->Base())
        FImageMenu->SetBase(tile);
    if (subMenu) {
        // Sub-menu files stay inside the per-product video folder.
        QString file;
        // A link leading out of the folder is only logged; its tile stays, without linked
        // children.
        if (InsideFolder(GetUserDataFolder() + QStringLiteral("Video"), item.Link, file))
            readFile(file, tile);
        else
            Dumper().Dump(QStringLiteral("Menu link outside the video folder"), item.Link);
    }
    // Nested items continue after the linked ones: if the linked file gave tiles A and B, a nested
    // item C is placed after B.
    TImageMenuItem* last = tile->SubMenu() ? tile->SubMenu()->Last() : nullptr;
    for (const TItem& sub : item.Items)
        last = addItem(sub, tile, last);
    return tile;
}

QString TfrmXMLMenu::ResolvePicture(const QString& name) const
{
    // A name without a suffix, such as "Help", is passed through unchanged. One with a suffix,
    // such as "intro.png", is searched for in the folders below in their order; the first existing
    // file wins, and the default image stands in when there is none.
    if (QFileInfo(name).suffix().isEmpty())
        return name;
    const QString data = GetDataFolder();
    const QStringList folders{
        data + QStringLiteral("Browser/"),
        data + QStringLiteral("Browser/Video/"),
        data + QStringLiteral("Video/"),
        data + ProductInfo().ProductTitle + QStringLiteral("/Video/"),
    };
    QString c;
    for (const QString& folder : folders)
        if (InsideFolder(folder, name, c) && existingFile(c))
            return QStringLiteral("file:") + QFileInfo(c).absoluteFilePath();
    return FUnknownImage;
}

void TfrmXMLMenu::DoShow()
{
    TBaseForm::DoShow();
    btnBack->setText(QStringLiteral("&Close"));
    btnBack->SetImageIndex(25);
    if (FImageMenu && FImageMenu->Base())
        FImageMenu->ShowMenu(FImageMenu->Base());
}

void TfrmXMLMenu::UpdateBackButton()
{
    TImageMenuItem* cur = FImageMenu ? FImageMenu->Current() : nullptr;
    // A tile without a parent is on the top level, where Back can only close the window.
    if (!cur || !cur->Parent()) {
        btnBack->setText(QStringLiteral("&Close"));
        btnBack->SetImageIndex(25);
    }
}

void TfrmXMLMenu::btnBackClick()
{
    TImageMenuItem* cur = FImageMenu ? FImageMenu->Current() : nullptr;
    if (!cur) {
        SetModalResult(plat::mrCancel);
        return;
    }
    if (cur->Parent() && sbMenu->isVisible()) {
        FImageMenu->ShowMenu(cur->Parent());
        // Has to follow ShowMenu, as it reads the tile that is current after the move.
        UpdateBackButton();
        return;
    }
    // On the top level the result is mrRetry, which lets the caller tell Back from Escape and from
    // an empty menu, both mrCancel.
    SetModalResult(plat::mrRetry);
}

void TfrmXMLMenu::keyReleaseEvent(QKeyEvent* e)
{
    // Escape ends the window from any level, while the Back button climbs one level at a time.
    if (e->key() == Qt::Key_Escape) {
        SetModalResult(plat::mrCancel);
        e->accept();
        return;
    }
    TBaseForm::keyReleaseEvent(e);
}

void TfrmXMLMenu::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    // The panels are aligned first, so that pnlButtons has its new width when its buttons are
    // spaced.
    plat::ArrangeAligned(this);
    SpaceActionButtonsInPanel(pnlButtons);
    // Before the window is visible nothing is laid out here; DoShow does the first ShowMenu.
    if (FImageMenu && FImageMenu->Current() && isVisible())
        FImageMenu->ShowMenu(FImageMenu->Current());
}

void TfrmXMLMenu::CloseSoon(int modalResult)
{
    // The timer fires from the event loop, after the current call has returned. Having this window
    // as context drops the call if the window is destroyed first, and a window not visible by then
    // keeps its modal result.
    QTimer::singleShot(0, this, [this, modalResult] {
        if (isVisible())
            SetModalResult(modalResult);
    });
}
