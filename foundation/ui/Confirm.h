#pragma once
// Message dialogs of the program. Every call works on a fresh window cloned
// from the shared instance frmConfirm (or frmRetry), so dialogs may nest and
// settings put on the shared instance beforehand (a never-ask-again key, an
// automatic-confirm callback) carry into the window shown.
//
// Never ask again, as callers use it:
//   if (frmConfirm()->NeverAgain("MyQuestion", true)) -> skip, answer stands
//   else ask with a routine below; then frmConfirm()->ClearNeverAgain().
// Input history lives under "Status\Hist" + the prompt's letters and digits.
//
// Automation: SetDialogAutomation installs a function that answers every
// dialog instead of showing it (tests, batch runs); it sees the fully
// configured window and returns the modal result. Without a display (the
// offscreen and minimal platforms) and without automation, a dialog answers
// with its default button.
#include "foundation/ui/BaseForm.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QAction;

// Polled once a second while a dialog shows; 0 = go on waiting.
using TAutoConfirm = std::function<int()>;

class TfrmConfirm : public TBaseForm {
public:
    explicit TfrmConfirm(QWidget* parent = nullptr);
    ~TfrmConfirm() override;

    plat::Panel* pnlTop;
    QLabel* lblHeader;
    plat::Panel* Panel2;
    plat::Panel* pnlPrompt;
    QPlainTextEdit* mmoPrompt;
    plat::Panel* pnlInput;
    QComboBox* cbxInput; // null until InputBox() or an input shown makes it
    QLineEdit* edtInput;
    plat::Panel* pnlNeverAgain;
    QCheckBox* cbxNeverAskAgain;
    plat::Panel* pnlBase;
    plat::Button* btnCancel;
    plat::Button* btnOk;
    QAction* actYes;
    QAction* actNo;
    QTimer* tmrAutoConfirm;

    bool bInitDone = false;
    bool bChosen = false;
    bool FFocusOK = false;
    QString naKey;
    TAutoConfirm FAutoConfirm;

    virtual void InitForm();
    virtual void Clone(TfrmConfirm* from);

    void SetHeader(const QString& text);
    QString Header() const;
    QColor HeaderColor() const;
    void SetHeaderColor(const QColor& c);
    void SetPrompt(const QString& text);
    QString GetPrompt() const;
    int PromptLineCount() const;
    QString Input() const;
    bool Checked() const;
    void SetButtonText(plat::Button* btn, const QString& txt);
    bool NeverAgain(const QString& key, bool Enable, const QString& PromptTxt = QString());
    void ClearNeverAgain();
    // The input history box (cbxInput), made on first call.
    QComboBox* InputBox();

    // Shows the window modally (or hands it to the automation); the modal
    // result.
    int Execute();
    // Shows without waiting (operation in progress).
    void ExecuteModeless();

    // The lines a prompt is broken into (48 characters a line).
    static QStringList BreakPrompt(const QString& text);
    // The window that answers automatically is ended with this result.
    void EndWith(int modalResult);

protected:
    bool CloseQuery() override;
    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;
    void FormShow();
    void FormResize();
    void tmrAutoConfirmTimer();
    void btnOkClick() { bChosen = true; }
    void btnCancelClick() { bChosen = true; }
};

// The shared instance of the innermost call in progress (created on first
// use; CreateSharedDialogs makes both, the program's start only the
// retry window).
TfrmConfirm* frmConfirm();
// The shared instance's never-ask-again setting cleared; a window not made
// yet has none and stays unmade.
void ClearSharedNeverAgain();
void CreateSharedDialogs();
void FreeSharedDialogs();

// Clone-per-call plumbing (used by the routines and by windows built on
// the confirmation window).
TfrmConfirm* NewConfirmForm();
void RestoreConfirmForm(TfrmConfirm* kept);

using TDialogAutomation = std::function<int(TfrmConfirm& dialog)>;
void SetDialogAutomation(TDialogAutomation automation);
bool DialogAutomationActive();
// The modal result of the dialog's default button (how a dialog answers
// without a screen).
int DefaultButtonResult(TfrmConfirm& dialog);
// Automation installed, or no display to show a window on.
bool DialogsAnswerAutomatically();

// The splash window of the shell, sent behind a modal dialog for its time.
struct TSplashHooks {
    std::function<bool()> IsVisible;
    std::function<void()> ToBack;
    std::function<void()> ToFront;
    std::function<void()> Hide;
};
void SetSplashHooks(TSplashHooks hooks);
// Hides the splash when it shows (a help picture takes its place).
void HideVisibleSplash();

bool ShowInfo(const QString& prompt, const QString& header = QString(), const QString& caption = QString());
bool ShowInfoOK(const QString& prompt, const QString& header = QString(), const QString& caption = QString());
bool ShowInfoButton(const QString& prompt, const QString& header = QString(), const QString& caption = QString(),
                    const QString& buttonCaption = QString());
bool ConfirmYesNo(const QString& prompt, const QString& header = QString(), const QString& caption = QString(),
                  bool focusOnYes = true);
bool ConfirmOKCancel(const QString& prompt, const QString& header = QString(), const QString& caption = QString(),
                     bool focusOnOK = true);
bool ConfirmCustom(const QString& prompt, const QString& header, const QString& caption, const QString& okCaption,
                   int okImage, const QString& cancelCaption, int cancelImage, bool focusOnOK = true,
                   int extraWidth = 0);
bool InputRequired(QString& value, const QString& prompt = QString(), const QString& header = QString(),
                   const QString& caption = QString(), const QString& initialValue = QString(), bool masked = false);
bool ShowConfirm(const QString& prompt = QString(), const QString& header = QString(), const QString& caption = QString(),
                 bool inputShown = false, bool focusOnOK = true);
void ShowOperationInProgress(const QString& prompt = QString(), const QString& header = QString(),
                             const QString& caption = QString());
void HideOperationInProgress();
// The window of the operation in progress, while one shows.
TfrmConfirm* OperationInProgressForm();

// The application title the dialogs use as default caption.
QString ApplicationTitle();
// "Status\Hist" + the prompt's ASCII letters and digits, case kept.
QString InputHistoryKey(const QString& prompt);
