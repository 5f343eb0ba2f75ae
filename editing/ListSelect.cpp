/*
 * Shows a stored list of strings and lets the user pick, add or delete lines. The constructor
 * builds the window and reads the list, and the actions end in a modal result or change the list
 * in place. Modified ties the parts together: a deletion sets it, a show resets it, and CloseQuery
 * writes the list back when it is set. The caller reads Selected once the window has closed.
 */
#include "editing/ListSelect.h"

#include "foundation/regutils.h"

#include <QAction>
#include <QListWidget>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

TListSelect::TListSelect(QWidget* AOwner, const QString& aRegKey, const QString& aRegType)
    : plat::Form(AOwner), RegKey(aRegKey), RegType(aRegType)
{
    setObjectName(QStringLiteral("ListSelect"));
    fRoot = new QVBoxLayout(this);
    fRoot->setContentsMargins(4, 4, 4, 4);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    fRoot->addWidget(ToolBar1);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    fRoot->addWidget(List, 1);
    ToolBar2 = new QToolBar(this);
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    fRoot->addWidget(ToolBar2);

    auto action = [this](const QString& text, const QString& hint, QList<QKeySequence> keys) {
        auto* a = new QAction(text, this);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    actAdd = action(QStringLiteral("&Add..."), QStringLiteral("Add another item to the list "), {Qt::Key_Insert});
    actDelete = action(QStringLiteral("&Delete"), QStringLiteral("Delete the currently hilighted item"),
                       {Qt::Key_Delete});
    actSelect = action(QStringLiteral("&Select"), QStringLiteral("Select the currently hilighted item"),
                       {Qt::Key_Return, Qt::Key_Enter});
    actCancel = action(QStringLiteral("&Cancel"), QStringLiteral("Close without selecting"), {Qt::Key_Escape});
    ToolBar1->addAction(actAdd);
    ToolBar1->addAction(actDelete);
    ToolBar2->addAction(actSelect);
    ToolBar2->addAction(actCancel);
    // The lambda calls the virtual AddItem when the action fires, so a subclass's version runs.
    // That version has to set Modified itself, or its new line is not stored on closing.
    connect(actAdd, &QAction::triggered, this, [this] { AddItem(); });
    connect(actDelete, &QAction::triggered, this, [this] { DeleteItem(); });
    connect(actSelect, &QAction::triggered, this, [this] { SelectItem(); });
    connect(actCancel, &QAction::triggered, this, [this] { CancelList(); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { SelectItem(); });
    ReadList();
    resize(320, 360);
}

void TListSelect::ReadList()
{
    List->clear();
    QStringList lines;
    if (!RegKey.isEmpty() && ReadRegStrings(0, RegKey, RegType, lines))
        List->addItems(lines);
}

void TListSelect::StoreList()
{
    QStringList lines;
    for (int i = 0; i < List->count(); ++i)
        lines << List->item(i)->text();
    ReplaceRegStrings(0, RegKey, RegType, lines);
    Modified = false;
}

QString TListSelect::Selected() const
{
    // A QListWidget can have a current item that is not selected, so both are tested before its
    // text counts.
    const QListWidgetItem* item = List->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TListSelect::SetSelected(const QString& Value)
{
    // Clearing first means an absent Value leaves nothing selected. Among equal lines the first
    // one is taken.
    List->setCurrentItem(nullptr);
    List->clearSelection();
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->text() == Value) {
            List->setCurrentRow(i);
            return;
        }
}

void TListSelect::DeleteItem()
{
    const int row = List->currentRow();
    if (row < 0 || !List->currentItem()->isSelected())
        return;
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete List->takeItem(row);
    Modified = true;
}

void TListSelect::SelectItem()
{
    SetModalResult(plat::mrOk);
}

void TListSelect::CancelList()
{
    SetModalResult(plat::mrCancel);
}

bool TListSelect::CloseQuery()
{
    // Runs for Cancel as well as Select, so a deletion is kept either way; returning true lets the
    // close go on.
    if (Modified)
        StoreList();
    return true;
}

void TListSelect::showEvent(QShowEvent* e)
{
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // must neither forget pending changes nor move the window.
    if (!e->spontaneous()) {
        Modified = false;
        // Centred on the desktop.
        const QRect screen = plat::ScreenRect();
        // With a 1920 x 1080 screen at the origin and a 320 x 360 window: (959 - 159, 539 - 179) =
        // (800, 360).
        move(screen.center() - rect().center());
    }
    plat::Form::showEvent(e);
}
