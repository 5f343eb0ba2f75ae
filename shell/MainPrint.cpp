// The print command of the main window and its small routines.
#include "shell/MainPrint.h"
#include "shell/MainPrinting.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "foundation/ui/Retry.h"
#include "foundation/regutils.h"
#include "platform/gdi/Canvas.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "foundation/ui/Ui.h"
#include "printing/ui/Calibrate.h"
#include "printing/CitizenPrinter.h"
#include "printing/ui/DblRetry.h"
#include "printing/ui/FormOptions.h"
#include "printing/Material.h"
#include "printing/PrintShellHooks.h"
#include "printing/PrinterIDThread.h"
#include "printing/PrinterSetup.h"
#include "printing/PrintRunOptions.h"
#include "printing/pageprinter/PagePrinterSetup.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"
#include "shell/Main.h"
#include "shell/MainJobCommands.h"
#include "shell/PrintStockHooks.h"
#include "shell/Startup.h"
#include "document/DocumentHooks.h"
#include "foundation/TimeTrack.h"
#include "foundation/ui/bmp.h"

#include <QAction>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>

bool ThermalRunActive = false;

// What one print command holds between its steps; kept by the main window
// so that the options window of a program without one lives across runs.
struct TPrintRunState {
    std::unique_ptr<TFormOptions> ownOptions;
    std::unique_ptr<ThermalPrinter> printer, printer2;
    TPrnRec side2;
    std::unique_ptr<QPainter> painter;          // the page printer's, between BeginDoc and EndDoc
    std::unique_ptr<plat::Canvas> printerCanvas; // over painter
    QImage pageBitmap;                           // reused: a 600 dpi A4 page is over 100 MB
    bool pageRunAborted = false;
    bool tagTaken = false;
    int fromPage = 1;
};

namespace {

const QString kPrintingCaption = QStringLiteral("Printing");
const QString kThermalCaption = QStringLiteral("Thermal Printing");
const QString kDoubleCaption = QStringLiteral("Double sided printing");
// The maker's own thermal printer as a page printer's name.
const QString kThermalPrinterName = QStringLiteral("Orlenby KVR-3");
constexpr int kMaxPagePrinterPages = 65534;
constexpr int kAntiSmearDots = 37;
// Page bitmaps above this resolution take more memory than they give.
constexpr int kMaxBitmapDpi = 600;
// The coordinate grid of a page drawn as vectors.
constexpr int kVectorDpi = 1200;

bool isThermalPrinterName(const QString& name)
{
    return name == kThermalPrinterName || name == ThermalPrinter::SpoolerPrinterName();
}

// The two part-number families of multi-roll label stock (settings under
// "Printers", a comma list; none by default).
bool multiRollStock(const TJobSet& job)
{
    const QString list = ReadRegString(0, QStringLiteral("Printers"), QStringLiteral("MultiRollFamilies"));
    for (const QString& family : list.split(QLatin1Char(',')))
        if (!family.trimmed().isEmpty() && job.JobIs(family.trimmed()))
            return true;
    return false;
}

TMaterial* jobMaterial(TJobSet& job)
{
    return job.JobInfo ? dynamic_cast<TMaterial*>(job.JobInfo->FMaterial.get()) : nullptr;
}

// A setting of "settings\Options" read as a whole number.
bool optionFlag(const char* name)
{
    return ReadRegString(0, QStringLiteral("settings\\Options"), QString::fromLatin1(name), QStringLiteral("0"))
               .trimmed()
               .toInt() != 0;
}

} // namespace

TPrintCommandHooks& PrintCommandHooks()
{
    static TPrintCommandHooks hooks;
    return hooks;
}

// --- the small routines --------------------------------------------------------

int32_t PhysicalOffsetXPixels(int32_t offset) { return offset > 600 ? offset / 10 : offset; }

TPrintDeviceCaps PagePrinterCaps(const QPrinter& printer)
{
    const plat::DeviceCaps c = plat::GetDeviceCaps(const_cast<QPrinter*>(&printer));
    TPrintDeviceCaps caps;
    caps.LogPixelsX = c.LogPixelsX;
    caps.LogPixelsY = c.LogPixelsY;
    caps.PhysicalOffsetX = PhysicalOffsetXPixels(c.PhysicalOffsetX);
    caps.PhysicalOffsetY = c.PhysicalOffsetY;
    caps.PhysicalWidth = c.PhysicalWidth;
    caps.PhysicalHeight = c.PhysicalHeight;
    return caps;
}

TPrintDeviceCaps ThermalPrinterCaps(int32_t dpi, int32_t paperMuWidth, int32_t paperMuHeight)
{
    TPrintDeviceCaps caps;
    caps.LogPixelsX = caps.LogPixelsY = dpi;
    caps.PhysicalWidth = int32_t(std::lround(MuToInch(paperMuWidth) * dpi));
    caps.PhysicalHeight = int32_t(std::lround(MuToInch(paperMuHeight) * dpi));
    return caps;
}

void PlacePrnRec(TPrnRec& rec, const TPrintDeviceCaps& caps, int32_t paperMuWidth, int32_t paperMuHeight,
                 const TPrintShifts& shifts, const TCalibrationInForce& calibration)
{
    const double resX = caps.LogPixelsX > 0 ? caps.LogPixelsX : 96;
    const double resY = caps.LogPixelsY > 0 ? caps.LogPixelsY : 96;
    rec.X1 = -InchToMu(caps.PhysicalOffsetX / resX) + shifts.Left + calibration.LeftShift;
    rec.Y1 = -InchToMu(caps.PhysicalOffsetY / resY) + shifts.Top + calibration.TopShift;
    rec.X2 = paperMuWidth + rec.X1;
    rec.Y2 = paperMuHeight + rec.Y1;
    // A job without paper still gets a sane scale: the device's own.
    rec.ScaleX = paperMuWidth > 0 ? double(caps.PhysicalWidth) / paperMuWidth * calibration.ScaleX *
                                        (double(paperMuWidth) + shifts.Width) / paperMuWidth
                                  : resX / 25400.0;
    rec.ScaleY = paperMuHeight > 0 ? double(caps.PhysicalHeight) / paperMuHeight * calibration.ScaleY *
                                         (double(paperMuHeight) + shifts.Height) / paperMuHeight
                                   : resY / 25400.0;
    rec.DPI = int32_t(resY);
}

QMarginsF UnprintableMarginsMM(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return {};
    return printer.pageLayout().margins(QPageLayout::Millimeter);
}

bool VectorPageDevice(const QPrinter& printer)
{
    const QPaintEngine* engine = printer.paintEngine();
    return printer.outputFormat() == QPrinter::PdfFormat || (engine && engine->type() == QPaintEngine::Pdf);
}

