/*
 * Builds a sample job and turns the pages of a job into images, a PDF or a thermal print run.
 * Image and PDF output meet in one drawing routine, which fills a print record and lets the job
 * draw itself; the thermal run takes the finished page images and cuts them into slices for the
 * printer. Lengths are micrometres until they are scaled by dpi / 25400, and pages count from 0.
 * The classes must be registered before a job is built or loaded: building the sample does this
 * itself, while the output routines leave it to their caller.
 */
#include "tools/qv-job/JobTool.h"

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/FieldKinds.h"
#include "document/Fieldobj.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Rtl.h"
#include "platform/spooler/CaptureSpooler.h"
#include "platform/spooler/CupsSpooler.h"
#include "printing/PrinterSetup.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace jobtool {

namespace {

const QString kLabels = SampleListName(false);
const QString kTenth = SampleListName(true);

// Micrometres to whole device pixels. At 300 dpi an A4 sheet of 210000 x 297000 becomes 2480 x
// 3508.
int dev(int32_t mu, int dpi) { return int(plat::RoundHalfEven(mu * (dpi / 25400.0))); }

// Draws the page on a canvas whose device has dpi pixels per inch.
bool drawPage(TJobSet& job, plat::Canvas& cv, int page, int pages, int dpi)
{
    // Must agree with the scale set below, or texts would come out in a different proportion from
    // the boxes around them.
    cv.font.PixelsPerInch = dpi;
    TPrnRec pr;
    InitPrnRec(pr);
    pr.Canvas = &cv;
    pr.ScaleX = pr.ScaleY = dpi / 25400.0;
    pr.DPI = dpi;
    pr.PrinterMode = true;
    // The page counts from 0 while the other value is the total: the last of three pages is drawn
    // with 2 and 3.
    pr.PageNumber = page;
    pr.LastPage = pages;
    pr.ShowText = true;
    pr.ShowLabels = true;
    pr.ShowFieldOutline = false;
    pr.ShowTemplates = false;
    pr.ShowLabelOutlines = false;
    pr.ShowPrePrinting = true;
    pr.ListView = false;
    return job.Print(pr);
}

} // namespace

QString SampleListName(bool tenth)
{
    return tenth ? QStringLiteral("Build 1 List2") : QStringLiteral("Build 1 List1");
}

SampleLayout SampleGeometry(bool thermal)
{
    // Ten rows end at 3000 + 9 * 14500 + 13000 = 146500, inside the 150000 page; two columns end
    // at 92000 of 104000.
    if (thermal)
        return {104000, 150000, 2, 10, 12000, 3000, 42000, 14500, 38000, 13000};
    // Five columns end at 6000 + 4 * 40000 + 38000 = 204000 of 210000, and twenty rows at 292000
    // of 297000. Recheck these sums when changing a pitch or a size.
    return {210000, 297000, 5, 20, 6000, 3500, 40000, 14500, 38000, 13000};
}

void InitJobTool()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Fixed screen resolution: design items convert device pixels through it.
    SetScreenPixelsPerInch(96);
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
}

