#pragma once
// The print windows' answers to the print path and the roll stock, shown in
// the program's message dialogs as the shared hosts are
// (foundation/ui/WindowHosts).
class IPrintHost;
class IStockHost;

IPrintHost& WindowPrintHost();
IStockHost& WindowStockHost();

// Installs the hosts above (or, with false, puts the quiet answerers back).
void InstallPrintWindowHosts(bool install);
