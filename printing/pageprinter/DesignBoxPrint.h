#pragma once
// A design printed on a page printer, and the system's printers as the
// designers' printer metrics read them.
class QPrinter;
class TDesignBox;

// True size on the printer at its exact resolution, the page at the
// printable area's origin; items without canPrint are left out. Throws
// plat::Exception when the printer fails (items and zoom are restored).
void PrintDesignBox(TDesignBox& box, QPrinter& printer);
// The same on the system's default printer.
void PrintDesignBox(TDesignBox& box);

// Makes the system's printers (through Qt's print support) the designers'
// printer source (SetDesignPrinterSource). Until a program installs it, the
// designers see no printer and measure at the screen's resolution.
void InstallSystemPrinterSource();
