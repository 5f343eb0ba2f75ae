#pragma once
// The window parts of the general utilities (foundation/Utils): labels,
// menus and tool bars.
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;

void SetCaptionIfChanged(QLabel* label, const QString& text);

// Menus and tool bars.
QAction* AddMenuSeparatorAfter(QWidget* bar, QAction* action, bool force);
QAction* InsertToolBarSeparator(QToolBar* bar, QAction* action, int offset);
QAction* InsertMenuSeparator(QMenu* menu, QAction* action, int offset);
void BeginActionBarsUpdate(const QList<QWidget*>& bars);
void EndActionBarsUpdate(const QList<QWidget*>& bars);
void RemoveActionBarSeparators(const QList<QWidget*>& bars);
