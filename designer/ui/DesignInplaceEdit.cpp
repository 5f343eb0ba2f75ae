/*
 * Lets the user type into a text item in place, and splits the keyboard between a one-line field
 * and the design box around it. Typing fires textChanged, which writes the text back through the
 * box and then refits the field and its hint; loads made by code raise fUpdatingContents so that
 * they are not written back. An item has to be attached first: without one nothing is applied,
 * reverted or widened. Positions are viewport pixels, so item rectangles go through the page
 * offset and the scroll bars before use.
 */
#include "designer/ui/DesignInplaceEdit.h"

#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "platform/gdi/Font.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

Qt::Alignment toQtAlignment(TAlignment a)
{
    // taCenter leaves the switch for the last return, so a value outside the enumerators is
    // centred too.
    switch (a) {
    case TAlignment::taLeftJustify: return Qt::AlignLeft | Qt::AlignVCenter;
    case TAlignment::taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter: break;
    }
    return Qt::AlignHCenter | Qt::AlignVCenter;
}

// UpdateWidthAndHint measures the hint with this font, so the editor's own font and zoom do not
// change the hint's size.
QFont hintFont()
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Arial")));
    f.setPointSize(7);
    return f;
}

} // namespace

TDesignInplaceEdit::TDesignInplaceEdit(TDesignBoxWidget* box) : QLineEdit(box->viewport()), FDesignBox(box)
{
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    setTextMargins(2, 0, 2, 0);
    // An explicit hide keeps the field from appearing together with its parent; it shows once
    // place() calls show().
    QWidget::hide();
    // textChanged fires for setText() as well as for typing, hence the test of fUpdatingContents.
    // The refit below runs in both cases, so loaded text gets a fitting width too.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!fUpdatingContents && fImmediateUpdate && FDesignItem)
            FDesignBox->ApplyEditorText(true);
        UpdateWidthAndHint();
    });
}

TDesignInplaceEdit::~TDesignInplaceEdit() = default;

void TDesignInplaceEdit::SetText(const QString& t)
{
    fUpdatingContents = true;
    setText(t);
    fUpdatingContents = false;
}

void TDesignInplaceEdit::AttachItem(TDesignBoxItemBaseText* item)
{
    // Only the bare pointer is kept, so another item or null has to be attached before this one is
    // destroyed. The text itself is not loaded here; UpdateContents does that.
    FDesignItem = item;
    if (item)
        item->SaveOriginalText();
}

void TDesignInplaceEdit::UpdateContents()
{
    fUpdatingContents = true;
    // The validator and length limit go before setText, because a shorter limit would cut the
    // loaded text.
    setValidator(nullptr);
    setMaxLength(32767);
    if (FDesignItem) {
        setText(FDesignItem->GetText());
        FDesignItem->SaveOriginalText();
        // A text box stores a justification, which needs mapping to an alignment first; other text
        // items give their alignment directly.
        if (auto* box = dynamic_cast<TDesignBoxItemTextBox*>(FDesignItem))
            setAlignment(toQtAlignment(JustificationToEditAlignment(int(box->Justification()))));
        else
            setAlignment(toQtAlignment(FDesignItem->ActiveAlignment()));
    } else {
        setText(QString());
    }
    fUpdatingContents = false;
}

void TDesignInplaceEdit::SetFontSize(int32_t points)
{
    fPoints = points;
    QFont f = font();
    // 12 points at a scale of 1.5 give 18. 8 points at 0.05 give 0.4, which rounds to 0 and is
    // raised to 1, since Qt needs a point size above zero.
    f.setPointSize(std::max(1, RoundHalfUp(points * FDesignBox->ScaleFactor())));
    setFont(f);
}

