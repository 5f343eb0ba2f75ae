/*
 * Carries print data to either a spooler document or a file. DoOpenPrinter decides which of the
 * two the port means and sets FHandle, OpenForDoc starts the document and sets FActive, and
 * RawSend refuses spooler data unless both are in place. Callers queue bytes with addBatch or send
 * them with Print, which flushes the queue first so that byte order holds. EndDoc ends a spooler
 * document, while a file is put in place by Close or DoClosePrinter. The waits pump messages
 * between polls, so a running print can still be aborted.
 */
#include "printing/ThermalPrinter.h"

#include "platform/spooler/Spooler.h"
#include "printing/CitizenPrinter.h"
#include "printing/PausedQueue.h"
#include "printing/options/PrintServices.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace {

const QString kCaption = QStringLiteral("Thermal Printing");

// Guards g_printerName, which is shared by every printer object in the process.
QMutex g_nameMutex;
QString g_printerName;

bool logTherm() { return PrintServices().HasFeature(featLOGTHERM); }

void dump(const QString& caption, const QString& text) { PrintServices().Dump(caption, text); }

// Keeps the low 32 bits and pads to eight digits, so a handle of 0x10001 is logged as 00010001.
QString hex8(quintptr v) { return QStringLiteral("%1").arg(qulonglong(v) & 0xFFFFFFFFull, 8, 16, QLatin1Char('0')).toUpper(); }

} // namespace

ThermalPrinter::ThermalPrinter() : FThermOpts(std::make_unique<TThermalOptions>()) {}

// Destroying a printer ends its open document, or commits or discards its file, so no separate
// close is needed first.
ThermalPrinter::~ThermalPrinter() { DoClosePrinter(); }

std::unique_ptr<ThermalPrinter> ThermalPrinter::CreatePrinter(const TThermalOptions& options, bool bOpenDoc,
                                                              bool bReportError)
{
    std::unique_ptr<ThermalPrinter> p;
    if (options.Device() == tptCitizen200)
        p.reset(new CitizenPrinter());
    else if (options.Device() == tptCitizen300)
        p.reset(new CitizenPrinter300());
    else
        return p;
    // Create is virtual and so cannot do its subclass work from the constructor; the object is
    // built first and opened here. The result is non-null even when opening failed, so callers
    // must check Handle.
    p->Create(options, bOpenDoc, bReportError);
    return p;
}

QString ThermalPrinter::SpoolerPrinterName()
{
    QMutexLocker lock(&g_nameMutex);
    // A name set by the program wins, then the environment variable, then the built-in name.
    // Setting an empty name therefore goes back to the other two.
    if (!g_printerName.isEmpty())
        return g_printerName;
    const QString env = qEnvironmentVariable("QV_THERMAL_QUEUE");
    return env.isEmpty() ? QStringLiteral("Orlenby_KVR-3") : env;
}

void ThermalPrinter::SetSpoolerPrinterName(const QString& name)
{
    QMutexLocker lock(&g_nameMutex);
    g_printerName = name;
}

void ThermalPrinter::Create(const TThermalOptions& options, bool bOpenDoc, bool bReportError)
{
    FThermOpts->Assign(options);
    // A one-dot bitmap is enough until SetSize gives the real page size.
    SetImageSize(1, 1);
    // Cleared before the port is opened, so what Log is given during the opening below goes
    // nowhere.
    FLogger = nullptr;
    if (!FThermOpts->Port.isEmpty())
        DoOpenPrinter(bOpenDoc, bReportError, false);
    // A run on a paused queue is asked about before anything is sent; its
    // jobs wait there together, so none waits for another to leave.
    FQueuePaused = FHandle && !FPrintToFile && FSpooler && FSpooler->queuePaused(FPrinterName);
    // The question is put only for a run that opens a document and may show messages. Declining
    // closes the printer, which leaves FHandle at 0, and FDeclined tells this case from a failed
    // opening.
    if (FQueuePaused && bOpenDoc && bReportError && !ConfirmPausedQueue(*FSpooler, FPrinterName, kCaption)) {
        DoClosePrinter();
        FDeclined = true;
    }
    bSecondSide = false;
    bSideFlipped = false;
}

