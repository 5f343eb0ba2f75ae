/*
 * Paints a square swatch into a transparent off-screen image: the fill first, then a grey frame,
 * then optional letters on top. ColourSwatch takes its caption from SwatchLetters and shrinks the
 * bold font until that caption fits the square.
 */
#include "workshop/model/WorkshopSwatch.h"

#include "foundation/classGraphicUtils.h"

#include <QFontMetrics>
#include <QPainter>

namespace workshop {

QString SwatchLetters(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("Ab");
    case 1: return QStringLiteral("Bg");
    default: return QStringLiteral("Fg");
    }
}

QImage ColourSwatch(int side, plat::Color colour, int kind, const QFont& font, bool withLetters)
{
    if (side < 1)
        return QImage();
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QColor c = plat::ToQColor(colour);
    QColor fill = c;
    if (kind == 0)
        fill = TGraphicUtils::isColorDark(colour) ? QColor(Qt::white) : QColor(128, 128, 128);
    QPainter p(&img);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(fill);
    // The one-pixel frame reaches one pixel past the given width, so side 20 draws from pixel 1 to
    // 18 and leaves a clear margin all round.
    if (side > 3)
        p.drawRect(1, 1, side - 3, side - 3);
    else
        p.fillRect(img.rect(), fill);
    if (!withLetters || side < 4)
        return img;
    const QString letters = SwatchLetters(kind);
    QFont f = font;
    f.setBold(true);
    // QFont reports -1 points when its size was set in pixels; 9 is then the starting size.
    int points = std::max(1, f.pointSize() > 0 ? f.pointSize() : 9);
    const int room = side - 2;
    for (; points > 1; --points) {
        f.setPointSize(points);
        const QFontMetrics m(f);
        if (m.horizontalAdvance(letters) <= room && m.height() <= room)
            break;
    }
    f.setPointSize(points);
    p.setFont(f);
    p.setPen(kind == 0 ? c : (TGraphicUtils::isColorDark(colour) ? QColor(Qt::white) : QColor(Qt::black)));
    p.setBrush(Qt::NoBrush);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, letters);
    return img;
}

} // namespace workshop
