/*
 * Tests colour arithmetic, bitmap filters and widget painting, which are reached through static
 * calls on TGraphicUtils, and the message painter. Colour tests compare exact values where the
 * arithmetic is exact and allow a tolerance where a conversion rounds. Bitmap tests paint a few
 * known pixels, run one operation and read the result back from the canvas. The colour coding list
 * is shared state: SetColourCoding replaces it and getLineColour reads it, so their order matters.
 * Widget tests build real Qt controls and compare their icons, widths or painted pixels.
 */
#include "foundation/classGraphicUtils.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <gtest/gtest.h>

using namespace plat;
using G = TGraphicUtils;

TEST(GraphicUtils, IsColorDarkThresholds)
{
    struct Case {
        Color c;
        bool dark;
    };
    // The greys 175 and 176 sit on either side of one limit. Pure green is light, RGB(16, 255, 0)
    // is dark and RGB(64, 255, 0) is light again, so the verdict does not follow brightness alone.
    for (const Case& k : std::vector<Case>{{RGB(0, 255, 255), false},
                                           {clBlack, true},
                                           {RGB(255, 0, 0), true},
                                           {RGB(16, 255, 0), true},
                                           {RGB(64, 255, 0), false},
                                           {RGB(175, 175, 175), true},
                                           {RGB(176, 176, 176), false},
                                           {RGB(0, 255, 0), false},
                                           {RGB(0, 250, 154), false}})
        EXPECT_EQ(G::isColorDark(k.c), k.dark) << std::hex << k.c;
}

TEST(GraphicUtils, HlsRoundTripAndLuminance)
{
    int h, l, s;
    // Hue, lightness and saturation run on a 0-240 scale: pure red has half the full lightness,
    // 120, and full saturation, 240.
    G::ColorRGBToHLS(RGB(255, 0, 0), h, l, s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(l, 120);
    EXPECT_EQ(s, 240);
    // A grey has no hue of its own, and the conversion reports 160 for it. Blue has that hue too
    // on this scale, so hue means something only when saturation is above 0.
    G::ColorRGBToHLS(RGB(128, 128, 128), h, l, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 160);
    for (Color c : {RGB(255, 0, 0), RGB(10, 200, 30), RGB(65, 105, 225), clWhite, clBlack}) {
        G::ColorRGBToHLS(c, h, l, s);
        // Going through whole numbers from 0 to 240 loses some of the 256 channel steps, hence the
        // tolerance of 3 on the way back.
        const Color back = G::ColorHLSToRGB(h, l, s);
        EXPECT_NEAR(GetRValue(back), GetRValue(c), 3);
        EXPECT_NEAR(GetGValue(back), GetGValue(c), 3);
        EXPECT_NEAR(GetBValue(back), GetBValue(c), 3);
    }
    EXPECT_NEAR(static_cast<double>(G::GetLuminance(RGB(255, 255, 255))), 255.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(G::GetLuminance(RGB(0, 255, 0))), 0.7152 * 255, 1e-9);
    // The last argument is the tolerance: one step of red stays within 1, while black to white
    // spans 255 and exceeds 100.
    EXPECT_TRUE(G::SameLuminance(RGB(10, 10, 10), RGB(11, 10, 10), 1));
    EXPECT_FALSE(G::SameLuminance(clBlack, clWhite, 100));
}

TEST(GraphicUtils, DerivedColours)
{
    // Each channel is taken from 255: 10, 20, 30 become 245, 235, 225.
    EXPECT_EQ(G::complimentaryColor(RGB(10, 20, 30)), RGB(245, 235, 225));
    // A system colour is an index rather than channel values, so it has to be resolved before it
    // can be inverted.
    EXPECT_EQ(G::complimentaryColor(clBtnFace), G::complimentaryColor(ColorToRGB(clBtnFace)));
    EXPECT_EQ(G::AdjustColorBrightness(RGB(40, 90, 200), 100), clWhite);
    EXPECT_EQ(G::AdjustColorBrightness(RGB(40, 90, 200), -100), clBlack);
    EXPECT_EQ(G::adjustLuminance(RGB(128, 128, 128), 1000), clWhite); // clamped at 240
    EXPECT_EQ(G::adjustLuminance(RGB(128, 128, 128), -1000), clBlack);
    EXPECT_NEAR(GetRValue(G::adjustLuminance(RGB(100, 100, 100), 1.0)), 100, 1); // 0-240 scale rounds
    EXPECT_GT(GetGValue(G::getInterleaveColor(RGB(100, 100, 100))), 115);
    // Red grows by half, 100 to 150. Blue would reach 375 and, like green, keeps its value.
    EXPECT_EQ(G::SoftColour(RGB(100, 200, 250), 1), RGB(150, 200, 250)); // 300 > 240 keeps 200
}

TEST(GraphicUtils, ColourCodingList)
{
    G::SetColourCoding(G::DefaultColourCoding(), 1.0);
    EXPECT_EQ(G::getLineColour(9), G::adjustLuminance(G::DefaultColourCoding()[1], 1.0));
    // An empty list is accepted, and getLineColour must still answer with a definite colour.
    G::SetColourCoding({}, 1.0);
    EXPECT_EQ(G::getLineColour(3), RGB(244, 164, 96));
    // The comparison is with the stored entry, not with RGB(1, 2, 3), because the luminance step
    // may round the channels.
    G::SetColourCoding({RGB(1, 2, 3)}, 1.0);
    EXPECT_EQ(G::getLineColour(5), G::ColourCoding()[0]); // short list: no read past its end
}

TEST(GraphicUtils, SmoothResizeAndDither)
{
    Bitmap src(2, 2, pf24bit);
    // One corner is painted black; the values expected below rely on the other three pixels being
    // white.
    src.Canvas().SetPixel(0, 0, clBlack);
    Bitmap same(2, 2, pf32bit);
    // At equal size the pixels are carried over unchanged, and the target takes the source's
    // format although it was created with 32 bits.
    G::SmoothResize(src, same);
    EXPECT_EQ(same.GetPixelFormat(), pf24bit);
    EXPECT_EQ(same.Canvas().Pixel(0, 0), clBlack);
    Bitmap big(4, 4, pf24bit);
    // From 2 to 4 pixels the step is 0.25, so target pixel 3 samples at 0.75 on both axes. There
    // the black corner weighs 0.25 * 0.25 = 0.0625, which leaves 255 * 0.9375 = 239.06.
    G::SmoothResize(src, big);
    EXPECT_EQ(big.Canvas().Pixel(0, 0), clBlack);
    // The step (width - 1) / new width never reaches the last source pixel
    // in full: 16.16 weights give 239 here.
    EXPECT_EQ(GetRValue(big.Canvas().Pixel(3, 3)), 239);
    // Pixel (1, 1) samples at 0.25, where black weighs 0.75 * 0.75 = 0.5625, so a true mix of
    // about 111 is due.
    const int mid = GetRValue(big.Canvas().Pixel(1, 1));
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 255);

    Bitmap grey(8, 8, pf24bit);
    grey.Canvas().brush.BrushColor = RGB(128, 128, 128);
    grey.Canvas().FillRect({0, 0, 8, 8});
    G::FloydSteinbergDither(grey);
    // Error diffusion roughly keeps the mean: 64 pixels of value 128 need about 64 * 127 / 255 =
    // 31.9 black ones.
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Color c = grey.Canvas().Pixel(x, y);
            ASSERT_TRUE(c == clBlack || c == clWhite);
            black += c == clBlack;
        }
    EXPECT_NEAR(black, 32, 4); // mid grey: about half the pixels
}

