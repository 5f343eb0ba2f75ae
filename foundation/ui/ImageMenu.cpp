/*
 * Shows a tree of entries as tiles, a picture above a caption, on a panel that may sit in a scroll
 * area. The entries of a level form a doubly linked chain, reached through the parent's submenu
 * pointer, and the menu frees the tree from its base entry. Showing a level rebuilds pictures,
 * labels, entries and frame colours as parallel lists sharing one index. One event filter turns
 * mouse and key events into hover and click calls; a click is finished in a queued call, because
 * it may replace the tiles it came from.
 */
#include "foundation/ui/ImageMenu.h"

#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// A tile's picture, scaled proportionally and centred in the control.
class TMenuPictureControl : public QWidget {
public:
    TMenuPictureControl(QWidget* parent, QImage image) : QWidget(parent), FImage(std::move(image))
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    const QImage& Image() const { return FImage; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (FImage.isNull() || width() <= 0 || height() <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 200x100 picture in a 100x100 control is drawn 100x50, starting 25 pixels from the top.
        const QSize s = FImage.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), FImage);
    }

private:
    QImage FImage;
};

QImage defaultMenuPicture(const QString& name, bool& fromPool)
{
    fromPool = false;
    // Built-in resources come first, PNG before JPEG. A name found in neither is read as a file
    // path and flagged fromPool, which ShowMenu requires before it calls OnImageDecorate.
    for (const char* type : {"PNG", "JPEG"}) {
        const QString res = QStringLiteral(":/%1/%2").arg(QLatin1String(type), name);
        if (QFile::exists(res))
            return QImage(res);
    }
    fromPool = true;
    QString path = name;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = path.mid(5);
    return QImage(path);
}

TMenuPictureSource& pictureSource()
{
    static TMenuPictureSource source;
    return source;
}

// A colour channel moved from v towards b by (b - v) div g.
int towards(int v, int b, int g) { return v + (b - v) / g; }

} // namespace

void SetMenuPictureSource(TMenuPictureSource source) { pictureSource() = std::move(source); }

QImage MenuPicture(const QString& name, bool& fromPool)
{
    // An installed source replaces the default lookup entirely; there is no second try when it
    // returns a null image.
    return pictureSource() ? pictureSource()(name, fromPool) : defaultMenuPicture(name, fromPool);
}

// ---------------------------------------------------------------- TImageMenuItem

TImageMenuItem::TImageMenuItem(const QString& action, TImageMenuItem* prev, const QString& imageId,
                               TImageMenuItem* owner, const QString& capt)
    : FAction(action), FCaption(capt.isEmpty() ? action : capt)
{
    // Without an image id the name is derived from the caption, and if that leaves nothing
    // SetImageId falls back to Unknown.jpg.
    SetImageId(imageId.isEmpty() ? StripToAlphanumeric(FCaption, false) : imageId);
    FParent = owner;
    // With an owner but no prev, the entry goes to the end of the owner's children; with prev it
    // is inserted right behind prev.
    if (owner && !prev && owner->FSubMenu)
        prev = owner->FSubMenu->Last();
    if (prev)
        linkAfter(prev);
    // Only the first child is stored in the owner; the others are reached along the chain.
    if (owner && !owner->FSubMenu)
        owner->FSubMenu = this;
}

TImageMenuItem::~TImageMenuItem()
{
    while (FSubMenu)
        delete FSubMenu; // each child hands the first place to its neighbour
    if (FPrev)
        FPrev->FNext = FNext;
    if (FNext)
        FNext->FPrev = FPrev;
    if (FParent && FParent->FSubMenu == this)
        FParent->FSubMenu = FPrev ? FPrev : FNext;
}

void TImageMenuItem::linkAfter(TImageMenuItem* prev)
{
    FPrev = prev;
    // The old successor must be taken over before prev->FNext is overwritten, or the rest of the
    // chain would be lost.
    FNext = prev->FNext;
    if (FNext)
        FNext->FPrev = this;
    prev->FNext = this;
}

void TImageMenuItem::SetImageId(const QString& v) { FImageId = v.isEmpty() ? QStringLiteral("Unknown.jpg") : v; }

