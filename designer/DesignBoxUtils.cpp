/*
 * Encodes images to file bytes and wrapped base64 text, and decodes them again. Both decoding
 * paths end in one helper, which takes a named format or, given an empty one, detects it from the
 * data. A failed decode leaves the caller's image and format string unchanged.
 */
#include "designer/DesignBoxUtils.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool read(const QByteArray& bytes, QImage& image, const QByteArray& format, QString* found)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    // The format is known before the read: afterwards the reader forgets it.
    const QByteArray kind = reader.format();
    QImage img = reader.read();
    if (img.isNull())
        return false;
    if (found) {
        *found = QString::fromLatin1(kind).toLower();
        // Callers get "jpg"; base64ToGraphic maps it back to "jpeg" for the reader.
        if (*found == QLatin1String("jpeg"))
            *found = QStringLiteral("jpg");
    }
    image = std::move(img);
    return true;
}

} // namespace

QString TDesignBoxUtils::bytesToBase64(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QString out;
    // Two extra characters per 76 equal size / 38, so 152 characters reserve 156 and use 154.
    out.reserve(b64.size() + b64.size() / 38);
    // The break goes before every line but the first, so the text does not end in CR LF.
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(b64.mid(i, 76));
    }
    return out;
}

QByteArray TDesignBoxUtils::base64ToBytes(const QString& text)
{
    // Characters outside the alphabet (the line breaks) are skipped.
    return QByteArray::fromBase64(text.toLatin1());
}

QByteArray TDesignBoxUtils::graphicToBytes(const QImage& graphic, const QString& format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The temporary byte array lives until save returns, so the pointer stays valid.
    graphic.save(&buf, format.isEmpty() ? "PNG" : format.toLatin1().toUpper().constData());
    return bytes;
}

QString TDesignBoxUtils::graphicToBase64(const QImage& graphic, const QString& format)
{
    if (graphic.isNull())
        return QString();
    return bytesToBase64(graphicToBytes(graphic, format));
}

bool TDesignBoxUtils::base64ToGraphic(const QString& text, QImage& graphic, const QString& format)
{
    const QString f = format.toLower() == QLatin1String("jpg") ? QStringLiteral("jpeg") : format.toLower();
    return read(base64ToBytes(text), graphic, f.toLatin1(), nullptr);
}

QString TDesignBoxUtils::pictureToBase64(const QImage& picture, const QString& format)
{
    return graphicToBase64(picture, format);
}

bool TDesignBoxUtils::base64ToPicture(const QString& text, QImage& picture, QString* format)
{
    return bytesToPicture(base64ToBytes(text), picture, format);
}

bool TDesignBoxUtils::bytesToPicture(const QByteArray& bytes, QImage& picture, QString* format)
{
    // Empty data fails before a reader is made.
    return !bytes.isEmpty() && read(bytes, picture, QByteArray(), format);
}
