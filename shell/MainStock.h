#pragma once
// The main window's part in RFID label stock and the print log: the RFID
// message, the stock accounting's calls into the window, the print log's
// upload through the web update's form post, and their commands.
class TformMain;

void InstallMainStockHooks(TformMain& main);
void RemoveMainStockHooks();
// The print log window in the start-up order, and the stock hooks of the
// thermal options and the command line.
void registerStockWindowHooks();
