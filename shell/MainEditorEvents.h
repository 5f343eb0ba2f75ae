#pragma once
// The main window's side of a Vuzer Ovodirod session: the handlers that
// keep the page view, the job detail boxes, the selection, the view
// toggles, the start row and the print command in step with the data-entry
// window and its design editor (TformMain::AttachDavivUredozerEvents), and
// the "Vuzer Ovodirod" command that opens the window on the current job
// (TformMain::EditDavivUredozer). The members live in MainEditorEvents.cpp.

class TformMain;

// Sets the handler of "actEditDavivUredozer" (InstallMainJobCommands calls it).
void InstallMainEditorEvents(TformMain& main);

// The fitted text size for the default font (TformMain::ChangeSizeMode): every fitted text field of
// the job refitted while the page record's canvas has that font; a positive
// size becomes the window's FLastFitSize. Refreshes the page unless a
// template update is under way.
void FitJobTextToDefaultFont(TformMain& main);

// The panel designers' job cache flag (TPanelJob): nothing sets it, so a
// session without immediate update always covers the page view.
bool PanelJobCacheActive();
