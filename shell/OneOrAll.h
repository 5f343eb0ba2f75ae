#pragma once
// TFormONEORALL ("Create option"): labels for the one selected template or
// for every template of its list. Not kept in the desktop settings.
#include "foundation/ui/BaseForm.h"

class QRadioButton;

class TFormONEORALL : public TBaseForm {
public:
    explicit TFormONEORALL(QWidget* parent = nullptr);
    QRadioButton *RadioButtonONE, *RadioButtonALL;
    plat::Button *btnOk, *btnCancel;
};
