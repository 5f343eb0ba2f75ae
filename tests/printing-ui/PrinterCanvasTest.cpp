// The platform canvas on a PDF printer: here beside the page printer, since
// Qt's print support loads Qt Widgets and tests/platform runs without them.
#include "platform/gdi/Canvas.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

TEST(GdiCanvas, PrinterCanvasUsesPrinterResolution)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setResolution(600);
    {
        Canvas c(&printer);
        EXPECT_EQ(c.PixelsPerInchX(), 600);
        c.font.SetSize(10);
        EXPECT_EQ(c.font.Height, -83);
        EXPECT_FALSE(c.SupportsRasterOps());
        c.pen.Mode = pmXor; // falls back to copy
        c.Rectangle(100, 100, 1000, 1000);
        c.TextOut(200, 200, "Printer");
        const DeviceCaps caps = c.Caps();
        EXPECT_EQ(caps.LogPixelsY, 600);
        EXPECT_GT(caps.PhysicalWidth, caps.HorzRes - 1);
        EXPECT_GE(caps.PhysicalOffsetX, 0);
    }
    EXPECT_GT(QFileInfo(dir.filePath("out.pdf")).size(), 100);
}
