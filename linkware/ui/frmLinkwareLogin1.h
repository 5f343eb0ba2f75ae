#pragma once
// The LinkWare Live sign-in dialog. It works on the caller's login object:
// "Sign In" runs Login and keeps the dialog open with a message on failure;
// failures the service reports are counted and the third ends the dialog
// with No. The password lives only in its box until the dialog closes.
//
//   TfrmLinkwareLogin dlg(owner, &login);
//   dlg.SetUsername(saved);
//   if (dlg.ShowModal() == plat::mrOk) ...   // login is signed in
#include "foundation/ui/BaseForm.h"
#include "linkware/LinkwareLoginSettings.h"
#include "linkware/classLinkwareLiveAPI.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmLinkwareLogin : public TBaseForm {
public:
    TfrmLinkwareLogin(QWidget* AOwner, TLinkwareAPILogin* aLogin);
    ~TfrmLinkwareLogin() override;

    plat::Panel* pnlHeader;
    QLabel* imgHeader;
    QLabel* lblTitle;
    QLabel* lblInfo;
    QLabel* lblExplanation;
    QLabel* lblUsername;
    QLineEdit* txtUsername;
    QCheckBox* chkRememberMe;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    // Checked: the password shows in clear, for at most 15 seconds.
    QPushButton* btnShowPassword;
    QTimer* tmrShowPassword;
    QCheckBox* chkKeepToken;
    QLabel* lblLoginMessage;
    QLabel* lblURL;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    QString UserID() const;
    QString RememberToken() const;
    void SetUsername(const QString& v);
    // The user name as signed in with (trimmed).
    QString GetUsername() const;
    void SetRememberMe(bool v);
    bool GetRememberMe() const;
    void SetKeepToken(bool v);
    bool GetKeepToken() const;
    int FailedAttempts() const { return FFailedAttempts; }

    static constexpr int MaxFailedAttempts = 3;
    static constexpr int ShowPasswordMs = 15000;
    static constexpr unsigned HeaderColor = 7683870; // red 30, green 63, blue 117

protected:
    void DoShow() override;
    bool CloseQuery() override;

private:
    void ShowPasswordToggled(bool on);
    void MaskPassword();
    void HandleLoginError(TLinkwareAPIBaseClass* aRequest);
    void ShowLoginFailure();

    TLinkwareAPILogin* FLogin;
    bool FInitialised = false;
    int FFailedAttempts = 0;
    TApiEvent FSavedAfterExecute;
    TApiEvent FSavedOnError;
};


// The data-entry window's sign-in: presets the dialog from the settings,
// shows it and, on OK, makes the persona chosen last active, remembers or
// forgets the user name and takes "Keep me signed in" into the login.
// The dialog's modal result.
int ExecuteLinkwareLogin(QWidget* owner, TLinkwareAPILogin& login);
