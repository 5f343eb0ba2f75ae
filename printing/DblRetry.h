#pragma once
// The three-button retry dialog with a second header and prompt below the
// first (the print command's pre-print question shows the template's
// remarks there). Every call works on a fresh clone of the template
// dialog, so calls can nest.
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmDblRetry : public QDialog {
    Q_OBJECT
public:
    // Modal results of the three buttons.
    enum { mrOk = 1, mrCancel = 2, mrRetry = 4 };
    // Pictures of the shared button images the buttons show by default.
    enum { imgOk = 34, imgRetry = 37, imgCancel = 29 };

    explicit TfrmDblRetry(QWidget* parent = nullptr);

    void SetHeader(const QString& text);
    void SetPrompt(const QString& text);
    void SetHeader2(const QString& text);
    void SetPrompt2(const QString& text);
    void Clone(const TfrmDblRetry& source);

    QString Header() const;
    QString Header2() const;
    QString Prompt() const;
    QString Prompt2() const;
    QColor HeaderColor() const;
    QColor Header2Color() const;

    // Buttons: 0 OK, 1 middle (retry), 2 cancel.
    void SetButton(int index, const QString& caption, int image);
    QString ButtonCaption(int index) const;
    int ButtonImage(int index) const { return FImages[index]; }
    // Called by the auto-confirm timer while the dialog is shown; a
    // non-zero answer closes it with that result.
    std::function<int(TfrmDblRetry&)> AutoConfirm;

    QLabel* lblHeader = nullptr;
    QPlainTextEdit* mmoPrompt = nullptr;
    QWidget* pnlInput = nullptr;
    QWidget* pnlMid = nullptr;
    QLabel* lblHeader2 = nullptr;
    QWidget* pnlPrompt2 = nullptr;
    QPlainTextEdit* mmoPrompt2 = nullptr;
    QTimer* tmrAutoConfirm = nullptr;

private:
    void pollAutoConfirm();
    static void colourHeader(QLabel* label, bool important);

    QPushButton* FButtons[3] = {nullptr, nullptr, nullptr};
    int FImages[3] = {imgOk, imgRetry, imgCancel};
};

// The template of every call, created with the program's windows.
extern TfrmDblRetry* frmDblRetry;
// Auto-confirm for all retry dialogs (tests, unattended runs); empty: none.
extern std::function<int(TfrmDblRetry&)> DblRetryAutoConfirm;

int DblRetryDialog(const QString& prompt, const QString& header, const QString& prompt2, const QString& caption,
                   const QString& header2);
int DblRetryDialogButtons(const QString& prompt, const QString& header, const QString& prompt2, int cancelImage,
                          const QString& cancelText, int middleImage, const QString& middleText, int okImage,
                          const QString& okText, const QString& caption, const QString& header2);
