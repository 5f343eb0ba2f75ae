/*
 * Edits list rows in place by laying one shared line editor over the current row. AddItem and the
 * F2 action both go through EditItem, which places and fills the editor; Enter, Escape and loss of
 * focus all end in LeaveEditor, which writes the text back. The current row must stay the same
 * between the two, because LeaveEditor looks it up again. One window is shared through
 * frmDateFormat until FreeDateFormatDialog deletes it.
 */
#include "editing/frmDateFormat.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QShowEvent>
#include <QToolBar>

namespace {

// A QPointer turns null if the window is destroyed elsewhere, so the next frmDateFormat call makes
// a new one.
QPointer<TfrmDateFormat> g_dateFormat;

} // namespace

TfrmDateFormat::TfrmDateFormat(QWidget* AOwner)
    : TListSelect(AOwner, QStringLiteral("DateFormats"), QStringLiteral("Format"))
{
    setObjectName(QStringLiteral("frmDateFormat"));
    setWindowTitle(QStringLiteral("Date Format"));
    actEdit = new QAction(QStringLiteral("&Edit"), this);
    actEdit->setToolTip(QStringLiteral("Edit this entry"));
    actEdit->setShortcut(Qt::Key_F2);
    actEdit->setShortcutContext(Qt::WindowShortcut);
    addAction(actEdit);
    ToolBar1->insertAction(actDelete, actEdit);
    connect(actEdit, &QAction::triggered, this, [this] { EditItem(); });
    // Enter and Escape belong to the line editor here.
    actSelect->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    actCancel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    actCancel->setToolTip(QStringLiteral("Remove date from this segment"));

    // The viewport is the parent because visualItemRect answers in viewport coordinates, which
    // EditItem passes on unchanged.
    Edit1 = new QLineEdit(List->viewport());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { LeaveEditor(); });
}

void TfrmDateFormat::showEvent(QShowEvent* e)
{
    // Blank rows are removed when the program shows the window, not when the window system does,
    // as after minimizing. Counting down keeps the remaining indexes valid, and takeItem hands
    // over ownership, hence the delete.
    if (!e->spontaneous())
        for (int i = List->count() - 1; i >= 0; --i)
            if (List->item(i)->text().isEmpty())
                delete List->takeItem(i);
    TListSelect::showEvent(e);
}

void TfrmDateFormat::AddItem()
{
    List->addItem(QString());
    List->setCurrentRow(List->count() - 1);
    EditItem();
}

void TfrmDateFormat::EditItem()
{
    if (List->count() == 0)
        return;
    if (List->currentRow() < 0 || !List->currentItem()->isSelected())
        List->setCurrentRow(0);
    QListWidgetItem* item = List->currentItem();
    List->scrollToItem(item);
    const QRect r = List->visualItemRect(item);
    // The editor is slightly taller than its row: a row at top 20 with height 16 gets an editor at
    // 19 with height 20.
    Edit1->setGeometry(r.left(), r.top() - 1, r.width(), r.height() + 4);
    Edit1->setText(item->text());
    Edit1->show();
    Edit1->setFocus();
}

void TfrmDateFormat::LeaveEditor()
{
    // Moving the focus to the list makes Edit1 emit editingFinished, which calls this method
    // again; fLeaving stops that inner call, and the hidden test ignores late signals.
    if (fLeaving || Edit1->isHidden())
        return;
    fLeaving = true;
    const QString text = Edit1->text();
    if (QListWidgetItem* item = List->currentItem()) {
        if (!text.isEmpty()) {
            if (item->text() != text) {
                item->setText(text);
                Modified = true;
            }
        } else if (List->currentRow() == List->count() - 1) {
            DeleteItem();
        }
    }
    List->setFocus();
    Edit1->hide();
    fLeaving = false;
}

bool TfrmDateFormat::eventFilter(QObject* o, QEvent* e)
{
    // Returning true consumes the key, so neither the line editor nor the window handles it as
    // well. Escape clears the text first, so LeaveEditor takes its empty-text path.
    if (o == Edit1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape) {
            Edit1->clear();
            LeaveEditor();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LeaveEditor();
            return true;
        }
    }
    return TListSelect::eventFilter(o, e);
}

TfrmDateFormat* frmDateFormat()
{
    if (!g_dateFormat)
        g_dateFormat = new TfrmDateFormat(nullptr);
    return g_dateFormat.data();
}

void FreeDateFormatDialog()
{
    delete g_dateFormat.data();
    g_dateFormat = nullptr;
}