void TImageMenuItem::SetSubMenu(TImageMenuItem* chain)
{
    FSubMenu = chain ? chain->First() : nullptr;
    // The parent has to be set on each entry: a child's destructor moves FSubMenu on only through
    // its FParent, and the loop in this entry's destructor ends only when FSubMenu becomes null.
    for (TImageMenuItem* e = FSubMenu; e; e = e->FNext)
        e->FParent = this;
}

TImageMenuItem* TImageMenuItem::First() const
{
    const TImageMenuItem* e = this;
    while (e->FPrev)
        e = e->FPrev;
    return const_cast<TImageMenuItem*>(e);
}

TImageMenuItem* TImageMenuItem::Last() const
{
    const TImageMenuItem* e = this;
    while (e->FNext)
        e = e->FNext;
    return const_cast<TImageMenuItem*>(e);
}

int TImageMenuItem::Count() const
{
    int n = 0;
    for (const TImageMenuItem* e = First(); e; e = e->FNext)
        ++n;
    return n;
}

int TImageMenuItem::ItemIndex() const
{
    int n = 0;
    for (const TImageMenuItem* e = FPrev; e; e = e->FPrev)
        ++n;
    return n;
}

// ---------------------------------------------------------------- TMenuImages

void TMenuImages::Clear()
{
    // A level may be replaced from inside an event of one of its tiles.
    for (const QPointer<QWidget>& w : FPictures)
        if (w) {
            // Hiding takes the tile off the screen at once, while deleteLater keeps the object
            // alive until control is back in the event loop. The guarded pointers skip tiles
            // already destroyed along with the panel.
            w->hide();
            w->deleteLater();
        }
    for (const QPointer<QLabel>& l : FLabels)
        if (l) {
            l->hide();
            l->deleteLater();
        }
    FPictures.clear();
    FLabels.clear();
}

// ---------------------------------------------------------------- TImageMenu

TImageMenu::TImageMenu(QWidget* AParent) : TImageMenu(AParent, false, nullptr) {}

TImageMenu::TImageMenu(QWidget* AParent, bool bStretch, TClickEvent ClickHandler)
    : FStretchImages(bStretch), FTextSize(ScaleForDpi(16))
{
    OnImageClick = std::move(ClickHandler);
    setPanel(AParent);
}

TImageMenu::~TImageMenu()
{
    FImageMenu.Clear();
    if (FPanel)
        FPanel->removeEventFilter(this);
    if (QScrollArea* sb = ScrollBox())
        sb->viewport()->removeEventFilter(this);
    // Starts at the head of the top level and saves each successor before the delete; an entry's
    // destructor frees its own submenu.
    TImageMenuItem* e = FMenuBase ? FMenuBase->First() : nullptr;
    while (e) {
        TImageMenuItem* next = e->FNext;
        delete e;
        e = next;
    }
}

void TImageMenu::setPanel(QWidget* panel)
{
    // Set before anything else, since ScrollBox() searches upwards from the panel's parent.
    FPanel = panel;
    if (!panel)
        return;
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    // Without tracking, move events come only while a button is held, and the glow would not
    // follow the pointer.
    panel->setMouseTracking(true);
    // The keyboard is served from the panel's key events, so the panel must be able to take the
    // focus by Tab and by click.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->installEventFilter(this);
    if (QScrollArea* sb = ScrollBox()) {
        sb->viewport()->setMouseTracking(true);
        sb->viewport()->installEventFilter(this);
    }
}

QScrollArea* TImageMenu::ScrollBox() const
{
    for (QWidget* w = FPanel ? FPanel->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* sb = qobject_cast<QScrollArea*>(w))
            return sb;
    return nullptr;
}

void TImageMenu::SetTextSize(int v) { FTextSize = ScaleForDpi(v); }

QColor TImageMenu::Background() const { return FPanel ? FPanel->palette().color(QPalette::Window) : QColor(Qt::white); }

void TImageMenu::SetBackground(const QColor& c)
{
    if (!FPanel)
        return;
    QPalette pal = FPanel->palette();
    pal.setColor(QPalette::Window, c);
    FPanel->setPalette(pal);
}

int TImageMenu::CaptionHeight() { return ScaleForDpi(40); }
int TImageMenu::GlowWidth() { return std::max(1, ScaleForDpi(3)); }

