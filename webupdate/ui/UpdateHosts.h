#pragma once
// The update windows' answer to the web update, shown in the program's
// message dialogs as the shared hosts are (foundation/ui/WindowHosts).
class IUpdateHost;

IUpdateHost& WindowUpdateHost();

// Installs the host above (or, with false, puts the quiet answerer back).
void InstallUpdateWindowHosts(bool install);
