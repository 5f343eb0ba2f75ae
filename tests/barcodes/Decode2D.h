#pragma once
// Test helpers: paint a module matrix into an image and read it back with
// independent decoders (zxing-cpp in process, dmtxread as a program).
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <functional>
#include <string>

namespace decode2d {

// One pixel block of `scale` per module, `quiet` light modules around.
QImage ModuleImage(int rows, int cols, const std::function<bool(int, int)>& dark, int scale = 4, int quiet = 4);

struct Decoded {
    bool ok = false;
    QByteArray bytes;
    std::string symbologyId;
};

Decoded ZxingQr(const QImage& image);
// The texts of every Code 128 zxing-cpp finds in the image.
QStringList ZxingCode128Texts(const QImage& image);
Decoded ZxingDataMatrix(const QImage& image);
// dmtxread on a PNG of the image; ok false when it found nothing.
Decoded Dmtxread(const QImage& image);
bool DmtxreadAvailable();

} // namespace decode2d