// Resizes in place and fills white: page bitmaps are tens of megabytes, so
// they are neither copied nor allocated anew for every page.
void ThermalPrinter::SetImageSize(int32_t height, int32_t width)
{
    // A zero or negative size becomes 1, so the bitmap has at least one dot each way.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (FImage.GetPixelFormat() != plat::pf32bit)
        FImage.SetPixelFormat(plat::pf32bit);
    if (FImage.Width() != width || FImage.Height() != height)
        FImage.SetSize(width, height);
    ClearImage();
}

void ThermalPrinter::ClearImage()
{
    plat::Canvas& canvas = FImage.Canvas();
    // The caller's brush is put back afterwards, so clearing between pages does not change how the
    // next page is drawn.
    const plat::Brush brush = canvas.brush;
    canvas.brush = plat::Brush{plat::clWhite, plat::bsSolid};
    canvas.FillRect(plat::Rect(0, 0, FImage.Width(), FImage.Height()));
    canvas.brush = brush;
}

void ThermalPrinter::Log(const QString& text) const
{
    if (FLogger)
        FLogger(text, false);
}

// A port that names a printer queue is never a file.
bool ThermalPrinter::PortIsFile(const QString& port) const
{
    // These prefixes, in any letter case, mean a device port, so "LPT1" is not taken for a file
    // name. An empty port is no file either.
    if (!PrintServices().HasFeature(featPRINTTOFILE) || port.isEmpty() ||
        port.startsWith(QLatin1String("usb"), Qt::CaseInsensitive) ||
        port.startsWith(QLatin1String("lpt"), Qt::CaseInsensitive))
        return false;
    // Falls back to the default spooler without storing it, since this method is const and may run
    // before GetPrinterDevice has set FSpooler. If the queues cannot be listed, the port counts as
    // a file.
    const std::shared_ptr<plat::Spooler> spooler = FSpooler ? FSpooler : plat::defaultSpooler();
    if (const auto queues = spooler->queues())
        for (const plat::SpoolQueue& q : *queues)
            if (q.name == port)
                return false;
    return true;
}

// The spooler printer is only opened, never added or pointed at another
// port: the queues belong to the user's system set-up. A port that names an
// existing queue is that queue; any other port prints to the default queue.
bool ThermalPrinter::GetPrinterDevice(const QString& port, bool bAdd)
{
    Q_UNUSED(bAdd);
    if (!FSpooler)
        FSpooler = plat::defaultSpooler();
    FPrinterName = SpoolerPrinterName();
    if (!port.isEmpty()) {
        if (const auto queues = FSpooler->queues()) {
            for (const plat::SpoolQueue& q : *queues)
                if (q.name == port) {
                    // The match is exact, including letter case. Without one, FPrinterName keeps
                    // the default queue chosen above.
                    FPrinterName = port;
                    break;
                }
        }
    }
    if (!FSpooler->printerExists(FPrinterName)) {
        Log(QStringLiteral("Printer not found - ") + FPrinterName + QStringLiteral(": ") + FSpooler->lastError());
        return false;
    }
    // The handle is a counter value that marks the printer as open, not something the spooler gave
    // out. Zero is skipped on wrap-around because it means closed.
    static quintptr next = 0;
    FHandle = ++next == 0 ? ++next : next;
    return true;
}