int TImageMenu::ItemHeight() const
{
    // All tiles of a level get the same size in layoutTiles, so the first one speaks for the rest;
    // without tiles the result is 0.
    return FImageMenu.Count() ? FImageMenu.Picture(0)->height() + CaptionHeight() : 0;
}

int TImageMenu::ItemWidth() const { return FImageMenu.Count() ? FImageMenu.Picture(0)->width() : 0; }

TImageMenuItem* TImageMenu::MenuItem(int index) const
{
    return index >= 0 && index < int(FTileEntries.size()) ? FTileEntries[size_t(index)] : nullptr;
}

// Picks a column count that leaves the last row as full as possible. Up to maxCols entries fit in
// one row; beyond that, narrower widths are tried. Six entries with at most 4 columns give 3, two
// full rows.
int TImageMenu::ColumnsFor(int n, int maxCols)
{
    if (n <= 0 || maxCols <= 0)
        return 0;
    int c = n;
    const int r0 = n / maxCols;
    // With at least three full rows, a ragged last row is accepted and the full width used.
    if (r0 > 2)
        c = maxCols;
    else if (maxCols < n) {
        int smallest = maxCols;
        for (int k = maxCols; k >= 2; --k) {
            if (n % k == 0) {
                c = k;
                break;
            }
            // k - n % k is the number of free places in the last row. For 7 entries and at most 5
            // columns, 5 leaves three free and 4 leaves one, so 4 is chosen.
            if (k - n % k < smallest) {
                smallest = k - n % k;
                c = k;
            }
            // Stops once a narrower width would need more full rows than the widest one: with 7
            // entries and at most 5 columns, k = 3 gives two instead of one.
            if (n / k > r0) {
                if (c == n)
                    c = maxCols;
                break;
            }
        }
    }
    return std::min(c, n);
}

