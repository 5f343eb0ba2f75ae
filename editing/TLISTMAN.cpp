#include "editing/TLISTMAN.h"

#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/ListManDialogs.h"
#include "foundation/Confirm.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPointer<TFormTLISTMAN> g_tlistMan;

constexpr int kTemplateListRole = Qt::UserRole + 1;

std::vector<TBrick*> selectedTemplatesOf(const TUserTemplateListSet* ls)
{
    std::vector<TBrick*> bricks;
    TSelectedBricks* sel = EditingShell().SelectedBricks();
    if (!sel || !ls)
        return bricks;
    for (const TDocItem& item : sel->BrickList())
        if (item.brick && !item.field && ls->UserTemplateValid(item.brick))
            bricks.push_back(item.brick);
    return bricks;
}

void addTemplatesToSelection(TSelectedBricks* sel, const TUserTemplateList& list)
{
    for (TBrick* b : list.FBrickList)
        sel->Add({b, nullptr}, true);
}

} // namespace

TFormTLISTMAN::TFormTLISTMAN(QWidget* owner) : TBaseForm(owner)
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
                      const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, cmd] { (this->*cmd)(); });
        return a;
    };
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
    connect(&JobEvents(), &TJobEvents::JobLoaded, this, [this] { UPDATELIST(); });
    connect(&JobEvents(), &TJobEvents::JobClosed, this, [this] {
        LS = nullptr;
        FUpdating = true;
        lvLists->clear();
        FUpdating = false;
    });
}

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
        lblInfo->setFixedHeight(lblInfo->fontMetrics().height() + m.top() + m.bottom());
    } else {
        for (int i = 0; TUserTemplateList* l = LS->getUTL(i); ++i) {
            auto* row = new QTreeWidgetItem(lvLists, {l->UserName(), QString::number(l->GetAll_Count()),
                                                      QString::number(l->FStepValue), QString::number(l->FRepeatValue)});
            row->setData(0, kTemplateListRole, l->UserName());
        }
        lvLists->resizeColumnToContents(0);
    }
    FUpdating = false;
}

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

void TFormTLISTMAN::rowsSelected(const QItemSelection& selected)
{
    if (FUpdating || !LS)
        return;
    TSelectedBricks* sel = EditingShell().SelectedBricks();
    if (!sel)
        return;
    sel->Replacewith({});
    bool any = false;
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

void TFormTLISTMAN::refreshAll()
{
    UPDATELIST();
    EditingShell().RefreshImage();
}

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
    const std::vector<TBrick*> bricks = selectedTemplatesOf(LS);
    if (bricks.empty()) {
        ShowInfo(QStringLiteral("Select required user templates first."));
        return;
    }
    QString name;
    if (!askListName(QStringLiteral("Do you want to add selected items to this list?"), name))
        return;
    LS->MoveBrickSToList(bricks, name);
    refreshAll();
}

void TFormTLISTMAN::DeleteList()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to delete"));
        return;
    }
    QStringList names;
    for (TUserTemplateList* l : lists)
        names << l->UserName();
    if (!ConfirmYesNo(QStringLiteral("Do you want to delete list%1 \r\n%2 ?")
                          .arg(lists.size() > 1 ? QStringLiteral("s") : QString(), names.join(QStringLiteral(", ")))))
        return;
    for (const QString& n : names)
        LS->DestroyList(n);
    refreshAll();
}

void TFormTLISTMAN::MergeLists()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.size() < 2) {
        ShowInfo(QStringLiteral("Select 2 or more lists to merge first."));
        return;
    }
    QStringList names;
    for (TUserTemplateList* l : lists)
        names << l->UserName();
    QString name;
    if (!askListName(QStringLiteral("Do you want to merge selected lists into this list?"), name))
        return;
    for (const QString& from : names)
        if (from.compare(name, Qt::CaseInsensitive) != 0)
            LS->AddListToList(from, name);
    refreshAll();
}

void TFormTLISTMAN::RenameList()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.size() != 1) {
        ShowInfo(QStringLiteral("Select 1 lists to rename."));
        return;
    }
    const QString oldName = lists.front()->UserName();
    QString name = LS->GetUserTemplateListUniqueUserName(oldName);
    const bool ok = AskListName(name, QString(), [this](const QString& n) {
        if (!LS->GetUserTemplateListBYName(n))
            return TListNameKind::lnFree;
        ShowInfo(QStringLiteral("A list called '") + n + QStringLiteral("' already exists."));
        return TListNameKind::lnRefused;
    }, true);
    if (!ok)
        return;
    LS->RenameList(oldName, name);
    refreshAll();
}

void TFormTLISTMAN::SortList()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to sort"));
        return;
    }
    const QString code = AskSortCode();
    if (code.isEmpty())
        return;
    for (TUserTemplateList* l : lists)
        LS->SORTUserTemplateList(l->UserName(), code);
    refreshAll();
}

void TFormTLISTMAN::StepRepeat()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to edit step/repeat."));
        return;
    }
    if (EditStepRepeat({lists.begin(), lists.end()}))
        refreshAll();
}

void TFormTLISTMAN::SelectTemplates()
{
    const std::vector<TUserTemplateList*> lists = selectedLists();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to select"));
        return;
    }
    TSelectedBricks* sel = EditingShell().SelectedBricks();
    if (sel)
        sel->Replacewith({});
    for (TUserTemplateList* l : lists) {
        if (sel)
            addTemplatesToSelection(sel, *l);
        EditingShell().RefreshImage();
    }
}

void TFormTLISTMAN::DoShow()
{
    TBaseForm::DoShow();
    UPDATELIST();
}

void TFormTLISTMAN::changeEvent(QEvent* e)
{
    TBaseForm::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        UPDATELIST();
}

TFormTLISTMAN* FormTLISTMAN()
{
    if (!g_tlistMan)
        g_tlistMan = new TFormTLISTMAN(nullptr);
    return g_tlistMan.data();
}

void FreeFormTLISTMAN()
{
    delete g_tlistMan.data();
}