void MakeSampleJob(TJobSet& job, int labels, bool thermal, bool twoD)
{
    InitJobTool();
    SetCurrentJob(&job);
    const SampleLayout g = SampleGeometry(thermal);
    job.MakeNewTemplate(g.paperW, g.paperH);
    TTemplateSet* ts = job.TemplateSet;
    // PrintThermal refuses a job without thermal options, and takes its slice height from the
    // paper height stored here.
    if (thermal) {
        ts->FMedia = QStringLiteral("T");
        TThermalOptions o;
        o.SetDevice(tptCitizen200);
        o.SetPaperMuWidth(g.paperW);
        o.SetPaperMuHeight(g.paperH);
        ts->SetThermOpts(o);
    }
    // Two lists share the page: every tenth position has the label with the
    // two-dimensional codes, so each list's counter holds its labels' values.
    // Each list has its template list of the same list number, as the
    // editors lay out a page.
    const int perPage = g.across * g.down;
    for (int p = 0; p < perPage; ++p) {
        // Positions run row by row. On A4, p = 7 is column 2 of row 1, so l = 6000 + 2 * 40000 =
        // 86000 and t = 3500 + 14500 = 18000.
        const int32_t l = g.left + (p % g.across) * g.pitchX, t = g.top + (p / g.across) * g.pitchY;
        ts->MakeCutTemplate(l, t, g.labelW, g.labelH);
        ts->MakeUserTemplate(l, t, g.labelW, g.labelH, 0,
                             (p + 1) % 10 == 0 ? QStringLiteral("List2") : QStringLiteral("List1"));
    }

    QStringList plain, tenth;
    // With 25 labels, 10 and 20 go to the tenth list and the other 23 to the plain one. This
    // matches the positions on later pages only because a page holds 20 or 100 labels, a multiple
    // of ten.
    for (int v = 1; v <= labels; ++v)
        (v % 10 == 0 ? tenth : plain) << QString::number(v);
    job.CounterSet->MakeNewCounter(kLabels)->MakeNewWheel(QString())->Cogs = plain;
    job.CounterSet->MakeNewCounter(kTenth)->MakeNewWheel(QString())->Cogs = tenth;

    const int32_t w = g.labelW, h = g.labelH;
    // Texts at a given size: the sample is never refitted by an editor.
    auto text = [](TQzBaseField* f, const QString& counter) {
        f->SetCounterName(counter);
        // The two casts are independent: a field that supports only one of these types gets just
        // that part of the settings.
        if (auto* t = dynamic_cast<ITextFieldAccess*>(f)) {
            plat::Font font;
            font.Name = QStringLiteral("Arial");
            font.SetSize(8);
            t->SetFieldFont(&font);
        }
        if (auto* t = dynamic_cast<TQzTextField*>(f)) {
            t->SetFitMe(false);
            t->SetAlignment(QStringLiteral("Left"));
        }
    };
    TLabelDefinition* d = job.MakeLabelDefinition(w, h, 0, kLabels);
    text(d->MakeTextField(1000, 500, 20000, 4000, QString()), kLabels);
    // Field boxes are relative to the label. This one spans 1000 to 37000 across and 5000 to 12500
    // down on a 38000 x 13000 label.
    d->MakeBarCodeField(1000, 5000, w - 2000, h - 5500, QString(), bcCode128)->SetCounterName(kLabels);
    TLabelDefinition* d10 = job.MakeLabelDefinition(w, h, 0, kTenth);
    if (twoD) {
        // Code 128 wide enough for two-dot modules at 203 dpi.
        text(d10->MakeTextField(500, 500, 9000, 4000, QString()), kTenth);
        d10->MakeBarCodeField(500, 5000, 22000, h - 5500, QString(), bcCode128)->SetCounterName(kTenth);
        // The three codes stand side by side without overlap: 500 to 22500, 22500 to 30000, and
        // 30200 to 37700 of 38000.
        d10->MakeBarCodeField(22500, 500, 7500, h - 1000, QString(), bcCode2D)->SetCounterName(kTenth);
        d10->MakeBarCodeField(30200, 500, 7500, h - 1000, QString(), bcDataMatrix)->SetCounterName(kTenth);
    } else {
        text(d10->MakeTextField(1000, 500, 20000, 4000, QString()), kTenth);
        d10->MakeBarCodeField(1000, 5000, w - 2000, h - 5500, QString(), bcCode128)->SetCounterName(kTenth);
    }

    // Repeats the arithmetic of the template loop, so each label lies exactly on its template;
    // change both together. Only one page of bricks is made, however many labels were asked for.
    for (int p = 0; p < perPage; ++p) {
        const int32_t l = g.left + (p % g.across) * g.pitchX, t = g.top + (p / g.across) * g.pitchY;
        const bool tenthLabel = (p + 1) % 10 == 0;
        job.MakeLabelBrick(l, t, w, h, 0, tenthLabel ? kTenth : kLabels, (tenthLabel ? d10 : d)->UserName());
    }
    job.SetAltered(false);
}

// At least 1, so a job that reports no pages still yields one sheet.
int PageCount(TJobSet& job) { return std::max(1, int(job.PageCount(false))); }

QImage RenderPage(TJobSet& job, int page, int dpi)
{
    // A 300 dpi A4 page is 35 MB: the last page's buffer is drawn again once
    // no caller holds it, which spares the allocation and its page faults.
    static thread_local QImage last;
    const QSize size(dev(job.PapermuWidth(), dpi), dev(job.PapermuHeight(), dpi));
    // isDetached is false while a caller still shares the buffer. Painting on it then would first
    // copy all the old pixels, so a new image is made and the caller's stays as it is.
    if (last.size() != size || !last.isDetached())
        last = QImage(size, QImage::Format_RGB32);
    QImage& img = last;
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A reused buffer still shows the previous page, so it has to be cleared each time.
    img.fill(Qt::white);
    plat::Canvas cv(&img);
    drawPage(job, cv, page, PageCount(job), dpi);
    cv.End();
    return img;
}

