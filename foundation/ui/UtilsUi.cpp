/*
 * Updates label captions and manages the separators of menus and tool bars. The functions that add
 * one go through a single routine that makes the bar the separator's parent, and
 * RemoveActionBarSeparators relies on that parent to tell which separators it may delete.
 */
#include "foundation/ui/UtilsUi.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

void SetCaptionIfChanged(QLabel* label, const QString& text)
{
    if (label && label->text() != text)
        label->setText(text);
}

namespace {

// Offset 0 puts the separator before the action and 1 after it: for B in A, B, C with offset 1 the
// place is 2, before C. Offsets beyond the ends are clamped, and the place after the last action
// is passed as null, which appends.
QAction* insertSeparatorAt(QWidget* bar, QAction* action, int offset)
{
    if (!bar || !action)
        return nullptr;
    const QList<QAction*> actions = bar->actions();
    const qsizetype i = actions.indexOf(action);
    if (i < 0)
        return nullptr;
    const qsizetype at = std::clamp<qsizetype>(i + offset, 0, actions.size());
    auto* sep = new QAction(QStringLiteral("-"), bar);
    sep->setSeparator(true);
    bar->insertAction(at < actions.size() ? actions[at] : nullptr, sep);
    return sep;
}

} // namespace

QAction* AddMenuSeparatorAfter(QWidget* bar, QAction* action, bool force)
{
    QAction* sep = insertSeparatorAt(bar, action, 1);
    if (sep && !force) {
        sep->setVisible(action->isVisible());
        // The separator is the connection's context, so the link ends when it is deleted.
        QObject::connect(action, &QAction::visibleChanged, sep, [sep, action] { sep->setVisible(action->isVisible()); });
    }
    return sep;
}

QAction* InsertToolBarSeparator(QToolBar* bar, QAction* action, int offset)
{
    return insertSeparatorAt(bar, action, offset);
}

QAction* InsertMenuSeparator(QMenu* menu, QAction* action, int offset)
{
    return insertSeparatorAt(menu, action, offset);
}

void BeginActionBarsUpdate(const QList<QWidget*>& bars)
{
    for (QWidget* b : bars)
        if (b)
            b->setUpdatesEnabled(false);
}

void EndActionBarsUpdate(const QList<QWidget*>& bars)
{
    for (QWidget* b : bars)
        if (b) {
            b->setUpdatesEnabled(true);
            b->update();
        }
}

void RemoveActionBarSeparators(const QList<QWidget*>& bars)
{
    BeginActionBarsUpdate(bars);
    for (QWidget* b : bars) {
        if (!b)
            continue;
        const QList<QAction*> actions = b->actions();
        for (qsizetype i = actions.size() - 1; i >= 0; --i) {
            QAction* a = actions[i];
            if (a->menu())
                RemoveActionBarSeparators({a->menu()});
            if (a->isSeparator()) {
                b->removeAction(a);
                // A separator owned elsewhere is only taken off the bar.
                if (a->parent() == b)
                    a->deleteLater();
            }
        }
    }
    EndActionBarsUpdate(bars);
}
