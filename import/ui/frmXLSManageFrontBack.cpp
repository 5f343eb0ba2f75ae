/*
 * Edits a caller's decorator list in place, with one row per decorator in list order, so a row
 * number is also a list index. Separators are edited in TfrmXLSSeparators and sequences through
 * the function stored in SequenceDialogHook(); in both cases the result is copied into the
 * decorator only after the dialog is accepted. Changes to the list end in BuildRows, which reloads
 * the summaries and refreshes the buttons. The list pointer is fixed at construction and may be
 * null, which leaves an empty window with its commands disabled.
 */
#include "import/ui/frmXLSManageFrontBack.h"

#include "import/classCellDecorators.h"
#include "import/ui/frmXLSSeparators.h"

#include "foundation/ui/Confirm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

// Returns a reference so that start-up code can assign the hook and callers can test and call it.
// The static is created on first use, so it can be set regardless of the order in which other
// globals are initialised. Until then it is empty and tests as false.
TSequenceDialogHook& SequenceDialogHook()
{
    static TSequenceDialogHook hook;
    return hook;
}

bool EditSequenceDecorator(QWidget* aOwner, TSeqData& aSequence, TColor aHeaderColor)
{
    if (!SequenceDialogHook())
        return false;
    // The dialog works on a copy, so cancelling leaves aSequence exactly as it was, including a
    // step or repeat below 1.
    TSeqData work;
    work.SetFrom(aSequence);
    // Raises small values to 1 and keeps the rest: a step of 0 or -3 becomes 1, a step of 5 stays
    // 5. The raised values reach the decorator only on OK.
    work.FStep = std::max(work.FStep, 1);
    work.FRepeat = std::max(work.FRepeat, 1);
    TSequenceDialogRequest r;
    r.Owner = aOwner;
    r.HeaderColor = aHeaderColor;
    if (!SequenceDialogHook()(r, work))
        return false;
    aSequence.SetFrom(work);
    return true;
}

TfrmXLSManageFrontBack::TfrmXLSManageFrontBack(QWidget* AOwner, TCellDecoratorList* aList)
    : TfrmXLSBaseDialog(AOwner), fList(aList)
{
    setObjectName(QStringLiteral("frmXLSManageFrontBack"));
    setWindowTitle(ApplicationTitle());
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    // Only a list of type ltSuffix gets the "Suffix" title; other types and a null list read
    // "Prefix".
    lblHeader = NewHeaderLabel(
        QStringLiteral("Manage %1 Entries")
            .arg(fList && fList->ListType() == ltSuffix ? QStringLiteral("Suffix") : QStringLiteral("Prefix")),
        4);
    header->addWidget(lblHeader);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    auto* left = new QVBoxLayout;
    auto* listArea = new QGridLayout;
    lstItems = new QListWidget;
    lstItems->setMinimumSize(360, 200);
    pnlHelp = new QLabel(QStringLiteral("Add a Sequence or Separator using buttons below"));
    pnlHelp->setAlignment(Qt::AlignCenter);
    pnlHelp->setAutoFillBackground(true);
    listArea->addWidget(lstItems, 0, 0);
    // Placed in the same cell as the list and added later, so it lies over it while there are no
    // rows.
    listArea->addWidget(pnlHelp, 0, 0);
    left->addLayout(listArea);
    chkEnabled = new QCheckBox(QStringLiteral("Enabled ? "));
    left->addWidget(chkEnabled);
    auto* addRow = new QHBoxLayout;
    btnSequence = new plat::Button(QStringLiteral("Sequence"));
    btnSeparator = new plat::Button(QStringLiteral("Separator"));
    addRow->addWidget(btnSequence);
    addRow->addWidget(btnSeparator);
    addRow->addStretch();
    left->addLayout(addRow);
    body->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    btnEdit = new plat::Button(QStringLiteral("Edit"));
    btnDelete = new plat::Button(QStringLiteral("Delete"));
    btnDeleteAll = new plat::Button(QStringLiteral("Delete All"));
    btnMoveUp = new plat::Button(QStringLiteral("Move Up"));
    btnMoveDown = new plat::Button(QStringLiteral("Move Down"));
    for (plat::Button* b : {btnEdit, btnDelete, btnDeleteAll, btnMoveUp, btnMoveDown})
        buttons->addWidget(b);
    buttons->addStretch();
    for (plat::Button* b : {btnSequence, btnSeparator, btnEdit, btnDelete, btnDeleteAll, btnMoveUp, btnMoveDown}) {
        b->setFixedSize(96, 26);
        b->setAutoDefault(false);
    }
    body->addLayout(buttons);
    root->addLayout(body);
    btnClose = NewDialogButton(QStringLiteral("Close"), plat::mrOk);
    AddButtonRow(root, {btnClose});

    btnSeparator->OnClick = [this] { AddSeparator(); };
    btnSequence->OnClick = [this] { AddSequence(); };
    btnEdit->OnClick = [this] { Edit(); };
    btnDelete->OnClick = [this] { Delete(); };
    btnDeleteAll->OnClick = [this] { DeleteAll(); };
    btnMoveUp->OnClick = [this] { MoveUp(); };
    btnMoveDown->OnClick = [this] { MoveDown(); };
    connect(lstItems, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
    connect(lstItems, &QListWidget::currentRowChanged, this, [this] { UpdateCommands(); });
    // Set before the signal is connected, so showing the initial state does not write back to the
    // list.
    chkEnabled->setChecked(fList && fList->Enabled());
    connect(chkEnabled, &QCheckBox::toggled, this, [this](bool on) {
        if (fList)
            fList->SetEnabled(on);
        // Switching the list off blocks adding at once, but existing entries can still be edited,
        // moved and deleted.
        UpdateCommands();
    });
    // Repeats the check every 100 ms, so a hook or list state that changes elsewhere shows up
    // without a signal.
    tmrCommands = new QTimer(this);
    tmrCommands->setInterval(100);
    connect(tmrCommands, &QTimer::timeout, this, [this] { UpdateCommands(); });
    tmrCommands->start();
    BuildRows();
}

void TfrmXLSManageFrontBack::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
}

