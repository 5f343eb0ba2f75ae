/*
 * Shows captioned pictures in cells that flow into rows, with scrolling, hover, a focused item and
 * clicks. Layout computes the cells on demand in content coordinates, after a change has cleared
 * fLayoutValid. ItemScreenRect turns these into viewport coordinates and ItemAtPoint goes the
 * other way, both through fScrollX, fScrollY and VerticalOffset. UpdateScrollBars decides which
 * bars show and brings the scroll fields in line with them. The owner learns of a new visible
 * range through OnViewportChanged, and of clicks through OnItemClick and OnItemDblClick.
 */
#include "workshop/FlowImageGallery.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

TFlowImageGallery::TFlowImageGallery(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    // Qt then no longer clears the viewport before a paint, so paintEvent has to fill all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    HoverBorderColor = palette().color(QPalette::Highlight);
    Color = palette().color(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(400, 250);
}

// ---- items ----------------------------------------------------------------

int TFlowImageGallery::AddItem(const QString& caption, const QImage* picture)
{
    TFlowImageItem item;
    item.Caption = caption;
    // Without a picture the item stays empty and drawItem shows the fNoImageText box; otherwise
    // the item holds its own deep copy.
    if (picture)
        item.Picture = picture->copy();
    fItems.push_back(std::move(item));
    layoutChanged();
    return Count() - 1;
}

void TFlowImageGallery::DeleteItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    fItems.erase(fItems.begin() + index);
    // Both indexes have to be in range before layoutChanged, which can call the owner. Deleting
    // the last of three items while it is focused moves the focus from 2 to 1; deleting the only
    // item gives -1.
    if (fFocusedIndex >= Count())
        fFocusedIndex = Count() - 1;
    if (fHot >= Count())
        fHot = -1;
    layoutChanged();
}

void TFlowImageGallery::Clear()
{
    fItems.clear();
    fFocusedIndex = -1;
    fHot = -1;
    layoutChanged();
}

void TFlowImageGallery::SetItemPicture(int index, const QImage& picture)
{
    if (index < 0 || index >= Count())
        return;
    fItems[size_t(index)].Picture = picture.copy();
    layoutChanged();
}

void TFlowImageGallery::SetItemCaption(int index, const QString& caption)
{
    if (index < 0 || index >= Count())
        return;
    fItems[size_t(index)].Caption = caption;
    layoutChanged();
}

// ---- properties -----------------------------------------------------------

void TFlowImageGallery::setParam(int& field, int v)
{
    if (field == v)
        return;
    field = v;
    layoutChanged();
}

void TFlowImageGallery::SetAutoHeight(bool v)
{
    if (fAutoHeight == v)
        return;
    fAutoHeight = v;
    layoutChanged();
}

void TFlowImageGallery::SetVerticalCenter(bool v)
{
    if (fVerticalCenter == v)
        return;
    fVerticalCenter = v;
    layoutChanged();
}

void TFlowImageGallery::SetScrollBars(TFlowScrollBars v)
{
    if (fScrollBars == v)
        return;
    fScrollBars = v;
    layoutChanged();
}

void TFlowImageGallery::SetNoImageText(const QString& v)
{
    if (fNoImageText == v)
        return;
    fNoImageText = v;
    viewport()->update();
}

void TFlowImageGallery::layoutChanged()
{
    // Cleared first, because UpdateScrollBars asks for the layout and has to get a new one.
    fLayoutValid = false;
    viewport()->update();
    UpdateScrollBars();
}

void TFlowImageGallery::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    // The caption height comes from the font. The scroll bars follow at the end of the next paint.
    if (e->type() == QEvent::FontChange) {
        fLayoutValid = false;
        viewport()->update();
    }
}

void TFlowImageGallery::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The cells flow over the viewport's width. A bar shown or hidden by UpdateScrollBars also
    // leads here, and the second Layout call there depends on this flag being cleared.
    fLayoutValid = false;
    UpdateScrollBars();
    DoViewportChanged();
}

// ---- layout ---------------------------------------------------------------

const workshop::TFlowLayout& TFlowImageGallery::Layout()
{
    if (!fLayoutValid) {
        fParams.CaptionHeight = fontMetrics().height() + 2;
        fLayout = workshop::FlowLayoutCells(fParams, Count(), viewport()->width());
        // Set before DoViewportChanged, which asks for the layout again through GetVisibleRange
        // and would otherwise recurse without end.
        fLayoutValid = true;
        DoViewportChanged();
    }
    return fLayout;
}

