/*
 * Points the printing code's global services at lambdas that read and write the fixture's own
 * members, so a test finds message boxes, dumps and settings in plain containers. The lambdas
 * capture the fixture, so TearDown resets the services before it is destroyed. Derived fixtures
 * call this SetUp before adding their own settings.
 */
#include "PrintTestSupport.h"

#include "printing/CitizenPrinter.h"
#include "printing/options/ThermalOptions.h"
#include "printing/ThermalPrinter.h"

#include <QPainter>

void PrintingTest::SetUp()
{
    ResetPrintServices();
    ThermalStockHooks() = {};
    LastSetupSent.clear();
    LastSetupSent2.clear();
    PrintAbort = false;
    features = {{featCUTTER, true}, {featPRINTTOFILE, true}};
    TPrintServices& s = PrintServices();
    s.HasFeature = [this](int n) { return features.value(n, false); };
    s.SetFeature = [this](int n, bool on) { features[n] = on; };
    s.ShowInfo = [this](const QString& prompt, const QString& header, const QString&) {
        messages << (header.isEmpty() ? prompt : header + QStringLiteral(": ") + prompt);
    };
    s.Dump = [this](const QString& caption, const QString& text) { dumps << caption + QLatin1Char(' ') + text; };
    s.TickCount = [this] { return clock; };
    // Nothing really waits: pumping for 50 ms at clock 0 makes the next TickCount return 50.
    s.ProcessMessages = [this](int ms) { clock += ms; };
    s.PrintRecord = [this] { return record; };
    s.ReadString = [this](const QString& key, const QString& name, const QString& def) {
        // Key and name are lower-cased here and in WriteString, so lookups ignore case; a missing
        // entry gives the caller's default.
        return settings.value(key.toLower() + QLatin1Char('/') + name.toLower(), def);
    };
    s.WriteString = [this](const QString& key, const QString& name, const QString& value) {
        settings[key.toLower() + QLatin1Char('/') + name.toLower()] = value;
        return true;
    };
    spooler = std::make_shared<plat::CaptureSpooler>();
    plat::setDefaultSpooler(spooler);
    ThermalPrinter::SetSpoolerPrinterName(QStringLiteral("Orlenby_KVR-3"));
}

void PrintingTest::TearDown()
{
    plat::setDefaultSpooler(nullptr);
    ThermalPrinter::SetSpoolerPrinterName(QString());
    ResetPrintServices();
    PrintAbort = false;
}

QImage PrintingTest::testPage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
            // The block covers pixels 10 to 49 both ways, near one corner, so each quarter turn
            // moves it elsewhere.
            const bool block = x >= 10 && x < 50 && y >= 10 && y < 50;
            if (frame || block)
                img.setPixel(x, y, qRgb(0, 0, 0));
        }
    return img;
}
