#pragma once
// plat::Bitmap: a device-independent bitmap over QImage with the memory
// layouts that scan-line code relies on:
//   pf1bit  - 1 bit a pixel, most significant bit first, palette index 0
//             black and 1 white (a fresh bitmap is white, all bits 1);
//   pf24bit - 3 bytes a pixel in the order blue, green, red;
//   pf32bit - 4 bytes a pixel: blue, green, red, then 0xFF.
// Rows are top-down and padded to 32 bits. ScanLine(row) gives row 0 at the
// top. The canvas draws on a 32-bit working copy for the other formats; the
// bitmap brings both forms together whenever bytes or the canvas are
// touched, so drawing and scan-line writes may be mixed freely.
#include "platform/gdi/Canvas.h"

#include <QImage>
#include <memory>

class QIODevice;

namespace plat {

enum PixelFormat { pfDevice, pf1bit, pf24bit, pf32bit };

class Bitmap {
public:
    Bitmap();
    Bitmap(int width, int height, PixelFormat format = pf24bit);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    int Width() const;
    int Height() const;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // Keeps the old pixels at the top left; new area is white.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    PixelFormat GetPixelFormat() const { return m_format; }
    // Converts the pixels (to 1 bit by nearest of black and white).
    void SetPixelFormat(PixelFormat format);
    bool Monochrome() const { return m_format == pf1bit; }

    plat::Canvas& Canvas();

    // Bytes of one row; throws plat::Exception for a row outside the bitmap.
    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    int BytesPerLine() const;

    // Draw() leaves out the pixels of TransparentColor when Transparent is
    // set; clDefault takes the colour of the bottom-left pixel.
    bool Transparent = false;
    Color TransparentColor = clDefault;
    Color EffectiveTransparentColor() const;

    // BMP (or any format Qt reads, recognised by content). Throw
    // plat::EStreamError with a plain message on failure; a failed load
    // leaves the bitmap unchanged, a failed save leaves any old file.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    void LoadFromData(const QByteArray& data);
    QByteArray SaveToData(const char* format = "BMP") const;

    // Current pixels as an image in the bitmap's own format, and assignment
    // from any image (format chosen from its depth).
    const QImage& Image() const;
    void Assign(const QImage& image);

    // Flushes the canvas into the pixel bytes (done implicitly by every
    // byte access; exposed for callers that share Image() with a painter).
    void Flush() const;

private:
    void prepareForDrawing();
    void resetCanvasDevice();
    static QImage::Format qtFormat(PixelFormat f);
    static QImage converted(const QImage& src, PixelFormat f);
    bool usesWorkImage() const { return m_format == pf1bit || m_format == pf24bit; }

    PixelFormat m_format = pf24bit;
    mutable QImage m_image; // pixels in the bitmap's own format
    mutable QImage m_work;  // 32-bit drawing copy for 1- and 24-bit bitmaps
    mutable bool m_workStale = true;  // m_image changed since m_work was made
    mutable bool m_workDirty = false; // m_work drawn on since m_image was made
    std::unique_ptr<plat::Canvas> m_canvas;
};

} // namespace plat
