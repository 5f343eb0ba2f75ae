#pragma once
// The windows' answers to what the core tells and asks the user: each host
// shows the core's texts in the program's message dialogs (foundation/ui/Confirm),
// so a dialog automation or the no-screen default of those dialogs applies
// as to any other dialog. Each floor's windows answer its own hosts: these
// three here, the job-load and list-edit hosts in editing/EditingHosts, the
// print and stock hosts in printing/ui/PrintHosts, the update host in
// webupdate/ui/UpdateHosts. The programs install them at start-up.
class IErrorLogHost;
class ISettingsHost;
class INamingHost;
struct TUserMessage;

IErrorLogHost& WindowErrorLogHost();
ISettingsHost& WindowSettingsHost();
INamingHost& WindowNamingHost();

// Installs the hosts above (or, with false, puts the quiet answerers back).
void InstallFoundationWindowHosts(bool install);

// The core's message as an information dialog: with its default button
// row, or with the OK button only.
void ShowUserInfo(const TUserMessage& m);
void ShowUserInfoOK(const TUserMessage& m);

// Each host lives for the program, made on first use.
template <class Host>
Host& OneWindowHost()
{
    static Host host;
    return host;
}
