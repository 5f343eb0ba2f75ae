/*
 * Searches for the port of a thermal printer, normally on a background thread, and passes it to
 * the main and options windows. Execute derives the printer model from the spooler's device list,
 * creates a driver for it and lets the driver's Locate find the port; whether FPort is empty
 * decides between a first and a second printer. Window updates and questions go through
 * Synchronize. The functions at the end share one thread pointer without a lock, so they belong on
 * a single thread.
 */
#include "printing/PrinterIDThread.h"

#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"

#include "foundation/FieldDefs.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

namespace {

const QString kOptions = QStringLiteral("settings\\Options");

// Makes model names comparable whatever their case and spacing: "Citizen CL-S 621" becomes
// "CITIZENCL-S621". Text compared with the result must itself be upper case without spaces.
QString squeezed(const QString& text)
{
    QString out = text.toUpper();
    out.remove(QLatin1Char(' '));
    return out;
}

TLocateHooks defaultLocateHooks()
{
    TLocateHooks h;
    h.Devices = [] {
        auto cups = std::dynamic_pointer_cast<plat::CupsSpooler>(plat::defaultSpooler());
        std::optional<QList<plat::SpoolDevice>> found = cups ? cups->devices(10) : plat::cupsDevices();
        return found ? *found : QList<plat::SpoolDevice>();
    };
    // Asks for the registered function at each call, so the options window can register or
    // withdraw it after this table was built. No value means that no window took the port.
    h.OptionsPort = [](const QString& port) -> std::optional<int> {
        if (const auto& select = OptionsWindowPort())
            return select(port);
        return std::nullopt;
    };
    return h;
}

TPrinterIDThread*& locateThread()
{
    static TPrinterIDThread* thread = nullptr;
    return thread;
}

// Text that is not a number reads as false, even when def is true.
bool readFlag(const QString& name, bool def)
{
    return PrintServices().ReadString(kOptions, name, def ? QStringLiteral("1") : QStringLiteral("0")).toInt() != 0;
}

} // namespace

std::function<int(const QString& port)>& OptionsWindowPort()
{
    static std::function<int(const QString& port)> select;
    return select;
}

TLocateHooks& LocateHooks()
{
    static TLocateHooks h = defaultLocateHooks();
    return h;
}

void ResetLocateHooks() { LocateHooks() = defaultLocateHooks(); }

bool IsCitizenDevice(const plat::SpoolDevice& device)
{
    return squeezed(device.makeAndModel).startsWith(QLatin1String(kCitizenDevicePrefix));
}

// A 631 wins over a 621 in whatever order they are listed: 621 then 631 moves up to tptCitizen300,
// and 631 then 621 stays there. Without a match, or with an empty list, the result is tptPaxar.
ThermalPrinterType LocatePrinterType(const QList<plat::SpoolDevice>& devices)
{
    ThermalPrinterType type = tptPaxar;
    for (const plat::SpoolDevice& d : devices) {
        if (!IsCitizenDevice(d))
            continue;
        const QString name = squeezed(d.makeAndModel);
        if (name.contains(QLatin1String("631")))
            type = tptCitizen300;
        else if (name.contains(QLatin1String("621")) && type != tptCitizen300)
            type = tptCitizen200;
    }
    return type;
}

QStringList CitizenPorts(const QList<plat::SpoolDevice>& devices, const QList<plat::SpoolQueue>& queues)
{
    QStringList ports;
    for (const plat::SpoolQueue& q : queues) {
        // An empty address would otherwise match a device whose address is empty too.
        if (q.deviceUri.isEmpty())
            continue;
        for (const plat::SpoolDevice& d : devices)
            if (IsCitizenDevice(d) && d.uri.compare(q.deviceUri, Qt::CaseInsensitive) == 0) {
                ports << q.name;
                break;
            }
    }
    return ports;
}

QStringList ThermalPortList()
{
    QStringList ports;
    if (const auto queues = plat::defaultSpooler()->queues())
        for (const plat::SpoolQueue& q : *queues)
            ports << q.name;
    if (PrintServices().HasFeature(featPRINTTOFILE))
        ports << QStringLiteral("file:");
    return ports;
}

// Counts days from 30 December 1899, so 1 January 1900 is day 2.
int32_t LocateDayNumber() { return int32_t(QDate(1899, 12, 30).daysTo(QDate::currentDate())); }

// --- the thread --------------------------------------------------------------

TPrinterIDThread::TPrinterIDThread() : TLogThread(true) { setObjectName(QStringLiteral("PrinterID")); }

TPrinterIDThread::~TPrinterIDThread() = default;

// Runs the search on the caller's thread and returns when it is done. The port must not be empty,
// or Execute looks for a first printer instead; a filled FPort2 makes it skip the search.
void TPrinterIDThread::FindSecondPrinter(const QString& port)
{
    FPort = port;
    Execute();
}

void TPrinterIDThread::Status(const QString& text)
{
    Synchronize([this, text] {
        FDoing = text;
        if (LocateHooks().ShowStatus)
            LocateHooks().ShowStatus(text);
    });
}

void TPrinterIDThread::SetMainPort1()
{
    Synchronize([this] {
        const TLocateHooks& h = LocateHooks();
        const bool log = PrintServices().HasFeature(featLOGFINDTHERM);
        if (h.SetPort) {
            h.SetPort(FPort);
            if (log)
                LogText(QStringLiteral("TPrinterIDThread.SetMainPort1: formMain Port set to ") + FPort);
        } else if (log) {
            LogText(QStringLiteral("TPrinterIDThread.SetMainPort1: formMain Port NOT set"));
        }
        const std::optional<int> index = h.OptionsPort ? h.OptionsPort(FPort) : std::nullopt;
        if (index) {
            if (log) {
                LogText(QStringLiteral("TPrinterIDThread.SetMainPort1: formOptions Port set to") + FPort);
                LogText(QStringLiteral("TPrinterIDThread.SetMainPort1: cboThermConnect.ItemIndex set to") +
                        QString::number(*index));
            }
        } else if (log) {
            LogText(QStringLiteral("TPrinterIDThread.SetMainPort1: formOptions Port NOT set"));
        }
    });
}

