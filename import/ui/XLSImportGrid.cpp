/*
 * Turns mouse, keyboard and wheel input on the worksheet grid into callbacks that speak of columns
 * and rows, and runs its editor and zoom. A press commits any open edit, moves the current cell,
 * calls OnMouseDown and may open the editor; the release compares its cell with the pressed one to
 * detect clicks on fixed cells. m_curCol and m_curRow mirror the view's current index, so that
 * moves made by SetCurrentCell are told apart from those made by the view. An edit is open while
 * m_editCol is not negative.
 */
#include "import/ui/XLSImportGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

class DrawByOwner : public QStyledItemDelegate {
public:
    explicit DrawByOwner(TXLSImportGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_grid->OnDrawCell)
            return QStyledItemDelegate::paint(p, option, index);
        // Not clipped: a marked cell's sequence badge reaches into the cells
        // above and left of it, which the view has painted already.
        p->save();
        m_grid->OnDrawCell(*p, option.rect, index.column(), index.row());
        p->restore();
    }

private:
    TXLSImportGrid* m_grid;
};

} // namespace

TXLSImportGrid::TXLSImportGrid(QWidget* parent) : plat::StringGrid(parent)
{
    setItemDelegate(new DrawByOwner(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    // Qt's own item editors stay off; StartEdit shows m_editor instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);
    setShowGrid(true);
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    SetDefaultRowHeight(m_designRowHeight);
}

bool TXLSImportGrid::MouseToCell(const QPoint& pos, int& col, int& row) const
{
    const QModelIndex i = indexAt(pos);
    // The outputs are left untouched on failure; mouseReleaseEvent relies on this to keep its -1
    // values.
    if (!i.isValid())
        return false;
    col = i.column();
    row = i.row();
    return true;
}

QRect TXLSImportGrid::CellRect(int col, int row) const
{
    return visualRect(model()->index(row, col));
}

void TXLSImportGrid::SetCurrentCell(int col, int row)
{
    // Stored before the index changes, so currentChanged sees no move and OnCurrentCellMoved stays
    // silent for moves made by code.
    m_curCol = col;
    m_curRow = row;
    const QModelIndex i = model()->index(row, col);
    if (i.isValid() && currentIndex() != i)
        setCurrentIndex(i);
}

void TXLSImportGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    plat::StringGrid::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // With one fixed row and column, a move to column 0, row 5 is sent back to column 1, row 5.
    // setCurrentIndex enters this method again for that cell, and the inner call records and
    // reports it. The test against current stops the recursion when there is no better cell.
    if (IsFixed(current.column(), current.row())) {
        // Keyboard moves stop at the data cells.
        const QModelIndex back = model()->index(std::max(current.row(), FixedRows()), std::max(current.column(), FixedCols()));
        if (back.isValid() && back != current)
            setCurrentIndex(back);
        return;
    }
    const bool moved = current.column() != m_curCol || current.row() != m_curRow;
    m_curCol = current.column();
    m_curRow = current.row();
    if (moved && OnCurrentCellMoved)
        OnCurrentCellMoved(m_curCol, m_curRow);
}

int TXLSImportGrid::FirstVisibleCol() const
{
    const int c = columnAt(0);
    return c < 0 ? 0 : c;
}

int TXLSImportGrid::FirstVisibleRow() const
{
    const int r = rowAt(0);
    return r < 0 ? 0 : r;
}

int TXLSImportGrid::LastVisibleCol() const
{
    const int w = viewport()->width();
    int c = columnAt(w - 1);
    // No column under the right edge means the columns end before it, so the last one is visible.
    if (c < 0)
        return ColCount() - 1;
    // A column cut off by the edge does not count: at 250 with width 80 it ends at 330, past a
    // viewport of 300, so the one before is returned. The first visible column is kept even when
    // it is cut off.
    if (columnViewportPosition(c) + columnWidth(c) > w && c > FirstVisibleCol())
        --c;
    return c;
}

int TXLSImportGrid::LastVisibleRow() const
{
    const int h = viewport()->height();
    int r = rowAt(h - 1);
    if (r < 0)
        return RowCount() - 1;
    if (rowViewportPosition(r) + rowHeight(r) > h && r > FirstVisibleRow())
        --r;
    return r;
}

void TXLSImportGrid::SetFirstVisibleCol(int col)
{
    // With column 0 at 40 pixels wide and the wanted column at 360, the bar is set to 320. A
    // column outside the grid is ignored.
    if (col >= 0 && col < ColCount())
        horizontalScrollBar()->setValue(col == 0 ? 0 : horizontalHeader()->sectionPosition(col) - columnWidth(0));
}

void TXLSImportGrid::SetFirstVisibleRow(int row)
{
    if (row >= 0 && row < RowCount())
        verticalScrollBar()->setValue(row == 0 ? 0 : verticalHeader()->sectionPosition(row) - rowHeight(0));
}

void TXLSImportGrid::Zoom(int delta)
{
    // Rows never get lower than 4 pixels by zooming: at a design height of 22 the zoom stops at
    // -18. A request that changes nothing returns without calling OnZoom.
    const int z = std::max(m_zoom + delta, 4 - m_designRowHeight);
    if (z == m_zoom)
        return;
    m_zoom = z;
    BeginUpdate();
    // The default height alone is not relied on: the loop also sets every existing row.
    SetDefaultRowHeight(m_designRowHeight + m_zoom);
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeight(r, m_designRowHeight + m_zoom);
    EndUpdate();
    if (OnZoom)
        OnZoom();
}

void TXLSImportGrid::SetAllowEditing(bool v)
{
    m_allowEditing = v;
    // Switching editing off keeps the text typed so far.
    if (!v && IsEditing())
        CommitEdit();
}

void TXLSImportGrid::StartEdit(int col, int row)
{
    // Comes before the range check, so an open edit ends even when the new cell is refused.
    if (IsEditing())
        CommitEdit();
    if (IsFixed(col, row) || col >= ColCount() || row >= RowCount())
        return;
    SetCurrentCell(col, row);
    m_editCol = col;
    m_editRow = row;
    m_editor->setFont(font());
    m_editor->setGeometry(CellRect(col, row));
    m_editor->setText(Cell(col, row));
    m_editor->show();
    m_editor->setFocus();
}

void TXLSImportGrid::CommitEdit()
{
    if (!IsEditing())
        return;
    const int col = m_editCol, row = m_editRow;
    // Cleared before hiding: the FocusOut that follows must find no edit, or the cell would be
    // committed twice. The text is still in the hidden editor when it is read below.
    m_editCol = m_editRow = -1;
    m_editor->hide();
    SetCell(col, row, m_editor->text());
    setFocus();
    if (OnEditCellDone)
        OnEditCellDone(col, row);
}

void TXLSImportGrid::CancelEdit()
{
    // Cleared first for the same reason, but here a late FocusOut would save the text that was to
    // be dropped.
    m_editCol = m_editRow = -1;
    m_editor->hide();
    setFocus();
}

void TXLSImportGrid::InvalidateCell(int col, int row)
{
    viewport()->update(CellRect(col, row));
}

bool TXLSImportGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && IsEditing()) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                CommitEdit();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                CancelEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !m_editor->isHidden()) {
            CommitEdit();
        }
    }
    return plat::StringGrid::eventFilter(watched, event);
}

