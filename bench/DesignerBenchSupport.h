#pragma once
// Pictures the designer benchmarks share.
#include <QImage>
#include <QPainter>

// A drawn barcode symbol: a picture item holding it stands in for a barcode
// item, which keeps its encoded symbol between paints.
inline QImage BenchSymbolPicture()
{
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int x = 4, i = 0; x < 116; x += 2 + (i % 3), ++i)
        if (i % 2 == 0)
            p.fillRect(x, 2, 1 + i % 3, 36, Qt::black);
    return img;
}