quintptr ThermalPrinter::DoOpenPrinter(bool bOpenDoc, bool bReportError, bool bReOpen)
{
    // An earlier opening is finished first, so its document is ended or its file committed before
    // the state is overwritten.
    if (FHandle)
        DoClosePrinter();
    const QString port = FThermOpts->Port;
    if (PortIsFile(port)) {
        FPrintToFile = true;
        // The old file stays whole until the run has been written; a
        // re-open carries on after what the file holds.
        auto file = std::make_unique<QSaveFile>(port);
        QByteArray kept;
        // A first open marks the run as fresh, and a commit clears the mark. A re-open before any
        // commit thus starts empty, while one after a commit reads the file back, so 500 bytes
        // already committed are followed by the new output.
        if (!bReOpen)
            FFileRunFresh = true;
        else if (!FFileRunFresh) {
            QFile old(port);
            if (old.open(QIODevice::ReadOnly))
                kept = old.readAll();
        }
        if (!file->open(QIODevice::WriteOnly) || (!kept.isEmpty() && file->write(kept) != kept.size())) {
            Log(QStringLiteral("Unable to open ") + port + QStringLiteral(": ") + file->errorString());
            if (bReportError)
                PrintServices().ShowInfo(file->errorString(), QStringLiteral("Unable to initialize printer"), kCaption);
            return 0;
        }
        FFile = std::move(file);
        FFileFailed = false;
        // Stays false even when kept bytes were just copied in. If nothing more is printed, the
        // copy is dropped and the file on disk, which holds those bytes already, remains.
        FFileWritten = false;
        static quintptr nextFile = 0x10000;
        FHandle = ++nextFile;
        // For a file this just sets FActive, whatever bOpenDoc says; without it Close would return
        // early and the commit would be left to DoClosePrinter.
        OpenForDoc(port);
        return FHandle;
    }
    FPrintToFile = false;
    if (!GetPrinterDevice(port, false))
        return 0;
    const quintptr handle = FHandle;
    if (bOpenDoc)
        OpenForDoc(FThermOpts->JobName);
    return handle;
}

quintptr ThermalPrinter::OpenForDoc(const QString& documentName)
{
    if (!FHandle)
        return 0;
    if (FPrintToFile) {
        FActive = true;
        return FHandle;
    }
    FDocInfo.DocName = documentName;
    FDocInfo.OutputFile = FThermOpts->Port;
    FDocInfo.Datatype = QStringLiteral("RAW");
    FDocInfo.Mode = 1;
    FDocInfo.JobId = FSpooler->startDoc(FPrinterName, documentName.isEmpty() ? QStringLiteral("Label") : documentName);
    if (FDocInfo.JobId == 0) {
        Log(QStringLiteral("Ping fail - ") + FSpooler->lastError());
        DoClosePrinter();
        FHandle = 0;
        // A document named "Ping" is a probe, so its failure goes to the log without a message
        // box.
        if (documentName != QLatin1String("Ping"))
            PrintServices().ShowInfo(
                QStringLiteral("Please ensure that the previous job is no longer in the print queue to manually "
                               "monitor or cancel the previous print run.\r\n\r\nUse the system active printer icon "
                               "at the bottom right of the screen."),
                QStringLiteral("Unable to start a new print job"), kCaption);
        return 0;
    }
    // Set before Verify because RawSend rejects spooler data while inactive, and an overriding
    // Verify may need to send some.
    FActive = true;
    if (Verify())
        return FHandle;
    Close();
    if (documentName != QLatin1String("Ping"))
        PrintServices().ShowInfo(QStringLiteral("Wrong printer type selected"),
                                 QStringLiteral("Unable to perform this print job"), kCaption);
    Log(QStringLiteral("Wrong printer type selected"));
    return 0;
}

bool ThermalPrinter::BeginPage()
{
    if (!FHandle)
        return false;
    // A file has no page marks; the page's data is simply written to it.
    if (FPrintToFile)
        return true;
    if (logTherm()) {
        dump(QStringLiteral("StartPagePrinter...Handle:"), hex8(FHandle));
        dump(QStringLiteral("Port:"), FThermOpts->Port);
    }
    return FActive && FDocInfo.JobId != 0 && FSpooler->startPage(FDocInfo.JobId);
}

