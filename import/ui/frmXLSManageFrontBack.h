#pragma once
// Manager of a line's prefix or suffix list: separators and sequences are
// added, edited, deleted and ordered in place. Sequences are edited in the
// job editing windows' sequence dialog, which the editing library hands in
// through SequenceDialogHook() at start-up (import/ never includes it).
#include "import/ui/frmXLSBaseDialog.h"

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QTimer;
class TBaseCellDecorator;
class TCellDecoratorList;
class TSeqData;

struct TSequenceDialogRequest {
    QWidget* Owner = nullptr;
    TColor HeaderColor = plat::clBtnFace;
    bool ShowCogged = true;
    bool ShowAddToStream = false;
};
// Edits aData in the sequence dialog; true on OK. Without a hook no
// sequence can be made or edited.
using TSequenceDialogHook = std::function<bool(const TSequenceDialogRequest& aRequest, TSeqData& aData)>;
TSequenceDialogHook& SequenceDialogHook();
// The decorator's sequence edited in the dialog (step and repeat shown as
// at least 1); true and the decorator updated on OK.
bool EditSequenceDecorator(QWidget* aOwner, TSeqData& aSequence, TColor aHeaderColor);

class TfrmXLSManageFrontBack : public TfrmXLSBaseDialog {
public:
    TfrmXLSManageFrontBack(QWidget* AOwner, TCellDecoratorList* aList);
    void SetHeaderColor(TColor aColor) override;

    void AddSeparator();
    void AddSequence();
    void Edit();
    void Delete();
    void DeleteAll();
    void MoveUp() { MoveBy(-1); }
    void MoveDown() { MoveBy(1); }
    void UpdateCommands();

    QLabel* lblHeader;
    QListWidget* lstItems;
    QLabel* pnlHelp;
    QCheckBox* chkEnabled;
    plat::Button* btnSequence;
    plat::Button* btnSeparator;
    plat::Button* btnEdit;
    plat::Button* btnDelete;
    plat::Button* btnDeleteAll;
    plat::Button* btnMoveUp;
    plat::Button* btnMoveDown;
    plat::Button* btnClose;

private:
    void BuildRows();
    void MoveBy(int delta);
    TBaseCellDecorator* SelectedItem() const;
    TCellDecoratorList* fList;
    QTimer* tmrCommands;
};
