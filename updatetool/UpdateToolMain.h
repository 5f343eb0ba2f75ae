#pragma once
// The main block of Orlenby Update.
#include <QString>

// Runs the tool: one at a time (a second start ends at once), its own
// error log, then the update window until the tool ends.
int UpdateToolMain(int argc, char** argv);

// The tool's own error log: "Orlenby Update Error.log" in $QV_USER_DIR, else
// in the per-user data location's "Orlenby" folder; it does not depend on the
// product or settings key the command line names.
QString UpdateToolErrorLogFile();
