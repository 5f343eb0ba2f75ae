/*
 * Runs the commands of a list manager window. A command takes the controllers of the selected
 * rows, checks how many there are, asks the user, and hands the work to a callback given by the
 * concrete window. Where the callback works by name, the names are copied out of the controllers
 * before the dialog opens. A completed command ends in refreshAll, which rebuilds the rows and
 * redraws the page; a refused or cancelled one returns before its callback runs.
 */
#include "editing/ListManagerBase.h"

#include "document/ListObj.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "foundation/ui/Confirm.h"

#include <QEvent>

// Null bricks and fields are dropped before valid is called, so the predicate gets a non-null
// brick. A shell without a selection object gives the same empty result as an empty selection.
std::vector<TBrick*> TListManagerForm::selectedBricksWhere(const std::function<bool(const TBrick*)>& valid)
{
    std::vector<TBrick*> bricks;
    TSelectedBricks* sel = EditingShell().SelectedBricks();
    if (!sel)
        return bricks;
    for (const TDocItem& item : sel->BrickList())
        if (item.brick && !item.field && valid(item.brick))
            bricks.push_back(item.brick);
    return bricks;
}

QStringList TListManagerForm::namesOf(const std::vector<TListController*>& lists)
{
    QStringList names;
    for (const TListController* l : lists)
        names << l->UserName();
    return names;
}

void TListManagerForm::refreshAll()
{
    rebuildRows();
    EditingShell().RefreshImage();
}

void TListManagerForm::newListFrom(const std::vector<TBrick*>& bricks, const QString& noneHint,
                                   const std::function<void(const std::vector<TBrick*>&, const QString&)>& move)
{
    if (bricks.empty()) {
        ShowInfo(noneHint);
        return;
    }
    QString name;
    if (!askListName(QStringLiteral("Do you want to add selected items to this list?"), name))
        return;
    move(bricks, name);
    refreshAll();
}

// The name entered may be that of a selected list, so merge must cope with from equal to into:
// with A and B selected and B entered, the calls are merge(A, B) and merge(B, B).
void TListManagerForm::mergeSelected(const std::function<void(const QString&, const QString&)>& merge)
{
    const std::vector<TListController*> lists = selectedControllers();
    if (lists.size() < 2) {
        ShowInfo(QStringLiteral("Select 2 or more lists to merge first."));
        return;
    }
    // Names, not lists: the dialog runs the event loop.
    const QStringList names = namesOf(lists);
    QString name;
    if (!askListName(QStringLiteral("Do you want to merge selected lists into this list?"), name))
        return;
    for (const QString& from : names)
        merge(from, name);
    refreshAll();
}

void TListManagerForm::deleteSelected(const std::function<QString(const QStringList&)>& question,
                                      const std::function<void(const QStringList&)>& destroy)
{
    const std::vector<TListController*> lists = selectedControllers();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to delete"));
        return;
    }
    const QStringList names = namesOf(lists);
    if (!ConfirmYesNo(question(names)))
        return;
    destroy(names);
    refreshAll();
}

void TListManagerForm::renameSelected(const QString& notOneHint,
                                      const std::function<QString(const QString&)>& uniqueName,
                                      const std::function<TListNameKind(const QString&)>& kindOf,
                                      const std::function<void(const QString&, const QString&)>& rename)
{
    const std::vector<TListController*> lists = selectedControllers();
    if (lists.size() != 1) {
        ShowInfo(notOneHint);
        return;
    }
    const QString oldName = lists.front()->UserName();
    // uniqueName gives the proposal the dialog starts from, and AskListName puts the answer in the
    // same variable; oldName stays apart because rename needs both.
    QString name = uniqueName(oldName);
    if (!AskListName(name, QString(), kindOf, true))
        return;
    rename(oldName, name);
    refreshAll();
}

void TListManagerForm::sortSelected(const std::function<void(const QString&, const QString&)>& sort)
{
    const std::vector<TListController*> lists = selectedControllers();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to sort"));
        return;
    }
    const QStringList names = namesOf(lists);
    const QString code = AskSortCode();
    // An empty code counts as a cancelled sort, so no list is touched.
    if (code.isEmpty())
        return;
    for (const QString& n : names)
        sort(n, code);
    refreshAll();
}

void TListManagerForm::stepRepeatSelected()
{
    const std::vector<TListController*> lists = selectedControllers();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to edit step/repeat."));
        return;
    }
    if (EditStepRepeat(lists))
        refreshAll();
}

void TListManagerForm::DoShow()
{
    TBaseForm::DoShow();
    rebuildRows();
}

void TListManagerForm::changeEvent(QEvent* e)
{
    TBaseForm::changeEvent(e);
    // Qt sends ActivationChange on losing activation as well as on gaining it; isActiveWindow lets
    // just the gain rebuild the rows.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        rebuildRows();
}