void TPrinterIDThread::SetMainPort2()
{
    Synchronize([this] {
        if (LocateHooks().SetPort2)
            LocateHooks().SetPort2(FPort2);
    });
}

void TPrinterIDThread::Execute()
{
    FActive = true;
    const QList<plat::SpoolDevice> devices = LocateHooks().Devices ? LocateHooks().Devices() : QList<plat::SpoolDevice>();
    FPrinterType = LocatePrinterType(devices);
    TThermalOptions options;
    options.Clear(false);
    options.SetDevice(FPrinterType);
    options.Port.clear();
    auto statusTo = [this](const QString& text) { Status(text); };
    // An empty FPort asks for the first printer. Otherwise a second one is sought, but only with
    // featDSPRINT on, no abort pending, FPort2 still empty and DSPrinterAutoLocate not switched
    // off.
    if (FPort.isEmpty()) {
        ThermPR = ThermalPrinter::CreatePrinter(options, false, false);
        if (!ThermPR) {
            Status(QStringLiteral("USB port not identified. KVR-3 not found"));
        } else {
            // The logger and the status function capture this object, so the driver must not
            // outlive it; the reset at the end of Execute sees to that.
            ThermPR->SetLogger([this](const QString& text, bool append) {
                LogText(QStringLiteral("PrnID:") + text, append);
            });
            ThermPR->ThermOptsRef().SetFeed(false);
            ThermPR->SetStatus(statusTo);
            FPort = ThermPR->Locate(this, QString());
            if (PrintServices().HasFeature(featLOGFINDTHERM))
                LogText(QStringLiteral("TPrinterIDThread: Locate returned ") + FPort);
            if (!FPort.isEmpty())
                SetMainPort1();
            else if (ThermPR->LocateFoundNoSpooler())
                Status(QStringLiteral("USB port not identified. ") + ThermalPrinter::NoSpoolerText());
            else
                Status(QStringLiteral("USB port not identified. KVR-3 not found"));
        }
    } else if (PrintServices().HasFeature(featDSPRINT) && !PrintAbort && FPort2.isEmpty() &&
               readFlag(QStringLiteral("DSPrinterAutoLocate"), true)) {
        ThermPR = ThermalPrinter::CreatePrinter(options, false, false);
        if (!ThermPR) {
            Status(QStringLiteral("USB port not identified. No second KVR-3 found"));
        } else {
            FPort2 = ThermPR->Locate(this, FPort);
            if (!FPort2.isEmpty()) {
                // Stays true when no question hook is set, so the found port is then taken as the
                // second. The lambda writes it by reference, which relies on Synchronize returning
                // only after the answer.
                bool second = true;
                Synchronize([&second] {
                    if (LocateHooks().ConfirmYesNo)
                        second = LocateHooks().ConfirmYesNo(
                            QStringLiteral("Was the printer that just responded\r\nthe second in the chain?"),
                            QStringLiteral("Second Printer found"), QStringLiteral("Locate Printers"));
                });
                // With FPort "A" and FPort2 "B", the answer no swaps them to "B" and "A", and both
                // windows' ports must be set again. After a yes FPort is unchanged, so port 2
                // alone is passed on.
                FFirst = !second;
                if (FFirst) {
                    std::swap(FPort, FPort2);
                    SetMainPort1();
                }
                SetMainPort2();
            } else {
                Status(QStringLiteral("USB port not identified. No second KVR-3 found"));
            }
        }
    }
    ThermPR.reset();
    FActive = false;
}

// --- the process-wide thread ---------------------------------------------------

TPrinterIDThread* PrinterIDThread() { return locateThread(); }

// A running search is left alone. A finished one is deleted with its results, so a pointer taken
// earlier from PrinterIDThread is no longer valid after this call.
void StartLocateThread()
{
    TPrinterIDThread*& t = locateThread();
    if (t && t->isRunning())
        return;
    delete t;
    t = new TPrinterIDThread;
    t->start();
}

bool LocateThreadRunning()
{
    TPrinterIDThread* t = locateThread();
    return t && t->isRunning();
}

void TerminateLocateThread()
{
    if (TPrinterIDThread* t = locateThread())
        t->Terminate();
}

// A running QThread must never be deleted: a search that has not stopped
// within the wait (a spooler call that hangs) is logged and left to end
// with the process, which then ends all the same.
void FreeLocateThread(int waitMs)
{
    TPrinterIDThread*& t = locateThread();
    if (!t)
        return;
    t->Terminate();
    // Waits in slices of 20 ms and handles events between them, so this thread stays responsive
    // while the search winds down. With waitMs 0 a search still running is given up at once.
    QElapsedTimer clock;
    clock.start();
    while (t->isRunning() && clock.elapsed() < waitMs)
        if (!t->wait(20))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (t->isRunning()) {
        LogError(140, QStringLiteral("Thread TPrinterIDThread ignored terminate request at shutdown"));
        // Forgetting the pointer makes LocateThreadRunning answer false and lets StartLocateThread
        // create a new thread, though the old one may still be running.
        t = nullptr;
        return;
    }
    delete t;
    t = nullptr;
}
