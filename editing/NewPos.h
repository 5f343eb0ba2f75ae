#pragma once
// "New position": the new place of a template configuration in the list.
// The caller sets HOLDCURRENTPOSTEXT and HOLDNEWPOSTEXT, shows it modally
// and reads HOLDNEWPOSTEXT after OK. Leaving the new position box with a
// text that is no unsigned whole number refuses it and puts the last
// accepted text back.
#include "foundation/ui/BaseForm.h"

#include <QString>

class QLineEdit;

class TFormNewPos : public TBaseForm {
public:
    explicit TFormNewPos(QWidget* owner = nullptr);

    QString HOLDCURRENTPOSTEXT, HOLDNEWPOSTEXT;
    QLineEdit* EditCURRENTPOS;
    QLineEdit* EditNEWPOS;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    // Checks the new position box as leaving it does; false: refused.
    bool CheckNewPos();

protected:
    void DoShow() override;
    bool CloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FChecking = false;
};

TFormNewPos* FormNewPos();
void FreeFormNewPos();
