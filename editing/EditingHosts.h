#pragma once
// The editing windows' answers to the job loader and the list editor, shown
// in the program's message dialogs as the shared hosts are
// (foundation/ui/WindowHosts).
class IJobLoadHost;
class IListEditHost;

IJobLoadHost& WindowJobLoadHost();
IListEditHost& WindowListEditHost();

// Installs the hosts above (or, with false, puts the quiet answerers back).
void InstallEditingWindowHosts(bool install);
