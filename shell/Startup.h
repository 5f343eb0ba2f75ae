#pragma once
// The program's start-up: a second start hands its command line to the
// running instance and ends; otherwise the diagnostic objects, the shared
// dialogs, the splash and the long-lived windows are made in their fixed
// order, the main window first among the registered ones, and the message
// loop runs until the main window has closed.
//
// Windows of later units join the order at their place by registering a
// factory under their class name (SetStartupWindowFactory) before
// RunQuibrelVextane; each window made is then reached by StartupWindow.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TformMain;

// Hides the window when hide is set, then handles pending events, so that a
// window that shows itself while it is made disappears again at once.
QWidget* HideFormAndPump(QWidget* form, bool hide);

// The window registry's order: "TformMain" first, then every other window.
const QStringList& StartupWindowOrder();
using TStartupWindowFactory = std::function<QWidget*()>;
// A window of the order is made by the start-up at its place, or, for one
// that nothing reaches before a command shows it, on first use: by the
// first StartupWindow call for it once the start-up has passed its place.
enum class TStartupMaking { AtStart, OnFirstUse };
// A factory for one class of the order; an unknown name is refused.
bool SetStartupWindowFactory(const QString& className, TStartupWindowFactory factory,
                             TStartupMaking making = TStartupMaking::AtStart);
// The window made under that class name (made now when it is made on first
// use), or nullptr.
QWidget* StartupWindow(const QString& className);
// Class names in the order the start-up made their windows (tests).
QStringList StartupWindowsMade();

// The windows of other units before the registered ones: the splash (its
// hiding operation too) and the please-wait window. The options window is
// made on first use (InstallOptionsWindow).
struct TStartupHooks {
    std::function<QWidget*()> CreateSplash;
    std::function<void()> HideSplash; // the splash's hiding operation
    std::function<QWidget*()> CreatePleaseWait;
    // What the start reads before its first window that measures text, while
    // Qt loads its fonts on a worker: after the splash's session start (an
    // earlier product's folder may move into this one's there).
    std::function<void()> ReadAhead;
};
TStartupHooks& StartupHooks();

// The default label font the program starts from: black, 12 points, bold;
// the main window names it.
void InitDefaultFont();

// Registers the classes of every library the program uses.
void RegisterProgramClasses();
// The windows answer what the core tells and asks the user (each floor's
// hosts beside its windows, see foundation/ui/WindowHosts).
void InstallWindowHosts();
// The panel designers' hooks: the job companion file on save, open and
// close, and the browser's test for panel label stock.
void InstallPanelDesignerHooks();

// The crash reporter of this run (a report file in the per-product folder
// on a fatal signal). Returns the name a report of an earlier run was kept
// under, or empty when that run ended normally.
QString InstallCrashReporter();
// Tells the user that the last run crashed and where its report is.
void TellEarlierCrash(const QString& report);

// Steps 3 to 11: everything after the hand-over up to the message loop.
// Returns the main window (owned by the caller).
TformMain* CreateProgramWindows();

// The whole start-up and the message loop; the process's exit code.
int RunQuibrelVextane(int argc, char** argv);