QString LabelsInUnprintableMargins(const TJobSet& job, const QMarginsF& marginsMM)
{
    const TTemplateSet* t = job.TemplateSet;
    const TCutTemplateList* cuts = t ? t->GetCutTemplateList() : nullptr;
    if (!cuts || marginsMM.isNull())
        return {};
    const QRectF printable = QRectF(0, 0, job.PapermuWidth() / 1000.0, job.PapermuHeight() / 1000.0)
                                 .marginsRemoved(marginsMM);
    int outside = 0;
    for (int i = 0; i < cuts->NumOfCutTemplates(); ++i) {
        const TMuRect r = cuts->GetCutTemplate(i)->MuRect();
        const QRectF label(r.Left / 1000.0, r.Top / 1000.0, (r.Right - r.Left) / 1000.0, (r.Bottom - r.Top) / 1000.0);
        // Half a tenth of a millimetre is rounding, not a lost edge.
        if (!printable.marginsAdded(QMarginsF(0.05, 0.05, 0.05, 0.05)).contains(label))
            ++outside;
    }
    if (outside == 0)
        return {};
    const int total = cuts->NumOfCutTemplates();
    const QString which = outside == 1 ? QStringLiteral("1 label of the %1 on this sheet reaches").arg(total)
                                       : QStringLiteral("%1 labels of the %2 on this sheet reach").arg(outside).arg(total);
    return which + QStringLiteral(" into the margins this printer cannot print (left %1 mm, top %2 mm, right %3 mm, "
                                  "bottom %4 mm): what is designed there will not be printed.")
                       .arg(marginsMM.left(), 0, 'f', 1)
                       .arg(marginsMM.top(), 0, 'f', 1)
                       .arg(marginsMM.right(), 0, 'f', 1)
                       .arg(marginsMM.bottom(), 0, 'f', 1);
}

QString SidePrintFileName(const QString& name, int side)
{
    return name.left(std::max<qsizetype>(0, name.size() - 3)) + (side == 1 ? QStringLiteral("1.prn") : QStringLiteral("2.prn"));
}

namespace {

// The last choice of the print dialog while the program runs: Qt's dialog
// starts on the default printer and with "print.pdf" in the working folder.
struct TLastPrintTarget {
    bool ToFile = false;
    QString FileName;
    QString PrinterName;
};

TLastPrintTarget& lastPrintTarget()
{
    static TLastPrintTarget last;
    return last;
}

void offerLastTarget(QPrinter& printer)
{
    const TLastPrintTarget& last = lastPrintTarget();
    if (last.ToFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(last.FileName);
    } else if (!last.PrinterName.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(last.PrinterName);
    }
}

} // namespace

QPrintDialog* MakePagePrintDialog(QPrinter& printer, const TPrintDialogValues& values, QWidget* parent)
{
    // Before the dialog (its file box takes the printer's file name) and
    // after it (making it chose the first printer of its list).
    offerLastTarget(printer);
    auto* dialog = new QPrintDialog(&printer, parent);
    offerLastTarget(printer);
    dialog->setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                       QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setMinMax(values.MinPage, std::max(values.MinPage, values.MaxPage));
    const int from = std::clamp(values.FromPage, values.MinPage, std::max(values.MinPage, values.MaxPage));
    printer.setFromTo(from, std::max(from, values.ToPage));
    printer.setPrintRange(from > values.MinPage || values.ToPage < values.MaxPage ? QPrinter::PageRange
                                                                                   : QPrinter::AllPages);
    printer.setCopyCount(std::max(1, values.Copies));
    printer.setCollateCopies(values.Collate);
    return dialog;
}

void TakePrintDialogValues(const QPrinter& printer, TPrintDialogValues& values)
{
    TLastPrintTarget& last = lastPrintTarget();
    last.ToFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (last.ToFile)
        last.FileName = printer.outputFileName();
    else
        last.PrinterName = printer.printerName();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        values.FromPage = std::max(printer.fromPage(), values.MinPage);
        values.ToPage = std::min(printer.toPage(), values.MaxPage);
    } else {
        values.FromPage = values.MinPage;
        values.ToPage = values.MaxPage;
    }
    values.Copies = std::max(1, printer.copyCount());
    values.Collate = printer.collateCopies();
}

// --- the main window's part ------------------------------------------------------

TPrintRunState& TformMain::printRun()
{
    if (!FPrintRun)
        FPrintRun = std::make_shared<TPrintRunState>();
    return *FPrintRun;
}

namespace {

// The options window of the program, or one the run keeps for a program
// that has none.
TFormOptions& printOptions(TPrintRunState& s)
{
    if (TFormOptions* o = OptionsWindow())
        return *o;
    if (!s.ownOptions)
        s.ownOptions = std::make_unique<TFormOptions>();
    return *s.ownOptions;
}

} // namespace

bool TformMain::PagePrinterPrinting() const { return FPrintRun && FPrintRun->painter && FPrintRun->painter->isActive(); }

void TformMain::PreparePrnRec(TJobSet& job, const TPrintRunOptions& run, TPrnRec& r)
{
    TPrintRunState& s = printRun();
    const int32_t w = job.PapermuWidth(), h = job.PapermuHeight();
    const bool thermal = run.Thermal;
    QString name;
    TPrintDeviceCaps caps;
    if (thermal) {
        name = QStringLiteral("Thermal Printer");
        caps = ThermalPrinterCaps(r.ThermPR ? r.ThermPR->DPI() : run.ThermalDpi, w, h);
    } else {
        QPrinter& printer = CurrentPagePrinter();
        name = printer.printerName();
        // The thermal queue has no page calibration: the default printer's
        // is taken (and the run refuses to send page output to it).
        if (isThermalPrinterName(name))
            name = QPrinterInfo::defaultPrinterName();
        caps = PagePrinterCaps(printer);
    }
    LoadCalibrationInForce(name);
    TPrintShifts shifts;
    const TJobInfo* info = job.JobInfo;
    const TTemplateSet* t = job.TemplateSet;
    if (info) {
        shifts.Left += info->FmuLeftShift;
        shifts.Top += info->FmuTopShift;
        shifts.Width += info->FmuWidthShift;
        shifts.Height += info->FmuHeightShift;
    }
    if (t) {
        shifts.Left += t->FTemplatemuLeftShift + t->FBFTLeft;
        shifts.Top += t->FTemplatemuTopShift + t->FBFTTop;
        shifts.Width += t->FTemplatemuWidthShift + t->FBFTWidth;
        shifts.Height += t->FTemplatemuHeightShift + t->FBFTHeight;
    }
    PlacePrnRec(r, caps, w, h, shifts, CalibrationInForce());
    if (thermal) {
        if (r.ThermPR) {
            r.ThermPR->SetSize(caps.PhysicalHeight, caps.PhysicalWidth);
            r.Canvas = &r.ThermPR->Image().Canvas();
        }
    } else {
        r.Canvas = s.printerCanvas.get();
    }
    r.PrinterMode = true;
    r.ShowAllBuilds = true;
    r.ShowPrePrinting = MainActionChecked(QStringLiteral("actViewPrePrinting"));
    r.ShowTemplates = MainActionChecked(QStringLiteral("actViewTemplates"));
    r.ShowLines = MainActionChecked(QStringLiteral("actSetShowLines"));
    r.ShowPrePrintOutlines = MainActionChecked(QStringLiteral("actViewPrePrintOutlines")) && bTemplateEditing;
    r.Underline6 = optionFlag("Underline6");
    r.SubZero = optionFlag("SubZero");
    r.PrintPageInfo = run.PageInfo;
}

