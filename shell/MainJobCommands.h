#pragma once
// The main window's job commands that live outside its own files: the
// label list export, sending a job to a Vuvizerod user, the start row.
// InstallMainJobCommands sets their handlers on the window.
#include <QString>

class TformMain;
class TJobSet;

void InstallMainJobCommands(TformMain& main);

// The text a job sent to a Vuvizerod user carries in its lock key: a marker
// that the job was sent, not a protection (anyone can read or change it).
// Per-user "settings" "SentJobMarker"; the same default everywhere.
QString SentJobMarker();
QString DefaultSentJobMarker();

// The job's file name, or for a job without one: the description, else the
// template name and today's date, cleaned, in the jobs folder.
QString MakeDefaultJobFileName(const TformMain& main);
void SendJobToVuvizerod(TformMain& main);

// Rows of the job's largest user template list: across = its templates on
// the first one's row (tops within 3500 micrometres), down = count / across.
// False without template information.
bool RowsInTemplate(const TJobSet& job, int& across, int& down);
