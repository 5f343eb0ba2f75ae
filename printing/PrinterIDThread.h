#pragma once
// The thermal printer locator: finds which printer queue the label printer
// answers on by sending each candidate queue a four-byte reset request and
// watching whether the job clears. Candidates are the queues whose device
// is a Citizen label printer the print server can see; no queue is ever
// added or re-pointed. TPrinterIDThread runs the search in the background
// for the main window; the options window runs it on the GUI thread.
#include "foundation/LogThread.h"
#include "platform/spooler/CupsSpooler.h"
#include "printing/options/ThermalOptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ThermalPrinter;
class TThermalOptions;

// What the locator needs of the windows around it. The window entries run
// on the GUI thread; each may be empty.
struct TLocateHooks {
    // Devices the print server sees; by default the server's discovery.
    std::function<QList<plat::SpoolDevice>()> Devices;
    std::function<void(const QString& port)> SetPort;    // the main window's first port
    std::function<void(const QString& port)> SetPort2;   // its second port
    // The options window's port list and port; the list's index chosen, or
    // none when no options window is open.
    std::function<std::optional<int>(const QString& port)> OptionsPort;
    std::function<void(const QString& text)> ShowStatus; // main window status bar, panel 2
    // Yes / No question of the second search.
    std::function<bool(const QString& prompt, const QString& header, const QString& caption)> ConfirmYesNo;
};
TLocateHooks& LocateHooks();
void ResetLocateHooks();
// The options window's port list while the window exists: the window sets
// it and clears it again. The default OptionsPort hook selects there.
std::function<int(const QString& port)>& OptionsWindowPort();

// Upper-cased, blank-free make and model of the printers sought start with this.
inline constexpr const char* kCitizenDevicePrefix = "CITIZENCL";
bool IsCitizenDevice(const plat::SpoolDevice& device);
// tptCitizen300 for a "631" device, else tptCitizen200 for a "621", else tptPaxar.
ThermalPrinterType LocatePrinterType(const QList<plat::SpoolDevice>& devices);
// The queues whose device is a Citizen label printer, in the spooler's order.
QStringList CitizenPorts(const QList<plat::SpoolDevice>& devices, const QList<plat::SpoolQueue>& queues);
// The ports the options window offers: every queue, and "file:" when
// printing to a file is allowed.
QStringList ThermalPortList();
// Today as the settings store it under "ThermalPrintLastIdDate".
int32_t LocateDayNumber();

class TPrinterIDThread : public TLogThread {
public:
    TPrinterIDThread();
    ~TPrinterIDThread() override;

    // The second search on the calling thread for the given first port.
    void FindSecondPrinter(const QString& port);

    ThermalPrinterType PrinterType() const { return FPrinterType; }
    QString Port() const { return FPort; }
    QString Port2() const { return FPort2; }
    QString Doing() const { return FDoing; }
    bool First() const { return FFirst; }
    bool IsActive() const { return FActive; }
    bool IsFinished() const { return isFinished(); }

protected:
    void Execute() override;

private:
    void Status(const QString& text);
    void SetMainPort1();
    void SetMainPort2();

    ThermalPrinterType FPrinterType = tptPaxar;
    bool FFirst = false;
    QString FPort;
    QString FPort2;
    QString FDoing;
    std::unique_ptr<ThermalPrinter> ThermPR;
    std::atomic<bool> FActive{false};
};

// The process-wide locate thread the main window starts and frees.
TPrinterIDThread* PrinterIDThread();
// Nothing while a thread is still running; otherwise a finished one is
// freed and a new one started.
void StartLocateThread();
bool LocateThreadRunning();
void TerminateLocateThread();
// Asks a running thread to stop, waits for it (at most waitMs, events
// flowing) and frees it.
void FreeLocateThread(int waitMs = 4000);