void TformMain::PrepareJobMaterial(TJobSet& job)
{
    if (!job.JobInfo)
        return;
    TPrintRunState& s = printRun();
    std::shared_ptr<TMaterial> m;
    TMaterial* tag = s.tagTaken && PrintStockHooks().GetCurrentTag ? PrintStockHooks().GetCurrentTag() : nullptr;
    if (HasFeature(swRFID) && job.GetThermal() && tag) {
        m = tag->CloneMaterial();
    } else {
        m = std::make_shared<TMaterial>();
        m->SetTagID(PrintUserIdentifier());
        m->SetOrderCode(job.QzPartNum());
        m->SetSoftware(job.QzPartNum());
        m->SetVersionText(QString());
    }
    m->SetDescription(job.JobInfo->FJobDescription);
    m->SetInUse(true);
    m->SetnVertical(1);
    m->SetnHorizontal(1);
    m->SetPageHeight(1);
    m->SetLong(10);
    m->SetQuantity(m->Long() * 10);
    job.JobInfo->FMaterial = m;
}

void TformMain::StretchBitmapToPrinter(const QRect& rect, const QImage& bitmap)
{
    TPrintRunState& s = printRun();
    if (!s.painter || !s.painter->isActive() || bitmap.isNull())
        return;
    s.painter->drawImage(rect, bitmap, bitmap.rect());
}

bool TformMain::ShowGraphicFineTune()
{
    if (!PrintCommandHooks().ShowGraphicFineTune)
        return false;
    const bool busy = PrintBusy;
    PrintBusy = false;
    const bool confirmed = PrintCommandHooks().ShowGraphicFineTune();
    PrintBusy = busy;
    return confirmed;
}

void TformMain::actFileShowPrintersExecute()
{
    // The desktop's printer tool first, else the printer service's own page;
    // when neither is there the user is told so.
    const TPrintCommandHooks& hooks = PrintCommandHooks();
    const QString tool = hooks.PrinterTool ? hooks.PrinterTool()
                                           : QStandardPaths::findExecutable(QStringLiteral("system-config-printer"));
    if (!tool.isEmpty() && plat::StartProgram(QString(), tool, {}) != 0)
        return;
    const QString page = QStringLiteral("http://localhost:631/printers/");
    bool answers = false;
    if (hooks.PrinterServiceAnswers) {
        answers = hooks.PrinterServiceAnswers();
    } else {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("localhost"), 631);
        answers = probe.waitForConnected(1000);
        probe.abort();
    }
    if (!answers) {
        ShowInfo(QStringLiteral("This desktop has no printer settings to show: no printer tool "
                                "(system-config-printer) is installed and no printer service (CUPS) answers at %1")
                     .arg(page));
        return;
    }
    if (!plat::OpenDocument(page))
        ShowInfo(QStringLiteral("No program of this desktop opened the printer service's page %1").arg(page));
}

bool TformMain::AskSide2(const TJobSet& job, const TPrnRec& side1)
{
    bool cancelled = false;
    for (;;) {
        cancelled = !ConfirmOKCancel(
            QStringLiteral("Side 1 leadin print is complete.\r\n\r\nWhen the printer stops, please route the printed "
                           "labels through the second printer, flipping it over on the way to expose the blank "
                           "side.\r\n\r\nClick OK to continue printing on both sides\r\nClick Cancel to stop printing"),
            QStringLiteral("Ready for side 2"), kDoubleCaption);
        const ThermalPrinter* printer1 = side1.ThermPR;
        if (!cancelled && job.DoublePages() == side1.PageNumber && printer1 && !printer1->bSideFlipped &&
            !frmConfirm()->NeverAgain(QStringLiteral("NoRepromptSide2"), true))
            cancelled = !ConfirmOKCancel(QStringLiteral("Press OK to begin printing side 2 of the label run "),
                                         QStringLiteral("Print side 2"), kDoubleCaption);
        frmConfirm()->ClearNeverAgain();
        if (!cancelled)
            break;
        if (ConfirmYesNo(QStringLiteral("If you cancel, you will need to start this print job again. Are you sure?"),
                         QStringLiteral("Cancel this print run now."), QStringLiteral("Double Sided Printing")))
            break;
    }
    PrintAbort = cancelled;
    return !cancelled;
}

namespace {

// The page drawn on the thermal printer's image goes out in the roll's
// slices; false when one did not reach the printer (the run then stops).
bool sendThermalPage(TJobSet& job, ThermalPrinter& tp, bool more)
{
    tp.Image().Flush();
    const int32_t slice = job.TemplateSet && job.TemplateSet->useSlices()
                              ? MuToPixels(job.TemplateSet->getSliceMuWidth(), tp.DPI())
                              : 0;
    const int32_t pageW = tp.Width(), pageH = tp.Height();
    TBitmapPager pager(tp.Image().Image(), slice);
    bool sent = true;
    for (int k = 0; k < pager.pageCount() && sent; ++k) {
        pager.getPage(k, -1, tp.Image(), kAntiSmearDots);
        if (more)
            tp.BeginPage();
        // A page whose picture or end did not reach the printer stops the
        // run: it is neither counted nor followed by the next one.
        if (!tp.Render() || !tp.EndPage()) {
            PrintAbort = true;
            ShowInfo(QStringLiteral("Unable to complete print job"), QStringLiteral("Error at page end"),
                     kThermalCaption);
            sent = false;
        } else if (!tp.PrintToFile()) {
            tp.UseRFIDMaterial();
        }
    }
    tp.SetSize(pageH, pageW);
    return sent;
}

} // namespace

