/*
 * Gives Qt widgets edge alignment, tab order and tags through dynamic properties, and dialogs that
 * close with a modal result. Resizing a Panel or Form runs ArrangeAligned on its children, and a
 * Panel resized by that arranges its own in turn. A button click runs OnClick first and then hands
 * its result to the nearest enclosing Form, which asks CloseQuery before done() ends the modal
 * loop.
 */
#include "foundation/ui/Ui.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVariant>
#include <algorithm>

namespace plat {

int Tag(const QWidget* w)
{
    return w ? w->property("qvTag").toInt() : 0;
}

void SetTag(QWidget* w, int tag)
{
    if (w)
        w->setProperty("qvTag", tag);
}

// Without a stored value a label gives -1 and other widgets 0.
int TabOrder(const QWidget* w)
{
    if (!w)
        return -1;
    const QVariant v = w->property("qvTabOrder");
    if (v.isValid())
        return v.toInt();
    return qobject_cast<const QLabel*>(w) ? -1 : 0;
}

void SetTabOrder(QWidget* w, int order)
{
    if (w)
        w->setProperty("qvTabOrder", order);
}

Align GetAlign(const QWidget* w)
{
    return w ? static_cast<Align>(w->property("qvAlign").toInt()) : alNone;
}

void SetAlign(QWidget* w, Align a)
{
    if (!w)
        return;
    w->setProperty("qvAlign", static_cast<int>(a));
    if (w->parentWidget())
        ArrangeAligned(w->parentWidget());
}

// Each placed child takes its strip off the remaining rectangle r, so the order of the kinds
// matters. In 200 by 100, a top of 20 and a bottom of 10 leave a height of 70 at y 20 for a left
// of 50, and the client gets 150 by 70 at x 50.
void ArrangeAligned(QWidget* parent)
{
    if (!parent)
        return;
    QRect r = parent->contentsRect();
    QList<QWidget*> kids;
    // Testing isHidden and not isVisible lets children count before their parent is first shown.
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->isHidden())
            kids << w;
    auto ofKind = [&](Align a) {
        QList<QWidget*> out;
        for (QWidget* w : kids)
            if (GetAlign(w) == a)
                out << w;
        return out;
    };
    QList<QWidget*> tops = ofKind(alTop);
    // Children of one kind keep their present order along the edge; equal positions stay in child
    // order.
    std::stable_sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (QWidget* w : tops) {
        w->setGeometry(r.left(), r.top(), r.width(), w->height());
        r.setTop(r.top() + w->height());
    }
    QList<QWidget*> bottoms = ofKind(alBottom);
    std::stable_sort(bottoms.begin(), bottoms.end(), [](QWidget* a, QWidget* b) { return a->y() > b->y(); });
    for (QWidget* w : bottoms) {
        w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
        r.setBottom(r.bottom() - w->height());
    }
    QList<QWidget*> lefts = ofKind(alLeft);
    std::stable_sort(lefts.begin(), lefts.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QWidget* w : lefts) {
        w->setGeometry(r.left(), r.top(), w->width(), std::max(0, r.height()));
        r.setLeft(r.left() + w->width());
    }
    QList<QWidget*> rights = ofKind(alRight);
    std::stable_sort(rights.begin(), rights.end(), [](QWidget* a, QWidget* b) { return a->x() > b->x(); });
    for (QWidget* w : rights) {
        w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), std::max(0, r.height()));
        r.setRight(r.right() - w->width());
    }
    for (QWidget* w : ofKind(alClient))
        w->setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
}

QRect ScreenRect()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

Panel::Panel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void Panel::SetColor(const QColor& c)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
}

void Panel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    ArrangeAligned(this);
}

namespace {
Button::ImageProvider g_provider = nullptr;
}

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
        // Read after OnClick, so the handler can still change or clear the result.
        if (m_modalResult == mrNone)
            return;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* f = dynamic_cast<Form*>(w)) {
                f->SetModalResult(m_modalResult);
                break;
            }
    });
}

// Buttons that already have an index keep their icon until an index is set again, so the provider
// goes first.
void Button::SetImageProvider(ImageProvider provider)
{
    g_provider = provider;
}

void Button::SetImageIndex(int index)
{
    m_imageIndex = index;
    refreshIcon();
}

void Button::SetDisabledImageIndex(int index)
{
    m_disabledImageIndex = index;
    refreshIcon();
}

void Button::refreshIcon()
{
    if (g_provider && m_imageIndex >= 0) {
        setIcon(g_provider(m_imageIndex, m_disabledImageIndex));
        // 24 pixels at 96 dpi, 36 at 144.
        setIconSize(QSize(24, 24) * (logicalDpiX() > 0 ? logicalDpiX() / 96.0 : 1.0));
    } else {
        setIcon(QIcon());
    }
}

// Layouts are offered the current size, so a size set by code stays the preferred one.
QSize Button::sizeHint() const
{
    return size();
}

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent)
{
}

Form::Form(QWidget* parent) : QDialog(parent)
{
}

int Form::ShowModal()
{
    // The old result is cleared so that the same form can be shown again.
    m_modalResult = mrNone;
    const int r = exec();
    return m_modalResult != mrNone ? m_modalResult : r;
}

// The result is stored before the query, so CloseQuery can read it and replace it through
// OverrideModalResult; that is why done gets the member and not r. A refusal resets it to mrNone
// and the modal loop goes on.
void Form::SetModalResult(int r)
{
    m_modalResult = r;
    if (r == mrNone)
        return;
    if (!m_closeQueried && !CloseQuery()) {
        m_modalResult = mrNone;
        return;
    }
    done(m_modalResult);
}

void Form::closeEvent(QCloseEvent* e)
{
    // Closing by the window system counts as Cancel, subject to the query.
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    if (!CloseQuery()) {
        m_modalResult = mrNone;
        e->ignore();
        return;
    }
    // QDialog::closeEvent goes through reject() (the cancel button, if
    // any), which must not ask CloseQuery a second time.
    m_closeQueried = true;
    QDialog::closeEvent(e);
    m_closeQueried = false;
}

void Form::reject()
{
    // Escape: the cancel button's result, if there is a cancel button.
    // Button has no meta-object of its own: findChildren<Button*> would
    // also hand out plain push buttons.
    for (QPushButton* p : findChildren<QPushButton*>())
        if (auto* b = dynamic_cast<Button*>(p); b && b->IsCancel() && b->isVisible() && b->isEnabled()) {
            // Clicking runs the button's OnClick and modal result as a mouse click would; a cancel
            // button without a result does not close the form by itself.
            b->click();
            return;
        }
    SetModalResult(mrCancel);
}

void Form::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ArrangeAligned(this);
}

} // namespace plat
