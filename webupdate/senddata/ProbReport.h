#pragma once
// TfrmProbReport ("Feedback/Support"): problem reports, feedback and support
// requests. The comment keeps its text between shows until a delivery
// succeeds; a problem report carries the error log.
#include "webupdate/senddata/SendData.h"

class QPlainTextEdit;

enum sdMode { sdProblem, sdFeedBack, sdSupport };

class TfrmProbReport : public TfrmSendData {
public:
    explicit TfrmProbReport(QWidget* parent = nullptr);
    ~TfrmProbReport() override;

    QLabel* lblFixedMessage;
    QPlainTextEdit* mmoComment;

    sdMode Mode() const { return FMode; }
    void SetMode(sdMode m) { FMode = m; }
    QString Text() const;
    void SetText(const QString& text);

    // Shows the window modally in the mode; true when the text was delivered.
    bool DoContact(sdMode runMode);
    void SetMessage(const QString& msg);

    QString TextBody() override;
    bool SubmitData() override;
    QString EmailTo() override { return SupportEmail(); }
    // The report itself, written under the name the body gives it, so the
    // mail carries the file it announces.
    QString Attach() override;
    void btnDoneClick(int method);
    void FormShow();

    static QStringList PromptLines();

protected:
    void DoShow() override;

private:
    void FitFixedMessage();
    sdMode FMode = sdProblem;
};
