/*
 * Turns a module matrix into a grayscale picture and reads pictures back as bytes or texts. The QR
 * and Data Matrix readers share one in-process zxing-cpp call, and the Code 128 reader collects
 * several symbols from one image. The dmtxread path goes through a temporary PNG and a child
 * process. Failures to read are reported by ok being false or an empty list, not by exceptions of
 * this code's own.
 */
#include "tests/barcodes/Decode2D.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

namespace decode2d {

QImage ModuleImage(int rows, int cols, const std::function<bool(int, int)>& dark, int scale, int quiet)
{
    // The margin counts on both sides: 10 x 10 modules at scale 4 with quiet 2 give 14 * 4, so 56
    // x 56 pixels.
    QImage img((cols + 2 * quiet) * scale, (rows + 2 * quiet) * scale, QImage::Format_Grayscale8);
    img.fill(255);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (dark(r, c))
                for (int y = 0; y < scale; ++y) {
                    uchar* line = img.scanLine((r + quiet) * scale + y);
                    for (int x = 0; x < scale; ++x)
                        line[(c + quiet) * scale + x] = 0;
                }
    return img;
}

static Decoded zxing(const QImage& image, ZXing::BarcodeFormat format)
{
    // The view only borrows pixels, so gray has to live until the read is done. The row stride is
    // passed because QImage pads rows to four bytes: 45 pixels take 48 bytes.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    Decoded d;
    d.ok = r.isValid();
    if (d.ok) {
        const auto& b = r.bytes();
        d.bytes = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        d.symbologyId = r.symbologyIdentifier();
    }
    return d;
}

Decoded ZxingQr(const QImage& image) { return zxing(image, ZXing::BarcodeFormat::QRCode); }
Decoded ZxingDataMatrix(const QImage& image) { return zxing(image, ZXing::BarcodeFormat::DataMatrix); }

QStringList ZxingCode128Texts(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        const auto& b = r.bytes();
        texts << QString::fromUtf8(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    }
    return texts;
}

bool DmtxreadAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("dmtxread")).isEmpty(); }

Decoded Dmtxread(const QImage& image)
{
    Decoded d;
    // The directory and the PNG in it are deleted when this goes out of scope, after the process
    // has been waited for.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    if (!image.save(file))
        return d;
    QProcess p;
    p.start(QStringLiteral("dmtxread"), {QStringLiteral("-N1"), QStringLiteral("-m2000"), file});
    // False on a timeout and also when the program could not be started; both leave ok false.
    if (!p.waitForFinished(30000))
        return d;
    d.bytes = p.readAllStandardOutput();
    d.ok = p.exitCode() == 0 && !d.bytes.isEmpty();
    return d;
}

} // namespace decode2d
