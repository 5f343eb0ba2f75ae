#pragma once
// The three-button retry dialog with a second header and prompt below the
// first (the print command's pre-print question shows the template's
// remarks there). Every call works on a fresh clone of the template
// dialog, so calls can nest.
#include "foundation/ui/Retry.h"

class QLabel;
class QPlainTextEdit;

class TfrmDblRetry : public TfrmRetry {
public:
    explicit TfrmDblRetry(QWidget* parent = nullptr);

    plat::Panel* pnlMid;
    QLabel* lblHeader2;
    plat::Panel* pnlPrompt2;
    QPlainTextEdit* mmoPrompt2;

    void SetHeader2(const QString& text);
    void SetPrompt2(const QString& text);
    QString Header2() const;
    QColor Header2Color() const;
    QString Prompt2() const;
    void Clone(TfrmConfirm* from) override;
};

// The template of every call (created on first use, or with the program's
// windows); FreeSharedDblRetry frees it at shut-down.
TfrmDblRetry* frmDblRetry();
void FreeSharedDblRetry();

int DblRetryDialog(const QString& prompt, const QString& header, const QString& prompt2, const QString& caption,
                   const QString& header2);
int DblRetryDialogButtons(const QString& prompt, const QString& header, const QString& prompt2, int cancelImage,
                          const QString& cancelText, int middleImage, const QString& middleText, int okImage,
                          const QString& okText, const QString& caption, const QString& header2);