bool ThermalPrinter::EndPage()
{
    if (!FHandle) {
        PrintServices().ShowInfo(QStringLiteral("Unable to access Printer.\r\n\r\nPlease contact local IT support to "
                                                "ensure\r\nthat the user has printer administration rights"),
                                 QStringLiteral("Error at End of Page"), QStringLiteral("Printer Control Error"));
        return false;
    }
    if (FPrintToFile)
        return true;
    // A page counts as ended only when the spooler accepts it for an active document.
    if (!FActive || FDocInfo.JobId == 0 || !FSpooler->endPage(FDocInfo.JobId)) {
        PrintServices().ShowInfo(FSpooler->lastError(), QStringLiteral("Error at End of Page"),
                                 QStringLiteral("Printer Spooler Error"));
        return false;
    }
    return true;
}

int32_t ThermalPrinter::addBatch(const QByteArray& data)
{
    Batch += data;
    return int32_t(Batch.size());
}

int32_t ThermalPrinter::endBatch()
{
    // The batch is copied and emptied before Print is called. Print flushes any pending batch
    // through this method, so with Batch still filled the two would call each other without end.
    const QByteArray data = Batch;
    Batch.clear();
    if (data.isEmpty())
        return 0;
    return Print(data);
}

int32_t ThermalPrinter::Print(const QByteArray& data)
{
    // Bytes queued earlier must reach the printer first; if they fail, the new data is not sent.
    // The result counts the new data alone: with 10 bytes pending and 5 passed in, it is 5.
    if (!Batch.isEmpty() && endBatch() < 0)
        return -1;
    return RawSend(data);
}

int32_t ThermalPrinter::RawSend(const QByteArray& data)
{
    if (data.isEmpty())
        return 0;
    int32_t result = -1;
    QString error;
    if (FPrintToFile) {
        // Flushing at once brings a write error to light with the data that caused it.
        if (FFile && FFile->isOpen() && FFile->write(data) == data.size() && FFile->flush()) {
            result = int32_t(data.size());
            FFileWritten = true;
        } else {
            error = FFile ? FFile->errorString() : QStringLiteral("The output file is not open");
            // Stays set until the next open, so a single failed write makes CommitFile discard the
            // whole output, even if later writes succeed.
            FFileFailed = true;
        }
    } else if (FHandle && FActive && FDocInfo.JobId != 0 && FSpooler) {
        if (FSpooler->write(FDocInfo.JobId, data))
            result = int32_t(data.size());
        else
            error = FSpooler->lastError();
    } else {
        error = QStringLiteral("No print document is open");
    }
    if (result < 0)
        Log(error);
    if (logTherm()) {
        dump(QStringLiteral("Rawprint...Handle:"), hex8(FHandle));
        dump(QStringLiteral("Port:"), FThermOpts->Port);
        const QString text = QString::fromLatin1(data);
        // Over 255 characters only the first 32 and last 33 are logged, so 300 bytes of bitmap
        // data shrink to 68 characters with the dots. Latin-1 gives one character per byte, which
        // keeps the lengths comparable.
        dump(QStringLiteral("Print:"), text.size() > 255 ? text.left(32) + QStringLiteral("...") + text.right(33) : text);
        dump(QStringLiteral("Rawprint...Done:"), QString::number(result));
        dump(QStringLiteral("nPrintCount="), QString::number(data.size()));
        dump(QStringLiteral("nPrinted="), QString::number(result < 0 ? 0 : result));
    }
    return result;
}

void ThermalPrinter::SetSize(int32_t height, int32_t width)
{
    bLandscape = FThermOpts->Rotated();
    // The limit applies to the side lying across the print head. At 1500 high and 2000 wide, a
    // rotated page becomes 1220 by 2000 and an unrotated one 1500 by 1220.
    if (bLandscape)
        height = std::min(height, kThermalHeadDots);
    else
        width = std::min(width, kThermalHeadDots);
    SetImageSize(height, width);
}

bool ThermalPrinter::BeginDoc()
{
    // Leftovers of an earlier run must not be printed at the head of this one.
    Batch.clear();
    const TPrintRunRecord rec = PrintServices().PrintRecord();
    // LastPage is exclusive: pages 0 to 5 with 2 collated prints give (5 - 0) * 2 = 10 labels.
    FNoOfLabels = (rec.LastPage - rec.FirstPage) * rec.CollatePrints;
    return BeginPage();
}

