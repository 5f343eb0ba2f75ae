#pragma once
// TFormNEWLABSIZE ("Set label definition size"): the width and height of a
// new label definition, in the display units.
#include "foundation/ui/BaseForm.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

class TFormNEWLABSIZE : public TBaseForm {
public:
    explicit TFormNEWLABSIZE(QWidget* parent = nullptr);
    QLineEdit *EditWIDTH, *EditHEIGHT;
    QLabel *lblWidthUnits, *lblHeightUnits;
    QComboBox* ComboBoxLABELDEF;
    plat::Button *btnOk, *btnCancel;

    // In and out, micrometres; the program's default label size at first.
    int32_t LABELDEFMUWIDTH = 40000, LABELDEFMUHEIGHT = 10000;
    static constexpr int32_t MaxWidth = 900000, MaxHeight = 1200000;

protected:
    void DoShow() override;

private:
    void okClick();
};
