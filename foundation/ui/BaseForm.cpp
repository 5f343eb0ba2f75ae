/*
 * Places a window when it is shown and stacks its contents from top to bottom. showEvent leads to
 * DoShow, which sets the font and lets PlaceOnShow choose the rectangle. SetFormHeightFromPanels
 * walks StackingOrder and adds up StackedContribution, which recurses into nested panels, while
 * FixPanelLayout lines up labelled rows inside one container. Both return at once while
 * PanelLayoutBusy is set.
 */
#include "foundation/ui/BaseForm.h"

#include <QApplication>

#include "foundation/Utils.h"

#include <QFont>
#include <QPushButton>
#include <QShowEvent>

// Shared by all forms. It is set only while SetFormHeightFromPanels resizes and realigns, so a
// layout call set off by that resize returns instead of recursing.
bool PanelLayoutBusy = false;

namespace {

bool visibleIn(const QWidget* w)
{
    // isHidden() rather than isVisible(), because children of a form not yet shown are not visible
    // but must still count in the layout.
    return !w->isHidden();
}

QList<QWidget*> childWidgets(QWidget* container)
{
    QList<QWidget*> out;
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            out << w;
    return out;
}

bool isPanel(const QWidget* w)
{
    return dynamic_cast<const plat::Panel*>(w) != nullptr;
}

bool isStackingPanel(const QWidget* w)
{
    const plat::Align a = plat::GetAlign(w);
    return isPanel(w) && plat::Tag(w) != 0 && visibleIn(w) && a != plat::alNone && a != plat::alCustom;
}

} // namespace

TBaseForm::TBaseForm(QWidget* parent) : plat::Form(parent)
{
    FirstTime = true;
    SaveInDesktop = true;
}

QRect TBaseForm::PlaceOnShow(const QRect& window, const QSize& screen, bool firstTime)
{
    QRect r = window;
    if (firstTime)
        r.moveTo((screen.width() - r.width()) / 2, (screen.height() - r.height()) / 2);
    // At least 3 pixels must overlap the screen on each axis. On a 1920 wide screen a window at x
    // = 1918 fails (the limit is 1917) and is centred again.
    const bool onScreen = r.left() + r.width() >= 3 && r.top() + r.height() >= 3 && r.left() <= screen.width() - 3
        && r.top() <= screen.height() - 3;
    if (!onScreen) {
        const int w0 = r.width(), h0 = r.height();
        r.setSize(QSize(std::min(w0, screen.width()), std::min(h0, screen.height())));
        r.moveTo((screen.width() - w0) / 2, (screen.height() - h0) / 2);
    }
    return r;
}

QRect TBaseForm::CentreOn(const QRect& window, const QRect& owner, const QRect& screen)
{
    QRect r = window;
    r.moveCenter(owner.center());
    // Right and bottom are clamped before left and top, so a window larger than the screen ends
    // with its top left corner in view and overflows at the far edges.
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

void TBaseForm::CentreOnOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (!owner || owner == this || !owner->isVisible())
        return;
    const QRect frame = frameGeometry();
    const QRect placed = CentreOn(frame, owner->frameGeometry(), plat::ScreenRect());
    move(pos() + placed.topLeft() - frame.topLeft());
}

void TBaseForm::DoShow()
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    setFont(f);
    const QRect placed = PlaceOnShow(QRect(pos(), size()), plat::ScreenRect().size(), FirstTime);
    // Later shows keep the position the window has, unless it has ended up off the screen.
    FirstTime = false;
    if (placed.size() != size())
        resize(placed.size());
    move(placed.topLeft());
}

void TBaseForm::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not place the window again.
    if (!e->spontaneous())
        DoShow();
    plat::Form::showEvent(e);
}

void TBaseForm::SpaceActionButtonsInPanel(QWidget* pnl)
{
    if (!pnl)
        return;
    QList<QPushButton*> buttons;
    int maxW = -1, maxH = -1, minTop = 99999;
    for (QWidget* w : childWidgets(pnl)) {
        auto* b = qobject_cast<QPushButton*>(w);
        if (!b || !visibleIn(b) || b->text().isEmpty())
            continue;
        qsizetype at = buttons.size();
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (buttons[i]->x() >= b->x()) {
                at = i;
                break;
            }
        buttons.insert(at, b);
        maxW = std::max(maxW, b->width());
        maxH = std::max(maxH, b->height());
        if (b->y() >= 0)
            minTop = std::min(minTop, b->y());
    }
    const int n = static_cast<int>(buttons.size());
    if (n > 0) {
        const int clientW = pnl->contentsRect().width();
        // The spare width is shared among n + 1 equal gaps. Three buttons of at most 80 in a width
        // of 400 give (400 - 240) / 4 = 40, so they start at 40, 160 and 280.
        const int gap = (clientW - maxW * n) / (n + 1);
        int left = gap;
        for (QPushButton* b : buttons) {
            b->setGeometry(left, minTop, maxW, maxH);
            left += maxW + gap;
        }
    }
    pnl->resize(pnl->width(), maxH + ScaleForDpi(10));
    if (pnl->parentWidget())
        plat::ArrangeAligned(pnl->parentWidget());
}

