#pragma once
// Registers printing's windows in the start-up order (the options window).
void registerPrintingWindowHooks();
// The graphical fine tune window, modally, unless it shows already; the
// print command's busy flag is cleared meanwhile so that its test print can
// run. True when it closed with Done.
bool ShowGraphicFineTune();
