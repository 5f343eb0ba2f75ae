#pragma once
// Chooser of a line's sort order. Super-modal when the import window cannot
// go on without an order: no Cancel, no close box, Esc does nothing.
#include "import/ui/frmXLSBaseDialog.h"

#include <vector>

class QCommandLinkButton;
class QLabel;

enum TSortOrderDialogMode { sodmSuperModal, sodmNormal };

class TfrmXLSSortOrder : public TfrmXLSBaseDialog {
public:
    explicit TfrmXLSSortOrder(QWidget* aOwner = nullptr);

    static TCellListSortOrder Execute(QWidget* aOwner, TCellListSortOrder CurrentSortOrder, TSortOrderDialogMode aMode);

    void SetHeaderColor(TColor aColor) override;
    TCellListSortOrder SortOrder() const { return fSortOrder; }
    void SetSortOrder(TCellListSortOrder v);
    TSortOrderDialogMode Mode() const { return fMode; }
    void SetMode(TSortOrderDialogMode v);

    QLabel* lblHeader;
    QLabel* lblSubtitle;
    QLabel* lblInfo;
    std::vector<QCommandLinkButton*> OrderButtons; // tag: the order's ordinal
    plat::Button* btnCancel;

protected:
    bool CloseQuery() override;
    void reject() override;

private:
    TCellListSortOrder fSortOrder = clsoColRow;
    TSortOrderDialogMode fMode = sodmNormal;
};
