#pragma once
// The Citizen label printer drivers (200 and 300 dots per inch): the printer
// setup block of "KEY : VALUE" lines, and the DPL job header, page image
// records and end of run.
#include "printing/ThermalPrinter.h"

#include <QByteArray>
#include <QImage>

// The setup block last sent: LastSetupSent2 for the main window's second
// printer port, LastSetupSent for every other port.
extern QByteArray LastSetupSent;
extern QByteArray LastSetupSent2;

// Page picture turns applied before sending.
enum class TPageTurn { None, Left90, Half };

// The page image as a 1-bit BMP picture (palette black, white), turned as
// asked. Empty when the image cannot be read.
QByteArray ThermalPageBmp(const QImage& image, TPageTurn turn);

// Speed letter of a speed code (2 A, 3 E, 4 G, else empty).
QByteArray ThermalSpeedLetter(int speed);

class CitizenPrinter : public ThermalPrinter {
public:
    CitizenPrinter() = default;

    void DSGap() override {}
    bool Render() override;
    bool BeginDoc() override;
    bool EndDoc() override;
    bool Verify() override { return true; }
    // Probes the candidate queues one by one (see PrinterIDThread.h).
    QString Locate(QThread* thread, const QString& skipPort) override;

    // The setup block for these options (bOpenDoc: with the setup lines).
    static QByteArray SetupBlock(const TThermalOptions& options, bool bOpenDoc);
    // The DPL job header for these options.
    static QByteArray JobHeader(const TThermalOptions& options);
    // The records that follow the picture of one page.
    QByteArray LabelFormat(int32_t imageNumber) const;

    bool useSeagull = false;
    // False when the setup block had to be sent and did not reach the printer.
    bool SetupSentOk() const { return FSetupOk; }

protected:
    void Create(const TThermalOptions& options, bool bOpenDoc, bool bReportError) override;
    virtual int32_t ClassDpi() const { return 200; }

private:
    bool FSetupOk = true;
};

class CitizenPrinter300 : public CitizenPrinter {
protected:
    int32_t ClassDpi() const override { return 300; }
};
