#pragma once
// The arrangement dialogs: "Align" for two or more items (TFormAlign), "Align"
// against the container for fewer (TFormALIGNINWINDOW), and "Size"
// (TFormSIZE). Each shows "No change" checked in both groups every time it
// opens; the caller reads the radio buttons after OK. ExecuteAlign and
// ExecuteSize are the label editor's commands over a selection.
#include "foundation/ui/BaseForm.h"

class QGroupBox;
class QRadioButton;
class TSelectedBricks;

class TArrangeDialog : public TBaseForm {
public:
    TArrangeDialog(QWidget* owner, const QString& caption, const QString& firstGroup, const QString& secondGroup);
    QGroupBox* grpFirst;
    QGroupBox* grpSecond;
    plat::Button* btnOk;
    plat::Button* btnCancel;

protected:
    QRadioButton* addChoice(bool first, const char* name, const QString& caption);
    void DoShow() override;

private:
    QRadioButton* FFirstNoChange = nullptr;
    QRadioButton* FSecondNoChange = nullptr;
};

class TFormAlign : public TArrangeDialog {
public:
    explicit TFormAlign(QWidget* owner = nullptr);
    QRadioButton *rbHNoChange, *rbHLefts, *rbHCentres, *rbHRights, *rbHSpaceEqually, *rbHCentreInWindow;
    QRadioButton *rbVNoChange, *rbVTops, *rbVCentres, *rbVBottoms, *rbVSpaceEqually, *rbVCentreInWindow;
};

class TFormALIGNINWINDOW : public TArrangeDialog {
public:
    explicit TFormALIGNINWINDOW(QWidget* owner = nullptr);
    QRadioButton *RadioButtonHNOCHANGE, *RadioButtonHLEFT, *RadioButtonHRIGHT, *RadioButtonHCENTREINWINDOW;
    QRadioButton *RadioButtonVNOCHANGE, *RadioButtonVTOP, *RadioButtonVBOTTOM, *RadioButtonVCENTREINWINDOW;
};

class TFormSIZE : public TArrangeDialog {
public:
    explicit TFormSIZE(QWidget* owner = nullptr);
    QRadioButton *RadioButtonWNOCHANGE, *RadioButtonWFIRST, *RadioButtonWSMALLEST, *RadioButtonWLARGEST;
    QRadioButton *RadioButtonHNOCHANGE, *RadioButtonHFIRST, *RadioButtonHSMALLEST, *RadioButtonHLARGEST;
};

// Shows the fitting align dialog and applies the choice, horizontal first;
// true when anything was chosen (the caller redraws).
bool ExecuteAlign(TSelectedBricks& selection, QWidget* owner = nullptr);
bool ExecuteSize(TSelectedBricks& selection, QWidget* owner = nullptr);