// Panels are taken by rising tab order, other controls by rising y. Each choice raises the limits
// a and b, so a further panel with the same tab order, or a plain control starting no lower than
// the last choice, is left out. Of two plain controls side by side the taller one thus stands for
// the row.
QList<QWidget*> TBaseForm::StackingOrder(QWidget* container)
{
    QList<QWidget*> order;
    QList<QWidget*> pool;
    for (QWidget* w : childWidgets(container))
        if (visibleIn(w))
            pool << w;
    int a = 0, b = 0;
    for (;;) {
        QWidget* choice = nullptr;
        for (QWidget* w : pool) {
            if (order.contains(w))
                continue;
            if (isPanel(w)) {
                const int t = plat::TabOrder(w);
                if (t < a)
                    continue;
                if (!choice || plat::TabOrder(choice) == -1 || t < plat::TabOrder(choice))
                    choice = w;
                if (t == a) {
                    choice = w;
                    break;
                }
            } else {
                if (w->y() < b)
                    continue;
                if (!choice || w->y() < choice->y() || (w->y() == choice->y() && w->height() > choice->height()))
                    choice = w;
            }
        }
        if (!choice)
            break;
        order << choice;
        if (isPanel(choice))
            a = plat::TabOrder(choice) + 1;
        b = choice->y() + 1;
    }
    return order;
}

int TBaseForm::StackedContribution(QWidget* w)
{
    int contribution;
    if (isStackingPanel(w)) {
        int bottom = 0;
        // The order is worked out once before the loop, since the moves change the y values it
        // depends on. Children of 20 and 30 land at 0 and 20; the panel becomes 51 high but
        // contributes 50.
        for (QWidget* child : StackingOrder(w)) {
            child->move(child->x(), bottom);
            bottom = std::max(bottom, child->y() + StackedContribution(child));
        }
        if (bottom == 0)
            w->resize(w->width(), 0);
        else if (plat::GetAlign(w) != plat::alBottom)
            w->resize(w->width(), bottom + 1);
        contribution = bottom;
    } else {
        contribution = visibleIn(w) ? w->height() : 0;
    }
    // A visible widget never contributes zero: a stacking panel just shrunk to height 0 still
    // counts as 1.
    if (visibleIn(w) && contribution == 0)
        contribution = w->height() + 1;
    return contribution;
}

void TBaseForm::SetFormHeightFromPanels()
{
    if (PanelLayoutBusy)
        return;
    int sum = 0;
    for (QWidget* child : StackingOrder(this)) {
        child->move(child->x(), sum);
        sum += StackedContribution(child);
    }
    // The flag goes up only now, after the children are stacked, because the resize and
    // realignment below are what can call back into the layout.
    PanelLayoutBusy = true;
    resize(width(), sum);
    plat::ArrangeAligned(this);
    PanelLayoutBusy = false;
}

int TBaseForm::FixPanelLayout(QWidget* base, int gap)
{
    // While busy, the current height is returned, so a caller that applies the result changes
    // nothing.
    if (PanelLayoutBusy || !base)
        return base ? base->height() : 0;
    int sum = 0;
    int lowest = 0;
    const QList<QWidget*> kids = childWidgets(base);
    for (;;) {
        QWidget* control = nullptr;
        for (QWidget* w : kids) {
            if (!visibleIn(w) || qobject_cast<QLabel*>(w))
                continue;
            const int t = plat::TabOrder(w);
            if (t < lowest)
                continue;
            if (!control || t < plat::TabOrder(control))
                control = w;
        }
        if (!control)
            break;
        plat::Label* label = nullptr;
        for (QWidget* w : kids)
            if (auto* l = dynamic_cast<plat::Label*>(w); l && visibleIn(l) && l->FocusControl() == control) {
                label = l;
                break;
            }
        if (label) {
            control->move(control->x(), gap + sum);
            // Centres the label on its control: heights 21 and 13 give d = 4. A taller label makes
            // d negative, so the label takes the row's top and the control moves down by -d
            // instead.
            const int d = (control->height() - label->height() + 1) / 2;
            int rowH;
            if (d >= 0) {
                label->move(label->x(), control->y() + d);
                rowH = control->height();
            } else {
                label->move(label->x(), control->y());
                control->move(control->x(), control->y() - d);
                rowH = label->height();
            }
            // Starting each row at gap + sum makes sum the lower edge of the last row, with no gap
            // below it. Controls without a label are not moved and add nothing.
            sum += rowH + gap;
        }
        // Moving past this tab order is what ends the loop; another control sharing the same value
        // is skipped.
        lowest = plat::TabOrder(control) + 1;
    }
    return sum;
}
