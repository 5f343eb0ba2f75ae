#pragma once
// Pictures as base64 text, as design documents, their backgrounds and picture
// items store them: the standard alphabet with "=" padding, in lines of 76
// characters separated by CR LF; decoding skips the line breaks.
#include <QByteArray>
#include <QImage>
#include <QString>

class TDesignBoxUtils {
public:
    TDesignBoxUtils() = delete;

    static QString bytesToBase64(const QByteArray& bytes);
    // Empty for text that is not base64.
    static QByteArray base64ToBytes(const QString& text);

    // The graphic's file bytes in its own format ("png", "bmp", "jpg", "gif", "ico"; PNG when empty).
    static QByteArray graphicToBytes(const QImage& graphic, const QString& format);
    // The same as base64 text.
    static QString graphicToBase64(const QImage& graphic, const QString& format);
    // The bytes must be in the given format; false when they are not.
    static bool base64ToGraphic(const QString& text, QImage& graphic, const QString& format);
    // As graphicToBase64; a picture without a format is written as PNG.
    static QString pictureToBase64(const QImage& picture, const QString& format = QString());
    // The format is recognised from the data's own signature; false when the
    // data is no picture the program can read.
    static bool base64ToPicture(const QString& text, QImage& picture, QString* format = nullptr);
    // The same for raw bytes.
    static bool bytesToPicture(const QByteArray& bytes, QImage& picture, QString* format = nullptr);
};
