#pragma once
// More of the main window's job commands: copying the job's data for
// another label type, deleting the selected labels, and creating the
// labels of a fresh template. InstallMainJobCommands2 sets their handlers.
class TformMain;

void InstallMainJobCommands2(TformMain& main);

void CopyJobData();
void DeleteSelectedLabels(TformMain& main);
void AutoCreateJobLabels(TformMain& main);
