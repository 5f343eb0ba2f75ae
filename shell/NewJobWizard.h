#pragma once
// The main window's road from a template to a filled job: "&New Job" (the
// template browser, the configuration choice, then the data-entry window),
// "Label &Ridurado" (the data-entry window on the open job), the return from
// the data-entry window, and closing the job. InstallNewJobCommands sets
// their handlers and fills the RFID stock utility's job commands.
#include <functional>

class TformMain;
class TfrmDataEntry;

void InstallNewJobCommands(TformMain& main);

// "&New Job"; useRFIDTag when the stock utility starts a job from the
// mounted material (the browser then offers only that material).
void DoWizard(TformMain& main, bool useRFIDTag);
// Asks to save, replaces the job by one made from a template the browser
// chose, takes the template's fine tune; false when nothing was made.
bool CreateNewJob(TformMain& main);
// CreateNewJob, then the configuration choice for a template with more than
// one; the options' auto-create box is off meanwhile and restored after.
bool NewJobWithConfiguration(TformMain& main);
// "Select Confi&guration": the job's labels go, the configurations window
// runs modally; true when it closed with OK.
bool SelectConfiguration(TformMain& main);
// Closes the job (asks to save unless forced); false when it stays open.
bool DoCloseJob(TformMain& main, bool forced);
// "&Close Job": the job in job mode, else the template (asks to save it).
void CloseJobCommand(TformMain& main);


// The options window's boxes the commands read (the window's own boxes
// when it exists, else the stored options).
bool AutoCreateLabelsOnNewJob();
void SetAutoCreateLabelsOnNewJob(bool on);
