#pragma once
// The one process-wide print and view record that every drawing of pages,
// labels and fields reads, the stack object that makes another record
// current for one drawing operation, two small shared classes, the
// micrometre conversions that read the record's resolution, and the
// hand-over of a second start to the running instance.
#include "foundation/BaseControl.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdi/StreamedFont.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class ThermalPrinter; // the thermal printer driver of the printing subsystem

struct TPrnRec {
    plat::Canvas* Canvas = nullptr; // not owned
    plat::Rect LabClipRect;         // device pixels
    int32_t X1 = 0, Y1 = 0;         // origin offset, micrometres
    int32_t X2 = 0, Y2 = 0;         // extent, micrometres
    int32_t CX = 0;
    double ScaleX = 1.0, ScaleY = 1.0;
    int32_t PageNumber = 0, FirstPage = 0, LastPage = 0;
    int32_t CollatePrints = 1;
    QString ListName;
    plat::Color ListBGColor = plat::clWhite;
    plat::Color ListOutlineColor = plat::RGB(128, 128, 128);
    plat::Color ListTextColor = plat::clBlack;
    bool ShowText = true, ListView = true;
    int32_t Value = 0, StepValue = 1, RepeatValue = 1, AlongValue = 0, PagePosValue = 0;
    bool ShowFieldOutline = false, ShowTemplates = true, ShowLabelOutlines = true, ShowLabels = true;
    bool PrinterMode = false;
    bool ShowAllBuilds = true, PrintPageInfo = false, ShowPrePrinting = true;
    bool Underline6 = false, Underline8 = false, Underline9 = false, SubZero = false;
    bool ShowPrePrintOutlines = false;
    int32_t DPI = 0; // 0: the screen's
    int32_t MinY = 0, MaxX = 0, MaxY = 0;
    bool AllLines = false, ShowLines = true;
    ThermalPrinter* ThermPR = nullptr; // not owned
};

// The current record.
TPrnRec& PrnRec();

// Resets the drawing fields (LabClipRect, FirstPage, AlongValue, PagePosValue
// and DPI keep their values); the underline options come from the current
// user's "settings\Options".
void InitPrnRec(TPrnRec& rec);

// Whether all lines are printed: switch 23, else the options window's
// choice (hook), else "settings\Options" / "AllLines".
using TAllLinesQuery = std::function<bool()>;
void SetAllLinesQuery(TAllLinesQuery query);

// Makes a record current for one drawing operation: on destruction what the
// drawing changed goes back into the caller's record and the old record is
// current again.
class TPrnRecStack {
public:
    explicit TPrnRecStack(TPrnRec* APrnRec);
    ~TPrnRecStack();
    TPrnRecStack(const TPrnRecStack&) = delete;
    TPrnRecStack& operator=(const TPrnRecStack&) = delete;

    static void MakeCurrent(const TPrnRec* APrnRec);
    static void Copy(const TPrnRec& SrcPrnRec, TPrnRec* APrnRec);

private:
    TPrnRec FKeep;
    TPrnRec* FOriginal;
};

// Makes a caller's record current for a scope unless it already is (the
// stack's copies in and out are then left out). Rec() is the record to read
// and write meanwhile: what every drawing reads.
class TPrnRecInForce {
public:
    explicit TPrnRecInForce(TPrnRec& rec);
    TPrnRec& Rec() const { return PrnRec(); }

private:
    std::optional<TPrnRecStack> FStack;
};

// The change of a brick's position and size, micrometres.
class TDeltaBrick {
public:
    int32_t dMuLeft = 0, dMuTop = 0, dMuWidth = 0, dMuHeight = 0;
};

// Owns one font so that a font can be written and read as text through the
// component streaming (its text form is kept in a setting).
class TFontWrapper : public TBaseControl {
    PLAT_CLASS(TFontWrapper, TBaseControl)
public:
    explicit TFontWrapper(plat::Component* AOwner);
    plat::StreamedFont FFont;
    plat::Font& Font() { return FFont.Value; }
};

// Micrometre conversions; dpi is the current record's DPI or the screen's.
int32_t PrnRecDpi();
int32_t InchToMu(double x);
double MuToInch(int32_t mu);
int32_t MMToMu(double x);
double MuToMM(int32_t mu);
int32_t DevicePixelsToMu(int32_t px);
int32_t MuToDevicePixels(int32_t mu);
bool SameInPixels(int32_t a, int32_t b);

// Window class of the main window, the name under which a running instance
// listens for hand-overs.
QString MainWindowClass();

// A second start: when an instance runs, hands it the arguments (relative
// file paths made absolute) and returns true: this instance then ends. An
// instance that does not answer within kHandOverWaitMs is taken for hung:
// false, and this start goes on (its listener takes the endpoint over).
inline constexpr int kHandOverWaitMs = 5000;
bool HandOverToRunningInstance(const QStringList& arguments);

// What a running instance accepts from a second start: at most one existing
// file and the documented switches ("-" or "/" + a switch name or
// "DEFAULTS", with at most one character after the name). Everything else is
// dropped. Returns the arguments to process.
QStringList FilterHandedOverArguments(const QStringList& arguments);

// Listens for second starts; each accepted list goes to handler (normally the
// main window's ProcessCommandLine), and with onResultCode the update tool's
// result codes to that. False when the endpoint cannot be set up.
bool StartHandOverListener(std::function<void(const QStringList&)> handler,
                           std::function<void(uint16_t code)> onResultCode = {});
void StopHandOverListener();
