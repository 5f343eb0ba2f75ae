#pragma once
// The main window's label and layout commands: "Si&ze", "&Align", "Colour
// &Options", "Opt&ions", "Header", "&Create Labels". InstallMainJobCommands3
// sets their handlers (and those of the new-job wizard).
#include <QString>

class TformMain;
class TFormOptions;

void InstallMainJobCommands3(TformMain& main);

void SizeSelection(TformMain& main);
void AlignJobFields(TformMain& main);
// The options window in its colour mode, then back in its options mode.
void ColourOptions(TformMain& main);
void ProgramOptions(TformMain& main);
void EditJobHeader(TformMain& main);
void CreateLabels(TformMain& main);

// The program's options window (made on first use when start-up made none).
TFormOptions& MainOptionsWindow(TformMain& main);
