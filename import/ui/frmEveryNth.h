#pragma once
// Editor of one interval text (an every-Nth setting) and EditEveryNth, the
// way every caller opens it.
#include "import/ui/frmXLSBaseDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TNthOutput;

class TfrmEveryNth : public TfrmXLSBaseDialog {
public:
    explicit TfrmEveryNth(QWidget* aOwner = nullptr);
    void SetHeaderColor(TColor aColor) override;

    void fromNthOutput(const TNthOutput& aNthOutput);
    void toNthOutput(TNthOutput& aNthOutput) const;

    QLabel* lblHeader;
    QLineEdit* edtText;
    QCheckBox* chkBlank;
    QCheckBox* chkInsertEvery;
    QSpinBox* spnInterval;
    QLabel* lblOrdinal;
    QComboBox* cbxStart;
    QLabel* lblStartNum;
    QSpinBox* spnStartNum;
    QComboBox* cbxEnd;
    QLabel* lblEndNum;
    QSpinBox* spnEndNum;
    QCheckBox* chkTop;
    QCheckBox* chkTail;
    plat::Button* btnOK;
    plat::Button* btnCancel;

private:
    void UpdateVisibility();
    void UpdateEnabling();
    QString fSavedText;
};

// Edits aNthOutput in a TfrmEveryNth; true (and the setting written) on OK.
bool EditEveryNth(QWidget* AOwner, TNthOutput* aNthOutput, TColor aHeaderColor);