void TImageMenu::ShowMenu(TImageMenuItem* entry)
{
    if (!entry || !FPanel)
        return;
    // Any entry of a level may be passed; the level is shown from its first.
    FMenuCurr = entry->First();
    FGlowing = nullptr;
    const int n = FMenuCurr->Count();
    // A level without a parent is the top one and has its own column limit.
    const int m = FMenuCurr->Parent() ? FMaxCols : FMaxTopCols;
    FColumns = ColumnsFor(n, m);
    // Rounds up: 7 tiles in 4 columns make (7 + 3) / 4 = 2 rows.
    const int rows = (n + FColumns - 1) / FColumns;

    QScrollArea* sb = ScrollBox();
    // Hiding the scroll box while the tiles are rebuilt moves the focus on:
    // the keyboard would lose the menu on every level it opens.
    const bool hadFocus = FPanel->hasFocus();
    // This is the viewport size as if no scroll bars showed, so bars left over from the previous
    // level do not affect the layout.
    const QSize client = sb ? sb->maximumViewportSize() : FPanel->size();
    int panelWidth = client.width();
    if (sb) {
        sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette pal = sb->viewport()->palette();
        pal.setColor(QPalette::Window, Background());
        sb->viewport()->setPalette(pal);
        sb->setVisible(false);
        // Room for the vertical scroll bar is set aside now, because the tile width is derived
        // from the panel width before the final height is known.
        if (rows > 2)
            panelWidth -= sb->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    FImageMenu.Clear();
    FTileEntries.clear();
    FFrames.clear();
    // The width must be in place before layoutTiles divides it among the columns; the height is
    // worked out there.
    FPanel->resize(std::max(panelWidth, 1), 0);

    for (TImageMenuItem* e = FMenuCurr; e; e = e->Next()) {
        bool fromPool = false;
        QImage img = MenuPicture(e->ImageId(), fromPool);
        if (fromPool && OnImageDecorate && !img.isNull())
            OnImageDecorate(img, e->Action());
        auto* pic = new TMenuPictureControl(FPanel, img);
        pic->installEventFilter(this);
        FImageMenu.Add(pic);
        // Pushed in step with the pictures, as the event filter finds an entry by the index of the
        // widget that was hit.
        FTileEntries.push_back(e);
    }
    FFrames.assign(FTileEntries.size(), Background());
    layoutTiles(n, rows);

    const int height = FPanel->height();
    if (sb) {
        // Up to ten pixels of overflow are tolerated without a scroll bar.
        const bool scroll = height > client.height() + 10;
        sb->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        sb->setAlignment(scroll ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignCenter);
        sb->setVisible(true);
        if (hadFocus)
            FPanel->setFocus(Qt::OtherFocusReason);
    }
    // layoutTiles leaves about a column's width unused on the right. Cutting the panel down to its
    // tiles lets the scroll area's alignment centre the block.
    if (FImageMenu.Count())
        FPanel->resize((FImageMenu.Picture(0)->width() + 2 * GlowWidth()) * FColumns, height);
    // The first tile is framed, as where the pointer starts.
    drawGlow(FTileEntries.empty() ? nullptr : FTileEntries.front());
}

void TImageMenu::layoutTiles(int n, int rows)
{
    const int g = GlowWidth();
    const int captionH = CaptionHeight();
    int w0 = 0, h0 = 0;
    for (int i = 0; i < FImageMenu.Count(); ++i) {
        const QImage& img = static_cast<TMenuPictureControl*>(FImageMenu.Picture(i))->Image();
        w0 = std::max(w0, img.width());
        h0 = std::max(h0, img.height());
    }
    const int c = FColumns;
    // The width is shared among one column more than there is, then the glow on both sides is
    // taken off: 1000 pixels, 4 columns and a glow of 3 give 1000 / 5 - 6 = 194.
    const int w = std::max(1, FPanel->width() / (c + 1) - 2 * g);
    int h;
    // Stretched tiles share the visible height among the rows. Otherwise the greatest width and
    // height among the pictures set the proportions: 400 by 300 at a width of 194 gives a height
    // of 145. Without any picture the tile is square.
    if (FStretchImages) {
        QScrollArea* sb = ScrollBox();
        const int clientH = sb ? sb->maximumViewportSize().height() : FPanel->height();
        h = clientH / rows - captionH - 2 * g;
    } else
        h = w0 > 0 ? int(int64_t(h0) * w / w0) : w;
    h = std::max(h, 1);

    // This image is never shown; it only gives the canvas a surface on which captions can be
    // measured.
    QImage measure(std::max(w, 1), std::max(captionH, 1), QImage::Format_RGB32);
    plat::Canvas canvas(&measure);
    canvas.font.Name = QStringLiteral("Arial");
    canvas.font.Style = plat::fsBold;
    int size = FTextSize;

    int panelHeight = 0;
    for (int i = 0; i < n; ++i) {
        const int r = i / c, k = i % c;
        const bool lastRow = r == rows - 1;
        // d is the number of tiles in this row, and e shifts an incomplete last row towards the
        // middle. Seven tiles in 4 columns, 194 wide with a glow of 3, leave d = 3 and e = (800 -
        // 582) / 2 = 109.
        const int d = lastRow && n % c != 0 ? n % c : c;
        const int e = d < c ? ((w + 2 * g) * c - d * w) / 2 : 0;
        QWidget* pic = FImageMenu.Picture(i);
        pic->setGeometry(k * (w + 2 * g) + e + g, panelHeight + g, w, h);
        // The running height moves on only after the last tile of a row, so the tiles before it
        // share the same top.
        if (k + 1 >= d)
            panelHeight += captionH + h + 2 * g;

        TImageMenuItem* entry = FTileEntries[size_t(i)];
        QString text = entry->Caption();
        // The size that comes back is passed on to the next caption, and the one left after the
        // last caption becomes the font size of all labels.
        if (!text.isEmpty())
            size = SplitTextInTwo(text, canvas, plat::Rect{0, 0, w, captionH}, 0, size);
        auto* label = new QLabel(text, FPanel);
        label->setGeometry(pic->x(), pic->y() + h, w, captionH);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, Background());
        pal.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(pal);
        label->setMouseTracking(true);
        // A caption reacts like its picture: tileIndexOf gives both the same index.
        label->installEventFilter(this);
        FImageMenu.AddLabel(label);
    }
    QFont font(plat::ResolveFontFamily(QStringLiteral("Arial")));
    font.setBold(true);
    font.setPointSize(std::max(size, 1));
    FPanel->resize(FPanel->width(), panelHeight);
    for (int i = 0; i < FImageMenu.Count(); ++i) {
        FImageMenu.Label(i)->setFont(font);
        FImageMenu.Picture(i)->show();
        FImageMenu.Label(i)->show();
    }
}

