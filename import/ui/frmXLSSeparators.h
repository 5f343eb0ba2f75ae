#pragma once
// Editor of one separator decorator: one separator text per line, on a
// working copy that the caller takes back on OK.
#include "import/ui/frmXLSBaseDialog.h"
#include "import/classCellDecorators.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

class TfrmXLSSeparators : public TfrmXLSBaseDialog {
public:
    TfrmXLSSeparators(QWidget* AOwner, const TCellSeparators* aSeparators, TDecoratorListType aListType);
    ~TfrmXLSSeparators() override;
    void SetHeaderColor(TColor aColor) override;
    TCellSeparators* Separators() const { return fSeparators.get(); }

    QLabel* lblHeader;
    QPlainTextEdit* memSeparators;
    QCheckBox* chkCogged;
    QLabel* lblInfo;
    QLabel* lblError;
    plat::Button* btnOK;
    plat::Button* btnCancel;

protected:
    bool CloseQuery() override;

private:
    QStringList MemoLines() const;
    std::unique_ptr<TCellSeparators> fSeparators;
};
