#pragma once
// TfrmUpdate ("Web Update Tool"): the one window of Orlenby Update. The
// labelling program starts the tool to check for and download a software
// update in the background, or, once it has closed, to run the downloaded
// installer. The window shows the progress (gauge, file captions, status
// panels) and a tray icon; the update runs on the GUI thread, its waits
// keep the window's events flowing. Failures go back to the caller's main
// window as result codes over platform/ipc.
#include "foundation/ui/BaseForm.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QSystemTrayIcon;
class QToolBar;
class TUpdateObject;
class TWebUpdate;
class TfrmUpdateSettings;

// Result codes sent to the caller; from 0xF000 up they also end the tool.
namespace UpdateResult {
constexpr uint16_t NoDownloadFolder = 0xF002;
constexpr uint16_t NoCallingProgram = 0xF003;
constexpr uint16_t NothingWaiting = 0xF004;
constexpr uint16_t BadArgument = 0xF006;
constexpr uint16_t FirstEnding = 0xF000;
} // namespace UpdateResult

// The endpoints: the tool's own (a second start finds it and ends) and the
// calling main window's, which receives the result codes.
inline const QString kUpdateToolWindowClass = QStringLiteral("TfrmUpdate");
inline const QString kCallerWindowClass = QStringLiteral("TformMain");

// "hh:mm:ss" with the hours only when there are any, else "mm:ss".
QString FormatElapsed(int64_t ms);
// The tray icon's tip for a caller's window title (63 characters at most).
QString TrayTip(const QString& winTitle);
// The tagline under the gauge for a brand word.
QString TaglineForBrand(const QString& brand);

class TfrmUpdate : public TBaseForm {
public:
    explicit TfrmUpdate(QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    // Start-up with the tool's arguments (without the program name): the
    // command line, the calling program, the window settings, then the
    // update, the installation or the settings window.
    void FormCreate(const QStringList& arguments);

    // Runs once the tool ends (the window closed or a result code ended it);
    // the program quits there.
    void SetOnEnd(std::function<void()> onEnd) { FOnEnd = std::move(onEnd); }
    bool Ended() const { return FEnded; }

    bool ParseCommandLine(const QStringList& arguments);
    bool DetectCallingProgram();
    void LoadWindowSettings();
    void SaveWindowSettings();
    void ReportToCaller(uint16_t code);
    void BeginUpdate();
    // Runs the check and download; false when it failed or did not run.
    bool actUpdateExecute();
    void actCloseExecute();
    void actPropertiesExecute();
    void actTrayShowHideExecute();
    void actDetailsExecute();
    void UpdateStartEnabled();
    void ApplyProxySettings();
    void ProgressCallBack(TUpdateObject* upd);
    void DoingCallback(const QString& sDoing);
    void ShowSocketState();
    void ShowBufferFill();
    void InstallTrayIcon();
    void RemoveTrayIcon();
    // The pending software entries newer than the version, each older one's
    // file deleted; the count that was stored.
    int LoadPendingUpdates();
    void SavePendingUpdates();
    // Runs the complete downloaded installers, newest entry last; false when
    // one did not start (the ready flag then stays "1" and the window open).
    bool DoPerformUpdate();
    // The Stop action is on and the transfer is busy.
    bool InProgress() const;
    // The tool ends without having done what it was asked: the window shows
    // why (its Details the failures the run logged) and the tool ends when
    // the user closes it. Without a screen the reason goes to the error
    // stream and the tool ends.
    void EndWithReason(const QString& reason);
    QString Reason() const { return FReason; }
    // The failures of this run, as logged (">< " lines, without the prefix).
    QStringList Problems() const { return FProblems; }
    bool ReasonsToStandardError = false;

    // How long an installer may take to fail before it counts as started:
    // "WebUpdate" / "InstallerWaitMs", 30,000 by default.
    static int InstallerWaitMs();
    // The folder the calling program is looked for in (the tool's own).
    static QString ToolFolder();

    // What the command line and the detection found.
    QString sCallingExe;
    QString sWinTitle;
    bool bShow = false;
    bool bTest = false;
    bool bPerform = false;
    // "/startup=": the calling program's own check at its start, which the
    // user did not ask for: a check that fails ends without a window (logged).
    bool bStartup = false;
    bool CallerFound = false; // the caller's endpoint answered
    QString Version, RegKey, Product, Brand;
    bool RegProtect = false;

    TWebUpdate* FileTran() const { return FFileTran.get(); }
    TfrmUpdateSettings* UpdateSettings() const { return frmUpdateSettings; }

    QToolBar* ToolBar1;
    QAction* actDetails;
    QAction* actProperties;
    QAction* actClose;
    QAction* actTrayShowHide;
    QAction* actUpdate;
    QAction* actShowHide;
    QMenu* pmTray;
    plat::Panel* pnlDisplay;
    QProgressBar* Gauge;
    QLabel* lblTagline;
    plat::Panel* pnlCaptions;
    QLabel* lblFile;
    QLabel* lblVersion;
    QLabel* lblSize;
    QLabel* lblTime;
    plat::Panel* pnlDetails;
    QPlainTextEdit* mmoDetails;
    QStatusBar* StatusBar;
    QLabel* StatusPanels[4];
    QSystemTrayIcon* TrayIcon = nullptr;

protected:
    bool CloseQuery() override;
    void DoShow() override;
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ApplyIdentity();
    void LayoutControls();
    // Height from the panels shown (FormCanResize).
    void RecomputeHeight();
    void EndTool();
    void ShowHideWindow();
    QString CommandLineText() const;

    std::unique_ptr<TWebUpdate> FFileTran;
    TfrmUpdateSettings* frmUpdateSettings = nullptr;
    QStringList FArguments;
    std::function<void()> FOnEnd;
    bool FRunning = false;     // the update's Execute is under way
    bool FEndPending = false;  // asked to end while it was
    bool FEnded = false;
    bool FWindowSettingsLoaded = false;
    QString FReason;
    QStringList FProblems;
    // Where the download in view began, for the elapsed time and the rate.
    QString FProgressName;
    uint32_t FProgressTick = 0;
    bool FProgressBegun = false; // FProgressTick holds a start
    int64_t FProgressStart = 0;
};
