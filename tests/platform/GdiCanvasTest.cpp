/*
 * Checks the drawing classes pixel by pixel: most tests paint on a small image through a Canvas,
 * then read single pixels, count them or take the bounding box of the ink. Painting is closed,
 * with End() or by the canvas going out of scope, before an image is read directly, while reads
 * through Canvas or Bitmap need no such step in these tests. A canvas stays usable after End(), so
 * several tests draw again, measure text or query the clip afterwards. The bitmap tests compare
 * canvas drawing with the raw scan line bytes and with files written and loaded again.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exception.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// The fill is needed because a QImage of a given size starts with uninitialised pixels, which
// would make the ink checks random.
QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Returns the pixel in the canvas's own colour type, so it compares directly with constants such
// as clRed. The position must lie inside the image.
Color px(const QImage& img, int x, int y)
{
    return FromQColor(QColor::fromRgb(img.pixel(x, y)));
}

// Bounding box of the pixels that differ from white.
QRect inkBox(const QImage& img)
{
    // Starts as a null rectangle, which united() ignores, so an all-white image gives a null box.
    // The mask below drops the top byte, leaving only red, green and blue to count as ink.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

// Shape coordinates name the first pixel outside on the right and bottom: (2, 3, 10, 8) inks
// columns 2 to 9 and rows 3 to 7. The box must match exactly, so a missing or an extra edge row
// fails the case.
TEST(GdiCanvas, ShapesExcludeRightAndBottomEdges)
{
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        QRect covered; // inclusive pixel box expected
    };
    // The last two cases differ only in pen style. A pen of width 3 centred on an outline running
    // from 5 to 14 reaches one pixel further on both sides, giving 4 to 15; psInsideFrame keeps
    // the whole width within 5 to 14.
    const std::vector<Case> cases = {
        {"Rectangle", [](Canvas& c) { c.Rectangle(2, 3, 10, 8); }, QRect(QPoint(2, 3), QPoint(9, 7))},
        {"FillRect", [](Canvas& c) { c.brush.BrushColor = clBlack; c.FillRect({2, 3, 10, 8}); }, QRect(QPoint(2, 3), QPoint(9, 7))},
        {"FrameRect", [](Canvas& c) { c.brush.BrushColor = clBlack; c.FrameRect({2, 3, 10, 8}); }, QRect(QPoint(2, 3), QPoint(9, 7))},
        {"Ellipse", [](Canvas& c) { c.Ellipse(2, 3, 12, 13); }, QRect(QPoint(2, 3), QPoint(11, 12))},
        {"RoundRect", [](Canvas& c) { c.RoundRect(2, 3, 12, 13, 4, 4); }, QRect(QPoint(2, 3), QPoint(11, 12))},
        {"Wide pen centred on the edge", [](Canvas& c) { c.pen.Width = 3; c.Rectangle(5, 5, 15, 15); }, QRect(QPoint(4, 4), QPoint(15, 15))},
        {"Inside frame", [](Canvas& c) { c.pen.Width = 3; c.pen.Style = psInsideFrame; c.Rectangle(5, 5, 15, 15); }, QRect(QPoint(5, 5), QPoint(14, 14))},
    };
    for (const Case& k : cases) {
        QImage img = whiteImage(24, 24);
        {
            // The inner block destroys the canvas before inkBox() reads the image, which takes the
            // place of an End() call.
            Canvas c(&img);
            k.draw(c);
        }
        EXPECT_EQ(inkBox(img), k.covered) << k.name;
    }
}

TEST(GdiCanvas, RectangleOutlineWithPenFillWithBrush)
{
    QImage img = whiteImage(20, 20);
    Canvas c(&img);
    c.pen.PenColor = clBlue;
    c.brush.BrushColor = clRed;
    c.Rectangle(2, 2, 10, 8);
    c.End();
    // The rectangle covers columns 2 to 9 and rows 2 to 7. The samples are two opposite corners, a
    // point on the top edge, one inside, and one just past the right edge.
    EXPECT_EQ(px(img, 2, 2), clBlue);
    EXPECT_EQ(px(img, 9, 7), clBlue);
    EXPECT_EQ(px(img, 5, 2), clBlue);
    EXPECT_EQ(px(img, 5, 5), clRed);
    EXPECT_EQ(px(img, 10, 5), clWhite);
}

TEST(GdiCanvas, HatchWithoutOutlineLeavesItsGapsAlone)
{
    // A solid fill first, then a hatch with a clear pen: the gaps keep what is beneath.
    QImage img = whiteImage(40, 20);
    Canvas c(&img);
    c.pen = Pen{clBlue, 1, psSolid};
    c.brush = Brush{clBlue, bsSolid};
    c.Rectangle(0, 0, 10, 10);
    c.pen = Pen{clRed, 1, psClear};
    c.brush = Brush{clRed, bsFDiagonal};
    c.Rectangle(12, 0, 40, 20);
    c.End();
    // The scan covers columns 12 to 38 and rows 0 to 18, leaving out the rectangle's last column
    // and row, so the result doesn't depend on how far a fill reaches when the pen is clear. A
    // nonzero "other" would mean blended edges or blue left from the first brush.
    int red = 0, white = 0, other = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 12; x < 39; ++x) {
            const Color p = px(img, x, y);
            (p == clRed ? red : p == clWhite ? white : other)++;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, red);
    EXPECT_EQ(other, 0);
}

// Covers both horizontal directions, a vertical, two diagonals and a shallow slope, since the end
// pixel has to stay blank whichever way the line runs.
TEST(GdiCanvas, LineToLeavesOutLastPixelAndMovesPen)
{
    struct Case {
        Point from, to;
    };
    for (const Case& k : std::vector<Case>{{{1, 1}, {9, 1}}, {{9, 5}, {1, 5}}, {{3, 1}, {3, 9}}, {{1, 1}, {9, 9}}, {{1, 9}, {8, 2}}, {{0, 0}, {9, 4}}}) {
        QImage img = whiteImage(12, 12);
        Canvas c(&img);
        c.MoveTo(k.from.X, k.from.Y);
        c.LineTo(k.to.X, k.to.Y);
        // The pen moves to the end point although that pixel isn't drawn, so a following LineTo()
        // would start there and ink the joint once.
        EXPECT_EQ(c.PenPos(), k.to);
        c.End();
        EXPECT_EQ(px(img, k.from.X, k.from.Y), clBlack);
        EXPECT_EQ(px(img, k.to.X, k.to.Y), clWhite) << k.to.X << "," << k.to.Y;
        // A line inks one pixel per step along its longer axis, without the end. From (0, 0) to
        // (9, 4) that is max(9, 4) = 9 pixels, in columns 0 to 8.
        const int steps = std::max(std::abs(k.to.X - k.from.X), std::abs(k.to.Y - k.from.Y));
        int ink = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ink += px(img, x, y) == clBlack;
        EXPECT_EQ(ink, steps);
    }
}

// White XORed onto black gives white, and a second hit turns it black again, so a corner drawn by
// both of its segments would show up as black. The path is closed, which puts its first and last
// point under the same rule.
TEST(GdiCanvas, PolylineJoinsSegmentsWithoutDoubleXor)
{
    QImage img = QImage(12, 12, QImage::Format_RGB32);
    img.fill(Qt::black);
    Canvas c(&img);
    c.pen.PenColor = clWhite;
    c.pen.Mode = pmXor;
    const Point pts[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}};
    c.Polyline(pts);
    c.End();
    // Corner pixels are hit once, so they end up white.
    for (const Point& p : pts)
        EXPECT_EQ(px(img, p.X, p.Y), clWhite);
    EXPECT_EQ(px(img, 4, 4), clBlack);
}

// Each mode draws the same outline twice and must give back the fill colour. The passes share one
// image, so a mode that fails to undo itself also spoils the start of the next one.
TEST(GdiCanvas, XorAndNotPenModesUndoThemselves)
{
    QImage img = whiteImage(20, 20);
    Canvas c(&img);
    c.brush.BrushColor = RGB(10, 200, 30);
    c.FillRect({0, 0, 20, 20});
    for (PenMode mode : {pmXor, pmNot, pmNotXor}) {
        c.pen.Mode = mode;
        c.pen.PenColor = clWhite;
        c.brush.Style = bsClear;
        // Stops the test here if raster operations aren't available, as the colours below would
        // then mean nothing.
        ASSERT_TRUE(c.SupportsRasterOps());
        c.Rectangle(2, 2, 12, 12);
        c.End();
        // Inverting (10, 200, 30) gives (255 - 10, 255 - 200, 255 - 30) = (245, 55, 225). pmNotXor
        // is left out because XOR with white followed by NOT cancels out and changes nothing on
        // the first draw.
        if (mode != pmNotXor) {
            EXPECT_EQ(px(img, 2, 2), RGB(245, 55, 225)) << mode;
        }
        // XOR of two opaque 32-bit pixels would clear the top byte as well, so the alpha has to be
        // kept at 255 separately.
        EXPECT_EQ(qAlpha(img.pixel(2, 2)), 255);
        c.Rectangle(2, 2, 12, 12);
        c.End();
        EXPECT_EQ(px(img, 2, 2), RGB(10, 200, 30)) << mode;
        EXPECT_EQ(px(img, 11, 11), RGB(10, 200, 30)) << mode;
    }
}

// Pen and brush are both white in XOR mode, so one hit turns a white pixel black and a second
// turns it back. A fill that ran under the outline would leave white pixels in the block from 2 to
// 11.
TEST(GdiCanvas, XorShapeFillTouchesEveryPixelOnce)
{
    QImage img = whiteImage(20, 20);
    Canvas c(&img);
    c.pen.Mode = pmXor;
    c.pen.PenColor = clWhite;
    c.brush.BrushColor = clWhite;
    c.Rectangle(2, 2, 12, 12);
    c.End();
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            ASSERT_EQ(px(img, x, y), clBlack) << x << "," << y;
    EXPECT_EQ(px(img, 12, 12), clWhite);
}

// Needs the Liberation fonts on the machine running the test, because the expected names are those
// of the substitutes.
TEST(GdiCanvas, FontNamesResolveToInstalledFaces)
{
    EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("Arial Narrow"), "Liberation Sans Narrow");
    EXPECT_EQ(ResolveFontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(ResolveFontFamily("Times New Roman"), "Liberation Serif");
    Font f;
    f.Name = "Times New Roman";
    EXPECT_EQ(QFontInfo(ToQFont(f)).family(), "Liberation Serif");
    // Only asks for some family here, so the test doesn't tie this name to one substitute.
    EXPECT_FALSE(ResolveFontFamily("Segoe UI").isEmpty());
    // The panel break's page number above 70 % zoom.
    EXPECT_EQ(ResolveFontFamily("Arial Black"), "Liberation Sans");
    // The resolved family is the same as for plain Arial, so the heaviness has to come through the
    // weight of the QFont.
    f.Name = "Arial Black";
    EXPECT_EQ(ToQFont(f).weight(), QFont::Black);
}

TEST(GdiCanvas, FontSizeFollowsDeviceResolution)
{
    QImage screen = whiteImage(10, 10);
    QImage print = whiteImage(10, 10);
    // Qt stores resolution in dots per metre: 11811 * 0.0254 is 299.9994, which has to be rounded
    // and not cut off to give 300.
    print.setDotsPerMeterX(11811); // 300 dpi
    print.setDotsPerMeterY(11811);
    Canvas a(&screen);
    Canvas b(&print);
    EXPECT_EQ(a.PixelsPerInchY(), 96);
    EXPECT_EQ(b.PixelsPerInchY(), 300);
    a.font.SetSize(12);
    b.font.SetSize(12);
    // Height is -(points * dpi / 72): 12 * 96 / 72 = 16 and 12 * 300 / 72 = 50. The same point
    // size thus needs more pixels on the finer device.
    EXPECT_EQ(a.font.Height, -16);
    EXPECT_EQ(b.font.Height, -50);
    EXPECT_EQ(b.font.Size(), 12);
    Font copy = b.font;
    // Copying the pixel height as it stands would give -50 here, which is 37.5 points at 96 dpi.
    // Assign() has to go through the point size, 12, to reach -16.
    a.font.Assign(copy); // keeps points on the other device
    EXPECT_EQ(a.font.Height, -16);
}

TEST(GdiCanvas, TextMetricsAndExtents)
{
    QImage img = whiteImage(200, 60);
    Canvas c(&img);
    c.font.Name = "Arial";
    c.font.Height = -20;
    const TextMetrics tm = c.GetTextMetrics();
    EXPECT_EQ(tm.Height, tm.Ascent + tm.Descent);
    EXPECT_GE(tm.InternalLeading, 0);
    // A negative font height sets the character height without internal leading, so the leading is
    // taken off the cell height before comparing with 20.
    EXPECT_EQ(tm.Height - tm.InternalLeading, 20);
    const Size ext = c.TextExtent("Hello");
    EXPECT_EQ(ext.cy, tm.Height);
    EXPECT_GT(ext.cx, 30);
    EXPECT_EQ(c.TextWidth("HelloHello"), 2 * ext.cx); // no kerning between repeats
    c.SetTextCharacterExtra(2);
    // The extra space is added after each character, the last one included: 5 characters * 2 = 10.
    EXPECT_EQ(c.TextWidth("Hello"), ext.cx + 10);
    c.SetTextCharacterExtra(0);
    // A positive height is the cell height.
    c.font.Height = tm.Height;
    // Allows one pixel, since turning a cell height back into a font size involves rounding.
    EXPECT_NEAR(c.GetTextMetrics().Height, tm.Height, 1);
}

TEST(GdiCanvas, TextOutDrawsBelowReferenceAndMovesPen)
{
    QImage img = whiteImage(200, 60);
    Canvas c(&img);
    c.font.Height = -20;
    c.brush.Style = bsClear;
    c.TextOut(10, 10, "Hg");
    const int w = c.TextWidth("Hg");
    // The pen moves right by the text's width and keeps its row, so a further text could go on
    // from there.
    EXPECT_EQ(c.PenPos(), Point(10 + w, 10));
    c.End();
    const QRect ink = inkBox(img);
    // With the default alignment the reference point is the top left of the text cell, so no ink
    // may lie above or to the left of it.
    EXPECT_GE(ink.top(), 10);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.bottom(), 10 + c.TextHeight("Hg"));
}

TEST(GdiCanvas, OpaqueTextBackgroundWithSolidBrush)
{
    QImage img = whiteImage(100, 40);
    Canvas c(&img);
    c.brush.BrushColor = clYellow;
    c.TextOut(5, 5, "x");
    c.End();
    // The sample is the top left corner of the text cell, which the strokes of a small "x" don't
    // reach, so it shows the background painted in the brush colour.
    EXPECT_EQ(px(img, 5, 5), clYellow);
}

TEST(GdiCanvas, RotatedTextExtentsAndBounds)
{
    QImage img = whiteImage(200, 200);
    Canvas c(&img);
    c.font.Height = -24;
    c.brush.Style = bsClear;
    const Size flat = c.TextExtent("ABCDEFG");
    // Escapement counts tenths of a degree, so 900 is a quarter turn and the 450 used further down
    // is an eighth.
    c.font.Escapement = 900;
    EXPECT_EQ(c.TextExtent("ABCDEFG"), flat); // extents stay unturned
    const Rect bounds = c.TextBounds(100, 150, "ABCDEFG");
    // Turned counter-clockwise: the text runs upwards from the reference point.
    EXPECT_NEAR(bounds.Width(), flat.cy, 1);
    EXPECT_NEAR(bounds.Height(), flat.cx, 1);
    EXPECT_EQ(bounds.Bottom, 150);
    EXPECT_EQ(bounds.Left, 100);
    c.TextOut(100, 150, "ABCDEFG");
    c.End();
    const QRect ink = inkBox(img);
    EXPECT_GT(ink.height(), ink.width());
    // The box is widened by one pixel on each side to allow for glyph edges that spill over
    // through rounding or smoothing.
    EXPECT_TRUE(bounds.ToQRect().adjusted(-1, -1, 1, 1).contains(ink));

    // 45 degrees: the bounds are about (w + h) / sqrt 2 on each side.
    c.font.Escapement = 450;
    const Rect diag = c.TextBounds(0, 0, "ABCDEFG");
    EXPECT_NEAR(diag.Width(), (flat.cx + flat.cy) / std::sqrt(2.0), 2);
}

TEST(GdiCanvas, TextAlignBaselineAndCentre)
{
    QImage img = whiteImage(200, 80);
    Canvas c(&img);
    c.font.Height = -20;
    const TextMetrics tm = c.GetTextMetrics();
    c.SetTextAlign(TA_CENTER | TA_BASELINE);
    const Rect b = c.TextBounds(100, 50, "MMMM");
    // The reference row is the baseline, so the top of the box lies one ascent above it. The
    // horizontal middle may be off by one, as an odd width can't be halved exactly.
    EXPECT_EQ(b.Top, 50 - tm.Ascent);
    EXPECT_NEAR((b.Left + b.Right) / 2.0, 100, 1);
}

TEST(GdiCanvas, DrawTextCalcRectAndWordBreak)
{
    QImage img = whiteImage(200, 200);
    Canvas c(&img);
    c.font.Height = -14;
    // DT_CALCRECT writes the measured size back into the rectangle, so an empty one will do as
    // input for a single line.
    Rect one{0, 0, 0, 0};
    c.DrawText("word", one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(one.Width(), c.TextWidth("word"));
    EXPECT_EQ(one.Height(), c.TextHeight("word"));
    // One pixel too narrow for two words, which forces a break after each word. The check asks
    // only for at least two line heights.
    Rect wrapped{0, 0, c.TextWidth("word word") - 1, 0};
    c.DrawText("word word word", wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(wrapped.Height(), 2 * one.Height());
    Rect prefixed{0, 0, 0, 0};
    // The ampersand marks the next letter as a shortcut and takes no room itself, so the width
    // equals that of "Open".
    c.DrawText("&Open", prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.Width(), c.TextWidth("Open"));
}

// The clip is set before the transform and must not move with it. The fill lands on device pixels
// from 5 on, and the clip still cuts it to 10 to 19.
TEST(GdiCanvas, ClipIsInDeviceCoordinatesAndSurvivesTransform)
{
    QImage img = whiteImage(40, 40);
    Canvas c(&img);
    c.brush.BrushColor = clBlack;
    c.SetClipRect({10, 10, 20, 20});
    c.SetWorldTransform(1, 0, 0, 1, 5, 5);
    c.FillRect({0, 0, 40, 40});
    c.End();
    EXPECT_EQ(inkBox(img), QRect(10, 10, 10, 10));
    // The clip is reported in logical units, so the offset of 5 is taken off again: 10 - 5 = 5 and
    // 20 - 5 = 15. It is queried after End(), which therefore must keep both clip and transform.
    EXPECT_EQ(c.ClipRect(), Rect(5, 5, 15, 15)); // logical clip box
    c.ResetWorldTransform();
    c.ResetClip();
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 40, 40));
}

TEST(GdiCanvas, SaveAndRestoreState)
{
    QImage img = whiteImage(10, 10);
    Canvas c(&img);
    c.pen.PenColor = clRed;
    c.MoveTo(3, 4);
    const int level = c.SaveDC();
    c.pen.PenColor = clBlue;
    c.SetClipRect({0, 0, 2, 2});
    c.MoveTo(7, 7);
    c.SaveDC();
    // Going back to the first level also discards the second save made above it. That leaves
    // nothing to restore, which is why the call with -1, meaning the latest save, returns false at
    // the end.
    EXPECT_TRUE(c.RestoreDC(level));
    EXPECT_EQ(c.pen.PenColor, clRed);
    EXPECT_EQ(c.PenPos(), Point(3, 4));
    EXPECT_FALSE(c.HasClip());
    EXPECT_FALSE(c.RestoreDC(-1));
}

TEST(GdiCanvas, PixelsThroughCanvas)
{
    QImage img = whiteImage(10, 10);
    Canvas c(&img);
    c.SetPixel(3, 4, clRed);
    EXPECT_EQ(c.Pixel(3, 4), clRed);
    EXPECT_EQ(c.Pixel(4, 4), clWhite);
    // Column 10 is the first one past the right edge. Reads outside the image report CLR_INVALID
    // and don't fail or wrap round.
    EXPECT_EQ(c.Pixel(10, 0), CLR_INVALID);
    EXPECT_EQ(c.Pixel(-1, 0), CLR_INVALID);
}

TEST(GdiCanvas, StretchDrawPicksPixelsAndCopyModes)
{
    // A new bitmap is white, so two black pixels complete the checker pattern.
    Bitmap checker(2, 2, pf24bit);
    checker.Canvas().SetPixel(0, 0, clBlack);
    checker.Canvas().SetPixel(1, 1, clBlack);
    QImage img = whiteImage(20, 20);
    Canvas c(&img);
    c.StretchDraw({0, 0, 10, 10}, checker);
    c.End();
    // Each source pixel becomes a 5 by 5 block, so columns 4 and 5 lie on either side of a sharp
    // border. Smoothing would blend the two.
    EXPECT_EQ(px(img, 4, 4), clBlack);
    EXPECT_EQ(px(img, 5, 4), clWhite);
    EXPECT_EQ(px(img, 5, 5), clBlack);
    EXPECT_EQ(px(img, 10, 10), clWhite);

    // This mode inverts the target and ignores the source, so the blocks drawn before simply swap
    // colours.
    c.copyMode = cmDstInvert;
    c.StretchDraw({0, 0, 10, 10}, checker);
    c.End();
    EXPECT_EQ(px(img, 4, 4), clWhite);
    EXPECT_EQ(px(img, 5, 4), clBlack);

    c.copyMode = cmSrcInvert;
    c.Draw(12, 12, checker); // black source leaves white, white source inverts
    c.End();
    EXPECT_EQ(px(img, 12, 12), clWhite);
    EXPECT_EQ(px(img, 13, 12), clBlack);
}

TEST(GdiCanvas, ScaledStretchWithoutPainterGivesThePaintersPixels)
{
    // A symbol's work bitmap scaled onto a plain image, with odd ratios and
    // targets cut by the image's edges, with and without smoothing.
    QImage src(23, 17, QImage::Format_RGB32);
    // Red and green encode the column and row, with 22 * 11 = 242 and 16 * 13 = 208 at most, so no
    // two source pixels are alike and picking a neighbour by mistake shows.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x * 11, y * 13, (x * y) & 255));
    const Rect targets[] = {{0, 0, 61, 43}, {-5, 3, 40, 120}, {7, 9, 19, 14}, {50, 60, 130, 90}};
    for (const bool smooth : {false, true})
        for (const Rect& r : targets) {
            QImage got = whiteImage(100, 80), want = got;
            {
                // The reference picture comes from QPainter with the same smoothing setting. The
                // block ends the painter before the images are compared.
                QPainter p(&want);
                p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                p.drawImage(r.ToQRect(), src);
            }
            Canvas c(&got);
            c.smoothStretch = smooth;
            c.StretchDraw(r, src);
            c.End();
            EXPECT_EQ(got, want) << r.Left << "," << r.Top << "-" << r.Right << "," << r.Bottom << " smooth " << smooth;
        }
}

TEST(GdiCanvas, TransparentBitmapLeavesKeyColourOut)
{
    Bitmap b(4, 4, pf24bit);
    b.Canvas().brush.BrushColor = clRed;
    // Fills only the left half; the right half keeps the white of a new bitmap, which serves as
    // the key colour below.
    b.Canvas().FillRect({0, 0, 2, 4});
    b.Transparent = true;
    b.TransparentColor = clWhite;
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    Canvas c(&img);
    c.Draw(0, 0, b);
    c.End();
    EXPECT_EQ(px(img, 0, 0), clRed);
    EXPECT_EQ(px(img, 3, 0), clBlue);
}

TEST(GdiBitmap, ScanLinesHaveDeviceIndependentLayout)
{
    Bitmap b24(5, 3, pf24bit);
    b24.Canvas().SetPixel(1, 2, RGB(10, 20, 30));
    // Rows count from the top, as on the canvas. Pixel 1 starts at byte 1 * 3 = 3, stored blue,
    // green, red.
    const uint8_t* row = b24.ScanLine(2);
    EXPECT_EQ(row[3], 30); // blue
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10); // red
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, which becomes 16.
    EXPECT_EQ(b24.BytesPerLine() % 4, 0);

    Bitmap b32(3, 3, pf32bit);
    b32.Canvas().SetPixel(2, 0, RGB(1, 2, 3));
    const uint8_t* r32 = b32.ScanLine(0);
    // Pixel 2 starts at byte 2 * 4 = 8, and its fourth byte must be 0xFF even though it was set
    // from a colour without alpha.
    EXPECT_EQ(r32[8], 3);
    EXPECT_EQ(r32[10], 1);
    EXPECT_EQ(r32[11], 0xFF);

    Bitmap mono(20, 2, pf1bit);
    EXPECT_EQ(mono.ScanLine(0)[0], 0xFF); // fresh bitmap is white
    mono.Canvas().brush.BrushColor = clBlack;
    mono.Canvas().FillRect({0, 0, 3, 1});
    // Three black pixels clear the top three bits, 00011111 = 0x1F.
    EXPECT_EQ(mono.ScanLine(0)[0], 0x1F); // MSB first, 0 = black
    EXPECT_EQ(mono.ScanLine(1)[0], 0xFF);
    // Writes through the scan line reach the canvas.
    mono.ScanLine(1)[1] = 0x7F;
    EXPECT_EQ(mono.Canvas().Pixel(8, 1), clBlack);
    EXPECT_EQ(mono.Canvas().Pixel(9, 1), clWhite);

    EXPECT_THROW(mono.ScanLine(2), plat::Exception);
    EXPECT_THROW(mono.ScanLine(-1), plat::Exception);
}

TEST(GdiBitmap, ResizeKeepsPixelsAndConvertsFormats)
{
    Bitmap b(4, 4, pf24bit);
    b.Canvas().SetPixel(1, 1, clBlack);
    // Grows the width while cutting the height. The part common to both sizes keeps its pixels,
    // and the added columns are white.
    b.SetSize(8, 2);
    EXPECT_EQ(b.Width(), 8);
    EXPECT_EQ(b.Canvas().Pixel(1, 1), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(6, 1), clWhite);
    b.Canvas().SetPixel(2, 0, RGB(200, 200, 200));
    b.SetPixelFormat(pf1bit);
    EXPECT_EQ(b.Canvas().Pixel(1, 1), clBlack);
    // With one bit per pixel a light grey has to become black or white, and 200 falls on the white
    // side.
    EXPECT_EQ(b.Canvas().Pixel(2, 0), clWhite);
}

TEST(GdiBitmap, BmpFilesRoundTrip)
{
    QTemporaryDir dir;
    for (PixelFormat f : {pf1bit, pf24bit, pf32bit}) {
        Bitmap b(13, 7, f);
        b.Canvas().pen.PenColor = clBlack;
        b.Canvas().MoveTo(0, 0);
        // The end point lies outside the bitmap, so leaving out the last pixel costs nothing: at
        // column 12 the line is at row 12 * 7 / 13 = 6.46, which is the corner pixel checked
        // below.
        b.Canvas().LineTo(13, 7);
        const QString path = dir.filePath(QStringLiteral("b%1.bmp").arg(int(f)));
        b.SaveToFile(path);
        Bitmap back;
        back.LoadFromFile(path);
        EXPECT_EQ(back.Width(), 13);
        EXPECT_EQ(back.Height(), 7);
        EXPECT_EQ(back.Canvas().Pixel(0, 0), clBlack) << f;
        EXPECT_EQ(back.Canvas().Pixel(12, 0), clWhite) << f;
        EXPECT_EQ(back.Canvas().Pixel(12, 6), clBlack) << f;
        if (f == pf1bit) {
            EXPECT_EQ(back.GetPixelFormat(), pf1bit);
        }
    }
    Bitmap keep(3, 3, pf24bit);
    EXPECT_THROW(keep.LoadFromFile(dir.filePath("missing.bmp")), EStreamError);
    EXPECT_THROW(keep.LoadFromData(QByteArray("BMnot really")), EStreamError);
    // A failed load must leave the bitmap as it was, both for a missing file and for broken data.
    EXPECT_EQ(keep.Width(), 3);
}

TEST(GdiCanvas, CanvasOnExistingPainterRestoresIt)
{
    QImage img = whiteImage(20, 20);
    QPainter painter(&img);
    painter.setPen(QPen(Qt::green));
    painter.translate(2, 2);
    {
        // Here the canvas borrows a painter that is already active, and must hand back its pen and
        // transform when it goes out of scope. The painter stays open until its own end().
        Canvas c(&painter);
        c.brush.BrushColor = clBlack;
        c.FillRect({0, 0, 2, 2}); // drawn in the painter's own coordinates
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(2, 2));
    painter.end();
    EXPECT_EQ(px(img, 2, 2), clBlack);
    EXPECT_EQ(px(img, 1, 1), clWhite);
}

// A pie from the east radial to the north radial sweeps counter-clockwise:
// the upper right quarter is filled, the other three are not.
TEST(GdiCanvas, PieSweepsCounterClockwiseBetweenRadials)
{
    QImage img = whiteImage(41, 41);
    Canvas c(&img);
    c.pen.PenColor = clBlack;
    c.brush.BrushColor = clRed;
    // The first two of the last four numbers give the starting radial, east of the centre near
    // (20, 20), and the other two the ending one, north of it. Swapped, they would fill the other
    // three quarters. The samples lie 8 pixels from the centre in both directions, well off the
    // outline.
    c.Pie(0, 0, 41, 41, 40, 20, 20, 0);
    c.End();
    EXPECT_EQ(px(img, 28, 12), clRed);
    EXPECT_EQ(px(img, 12, 12), clWhite);
    EXPECT_EQ(px(img, 12, 28), clWhite);
    EXPECT_EQ(px(img, 28, 28), clWhite);
}
