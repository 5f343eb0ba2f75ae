/*
 * Paints the CSV import grid and runs its in-place editing, check boxes and fixed-cell clicks. The
 * delegate asks the owner's callbacks for style and check state while painting, so the grid keeps
 * no copy of either. One line editor, a child of the viewport, serves the whole edit column;
 * m_editRow holds its row and is -1 while no edit is open. StartEdit opens an edit and EndEdit
 * commits it: the cell is written first, then OnEditDone reports it. Scrolling and resizing move
 * the open editor along with its cell.
 */
#include "import/ui/CSVImportGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

class TCSVGridDelegate : public QStyledItemDelegate {
public:
    explicit TCSVGridDelegate(TCSVImportGrid* g) : QStyledItemDelegate(g), m_grid(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const int col = index.column(), row = index.row();
        const bool fixed = row < m_grid->FixedRows() || col < m_grid->FixedCols();
        TCSVCellStyle st;
        // The style starts with invalid colours, so whatever the callback leaves unset falls back
        // to the palette. Fixed cells are asked about too.
        if (m_grid->OnCellStyle) m_grid->OnCellStyle(col, row, st);
        // Fixed cells never show as selected. For other cells the selection colours win over those
        // from the callback.
        const bool selected = (o.state & QStyle::State_Selected) && !fixed;
        QColor bg = st.Background;
        if (!bg.isValid()) bg = fixed ? o.palette.button().color() : o.palette.base().color();
        if (selected) bg = o.palette.highlight().color();
        p->fillRect(o.rect, bg);
        if (fixed) {
            p->setPen(o.palette.mid().color());
            p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
            p->drawLine(o.rect.topRight(), o.rect.bottomRight());
        }
        if (col == m_grid->CheckCol && row >= m_grid->FixedRows()) {
            QStyleOptionButton b;
            const int s = 15;
            // Half of 15 is 7 in integers, so the box reaches 7 pixels to each side of the centre
            // pixel.
            b.rect = QRect(o.rect.center().x() - s / 2, o.rect.center().y() - s / 2, s, s);
            b.state = QStyle::State_Enabled |
                      (m_grid->IsChecked && m_grid->IsChecked(row) ? QStyle::State_On : QStyle::State_Off);
            if ((o.state & QStyle::State_HasFocus)) b.state |= QStyle::State_HasFocus;
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, m_grid);
            // The text and the dotted focus frame are skipped here, which is why the focus state
            // was handed to the indicator.
            return;
        }
        // The view paints its cells with one painter, so the bold font and the clip must not leak
        // into the next cell.
        p->save();
        QFont f = o.font;
        f.setBold(st.Bold);
        p->setFont(f);
        QColor fg = st.Text.isValid() ? st.Text : o.palette.text().color();
        if (selected) fg = o.palette.highlightedText().color();
        p->setPen(fg);
        p->setClipRect(o.rect);
        p->drawText(o.rect.adjusted(3, 0, -3, 0), int(o.displayAlignment) | Qt::TextSingleLine, o.text);
        p->restore();
        if ((o.state & QStyle::State_HasFocus) && !fixed) {
            p->save();
            p->setPen(QPen(o.palette.highlight().color().darker(140), 1, Qt::DotLine));
            // A one pixel pen draws a rectangle one pixel wider and higher than its size; without
            // the -1 the frame would run into the neighbouring cells.
            p->drawRect(o.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }

private:
    TCSVImportGrid* m_grid;
};

} // namespace

TCSVImportGrid::TCSVImportGrid(QWidget* parent)
    : plat::StringGrid(parent), m_editor(new QLineEdit(viewport())), m_find(new QToolButton(m_editor))
{
    setItemDelegate(new TCSVGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_editor->hide();
    m_editor->installEventFilter(this);
    m_editor->setFrame(false);
    m_find->setAutoRaise(true);
    m_find->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_find->setCursor(Qt::ArrowCursor);
    // A click must not take the focus from the editor, or the FocusOut would reach the event
    // filter in the middle of an edit.
    m_find->setFocusPolicy(Qt::NoFocus);
    m_find->hide();
    QObject::connect(m_find, &QToolButton::clicked, this, [this] {
        if (!OnFindClick || m_editRow < 0) return;
        const QString code = OnFindClick(m_editRow);
        // An empty code means nothing was chosen: the text stays and nothing is committed here.
        if (code.isEmpty()) return;
        m_editor->setText(code);
        EndEdit();
    });
    QObject::connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.row() < FixedRows() || i.column() < FixedCols()) {
            if (OnFixedCellClick) OnFixedCellClick(i.column(), i.row());
        }
    });
    QObject::connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == EditCol && i.row() >= FixedRows()) StartEdit(i.row(), Cell(EditCol, i.row()));
    });
}

