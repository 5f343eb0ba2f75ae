#pragma once
// Manager of a line's interval texts: add, edit, enable, delete and order
// them, and choose what happens when several fall on one output position.
// Changes go to the list at once; OnChange tells the owner after each one.
#include "import/ui/frmXLSBaseDialog.h"

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QTimer;
class QWidget;
class TOutputTransformList;
class TNthOutput;

class TfrmXLSIntervalText : public TfrmXLSBaseDialog {
public:
    TfrmXLSIntervalText(QWidget* AOwner, std::function<void()> OnChange);
    void SetHeaderColor(TColor aColor) override;

    TOutputTransformList* TransformList() const { return fTransformList; }
    void SetTransformList(TOutputTransformList* v);

    void Add();
    void Edit();
    void ToggleEnabled();
    void Delete();
    void DeleteAll();
    void MoveUp() { MoveBy(-1); }
    void MoveDown() { MoveBy(1); }
    // Command states (evaluated continuously in the window).
    void UpdateCommands();

    QLabel* lblHeader;
    QLabel* lblSubHeader;
    QListWidget* lstItems;
    QLabel* pnlHelp;
    plat::Button* btnAdd;
    plat::Button* btnEdit;
    plat::Button* btnDisable;
    plat::Button* btnDelete;
    plat::Button* btnDeleteAll;
    plat::Button* btnMoveUp;
    plat::Button* btnMoveDown;
    plat::Button* btnClose;
    QWidget* pnlOptions;
    QComboBox* cbxCollision;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRows();
    void Changed();
    void MoveBy(int delta);
    TNthOutput* SelectedItem() const;
    void SetToggleCaption(const TNthOutput* n);

    TOutputTransformList* fTransformList = nullptr;
    std::function<void()> fOnChange;
    int fOldIndex = -1;
    QTimer* tmrCommands;
};

// "Manage interval texts" with "(%d items)" for a non-empty list.
QString IntervalTextHint(int aCount);