bool TformMain::PrintOnePage(TJobSet& job, TPrnRec& rec, int copyIndex)
{
    const TPrnRecInForce inForce(rec);
    TPrnRec& r = inForce.Rec();
    TPrintRunState& s = printRun();
    const bool thermal = HasFeature(swThermal) && ThermalRunActive;
    ThermalPrinter* tp = thermal ? r.ThermPR : nullptr;
    if (thermal && !tp)
        return false;
    bool printing = true;
    std::unique_ptr<plat::Canvas> bitmapCanvas;
    // PDF and the printers Qt feeds with PDF get the page as drawn: bars,
    // shapes and text as vectors, as "qv-job render" writes them.
    const bool vectorPage = !thermal && PagePrinterPrinting() && !HasFeature(swBitmapPreview) &&
                            VectorPageDevice(CurrentPagePrinter());
    if (vectorPage) {
        bitmapCanvas = std::make_unique<plat::Canvas>(s.painter.get());
        r.Canvas = bitmapCanvas.get();
    } else if (!thermal) {
        const int w = std::max(1, MuToDevicePixels(job.PapermuWidth()));
        const int h = std::max(1, MuToDevicePixels(job.PapermuHeight()));
        if (s.pageBitmap.size() != QSize(w, h))
            s.pageBitmap = QImage(w, h, QImage::Format_RGB32);
        if (s.pageBitmap.isNull()) {
            ShowInfo(QStringLiteral("There is not enough memory for a page of this size"),
                     QStringLiteral("Unable to Print"), kPrintingCaption);
            PrintAbort = true;
            s.pageRunAborted = true;
            return false;
        }
        const int dpm = int(std::lround(r.DPI / 0.0254));
        s.pageBitmap.setDotsPerMeterX(dpm);
        s.pageBitmap.setDotsPerMeterY(dpm);
        s.pageBitmap.fill(Qt::white);
        bitmapCanvas = std::make_unique<plat::Canvas>(&s.pageBitmap);
        r.Canvas = bitmapCanvas.get();
    } else {
        r.Canvas = &tp->Image().Canvas();
    }
    if (r.Canvas)
        r.Canvas->font.PixelsPerInch = r.DPI;
    TPrintStockHooks& stock = PrintStockHooks();
    if (thermal && HasFeature(swRFID) && tp->ThermOpts().GetRFIDTag() && !tp->bSecondSide && stock.VerifyQuantity)
        printing = stock.VerifyQuantity(true);
    if (thermal && printing)
        tp->endBatch();
    if (printing && !PrintAbort)
        job.Print(r);
    const bool more = copyIndex < r.CollatePrints - 1 || r.PageNumber < r.LastPage - 1;
    // A run stopped while the page was drawn sends no half-drawn page.
    if (thermal && printing && !PrintAbort)
        printing = sendThermalPage(job, *tp, more);
    if (vectorPage) {
        bitmapCanvas.reset();
        printing = PagePrinterPrinting();
    } else if (!thermal) {
        bitmapCanvas->End();
        printing = PagePrinterPrinting();
        if (printing) {
            StretchBitmapToPrinter(QRect(0, 0, s.pageBitmap.width(), s.pageBitmap.height()), s.pageBitmap);
            if (HasFeature(swBitmapPreview) && PrintCommandHooks().ShowBitmap)
                PrintCommandHooks().ShowBitmap(s.pageBitmap, QStringLiteral("Non-thermal print preview"));
        }
    }
    if (printing && more) {
        if (thermal)
            tp->BeginPage();
        else if (auto* printer = dynamic_cast<QPrinter*>(s.painter->device()))
            printer->newPage();
    }
    if (thermal && printing)
        tp->Flush();
    if (PrintAbort) {
        if (!thermal) {
            if (PagePrinterPrinting())
                CurrentPagePrinter().abort();
            // The run ends here: the page loop must not go on without the flag.
            PrintAbort = false;
            s.pageRunAborted = true;
            printing = false;
        }
    }
    if (!thermal)
        r.Canvas = s.printerCanvas.get();
    return printing && !PrintAbort && !s.pageRunAborted;
}

// --- the print command -------------------------------------------------------------

