#pragma once
// Registers printing's windows in the start-up order (the options window).
void registerPrintingWindowHooks();