int TFlowImageGallery::VerticalOffset()
{
    const int contentH = Layout().ContentHeight;
    const int clientH = viewport()->height();
    if (fAutoHeight || !fVerticalCenter || contentH > clientH)
        return 0;
    // Content of 150 in a client of 250 starts at 50. Content taller than the client starts at 0,
    // so centring never adds to vertical scrolling.
    return (clientH - contentH) / 2;
}

QRect TFlowImageGallery::ItemScreenRect(int index)
{
    const workshop::TFlowLayout& l = Layout();
    if (index < 0 || index >= int(l.Cells.size()))
        return QRect();
    return l.Cells[size_t(index)].translated(-fScrollX, VerticalOffset() - fScrollY);
}

void TFlowImageGallery::UpdateScrollBars()
{
    // Changing policies, ranges and values below sends resize and scroll events that lead back
    // here.
    if (fInScrollUpdate)
        return;
    fInScrollUpdate = true;
    const workshop::TFlowLayout& l = Layout();
    const QSize client = viewport()->size();
    const bool needV = fScrollBars != fsNone && !fAutoHeight && client.height() < l.ContentHeight;
    const bool needH = fScrollBars == fsBoth && client.width() < l.ContentWidth;
    setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Showing a bar narrows the client: lay out again for the new width.
    const workshop::TFlowLayout& l2 = Layout();
    const QSize c2 = viewport()->size();
    // Gives a shown bar its range and writes the value it accepted back to offset; a hidden bar
    // resets offset to 0. Content of 600 in a client of 250 gives a range of 0 to 350, and an
    // offset of 400 becomes 350. The page step is then 242, which keeps 8 pixels of the old page
    // in view.
    auto setBar = [](QScrollBar* bar, bool shown, int content, int clientSize, int line, int& offset) {
        if (!shown) {
            bar->setRange(0, 0);
            offset = 0;
            return;
        }
        bar->setRange(0, std::max(0, content - clientSize));
        bar->setPageStep(clientSize < 9 ? 1 : clientSize - 8);
        bar->setSingleStep(line);
        bar->setValue(std::clamp(offset, 0, std::max(0, content - clientSize)));
        offset = bar->value();
    };
    setBar(verticalScrollBar(), needV, l2.ContentHeight, c2.height(),
           std::max(8, (fParams.ItemHeight + fParams.VerticalSpacing) / 3), fScrollY);
    setBar(horizontalScrollBar(), needH, l2.ContentWidth, c2.width(), fParams.ItemWidth + fParams.HorizontalSpacing,
           fScrollX);
    fInScrollUpdate = false;
    // Makes up for the scroll events held back above. paintEvent ends with this method too, so a
    // handler has to expect the same range again.
    if (needV || needH)
        DoViewportChanged();
}

void TFlowImageGallery::scrollContentsBy(int, int)
{
    fScrollX = horizontalScrollBar()->value();
    fScrollY = verticalScrollBar()->value();
    viewport()->update();
    if (!fInScrollUpdate)
        DoViewportChanged();
}

void TFlowImageGallery::wheelEvent(QWheelEvent* e)
{
    // Accepted even when nothing scrolls, so the wheel does not move a scrolling parent instead.
    e->accept();
    const int delta = e->angleDelta().y();
    if (fScrollBars == fsNone || fAutoHeight || Layout().ContentHeight <= viewport()->height() || delta == 0)
        return;
    // One step per notch, whatever the size of the delta.
    const int step = std::max(24, (fParams.ItemHeight + fParams.VerticalSpacing) / 2);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::clamp(bar->value() - (delta > 0 ? step : -step), 0, bar->maximum()));
}

void TFlowImageGallery::EnsureItemVisible(int index, bool centre)
{
    if (index < 0 || index >= Count())
        return;
    // The bar's range has to be current, as setValue below limits the target to it.
    UpdateScrollBars();
    const workshop::TFlowLayout& l = Layout();
    const int clientH = viewport()->height();
    if (fAutoHeight || fScrollBars == fsNone || l.ContentHeight <= clientH) {
        viewport()->update();
        return;
    }
    const QRect r = l.Cells[size_t(index)];
    // An item wholly in view stays put unless centre is set; otherwise the move is as small as
    // possible. With top 500, height 120, client 250 and scroll 0, the target is 620 - 250 = 370,
    // or 500 - 65 = 435 when centred.
    int target = fScrollY;
    if (centre)
        target = r.top() - (clientH - r.height()) / 2;
    else if (r.top() < fScrollY)
        target = r.top();
    else if (r.top() + r.height() > fScrollY + clientH)
        target = r.top() + r.height() - clientH;
    target = std::clamp(target, 0, std::max(0, l.ContentHeight - clientH));
    if (target != fScrollY) {
        // A move asked for by the owner raises no viewport event.
        fInScrollUpdate = true;
        verticalScrollBar()->setValue(target);
        fScrollY = verticalScrollBar()->value();
        fInScrollUpdate = false;
    }
    viewport()->update();
}

