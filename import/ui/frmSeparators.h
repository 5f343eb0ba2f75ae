#pragma once
// The separators window of the older import: one separator text per
// alternate output line, and whether they repeat for each cell (offered
// only for more than one line). Created once at start-up and kept hidden;
// it edits a TSepData.
#include "foundation/ui/BaseForm.h"

class QCheckBox;
class QPlainTextEdit;
class TSepData;
namespace plat { class Button; }

class TfrmSeparators : public TBaseForm {
public:
    explicit TfrmSeparators(QWidget* parent = nullptr);

    void SetData(const TSepData& aData);
    void GetData(TSepData& aData) const;
    // The memo's lines; a last empty line does not count.
    QStringList Lines() const;

    QPlainTextEdit* memSeparators;
    QCheckBox* cbxCogged;
    plat::Button* btnOK;

private:
    void LinesChanged();
};

// The window the start-up creates; nullptr until then.
extern TfrmSeparators* frmSeparators;