void TImageMenu::ClearTiles()
{
    // Only the tiles go; the entry tree and FMenuCurr stay as they are.
    FImageMenu.Clear();
    FTileEntries.clear();
    FFrames.clear();
    FGlowing = nullptr;
}

QColor TImageMenu::FrameColour(int index) const
{
    return index >= 0 && index < int(FFrames.size()) ? FFrames[size_t(index)] : Background();
}

void TImageMenu::drawGlow(TImageMenuItem* glowing)
{
    const QColor bg = Background();
    for (size_t i = 0; i < FTileEntries.size(); ++i) {
        TImageMenuItem* e = FTileEntries[i];
        // Selection wins over the glow. FGlowing changes only when an unselected entry gets the
        // glow, so passing null or a selected entry recolours the frames and leaves it alone.
        if (e->Selected())
            FFrames[i] = SelectedColour();
        else if (e == glowing) {
            FFrames[i] = GlowColour();
            FGlowing = e;
        } else
            FFrames[i] = bg;
    }
    // The colours reach the screen through the panel's next paint event, where paintFrames reads
    // them.
    if (FPanel)
        FPanel->update();
}

void TImageMenu::paintFrames(QWidget* panel)
{
    const int g = GlowWidth();
    const QColor bg = Background();
    QPainter p(panel);
    // FFrames is filled before layoutTiles makes the labels, so both counts limit the loop.
    for (size_t i = 0; i < FFrames.size() && int(i) < FImageMenu.LabelCount(); ++i) {
        QColor c = FFrames[i];
        if (c == bg)
            continue;
        const QRect pic = FImageMenu.Picture(int(i))->geometry();
        const QRect cap = FImageMenu.Label(int(i))->geometry();
        QRect r(QPoint(pic.left() - g, pic.top() - g), QPoint(pic.right() + g, cap.bottom() + g));
        // Draws nested one-pixel rectangles, each closer to the background colour than the one
        // outside it. With a glow of 3 on white, a channel starting at 0 goes 0, 85, 141, 179. The
        // last two rectangles fall within the tile's own area.
        for (int k = 0; k < g + 2; ++k) {
            p.setPen(c);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
            c = QColor(towards(c.red(), bg.red(), g), towards(c.green(), bg.green(), g),
                       towards(c.blue(), bg.blue(), g));
        }
    }
}

int TImageMenu::Selected() const
{
    if (!FAllowSelect)
        return -1;
    for (size_t i = 0; i < FTileEntries.size(); ++i)
        if (FTileEntries[i]->Selected())
            return int(i);
    return -1;
}

void TImageMenu::SetSelected(int index)
{
    // Marks are cleared first, so at most one entry of the tree is selected afterwards; an index
    // out of range just clears the selection.
    clearMarks();
    if (index >= 0 && FAllowSelect && index < int(FTileEntries.size())) {
        FTileEntries[size_t(index)]->SetSelected(true);
        drawGlow(FTileEntries[size_t(index)]);
    } else
        drawGlow(nullptr);
}

void TImageMenu::clearMarks()
{
    // Walks the whole tree and not just the level on show, since a mark may sit on another level.
    std::function<void(TImageMenuItem*)> clear = [&](TImageMenuItem* level) {
        for (TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next()) {
            e->SetSelected(false);
            clear(e->SubMenu());
        }
    };
    clear(FMenuBase);
    FGlowing = nullptr;
}

bool TImageMenu::Contains(const TImageMenuItem* entry) const
{
    if (!entry)
        return false;
    // Only addresses are compared and entry itself is never read, so a pointer to an entry freed
    // in the meantime can be tested. deferredClick depends on this.
    std::function<bool(const TImageMenuItem*)> walk = [&](const TImageMenuItem* level) {
        for (const TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next())
            if (e == entry || walk(e->SubMenu()))
                return true;
        return false;
    };
    return walk(FMenuBase);
}

int TImageMenu::tileIndexOf(QObject* control) const
{
    for (int i = 0; i < FImageMenu.Count(); ++i)
        if (FImageMenu.Picture(i) == control || (i < FImageMenu.LabelCount() && FImageMenu.Label(i) == control))
            return i;
    return -1;
}

