/*
 * Draws a block arrow as one polygon, with optional text centred over the whole widget. The
 * setters store state and call update(); paintEvent later reads that state and asks Outline for
 * the points. ShaftBox uses the same 0.33 and 0.45 proportions as Outline, so the two must change
 * together. SetArrowText fits the font to the direction and size of that moment, so set those
 * first.
 */
#include "foundation/ui/Arrow.h"

#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Rtl.h"

#include <QImage>
#include <QMouseEvent>

namespace {

bool isHorizontal(TDirection d)
{
    return d == dirRight || d == dirLeft;
}

bool isVertical(TDirection d)
{
    return d == dirDown || d == dirUp;
}

int roundPart(double f, int v)
{
    return static_cast<int>(plat::RoundHalfEven(f * v));
}

} // namespace

TArrow::TArrow(QWidget* AOwner) : QWidget(AOwner)
{
    FFont.Name = plat::ResolveFontFamily(QStringLiteral("Segoe UI"));
    FFont.SetSize(9);
    raise();
}

void TArrow::SetLineColour(plat::Color v)
{
    FLineColour = v;
    update();
}

void TArrow::SetArrowColour(plat::Color v)
{
    FArrowColour = v;
    update();
}

void TArrow::SetFont(const plat::Font& f)
{
    FFont = f;
    update();
}

void TArrow::SetFontSize(int Value)
{
    FFont.SetSize(Value);
    update();
}

std::vector<plat::Point> TArrow::Outline(TDirection d, int W, int H)
{
    if (isHorizontal(d)) {
        // m is the margin beside the shaft and a the length of the head. For dirRight at 100 by
        // 40, m = (40 - 18) / 2 = 11 and a = 33, so the shaft ends at x = 67 and the tip is at
        // (99, 20).
        const int m = (H - roundPart(0.45, H)) / 2;
        const int a = roundPart(0.33, W);
        if (d == dirRight)
            return {{0, m}, {W - a, m}, {W - a, 0}, {W - 1, H / 2}, {W - a, H - 1}, {W - a, H - m}, {0, H - m}};
        return {{W - 1, m}, {a, m}, {a, 0}, {0, H / 2}, {a, H - 1}, {a, H - m}, {W - 1, H - m}};
    }
    const int m = (W - roundPart(0.45, W)) / 2;
    const int a = roundPart(0.33, H);
    if (d == dirDown)
        return {{m, 0}, {m, H - a}, {0, H - a}, {W / 2, H - 1}, {W - 1, H - a}, {W - m, H - a}, {W - m, 0}};
    if (d == dirUp)
        return {{m, H - 1}, {m, a}, {0, a}, {W / 2, 0}, {W - 1, a}, {W - m, a}, {W - m, H - 1}};
    return {};
}

plat::Rect TArrow::ShaftBox(TDirection d, int W, int H)
{
    if (isHorizontal(d))
        return {0, 0, W - roundPart(0.33, W), roundPart(0.45, H)};
    return {0, 0, roundPart(0.45, W), H - roundPart(0.33, H)};
}

void TArrow::SetArrowText(const QString& Value)
{
    QString text = Value;
    if (!text.isEmpty()) {
        // The one-pixel image only gives the canvas something to measure on outside a paint event.
        // The fitted size replaces one set earlier with SetFontSize; empty text leaves the font
        // alone.
        QImage scratch(1, 1, QImage::Format_RGB32);
        plat::Canvas c(&scratch);
        c.font = FFont;
        FFont.SetSize(SplitTextInTwo(text, c, ShaftBox(FDirection, width(), height()), 1, 60));
    }
    FArrowText = text;
    setAccessibleName(text);
    update();
}

void TArrow::SetDirection(TDirection Value)
{
    const bool swap = (isHorizontal(FDirection) && (isVertical(Value) || Value == dirUnset))
        || (isVertical(FDirection) && isHorizontal(Value));
    if (swap) {
        const int W = width(), H = height();
        // An arrow of 100 by 40 at (10, 10) becomes 40 by 100 at (40, -20), which keeps its centre
        // at (60, 30).
        setGeometry(x() + W / 2 - H / 2, y() + H / 2 - W / 2, H, W);
    }
    FDirection = Value;
    update();
}

void TArrow::Change(bool aVisible, plat::Color aColour, int aLeft, int aTop)
{
    hide();
    move(aLeft == -1 ? x() : aLeft, aTop == -1 ? y() : aTop);
    setVisible(aVisible);
    if (aColour != plat::clNone)
        SetArrowColour(aColour);
    raise();
}

void TArrow::paintEvent(QPaintEvent*)
{
    // A paint that arrives while another is running is dropped. Code past this point must reach
    // the reset of inPaint, or the arrow would never draw again.
    if (inPaint || !isVisible())
        return;
    inPaint = true;
    const int W = width(), H = height();
    plat::Canvas c(this);
    c.pen.PenColor = FLineColour;
    c.pen.Style = plat::psSolid;
    c.brush.BrushColor = FArrowColour;
    c.brush.Style = plat::bsSolid;
    const std::vector<plat::Point> pts = Outline(FDirection, W, H);
    if (!pts.empty())
        c.Polygon(pts);
    if (!FArrowText.isEmpty()) {
        c.brush.Style = plat::bsClear;
        c.font = FFont;
        c.font.Escapement = 0;
        c.pen.PenColor = FFont.FontColor;
        const plat::Size ext = c.TextExtent(FArrowText);
        c.TextOut((W - ext.cx) / 2, (H - ext.cy) / 2, FArrowText);
        c.brush.Style = plat::bsSolid;
    }
    c.End();
    inPaint = false;
}

void TArrow::mouseReleaseEvent(QMouseEvent* e)
{
    // A press dragged off the arrow and released outside is no click. The base handler still runs
    // after OnClick, so the callback must not delete the arrow.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
    QWidget::mouseReleaseEvent(e);
}

void TArrow::enterEvent(QEnterEvent* e)
{
    if (OnMouseEnter)
        OnMouseEnter();
    QWidget::enterEvent(e);
}

void TArrow::leaveEvent(QEvent* e)
{
    if (OnMouseLeave)
        OnMouseLeave();
    QWidget::leaveEvent(e);
}
