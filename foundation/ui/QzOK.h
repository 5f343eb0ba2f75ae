#pragma once
// TfrmQzOK: a plain window with a header, a main panel for the derived
// windows' content and OK and Cancel buttons.
#include "foundation/ui/BaseForm.h"

class QLabel;

class TfrmQzOK : public TBaseForm {
public:
    explicit TfrmQzOK(QWidget* parent = nullptr);
    plat::Panel* pnlTop;
    QLabel* lblHeader;
    plat::Panel* pnlMain;
    plat::Panel* pnlButtons;
    plat::Button* btnOk;
    plat::Button* btnCancel;

    QString Prompt() const;
    void SetPrompt(const QString& text);

protected:
    void resizeEvent(QResizeEvent* e) override;
};