namespace {

// Every exit of the command: page view, status, flags.
class TPrintCommandExit {
public:
    explicit TPrintCommandExit(TformMain& main) : FMain(main) {}
    ~TPrintCommandExit()
    {
        FMain.RefreshImage();
        FMain.StatusPanels[2]->clear();
        PrintAbort = false;
        PrintBusy = false;
    }

private:
    TformMain& FMain;
};

// Whatever ends the run, the printers are closed and freed and the job's
// material record goes.
class TPrintRunCleanup {
public:
    TPrintRunCleanup(TPrintRunState& s, TJobSet* job, TPrnRec& rec) : FState(s), FJob(job), FRec(rec) {}
    ~TPrintRunCleanup()
    {
        ThermalRunActive = false;
        FState.printerCanvas.reset();
        if (FState.painter && FState.painter->isActive())
            FState.painter->end();
        FState.painter.reset();
        FRec.ThermPR = nullptr;
        FRec.Canvas = nullptr;
        FState.side2 = TPrnRec();
        FState.printer2.reset();
        FState.printer.reset();
        if (CurrentJob() == FJob && FJob->JobInfo)
            FJob->JobInfo->FMaterial.reset();
    }

private:
    TPrintRunState& FState;
    TJobSet* FJob;
    TPrnRec& FRec;
};

// The pre-print question; false cancels the command. testPrint becomes
// true when a test page was asked for.
bool askPrePrint(TJobSet& job, bool& testPrint)
{
    const QString key = QStringLiteral("TestPrint") + job.JobInfo_Template_FileNameNoExt();
    const QString remarks = job.TemplateSet->FRemarks;
    TfrmConfirm* dialog = remarks.isEmpty() ? static_cast<TfrmConfirm*>(frmRetry()) : frmDblRetry();
    if (dialog->NeverAgain(key, true)) {
        dialog->ClearNeverAgain();
        return true;
    }
    const QString prompt =
        QStringLiteral("Print a test page of labels to check the positioning of the information on your labels");
    const QString header = QStringLiteral("Pre-print options");
    const int answer = remarks.isEmpty()
                           ? RetryCustom(prompt, header, kPrintingCaption, QStringLiteral("&Print part/full job"), 34,
                                         QStringLiteral("Print &test page"), 101, QStringLiteral("&Cancel print"), 29)
                           : DblRetryDialogButtons(prompt, header, remarks, 29, QStringLiteral("&Cancel print"), 101,
                                                   QStringLiteral("Print &test page"), 34,
                                                   QStringLiteral("&Print part/full job"), kPrintingCaption,
                                                   QStringLiteral("Advice"));
    frmRetry()->ClearNeverAgain();
    frmDblRetry()->ClearNeverAgain();
    if (answer == plat::mrCancel)
        return false;
    if (answer == plat::mrRetry)
        testPrint = true;
    return true;
}

// The label-stock checks before a thermal run; false stops it (the user
// has been told why).
bool checkRunMaterial(TformMain& main, TPrintRunState& s, TJobSet& job, const TPrnRec& r)
{
    TPrintStockHooks& stock = PrintStockHooks();
    TMaterial* tag = stock.GetCurrentTag ? stock.GetCurrentTag() : nullptr;
    if (!tag)
        return true;
    if (tag->Source() == TMaterialRFID)
        if (auto* onTag = dynamic_cast<TRFIDTagData*>(tag))
            onTag->DoReadData();
    tag->Box().EndUse();
    tag->SetSoftware(job.QzPartNum());
    QString warning;
    // Nothing left to print needs no roll: the allocation would fail for
    // ever and ask for a new box at every turn.
    bool needsMaterial = r.LastPage > std::max(r.PageNumber, r.FirstPage);
    while (needsMaterial && tag->Box().InUse().Count() == 0 && !PrintAbort) {
        if (stock.FeedLength)
            tag->SetPageHeight(stock.FeedLength(*tag));
        tag->SetAbsQty();
        const int32_t rolls = multiRollStock(job) && s.printer && s.printer->ThermOpts().Rotated()
                                  ? std::max(1, job.NumOfLabelBricks())
                                  : 1;
        const int32_t required = stock.CalcRequired ? stock.CalcRequired(rolls) : 0;
        if (required <= 0) {
            needsMaterial = false;
            break;
        }
        if (!stock.AllocateRolls)
            break;
        if (stock.AllocateRolls(*tag, rolls, required, warning))
            break;
        if (!stock.VerifyQuantity || !stock.VerifyQuantity(false)) {
            PrintAbort = true;
            break;
        }
        warning.clear();
    }
    bool ok = !PrintAbort && (!needsMaterial || tag->Box().InUse().Count() > 0);
    if (ok && needsMaterial) {
        if (stock.RollMountPrompt)
            ok = stock.RollMountPrompt(tag->Box(), tag->Software(), false, true);
        if (ok && stock.VerifyMaterial)
            ok = stock.VerifyMaterial(false, false);
    }
    if (!ok) {
        ThermalRunActive = false;
        if (!PrintAbort) {
            if (!warning.isEmpty())
                ShowInfo(QStringLiteral("WARNING: ") + warning, QStringLiteral("Box is nearly empty"), kThermalCaption);
            else
                ShowInfo(QStringLiteral("Unable to begin printing. There is insufficient material\r\n\r\n") + warning,
                         QStringLiteral("Material not available"), kThermalCaption);
        }
        PrintAbort = true;
        return false;
    }
    if (!warning.isEmpty())
        ShowInfo(QStringLiteral("WARNING: ") + warning, QStringLiteral("Box is nearly empty"), kThermalCaption);
    s.tagTaken = true;
    main.PrepareJobMaterial(job);
    return true;
}

// One print command from the pre-print question on: what every step of
// it reads and decides.
struct TPrintRun {
    TformMain& Main;
    TPrintRunState& State;
    TJobSet& Job;
    TPrnRec& Rec; // the run's record, current while the run lasts
    TPrintSender Sender;
    bool TestPrint = false;
    TPrintRunOptions Options; // from the options window, once it closed
    TPrintDialogValues Dialog;
    QPrinter* PagePrinter = nullptr;
};

// The side-2 printer of a double-sided run, after the lead-in pages.
void startSide2(TPrintRun& run)
{
    TformMain& main = run.Main;
    TPrintRunState& s = run.State;
    TJobSet& job = run.Job;
    const TPrnRec& side1 = run.Rec;
    if (!main.AskSide2(job, side1))
        return;
    TThermalOptions& to = printOptions(s).ThermOpts();
    const QString side1Port = to.Port;
    to.Port = s.printer->PrintToFile() ? SidePrintFileName(side1Port, 2) : main.FPort2;
    s.printer2 = ThermalPrinter::CreatePrinter(to, true, true);
    to.Port = side1Port;
    if (!s.printer2 || s.printer2->Handle() == 0) {
        s.printer2.reset();
        PrintAbort = true;
        return;
    }
    s.side2 = side1;
    s.side2.ThermPR = s.printer2.get();
    main.PreparePrnRec(job, run.Options, s.side2);
    SetPrinterPageMu(CurrentPagePrinter(), job.JobInfo->FLandSCAPE, job.PapermuWidth(), job.PapermuHeight());
    s.side2.PageNumber = s.fromPage - 1;
    s.side2.LastPage = side1.LastPage - job.DoublePages();
    s.side2.ShowLabels = true;
    s.printer2->BeginDoc();
    s.printer2->bSideFlipped = true;
    s.printer2->bSecondSide = true;
    s.printer2->nSSPageCheck = side1.LastPage + 1;
    s.side2.Canvas = &s.printer2->Image().Canvas();
    s.printer->bSideFlipped = true;
}

// What every run does at its end, also after a cancelled print dialog: the
// RFID tag in use stays the program's, and a part run forgets its resume page.
void closingSteps(const TPrintRun& run)
{
    TPrintRunState& s = run.State;
    if (HasFeature(swRFID) && run.Options.Thermal && s.printer) {
        const auto& tag = s.printer->ThermOpts().RFIDTag();
        if (tag && tag->GetInUse())
            printOptions(s).ThermOpts().SetRFIDTag(tag);
    }
    TJobInfo* info = run.Job.JobInfo;
    const int32_t all = run.Job.PageCount(true);
    if (all < info->FResumeAt || run.Options.StartPage > 1 || run.Options.EndPage < run.Job.PageCount(false))
        info->FResumeAt = 1;
}

// The pre-print question, unless the sender or the job leaves it out;
// false cancels the command. Sets whether a test page is printed.
bool askWhatToPrint(TPrintRun& run)
{
    run.TestPrint = run.Sender == TPrintSender::FineTune;
    if (run.Sender != TPrintSender::FineTune && run.Sender != TPrintSender::Main && !run.Job.isPatchPanel() &&
        !askPrePrint(run.Job, run.TestPrint))
        return false;
    if (run.Sender == TPrintSender::FineTune && run.Job.isPatchPanel())
        run.TestPrint = false;
    return true;
}

// The options window in its print mode: the printer kind and the page
// range of the run (one page for a test page, a template or a fine tune).
void setUpOptionsWindow(const TPrintRun& run, TFormOptions& o)
{
    if (!HasFeature(swThermal)) {
        o.SetNoThermalRun();
        return;
    }
    TJobInfo* info = run.Job.JobInfo;
    int maximum = std::max(1, int(run.Job.PageCount(true)));
    if (info->FResumeAt <= 1 || info->FResumeAt > maximum)
        info->FResumeAt = 1;
    if (run.Main.bTemplateEditing || run.TestPrint ||
        (run.Sender != TPrintSender::FilePrint && run.Sender != TPrintSender::Main))
        maximum = 1;
    o.SetUpPrintRun(run.Job.GetThermal(), !run.Job.isPatchPanel(), info->FResumeAt, maximum);
    PrintAbort = false;
}

// The thermal settings of the run (the program's with the template's
// roll; the port is the user's) shown in the options window; false when it
// was cancelled.
bool chooseThermalOptions(const TPrintRun& run, TFormOptions& o)
{
    TThermalOptions& to = o.ThermOpts();
    to.RegLoad();
    // The port is the user's, not the stock's: a template whose port is
    // none of this desktop's (a shipped stock names "USB001") keeps the
    // last port printed on.
    const QString lastPort = to.Port;
    to.Assign(*run.Job.TemplateSet->ThermOpts());
    if (!ThermalPortList().contains(to.Port, Qt::CaseInsensitive))
        to.Port = lastPort;
    to.QzPartNum = run.Job.QzPartNum();
    if (!o.ShowForThermalRun(!run.TestPrint)) {
        PrintAbort = true;
        return false;
    }
    return true;
}

// Opens the thermal printer with the settings chosen; false when there is
// no port or the printer did not open (its driver told the user why).
bool openThermalPrinter(TPrintRun& run, TThermalOptions& to)
{
    TformMain& main = run.Main;
    TPrintRunState& s = run.State;
    TJobSet& job = run.Job;
    TJobInfo* info = job.JobInfo;
    info->FResumeAt = 1;
    info->FDoubleSided = run.Options.DoubleSided;
    job.TemplateSet->SetThermOpts(to);
    main.StatusPanels[2]->setText(QStringLiteral("Initialise thermal printer"));
    if (to.Port.toUpper() == QLatin1String("FILE:")) {
        to.Port = run.Options.PrintFileName;
        if (info->FDoubleSided && !to.Port.isEmpty())
            to.Port = SidePrintFileName(to.Port, 1);
    }
    if (to.Port.isEmpty())
        return false;
    to.JobName = job.QzPartNum() + QLatin1Char('-') + QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    if (!to.RollBack())
        LastSetupSent.clear();
    ThermalRunActive = true;
    main.PrepareJobMaterial(job);
    s.printer = ThermalPrinter::CreatePrinter(to, true, true);
    if (!s.printer || s.printer->Handle() == 0)
        return false;
    run.Rec.ThermPR = s.printer.get();
    if (!s.printer->ThermOpts().RollBack())
        LastSetupSent.clear();
    return true;
}

// The page printer's page for the job (a thermal run keeps its size too)
// and the record placed on the run's device.
void placeOnPrinter(TPrintRun& run)
{
    QPrinter& pagePrinter = CurrentPagePrinter();
    run.PagePrinter = &pagePrinter;
    if (!run.Options.Thermal && pagePrinter.resolution() > kMaxBitmapDpi)
        pagePrinter.setResolution(kMaxBitmapDpi);
    SetPrinterPageMu(pagePrinter, run.Job.JobInfo->FLandSCAPE, run.Job.PapermuWidth(), run.Job.PapermuHeight());
    run.Main.PreparePrnRec(run.Job, run.Options, run.Rec);
    if (HasFeature(swProfiling))
        Profiler().Reset();
}

// The range and copies the print dialog offers: the options window's for
// a thermal run, the page printer's for a page run.
TPrintDialogValues printDialogValues(const TPrintRun& run)
{
    const TPrintRunOptions& o = run.Options;
    const bool testPrint = run.TestPrint;
    const int spinFrom = std::max(1, o.StartPage);
    TPrintDialogValues v;
    if (testPrint) {
        v.FromPage = v.MinPage = v.MaxPage = 1;
    } else {
        v.FromPage = v.MinPage = spinFrom;
        v.MaxPage = std::max(1, o.MaxPage);
    }
    if (o.Thermal) {
        if (!testPrint)
            v.MaxPage = std::max(0, o.EndPage);
        v.Copies = o.Copies;
        v.Collate = true;
    } else {
        // Printing templates offers one page, as template editing does.
        if (run.Main.bTemplateEditing || run.Sender == TPrintSender::FineTune ||
            run.Sender == TPrintSender::TemplatePrint || testPrint)
            v.MaxPage = 1;
        else
            v.MaxPage = std::max(1, int(run.Job.PageCount(true)));
        if (v.MaxPage > kMaxPagePrinterPages) {
            LogAndShowError(10,
                            QStringLiteral("Your job contains ") + QString::number(v.MaxPage) +
                                QStringLiteral(" pages.") + QStringLiteral("\r\n") +
                                QStringLiteral("Windows print routine curently") + QStringLiteral("\r\n") +
                                QStringLiteral("supports a maximum of ") + QString::number(kMaxPagePrinterPages) +
                                QStringLiteral(" pages."),
                            true);
            v.MaxPage = kMaxPagePrinterPages;
        }
        v.Copies = std::max(1, run.PagePrinter->copyCount());
        v.Collate = run.PagePrinter->collateCopies();
    }
    v.ToPage = testPrint ? 1 : v.MaxPage;
    v.FromPage = testPrint ? 1 : spinFrom;
    return v;
}

// The page printer's print dialog, then the check of the labels its
// margins would cut; false cancels the run.
bool askPagePrinter(TPrintRun& run)
{
    QPrinter& pagePrinter = *run.PagePrinter;
    bool accepted = false;
    if (PrintCommandHooks().PrintDialog) {
        accepted = PrintCommandHooks().PrintDialog(pagePrinter, run.Dialog);
    } else {
        std::unique_ptr<QPrintDialog> dialog(MakePagePrintDialog(pagePrinter, run.Dialog, &run.Main));
        accepted = dialog->exec() == QDialog::Accepted;
        if (accepted)
            TakePrintDialogValues(pagePrinter, run.Dialog);
    }
    if (!accepted || !ConfirmPagePrinterQueue(pagePrinter, kPrintingCaption))
        return false;
    // The page is drawn from the sheet's corner as it was laid out: Qt
    // would place it inside the layout's margins (10 points of its own
    // for a PDF file) and lose what lies left of and above them. Only a
    // device's own margins cannot print, and the user hears of them.
    const QMarginsF unprintable = UnprintableMarginsMM(pagePrinter);
    pagePrinter.setFullPage(true);
    // Vectors cost nothing at a fine resolution, and bars and text are
    // placed to its dots: a coarse one (a dialog's 150 dpi) would blur
    // narrow bars.
    if (VectorPageDevice(pagePrinter) && !HasFeature(swBitmapPreview))
        pagePrinter.setResolution(kVectorDpi);
    const QString lost = LabelsInUnprintableMargins(run.Job, unprintable);
    return lost.isEmpty() || ConfirmYesNo(lost + QStringLiteral("\r\n\r\nPrint anyway?"),
                                          QStringLiteral("Outside the printable area"), kPrintingCaption, false);
}

// The record of the run: its pages, collated copies and what it draws.
void setUpRunRecord(TPrintRun& run)
{
    TPrnRec& r = run.Rec;
    const TPrintDialogValues& v = run.Dialog;
    r.CollatePrints = v.Collate ? std::max(1, v.Copies) : 1;
    if (!run.Options.Thermal && v.Collate)
        run.PagePrinter->setCopyCount(1);
    r.LastPage = run.Job.DoublePages() + v.ToPage;
    r.FirstPage = v.FromPage - 1;
    run.State.fromPage = v.FromPage;
    // The list view draws label positions as list boxes without their fields:
    // a label print never uses it, a template print as the view shows it.
    r.ListView = run.Sender == TPrintSender::TemplatePrint && run.Main.MainActionChecked(QStringLiteral("actViewLists"));
    r.ShowFieldOutline = false;
    if (run.Sender != TPrintSender::TemplatePrint) {
        r.ShowLabels = true;
        r.ShowLabelOutlines = false;
    } else {
        r.ShowLabels = false;
    }
    run.Main.PreparePrnRec(run.Job, run.Options, r);
}

// The run's document opens on its printer; false when page output would go
// to the thermal printer's queue.
bool beginDocument(TPrintRun& run)
{
    TformMain& main = run.Main;
    TPrintRunState& s = run.State;
    TJobSet& job = run.Job;
    QPrinter& pagePrinter = *run.PagePrinter;
    PrintAbort = false;
    main.StatusPanels[2]->setText(QStringLiteral("Printing"));
    main.UpdateListOffsets();
    pagePrinter.setDocName(main.windowTitle());
    if (run.Options.Thermal) {
        TThermalOptions& po = s.printer->ThermOptsRef();
        const int32_t paperW = po.PaperMuWidth(), paperH = po.PaperMuHeight();
        if (job.TemplateSet->useSlices())
            po.SetPaperMuWidth(job.TemplateSet->getSliceMuWidth());
        s.printer->BeginDoc();
        po.SetPaperMuWidth(paperW);
        po.SetPaperMuHeight(paperH);
        if (HasFeature(swDoubleSided))
            s.printer->nSSPageCheck = job.DoublePages() + run.Rec.FirstPage;
    } else {
        if (isThermalPrinterName(pagePrinter.printerName())) {
            ShowInfo(QStringLiteral("Unable to send laser output to the Orlenby KVR-3 thermal printer. Please select a "
                                    "suitable printer for your label output"),
                     QStringLiteral("Unable to Print"), QStringLiteral("Printer error"));
            return false;
        }
        s.painter = std::make_unique<QPainter>();
        if (s.painter->begin(&pagePrinter))
            s.printerCanvas = std::make_unique<plat::Canvas>(s.painter.get());
        main.PreparePrnRec(job, run.Options, run.Rec);
        if (!main.PagePrinterPrinting())
            ShowInfo(QStringLiteral("not printing?"));
    }
    // 0 and 1 both mean "from the first page": only a stored resume page
    // that the run forgets is a change to the job.
    TJobInfo* info = job.JobInfo;
    if (info->FResumeAt != 1) {
        if (info->FResumeAt > 1)
            job.SetAltered(true);
        info->FResumeAt = 1;
    }
    return true;
}

// Every page of every copy, side 2 alongside the lead-in; true when the run
// was stopped (the user cancelled, a page failed).
bool printPages(TPrintRun& run)
{
    TformMain& main = run.Main;
    TPrintRunState& s = run.State;
    TJobSet& job = run.Job;
    TPrnRec& r = run.Rec;
    const TPrintDialogValues& v = run.Dialog;
    const bool thermal = run.Options.Thermal;
    const bool doubleSided = HasFeature(swDoubleSided) && job.JobInfo->FDoubleSided && thermal;
    auto stopped = [&s] { return PrintAbort || s.pageRunAborted; };
    // A run of more than one page shows how far it is; its Cancel is the
    // run's abort.
    const int runPages = std::max(0, r.LastPage - (v.FromPage - 1)) * std::max(1, r.CollatePrints);
    std::unique_ptr<QProgressDialog> progress;
    if (runPages > 1) {
        progress = std::make_unique<QProgressDialog>(QString(), QStringLiteral("&Cancel"), 0, runPages, &main);
        progress->setObjectName(QStringLiteral("dlgPrintProgress"));
        progress->setWindowTitle(kPrintingCaption);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
    }
    int pagesDone = 0;
    auto cancelled = [&] {
        if (!progress)
            return false;
        progress->setLabelText(QStringLiteral("Printing page %1 of %2").arg(pagesDone + 1).arg(runPages));
        progress->setValue(pagesDone);
        if (!progress->wasCanceled())
            return false;
        PrintAbort = true;
        if (!thermal) {
            if (main.PagePrinterPrinting())
                run.PagePrinter->abort();
            PrintAbort = false;
            s.pageRunAborted = true;
        }
        return true;
    };
    for (int copy = 0; copy < r.CollatePrints && !stopped(); ++copy) {
        r.PageNumber = v.FromPage - 1;
        // Side 2 lags side 1 by the lead-in pages in every copy.
        if (s.printer2 && copy > 0)
            s.side2.PageNumber = v.FromPage - 1 - job.DoublePages();
        while (r.PageNumber < r.LastPage && !stopped()) {
            if (cancelled())
                break;
            const bool printed = main.PrintOnePage(job, r, copy);
            ++pagesDone;
            if (doubleSided && !s.printer2 && job.DoublePages() == r.PageNumber - v.FromPage + 1 && !stopped())
                startSide2(run);
            if (s.printer2 && s.printer2->bSideFlipped && !stopped()) {
                if (s.side2.PageNumber >= v.FromPage - 1 && s.side2.PageNumber < s.side2.LastPage)
                    main.PrintOnePage(job, s.side2, copy);
                ++s.side2.PageNumber;
            }
            // A page is charged to the material only when it printed.
            if (printed && !stopped() && (main.iStartRow == 1 || r.PageNumber > 0))
                if (TMaterial* m = jobMaterial(job))
                    m->Use(1);
            ++r.PageNumber;
        }
    }
    return stopped();
}

// The end of the run: the end-of-run records go out before the document
// closes, on both printers of a double-sided run.
void endDocument(TPrintRun& run)
{
    TPrintRunState& s = run.State;
    if (run.Options.Thermal) {
        ThermalRunActive = false;
        s.printer->EndDoc();
        s.printer->Close();
        if (s.printer2) {
            s.printer2->EndDoc();
            s.printer2->Close();
        }
    } else if (run.Main.PagePrinterPrinting()) {
        s.printerCanvas.reset();
        s.painter->end();
    }
}

// The print log entry of what the run used since startCopy was taken.
void logMaterialUsed(const TPrintRun& run, const std::shared_ptr<TMaterial>& startCopy)
{
    TMaterial* used = jobMaterial(run.Job);
    if (run.Main.iStartRow != 1 && run.Rec.PageNumber <= 0)
        return;
    if (HasFeature(swLogTherm) && used && startCopy) {
        startCopy->Dump(QStringLiteral("Printed from"));
        used->Dump(QStringLiteral("Printed"));
    }
    if (PrintStockHooks().Log && used)
        PrintStockHooks().Log(used->TotalUsed() - (startCopy ? startCopy->TotalUsed() : 0), 0, PrintUserIdentifier(),
                              *used, 2, 0);
}

// The run itself from the pre-print question on. True when a test page
// was printed to the end (the fine tune comes next).
bool runPrintCommand(TPrintRun& run)
{
    TformMain& main = run.Main;
    TPrintRunState& s = run.State;
    TJobSet& job = run.Job;
    TFormOptions& o = printOptions(s);

    if (!askWhatToPrint(run))
        return false;
    if (QFileInfo(main.JobFullFileName()).fileName().isEmpty())
        main.SetJobFullFileName(MakeDefaultJobFileName(main));
    job.JobInfo->FMaterial = std::make_shared<TMaterial>();

    setUpOptionsWindow(run, o);
    if (o.PrintRunOptions().Thermal) {
        if (!chooseThermalOptions(run, o))
            return false;
        run.Options = o.PrintRunOptions();
        if (!openThermalPrinter(run, o.ThermOpts()))
            return false;
    } else {
        run.Options = o.PrintRunOptions();
        main.PrepareJobMaterial(job);
    }

    placeOnPrinter(run);
    run.Dialog = printDialogValues(run);
    if (!run.Options.Thermal && !askPagePrinter(run)) {
        closingSteps(run);
        return false;
    }
    const int dialogCopies = run.Dialog.Copies;
    setUpRunRecord(run);
    if (run.Options.Thermal && HasFeature(swRFID) && !checkRunMaterial(main, s, job, run.Rec))
        return false;

    std::shared_ptr<TMaterial> startCopy;
    if (TMaterial* m = jobMaterial(job))
        startCopy = m->CloneMaterial();
    if (!beginDocument(run))
        return false;
    plat::Canvas* runCanvas = run.Rec.Canvas;
    main.UpdateStatusBarMain();
    const bool aborted = printPages(run);
    endDocument(run);
    run.Rec.Canvas = runCanvas;
    s.printerCanvas.reset();

    logMaterialUsed(run, startCopy);
    job.JobInfo->FMaterial.reset();
    if (!run.Options.Thermal && run.Dialog.Collate)
        run.PagePrinter->setCopyCount(dialogCopies);
    main.PreparePrnRec(job, run.Options, run.Rec);
    if (HasFeature(swProfiling))
        Profiler().Show();
    main.UpdateStatusBarMain();
    closingSteps(run);
    return run.TestPrint && !aborted && run.Sender != TPrintSender::FineTune;
}

} // namespace

