#pragma once
// The picture-tile menu: a tree of entries shown one level at a time as a
// grid of pictures with captions under them, on a panel inside a scroll box
// (the panel is the QScrollArea's widget). A click on a category shows its
// children, a click on a leaf goes to the owner; the tile under the mouse
// glows and a tile may be marked as selected. Used by the template browser,
// the main window's start tiles, the XML menus and the template
// configurations.
//
// Clicks are deferred (a queued call on the menu) so that the owner may
// rebuild the tiles from its handler: the tiles clicked are freed only after
// the click event has returned.
//
// The keyboard works the panel (which takes the focus): the arrow keys,
// Home and End move the glow from tile to tile, scrolling it into view, and
// Return, Enter or Space click the glowing tile. Tab and Shift+Tab move it
// to the next and the previous tile; past the last (or before the first)
// they move the focus on as everywhere else.
#include "foundation/dump.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QScrollArea;
class TImageMenu;

class TImageMenuItem : public TDumpableObj {
public:
    // The caption defaults to the action, the picture name to the caption's
    // ASCII letters and digits in upper case. The entry becomes owner's
    // child: after prev when given, else after owner's last child; without
    // an owner it is linked after prev or stands alone.
    TImageMenuItem(const QString& action, TImageMenuItem* prev, const QString& imageId = QString(),
                   TImageMenuItem* owner = nullptr, const QString& capt = QString());
    // Frees the children and unlinks the entry from its level.
    ~TImageMenuItem() override;
    TImageMenuItem(const TImageMenuItem&) = delete;
    TImageMenuItem& operator=(const TImageMenuItem&) = delete;

    QString ClassName() const override { return QStringLiteral("TImageMenuItem"); }

    const QString& Action() const { return FAction; }
    void SetAction(const QString& v) { FAction = v; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    const QString& ImageId() const { return FImageId; }
    // Never empty: an empty name becomes "Unknown.jpg".
    void SetImageId(const QString& v);
    bool Selected() const { return FSelected; }
    void SetSelected(bool v) { FSelected = v; }

    TImageMenuItem* Parent() const { return FParent; }
    TImageMenuItem* Next() const { return FNext; }
    TImageMenuItem* Previous() const { return FPrev; }
    TImageMenuItem* SubMenu() const { return FSubMenu; }
    // Takes the chain from its first entry and becomes the parent of all of it.
    void SetSubMenu(TImageMenuItem* chain);
    TImageMenuItem* First() const;
    TImageMenuItem* Last() const;
    // Entries of the level, counted from its first.
    int Count() const;
    // Position in the level, from 0.
    int ItemIndex() const;

private:
    friend class TImageMenu;
    void linkAfter(TImageMenuItem* prev);

    QString FAction, FCaption, FImageId;
    TImageMenuItem* FParent = nullptr;
    TImageMenuItem* FPrev = nullptr;
    TImageMenuItem* FNext = nullptr;
    TImageMenuItem* FSubMenu = nullptr;
    bool FSelected = false;
};

// The pictures and captions of the level on show, in level order.
class TMenuImages {
public:
    TMenuImages() = default;
    ~TMenuImages() { Clear(); }
    TMenuImages(const TMenuImages&) = delete;
    TMenuImages& operator=(const TMenuImages&) = delete;

    int Count() const { return int(FPictures.size()); }
    int LabelCount() const { return int(FLabels.size()); }
    QWidget* Picture(int i) const { return FPictures.at(size_t(i)); }
    QLabel* Label(int i) const { return FLabels.at(size_t(i)); }
    QColor Background = Qt::white;
    void Add(QWidget* picture) { FPictures.push_back(picture); }
    void AddLabel(QLabel* label) { FLabels.push_back(label); }
    // Frees every picture and caption control.
    void Clear();

private:
    // Guarded: the panel may free its children before the menu goes.
    std::vector<QPointer<QWidget>> FPictures;
    std::vector<QPointer<QLabel>> FLabels;
};

// Where tile pictures come from. fromPool tells that the picture came from
// the graphic pool's names (not from a program resource), the only case in
// which the decorate event runs. The default source reads the program's
// resources (":/PNG/name", ":/JPEG/name") and "file:" names from disk; the
// shell installs the graphic pool's lookup at start-up.
using TMenuPictureSource = std::function<QImage(const QString& name, bool& fromPool)>;
void SetMenuPictureSource(TMenuPictureSource source);
QImage MenuPicture(const QString& name, bool& fromPool);

class TImageMenu : public QObject, public TDumpableObj {
    Q_OBJECT
public:
    using TClickEvent = std::function<void(TImageMenu* sender, TImageMenuItem* item)>;
    using TDecorateEvent = std::function<void(QImage& picture, const QString& action)>;

