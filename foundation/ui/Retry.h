#pragma once
// The confirmation window with a third button, "&Retry", between the two.
#include "foundation/ui/Confirm.h"

class TfrmRetry : public TfrmConfirm {
public:
    explicit TfrmRetry(QWidget* parent = nullptr);
    plat::Button* btnRetry;
    void InitForm() override;
    void Clone(TfrmConfirm* from) override;
};

// The shared retry window of the innermost call in progress.
TfrmRetry* frmRetry();
void FreeSharedRetry();
TfrmRetry* NewRetryForm();
void RestoreRetryForm(TfrmRetry* kept);

int RetryYesNoCancel(const QString& prompt, const QString& header = QString(), const QString& caption = QString());
int RetryCustom(const QString& prompt, const QString& header, const QString& caption, const QString& okCaption,
                int okImage, const QString& retryCaption, int retryImage, const QString& cancelCaption,
                int cancelImage);
int ShowRetry(const QString& prompt = QString(), const QString& header = QString(), const QString& caption = QString());