bool RenderPdf(TJobSet& job, const QString& file, int dpi, QString* error)
{
    QPdfWriter pdf(file);
    // Resolution, page size and margins have to be set before the painter begins, or the first
    // page would not have them. Zero margins put the origin at the paper's corner.
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(QSizeF(job.PapermuWidth() / 1000.0, job.PapermuHeight() / 1000.0),
                              QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    const int pages = PageCount(job);
    for (int p = 0; p < pages; ++p) {
        // Beginning the painter already opens the first page; a newPage there would leave a blank
        // sheet in front.
        if (p > 0)
            pdf.newPage();
        plat::Canvas cv(&painter);
        drawPage(job, cv, p, pages, dpi);
    }
    if (!painter.end()) {
        *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    return true;
}

bool PrintThermal(TJobSet& job, const QString& outFile, const QString& queue, QString* error)
{
    const TThermalOptions* opts = job.TemplateSet ? job.TemplateSet->ThermOpts() : nullptr;
    if (!job.GetThermal() || !opts) {
        *error = QStringLiteral("the job is not for a thermal printer");
        return false;
    }
    TThermalOptions o;
    // A separate options object, so the job name and the fallback port set below do not end up in
    // the job.
    o.Assign(*opts);
    o.JobName = QStringLiteral("qv-job");
    if (o.Port.isEmpty())
        o.Port = QStringLiteral("USB001");
    TPrintServices& s = PrintServices();
    int32_t value = 0;
    s.PrintRecord = [&value] { return TPrintRunRecord{0, 1, 1, value}; };
    QStringList messages;
    s.ShowInfo = [&messages](const QString& prompt, const QString&, const QString&) { messages << prompt; };
    if (!outFile.isEmpty()) {
        // A file has no printer to wait for.
        auto clock = std::make_shared<int64_t>(0);
        // Waiting advances a pretend clock instead of sleeping: a wait of 500 ms moves it by 500
        // at once, so timeouts still expire. Both functions share the one counter.
        s.TickCount = [clock] { return *clock; };
        s.ProcessMessages = [clock](int ms) { *clock += ms; };
        // An earlier file is removed first, so a failed run cannot leave old output that looks
        // new.
        QFile::remove(outFile);
        auto capture = std::make_shared<plat::CaptureSpooler>();
        capture->setMirrorFile(outFile);
        plat::setDefaultSpooler(capture);
        ThermalPrinter::SetSpoolerPrinterName(QStringLiteral("file"));
    } else {
        plat::setDefaultSpooler(std::make_shared<plat::CupsSpooler>(QString()));
        ThermalPrinter::SetSpoolerPrinterName(queue);
    }
    auto printer = ThermalPrinter::CreatePrinter(o, true, true);
    if (!printer || printer->Handle() == 0) {
        *error = messages.isEmpty() ? QStringLiteral("the thermal printer cannot be opened") : messages.join(' ');
        return false;
    }
    // The resolution comes from the opened printer, so the pages are drawn dot for dot and not
    // scaled later.
    const int dpi = printer->DPI();
    const int pages = PageCount(job);
    bool ok = printer->BeginDoc();
    // The options' paper height decides, with the job's page height as fallback. For the sample,
    // 150000 micrometres at 203 dpi is about 1199 dots, the height of the whole page.
    const int32_t slice = MuToPixels(o.PaperMuHeight() > 0 ? o.PaperMuHeight() : job.PapermuHeight(), dpi);
    for (int p = 0; p < pages && ok; ++p) {
        TBitmapPager pager(RenderPage(job, p, dpi).convertToFormat(QImage::Format_RGB32), slice);
        pager.setSliceHorizontally(true);
        for (int i = 0; i < pager.pageCount() && ok; ++i) {
            const QImage sliceImg = [&] {
                QImage out;
                pager.getPage(i, 0, out, 0);
                return out;
            }();
            // Takes the height first, then the width. It comes before the drawing, since the slice
            // is drawn on an image of this size.
            printer->SetSize(sliceImg.height(), sliceImg.width());
            plat::Bitmap picture;
            picture.Assign(sliceImg);
            printer->Image().Canvas().Draw(0, 0, picture);
            ok = printer->Render() && printer->EndPage();
            ++value;
        }
    }
    // EndDoc stands first in the condition so that it runs even after a failed page; the other way
    // round, && would skip it and leave the document open.
    ok = printer->EndDoc() && ok;
    printer.reset();
    if (!ok)
        *error = messages.isEmpty() ? QStringLiteral("the job did not reach the printer") : messages.join(' ');
    return ok;
}

} // namespace jobtool
