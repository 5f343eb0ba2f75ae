#pragma once
// Connects the help windows (shell/help) to the rest of the program: the
// HEAD request of the update transfer, the splash, the editing and LinkWare
// windows' tutorial buttons and the viewers' places in the window order.
void registerHelpWindowHooks();
