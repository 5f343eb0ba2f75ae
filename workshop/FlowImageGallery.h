#pragma once
// TFlowImageGallery: pictures with captions in a flowing grid, as many cells
// per row as the width allows, rows centred, scrolled vertically (and, with
// fsBoth, horizontally). It frames the item under the mouse and the focused
// item, moves the focus with the keys, and reports which items are in view
// (OnViewportChanged) so that an owner can fill pictures in lazily.
#include "workshop/model/WorkshopGallery.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

struct TFlowImageItem {
    QString Caption;
    QImage Picture; // a copy; empty for none
    int Tag = 0;
};

enum TFlowScrollBars { fsNone, fsVertical, fsBoth };

class TFlowImageGallery : public QAbstractScrollArea {
public:
    explicit TFlowImageGallery(QWidget* parent = nullptr);

    // (sender, index, item, modifiers, x, y) in client pixels.
    using TFlowItemClickEvent =
        std::function<void(TFlowImageGallery*, int index, const TFlowImageItem& item, Qt::KeyboardModifiers, int x, int y)>;
    using TFlowViewportChangedEvent = std::function<void(TFlowImageGallery*, int firstVisible, int lastVisible)>;
    TFlowItemClickEvent OnItemClick, OnItemDblClick;
    TFlowViewportChangedEvent OnViewportChanged;

    // ---- items ----
    int Count() const { return int(fItems.size()); }
    const TFlowImageItem& Item(int index) const { return fItems.at(size_t(index)); }
    int AddItem(const QString& caption, const QImage* picture = nullptr);
    void DeleteItem(int index);
    void Clear();
    // An item's picture or caption changed: the layout is computed anew.
    void SetItemPicture(int index, const QImage& picture);
    void SetItemCaption(int index, const QString& caption);

    // ---- layout properties (a change marks the layout stale) ----
    int ItemWidth() const { return fParams.ItemWidth; }
    int ItemHeight() const { return fParams.ItemHeight; }
    int ItemPadding() const { return fParams.ItemPadding; }
    int HorizontalSpacing() const { return fParams.HorizontalSpacing; }
    int VerticalSpacing() const { return fParams.VerticalSpacing; }
    int CaptionGap() const { return fParams.CaptionGap; }
    void SetItemWidth(int v) { setParam(fParams.ItemWidth, v); }
    void SetItemHeight(int v) { setParam(fParams.ItemHeight, v); }
    void SetItemPadding(int v) { setParam(fParams.ItemPadding, v); }
    void SetHorizontalSpacing(int v) { setParam(fParams.HorizontalSpacing, v); }
    void SetVerticalSpacing(int v) { setParam(fParams.VerticalSpacing, v); }
    void SetCaptionGap(int v) { setParam(fParams.CaptionGap, v); }
    bool AutoHeight() const { return fAutoHeight; }
    void SetAutoHeight(bool v);
    bool VerticalCenter() const { return fVerticalCenter; }
    void SetVerticalCenter(bool v);
    TFlowScrollBars ScrollBars() const { return fScrollBars; }
    void SetScrollBars(TFlowScrollBars v);
    QString NoImageText() const { return fNoImageText; }
    void SetNoImageText(const QString& v);
    QColor HoverBorderColor;
    int HoverBorderWidth = 2;
    QColor Color;

    // ---- focus and view ----
    int FocusedIndex() const { return fFocusedIndex; }
    void SetFocusedIndex(int v);
    void SelectItem(int index) { SetFocusedIndex(index); }
    int HotIndex() const { return fHot; }
    void EnsureItemVisible(int index, bool centre);
    bool GetVisibleRange(int& first, int& last);
    void InvalidateItem(int index);
    // The item under a client point, -1 for none.
    int ItemAtPoint(QPoint p);
    // An item's cell on screen (client coordinates).
    QRect ItemScreenRect(int index);
    // The layout in content coordinates (computed when stale).
    const workshop::TFlowLayout& Layout();
    int ScrollX() const { return fScrollX; }
    int ScrollY() const { return fScrollY; }
    int VerticalOffset();
    void UpdateScrollBars();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void setParam(int& field, int v);
    void layoutChanged();
    void DoViewportChanged();
    void clickItem(QMouseEvent* e, const TFlowItemClickEvent& event);
    void moveFocus(int index);
    int neighbourRow(int from, bool down);
    void drawItem(class QPainter& p, int index);

    std::vector<TFlowImageItem> fItems;
    workshop::TFlowLayoutParams fParams;
    workshop::TFlowLayout fLayout;
    bool fLayoutValid = false;
    bool fInScrollUpdate = false;
    bool fAutoHeight = false;
    bool fVerticalCenter = false;
    TFlowScrollBars fScrollBars = fsVertical;
    QString fNoImageText = QStringLiteral("No Image");
    int fFocusedIndex = -1;
    int fHot = -1;
    int fScrollX = 0, fScrollY = 0;
};
