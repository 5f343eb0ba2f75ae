// Solid fills written straight into image rows give the painter's pixels,
// whether the canvas's painter is closed or open, and leave copies alone.
#include "platform/gdi/Canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// Every pixel starts in one known colour, so a pixel that still reads (10, 200, 30) afterwards was
// never painted.
QImage start(QImage::Format f)
{
    QImage img(64, 40, f);
    img.fill(QColor(10, 200, 30));
    return img;
}

} // namespace

TEST(GdiFillPath, SolidFillsMatchThePainterInEveryCanvasState)
{
    // Against the 64 x 40 image, the second rectangle sticks out at the top left and the third at
    // the bottom right. The fourth has no width, and the fifth has both pairs of edges swapped,
    // becoming (11, 5) to (30, 20) once normalized.
    const Rect rects[] = {{3, 4, 20, 9}, {-5, -5, 2, 3}, {60, 30, 90, 70}, {10, 10, 10, 30}, {30, 20, 11, 5}};
    enum State { closed, open, openShared };
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
        for (State st : {closed, open, openShared}) {
            QImage img = start(f);
            QImage want = start(f);
            QImage held;
            {
                Canvas canvas(&img);
                QPainter ref(&want);
                if (st != closed) {
                    // Drawing a pen line opens the canvas's painter, so the fills below run while
                    // it is active.
                    canvas.pen = Pen{clBlue, 1, psSolid};
                    canvas.MoveTo(0, 39);
                    canvas.LineTo(63, 0);
                    ref.setPen(QColor(Qt::blue));
                    ref.drawLine(0, 39, 62, 1); // the last point left out
                }
                // Assigning a QImage only shares the pixels, so the next fill has to detach or it
                // would show in held too.
                if (st == openShared)
                    held = img;
                for (int i = 0; i < int(std::size(rects)); ++i) {
                    canvas.brush = {RGB(40 * i, 255 - 30 * i, 7 * i), bsSolid};
                    canvas.FillRect(rects[i]);
                    ref.fillRect(rects[i].Normalized().ToQRect(), QColor(40 * i, 255 - 30 * i, 7 * i));
                }
                canvas.End();
            }
            EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), want.convertToFormat(QImage::Format_RGB32))
                << "format " << int(f) << ", state " << int(st);
            // (5, 5) lies in the first rectangle, which is filled after the copy was taken.
            if (st == openShared) {
                // The copy taken while the painter was open keeps what it showed then.
                EXPECT_EQ(held.pixelColor(5, 5), QColor(10, 200, 30));
            }
        }
}

TEST(GdiFillPath, ClipAndTransformStillApply)
{
    QImage img = start(QImage::Format_RGB32);
    Canvas canvas(&img);
    canvas.brush = {clRed, bsSolid};
    // The clip cuts the fill to 5..9 in both directions: (9, 9) is the last red pixel and (10, 10)
    // lies just outside.
    canvas.SetClipRect({0, 0, 10, 10});
    canvas.FillRect({5, 5, 20, 20});
    canvas.ResetClip();
    // Moved right by 30, the rectangle covers x 30..33, and its untransformed place at x 1 stays
    // untouched.
    canvas.SetWorldTransform(1, 0, 0, 1, 30, 0);
    canvas.FillRect({0, 20, 4, 24});
    canvas.End();
    EXPECT_EQ(img.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(10, 200, 30));
    EXPECT_EQ(img.pixelColor(31, 21), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(1, 21), QColor(10, 200, 30));
}

TEST(GdiFillPath, DirectImageOnlyWherePixelsMapOneForOne)
{
    QImage rgb(8, 8, QImage::Format_RGB32), packed(8, 8, QImage::Format_RGB888);
    {
        Canvas c(&rgb);
        EXPECT_EQ(c.DirectImage(), &rgb);
        c.pen = Pen{clBlack, 1, psSolid};
        c.MoveTo(0, 0);
        c.LineTo(4, 4); // the canvas's own painter is open now
        EXPECT_EQ(c.DirectImage(), &rgb);
        c.SetClipRect({0, 0, 4, 4});
        EXPECT_EQ(c.DirectImage(), nullptr);
        c.ResetClip();
        // The clip is gone by now, so only the scaling can make the result null.
        c.SetWorldTransform(2, 0, 0, 2, 0, 0);
        EXPECT_EQ(c.DirectImage(), nullptr);
    }
    EXPECT_EQ(Canvas(&packed).DirectImage(), nullptr);
    QPainter outside(&rgb);
    EXPECT_EQ(Canvas(&outside).DirectImage(), nullptr);
}
