#pragma once
// The labelling program's side of the update tool: when a check or an
// installation starts, how the tool is found or started and with which
// arguments, what its result codes mean to the user, the module update
// thread of the first showing and the shut-down, and the one-off move of
// the distributor brand's older product data.
//
// The tool is a separate program beside ours (`orlenby-update`). "Its window
// appeared" means its endpoint "TfrmUpdate" (platform/ipc) is up; it
// answers a busy query and a close request there, and sends its result
// codes to our "TformMain" endpoint.
#include "foundation/ProductInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TformMain;
class TUpdateObject;

// The stored order is the value.
enum TUpdateCheckMode { updCheckStartup = 0, updCheckNOW = 1, updCheckInstall = 2, updCheckShutdown = 3 };

// The tool's arguments, one per parameter: "/version=", "/from=", "/title=",
// "/regkey=", "/product=", "/oem=" and, to install, "/perform=1". Each holds
// its value as it is (no quotes), so a caption cannot add a parameter.
QStringList BuildUpdateToolParams(const QString& caption, bool perform = false);
// The settings key path the tool is told about: "Software\" + the brand's
// company name (line breaks as "_") + "\" + product name + " Software".
QString UpdateToolRegKey();
// The tool's program name in the program's folder for the brand.
QString GetUpdateToolFileName(TOEMVersion brand);
QString GetUpdateToolFileName();

// What the checks use of the outside world; tests replace them.
struct TUpdateCheckHooks {
    std::function<QString()> ToolFolder; // empty: the program's folder
    // Asks the service for the waiting update (the waiting-update path):
    // a copy of its first entry, or nullptr when the query failed. Empty: a
    // TWebUpdate query.
    std::function<std::unique_ptr<TUpdateObject>()> QueryWaitingUpdate;
    std::function<void()> Terminate; // empty: the application quits
    // The embedded update (switch WEBUPDATE) is taken once the in-program
    // check is installed (InstallUpdateCheck, at start-up); until then the
    // tool does everything.
    bool EmbeddedRegistered = false;
    int ToolWaitMs = 5000;
};
TUpdateCheckHooks& UpdateCheckHooks();

// TformMain.CheckForUpdate: the entry point of every check; updObj is an
// update object ready to install, or nullptr.
void CheckForUpdate(TformMain& main, TUpdateCheckMode mode, TUpdateObject* updObj = nullptr);
// Starts the tool for the check (or finds it busy); true when it is up.
bool StartUpdateCheck(TformMain& main, TUpdateCheckMode mode);
// TformMain.UpdateCallback: one result code of the tool.
void UpdateCallback(TformMain& main, int16_t code);
// The message for a code (header and prompt); empty prompt for none.
struct TUpdateResultMessage {
    QString Header, Prompt;
};
TUpdateResultMessage UpdateResultMessage(int16_t code, bool afterStartupCheck);

// The module update thread: a running one is stopped (5000 ms at most) and
// a new one started; its completion re-applies changed settings and reloads
// the template catalogue when asked.
void StartModuleUpdate(TformMain& main);
void StopModuleUpdate();
// The embedded software update thread, stopped the same way.
void StopWebUpdate();

// Fills the main window's hooks and its "&Check for update" command.
void InstallUpdateCheck(TformMain& main);

// The distributor brand's older product: its data folder, settings key and
// INI file move to this product's names (once, at start-up).
void MigrateDistributorSettings();
// Moves every entry of source (names beginning with "." stay) into target:
// folders recursively, files replacing, a file already in target is deleted
// from source; source is removed at the end. False when something stayed.
bool MoveFolderContents(const QString& source, const QString& target);