void TformMain::actFilePrintExecute(TPrintSender sender)
{
    if (PrintBusy)
        return;
    TJobSet* job = CurrentJob();
    if (!job || !job->GetIsSet() || !job->JobInfo || !job->TemplateSet || !job->TemplateSet->ThermOpts())
        return;
    PrintBusy = true;
    // The run pumps events and keeps the job by reference.
    const TJobHold hold(job);
    TPrintCommandExit exit(*this);
    tmrRefresh->stop();
    StatusPanels[2]->setText(QStringLiteral("Preparing to print"));
    TPrintRunState& s = printRun();
    s.tagTaken = false;
    s.pageRunAborted = false;

    // Label stock for a thermal job.
    TPrintStockHooks& stock = PrintStockHooks();
    if (job->GetThermal() && HasFeature(swThermal) && HasFeature(swRFID) && stock.BeginPrinting) {
        const auto* mounted = dynamic_cast<const TMaterial*>(printOptions(s).ThermOpts().RFIDTag().get());
        if (!(mounted && mounted->Source() == TMaterialSaved) && !stock.BeginPrinting())
            return;
    }

    bool fineTuneNext = false;
    {
        TPrnRec fresh;
        InitPrnRec(fresh);
        TPrnRecStack viewRecord(&fresh);
        TPrintRun run{*this, s, *job, PrnRec(), sender, false, {}, {}, nullptr};
        TPrintRunCleanup cleanup(s, job, run.Rec);
        try {
            fineTuneNext = runPrintCommand(run);
        } catch (const std::exception& e) {
            ShowInfo(QString::fromLocal8Bit(e.what()), QStringLiteral("Unable to Print"), kPrintingCaption);
        }
        PrintAbort = false;
    }
    if (fineTuneNext && ShowGraphicFineTune()) {
        PrintBusy = false;
        actFilePrintExecute(TPrintSender::Main);
        PrintBusy = true;
    }
}

