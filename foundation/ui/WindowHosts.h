#pragma once
// The windows' answers to what the core tells and asks the user: each host
// shows the core's texts in the program's message dialogs (foundation/ui/Confirm),
// so a dialog automation or the no-screen default of those dialogs applies
// as to any other dialog. The programs install them at start-up.
class IErrorLogHost;
class ISettingsHost;
class INamingHost;
class IJobLoadHost;
class IListEditHost;
class IUpdateHost;
class IPrintHost;
class IStockHost;

IErrorLogHost& WindowErrorLogHost();
ISettingsHost& WindowSettingsHost();
INamingHost& WindowNamingHost();
IJobLoadHost& WindowJobLoadHost();
IListEditHost& WindowListEditHost();
IUpdateHost& WindowUpdateHost();
IPrintHost& WindowPrintHost();
IStockHost& WindowStockHost();

// Installs every host above (or, with false, puts the quiet answerers back):
// what the program does at start-up and the windows' test suites for a run.
void InstallEveryWindowHost(bool install);
