#pragma once
// TfrmTrunc ("Truncate label data"): how the label-list export shortens
// texts longer than the cable ID format holds. It is made once and keeps
// the last choice between showings.
#include "foundation/ui/BaseForm.h"

class QLineEdit;
class QRadioButton;
class QSpinBox;

enum class TTruncMode { Right, Split, Left };

// A text of at most 18 characters as the ID format holds it: right keeps
// the first 16 and adds "..", split the first split characters, ".." and
// the text's last 16 - split, left ".." and its last 16.
QString TruncateExportText(const QString& text, TTruncMode mode, int split);

class TfrmTrunc : public TBaseForm {
public:
    explicit TfrmTrunc(QWidget* parent = nullptr);

    QRadioButton *rTrunc, *sTrunc, *lTrunc;
    QLineEdit* edtSplit;
    QSpinBox* spnSplit;
    plat::Button* btnOk;

    TTruncMode Mode() const;
    // The split box's number; 8 when it holds none.
    int SplitCount() const;

private:
    void updateSplitControls();
};
