#pragma once
// What printing's windows ask of the program's later folders (display
// units, the main window, the label manager). The shell fills the entries;
// each has a working default or may be empty (the step is left out).
#include <QString>

#include <cstdint>
#include <functional>

struct TPrintShellHooks {
    // The display units: 0 inches, 2 millimetres. Default: the "Units"
    // setting, stored by SetUnitsCode.
    std::function<int()> UnitsCode;
    std::function<void(int code)> SetUnitsCode;
    // The main window's thermal printer port (empty when none).
    std::function<QString()> MainPort;
    std::function<QString()> MainPort2;
    // Redraws the main window's page view (and the label manager).
    std::function<void()> RedrawMain;
    // The main window's show-lines command: state, and set-and-execute.
    std::function<bool()> ShowLinesChecked;
    std::function<void(bool on)> SetShowLines;
    // The label manager's colour command follows the colour switch.
    std::function<void(bool on)> SetLabelManagerColour;
    // Plays a tutorial video by file name.
    std::function<void(const QString& video)> PlayVideo;
    // Runs the print command with the given window as sender (a test print).
    std::function<void(void* sender)> PrintTest;
};
TPrintShellHooks& PrintShellHooks();
void ResetPrintShellHooks();

// Display units helpers over the hooks.
int PrintUnitsCode(); // 0 or 2
bool PrintUnitsInches();
QString PrintUnitsSuffix(); // "in." or "mm."
int32_t PrintUnitsToMu(double value);
double PrintMuToUnits(int32_t mu);