bool ThermalPrinter::EndDoc()
{
    // The flush must come before endDoc, as the batch still needs an open document.
    bool ok = endBatch() >= 0;
    if (FHandle && !FPrintToFile && FActive && FDocInfo.JobId != 0) {
        // endDoc stands first in the expression so that the document is ended even when the flush
        // failed. For a file FActive stays true, which lets a later Close commit it.
        ok = FSpooler->endDoc(FDocInfo.JobId) && ok;
        FActive = false;
    }
    FDocInfo.JobId = 0;
    return ok;
}

bool ThermalPrinter::Verify() { return true; }

QString ThermalPrinter::Locate(QThread*, const QString&) { return QString(); }

QString ThermalPrinter::NoSpoolerText()
{
    return QStringLiteral("The printer spooler (CUPS) is not running, so no printer port could be searched. "
                          "Start the printer service, then try again.");
}

bool ThermalPrinter::Close()
{
    // After EndDoc a spooler run is no longer active, so this returns false with nothing left to
    // do; that is not an error.
    if (!FActive || !FHandle)
        return false;
    bool ok = true;
    if (FPrintToFile && !FLocating) {
        ok = CommitFile();
    } else if (FDocInfo.JobId != 0 && FSpooler) {
        if (!FSpooler->endDoc(FDocInfo.JobId) && FActive) {
            PrintServices().ShowInfo(QStringLiteral("Unable to end document\r\n: ") + FSpooler->lastError(),
                                     QStringLiteral("Errors closing the printer"), kCaption);
            ok = false;
        }
    }
    FActive = false;
    return ok;
}

void ThermalPrinter::DoClosePrinter()
{
    if (!FHandle)
        return;
    Close();
    // Close returns early when the printer is inactive, so a file may still be pending here. If
    // Close has dealt with it, FFile is null and this does nothing.
    CommitFile();
    FHandle = 0;
}

bool ThermalPrinter::CommitFile()
{
    if (!FFile)
        return true;
    // Taking the file out of the member first makes a second call harmless, whichever way this one
    // ends.
    std::unique_ptr<QSaveFile> file = std::move(FFile);
    if (!FFileWritten && !FFileFailed) {
        // Nothing written (the set-up pass of a print to file): the old file
        // stays until the run writes.
        file->cancelWriting();
        return true;
    }
    if (FFileFailed) {
        // A run cut short keeps the old file as it was.
        file->cancelWriting();
        Log(QStringLiteral("Print to file failed, ") + file->fileName() + QStringLiteral(" left unchanged"));
        return false;
    }
    if (!file->commit()) {
        Log(QStringLiteral("Unable to write ") + file->fileName() + QStringLiteral(": ") + file->errorString());
        return false;
    }
    // From here on the file holds output of this run, so a re-open must append to it.
    FFileRunFresh = false;
    return true;
}

bool ThermalPrinter::WaitForPrinter(int32_t milliseconds, bool bJobRunning)
{
    TPrintServices& s = PrintServices();
    // A negative time counts as zero, in which case the loop is skipped and the answer is true.
    const int64_t end = s.TickCount() + std::max(milliseconds, 0);
    bool answer = true;
    while (s.TickCount() < end && !PrintAbort && answer) {
        s.ProcessMessages(20);
        // With bJobRunning the wait ends as soon as the job is no longer active or the print is
        // aborted, and answers false. True then means that the time ran out with the job still
        // active.
        if (bJobRunning)
            answer = PrintJobActive(true) && !PrintAbort;
    }
    return answer;
}

