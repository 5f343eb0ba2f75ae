/*
 * Lists the user template lists of the current job as tree rows and turns the menu commands into
 * calls on the job's list set. UPDATELIST fetches that set into LS and rebuilds the rows; the
 * commands pass lambdas to helpers of the base class, which hand back list names. Rows and lists
 * are tied by name, so a lookup goes through LS again and a list that is gone is skipped.
 * FUpdating is set while rows are cleared or rebuilt, which keeps the selection handler from
 * changing the page's selection. LS is dropped when the job closes and fetched again at the next
 * rebuild.
 */
#include "editing/TLISTMAN.h"

#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/ListManDialogs.h"
#include "foundation/ui/Confirm.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the window is destroyed, which is how FormTLISTMAN knows that it has
// to build a new one.
QPointer<TFormTLISTMAN> g_tlistMan;

// Column 0 keeps the list's name under this role. The row holds no pointer to the list, so nothing
// dangles when a list is deleted before the rows are rebuilt.
constexpr int kTemplateListRole = Qt::UserRole + 1;

// Adds to whatever is selected already; both callers empty the selection with Replacewith first.
void addTemplatesToSelection(TSelectedBricks* sel, const TUserTemplateList& list)
{
    for (TBrick* b : list.FBrickList)
        sel->Add({b, nullptr}, true);
}

} // namespace

TFormTLISTMAN::TFormTLISTMAN(QWidget* owner) : TListManagerForm(owner)
{
    setObjectName(QStringLiteral("FormTLISTMAN"));
    setWindowTitle(QStringLiteral("Template list manager"));
    setModal(false);
    resize(420, 260);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    MainMenu = new QMenuBar(this);
    root->setMenuBar(MainMenu);
    auto add = [this](QMenu* menu, const QString& caption, void (TFormTLISTMAN::*cmd)(),
                      const QKeySequence& key = {}) { return addCommand(menu, caption, cmd, key); };
    QMenu* file = MainMenu->addMenu(QStringLiteral("File"));
    actNewList = add(file, QStringLiteral("&New list..."), &TFormTLISTMAN::NewList);
    actDeleteList = add(file, QStringLiteral("&Delete list..."), &TFormTLISTMAN::DeleteList, QKeySequence::Delete);
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    actMergeLists = add(edit, QStringLiteral("&Merge lists..."), &TFormTLISTMAN::MergeLists);
    actRename = add(edit, QStringLiteral("&Rename..."), &TFormTLISTMAN::RenameList, QKeySequence(Qt::Key_F2));
    actSortList = add(edit, QStringLiteral("&Sort list..."), &TFormTLISTMAN::SortList);
    actStepRepeat = add(edit, QStringLiteral("St&ep/repeat..."), &TFormTLISTMAN::StepRepeat);
    QMenu* view = MainMenu->addMenu(QStringLiteral("&View"));
    actSelectTemplates = add(view, QStringLiteral("Select &templates"), &TFormTLISTMAN::SelectTemplates);

    lblInfo = new QLabel(this);
    lblInfo->setContentsMargins(6, 4, 6, 4);
    lblInfo->setFixedHeight(0);
    root->addWidget(lblInfo);
    lvLists = new QTreeWidget(this);
    lvLists->setObjectName(QStringLiteral("lvLists"));
    lvLists->setRootIsDecorated(false);
    lvLists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvLists->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLists->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLists->setSortingEnabled(false);
    lvLists->setHeaderLabels({QStringLiteral("List Name"), QStringLiteral("Brick Count"), QStringLiteral("Step"),
                              QStringLiteral("Repeat")});
    lvLists->header()->setSectionsClickable(false);
    root->addWidget(lvLists);
    connect(lvLists->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { rowsSelected(selected); });
    // With this as the context object, both connections end when the window is destroyed, so a
    // later job event does not reach a deleted window.
    connect(&JobEvents(), &TJobEvents::JobLoaded, this, [this] { UPDATELIST(); });
    connect(&JobEvents(), &TJobEvents::JobClosed, this, [this] {
        // LS was obtained from the job, so it must not outlive it. With LS null, selectedLists
        // returns nothing and rowsSelected does nothing.
        LS = nullptr;
        FUpdating = true;
        lvLists->clear();
        FUpdating = false;
    });
}

// No job and a job without a list set end the same way: LS is null, the tree is empty and the info
// line opens. The set is fetched anew on each call because the current job may have changed.
void TFormTLISTMAN::UPDATELIST()
{
    FUpdating = true;
    lblInfo->clear();
    lblInfo->setFixedHeight(0);
    lvLists->clear();
    lvLists->header()->setSectionsClickable(false);
    TJobSet* job = CurrentJob();
    LS = job ? job->GetUserTemplateListset() : nullptr;
    if (!LS) {
        lblInfo->setText(QStringLiteral("Form has no list set available"));
        const QMargins m = lblInfo->contentsMargins();
        // Height 0 hides the label; here it gets one line of text plus its margins, for example 16
        // + 4 + 4 = 24 for a font 16 high.
        lblInfo->setFixedHeight(lblInfo->fontMetrics().height() + m.top() + m.bottom());
    } else {
        // There is no count to ask for: the loop ends at the first index for which getUTL returns
        // null.
        for (int i = 0; TUserTemplateList* l = LS->getUTL(i); ++i) {
            auto* row = new QTreeWidgetItem(lvLists, {l->UserName(), QString::number(l->GetAll_Count()),
                                                      QString::number(l->FStepValue), QString::number(l->FRepeatValue)});
            row->setData(0, kTemplateListRole, l->UserName());
        }
        lvLists->resizeColumnToContents(0);
    }
    FUpdating = false;
}

