/*
 * Paints the update tool's pictures with QPainter while the program runs, so no image files are
 * loaded. Each picture is a small paint routine in 16-unit coordinates, which drawnIcon runs once
 * per pixel size to fill one QIcon. The tool icon is painted on first use and then kept, while a
 * glyph is painted anew at each call.
 */
#include "updatetool/UpdateImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 16-unit grid and scaled, so every size stays crisp.
template <typename Draw>
QIcon drawnIcon(Draw draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 16 units onto the pixmap: at 24 pixels the factor is 1.5, so a pen 1 unit wide
        // covers 1.5 pixels.
        p.scale(size / 16.0, size / 16.0);
        draw(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The head takes the last 4 units above bottom and reaches 4 units to each side of cx; the shaft
// is 3 wide. From 3.2 to 12.8 the shaft therefore ends at 8.8, and a length of 4 or less leaves no
// shaft. The painter keeps the changed pen and brush.
void downArrow(QPainter& p, const QColor& c, qreal cx, qreal top, qreal bottom)
{
    QPainterPath arrow;
    arrow.moveTo(cx - 1.5, top);
    arrow.lineTo(cx + 1.5, top);
    arrow.lineTo(cx + 1.5, bottom - 4);
    arrow.lineTo(cx + 4, bottom - 4);
    arrow.lineTo(cx, bottom);
    arrow.lineTo(cx - 4, bottom - 4);
    arrow.lineTo(cx - 1.5, bottom - 4);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(arrow);
}

} // namespace

QIcon UpdateToolIcon()
{
    // A function-local static, because a QPixmap needs the application object, which does not
    // exist yet when namespace-scope objects are built.
    static const QIcon icon = drawnIcon([](QPainter& p) {
        QRadialGradient g(QPointF(6, 5), 10);
        g.setColorAt(0, QColor(0x6F, 0xB4, 0xF0));
        g.setColorAt(1, QColor(0x1C, 0x5C, 0xA8));
        p.setPen(QPen(QColor(0x12, 0x3E, 0x72), 0.8));
        p.setBrush(g);
        // The circle ends at 15.2 and half the pen adds 0.4, so the outline stays inside the 16
        // units.
        p.drawEllipse(QRectF(0.8, 0.8, 14.4, 14.4));
        downArrow(p, Qt::white, 8, 3.2, 12.8);
    });
    return icon;
}

QIcon UpdateToolGlyph(TUpdateGlyph glyph)
{
    switch (glyph) {
    case TUpdateGlyph::Details:
        return drawnIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(QColor(0x1C, 0x5C, 0xA8), 1.4));
            for (qreal y : {5.0, 8.0, 11.0})
                p.drawLine(QPointF(4, y), QPointF(12, y));
        });
    case TUpdateGlyph::Settings:
        return drawnIcon([](QPainter& p) {
            // A network plug: the proxy settings.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x50, 0x50, 0x50));
            p.drawRoundedRect(QRectF(4, 5, 8, 7), 1.5, 1.5);
            p.drawRect(QRectF(5.5, 1.5, 1.6, 3.5));
            p.drawRect(QRectF(8.9, 1.5, 1.6, 3.5));
            p.setPen(QPen(QColor(0x1C, 0x5C, 0xA8), 1.6));
            p.drawLine(QPointF(8, 12), QPointF(8, 15));
        });
    case TUpdateGlyph::Stop:
        return drawnIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x80, 0x10, 0x10), 0.8));
            p.setBrush(QColor(0xD0, 0x30, 0x30));
            p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        });
    case TUpdateGlyph::HideToTray:
        return drawnIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
            p.setBrush(QColor(0xE0, 0xE0, 0xE0));
            p.drawRect(QRectF(1.5, 11.5, 13, 3));
            // The arrow stops at 10.5 and the bar's outline begins at 11, which keeps a gap
            // between them.
            downArrow(p, QColor(0x1C, 0x5C, 0xA8), 8, 1.5, 10.5);
        });
    case TUpdateGlyph::Start:
        return drawnIcon([](QPainter& p) {
            QPainterPath play;
            play.moveTo(4, 2.5);
            play.lineTo(13, 8);
            play.lineTo(4, 13.5);
            play.closeSubpath();
            p.setPen(QPen(QColor(0x10, 0x60, 0x20), 0.8));
            p.setBrush(QColor(0x30, 0xA0, 0x40));
            p.drawPath(play);
        });
    }
    return QIcon();
}
