#pragma once
// What the print options window chose for one print run, taken from it once
// it closed (or, for a page printer run, once it was set up: that run does
// not show it). The print command reads the run from this record, never
// from the window's controls.
#include <QString>

#include <cstdint>

struct TPrintRunOptions {
    bool Thermal = false;     // the built-in thermal driver prints the run
    bool PageInfo = false;    // page number and date at the top of each sheet
    bool DoubleSided = false; // two printers, one per side
    // The page range as typed (1-based; 0 when an edit holds no number) and
    // the highest page the range was offered.
    int StartPage = 1, EndPage = 1, MaxPage = 1;
    int Copies = 1;
    // The output file of a thermal run on the port "file:".
    QString PrintFileName;
    // The thermal printer's resolution when no printer is open yet.
    int32_t ThermalDpi = 0;
};
