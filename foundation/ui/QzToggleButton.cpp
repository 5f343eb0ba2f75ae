/*
 * Implements a button with a lasting pressed state, exclusive groups and an optional linked
 * action. Clicks, callers and the action all go through SetChecked, which updates the look, raises
 * OnChecked and then tells the siblings; a sibling that gives way is released in ButtonPressed,
 * apart from that path. fChecked is the state that counts, and Qt's own checked flag is set to
 * match it.
 */
#include "foundation/ui/QzToggleButton.h"

#include "platform/rtl/Rtl.h"

#include <QAction>
#include <QEvent>

TQzToggleButton::TQzToggleButton(QWidget* parent) : plat::Button(QString(), parent)
{
    // Checkable so that the style draws the pressed state; the state itself
    // is fChecked, kept in step with Qt's.
    setCheckable(true);
    resize(90, 28);
    fFontFalse = font();
    fFontTrue = font();
    fFontTrue.setBold(true);
    // The button has already flipped when this runs. Triggering a checkable action flips it too,
    // and its signals lead back to SetChecked with the value the button now has, which changes
    // nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (fAction)
            fAction->trigger();
    });
}

void TQzToggleButton::nextCheckState()
{
    // A click flips the state before the click handlers run.
    SetChecked(!fChecked);
}

void TQzToggleButton::SetChecked(bool Value)
{
    if (Value != fChecked) {
        // Stored before Qt's flag and the callbacks, so code called from them sees the new state
        // and a repeated call with the same value does nothing more.
        fChecked = Value;
        QAbstractButton::setChecked(Value);
        UpdateLook();
        if (OnChecked)
            OnChecked(this, fChecked);
    }
    // Tested again rather than taken from Value, since OnChecked may have changed the state. A
    // pressed button set to pressed again still releases its siblings.
    if (fChecked)
        TellGroup();
}

void TQzToggleButton::TellGroup()
{
    QWidget* p = parentWidget();
    // Group 0 means no group. Only direct children of the same parent are told.
    if (fGroupIndex == 0 || !p)
        return;
    for (QObject* o : p->children())
        if (auto* b = dynamic_cast<TQzToggleButton*>(o); b && b != this)
            b->ButtonPressed(fGroupIndex, this);
}

// Does not use SetChecked, because that would raise OnChecked for a release the user did not ask
// for.
void TQzToggleButton::ButtonPressed(int aGroupIndex, TQzToggleButton* Sender)
{
    if (aGroupIndex != fGroupIndex || !Sender || Sender == this)
        return;
    if (Sender->fChecked && fChecked) {
        // Released by a sibling: no OnChecked.
        fChecked = false;
        QAbstractButton::setChecked(false);
        // While fAction is null the connected handlers pass null to ActionChange, which returns at
        // once.
        if (fAction && fAction->isCheckable()) {
            QAction* a = fAction;
            fAction = nullptr; // its change must not come back here
            a->setChecked(false);
            fAction = a;
        }
        UpdateLook();
        update();
    }
    fAllowAllUp = Sender->fAllowAllUp;
}

void TQzToggleButton::UpdateLook()
{
    const QFont& src = fChecked ? fFontTrue : fFontFalse;
    // Only the style of the state font; name, size and colour stay.
    QFont f = font();
    f.setBold(src.bold());
    f.setItalic(src.italic());
    f.setUnderline(src.underline());
    f.setStrikeOut(src.strikeOut());
    // An equal font is not set again, which saves a font change event and a new layout.
    if (f != font())
        setFont(f);
    SetImageIndex(fChecked ? FImageIndexTrue : FImageIndexFalse);
    const QString& caption = fChecked ? FCaptionTrue : FCaptionFalse;
    // Without a caption for the state the present text stays, such as the one taken from the
    // action.
    if (!caption.isEmpty())
        setText(caption);
}

void TQzToggleButton::SetFontTrue(const QFont& f)
{
    fFontTrue = f;
    UpdateLook();
}

