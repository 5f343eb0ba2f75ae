#pragma once
// Pixel measurements of rendered panel items and diagrams.
#include <QImage>
#include <QRect>

#include <functional>

// Bounding box of the pixels that satisfy pred.
inline QRect PixelBox(const QImage& img, const std::function<bool(QRgb)>& pred)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y)))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

inline int PixelCount(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}
