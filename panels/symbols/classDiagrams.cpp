#include "panels/symbols/classDiagrams.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>

void TBaseSymbol::DrawTo(QPainter*, const QRect&, const QColor&, const QColor&) {}

namespace {

// Rectangles here are inclusive of their left/top and exclusive of their
// right/bottom edge, as the coordinates below are computed.
QRect fromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

int roundHalfEven(double v)
{
    return int(std::nearbyint(v)); // default rounding mode: halves to even
}

} // namespace

void TWarningSymbol::DrawTo(QPainter* aCanvas, const QRect& aClipRect, const QColor& aFGColor, const QColor& aBGColor)
{
    if (!aCanvas || aClipRect.width() <= 0 || aClipRect.height() <= 0)
        return;
    const int side = std::min(aClipRect.width(), aClipRect.height());
    const int left = aClipRect.left(), top = aClipRect.top();
    const int right = left + side, bottom = top + side;
    aCanvas->save();
    aCanvas->setPen(Qt::NoPen);
    aCanvas->fillRect(aClipRect, aBGColor);
    aCanvas->setBrush(aFGColor);
    const int centre = left + side / 2;
    const QPoint tri[3] = {QPoint(centre, top), QPoint(right, bottom), QPoint(left, bottom)};
    aCanvas->drawPolygon(tri, 3);
    const int u = roundHalfEven(side * 0.1);
    aCanvas->fillRect(fromEdges(centre - u, top + 3 * u, centre + u, top + 7 * u), aBGColor);
    aCanvas->fillRect(fromEdges(centre - u, top + 8 * u, centre + u, top + 9 * u), aBGColor);
    aCanvas->restore();
}

void TArrowSymbol::DrawTo(QPainter* aCanvas, const QRect& aClipRect, const QColor& aFGColor, const QColor& aBGColor,
                          TArrowDirection aDirection)
{
    fDirection = aDirection;
    DrawTo(aCanvas, aClipRect, aFGColor, aBGColor);
}

void TArrowSymbol::DrawTo(QPainter* aCanvas, const QRect& aClipRect, const QColor& aFGColor, const QColor& aBGColor)
{
    const int w = aClipRect.width(), h = aClipRect.height();
    if (!aCanvas || w <= 0 || h <= 0)
        return;
    fHeadRatio = int(std::trunc(double(h) / w * 100));
    int e, f;
    if (fDirection == arRight || fDirection == arLeft) {
        e = (h - roundHalfEven(h * fStemRatio / 100.0)) / 2;
        f = roundHalfEven(w * fHeadRatio / 100.0);
    } else {
        e = int(std::trunc((w - (w * fStemRatio / 100.0)) / 2));
        f = roundHalfEven(h * fHeadRatio / 100.0);
    }
    QPolygon p;
    switch (fDirection) {
    case arUp:
        p << QPoint(e, h - 1) << QPoint(e, f) << QPoint(0, f) << QPoint(w / 2, 0) << QPoint(w - 1, f)
          << QPoint(w - e, f) << QPoint(w - e, h - 1) << QPoint(e, h - 1);
        break;
    case arRight:
        p << QPoint(0, e) << QPoint(w - f, e) << QPoint(w - f, 0) << QPoint(w - 1, h / 2) << QPoint(w - f, h - 1)
          << QPoint(w - f, h - e) << QPoint(0, h - e) << QPoint(0, e);
        break;
    case arDown:
        p << QPoint(e, 0) << QPoint(e, h - f) << QPoint(0, h - f) << QPoint(w / 2, h - 1) << QPoint(w - 1, h - f)
          << QPoint(w - e, h - f) << QPoint(w - e, 0) << QPoint(e, 0);
        break;
    case arLeft:
        p << QPoint(w - 1, e) << QPoint(f, e) << QPoint(f, 0) << QPoint(0, h / 2) << QPoint(f, h - 1)
          << QPoint(f, h - e) << QPoint(w - 1, h - e) << QPoint(w - 1, e);
        break;
    }
    p.translate(aClipRect.topLeft());
    aCanvas->save();
    aCanvas->setPen(QPen(aFGColor, 1));
    aCanvas->setBrush(aBGColor);
    aCanvas->setBackgroundMode(Qt::TransparentMode);
    aCanvas->drawPolygon(p);
    aCanvas->restore();
}