TfrmBmp* PageViewer()
{
    if (auto* made = dynamic_cast<TfrmBmp*>(StartupWindow(QStringLiteral("TfrmBmp"))))
        return made;
    // Before the start-up made its windows (a tool, a test): one of its own.
    static QPointer<TfrmBmp> own;
    if (!own)
        own = new TfrmBmp;
    return own.data();
}

void ShowPageViewer(const QImage& page, const QString& caption)
{
    if (TfrmBmp* viewer = PageViewer())
        viewer->Execute(page, caption);
}

void InstallMainPrintCommands(TformMain& main)
{
    main.SetCommandHandler(QStringLiteral("actFilePrint"), [&main] { main.actFilePrintExecute(TPrintSender::FilePrint); });
    main.SetCommandHandler(QStringLiteral("actFileTPrint"),
                           [&main] { main.actFilePrintExecute(TPrintSender::TemplatePrint); });
    main.SetCommandHandler(QStringLiteral("actFileShowPrinters"), [&main] { main.actFileShowPrintersExecute(); });
    TMainHooks& h = MainHooks();
    h.PagePrinterPrinting = [&main] { return main.PagePrinterPrinting(); };
    h.ThermalPrinting = [] { return ThermalRunActive; };
    h.PrintCurrentPage = [&main](int copyIndex) {
        if (TJobSet* job = CurrentJob())
            main.PrintOnePage(*job, PrnRec(), copyIndex);
    };
    // The graphical fine tune's test page; the window itself, shown after a
    // test page.
    PrintShellHooks().PrintTest = [&main](void*) { main.actFilePrintExecute(TPrintSender::FineTune); };
    if (!PrintCommandHooks().ShowGraphicFineTune)
        PrintCommandHooks().ShowGraphicFineTune = [] { return ::ShowGraphicFineTune(); };
    // The BITMAP diagnostic (switch 35): the page viewer shows each page on
    // its way out, and each field's thermal page image.
    if (!PrintCommandHooks().ShowBitmap)
        PrintCommandHooks().ShowBitmap = [](const QImage& page, const QString& caption) {
            ShowPageViewer(page, caption);
        };
    PrintServices().PreviewPage = [](const QString& bmpFile, const QString& caption) {
        if (TfrmBmp* viewer = PageViewer())
            viewer->Execute(bmpFile, caption);
    };
    DocumentHooks().ShowPrinterPage = [](ThermalPrinter* printer, const QString& caption) {
        if (printer)
            ShowPageViewer(printer->Image().Image(), caption + QStringLiteral(" printed to ") + printer->ThermOpts().Port);
    };
}
