/*
 * Edits the two corner cells of a cell range in four line edits. SetRange keeps the caller's
 * pointer and copies the corners into the fields; Range writes the fields back and returns that
 * same pointer, so what was typed reaches the range only when Range is called. An event filter on
 * the first three fields passes a key that belongs to the next field on to it.
 */
#include "import/ui/frameXLSRangeEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

QLineEdit* colEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(3);
    e->setPlaceholderText(QStringLiteral("Col"));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]*")), e));
    e->setFixedWidth(48);
    // The signal textEdited comes from typing only, so the setText below does not call this
    // handler again. The cursor is put back because setText moves it to the end, which would
    // disturb typing in the middle.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
    return e;
}

QLineEdit* rowEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setPlaceholderText(QStringLiteral("Row"));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setFixedWidth(64);
    return e;
}

} // namespace

TframeXLSRangeEdit::TframeXLSRangeEdit(QWidget* parent) : QFrame(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    edtFromCol = colEdit(this);
    edtFromRow = rowEdit(this);
    edtToCol = colEdit(this);
    edtToRow = rowEdit(this);
    l->addWidget(new QLabel(QStringLiteral("From"), this));
    l->addWidget(edtFromCol);
    l->addWidget(new QLabel(QStringLiteral(","), this));
    l->addWidget(edtFromRow);
    l->addWidget(new QLabel(QStringLiteral("to"), this));
    l->addWidget(edtToCol);
    l->addWidget(new QLabel(QStringLiteral(","), this));
    l->addWidget(edtToRow);
    l->addStretch();
    // edtToRow is the last field and has none to move on to, so it needs no filter.
    for (QLineEdit* e : {edtFromCol, edtFromRow, edtToCol})
        e->installEventFilter(this);
}

bool TframeXLSRangeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const QString t = static_cast<QKeyEvent*>(event)->text();
    if (t.size() != 1)
        return false;
    const QChar ch = t.at(0);
    const bool digit = ch >= u'0' && ch <= u'9';
    const bool upper = ch >= u'A' && ch <= u'Z';
    QLineEdit* next = nullptr;
    if (watched == edtFromCol && digit)
        next = edtFromRow;
    else if (watched == edtFromRow && upper)
        next = edtToCol;
    else if (watched == edtToCol && digit)
        next = edtToRow;
    if (!next)
        return false;
    // The key replaces what the next field held and is then swallowed; passed on, it would also
    // reach the old field. With A, 1, 2 the 1 lands in the row field with the cursor behind it,
    // and the 2 follows there to make 12.
    next->setText(QString(ch));
    next->setFocus();
    next->setCursorPosition(1);
    return true;
}

TCellRange* TframeXLSRangeEdit::Range()
{
    // Nothing is checked here: an empty row field is written as 0, so ask IsValid first.
    if (fRange) {
        fRange->CellFrom.SetColChars(edtFromCol->text());
        fRange->CellFrom.SetRow(edtFromRow->text().toInt());
        fRange->CellTo.SetColChars(edtToCol->text());
        fRange->CellTo.SetRow(edtToRow->text().toInt());
    }
    return fRange;
}

void TframeXLSRangeEdit::SetRange(TCellRange* aRange)
{
    fRange = aRange;
    // Without a range the fields keep their text, and Range returns null.
    if (!aRange)
        return;
    edtFromCol->setText(aRange->CellFrom.ColChars());
    edtFromRow->setText(QString::number(aRange->CellFrom.Row()));
    edtToCol->setText(aRange->CellTo.ColChars());
    edtToRow->setText(QString::number(aRange->CellTo.Row()));
}

bool TframeXLSRangeEdit::IsValid() const
{
    return !edtFromCol->text().isEmpty() && !edtFromRow->text().isEmpty() && !edtToCol->text().isEmpty()
        && !edtToRow->text().isEmpty();
}

void TframeXLSRangeEdit::InitFocus()
{
    edtFromCol->setFocus();
    edtFromCol->selectAll();
}