bool TCSVImportGrid::Editing() const { return m_editRow >= 0; }

void TCSVImportGrid::placeEditor()
{
    // Scrolling and resizing call this whether or not an edit is open.
    if (m_editRow < 0) return;
    const QRect r = visualRect(IndexOf(EditCol, m_editRow));
    m_editor->setGeometry(r);
    // The button takes the right 24 pixels, and an equal text margin keeps long text from running
    // under it. In a cell 100 wide it starts at 76. Without OnFindClick both widths are 0.
    const int bw = OnFindClick ? 24 : 0;
    m_find->setVisible(bw > 0);
    m_find->setGeometry(r.width() - bw, 0, bw, r.height());
    m_editor->setTextMargins(2, 0, bw, 0);
}

void TCSVImportGrid::StartEdit(int row, const QString& initial, bool selectAll)
{
    if (EditCol < 0 || row < FixedRows() || row >= RowCount()) return;
    // There is only one editor, so an edit still open on another row is committed before its text
    // is replaced.
    if (Editing()) EndEdit();
    // Set before placeEditor, which reads the row to find the cell.
    m_editRow = row;
    setCurrentIndex(IndexOf(EditCol, row));
    m_editor->setText(initial);
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    // With a typed first character the cursor goes behind it, so that the next key appends instead
    // of replacing it.
    if (selectAll) m_editor->selectAll();
    else m_editor->end(false);
}

void TCSVImportGrid::EndEdit()
{
    if (!Editing() || m_committing) return;
    m_committing = true;
    const int row = m_editRow;
    const QString text = m_editor->text().trimmed();
    // Cleared before hiding, since the editor loses the focus then and the FocusOut must not
    // commit again. m_committing stays set through OnEditDone, so a focus loss during the callback
    // commits nothing either.
    m_editRow = -1;
    m_editor->hide();
    SetCell(EditCol, row, text);
    setFocus();
    if (OnEditDone) OnEditDone(EditCol, row, text);
    m_committing = false;
}

void TCSVImportGrid::cancelEdit()
{
    // With the row cleared first, the FocusOut from hiding finds no edit and the text is dropped.
    m_editRow = -1;
    m_editor->hide();
    setFocus();
}

bool TCSVImportGrid::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_editor) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab) {
                EndEdit();
                // Swallowed, so that Tab does not also move the focus on from the grid.
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                cancelEdit();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && Editing() && !m_committing) {
            // A click on the find button keeps the edit open.
            if (QApplication::focusWidget() != m_find) EndEdit();
        }
    }
    return plat::StringGrid::eventFilter(o, e);
}

void TCSVImportGrid::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() >= FixedRows()) {
        if (cur.column() == CheckCol && e->key() == Qt::Key_Space) {
            if (OnCheckClick) OnCheckClick(cur.row());
            // The grid does not flip the state itself: the callback does, and the repaint asks
            // IsChecked again.
            viewport()->update();
            return;
        }
        if (cur.column() == EditCol) {
            if (e->key() == Qt::Key_F2 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                StartEdit(cur.row(), Cell(EditCol, cur.row()), false);
                return;
            }
            const QString t = e->text();
            // Typing replaces the cell's text: "7" typed on "12" opens the editor with "7", and
            // Escape still leaves "12". Ctrl and Alt combinations go on to the base grid.
            if (!t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                StartEdit(cur.row(), t, false);
                return;
            }
        }
    }
    plat::StringGrid::keyPressEvent(e);
}

void TCSVImportGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // The open edit is committed before OnCheckClick or the base grid acts on the press.
    if (Editing()) EndEdit();
    if (i.isValid() && i.column() == CheckCol && i.row() >= FixedRows() && e->button() == Qt::LeftButton) {
        setCurrentIndex(i);
        if (OnCheckClick) OnCheckClick(i.row());
        viewport()->update();
        return;
    }
    plat::StringGrid::mousePressEvent(e);
}

void TCSVImportGrid::scrollContentsBy(int dx, int dy)
{
    plat::StringGrid::scrollContentsBy(dx, dy);
    // After the base call, because only then does the cell's rectangle show the new scroll
    // position.
    placeEditor();
}

void TCSVImportGrid::Stretch()
{
    if (StretchCol < 0 || StretchCol >= ColCount()) return;
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != StretchCol) others += ColWidth(c);
    // Never narrower than 60: with a client width of 500, others of 380 leave 119, while others of
    // 460 would leave 39 and give 60.
    SetColWidth(StretchCol, std::max(60, ClientWidth() - others - 1));
}

void TCSVImportGrid::resizeEvent(QResizeEvent* e)
{
    plat::StringGrid::resizeEvent(e);
    Stretch();
    // Placed after Stretch, which may have changed the width or position of the edited cell.
    placeEditor();
}