// The lists come in row order from top to bottom, not in the order in which the rows were clicked.
std::vector<TUserTemplateList*> TFormTLISTMAN::selectedLists() const
{
    std::vector<TUserTemplateList*> lists;
    if (!LS)
        return lists;
    for (int i = 0; i < lvLists->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvLists->topLevelItem(i);
        if (!row->isSelected())
            continue;
        if (TUserTemplateList* l = LS->GetUserTemplateListBYName(row->data(0, kTemplateListRole).toString()))
            lists.push_back(l);
    }
    return lists;
}

// Receives the rows that have just become selected, not the whole selection: with A selected,
// Ctrl+click on B passes B alone. SelectTemplates is the command that takes all selected rows.
void TFormTLISTMAN::rowsSelected(const QItemSelection& selected)
{
    if (FUpdating || !LS)
        return;
    TSelectedBricks* sel = EditingShell().SelectedBricks();
    if (!sel)
        return;
    sel->Replacewith({});
    bool any = false;
    // A selected row yields one index per column, so two rows give eight. Taking column 0 handles
    // each list once, and that is the column holding the name role.
    for (const QModelIndex& ix : selected.indexes()) {
        if (ix.column() != 0)
            continue;
        if (TUserTemplateList* l = LS->GetUserTemplateListBYName(ix.data(kTemplateListRole).toString())) {
            addTemplatesToSelection(sel, *l);
            any = true;
        }
    }
    if (any)
        EditingShell().RefreshImage();
}

std::vector<TListController*> TFormTLISTMAN::selectedControllers() const
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    return {lists.begin(), lists.end()};
}

// Uses LS without a test, so a list set must be loaded. The suggested name comes from the set, and
// a name in use is reported as lnExisting, where RenameList refuses it.
bool TFormTLISTMAN::askListName(const QString& question, QString& name)
{
    name = LS->GetUserTemplateListUniqueUserName(QString());
    return AskListName(name, question, [this](const QString& n) {
        return LS->GetUserTemplateListBYName(n) ? TListNameKind::lnExisting : TListNameKind::lnFree;
    });
}

void TFormTLISTMAN::NewList()
{
    if (!LS)
        return;
    newListFrom(selectedBricksWhere([this](const TBrick* b) { return LS->UserTemplateValid(b); }),
                QStringLiteral("Select required user templates first."),
                [this](const std::vector<TBrick*>& bricks, const QString& name) { LS->MoveBrickSToList(bricks, name); });
}

void TFormTLISTMAN::DeleteList()
{
    deleteSelected(
        [](const QStringList& names) {
            // Both texts go into one arg call, so a list name that contains "%1" is inserted as it
            // stands.
            return QStringLiteral("Do you want to delete list%1 \r\n%2 ?")
                .arg(names.size() > 1 ? QStringLiteral("s") : QString(), names.join(QStringLiteral(", ")));
        },
        [this](const QStringList& names) {
            for (const QString& n : names)
                LS->DestroyList(n);
        });
}

void TFormTLISTMAN::MergeLists()
{
    mergeSelected([this](const QString& from, const QString& into) {
        // The target can be among the lists to merge; this test, which ignores case, keeps a list
        // from being added to itself.
        if (from.compare(into, Qt::CaseInsensitive) != 0)
            LS->AddListToList(from, into);
    });
}

void TFormTLISTMAN::RenameList()
{
    renameSelected(
        QStringLiteral("Select 1 lists to rename."),
        [this](const QString& oldName) { return LS->GetUserTemplateListUniqueUserName(oldName); },
        [this](const QString& n) {
            if (!LS->GetUserTemplateListBYName(n))
                return TListNameKind::lnFree;
            // A name in use is refused, so a rename cannot end with two lists under one name.
            ShowInfo(QStringLiteral("A list called '") + n + QStringLiteral("' already exists."));
            return TListNameKind::lnRefused;
        },
        [this](const QString& from, const QString& to) { LS->RenameList(from, to); });
}

void TFormTLISTMAN::SortList()
{
    sortSelected([this](const QString& name, const QString& code) { LS->SORTUserTemplateList(name, code); });
}

void TFormTLISTMAN::StepRepeat()
{
    stepRepeatSelected();
}

void TFormTLISTMAN::SelectTemplates()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to select"));
        return;
    }
    TSelectedBricks* sel = EditingShell().SelectedBricks();
    // Emptied once before the loop, so that the templates of several lists add up.
    if (sel)
        sel->Replacewith({});
    for (TUserTemplateList* l : lists) {
        if (sel)
            addTemplatesToSelection(sel, *l);
        EditingShell().RefreshImage();
    }
}

// The window has no owner to delete it, so it lives until FreeFormTLISTMAN is called.
TFormTLISTMAN* FormTLISTMAN()
{
    if (!g_tlistMan)
        g_tlistMan = new TFormTLISTMAN(nullptr);
    return g_tlistMan.data();
}

void FreeFormTLISTMAN()
{
    // Deleting null does nothing, so this may be called when no window was ever made.
    delete g_tlistMan.data();
}
