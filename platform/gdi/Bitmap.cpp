/*
 * Keeps a picture in its declared pixel format and lets a canvas draw on it. Where usesWorkImage()
 * holds, drawing goes to a 32-bit copy, m_work, and Flush converts that back into m_image. The
 * begin hook of the canvas marks the copy dirty; m_workStale says the opposite, that m_image is
 * newer. Code that reads or replaces m_image therefore calls Flush first, and code that changes it
 * marks the copy stale.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <cstring>

namespace plat {

namespace {

// Index 0 is black and 1 is white. All mono images here share this table, which lets SetSize copy
// raw indexes.
const QList<QRgb>& monoTable()
{
    static const QList<QRgb> table{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return table;
}

QImage blank(int w, int h, QImage::Format f)
{
    // Negative sizes become 0, which gives a null image; it is not filled.
    QImage img(std::max(0, w), std::max(0, h), f);
    if (f == QImage::Format_Mono)
        img.setColorTable(monoTable());
    // A mono image is filled by index, so white is 1 there and all bits set elsewhere.
    if (!img.isNull())
        img.fill(f == QImage::Format_Mono ? 1u : 0xFFFFFFFFu);
    return img;
}

} // namespace

QImage::Format Bitmap::qtFormat(PixelFormat f)
{
    switch (f) {
    case pf1bit: return QImage::Format_Mono;
    case pf24bit: return QImage::Format_BGR888;
    case pf32bit:
    case pfDevice: return QImage::Format_RGB32;
    }
    return QImage::Format_RGB32;
}

QImage Bitmap::converted(const QImage& src, PixelFormat f)
{
    if (src.isNull())
        return blank(src.width(), src.height(), qtFormat(f));
    if (f == pf1bit) {
        if (src.format() == QImage::Format_Mono && src.colorTable() == monoTable())
            return src;
        // Through 32 bits: the palette of a read file may differ (other order,
        // no alpha) and a mono-to-mono conversion would keep the raw indexes.
        const QImage rgb = src.convertToFormat(QImage::Format_RGB32);
        // Each pixel goes to black or white by itself, with no dither pattern.
        QImage m = rgb.convertToFormat(QImage::Format_Mono, monoTable(), Qt::ThresholdDither | Qt::AvoidDither);
        m.setColorTable(monoTable());
        return m;
    }
    if (src.hasAlphaChannel()) {
        // Transparent parts become white, as on a fresh bitmap.
        QImage flat = blank(src.width(), src.height(), QImage::Format_RGB32);
        QPainter p(&flat);
        p.drawImage(0, 0, src);
        // Painting must be finished before the image is converted.
        p.end();
        return flat.convertToFormat(qtFormat(f));
    }
    return src.convertToFormat(qtFormat(f));
}

Bitmap::Bitmap() : Bitmap(0, 0, pf24bit) {}

Bitmap::Bitmap(int width, int height, PixelFormat format) : m_format(format)
{
    m_image = blank(width, height, qtFormat(format));
}

Bitmap::Bitmap(const Bitmap& other)
    : Transparent(other.Transparent), TransparentColor(other.TransparentColor), m_format(other.m_format)
{
    // Image() brings the other bitmap's pending drawing in first, and copy() detaches the pixels.
    // The canvas is not copied; the new bitmap makes its own on demand.
    m_image = other.Image().copy();
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this == &other)
        return *this;
    const QImage img = other.Image().copy();
    // Ends painting on this bitmap's own canvas before its image is replaced below.
    Flush();
    m_format = other.m_format;
    Transparent = other.Transparent;
    TransparentColor = other.TransparentColor;
    m_image = img;
    m_workStale = true;
    // Cleared so that a later Flush cannot write the old drawing over the assigned picture.
    m_workDirty = false;
    resetCanvasDevice();
    return *this;
}

Bitmap::~Bitmap() = default;

int Bitmap::Width() const
{
    // While drawing is pending the working copy is the current picture. Asking for the size does
    // not flush, so it leaves painting undisturbed.
    return m_workDirty ? m_work.width() : m_image.width();
}

int Bitmap::Height() const
{
    return m_workDirty ? m_work.height() : m_image.height();
}

void Bitmap::Flush() const
{
    // The canvas must end first, so that its painter has let go of the pixels that are converted
    // next.
    if (m_canvas)
        m_canvas->End();
    if (m_workDirty) {
        m_image = converted(m_work, m_format);
        m_workDirty = false;
        // The working copy still matches what was drawn, so the next drawing goes on from it
        // without a conversion.
        m_workStale = false;
    }
}

void Bitmap::prepareForDrawing()
{
    if (!usesWorkImage())
        return;
    if (m_workStale || m_work.size() != m_image.size()) {
        m_work = m_image.convertToFormat(QImage::Format_RGB32);
        m_workStale = false;
    }
    // Set at every begin, even if the copy was already current, because m_image falls behind with
    // the first stroke.
    m_workDirty = true;
}

void Bitmap::resetCanvasDevice()
{
    if (!m_canvas)
        return;
    // The device is the address of a member, which stays the same when its content is replaced.
    // Only a format change can make the other member the right one.
    m_canvas->SetDevice(usesWorkImage() ? static_cast<QPaintDevice*>(&m_work) : &m_image);
}

plat::Canvas& Bitmap::Canvas()
{
    if (!m_canvas) {
        // The working copy may not exist yet; make it now so that device
        // queries (resolution, size) answer for this bitmap.
        if (usesWorkImage() && (m_workStale || m_work.size() != m_image.size())) {
            m_work = m_image.convertToFormat(QImage::Format_RGB32);
            m_workStale = false;
        }
        m_canvas = std::make_unique<plat::Canvas>(usesWorkImage() ? static_cast<QPaintDevice*>(&m_work) : &m_image);
        // The hook holds this bitmap's address, so the canvas must not be handed to another
        // bitmap.
        m_canvas->SetBeginHook([this] { prepareForDrawing(); });
    }
    return *m_canvas;
}

void Bitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // Pending drawing has to reach m_image before its pixels are copied to the new size.
    Flush();
    if (width == m_image.width() && height == m_image.height())
        return;
    QImage img = blank(width, height, qtFormat(m_format));
    if (!m_image.isNull() && !img.isNull()) {
        const int w = std::min(width, m_image.width());
        const int h = std::min(height, m_image.height());
        const int bits = m_image.depth();
        if (bits == 1) {
            // Eight mono pixels share a byte, so a width that is no multiple of 8 cannot be copied
            // by whole bytes. Going by pixel leaves the new area white.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    img.setPixel(x, y, m_image.pixelIndex(x, y));
        } else {
            // Counts only the pixels kept, without row padding: 10 pixels of 24 bits are 30 bytes.
            // What lies beyond stays white from blank.
            const int bytes = w * bits / 8;
            for (int y = 0; y < h; ++y)
                std::memcpy(img.scanLine(y), m_image.constScanLine(y), static_cast<size_t>(bytes));
        }
    }
    m_image = img;
    m_workStale = true;
    // An existing canvas points at the working copy, so that is rebuilt now and device queries see
    // the new size.
    if (m_canvas && usesWorkImage()) {
        m_work = m_image.convertToFormat(QImage::Format_RGB32);
        m_workStale = false;
    }
}

void Bitmap::SetPixelFormat(PixelFormat format)
{
    // Both formats are stored as RGB32, so only the label changes.
    if (format == m_format || (format == pfDevice && m_format == pf32bit) || (format == pf32bit && m_format == pfDevice)) {
        m_format = format;
        return;
    }
    // Flush converts to m_format, so it must run while that still names the old format.
    Flush();
    m_image = converted(m_image, format);
    m_format = format;
    m_workStale = true;
    resetCanvasDevice();
}

uint8_t* Bitmap::ScanLine(int row)
{
    // Get the pointer again after drawing on the canvas: a Flush that converts replaces m_image
    // and its rows.
    Flush();
    if (row < 0 || row >= m_image.height())
        throw Exception(QStringLiteral("Scan line index out of range"));
    m_workStale = true; // the caller may write through the pointer
    return m_image.scanLine(row);
}

const uint8_t* Bitmap::ScanLine(int row) const
{
    // Here the working copy stays valid, since the pointer is read-only.
    Flush();
    if (row < 0 || row >= m_image.height())
        throw Exception(QStringLiteral("Scan line index out of range"));
    return m_image.constScanLine(row);
}

int Bitmap::BytesPerLine() const
{
    // Includes QImage's padding to 4 bytes: a mono row of 10 pixels takes 4 bytes, not 2.
    Flush();
    return static_cast<int>(m_image.bytesPerLine());
}

Color Bitmap::EffectiveTransparentColor() const
{
    if (TransparentColor != clDefault)
        return TransparentColor;
    const QImage& img = Image();
    if (img.isNull())
        return clWhite;
    // Without a set colour, the bottom left pixel decides.
    return FromQColor(QColor::fromRgb(img.pixel(0, img.height() - 1)));
}

const QImage& Bitmap::Image() const
{
    Flush();
    return m_image;
}

void Bitmap::Assign(const QImage& image)
{
    Flush();
    // Depths other than 1 and 32 end up as 24 bits, so an 8-bit palette picture loses its palette
    // but keeps its colours.
    PixelFormat f = pf24bit;
    if (image.depth() == 1)
        f = pf1bit;
    else if (image.depth() == 32)
        f = pf32bit;
    m_format = f;
    m_image = converted(image, f);
    m_workStale = true;
    resetCanvasDevice();
}

void Bitmap::LoadFromData(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage img = reader.read();
    // Thrown before Assign, so a failed load leaves the present picture as it was.
    if (img.isNull())
        throw EStreamError(QStringLiteral("Bitmap image is not valid (%1)").arg(reader.errorString()));
    Assign(img);
}

void Bitmap::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    LoadFromData(f.readAll());
}

QByteArray Bitmap::SaveToData(const char* format) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Image().save(&buffer, format))
        throw EStreamError(QStringLiteral("Bitmap image could not be written"));
    return bytes;
}

void Bitmap::SaveToFile(const QString& fileName) const
{
    // Any extension other than .png, in either case, is written as BMP.
    QByteArray format = "BMP";
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        format = "PNG";
    const QByteArray bytes = SaveToData(format.constData());
    QSaveFile out(fileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // intact.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}

} // namespace plat
