#pragma once
// Page printer calibration: the corrections stored per printer in the
// machine-wide settings, the calibration in force that page printing
// applies, the calibration page, and TfrmCalibrate that prints the page and
// takes the four distances the user measured on it.
#include "printing/ui/AdjustOutput.h"
#include "printing/options/CalibrationInForce.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;

// The corrections of one printer (the record the print run places with).
using TCalibration = TCalibrationInForce;
bool SameCalibration(const TCalibration& a, const TCalibration& b);
// "Printers\" + the name with characters below 32, above 122 and "\" blanked.
QString CalibrationKey(const QString& printerName);
// The stored values (defaults when none); stamp: the "DateTimeStamp" day number.
TCalibration ReadCalibration(const QString& printerName, double* stamp = nullptr);
// Writes the five values, "DateTimeStamp" := now.
bool WriteCalibration(const QString& printerName, const TCalibration& c);
// Reads the printer's values into the calibration in force.
void LoadCalibrationInForce(const QString& printerName);
// The measured distances (left, top, horizontal, vertical) and the
// corrections they give; the reference square is 50 mm from the edges and
// 100 mm wide.
TCalibration CalibrationFromDistances(const TAdjustValues& d);
TAdjustValues DistancesFromCalibration(const TCalibration& c);

// What the page's table shows.
struct TCalibrationPageInfo {
    TCalibration InForce;
    TAdjustValues Current, Previous;
    QString PrinterName, LastCalibrated;
    bool Inches = false;
};
// One page: the reference square (solid), the square as the corrections
// move it (dashed), measurement arrows, instructions and the table.
bool PrintCalibrationPage(QPrinter& printer, const TCalibrationPageInfo& info);

class TfrmCalibrate : public TfrmAdjustOutput {
public:
    explicit TfrmCalibrate(QWidget* parent = nullptr);
    ~TfrmCalibrate() override;

    // Chooses the printer (the print dialog by default); false cancels.
    std::function<bool(QPrinter& printer)> PrintDialog1;
    // The printer's name, and choosing another by name (the printer
    // object's own by default).
    std::function<QString()> CurrentPrinterName;
    std::function<void(const QString& name)> SelectPrinter;
    QString LastPrinterString, LastDateString;
    bool CalibPrintDone = false;

    QLabel *lblPrinter, *lblDate, *lblNote;
    // The refused value's edit and why, while it stays refused.
    QLabel* udError;
    plat::Button *btnPrint, *btnPrevious, *btnHelp;

    QPrinter& Printer() { return *FPrinter; }
    // Reads the current printer's values (what showing does).
    void OpenForPrinter();
    void PrintCalibration();
    void Previous();

    int GetHelpIDX() const override { return 108000; }
    bool Validate(int tag) override;
    int32_t DefaultValue(int tag) const override;

protected:
    bool MayChange() override;
    void Saved() override;
    void DefaultsSet() override;
    void Cancelled() override;
    void DoShow() override;

private:
    void updateInForce();
    void clearError();
    int FErrorTag = 0; // the edit udError speaks of
    std::unique_ptr<QPrinter> FPrinter;
};
