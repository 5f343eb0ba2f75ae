#pragma once
// TfrmUpdateSettings ("Update Settings"): the proxy settings and the logging
// level of the update transfer. Every show reloads the stored values; OK
// saves, Cancel (also Escape and the window's close box) puts the loaded
// values back and saves those.
#include "foundation/ui/BaseForm.h"
#include "webupdate/ConnectionSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TfrmUpdateSettings : public TBaseForm {
public:
    explicit TfrmUpdateSettings(QWidget* parent = nullptr);
    ~TfrmUpdateSettings() override;

    void LoadSettings();
    void SaveSettings();
    // The values the controls hold.
    TConnectionSettings Values() const;

    int GetProxyType() const;
    void SetProxyType(int value);

    void cbxChangeProxy();
    void cbxProxyAuthClick();
    void btnCancelClick();

    QLabel* lblWarning;
    // Why updates are off when the service address is not "https://".
    QLabel* lblService;
    QLabel* lblLog;
    QComboBox* cboLog;
    QLabel* lblPtype;
    QComboBox* cboPtype;
    QLabel* lblServer;
    QLineEdit* ProxyServer;
    QLabel* lblPort;
    QLineEdit* ProxyPort;
    QCheckBox* cbxProxyAuth;
    QLabel* lblUser;
    QLineEdit* ProxyUser;
    QLabel* lblPass;
    QLineEdit* ProxyPass;
    plat::Panel* pnlButtons;
    plat::Button* btnOk;
    plat::Button* btnCancel;

protected:
    void DoShow() override;
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ApplyEnabling();
    void LayoutControls();
    void ShowServiceRefusal();
    static int BaseHeight();

    // The values as loaded, for Cancel.
    bool ProxyAuth = false;
    QString ProxyServerText, ProxyPortText, ProxyUserText, ProxyPassText;
    int FProxyType = 0;
    int LogLevel = 2;
};
