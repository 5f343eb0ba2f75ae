/*
 * Builds the text commands for a label printer and sends them in separate steps. Create sends a
 * set-up block when it differs from the one remembered for that port, BeginDoc sends the job
 * header, Render sends the page as a 1-bit BMP together with the format that places it, and EndDoc
 * sends the feed. The remembered blocks are file-level state shared by all printer objects, and
 * Locate clears one of them while it searches. Locate stands apart from printing: it pings the
 * candidate queues in turn until a ping job clears, which identifies the printer's port.
 */
#include "printing/CitizenPrinter.h"

#include "platform/rtl/Ansi.h"
#include "foundation/regutils.h"
#include "printing/options/PrintServices.h"
#include "printing/PrinterIDThread.h"
#include "platform/spooler/Spooler.h"

#include <QFile>

#include <QStringList>

#include <cstring>
#include <limits>
#include <vector>

// The set-up block last sent, one for the port that SecondPort names and one for all other ports.
// Empty means nothing is known about the printer's state, so the next Create sends the block
// again.
QByteArray LastSetupSent;
QByteArray LastSetupSent2;

namespace {

const QByteArray CRLF("\r\n");
const QByteArray STX("\x02");
const QByteArray ESC("\x1b");
const QString kPrinters = QStringLiteral("Printers");

// A fixed-width numeric field. Values the field cannot hold are clamped to
// its range first, so they never turn into a different command.
QByteArray digits(int64_t value, int width, int64_t lo, int64_t hi)
{
    // rightJustified pads but does not shorten, so the clamp is what holds the field width: with
    // width 4 and range 0 to 9999, 42 gives 0042, 12000 gives 9999 and -5 gives 0000.
    value = std::clamp(value, lo, hi);
    return QByteArray::number(qlonglong(value)).rightJustified(width, '0');
}

QByteArray d4(int64_t v) { return digits(v, 4, 0, 9999); }

// One set-up line: name, tab, colon, tab, value, then a tab and the unit if there is one. The tabs
// are part of the text that Create compares with the remembered block.
QByteArray line(const char* key, const QByteArray& value, const char* unit = nullptr)
{
    QByteArray l = QByteArray(key) + "\t:\t" + value;
    if (unit)
        l += QByteArray("\t") + unit;
    return l + CRLF;
}


QByteArray sensitivityWord(TThermalSensitivy s)
{
    switch (s) {
    case tsvLow: return "LOW";
    case tsvMedium: return "MEDIUM";
    case tsvHigh: return "HIGH";
    }
    // Reached when the option holds a value outside the three cases; it is then treated as high.
    return "HIGH";
}

// Reads a comma-separated setting and drops blank entries: "AB, ,CD " gives AB and CD. A missing
// setting gives an empty list, for which jobIsAny returns false.
QStringList prefixList(const QString& name)
{
    const QString text = PrintServices().ReadString(kPrinters, name, QString());
    QStringList out;
    for (const QString& p : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

bool jobIsAny(const TThermalOptions& o, const QStringList& prefixes)
{
    for (const QString& p : prefixes)
        if (o.JobIs(p))
            return true;
    return false;
}

// BMP rows are padded to whole 32-bit words: 1 to 32 pixels take 4 bytes, 33 pixels take 8.
inline int rowBytes(int64_t pixels) { return int((pixels + 31) / 32 * 4); }

// Writes low byte first, as BMP requires, one byte at a time so that neither host byte order nor
// alignment matters.
void put16(char* p, uint16_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
void put32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// Speeds other than 2, 3 and 4 give an empty result, and the callers then send the speed command
// without a letter.
QByteArray ThermalSpeedLetter(int speed)
{
    switch (speed) {
    case 2: return "A";
    case 3: return "E";
    case 4: return "G";
    }
    return QByteArray();
}

// Returns a complete 1-bit BMP file in memory, or an empty array when the image is null, cannot be
// converted or would be too large. Render takes the empty array as failure.
QByteArray ThermalPageBmp(const QImage& image, TPageTurn turn)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QByteArray();
    // One known format of 32 bits a pixel is what allows the scan lines below to be read as QRgb.
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    if (src.isNull())
        return QByteArray();
    const int W = src.width();
    const int H = src.height();
    // Each pixel goes to the nearer of black (bit 0) and white (bit 1).
    auto white = [&src](int x, int y) -> bool {
        const QRgb c = reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
        // The three channels add up to 765 at most, and 383 is just over half: grey 128 sums to
        // 384 and is white, grey 127 sums to 381 and is black.
        return qRed(c) + qGreen(c) + qBlue(c) >= 383;
    };
    const int outW = turn == TPageTurn::Left90 ? H : W;
    const int outH = turn == TPageTurn::Left90 ? W : H;
    const int stride = rowBytes(outW);
    // For Left90 the buffer takes the larger of the unturned and turned sizes. A 10 by 100 image
    // needs 4 * 100 = 400 bytes unturned and 16 * 10 = 160 turned, so 400 are allocated; the tail
    // past the turned rows stays zero and is counted in the header sizes.
    int64_t pixelBytes = int64_t(rowBytes(W)) * H;
    if (turn == TPageTurn::Left90)
        pixelBytes = std::max(pixelBytes, int64_t(rowBytes(H)) * W);
    // The sum is made in 64 bits and tested before the cast to int below, which would otherwise
    // overflow for a huge page.
    if (pixelBytes + 62 > int64_t(std::numeric_limits<int32_t>::max()))
        return QByteArray();
    QByteArray bmp(int(62 + pixelBytes), '\0');
    char* d = bmp.data();
    // The pixels start at 62: a 14-byte file header, a 40-byte info header and two 4-byte palette
    // entries. The positive height at offset 22 tells readers that rows are stored bottom-up,
    // which the pixel loop relies on.
    d[0] = 'B';
    d[1] = 'M';
    put32(d + 2, uint32_t(pixelBytes + 62));
    put32(d + 10, 62);
    put32(d + 14, 40);
    put32(d + 18, uint32_t(outW));
    put32(d + 22, uint32_t(outH));
    put16(d + 26, 1);
    put16(d + 28, 1);
    put32(d + 30, 0);
    put32(d + 34, uint32_t(pixelBytes));
    // Resolution in pixels per metre, across and down: 7874 is about 200 dots per inch.
    put32(d + 38, 7874);
    put32(d + 42, 7874);
    put32(d + 46, 2);
    put32(d + 50, 2);
    // Palette: entry 0 black as read, entry 1 white (entry 0's blue is not 255).
    put32(d + 54, 0x00000000u);
    put32(d + 58, 0x00FFFFFFu);
    uint8_t* pix = reinterpret_cast<uint8_t*>(d + 62);
    // Rows bottom-up. Padding bits are 1 (white), as palette entry 0 has no blue.
    for (int r = 0; r < outH; ++r) {
        uint8_t* row = pix + size_t(r) * stride;
        std::memset(row, 0xFF, size_t(stride));
        for (int x = 0; x < outW; ++x) {
            bool bit = true;
            // Row r is counted from the bottom of the output. None therefore reads source row H -
            // 1 - r, while Half reads row r and mirrors x, which together make a half turn. Left90
            // puts source column 0 in the bottom row and the source's top edge on the left, a
            // quarter turn anticlockwise.
            switch (turn) {
            case TPageTurn::None: bit = white(x, H - 1 - r); break;
            case TPageTurn::Left90: bit = white(r, x); break; // source column r, top to bottom
            case TPageTurn::Half: bit = white(W - 1 - x, r); break;
            }
            // The leftmost pixel is the top bit of its byte: x = 10 clears mask 0x20 in byte 1.
            // The row starts all white, so black pixels are the ones that need work.
            if (!bit)
                row[x >> 3] &= uint8_t(~(0x80u >> (x & 7)));
        }
    }
    return bmp;
}

// With bOpenDoc false the block is just its opening lines and END, 16 bytes in all. The text must
// depend on nothing but the options and features, because Create compares it byte for byte to
// decide whether to send it.
QByteArray CitizenPrinter::SetupBlock(const TThermalOptions& o, bool bOpenDoc)
{
    QByteArray b = "~!!" + CRLF + STX + ESC + "~A" + CRLF;
    if (bOpenDoc) {
        switch (o.Sensor()) {
        case tseNone: b += line("MEDIA SENSOR", "NONE"); break;
        case tseReflect:
            b += line("MEDIA SENSOR", "REFLECT");
            b += line("REFLECT SENSITIVITY", sensitivityWord(o.Sensitivity()));
            break;
        case tseSeeThrough:
            b += line("MEDIA SENSOR", "SEE THROUGH");
            b += line("SEETHROUGH SENSITIVITY", sensitivityWord(o.Sensitivity()));
            break;
        }
        // The cutter lines need the feature, the cutter option and RollBack together; a negative
        // cut position is sent as 0.
        if (PrintServices().HasFeature(featCUTTER) && o.Cutter() && o.RollBack()) {
            b += line("FUNCTION SELECT", "CUT ON");
            b += line("CUTTER ACTION", plat::ToAnsi(o.CutterAction()));
            b += line("MACH TEAR POS", "0", "DOTS");
            b += line("MACH CUT POS", QByteArray::number(std::max(o.CutPos(), 0)), "DOTS");
        }
        b += line("REFLECT SENSOR POSITION", "0", "DOTS");
        b += line("ADJ REFLECT SENSOR POSITION", "0", "DOTS");
        b += line("SMALL MEDIA ADJUSTMENT", "ON");
        b += line("SMALL MEDIA LENGTH", "5.0", "MM");
        // For these three settings zero or less leaves the line out altogether instead of sending
        // a zero.
        if (o.PaperHPos() > 0)
            b += line("PAPER POSITION", QByteArray::number(o.PaperHPos()));
        if (o.PaperVPos() > 0)
            b += line("VERTICAL POSITION", QByteArray::number(o.PaperVPos()));
        if (o.HShift() > 0)
            b += line("HORIZONTAL SHIFT", QByteArray::number(o.HShift()));
        b += line("DOUBLE HEAT", o.DoubleHeat() ? "ON" : "OFF");
    }
    return b + "END" + CRLF;
}

// Commands that BeginDoc sends ahead of the page. Numbers go through d4, so each keeps its four
// digits whatever the options hold.
QByteArray CitizenPrinter::JobHeader(const TThermalOptions& o)
{
    const bool cutterSwitch = PrintServices().HasFeature(featCUTTER);
    QByteArray h = STX + ESC + "G0" + CRLF;
    h += STX + "m" + CRLF;
    if (o.Sensor() == tseReflect)
        h += STX + "r" + CRLF;
    else if (o.Sensor() == tseSeeThrough)
        h += STX + "e" + CRLF;
    // Only a negative offset changes this value: -100 gives 0459, and anything below -559 is
    // clamped to 0000. A positive offset is sent by LabelFormat in its R command instead.
    h += STX + "O" + d4(o.OffsetY() >= 0 ? 559 : 559 + int64_t(o.OffsetY())) + CRLF;
    h += STX + "V" + (cutterSwitch && o.Cutter() ? "1" : "0") + CRLF;
    h += STX + ESC + "t" + (cutterSwitch ? "1" : "0") + CRLF;
    // A page length is sent only when there is no media sensor; otherwise the command carries
    // 0000. A paper height of 50000 gives 0500, and a rotated page uses the width in its place.
    const int32_t length = o.Sensor() == tseNone ? (o.Rotated() ? o.PaperMuWidth() : o.PaperMuHeight()) / 100 : 0;
    h += STX + "c" + d4(length) + CRLF;
    h += STX + "S" + ThermalSpeedLetter(o.Speed()) + CRLF;
    h += STX + "Kf" + d4(o.CutPos()) + CRLF;
    return h;
}

// The image number must be the one Render used when it sent the bitmap, since the format refers to
// the image by the name "Label" plus that number.
QByteArray CitizenPrinter::LabelFormat(int32_t imageNumber) const
{
    const TThermalOptions& o = *FThermOpts;
    const QByteArray speed = ThermalSpeedLetter(o.Speed());
    const QByteArray number = QByteArray::number(imageNumber);
    QByteArray f = STX + "L" + CRLF + "D11" + CRLF + "m" + CRLF;
    f += "P" + speed + CRLF + "p" + speed + CRLF + "S" + speed + CRLF;
    if (PrintServices().HasFeature(featCUTTER)) {
        // Zero is sent when the cutter is off. The CutFreq value 16777215 is replaced by the
        // number of labels; passed on as it is, d4 would clamp it to 9999.
        int64_t cut = 0;
        if (o.Cutter())
            cut = o.CutFreq() == 16777215 ? FNoOfLabels : o.CutFreq();
        f += ":" + d4(cut) + CRLF;
    }
    f += "A2" + CRLF;
    f += "H" + digits(o.Darkness(), 2, 0, 99) + CRLF;
    // Zero and negative offsets send no R command; JobHeader has already dealt with the negative
    // ones.
    if (o.OffsetY() > 0)
        f += "R" + d4(o.OffsetY()) + CRLF;
    f += "1Y1100000000" + digits(o.OffsetX(), 3, 0, 999) + "Label" + number + CRLF;
    f += "E" + CRLF;
    return f;
}

// Sends the set-up block as a job of its own if needed, waits for it, then closes the printer and
// opens it again for the document. A declined queue returns before anything is built or
// remembered.
void CitizenPrinter::Create(const TThermalOptions& options, bool bOpenDoc, bool bReportError)
{
    ThermalPrinter::Create(options, bOpenDoc, bReportError);
    if (FDeclined)
        return; // closed: the user did not print to the paused queue
    // Only the low byte of the setting is tested, so 256 counts as off.
    useSeagull = (ReadPrintInteger(kPrinters, QStringLiteral("UseExternalDriver"), 0) & 0xFF) != 0;
    FDPI = ClassDpi();
    TPrintServices& s = PrintServices();
    const TThermalOptions& o = *FThermOpts;
    Batch = SetupBlock(o, bOpenDoc);
    TThermalMaterial* tag = s.HasFeature(featRFID) ? o.GetRFIDTag() : nullptr;
    // A tag without an id is treated as no tag, so the steps below need just the null test.
    if (tag && !tag->HasTagId())
        tag = nullptr;
    if (tag)
        tag->SetLeadinPrinted(false);
    if (o.Port.isEmpty()) {
        Batch.clear();
    } else {
        // An empty second port matches nothing, so such a set-up uses the first store throughout.
        const QString second = s.SecondPort();
        const bool onSecond = !second.isEmpty() && o.Port.compare(second, Qt::CaseInsensitive) == 0;
        QByteArray& store = onSecond ? LastSetupSent2 : LastSetupSent;
        // Without RollBack the remembered block counts as empty, so the new one differs and is
        // sent each time unless printing to a file.
        QByteArray remembered = o.RollBack() ? store : QByteArray();
        const bool hadBlock = !remembered.isEmpty();
        bool resend = true;
        // Nothing is sent when the printer already has this block or the output goes to a file. In
        // the file case the remembered text is kept as it was, because the printer has not
        // received the new block.
        if (Batch == remembered || FPrintToFile) {
            Batch.clear();
            resend = false;
            if (tag)
                tag->SetLeadinPrinted(true);
        } else {
            remembered = Batch;
        }
        store = remembered;
        if (s.HasFeature(featLOGRFDATA)) {
            if (tag)
                s.Dump(QStringLiteral("CreatePrinter LeadinPrinted"), tag->GetLeadinPrinted() ? QStringLiteral("Yes") : QStringLiteral("No"));
            s.Dump(QStringLiteral("RollBack"), o.RollBack() ? QStringLiteral("Yes") : QStringLiteral("No"));
            s.Dump(QStringLiteral("RollBack expected?"), !resend && hadBlock ? QStringLiteral("Yes") : QStringLiteral("No"));
            s.Dump(QStringLiteral("CreatePrinter init sent:"), QString::fromLatin1(Batch));
        }
        // The short block built without bOpenDoc is 16 bytes, below this limit, so no wait follows
        // it. This must be worked out before endBatch, while Batch still holds the block.
        const bool waitDue = !FPrintToFile && Batch.size() > 20;
        const bool hadToSend = !Batch.isEmpty();
        const int32_t sent = endBatch();
        if (hadToSend && sent < 0) {
            // The printer never got this block: send it again next time.
            store.clear();
            // A failed set-up counts against the job only when a document is to be opened.
            FSetupOk = !bOpenDoc;
        }
        const int32_t setupJob = FDocInfo.JobId;
        DoClosePrinter();
        if (waitDue && sent > 0)
            FSetupJobId = setupJob;
        // The printer's delay is the longest wait: it ends as soon as the
        // set-up job has left the queue.
        if (waitDue)
            WaitForSetupJob(o.Delay());
    }
    DoOpenPrinter(bOpenDoc, bReportError, true);
}

// The header is sent whatever the base call returned, but the result is true only when both
// succeeded.
bool CitizenPrinter::BeginDoc()
{
    const bool pageOk = ThermalPrinter::BeginDoc();
    const int32_t sent = Print(JobHeader(*FThermOpts));
    // The page job waits for the set-up block to reach the printer, at most
    // "ThermalInitDelay": with none sent by this run there is none to wait for.
    if (sent > 0 && !FPrintToFile)
        WaitForSetupJob(ReadPrintInteger(kPrinters, QStringLiteral("ThermalInitDelay"), 5000));
    return pageOk && sent > 0;
}

// Sends the bitmap and its label format as one batch. The result is false if there is no page, if
// the bitmap cannot be built or if nothing was sent.
bool CitizenPrinter::Render()
{
    TPrintServices& s = PrintServices();
    const QImage& page = FImage.Image();
    if (page.isNull() || page.width() <= 0 || page.height() <= 0) {
        s.ShowInfo(QStringLiteral("GetDIBits call 1 failed"), QString(), QString());
        return false;
    }
    // Landscape takes precedence over the prefix setting, and only the first entry of that setting
    // is tested.
    TPageTurn turn = TPageTurn::None;
    if (bLandscape)
        turn = TPageTurn::Left90;
    else {
        const QStringList turned = prefixList(QStringLiteral("TurnedPagePrefix"));
        if (!turned.isEmpty() && FThermOpts->JobIs(turned.first()))
            turn = TPageTurn::Half;
    }
    const QByteArray bmp = ThermalPageBmp(page, turn);
    if (bmp.isEmpty()) {
        s.ShowInfo(QStringLiteral("GetDIBits call 2 failed"), QString(), QString());
        return false;
    }
    // The preview is a side step: if the file cannot be written it is skipped and printing goes
    // on. The file is removed in either case.
    if (s.HasFeature(featBITMAP)) {
        const QString file = GetDataFolder() + QStringLiteral("xx.bmp");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly) && f.write(bmp) == bmp.size()) {
            f.close();
            s.PreviewPage(file, QStringLiteral("Ready to print to ") + FThermOpts->Port);
        }
        QFile::remove(file);
    }
    // With a record value of 41 the image is sent as Label42 and the format asks for Label42. Both
    // must use this one number.
    const int32_t imageNumber = s.PrintRecord().Value + 1;
    Batch.reserve(Batch.size() + bmp.size() + 256);
    // The bitmap goes ahead of the format, since the format names an image that the printer must
    // already hold.
    addBatch(STX + "qB" + CRLF);
    addBatch(STX + "IBBLabel" + QByteArray::number(imageNumber) + CRLF);
    addBatch(bmp);
    addBatch(LabelFormat(imageNumber));
    const int32_t sent = endBatch();
    ClearImage();
    return sent > 0;
}

bool CitizenPrinter::EndDoc()
{
    const TThermalOptions& o = *FThermOpts;
    bool ok = true;
    // A rotated job also sets the length back to 0000 after the feed, undoing what JobHeader may
    // have set, and repeats the r command. Jobs with a listed prefix get the plain feed of the
    // next branch.
    if (o.Rotated() && o.Feed() && !jobIsAny(o, prefixList(QStringLiteral("FeedOnlyPrefixes"))))
        ok = Print(STX + "F" + CRLF + STX + "c0000" + CRLF + STX + "r" + CRLF) > 0;
    else if (o.Feed())
        ok = Print(STX + "F" + CRLF) > 0;
    if (PrintServices().HasFeature(featLOGTHERM)) {
        PrintServices().Dump(QStringLiteral("EndDoc...Handle:"), QString::number(qulonglong(FHandle), 16));
        PrintServices().Dump(QStringLiteral("Port:"), o.Port);
    }
    // The base call stands first so that it still runs when the feed failed; the other way round,
    // && would skip it and leave the document open.
    return ThermalPrinter::EndDoc() && ok;
}

// --- locating the printer's queue --------------------------------------------

namespace {

// Writes to the log thread only when called from that thread while it runs. A null or different
// thread falls back to Dump.
void locateLog(QThread* thread, const QString& text)
{
    if (!PrintServices().HasFeature(featLOGFINDTHERM))
        return;
    auto* log = dynamic_cast<TLogThread*>(thread);
    if (log && log->isRunning() && QThread::currentThread() == log)
        log->LogText(text);
    else
        PrintServices().Dump(text, QString());
}

// PrintAbort stops the search with or without a log thread, and also tells that thread to
// terminate. Without PrintAbort, a null thread means the search goes on.
bool locateStopped(QThread* thread)
{
    auto* log = dynamic_cast<TLogThread*>(thread);
    if (PrintAbort) {
        if (log)
            log->Terminate();
        return true;
    }
    return log && log->Terminated();
}

} // namespace

// Returns the name of the first Citizen queue whose ping job clears within six seconds, or an
// empty string if none does or the search is stopped. FThermOpts->Port is overwritten with each
// port tried, so after a failed search it can hold the last candidate.
QString CitizenPrinter::Locate(QThread* thread, const QString& skipPort)
{
    QString answer;
    if (!FSpooler)
        FSpooler = plat::defaultSpooler();
    const auto queues = FSpooler->queues();
    // No list at all means there is no spooler; an empty list leaves the flag false, though both
    // end the search here.
    FNoSpooler = !queues;
    if (!queues || queues->isEmpty())
        return answer;
    FLocating = true;
    const TLocateHooks& hooks = LocateHooks();
    const QList<plat::SpoolDevice> devices = hooks.Devices ? hooks.Devices() : QList<plat::SpoolDevice>();
    const QStringList citizen = CitizenPorts(devices, *queues);
    auto status = [&](const QString& text) {
        if (FStatus)
            FStatus(skipPort.isEmpty() ? text : text + QStringLiteral(" (side 2)"));
    };
    TPrintServices& s = PrintServices();
    for (int p = 0; p < queues->size(); ++p) {
        if (locateStopped(thread))
            break;
        const QString port = queues->at(p).name;
        locateLog(thread, QStringLiteral("CitizenPrinter.Locate: Next port is ") + port);
        // Done for every queue reached, even a skipped one, so the next Create on a port other
        // than the second sends its set-up again.
        LastSetupSent.clear();
        if (port.compare(skipPort, Qt::CaseInsensitive) == 0) {
            locateLog(thread, QStringLiteral("...skip"));
            continue;
        }
        if (!citizen.contains(port, Qt::CaseInsensitive)) {
            locateLog(thread, QStringLiteral("... invalid port?"));
            continue;
        }
        locateLog(thread, QStringLiteral("... Valid port!"));
        locateLog(thread, QStringLiteral("..get device on ") + port);
        // The device must also be the very queue asked for; another printer's name is treated as a
        // failure.
        if (!GetPrinterDevice(port, true) || FPrinterName != port) {
            locateLog(thread, QStringLiteral("... GetPrinterDevice failed"));
            FHandle = 0;
            continue;
        }
        locateLog(thread, QStringLiteral("... GetPrinterDevice success!"));
        FThermOpts->Port = port;
        status(QStringLiteral("Trying port %1: %2").arg(p).arg(port));
        locateLog(thread, QStringLiteral("..open the printer on port ") + port);
        if (!DoOpenPrinter(false, false, false)) {
            locateLog(thread, QStringLiteral("... DoOpenPrinter failed"));
            continue;
        }
        locateLog(thread, QStringLiteral("... DoOpenPrinter success!"));
        status(QStringLiteral("Probing ") + port + QStringLiteral(" for printer"));
        locateLog(thread, QStringLiteral("... OpenForDoc for ping"));
        int32_t job = 0;
        if (OpenForDoc(QStringLiteral("Ping"))) {
            locateLog(thread, QStringLiteral("... ok"));
            job = FDocInfo.JobId;
            // The length is given explicitly because these are raw bytes, not text. A failed write
            // sets the job to 0, which is handled below like a job that was not queued.
            const bool sent = FSpooler->write(job, QByteArray("\x01\x23\x0d\x0a", 4));
            Close();
            if (!sent)
                job = 0;
        }
        if (job != 0) {
            const int64_t end = s.TickCount() + 6000;
            bool active = true;
            FDocInfo.JobId = job;
            // The loop ends on timeout, on a stop or once the job is gone. If time runs out first,
            // active is still true, so the job is checked once more below and one that cleared at
            // the last moment still counts.
            while (s.TickCount() < end && !locateStopped(thread) && (active = PrintJobActive(false)))
                s.ProcessMessages(20);
            if (!active || !PrintJobActive(false)) {
                // A stop request outweighs a cleared ping: the port is not reported, and the test
                // at the top of the loop then ends the search.
                if (!locateStopped(thread)) {
                    locateLog(thread, QStringLiteral("... Found!"));
                    status(QStringLiteral("USB Port identified as ") + port);
                    // The ping has reached the printer (it may still be
                    // passing the backend): cancelling it now would cut it off.
                    FDocInfo.JobId = 0;
                    answer = port;
                    s.WriteString(QStringLiteral("settings\\Options"), QStringLiteral("ThermalPrintLastIdDate"),
                                  QString::number(LocateDayNumber()));
                    // The break skips the clean-up at the end of the loop, so the printer is
                    // closed here.
                    DoClosePrinter();
                    break;
                }
            } else {
                locateLog(thread, QStringLiteral("... failed 6s second timeout for job to clear!"));
            }
        } else {
            locateLog(thread, QStringLiteral("... Job not queued"));
            locateLog(thread, QStringLiteral("... Failed"));
        }
        // Only the ping job is purged: other jobs on the queue are not ours.
        if (job != 0)
            FSpooler->cancelJob(FPrinterName, job);
        FDocInfo.JobId = 0;
        DoClosePrinter();
    }
    FLocating = false;
    locateLog(thread, QStringLiteral("CitizenPrinter.Locate: Returning ") + answer);
    return answer;
}
