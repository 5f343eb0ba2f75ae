#pragma once
// What printing needs of the program around it, in one place: feature
// switches, per-user settings, message boxes, message pumping, the
// diagnostic log, the global print record and the main window's second
// printer port. Each entry has a working default; start-up (and tests)
// may replace entries with the program's own services.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// Feature switches printing reads.
enum TPrintFeature : int {
    featVuvizerod = 6,
    featRFID = 7,
    featCustomSplit = 19,
    featThermal = 20,
    featAllLines = 23,
    featDSPRINT = 24,
    featFineAdjust = 25,
    featLOWERDPI = 30,
    featCLPPRINTER = 31,
    featBITMAP = 35,
    featCUTTER = 36,
    featPRINTTOFILE = 38,
    featLOGRFDATA = 46,
    featLOGTHERM = 47,
    featLOGFINDTHERM = 48,
};

// The part of the global print record a print run reads.
struct TPrintRunRecord {
    int32_t FirstPage = 0;
    int32_t LastPage = 1; // exclusive
    int32_t CollatePrints = 1;
    int32_t Value = 0; // the label being drawn
};

struct TPrintServices {
    std::function<bool(int feature)> HasFeature;
    std::function<void(int feature, bool on)> SetFeature;
    // Text values under the current user's program settings ("settings\Options" ...).
    std::function<QString(const QString& key, const QString& name, const QString& def)> ReadString;
    std::function<bool(const QString& key, const QString& name, const QString& value)> WriteString;
    // One-button message box (header, caption as the dialogs take them);
    // the default tells the installed IPrintHost.
    std::function<void(const QString& prompt, const QString& header, const QString& caption)> ShowInfo;
    // Two-button question with the callers' captions and button pictures;
    // true for the OK button. The default asks the installed IPrintHost.
    std::function<bool(const QString& prompt, const QString& header, const QString& caption, const QString& okCaption,
                       int okImage, const QString& cancelCaption, int cancelImage)>
        ConfirmCustom;
    // Pumps the application's messages for about ms milliseconds.
    std::function<void(int ms)> ProcessMessages;
    // Milliseconds of a monotonic clock (time-outs are measured on it).
    std::function<int64_t()> TickCount;
    // Shows a page picture file on its way to the printer (switch BITMAP).
    std::function<void(const QString& bmpFile, const QString& caption)> PreviewPage;
    // A line of the diagnostic log.
    std::function<void(const QString& caption, const QString& text)> Dump;
    std::function<TPrintRunRecord()> PrintRecord;
    // The main window's second-printer port (empty when none).
    std::function<QString()> SecondPort;
    // The file name, without folder and extension, of the open job's template.
    std::function<QString()> TemplateFileName;
};

// The process-wide services; entries never empty.
TPrintServices& PrintServices();
// Puts every entry back to its default (tests).
void ResetPrintServices();

// Integer setting read as text: the first "," removed, then converted;
// the default when missing or not a whole number.
int32_t ReadPrintInteger(const QString& key, const QString& name, int32_t def);

// Run flags of printing: a print command is running; stop the running print.
extern std::atomic<bool> PrintBusy;
extern std::atomic<bool> PrintAbort;
// The user cancelled printing in a label-stock check.
extern std::atomic<bool> PrintCancelled;
