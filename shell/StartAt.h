#pragma once
// TfrmStartAt ("Start at line"): the row of the label sheet printing starts
// at. The up-down counts downwards the sheet: its up arrow goes one row up.
#include "foundation/ui/BaseForm.h"

#include <QSpinBox>

class QLineEdit;
class TformMain;

class TStartAtUpDown : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override { QSpinBox::stepBy(-steps); } // increment -1

protected:
    StepEnabled stepEnabled() const override
    {
        const StepEnabled e = QSpinBox::stepEnabled();
        StepEnabled swapped;
        if (e & StepUpEnabled)
            swapped |= StepDownEnabled;
        if (e & StepDownEnabled)
            swapped |= StepUpEnabled;
        return swapped;
    }
};

class TfrmStartAt : public TBaseForm {
public:
    explicit TfrmStartAt(QWidget* parent = nullptr);

    QLineEdit* edtStartAt;
    TStartAtUpDown* UpDown1;
    plat::Button *btnOk, *btnCancel;
    // The tutorial video of the window ("Start-at-Line.mp4").
    plat::Button* btnVideo;

protected:
    void showEvent(QShowEvent* e) override;
};

TfrmStartAt& frmStartAt();

// "&Start at Line": the window on the job's rows; OK sets the main window's
// start row, the list offsets and the page view.
void RunStartAtLine(TformMain& main);