void TImageMenu::HoverTile(int index)
{
    // Move events come in quick succession, so the frames are recoloured only when the tile
    // changes. Off the tiles, the last one keeps its glow.
    if (index >= 0 && index < int(FTileEntries.size())) {
        TImageMenuItem* e = FTileEntries[size_t(index)];
        if (e != FGlowing)
            drawGlow(e);
    } else if (FGlowing && !FGlowing->Selected())
        drawGlow(FGlowing);
}

int TImageMenu::GlowingIndex() const
{
    for (size_t i = 0; i < FTileEntries.size(); ++i)
        if (FTileEntries[i] == FGlowing)
            return int(i);
    return -1;
}

// True means the key is used up. False lets Qt handle it, which is how Tab leaves the menu after
// the last tile and Backtab before the first.
bool TImageMenu::keyPressed(int key)
{
    const int n = int(FTileEntries.size());
    if (n == 0)
        return false;
    // This is -1 while nothing glows; the arrow keys then lead to the first tile.
    const int at = GlowingIndex();
    int to = at;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (at >= 0) {
            ClickTile(FTileEntries[size_t(at)], false);
            // The keyboard keeps its place (a new level starts at its first tile).
            HoverTile(at);
        }
        return true;
    case Qt::Key_Tab: // from tile to tile; past the last one the focus moves on
        if (at >= n - 1)
            return false;
        to = at + 1;
        break;
    case Qt::Key_Backtab:
        if (at <= 0)
            return false;
        to = at - 1;
        break;
    case Qt::Key_Left: to = at - 1; break;
    case Qt::Key_Right: to = at + 1; break;
    case Qt::Key_Up: to = at - FColumns; break;
    case Qt::Key_Down: to = at < 0 ? 0 : at + FColumns; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = n - 1; break;
    default: return false;
    }
    // At an edge the glow stays where it is.
    if (to < 0 || to >= n)
        to = at < 0 ? 0 : at;
    HoverTile(to);
    if (QScrollArea* sb = ScrollBox(); sb && to < FImageMenu.LabelCount()) {
        const QRect pic = FImageMenu.Picture(to)->geometry();
        const QRect cap = FImageMenu.Label(to)->geometry();
        const QRect frame = pic.united(cap).adjusted(-GlowWidth(), -GlowWidth(), GlowWidth(), GlowWidth());
        // The centre with half the width and height as margins asks for the whole frame, caption
        // included, to be scrolled into view.
        sb->ensureVisible(frame.center().x(), frame.center().y(), frame.width() / 2, frame.height() / 2);
    }
    return true;
}

void TImageMenu::ClickTile(TImageMenuItem* entry, bool doubleClick)
{
    if (!entry)
        return;
    QApplication::processEvents();
    clearMarks();
    drawGlow(nullptr);
    // When selecting is off this leaves the mark cleared, and the click still goes on to the
    // handler.
    entry->SetSelected(FAllowSelect);
    if (FAllowSelect)
        drawGlow(entry);
    // Handlers may rebuild the tiles: run after this event has returned.
    QMetaObject::invokeMethod(
        this, [this, entry, doubleClick] { deferredClick(entry, doubleClick); }, Qt::QueuedConnection);
}

void TImageMenu::deferredClick(TImageMenuItem* entry, bool doubleClick)
{
    // The tree may have changed since the click was queued. If the entry is gone or no level is
    // current, the base level is shown again and no handler runs.
    if (!Contains(entry) || !FMenuCurr) {
        ShowMenu(FMenuBase);
        return;
    }
    if (entry->SubMenu())
        ShowMenu(entry->SubMenu());
    else if (entry->Action().isEmpty()) {
        // An entry with neither submenu nor action is still reported to a click handler; the beep
        // is for menus that have none.
        if (OnImageClick) {
            if (QScrollArea* sb = ScrollBox())
                sb->setVisible(true);
        } else
            QApplication::beep();
    }
    // The handler also runs after a submenu has been opened. A double click without a handler of
    // its own goes to OnImageClick.
    const TClickEvent& handler = doubleClick && OnImageDblClick ? OnImageDblClick : OnImageClick;
    if (handler)
        handler(this, entry);
}

