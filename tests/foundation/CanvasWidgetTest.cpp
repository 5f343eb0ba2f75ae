// The canvas on a window: the windows floor paints through it.
#include "platform/gdi/Canvas.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

plat::Color px(const QImage& img, int x, int y)
{
    return plat::FromQColor(QColor::fromRgb(img.pixel(x, y)));
}

class CanvasWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        plat::Canvas c(this); // opened inside the paint event, closed with the canvas
        c.brush.BrushColor = plat::clNavy;
        c.FillRect({0, 0, width(), height()});
        c.pen.PenColor = plat::clWhite;
        c.pen.Mode = plat::pmXor;
        c.Rectangle(2, 2, 10, 10);
    }
};

} // namespace

TEST(GdiCanvas, DrawsOnWidget)
{
    CanvasWidget w;
    w.resize(20, 20);
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(px(shot, 15, 15), plat::clNavy);
    EXPECT_EQ(px(shot, 2, 2), plat::clNavy ^ 0xFFFFFF);
    EXPECT_EQ(px(shot, 10, 10), plat::clNavy);
}