bool TFlowImageGallery::GetVisibleRange(int& first, int& last)
{
    const workshop::TFlowLayout& l = Layout();
    const QRect view(fScrollX, fScrollY - VerticalOffset(), viewport()->width(), viewport()->height());
    return workshop::FlowVisibleRange(l.Cells, view, first, last);
}

void TFlowImageGallery::DoViewportChanged()
{
    int first = -1, last = -1;
    if (OnViewportChanged && GetVisibleRange(first, last))
        OnViewportChanged(this, first, last);
}

void TFlowImageGallery::InvalidateItem(int index)
{
    // Index -1, as when nothing was focused or hot before, repaints the whole viewport. So does an
    // outdated layout, whose cell places no longer hold.
    if (index < 0 || index >= Count() || !fLayoutValid)
        viewport()->update();
    else
        viewport()->update(ItemScreenRect(index));
}

int TFlowImageGallery::ItemAtPoint(QPoint p)
{
    const workshop::TFlowLayout& l = Layout();
    const QPoint c(p.x() + fScrollX, p.y() + fScrollY - VerticalOffset());
    // The whole cell counts, with its padding and caption; a point outside the cells gives -1.
    for (int i = 0; i < int(l.Cells.size()); ++i)
        if (l.Cells[size_t(i)].contains(c))
            return i;
    return -1;
}

void TFlowImageGallery::SetFocusedIndex(int v)
{
    if (v < -1 || v >= Count() || v == fFocusedIndex)
        return;
    const int old = fFocusedIndex;
    fFocusedIndex = v;
    InvalidateItem(old);
    InvalidateItem(v);
}

// ---- painting -------------------------------------------------------------

void TFlowImageGallery::drawItem(QPainter& p, int index)
{
    const TFlowImageItem& item = fItems[size_t(index)];
    const QRect cell = ItemScreenRect(index);
    const int pad = fParams.ItemPadding;
    const QRect box(cell.left() + pad, cell.top() + pad, fParams.ItemWidth, fParams.ItemHeight);
    if (item.Picture.isNull() || item.Picture.width() <= 0 || item.Picture.height() <= 0) {
        p.fillRect(box, palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, fNoImageText);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(workshop::FitPictureRect(box, item.Picture.size()), item.Picture);
    }
    // bottom() is the last row inside a rectangle, hence the + 1. In a cell of height 150 at top
    // 0, with padding 5, picture height 100 and gap 4, the box ends at row 104, and the caption
    // starts at 109 and is 150 - 5 - 109 = 36 high.
    const QRect caption(cell.left() + pad, box.bottom() + 1 + fParams.CaptionGap, cell.width() - 2 * pad,
                        cell.bottom() + 1 - pad - (box.bottom() + 1 + fParams.CaptionGap));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item.Caption);
    if (index == fHot && HoverBorderWidth > 0) {
        QPen pen(HoverBorderColor, HoverBorderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Keeps the border inside the cell with one pixel free around it. Qt puts the extra pixel
        // of an odd pen to the right and below, so those edges move in one more: width 2 insets
        // every side by 2, width 3 insets left and top by 2, right and bottom by 3.
        const int half = HoverBorderWidth / 2;
        p.drawRect(cell.adjusted(1 + half, 1 + half, -1 - half - (HoverBorderWidth % 2 ? 1 : 0),
                                 -1 - half - (HoverBorderWidth % 2 ? 1 : 0)));
    }
}

void TFlowImageGallery::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Color);
    Layout();
    const QRect client = viewport()->rect();
    for (int i = 0; i < Count(); ++i)
        if (ItemScreenRect(i).intersects(client))
            drawItem(p, i);
    // Drawn after the items, so no neighbouring cell paints over it.
    if (fFocusedIndex >= 0 && fFocusedIndex < Count()) {
        // The focus frame shows also while the control has no focus.
        QPen pen(palette().color(QPalette::Dark), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(ItemScreenRect(fFocusedIndex).adjusted(2, 2, -2, -2));
    }
    // The painter has to be closed first, as showing or hiding a bar resizes the viewport.
    p.end();
    UpdateScrollBars();
}

// ---- mouse ----------------------------------------------------------------