void TfrmXLSManageFrontBack::BuildRows()
{
    // clear() loses the current row, so its number is saved first. It is restored only if still in
    // range: deleting the last of three rows leaves row 2 invalid and nothing is reselected here.
    const int row = lstItems->currentRow();
    lstItems->clear();
    if (fList)
        for (int i = 0; i < fList->Count(); ++i)
            lstItems->addItem(fList->items(i)->Summary());
    pnlHelp->setVisible(lstItems->count() == 0);
    if (row >= 0 && row < lstItems->count())
        lstItems->setCurrentRow(row);
    UpdateCommands();
}

// Looks the entry up by row number, which holds only while BuildRows adds a row for each list
// entry in order. Gives null without a list or a current row.
TBaseCellDecorator* TfrmXLSManageFrontBack::SelectedItem() const
{
    const int row = lstItems->currentRow();
    return fList && row >= 0 && row < fList->Count() ? fList->items(row) : nullptr;
}

void TfrmXLSManageFrontBack::UpdateCommands()
{
    const bool enabled = fList && fList->Enabled();
    btnSequence->setEnabled(enabled && bool(SequenceDialogHook()));
    btnSeparator->setEnabled(enabled);
    const bool selected = SelectedItem() != nullptr;
    btnEdit->setEnabled(selected);
    btnDelete->setEnabled(selected);
    // A selected entry implies a non-null fList, so the count is read only when that is certain.
    // At either end of the list MoveBy turns the step down.
    btnMoveUp->setEnabled(selected && fList->Count() > 1);
    btnMoveDown->setEnabled(selected && fList->Count() > 1);
    btnDeleteAll->setEnabled(fList && fList->Count() > 0);
}

void TfrmXLSManageFrontBack::AddSeparator()
{
    // The same condition as the button's, repeated because this method is public and can be called
    // without the button.
    if (!fList || !fList->Enabled())
        return;
    TfrmXLSSeparators dlg(this, nullptr, fList->ListType());
    dlg.SetHeaderColor(HeaderColor());
    if (dlg.ShowModal() != plat::mrOk)
        return;
    auto* sep = new TCellSeparators;
    // The dialog and its data end with this function, so the separators are copied into a new
    // object that is handed to the list.
    dlg.Separators()->AssignTo(sep);
    fList->Add(sep);
    BuildRows();
}

void TfrmXLSManageFrontBack::AddSequence()
{
    if (!fList || !fList->Enabled())
        return;
    auto seq = std::make_unique<TCellSequence>();
    // The new sequence takes the list's type before the dialog opens. If the user cancels, or no
    // hook is set, the unique_ptr destroys it and the list is unchanged.
    seq->SetDecoratorType(fList->ListType());
    if (!EditSequenceDecorator(this, seq->SeqData(), HeaderColor()))
        return;
    fList->Add(seq.release());
    BuildRows();
}

void TfrmXLSManageFrontBack::Edit()
{
    TBaseCellDecorator* d = SelectedItem();
    if (!d)
        return;
    // The decorator's actual class decides which dialog opens. A decorator of neither class is
    // left alone, and a cancelled dialog returns before the rows are rebuilt.
    if (auto* sep = dynamic_cast<TCellSeparators*>(d)) {
        TfrmXLSSeparators dlg(this, sep, sep->DecoratorType());
        dlg.SetHeaderColor(HeaderColor());
        if (dlg.ShowModal() != plat::mrOk)
            return;
        dlg.Separators()->AssignTo(sep);
    } else if (auto* seq = dynamic_cast<TCellSequence*>(d)) {
        if (!EditSequenceDecorator(this, seq->SeqData(), HeaderColor()))
            return;
    } else {
        return;
    }
    BuildRows();
}

void TfrmXLSManageFrontBack::Delete()
{
    TBaseCellDecorator* d = SelectedItem();
    if (!d)
        return;
    if (!ConfirmYesNo(QStringLiteral("Delete item %1 ?").arg(d->Summary()), QString(),
                      QStringLiteral("Confirm deletion?"), false))
        return;
    // The summary for the question is read before this point; d must not be used after its
    // removal.
    fList->Remove(d);
    BuildRows();
}

void TfrmXLSManageFrontBack::DeleteAll()
{
    if (!fList || fList->Count() == 0)
        return;
    if (!ConfirmYesNo(QStringLiteral("Delete ALL items ?  This is not undoable."), QString(),
                      QStringLiteral("Confirm deletion?"), false))
        return;
    fList->Clear();
    BuildRows();
}

void TfrmXLSManageFrontBack::MoveBy(int delta)
{
    const int row = lstItems->currentRow();
    // Stops at both ends: row 0 moved by -1 gives -1, and row 2 of 3 moved by 1 gives 3, which
    // equals the count. A non-null SelectedItem also guarantees that fList is set.
    if (!SelectedItem() || row + delta < 0 || row + delta >= fList->Count())
        return;
    fList->Move(row, row + delta);
    BuildRows();
    // BuildRows restores the old row number, where the neighbour now stands. This makes the
    // selection follow the moved entry, so repeated clicks keep moving the same one: from row 1
    // upwards, it goes to row 0.
    lstItems->setCurrentRow(row + delta);
}