bool TImageMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FPanel && event->type() == QEvent::Paint) {
        // The panel's background is filled before its paint event: the
        // frames go on top of it, under the tiles.
        paintFrames(FPanel);
        return false;
    }
    if (watched == FPanel && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl or Alt are left to the window's shortcuts.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && keyPressed(key->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        HoverTile(tileIndexOf(watched));
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const int i = tileIndexOf(watched);
            // The panel and the viewport pass through here too; they have no tile index and are
            // ignored.
            if (i >= 0)
                ClickTile(FTileEntries[size_t(i)], false);
        }
        break;
    case QEvent::MouseButtonDblClick: {
        // Qt delivers the first press and release before this event, so an ordinary click on the
        // tile has already been handled.
        const int i = tileIndexOf(watched);
        if (i >= 0) {
            ClickTile(FTileEntries[size_t(i)], true);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TImageMenu::releaseEntry(TImageMenuItem* e)
{
    // Climbs the parents from x, x included, to see whether it lies in the branch under root; a
    // null x gives false.
    auto within = [](const TImageMenuItem* x, const TImageMenuItem* root) {
        for (; x; x = x->Parent())
            if (x == root)
                return true;
        return false;
    };
    // If the current level begins at e or below it, its tiles refer to entries about to be freed
    // and must go first. A click still queued then finds FMenuCurr null and returns to the base
    // level.
    if (within(FMenuCurr, e)) {
        FMenuCurr = nullptr;
        FImageMenu.Clear();
        FTileEntries.clear();
        FFrames.clear();
    }
    if (within(FGlowing, e))
        FGlowing = nullptr;
    delete e;
}

void TImageMenu::RemoveEmptyOptions(TImageMenuItem* from)
{
    TImageMenuItem* level = from ? from->First() : (FMenuBase ? FMenuBase->First() : nullptr);
    if (!level)
        return;
    // Remembered now, because the loop may free level itself.
    TImageMenuItem* parent = level->Parent();
    for (TImageMenuItem* e = level; e;) {
        // Read before e can be freed.
        TImageMenuItem* next = e->Next();
        // Submenus are pruned before the entry is judged, so a category that loses its last child
        // here is removed in the same pass.
        if (e->SubMenu())
            RemoveEmptyOptions(e->SubMenu());
        if (e->Action().isEmpty() && !e->SubMenu()) {
            // The base must move off e before it is freed: to the next entry, else the previous
            // one, else the parent.
            if (e == FMenuBase)
                FMenuBase = e->Next() ? e->Next() : (e->Previous() ? e->Previous() : e->Parent());
            releaseEntry(e);
        }
        e = next;
    }
    // A category that holds nothing but one category gives way to its children.
    auto lift = [this](TImageMenuItem* only, TImageMenuItem* newParent) {
        TImageMenuItem* kids = only->FSubMenu;
        // The children are detached first, or the destructor of only would free them with it.
        only->FSubMenu = nullptr;
        // With their new parent set, the children no longer count as lying under only, so
        // releaseEntry keeps the tiles when they are the level on show.
        for (TImageMenuItem* k = kids; k; k = k->FNext)
            k->FParent = newParent;
        if (newParent && newParent->FSubMenu == only)
            newParent->FSubMenu = kids;
        if (FMenuBase == only)
            FMenuBase = kids;
        if (FMenuCurr == only)
            FMenuCurr = nullptr;
        only->FParent = nullptr;
        releaseEntry(only);
        if (!newParent)
            FMenuBase = kids;
    };
    if (parent) {
        TImageMenuItem* only = parent->SubMenu();
        // A single child without an action but with children is skipped over: Tools > More > (A,
        // B) becomes Tools > (A, B). Deeper levels were already treated by the recursion.
        if (only && !only->Next() && only->Action().isEmpty() && only->SubMenu())
            lift(only, parent);
    } else if (FMenuBase && !FMenuBase->Parent()) {
        // The same for the top level, where the children become the new base and have no parent.
        TImageMenuItem* only = FMenuBase->First();
        if (!only->Next() && only->Action().isEmpty() && only->SubMenu())
            lift(only, nullptr);
    }
}