void TQzToggleButton::SetFontFalse(const QFont& f)
{
    fFontFalse = f;
    UpdateLook();
}

void TQzToggleButton::SetImageIndexTrue(int v)
{
    FImageIndexTrue = v;
    if (fChecked)
        SetImageIndex(v);
}

void TQzToggleButton::SetImageIndexFalse(int v)
{
    FImageIndexFalse = v;
    UpdateLook();
}

void TQzToggleButton::SetCaptionTrue(const QString& v)
{
    if (v == FCaptionTrue)
        return;
    FCaptionTrue = v;
    UpdateLook();
}

void TQzToggleButton::SetCaptionFalse(const QString& v)
{
    if (v == FCaptionFalse)
        return;
    FCaptionFalse = v;
    UpdateLook();
}

namespace {

// A QFont holds its size in pixels or in points and reports -1 for the other, so only the unit in
// use is scaled. Small results stop at 1, as Qt rejects 0.
void scaleFontBy(QFont& f, int m, int d)
{
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, plat::MulDiv(f.pixelSize(), m, d)));
    else if (f.pointSize() > 0)
        f.setPointSize(std::max(1, plat::MulDiv(f.pointSize(), m, d)));
}

} // namespace

void TQzToggleButton::ChangeScale(int m, int d)
{
    if (d == 0)
        return;
    // UpdateLook copies only style from the state fonts, so the button's own font is scaled
    // separately. By 144 / 96 a button of 90 x 28 becomes 135 x 42, and its position grows
    // likewise.
    scaleFontBy(fFontTrue, m, d);
    scaleFontBy(fFontFalse, m, d);
    QFont f = font();
    scaleFontBy(f, m, d);
    setFont(f);
    const QRect g = geometry();
    setGeometry(plat::MulDiv(g.x(), m, d), plat::MulDiv(g.y(), m, d), plat::MulDiv(g.width(), m, d),
                plat::MulDiv(g.height(), m, d));
}

void TQzToggleButton::changeEvent(QEvent* e)
{
    plat::Button::changeEvent(e);
    if (e->type() == QEvent::ParentChange && parentWidget() && !testAttribute(Qt::WA_SetFont)) {
        // A button that takes its parent's font keeps that face in both states.
        fFontTrue.setFamily(font().family());
        fFontFalse.setFamily(font().family());
    }
}

void TQzToggleButton::SetAction(QAction* action)
{
    if (fAction)
        disconnect(fAction, nullptr, this, nullptr);
    fAction = action;
    if (!action)
        return;
    // The handlers read fAction at the time of the signal instead of capturing the action, which
    // lets ButtonPressed mute them.
    connect(action, &QAction::changed, this, [this] { ActionChange(fAction, false); });
    connect(action, &QAction::toggled, this, [this] { ActionChange(fAction, false); });
    connect(action, &QObject::destroyed, this, [this] { fAction = nullptr; });
    ActionChange(action, false);
}

void TQzToggleButton::ActionChange(QAction* action, bool CheckDefaults)
{
    if (!action)
        return;
    setText(action->text());
    setEnabled(action->isEnabled());
    setToolTip(action->toolTip());
    // A plain action supplies only text, enabled state and hint; the pressed state stays the
    // button's own.
    if (!action->isCheckable() || CheckDefaults) {
        UpdateLook();
        return;
    }
    const QVariant img = action->property("ImageIndex");
    const int index = img.isValid() ? img.toInt() : -1;
    if (ImageIndex() == -1)
        SetImageIndex(index);
    if (FImageIndexTrue == -1)
        FImageIndexTrue = index;
    if (FImageIndexFalse == -1)
        FImageIndexFalse = index;
    // Must precede SetChecked, which uses the group to release siblings. A missing property reads
    // as 0, no group.
    fGroupIndex = action->property("GroupIndex").toInt();
    SetChecked(action->isChecked());
    UpdateLook();
}