    // The panel's parent must be a scroll box (the panel is its widget).
    explicit TImageMenu(QWidget* AParent);
    TImageMenu(QWidget* AParent, bool bStretch, TClickEvent ClickHandler);
    ~TImageMenu() override;

    QString ClassName() const override { return QStringLiteral("TImageMenu"); }

    TImageMenuItem* Base() const { return FMenuBase; }
    void SetBase(TImageMenuItem* v) { if (v) FMenuBase = v; }
    TImageMenuItem* Current() const { return FMenuCurr; }
    // Makes the entry's level current without drawing it.
    void SetCurrent(TImageMenuItem* e) { FMenuCurr = e ? e->First() : nullptr; }
    // Releases the pictures and captions on show (the tree stays).
    void ClearTiles();
    TImageMenuItem* Glowing() const { return FGlowing; }
    int MaxCols() const { return FMaxCols; }
    void SetMaxCols(int v) { if (v >= 1 && v <= 8) FMaxCols = v; }
    int MaxTopCols() const { return FMaxTopCols; }
    void SetMaxTopCols(int v) { if (v >= 1 && v <= 8) FMaxTopCols = v; }
    int TextSize() const { return FTextSize; }
    void SetTextSize(int v);
    bool AllowSelect() const { return FAllowSelect; }
    void SetAllowSelect(bool v) { FAllowSelect = v; }
    bool AllowUnknown() const { return FAllowUnknown; }
    void SetAllowUnknown(bool v) { FAllowUnknown = v; }
    QColor Background() const;
    void SetBackground(const QColor& c);
    bool StretchImages() const { return FStretchImages; }
    void SetStretchImages(bool v) { FStretchImages = v; }
    TClickEvent OnImageClick, OnImageDblClick;
    TDecorateEvent OnImageDecorate;
    QWidget* Panel() const { return FPanel; }
    QScrollArea* ScrollBox() const;
    int ItemHeight() const;
    int ItemWidth() const;
    // The entry of the tile at that position of the level on show.
    TImageMenuItem* MenuItem(int index) const;
    const TMenuImages& Images() const { return FImageMenu; }
    int Columns() const { return FColumns; }

    // Lays out and draws the level holding the entry (nothing for none).
    void ShowMenu(TImageMenuItem* entry);
    // -1 when selection is not allowed or no tile of the level is marked.
    int Selected() const;
    void SetSelected(int index);
    // Prunes categories without content from the level of from (the top
    // level when none).
    void RemoveEmptyOptions(TImageMenuItem* from = nullptr);
    // Whether the entry is still part of the tree.
    bool Contains(const TImageMenuItem* entry) const;

    // Columns of a level of n entries with at most maxCols on a row.
    static int ColumnsFor(int n, int maxCols);
    // Caption height and glow width at the screen's resolution.
    static int CaptionHeight();
    static int GlowWidth();
    // Frame colours of a selected and of a glowing tile.
    static QColor SelectedColour() { return QColor(32, 192, 96); }
    static QColor GlowColour() { return QColor(144, 160, 176); }
    // The colour of a tile's frame as painted (the background when none).
    QColor FrameColour(int index) const;

    // A click on the tile of the entry, as the mouse gives it (tests).
    void ClickTile(TImageMenuItem* entry, bool doubleClick = false);
    // Hover handling of a tile (index -1: the background).
    void HoverTile(int index);
    // Position of the glowing tile in the level on show (-1 when none).
    int GlowingIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPanel(QWidget* panel);
    void layoutTiles(int n, int rows);
    void drawGlow(TImageMenuItem* glowing);
    void paintFrames(QWidget* panel);
    void clearMarks();
    void deferredClick(TImageMenuItem* entry, bool doubleClick);
    bool keyPressed(int key);
    void releaseEntry(TImageMenuItem* e);
    int tileIndexOf(QObject* control) const;

    TImageMenuItem* FMenuBase = nullptr;
    TImageMenuItem* FMenuCurr = nullptr;
    TImageMenuItem* FGlowing = nullptr;
    TMenuImages FImageMenu;
    std::vector<TImageMenuItem*> FTileEntries;
    std::vector<QColor> FFrames;
    QPointer<QWidget> FPanel;
    bool FStretchImages = false;
    int FMaxCols = 4, FMaxTopCols = 4;
    int FTextSize = 16;
    bool FAllowSelect = false, FAllowUnknown = false;
    int FColumns = 0;
};