TEST(GraphicUtils, CropAndBlur)
{
    Bitmap b(10, 10, pf24bit);
    b.Canvas().SetPixel(5, 6, clRed);
    // The bitmap is cropped in place, so coordinates shift by the left and top edge: (5, 6)
    // becomes (5 - 4, 6 - 4) = (1, 2).
    G::CropBitmap(b, 4, 4, 3, 3);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Canvas().Pixel(1, 2), clRed);
    Bitmap blur(9, 1, pf24bit);
    blur.Canvas().SetPixel(4, 0, clBlack);
    // Radius 4 gives the weights 1 2 3 4 5 4 3 2 1 with the sum 25, so the centre drops by 255 * 5
    // / 25 = 51 to 204.
    G::Blur(blur, 4);
    // Tent of 9 taps: the centre keeps 5/25 of the dark value.
    EXPECT_NEAR(GetRValue(blur.Canvas().Pixel(4, 0)), 255 - 255 * 5 / 25, 1);
}

TEST(GraphicUtils, InfoMessageFallsBackToNarrowFont)
{
    QImage img(120, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canvas c(&img);
    TInfoMessagePainter::PaintMessage(c, {120, 200}, "A message far too wide for this box", clNavy, vpCentre);
    // The painter leaves its chosen font on the canvas, which is how the test can see the
    // fallback.
    EXPECT_EQ(c.font.Name, "Arial Narrow");
    EXPECT_EQ(c.font.Size(), 10);
    EXPECT_TRUE(c.font.Bold());
    // Painting has to end before the image is read directly.
    c.End();
    EXPECT_EQ(FromQColor(QColor::fromRgb(img.pixel(60, 86))), clNavy);
}

// A badge on a button's picture: the band at the bottom takes the badge's
// colour; a small picture is centred on a 24-pixel square first.
TEST(GraphicUtils, BadgesLieOverTheButtonsPicture)
{
    for (const bool speed : {false, true}) {
        QToolButton button;
        // Solid blue without any red means that red found later comes from the badge.
        QImage blue(16, 16, QImage::Format_ARGB32);
        blue.fill(QColor(0, 0, 255));
        button.setIconSize(QSize(16, 16));
        button.setIcon(QIcon(QPixmap::fromImage(blue)));
        if (speed)
            G::BadgeSpeedButton(&button, 0, QStringLiteral("3"), RGB(255, 0, 0));
        else
            G::BadgeGlowButton(&button, 0, QStringLiteral("3"), RGB(255, 0, 0));
        const QImage shown = button.icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        // An assertion, because the pixels read next must lie inside the image.
        ASSERT_EQ(shown.size(), QSize(24, 24)) << speed;
        // Centring 16 pixels on 24 leaves a margin of 4. Point (1, 23) is therefore outside the
        // picture and shows the band, while (12, 5) lies in the picture's second row.
        const QColor bottom = shown.pixelColor(1, 23), top = shown.pixelColor(12, 5);
        EXPECT_GT(bottom.red(), 150) << speed;
        EXPECT_GT(top.blue(), 200) << speed;
        EXPECT_LT(top.red(), 60) << speed;
    }
}

// A splitter's dashed line runs through its middle along its longer side;
// a message without a picture is centred on its area; cleared badges leave
// the buttons without a picture.
TEST(GraphicUtils, SplitterMessageAndClearedBadges)
{
    struct Case {
        int w, h;
        int lineX, lineY; // a pixel on the line
        int offX, offY;   // a pixel beside it
    };
    // The second case is the first turned by 90 degrees. With a thickness of 9 the middle is index
    // 4, and position 2 along the line falls on a dash.
    for (const Case& c : {Case{60, 9, 2, 4, 2, 0}, Case{9, 60, 4, 2, 0, 2}}) {
        Bitmap b(c.w, c.h, pf24bit);
        G::PaintSplitter(b.Canvas(), {c.w, c.h});
        EXPECT_EQ(b.Canvas().Pixel(c.lineX, c.lineY), ColorToRGB(clBtnShadow)) << c.w;
        EXPECT_EQ(b.Canvas().Pixel(c.offX, c.offY), ColorToRGB(clBtnFace)) << c.w;
    }

    Bitmap page(200, 60, pf24bit);
    page.Canvas().brush.BrushColor = clWhite;
    page.Canvas().FillRect({0, 0, 200, 60});
    G::DrawMessage(page.Canvas(), Rect{0, 0, 200, 60}, QStringLiteral("Nothing to show"));
    // The bounds start inverted, so a page without dark pixels leaves right at -1 and fails the
    // assertion below before the centre is computed.
    int left = 200, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetRValue(page.Canvas().Pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, 100, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 30, 6);

    QToolButton a, b;
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    for (QToolButton* button : {&a, &b})
        button->setIcon(QIcon(QPixmap::fromImage(blue)));
    // The whole icon goes, the blue picture included; nothing is restored from before a badge.
    G::ClearBadges({&a, &b});
    EXPECT_TRUE(a.icon().isNull());
    EXPECT_TRUE(b.icon().isNull());
}

// The list's width, or its widest item when that is wider; a themed
// element drawn into a rectangle grown by the inflation.
TEST(GraphicUtils, ListWidthAndThemedRectangles)
{
    QListWidget list;
    list.resize(60, 100);
    list.addItem(QStringLiteral("ab"));
    EXPECT_EQ(G::getListBoxMaxTextWidth(list), 60);
    const QString wide(40, QLatin1Char('W'));
    list.addItem(wide);
    EXPECT_EQ(G::getListBoxMaxTextWidth(list), QFontMetrics(list.font()).horizontalAdvance(wide));
    // A virtual list's items in the font it paints them in.
    QListView view;
    view.resize(60, 100);
    QFont big = view.font();
    // Doubling the size makes a measurement in the view's own font give a different width, so the
    // test shows that the passed font is used.
    big.setPointSize(big.pointSize() * 2);
    EXPECT_EQ(G::getListBoxMaxTextWidth(view, {QStringLiteral("ab")}, big), 60);
    EXPECT_EQ(G::getListBoxMaxTextWidth(view, {QStringLiteral("ab"), wide}, big),
              QFontMetrics(big).horizontalAdvance(wide));
    EXPECT_EQ(G::WidestText({QStringLiteral("ab"), wide}, big), QFontMetrics(big).horizontalAdvance(wide));
    EXPECT_EQ(G::WidestText({}, big), 0);

    QWidget host;
    host.resize(80, 40);
    QImage img(80, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixels are read.
        QPainter p(&img);
        G::PaintThemedRect(p, host, QRect(20, 10, 40, 20), QStyle::PE_PanelButtonCommand, 4);
    }
    // The image starts transparent, so alpha above 0 marks painted pixels. Grown by 4, the
    // rectangle covers x 16 to 63 and y 6 to 33.
    auto drawn = [&](int x, int y) { return qAlpha(img.pixel(x, y)) != 0; };
    EXPECT_TRUE(drawn(18, 20));  // inside the inflation
    EXPECT_FALSE(drawn(10, 20)); // beyond it
    EXPECT_FALSE(drawn(40, 2));
}
