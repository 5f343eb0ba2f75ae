#pragma once
// TfrmRepeat ("Repeating Text"): one text and how often it repeats. OK
// refuses an empty text and asks before TargetDataCount existing values are
// overwritten (unless "Add to Stream" is on).
#include "foundation/ui/BaseForm.h"

class QLineEdit;
class QSpinBox;
class TQzToggleButton;

class TfrmRepeat : public TBaseForm {
public:
    explicit TfrmRepeat(QWidget* AOwner = nullptr);

    plat::Panel* pnlMain;
    QLineEdit* edText;
    QSpinBox* spinRepeat;
    plat::Panel* pnlAdd;
    TQzToggleButton* selAddOn;
    plat::Panel* pnlButtons;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    QString Text() const;
    void SetText(const QString& v);
    int Num() const;
    // A count of 0 or less is ignored.
    void SetNum(int v);
    bool Add() const;
    void SetAdd(bool v);
    int TargetDataCount() const { return FTargetDataCount; }
    // A count above 0 also switches "Add to Stream" on.
    void SetTargetDataCount(int v);

protected:
    void DoShow() override;
    bool CloseQuery() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int FTargetDataCount = 0;
};
