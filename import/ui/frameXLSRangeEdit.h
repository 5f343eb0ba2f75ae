#pragma once
// Four small fields for the corner cells of a range: "From" column, row
// "to" column, row. Typing moves on by itself, so A, 1, 2, B, 3, 4 typed in
// one go fills all four.
#include "import/classCellImport.h"

#include <QFrame>

class QLineEdit;

class TframeXLSRangeEdit : public QFrame {
public:
    explicit TframeXLSRangeEdit(QWidget* parent = nullptr);

    // The range is the caller's; reading writes the fields back into it.
    TCellRange* Range();
    void SetRange(TCellRange* aRange);
    bool IsValid() const;
    void InitFocus();

    QLineEdit* edtFromCol;
    QLineEdit* edtFromRow;
    QLineEdit* edtToCol;
    QLineEdit* edtToRow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCellRange* fRange = nullptr;
};
