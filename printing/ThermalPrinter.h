#pragma once
// Base of the thermal label printer drivers: one raw spooler document per
// print run (or a file named by the port), pages, batching of raw data,
// job-status polling and waits. The printer language lives in the
// subclasses (CitizenPrinter).
#include "platform/gdi/Bitmap.h"
#include "printing/options/ThermalOptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QSaveFile;
class QThread;
namespace plat {
class Spooler;
}

using TLoggerProc = std::function<void(const QString& logstr, bool append)>;
using TStatProc = std::function<void(const QString& status)>;

struct TThermalDocInfo {
    QString DocName;
    QString OutputFile;
    QString Datatype = QStringLiteral("RAW");
    int32_t Mode = 1;
    int32_t JobId = 0; // 0 when no document
};

class ThermalPrinter {
public:
    virtual ~ThermalPrinter();
    ThermalPrinter(const ThermalPrinter&) = delete;
    ThermalPrinter& operator=(const ThermalPrinter&) = delete;

    // A CitizenPrinter for tptCitizen200, a CitizenPrinter300 for
    // tptCitizen300, nothing for any other device. bOpenDoc opens the run's
    // spooler document (after the printer setup block); bReportError shows
    // a message when the spooler printer cannot be prepared.
    static std::unique_ptr<ThermalPrinter> CreatePrinter(const TThermalOptions& options, bool bOpenDoc,
                                                         bool bReportError);

    // The spooler queue the drivers print to; QV_THERMAL_QUEUE overrides
    // the built-in name ("Orlenby KVR-3" with the blank CUPS forbids).
    static QString SpoolerPrinterName();
    static void SetSpoolerPrinterName(const QString& name);

    // Virtual operations in slot order. Each answers whether it worked, so
    // a page that did not reach the spooler is never counted as printed.
    virtual bool EndPage();
    virtual int32_t addBatch(const QByteArray& data);
    virtual int32_t endBatch();
    virtual void SetSize(int32_t height, int32_t width);
    virtual void DSGap() = 0;
    virtual bool Render() = 0;
    virtual bool BeginDoc();
    virtual bool EndDoc();
    virtual bool Verify();
    virtual QString Locate(QThread* thread, const QString& skipPort);
    // After Locate: whether it found no printer spooler to ask (not running).
    bool LocateFoundNoSpooler() const { return FNoSpooler; }
    // The text for a search that found no spooler.
    static QString NoSpoolerText();

    quintptr DoOpenPrinter(bool bOpenDoc, bool bReportError, bool bReOpen);
    quintptr OpenForDoc(const QString& documentName);
    bool BeginPage();
    // Pending batch first, then the data; the byte count sent or -1.
    int32_t Print(const QByteArray& data);
    int32_t Flush() { return endBatch(); }
    void cancelBatch() { Batch.clear(); }
    bool Close();
    void DoClosePrinter();
    bool WaitForPrinter(int32_t milliseconds, bool bJobRunning);
    // Waits at most the milliseconds for the set-up job this printer sent
    // to leave the spooler's queue (printed, or handed to the device by a
    // queue that reports no more); true once it has. No set-up job sent:
    // true at once, as on a paused queue (nothing leaves it). A spooler
    // that lists no jobs is waited out.
    bool WaitForSetupJob(int32_t milliseconds);
    bool PrintJobActive(bool inclPrinting);
    // Counts the page just printed against the mounted material; false
    // when the material could not be counted (no RFID stock, not verified).
    bool UseRFIDMaterial();
    // Cancels queued jobs of the printer, only those this program started.
    bool DeleteJobs();

    void SetLogger(TLoggerProc method) { FLogger = std::move(method); }
    void SetStatus(TStatProc method) { FStatus = std::move(method); }
    void Log(const QString& text) const;
    void SetNoOfLabels(int32_t value) { FNoOfLabels = value; }
    void SetActive(bool value) { FActive = value; }
    void ClearHandle() { FHandle = 0; }

    int32_t Width() const { return FImage.Width(); }
    int32_t Height() const { return FImage.Height(); }
    void SetWidth(int32_t w) { SetImageSize(FImage.Height(), w); }
    void SetHeight(int32_t h) { SetImageSize(h, FImage.Width()); }
    // The page bitmap the job model draws into (white after every page).
    plat::Bitmap& Image() { return FImage; }
    const TThermalOptions& ThermOpts() const { return *FThermOpts; }
    TThermalOptions& ThermOptsRef() { return *FThermOpts; }
    void SetThermOpts(const TThermalOptions& options) { FThermOpts->Assign(options); }
    int32_t DPI() const { return FDPI; }
    bool Active() const { return FActive; }
    bool PrintToFile() const { return FPrintToFile; }
    quintptr Handle() const { return FHandle; }
    int32_t NoOfLabels() const { return FNoOfLabels; }
    const TThermalDocInfo& DocInfo() const { return FDocInfo; }
    const QByteArray& PendingBatch() const { return Batch; }

    bool bLandscape = false;
    bool bSecondSide = false;
    bool bSideFlipped = false;
    int32_t nSSPageCheck = 0;

protected:
    ThermalPrinter();
    // The inherited part of creation (options copy, bitmap, opening).
    virtual void Create(const TThermalOptions& options, bool bOpenDoc, bool bReportError);
    bool GetPrinterDevice(const QString& port, bool bAdd);
    bool PortIsFile(const QString& port) const;
    void SetImageSize(int32_t height, int32_t width);
    void ClearImage();
    int32_t RawSend(const QByteArray& data);

    quintptr FHandle = 0;
    QByteArray Batch;
    plat::Bitmap FImage;
    int32_t FDPI = 200;
    bool FActive = false;
    bool FPrintToFile = false;
    std::unique_ptr<TThermalOptions> FThermOpts;
    TLoggerProc FLogger;
    TStatProc FStatus;
    bool FLocating = false;
    bool FNoSpooler = false;
    int32_t FNoOfLabels = 0;
    TThermalDocInfo FDocInfo;

    std::shared_ptr<plat::Spooler> FSpooler;
    // Print to a file goes through a temporary file that replaces the old
    // one only when the whole run was written.
    std::unique_ptr<QSaveFile> FFile;
    bool FFileFailed = false;
    // Something was written since the file was opened (a close without
    // output leaves the file as it was).
    bool FFileWritten = false;
    // The run has not replaced the file yet: a re-open starts empty rather
    // than after the old file's content.
    bool FFileRunFresh = false;
    bool CommitFile();
    QString FPrinterName;
    // The spooler's job of the set-up block this printer sent (0: none).
    int32_t FSetupJobId = 0;
    // The queue holds its jobs; the user declined to print to it.
    bool FQueuePaused = false;
    bool FDeclined = false;
};

// Page head width of the printers in dots.
constexpr int32_t kThermalHeadDots = 1220;
