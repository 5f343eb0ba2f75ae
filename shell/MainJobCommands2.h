#pragma once
// More of the main window's job commands: opening a job, copying the job's data for
// another label type, deleting the selected labels, creating the labels of
// a fresh template and the default label font. InstallMainJobCommands2 sets
// their handlers.
#include <functional>

class TformMain;
namespace plat {
struct Font;
}

void InstallMainJobCommands2(TformMain& main);

void CopyJobData();
void DeleteSelectedLabels(TformMain& main);
void AutoCreateJobLabels(TformMain& main);
void SetDefaultLabelFont(TformMain& main);
// "&Open Job": the job dialog, then AfterJobOpened when a job was opened.
void OpenJobCommand(TformMain& main);
// Caption, template editing off, the job notes (offering "S&kip") and the
// mode view.
void AfterJobOpened(TformMain& main);

// The font dialog of "Set Default &Font": false cancels. With sizeFixed the
// size cannot be chosen (Qt's own dialog with its size controls hidden).
using TDefaultFontDialog = std::function<bool(plat::Font& font, bool sizeFixed)>;
TDefaultFontDialog& DefaultFontDialog();
