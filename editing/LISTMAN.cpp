/*
 * Shows the label lists of the current job in a modeless window and carries out the list commands
 * of its Edit menu. JobLoaded refills the rows through UpdateList, and JobClosed drops the
 * pointers into the job before it goes. Rows hold list names, not pointers; a command looks the
 * names up again through selectedLists or hands its own steps to the shared base form as
 * callbacks. LLS is the list set used for the rows, while LS is asked about names in other builds
 * too.
 */
#include "editing/LISTMAN.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/JobOptions.h"
#include "editing/ListManDialogs.h"
#include "foundation/ui/Confirm.h"

#include <QAction>
#include <QFontDatabase>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the window is deleted, so FormLISTMAN can tell that it has to make a
// new one.
QPointer<TFormLISTMAN> g_listMan;

// A row's list, by name: lists come and go between the rows' rebuilds.
constexpr int kListNameRole = Qt::UserRole + 1;

} // namespace

TFormLISTMAN::TFormLISTMAN(QWidget* owner) : TListManagerForm(owner)
{
    setObjectName(QStringLiteral("FormLISTMAN"));
    setWindowTitle(QStringLiteral("List manager"));
    setWindowFlag(Qt::Tool, true);
    setModal(false);
    resize(360, 260);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(this);
    root->setMenuBar(MainMenu);
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    // Ties a menu caption to a member function of this form through the base's addCommand and
    // hands back the action, which is kept so that it can be reached later.
    auto add = [this, edit](const QString& caption, void (TFormLISTMAN::*cmd)(), const QKeySequence& key = {}) {
        return addCommand(edit, caption, cmd, key);
    };
    actNewList = add(QStringLiteral("&New list..."), &TFormLISTMAN::NewList);
    actMergeLists = add(QStringLiteral("&Merge lists..."), &TFormLISTMAN::MergeLists);
    actDeleteList = add(QStringLiteral("&Delete list..."), &TFormLISTMAN::DeleteList);
    actRename = add(QStringLiteral("&Rename..."), &TFormLISTMAN::RenameList, QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    actSortList = add(QStringLiteral("&Sort List..."), &TFormLISTMAN::SortList);
    actStepRepeat = add(QStringLiteral("S&tep/Repeat..."), &TFormLISTMAN::StepRepeat);
    actStartPosition = add(QStringLiteral("Start &position..."), &TFormLISTMAN::StartPosition);
    actLength = add(QStringLiteral("&Length..."), &TFormLISTMAN::Length);
    edit->addSeparator();
    actSelectLabels = add(QStringLiteral("S&elect labels"), &TFormLISTMAN::SelectLabels);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The counts line up only in a fixed-pitch font.
    ListBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    root->addWidget(ListBox);
    // Passing this as the context ends the connection with the window, so a later job event cannot
    // call into a deleted form.
    connect(&JobEvents(), &TJobEvents::JobLoaded, this, [this] { UpdateList(); });
    // The job may be freed soon after this signal, so the pointers into it are cleared at once.
    // Commands that find LLS null then do nothing or report an empty selection.
    connect(&JobEvents(), &TJobEvents::JobClosed, this, [this] {
        LS = nullptr;
        LLS = nullptr;
        LL = nullptr;
        ListBox->clear();
    });
}

// Pads the name to the common width so the counts start in one column. With a width of 6, "Rack"
// with 12 labels, step 1 and repeat 2 reads "Rack   12 Step=1 Repeat=2".
QString TFormLISTMAN::RowText(const TLabelList& list, int nameWidth)
{
    return list.UserName().leftJustified(nameWidth, QLatin1Char(' ')) + QLatin1Char(' ') +
           QString::number(list.GetAll_Count()) + QStringLiteral(" Step=") + QString::number(list.FStepValue) +
           QStringLiteral(" Repeat=") + QString::number(list.FRepeatValue);
}

// Rebuilds the rows from the current job and takes fresh pointers. It runs on each JobLoaded, so
// earlier row items and the former selection are gone afterwards.
void TFormLISTMAN::UpdateList()
{
    ListBox->clear();
    TJobSet* job = CurrentJob();
    LS = job ? job->Labelset : nullptr;
    LLS = job ? job->GetLabelListset() : nullptr;
    LL = nullptr;
    if (!LLS) {
        // This row carries no list name. That does no harm, because selectedLists returns early
        // while LLS is null.
        ListBox->addItem(QStringLiteral("No list set available"));
        return;
    }
    // The widest name is needed before the first row can be written, hence two passes. GetList
    // gives null past the last list, which ends the loops.
    int width = 0;
    for (int i = 0; TLabelList* l = LLS->GetList(i); ++i)
        width = std::max(width, int(l->UserName().size()));
    for (int i = 0; TLabelList* l = LLS->GetList(i); ++i) {
        auto* row = new QListWidgetItem(RowText(*l, width), ListBox);
        row->setData(kListNameRole, l->UserName());
    }
    if (ListBox->count() > 0) {
        ListBox->setCurrentRow(0);
        ListBox->item(0)->setSelected(true);
    }
    // Focus is taken only while the window is showing, since this also runs on job events when it
    // is hidden.
    if (isVisible())
        ListBox->setFocus();
}

// Gives the lists of the selected rows from top to bottom. A name that no longer finds a list is
// left out, so the result can be shorter than the selection.
std::vector<TLabelList*> TFormLISTMAN::selectedLists() const
{
    std::vector<TLabelList*> lists;
    if (!LLS)
        return lists;
    for (int i = 0; i < ListBox->count(); ++i) {
        QListWidgetItem* row = ListBox->item(i);
        if (!row->isSelected())
            continue;
        if (TLabelList* l = LLS->PGetLabelListByUserName(row->data(kListNameRole).toString()))
            lists.push_back(l);
    }
    return lists;
}

std::vector<TListController*> TFormLISTMAN::selectedControllers() const
{
    const std::vector<TLabelList*> lists = selectedLists();
    // Builds a new vector, since a vector of TLabelList pointers does not convert to one of
    // TListController pointers although the pointers themselves do.
    return {lists.begin(), lists.end()};
}

// Suggests an unused name and sorts the user's answer into existing, free or refused. LS and LLS
// must both be set, which NewList checks through LLS.
bool TFormLISTMAN::askListName(const QString& question, QString& name)
{
    name = LS->GetLabelListUniqueUserName(QString());
    return AskListName(name, question, [this](const QString& n) {
        // This build is asked first. A name found by LS after that must therefore belong to
        // another build, and it is refused with a message.
        if (LLS->PGetLabelListByUserName(n))
            return TListNameKind::lnExisting;
        if (!LS->GetLabelListByUserName(n))
            return TListNameKind::lnFree;
        ShowInfo(QStringLiteral("Cannot create a list called '") + n +
                 QStringLiteral("'\r\nbecause it already exists in another build."));
        return TListNameKind::lnRefused;
    });
}

void TFormLISTMAN::NewList()
{
    if (!LLS)
        return;
    // The selected bricks are first filtered to those this list set accepts. The labels are moved
    // to the named list, not copied.
    newListFrom(selectedBricksWhere([this](const TBrick* b) { return LLS->LabelBrickValid(b); }),
                QStringLiteral("Select required labels first."),
                [this](const std::vector<TBrick*>& bricks, const QString& name) { LS->MoveBrickSToList(bricks, name); });
}

void TFormLISTMAN::MergeLists()
{
    mergeSelected([this](const QString& from, const QString& into) { LS->AddListToList(from, into); });
}

void TFormLISTMAN::DeleteList()
{
    deleteSelected(
        [](const QStringList& names) {
            return QStringLiteral("Do you want to delete\r\nthe selected list") +
                   (names.size() > 1 ? QStringLiteral("s") : QString()) + QStringLiteral("?");
        },
        [this](const QStringList& names) {
            // Works by name, because pointers taken from the rows would go stale as lists are
            // destroyed. The clean-up follows once after the loop, and its JobLoaded signal
            // refills the rows.
            for (const QString& n : names)
                LLS->DestroyList(n);
            RemoveUnusedLabelDefinitions();
        });
}

void TFormLISTMAN::RenameList()
{
    renameSelected(
        QStringLiteral("Select 1 list to rename."),
        [this](const QString& oldName) { return LS->GetLabelListUniqueUserName(oldName); },
        [this](const QString& n) {
            // Unlike askListName, a name already in this build is refused here too, as a rename
            // must not run two lists together. The two messages tell the user where the other list
            // is.
            if (LLS->PGetLabelListByUserName(n))
                ShowInfo(QStringLiteral("A list called '") + n + QStringLiteral("' already exists."));
            else if (LS->GetLabelListByUserName(n))
                ShowInfo(QStringLiteral("A list called '") + n + QStringLiteral("'\r\nalready exists in another build."));
            else
                return TListNameKind::lnFree;
            return TListNameKind::lnRefused;
        },
        [this](const QString& from, const QString& to) { LS->RenameList(from, to); });
}

void TFormLISTMAN::SortList()
{
    sortSelected([this](const QString& name, const QString& code) { LLS->SortLabelList(name, code); });
}

void TFormLISTMAN::StepRepeat()
{
    stepRepeatSelected();
}

void TFormLISTMAN::StartPosition()
{
    const std::vector<TLabelList*> lists = selectedLists();
    // The dialog holds the values of a single list, so none or several selected rows end here with
    // a message.
    if (lists.size() != 1) {
        ShowInfo(QStringLiteral("Select 1 list to set start position."));
        return;
    }
    LL = lists.front();
    TFormStartPos* dlg = FormStartPos();
    dlg->SetListName(LL->UserName());
    // The dialog works on copies. The list is changed only after OK, so Cancel leaves it as it
    // was.
    dlg->AutoOffset = LL->FAutoOffset;
    dlg->Offset = LL->FOffset;
    dlg->OffsetTo = LL->FOffsetTo;
    if (dlg->ShowModal() != plat::mrOk)
        return;
    LL->SetAutoOffset(dlg->AutoOffset);
    LL->SetOffset(dlg->Offset);
    LL->SetOffsetTo(dlg->OffsetTo);
    // Needed after the setters, so that what is shown follows the new start position.
    refreshAll();
}

void TFormLISTMAN::Length()
{
    const std::vector<TLabelList*> lists = selectedLists();
    if (lists.size() != 1) {
        ShowInfo(QStringLiteral("Select 1 list to set length."));
        return;
    }
    LL = lists.front();
    TFormListLength* dlg = FormListLength();
    // Follows the same path as StartPosition: values are copied into the dialog and written back
    // after OK, then the display is refreshed.
    dlg->AutoVolume = LL->FAutoVolume;
    dlg->Volume = LL->FVolume;
    if (dlg->ShowModal() != plat::mrOk)
        return;
    LL->SetAutoVolume(dlg->AutoVolume);
    LL->SetVolume(dlg->Volume);
    refreshAll();
}

void TFormLISTMAN::SelectLabels()
{
    const std::vector<TLabelList*> lists = selectedLists();
    if (lists.empty()) {
        ShowInfo(QStringLiteral("Select 1 or more lists to activate."));
        return;
    }
    if (TSelectedBricks* sel = EditingShell().SelectedBricks()) {
        // The old selection is dropped first, so the result is exactly the labels of the chosen
        // lists, not an addition to what was selected.
        sel->Clear();
        for (TLabelList* l : lists)
            for (TBrick* b : l->FBrickList)
                sel->Add({b, nullptr}, true);
    }
    refreshAll();
}

// Overrides the dialog's own handling, which would close the window on Escape. When modeless
// nothing happens and the window stays open.
void TFormLISTMAN::reject()
{
    // Escape answers OK, which ends the window only when it runs modally.
    if (isModal())
        SetModalResult(plat::mrOk);
}

// Makes the window on first use and returns the same one until it is deleted. It has no parent
// widget to delete it, so FreeFormLISTMAN has to.
TFormLISTMAN* FormLISTMAN()
{
    if (!g_listMan)
        g_listMan = new TFormLISTMAN(nullptr);
    return g_listMan.data();
}

void FreeFormLISTMAN()
{
    // Deleting null is allowed, so this may be called when the window was not made or has already
    // gone. A later FormLISTMAN call makes a new one.
    delete g_listMan.data();
}
