/*
 * Sets paper and orientation on a page printer and asks about a paused queue before printing. The
 * overloads without a printer work on one shared QPrinter, so what one caller sets stays in force
 * for the next. Sizes in micrometres are reduced to tenths of a millimetre, and the side across
 * the feed then picks A4, Letter or a custom paper.
 */
#include "printing/pageprinter/PagePrinterSetup.h"

#include "platform/spooler/CupsSpooler.h"
#include "printing/PausedQueue.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <memory>

QPrinter& CurrentPagePrinter()
{
    // Built on first use and not at program start, because a QPrinter needs the Qt application
    // object to exist.
    static std::unique_ptr<QPrinter> printer;
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

bool StandardPaperSize(int32_t width, QPrinter& printer)
{
    if (width == 2100)
        printer.setPageSize(QPageSize(QPageSize::A4));
    else if (width == 2159)
        printer.setPageSize(QPageSize(QPageSize::Letter));
    else
        return false;
    return true;
}

void SetPrinterPageSetup(QPrinter& printer, bool landscape, int32_t length, int32_t width)
{
    if (length != 0) {
        // Turned sideways, the length is the side across: A4 landscape arrives as length 2100 and
        // width 2970 and is still recognised. Only this side is compared with the standard widths.
        const int32_t across = landscape ? length : width;
        if (!StandardPaperSize(across, printer) && width > 0 && length > 0) {
            // User-defined paper: width across the feed, length along it.
            printer.setPageSize(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter,
                                          QString(), QPageSize::ExactMatch));
        }
    }
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void SetPrinterPageSetup(bool landscape, int32_t length, int32_t width)
{
    SetPrinterPageSetup(CurrentPagePrinter(), landscape, length, width);
}

void SetPrinterPageMu(QPrinter& printer, bool landscape, int32_t widthMu, int32_t heightMu)
{
    // Note the swapped order: height goes in as length. The division drops the remainder, so
    // 215900 becomes 2159, which is Letter, and a height below 100 becomes 0, which sets the
    // orientation alone.
    SetPrinterPageSetup(printer, landscape, heightMu / 100, widthMu / 100);
}

void SetPrinterPageMu(bool landscape, int32_t widthMu, int32_t heightMu)
{
    SetPrinterPageMu(CurrentPagePrinter(), landscape, widthMu, heightMu);
}

bool ConfirmPagePrinterQueue(const QPrinter& printer, const QString& caption)
{
    // Output to a file or another format, or a printer without a name, has no queue that could be
    // paused, so printing goes on unasked.
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty() ||
        printer.printerName().isEmpty())
        return true;
    // Qt hands the page to the CUPS server the environment names: so does this.
    plat::CupsSpooler cups;
    return ConfirmPausedQueue(cups, printer.printerName(), caption);
}
