#pragma once
// The program's general settings, its window layout and its recent files,
// carried from one run to the next in the per-user settings store, and the
// default font as text. The main window calls the loaders on its first
// showing and the savers while it closes (through MainHooks(), filled by
// InstallAppSettings).
//
// The options window and the job options window are not this unit's: the
// values their boxes show live in AppOptions() so that loading and saving
// work whether those windows exist or not; they read and write it.
#include "foundation/RegFont.h"

#include <QString>

class TFormOptions;
namespace plat {
struct Font;
}

struct TAppOptions {
    // The options window's boxes.
    bool SaveDesktop = true;     // CheckBoxSAVEDESKTOP
    bool SaveFileInfo = true;    // CheckBoxSAVEFILEINFO
    bool SaveSettings = true;    // CheckBoxSAVESETTINGS
    bool DelUnusedLabs = true;   // CheckBoxDELUNUSEDLABS
    bool ResetPage = true;       // CheckBoxRESETPAGE
    bool AutoCreateLabels = true; // CheckBoxAUTOCREATELABELS
    bool PrintPageInfo = false;  // cbxPrintPageInfo
    bool ThermalDriver = true;   // cbxThermalDriver
    bool AllLines = true;        // TFormOptions.GetAllLines
    // The job options' header alignment: "Left", "Centre" or "Right".
    QString Alignment = QStringLiteral("Centre");
    // The label manager's view scale.
    double LabScale = 5;
};
TAppOptions& AppOptions();
// The options window's boxes of AppOptions(): loading the settings fills
// the window's boxes, saving reads them, the options command does both
// around its showing, so that the window and the stored options agree.
void OptionsWindowFromAppOptions(TFormOptions& window);
void AppOptionsFromOptionsWindow(const TFormOptions& window);
// A window made after the settings were loaded: its boxes as they would be
// had it been made at the start (InstallOptionsWindow's onMade).
void OptionsWindowMade(TFormOptions& window);

bool LoadAppSettings();
bool SaveAppSettings(); // whether "UsethermalPrintDriver" was written
bool LoadDesktopSettings();
bool SaveDesktopSettings();
bool LoadFileInfoSettings();
bool SaveFileInfoSettings();


// A scale as stored: "." or "," as the decimal separator; not a number: 0.
double ScaleFromText(const QString& text);

// Fills the settings entries of MainHooks().
void InstallAppSettings();
