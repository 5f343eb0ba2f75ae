#pragma once
// The main window's print command: the pre-print question, the thermal
// print options or the page printer's print dialog, the label-stock checks,
// then every selected page of every collated copy on the thermal printer
// (and its side-2 printer for double-sided stock) or the page printer, and
// the run's print log entry. The TformMain members live in MainPrint.cpp.
#include "printing/options/CalibrationInForce.h"

#include <QString>

#include <cstdint>
#include <functional>

class QImage;
class QMarginsF;
class QPrinter;
class QPrintDialog;
class QWidget;
class TformMain;
class TJobSet;
struct TPrnRec;

// Who asked for the run: "&Print", "Print T&emplates", the graphical fine
// tune's test page, or the main window itself (the whole job, no question).
enum class TPrintSender { FilePrint, TemplatePrint, FineTune, Main };

// A thermal run is under way: pages go to the thermal printer.
extern bool ThermalRunActive;

// What the page printer's print dialog shows and what it gives back
// (1-based pages).
struct TPrintDialogValues {
    int FromPage = 1, ToPage = 1, MinPage = 1, MaxPage = 1;
    int Copies = 1;
    bool Collate = false;
};

class TfrmBmp;
// The page viewer of the BITMAP diagnostic, and it showing a picture modally.
TfrmBmp* PageViewer();
void ShowPageViewer(const QImage& page, const QString& caption);

struct TPrintCommandHooks {
    // The page printer's print dialog; false cancels. Empty: QPrintDialog
    // (MakePagePrintDialog).
    std::function<bool(QPrinter& printer, TPrintDialogValues& values)> PrintDialog;
    // The graphical fine tune after a test page; true when confirmed.
    // Empty: the step is left out.
    std::function<bool()> ShowGraphicFineTune;
    // The page bitmap on its way to a page printer (switch BITMAP).
    std::function<void(const QImage& page, const QString& caption)> ShowBitmap;
    // "Show 'Devices and Printers' Window": the desktop's printer tool (its
    // path, empty: none; empty hook: system-config-printer on the PATH) and
    // whether the printer service answers on localhost:631 (empty hook: a
    // connection is tried).
    std::function<QString()> PrinterTool;
    std::function<bool()> PrinterServiceAnswers;
};
TPrintCommandHooks& PrintCommandHooks();

// The print dialog with the values' range, copies and collation.
QPrintDialog* MakePagePrintDialog(QPrinter& printer, const TPrintDialogValues& values, QWidget* parent);
// Reads a dialog's answer back (the whole range when "All" was chosen).
void TakePrintDialogValues(const QPrinter& printer, TPrintDialogValues& values);

// The output device as the print record is placed on it: resolution,
// the printable area's offset and the paper's size, in device pixels.
struct TPrintDeviceCaps {
    int32_t LogPixelsX = 0, LogPixelsY = 0;
    int32_t PhysicalOffsetX = 0, PhysicalOffsetY = 0;
    int32_t PhysicalWidth = 0, PhysicalHeight = 0;
};
// The device caps of a page printer (an X offset above 600 pixels counts
// as a tenth), and of a thermal printer at dpi for the paper.
TPrintDeviceCaps PagePrinterCaps(const QPrinter& printer);
TPrintDeviceCaps ThermalPrinterCaps(int32_t dpi, int32_t paperMuWidth, int32_t paperMuHeight);
int32_t PhysicalOffsetXPixels(int32_t offset);

// The shifts the record adds up (job + template + fine tune, micrometres).
struct TPrintShifts {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// X1, Y1, X2, Y2, ScaleX, ScaleY and DPI of a record for a device, the
// paper, the shifts and the calibration in force.
void PlacePrnRec(TPrnRec& rec, const TPrintDeviceCaps& caps, int32_t paperMuWidth, int32_t paperMuHeight,
                 const TPrintShifts& shifts, const TCalibrationInForce& calibration);

// A page printer's margins that the device cannot print, in millimetres:
// none for a PDF file (Qt's PDF engine keeps 10 points of its own, which
// are no device's), the printable margins of the page layout otherwise.
QMarginsF UnprintableMarginsMM(const QPrinter& printer);
// Whether the page is drawn as vectors (PDF, and the printers Qt feeds
// with PDF) rather than as one page bitmap.
bool VectorPageDevice(const QPrinter& printer);
// The labels of the job's sheet that reach into those margins, as the
// warning names them (empty: every label can print whole).
QString LabelsInUnprintableMargins(const TJobSet& job, const QMarginsF& marginsMM);

// The output file of a double-sided print-to-file run: side 1 replaces the
// chosen name's last three characters by "1.prn", side 2 those of the
// side-1 name by "2.prn".
QString SidePrintFileName(const QString& name, int side);

// "&Print", "Print T&emplates" and "Show 'Devices and Printers' &Window",
// and the main window's printing hooks.
void InstallMainPrintCommands(TformMain& main);
