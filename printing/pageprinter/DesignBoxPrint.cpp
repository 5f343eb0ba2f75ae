/*
 * Prints a design through a QPainter opened on a QPrinter, and reports the system's printers to
 * the designers. Printing scales from screen pixels to printer pixels, paints one page and turns
 * each failure it detects into an exception, aborting the job if painting throws. The printer
 * source keeps nothing but a selected index; it asks Qt for the list of names on each call, so
 * that index is checked against the list as it is now.
 */
#include "printing/pageprinter/DesignBoxPrint.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxProperties.h"
#include "designer/DesignBoxUnits.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exception.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

void PrintDesignBox(TDesignBox& box, QPrinter& printer)
{
    // One page millimetre becomes exactly resolution / 25.4 printer pixels;
    // the painter's origin is the printable area's corner, which already
    // lies at the printer's physical offset from the paper's edge.
    const double factor = double(printer.resolution()) / ScreenPixelsPerInch();
    // Written as a negation so that NaN is refused as well as zero. On a screen of 96 pixels per
    // inch a 600 dpi printer gives a factor of 6.25.
    if (!(factor > 0))
        throw plat::Exception(QStringLiteral("The printer reports no resolution."));
    QPainter painter;
    if (!painter.begin(&printer))
        throw plat::Exception(QStringLiteral("The printer could not start the print job."));
    try {
        // The canvas lives inside the try block, so it is gone before painter.end() is reached on
        // either path.
        plat::Canvas canvas(&painter);
        box.PaintPrintedPage(canvas, factor);
    } catch (...) {
        // Abort comes before end so that the job is dropped and not completed with half a page;
        // the exception then travels on to the caller.
        printer.abort();
        painter.end();
        throw;
    }
    // Ended by hand because the painter's destructor would discard the result.
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        throw plat::Exception(QStringLiteral("The print job failed."));
}

void PrintDesignBox(TDesignBox& box)
{
    QPrinter printer(QPrinter::HighResolution);
    PrintDesignBox(box, printer);
}

namespace {
class QtPrinterSource : public TDesignPrinterSource {
public:
    int32_t PrinterCount() const override { return int32_t(names().size()); }
    int32_t CurrentPrinter() const override
    {
        const QStringList n = names();
        if (n.isEmpty())
            return -1;
        // A selection outside the present list, including the initial -1, falls back to the system
        // default, then to the first printer. An empty list gives -1.
        if (m_selected >= 0 && m_selected < n.size())
            return m_selected;
        const int i = int(n.indexOf(QPrinterInfo::defaultPrinterName()));
        return i >= 0 ? i : 0;
    }
    void SelectPrinter(int32_t index) override { m_selected = index; }
    Caps ReadCaps() const override
    {
        Caps c;
        const QStringList n = names();
        const int32_t i = CurrentPrinter();
        // CurrentPrinter reads the list again, so its index is checked against the copy held here.
        // Without a printer the caller gets a default-built Caps.
        if (i < 0 || i >= n.size())
            return c;
        QPrinter printer(QPrinterInfo::printerInfo(n.at(i)), QPrinter::HighResolution);
        const QPageLayout layout = printer.pageLayout();
        c.orientation = layout.orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                        : TPrinterOrientation::poPortrait;
        c.dpiX = c.dpiY = printer.resolution();
        // The full rectangle is the sheet, the paint rectangle the part inside the margins. With
        // quarter-inch side margins at 600 dpi, offsetX is 150 and horzRes is 300 less than
        // physicalWidth.
        const QRect full = layout.fullRectPixels(c.dpiX);
        const QRect paint = layout.paintRectPixels(c.dpiX);
        c.physicalWidth = full.width();
        c.physicalHeight = full.height();
        c.horzRes = paint.width();
        c.vertRes = paint.height();
        c.offsetX = paint.left();
        c.offsetY = paint.top();
        return c;
    }

private:
    static QStringList names() { return QPrinterInfo::availablePrinterNames(); }
    int32_t m_selected = -1;
};
} // namespace

void InstallSystemPrinterSource()
{
    SetDesignPrinterSource(std::make_shared<QtPrinterSource>());
}