void TDesignInplaceEdit::ApplyFont(const TDesignFont& font)
{
    QFont f(plat::ResolveFontFamily(font.Name()));
    f.setBold(font.Style().Contains(TFontStyle::fsBold));
    f.setItalic(font.Style().Contains(TFontStyle::fsItalic));
    f.setUnderline(font.Style().Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(font.Style().Contains(TFontStyle::fsStrikeOut));
    setFont(f);
    // The size comes last: SetFontSize starts from the current font, and a later setFont(f) would
    // throw the zoomed size away.
    SetFontSize(font.Size());
}

void TDesignInplaceEdit::Hide()
{
    if (!isVisible())
        return;
    // Read before hiding, because a hidden widget no longer holds the focus. The box gets the
    // focus only if the field had it, so hiding does not take it from some other control.
    const bool hadFocus = hasFocus();
    QWidget::hide();
    FDesignBox->SetEditorHint({});
    if (hadFocus)
        FDesignBox->setFocus(Qt::OtherFocusReason);
}

int32_t TDesignInplaceEdit::LineHeight() const
{
    return QFontMetrics(font()).boundingRect(QStringLiteral("Hg")).height() + 6;
}

void TDesignInplaceEdit::Move(const QRect& rect)
{
    place(rect, true);
}

void TDesignInplaceEdit::UpdateLoc(const QRect& rect)
{
    place(rect, false);
}

void TDesignInplaceEdit::place(const QRect& rect, bool forceRepaint)
{
    if (rect.isEmpty()) {
        Hide();
        return;
    }
    // Has to be worked out before show(), after which isVisible() can no longer tell a first
    // appearance from a move.
    const bool repaint = forceRepaint || !isVisible();
    setGeometry(rect);
    show();
    raise();
    if (repaint)
        update();
    // The focus moves on from the box only; if another control has it, placing the field leaves it
    // there.
    if (FDesignBox->hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TDesignInplaceEdit::SetFocus()
{
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

void TDesignInplaceEdit::Deselect()
{
    deselect();
    setCursorPosition(int(text().size()));
}

void TDesignInplaceEdit::RevertText()
{
    if (!FDesignItem)
        return;
    // The guard keeps setText from applying the restored text to the selected items; only the
    // attached item is restored here.
    fUpdatingContents = true;
    FDesignItem->RestoreOriginalText();
    setText(FDesignItem->GetText());
    fUpdatingContents = false;
}

void TDesignInplaceEdit::ShowItem()
{
    if (FDesignItem)
        FDesignItem->SetVisible(true);
}

void TDesignInplaceEdit::UpdateWidthAndHint()
{
    // A text box wraps its text: it keeps its width and shows no hint.
    if (!FDesignItem || !isVisible() || dynamic_cast<TDesignBoxItemTextBox*>(FDesignItem)) {
        FDesignBox->SetEditorHint({});
        return;
    }
    TRect r = FDesignItem->RectPixels().Normalized();
    const TPoint off = FDesignBox->PageOffset();
    // Page pixels become viewport pixels: 100 with a page offset of 20 and a scroll value of 50
    // lands at 70.
    r.Offset(off.x - FDesignBox->horizontalScrollBar()->value(), off.y - FDesignBox->verticalScrollBar()->value());
    // The extra "W" leaves room for the next character, so the text does not scroll inside the
    // field before the next refit.
    const int32_t w = fontMetrics().horizontalAdvance(text() + QLatin1Char('W'));
    int32_t left = r.Left, width = r.Width();
    // The field only grows beyond the item, never below its width. For an item from 100 to 140 and
    // w = 60, left alignment starts at 100, right at 80 and centre at 90.
    if (r.Width() < w) {
        width = w;
        switch (FDesignItem->ActiveAlignment()) {
        case TAlignment::taLeftJustify: left = r.Left; break;
        case TAlignment::taRightJustify: left = r.Right - w; break;
        case TAlignment::taCenter: left = r.Left - (w - r.Width()) / 2; break;
        }
    }
    setGeometry(left, y(), width, height());
    const QFontMetrics hm(hintFont());
    const int32_t hw = hm.horizontalAdvance(HintText()) + 1;
    // QRect::right() is left + width - 1, so the 1 is added back to line up the right edges: a
    // field at 100, 60 wide, with hw = 50 puts the hint at 110.
    FDesignBox->SetEditorHint(QRect(geometry().right() + 1 - hw, r.Bottom + 2, hw, hm.height()));
}

void TDesignInplaceEdit::followTextRect()
{
    if (!FDesignItem || !isVisible())
        return;
    const TRect t = FDesignItem->TextRectPixels().Normalized();
    if (t.IsEmpty())
        return;
    // Corrects only top and height; x and width belong to UpdateWidthAndHint. The height never
    // drops below one line.
    const int32_t top = t.Top + FDesignBox->PageOffset().y - FDesignBox->verticalScrollBar()->value();
    setGeometry(x(), top, width(), std::max(t.Height(), LineHeight()));
}

bool TDesignInplaceEdit::caretAtLeftEnd() const
{
    if (cursorPosition() != 0)
        return false;
    // With the caret at 0, a selection of the whole text still counts as the end, while a partial
    // one does not, so Left first collapses it in the field. In an empty text both ends hold at
    // once.
    return !hasSelectedText() || (selectionStart() == 0 && selectedText().size() == text().size());
}

bool TDesignInplaceEdit::caretAtRightEnd() const
{
    const int end = int(text().size());
    if (cursorPosition() != end)
        return false;
    return !hasSelectedText() || (selectionStart() == 0 && selectionEnd() == end);
}

void TDesignInplaceEdit::toBox(QKeyEvent* event)
{
    FDesignBox->DesignKeyDown(event->key(), event->modifiers());
}

bool TDesignInplaceEdit::event(QEvent* e)
{
    // The editor wants Tab: it goes to the box instead of moving the focus.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // QWidget::event uses Tab for focus changes before keyPressEvent sees it, so it is caught
        // here. Shift+Tab arrives as Key_Backtab.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TDesignInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    followTextRect();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    bool consumed = false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        consumed = !(mods & Qt::AltModifier);
        if (consumed)
            toBox(event);
        break;
    case Qt::Key_Escape:
        // The box sees the key-down before the item's text is restored and the key-press after it,
        // so the order of these three calls matters.
        toBox(event);
        RevertText();
        FDesignBox->DesignKeyPress(key, event->text());
        consumed = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FDesignBox->DesignKeyPress(key, event->text());
        consumed = true;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        toBox(event);
        consumed = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        // In "abc" with the caret at 1, Left stays in the field; at 0, or with Ctrl held, it goes
        // to the box.
        consumed = ctrl || caretAtLeftEnd();
        if (consumed)
            toBox(event);
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        consumed = ctrl || caretAtRightEnd();
        if (consumed)
            toBox(event);
        break;
    case Qt::Key_Insert:
        // Only the bare key goes to the box; Shift+Insert and Ctrl+Insert stay with QLineEdit,
        // which uses them for paste and copy.
        consumed = mods == Qt::NoModifier;
        if (consumed)
            toBox(event);
        break;
    case Qt::Key_Delete:
        consumed = ctrl;
        if (consumed)
            toBox(event);
        break;
    case Qt::Key_F2: {
        int k = key;
        if (FDesignBox->OnKeyDown)
            FDesignBox->OnKeyDown(FDesignBox, k, mods);
        // The handler may change k; the caret moves only if F2 is still there. Marking the key
        // consumed keeps the handler from being called a second time below.
        if (k == Qt::Key_F2)
            Deselect();
        consumed = true;
        break;
    }
    default: break;
    }
    if (consumed) {
        event->accept();
        return;
    }
    if (FDesignBox->OnKeyDown) {
        int k = key;
        FDesignBox->OnKeyDown(FDesignBox, k, mods);
        // A handler swallows a key by setting it to 0. Keys consumed above do not get this far.
        if (k == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDesignInplaceEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    UpdateWidthAndHint();
    if (FDesignBox->OnKeyUp) {
        int k = event->key();
        FDesignBox->OnKeyUp(FDesignBox, k, event->modifiers());
    }
}

void TDesignInplaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the editor keeps its text; a context menu or another window
    // coming to the front does not end the editing.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // With the field already hidden or the box out of editor mode, there is no editing left to
    // end.
    if (isVisible() && FDesignBox->EditorMode())
        FDesignBox->HideEditor(false);
}

void TDesignInplaceEdit::wheelEvent(QWheelEvent* event)
{
    FDesignBox->wheelEvent(event);
}