void TXLSImportGrid::mousePressEvent(QMouseEvent* e)
{
    int col, row;
    if (!MouseToCell(e->position().toPoint(), col, row)) {
        // Forgets the pressed cell, so a later release on a fixed cell is not taken for a click.
        m_pressCol = m_pressRow = -1;
        return;
    }
    // Committed before OnMouseDown, so the callback already finds the new text in the cell.
    if (IsEditing())
        CommitEdit();
    m_pressCol = col;
    m_pressRow = row;
    m_pressButton = e->button();
    // The base handler is not called for presses, so the focus is taken here.
    setFocus();
    // A right click leaves the current cell where it is.
    if (e->button() != Qt::RightButton && !IsFixed(col, row))
        SetCurrentCell(col, row);
    if (OnMouseDown)
        OnMouseDown(e->button(), e->modifiers(), col, row);
    if (m_allowEditing && e->button() == Qt::LeftButton && !IsFixed(col, row))
        StartEdit(col, row);
}

void TXLSImportGrid::mouseMoveEvent(QMouseEvent* e)
{
    int col, row;
    if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        return;
    if (MouseToCell(e->position().toPoint(), col, row) && OnMouseMove)
        OnMouseMove(col, row);
}

void TXLSImportGrid::mouseReleaseEvent(QMouseEvent* e)
{
    int col = -1, row = -1;
    MouseToCell(e->position().toPoint(), col, row);
    // A click needs press and release on the same fixed cell: pressed on column 2 and released on
    // 3, only OnMouseUp is called, with column 3. On a real click OnFixedCellClick comes first.
    if (e->button() == Qt::LeftButton && col >= 0 && col == m_pressCol && row == m_pressRow && IsFixed(col, row)
        && OnFixedCellClick)
        OnFixedCellClick(col, row);
    m_pressCol = m_pressRow = -1;
    if (OnMouseUp)
        OnMouseUp(e->button(), col, row);
}

void TXLSImportGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends this event in place of the second press; passing it on makes two fast clicks count
    // as two presses.
    mousePressEvent(e);
}

void TXLSImportGrid::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // One notch of a common wheel is 120, so 240 zooms by two pixels and 60 by none. The event
        // is accepted either way, so the grid does not scroll while Ctrl is held.
        const int steps = e->angleDelta().y() / 120;
        if (steps != 0)
            Zoom(steps);
        e->accept();
        return;
    }
    plat::StringGrid::wheelEvent(e);
}

void TXLSImportGrid::paintEvent(QPaintEvent* e)
{
    // The cells are painted first, so the overlay lies on top of them.
    plat::StringGrid::paintEvent(e);
    if (OnPaintOverlay) {
        QPainter p(viewport());
        OnPaintOverlay(p);
    }
}