bool ThermalPrinter::WaitForSetupJob(int32_t milliseconds)
{
    TPrintServices& s = PrintServices();
    const int64_t end = s.TickCount() + std::max(milliseconds, 0);
    for (;;) {
        if (FSetupJobId == 0 || FPrintToFile || !FSpooler || FQueuePaused)
            return true;
        // The list is read before the clock is checked, so even a wait of 0 milliseconds asks the
        // spooler once. A job missing from the list has left the queue and counts as done.
        if (const auto jobs = FSpooler->jobs(FPrinterName, 100)) {
            bool queued = false;
            for (const plat::SpoolJob& j : *jobs)
                queued = queued || (j.id == FSetupJobId &&
                                    (j.status & (plat::JobComplete | plat::JobPrinted | plat::JobDeleted)) == 0);
            if (!queued)
                return true;
        }
        if (s.TickCount() >= end || PrintAbort)
            return false;
        s.ProcessMessages(20);
    }
}

bool ThermalPrinter::PrintJobActive(bool inclPrinting)
{
    // A single pass of pending messages lets an abort request or a repaint through even when a
    // caller polls in a tight loop.
    PrintServices().ProcessMessages(0);
    if (!FHandle || FPrintToFile || !FSpooler)
        return false;
    const auto jobs = FSpooler->jobs(FPrinterName, 100);
    if (!jobs)
        return false;
    for (const plat::SpoolJob& j : *jobs) {
        if (j.document.isEmpty() || j.id != FDocInfo.JobId)
            continue;
        uint32_t busy = plat::JobError | plat::JobSpooling | plat::JobOffline | plat::JobPaperOut |
                        plat::JobUserIntervention;
        if (inclPrinting)
            busy |= plat::JobPrinting;
        if (logTherm()) {
            if (FLocating)
                Log(QStringLiteral("Job Status:") + hex8(j.status));
            else
                dump(QStringLiteral("Job status:"), QString::number(j.status));
            for (const QString& name : plat::spoolJobStatusNames(j.status))
                dump(name, QString());
        }
        // Status 0 is a job that waits with nothing to report, so it counts as active. A job with
        // just the printing bit set is active only if inclPrinting is true.
        return j.status == 0 || (j.status & busy) != 0;
    }
    return false;
}

bool ThermalPrinter::DeleteJobs()
{
    if (!FHandle || FPrintToFile || !FSpooler)
        return false;
    const auto jobs = FSpooler->jobs(FPrinterName, 10);
    if (!jobs)
        return false;
    bool all = true;
    for (const plat::SpoolJob& j : *jobs) {
        if (!FSpooler->ownsJob(j.id))
            continue; // another program's job is never touched
        // The cancel call stands before "&& all", so one failure does not keep the remaining jobs
        // from being cancelled.
        all = FSpooler->cancelJob(FPrinterName, j.id) && all;
        PrintServices().ProcessMessages(20);
    }
    return all;
}

bool ThermalPrinter::UseRFIDMaterial()
{
    // The second side is printed on a label that was already counted with its first side.
    if (!PrintServices().HasFeature(featRFID) || bSecondSide)
        return true; // nothing to count
    TThermalMaterial* tag = FThermOpts->GetRFIDTag();
    if (!tag || !tag->HasTagId())
        return true;
    bool ok = true;
    // Labels lost at the start of a roll are counted once per tag, before its first printed label.
    // With a Wastage of 2, the first call counts 3 times and later calls once each.
    if (!tag->GetLeadinPrinted()) {
        if (PrintServices().HasFeature(featLOGRFDATA))
            dump(QStringLiteral("UseRFIDMaterial - wasted one"), QString());
        const int32_t height = tag->GetPageHeight();
        // Stock sold by length is counted by page height, so the waste length stands in for it
        // during the loop. The real height is put back before the printed label is counted.
        if (tag->SoldByLength())
            tag->SetPageHeight(FThermOpts->GetWasteLength());
        for (int32_t i = 0; i < tag->Wastage() && ok; ++i)
            ok = FThermOpts->UseRFIDMaterial();
        tag->SetPageHeight(height);
        tag->SetLeadinPrinted(true);
    }
    return ok && FThermOpts->UseRFIDMaterial();
}