bool TFlowImageGallery::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Leave && fHot >= 0) {
        const int old = fHot;
        fHot = -1;
        InvalidateItem(old);
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TFlowImageGallery::leaveEvent(QEvent* e)
{
    QAbstractScrollArea::leaveEvent(e);
}

void TFlowImageGallery::mouseMoveEvent(QMouseEvent* e)
{
    const int hot = ItemAtPoint(e->position().toPoint());
    if (hot == fHot)
        return;
    const int old = fHot;
    fHot = hot;
    InvalidateItem(old);
    InvalidateItem(hot);
}

void TFlowImageGallery::mouseReleaseEvent(QMouseEvent* e) { clickItem(e, OnItemClick); }

// Qt sends a release after the double click as well, so a full double click raises OnItemClick,
// OnItemDblClick and OnItemClick again.
void TFlowImageGallery::mouseDoubleClickEvent(QMouseEvent* e) { clickItem(e, OnItemDblClick); }

void TFlowImageGallery::clickItem(QMouseEvent* e, const TFlowItemClickEvent& event)
{
    // Only the left button, only over an item.
    if (e->button() != Qt::LeftButton)
        return;
    // For a click this is the place of the release, wherever the button went down.
    const QPoint pos = e->position().toPoint();
    const int i = ItemAtPoint(pos);
    if (i < 0)
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    SelectItem(i);
    if (event)
        event(this, i, fItems[size_t(i)], e->modifiers(), pos.x(), pos.y());
}

// ---- keyboard and focus ---------------------------------------------------

int TFlowImageGallery::neighbourRow(int from, bool down)
{
    const std::vector<QRect>& cells = Layout().Cells;
    const QRect f = cells[size_t(from)];
    // The nearest row top beyond the focused item's, in the asked direction.
    int rowTop = 0;
    bool found = false;
    for (const QRect& r : cells) {
        const bool beyond = down ? r.top() > f.top() : r.top() < f.top();
        if (beyond && (!found || (down ? r.top() < rowTop : r.top() > rowTop))) {
            rowTop = r.top();
            found = true;
        }
    }
    if (!found)
        return from;
    const int cx = f.left() + f.width() / 2;
    // Here from means "nothing found yet", which works because its own row is not the one
    // searched. With centres 50, 160 and 270 in that row and cx 160, the distances are 110, 0 and
    // 110, so the middle cell wins; on a tie the lower index does.
    int best = from, bestDist = 0;
    for (int i = 0; i < int(cells.size()); ++i) {
        const QRect& r = cells[size_t(i)];
        if (r.top() != rowTop)
            continue;
        const int d = std::abs(r.left() + r.width() / 2 - cx);
        if (best == from || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

void TFlowImageGallery::moveFocus(int index)
{
    if (index == fFocusedIndex)
        return;
    SetFocusedIndex(index);
    const QRect r = ItemScreenRect(index);
    // Moves the bar one single step, about a third of a row, towards an item that sticks out of
    // the view.
    if (r.top() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (r.top() + r.height() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TFlowImageGallery::keyPressEvent(QKeyEvent* e)
{
    if (Count() == 0) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    Layout();
    // The first key starts from item 0, so Right then goes to item 1. It also makes f a valid
    // index for the cases below.
    if (fFocusedIndex < 0)
        SetFocusedIndex(0);
    const int f = fFocusedIndex;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (OnItemClick) {
            const QPoint c = ItemScreenRect(f).center();
            OnItemClick(this, f, fItems[size_t(f)], e->modifiers(), c.x(), c.y());
        }
        // Ignored even after a click was raised, so the key goes on to the parent, such as a
        // dialog with a default button.
        e->ignore();
        return;
    case Qt::Key_PageUp:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        moveFocus(0);
        break;
    case Qt::Key_End:
        moveFocus(Count() - 1);
        break;
    case Qt::Key_Left:
        // Left and Right follow the index order and so cross row ends; they stop at the first and
        // last item.
        moveFocus(std::max(0, f - 1));
        break;
    case Qt::Key_Right:
        moveFocus(std::min(Count() - 1, f + 1));
        break;
    case Qt::Key_Up:
        // Without a row in that direction neighbourRow returns f, and moveFocus then does nothing.
        moveFocus(neighbourRow(f, false));
        break;
    case Qt::Key_Down:
        moveFocus(neighbourRow(f, true));
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TFlowImageGallery::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    Layout();
    // Entering the control with no focused item picks item 0, so the keys have a place to start
    // from.
    if (fFocusedIndex < 0 && Count() > 0)
        SetFocusedIndex(0);
    InvalidateItem(fFocusedIndex);
}

void TFlowImageGallery::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    InvalidateItem(fFocusedIndex);
}
