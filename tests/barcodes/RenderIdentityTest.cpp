// Symbols drawn on a plain image take the canvas's direct row-filling path;
// drawn through an open painter on the same kind of image they take the
// painter's. Both must give the same pixels, caption and EAN digits included.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <memory>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "platform/gdi/Canvas.h"

namespace {

// Sizes are in millimetres and are rounded to whole pixels for each resolution, so 33.3 mm is 266
// pixels at 203 dpi and 393 at 300. Fractional sizes are in the table so that the bars have to fit
// uneven pixel widths.
struct IdentityCase {
    bcFontType type;
    const char* data;
    double widthMM, heightMM;
    bool textBelow;
};

const IdentityCase kIdentityCases[] = {
    {bcCode128, "1234ABC", 40, 12, true},
    {bcCode128, "CABLE-0042-RACK-B", 60, 15, false},
    {bcCode128, "Patch 7/12", 33.3, 9.7, true},
    {bcGS1Code128, "(01)09506000134352(17)201225(10)ABC", 70, 20, true},
    {bcCode25, "12345678", 30, 10, true},
    {bcCode39, "RACK-7", 45, 12, false},
    {bcCodeEAN13, "5901234123457", 37.3, 25.9, true},
    {bcCodeEAN13, "400638133393", 30, 20, true},
    {bcCodeEAN13, "5901234123458", 37.3, 25.9, true}, // refused: crossed frame and message
    {bcCodeEAN8, "96385074", 26.7, 21.6, true},
};

// Qt stores resolution in dots per metre, so 203 dpi becomes 7992 and 300 dpi becomes 11811. Both
// images of a pair come from here and so start with the same pixels and the same resolution.
QImage blank(int w, int h, int dpi) {
    QImage img(w, h, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(QColor(0x80, 0x90, 0xA0)); // not the symbol's light colour: misplaced fills show
    return img;
}

TEST(BarcodeRenderIdentity, DirectFillsMatchPainterFills) {
    registerBarcodeClasses();
    for (const int dpi : {203, 300}) {
        for (const IdentityCase& c : kIdentityCases) {
            SCOPED_TRACE(testing::Message() << c.data << " at " << dpi << " dpi");
            const int W = int(std::lround(c.widthMM * dpi / 25.4)), H = int(std::lround(c.heightMM * dpi / 25.4));
            const int m = 7;
            // The top margin is 10 and the left one 7, so a path that mixed up the x and y offsets
            // would not match. The images are W + 14 by H + 17, which leaves 7 pixels free on the
            // right and at the bottom.
            const plat::Rect rect{m, m + 3, m + W, m + 3 + H};
            auto draw = [&](QImage& img, bool viaPainter) {
                auto bc = TBarcode::CreateTyped(c.type);
                bc->SetTextBelow(c.textBelow);
                if (viaPainter) {
                    // The canvas is declared after the painter it draws through and so is
                    // destroyed first. Both are gone when the branch ends, before the pixels are
                    // compared.
                    QPainter p(&img);
                    plat::Canvas canvas(&p);
                    bc->Render(QString::fromLatin1(c.data), canvas, rect);
                } else {
                    plat::Canvas canvas(&img);
                    bc->Render(QString::fromLatin1(c.data), canvas, rect);
                    canvas.End();
                }
                return bc->LastSymbolRect();
            };
            QImage direct = blank(W + 2 * m, H + 2 * m + 3, dpi);
            QImage painted = blank(W + 2 * m, H + 2 * m + 3, dpi);
            const plat::Rect a = draw(direct, false);
            const plat::Rect b = draw(painted, true);
            EXPECT_EQ(a.ToQRect(), b.ToQRect());
            // An assertion that stops the test, because the loop below reads rows of both images
            // using the height and width of the first.
            ASSERT_EQ(direct.size(), painted.size());
            int diff = 0;
            // Counts differing rows, not pixels. A pixel of Format_RGB32 takes four bytes, and
            // memcmp also compares the unused fourth one, so both paths must write the same value
            // there.
            for (int y = 0; y < direct.height(); ++y)
                diff += std::memcmp(direct.constScanLine(y), painted.constScanLine(y), size_t(direct.width()) * 4) != 0;
            EXPECT_EQ(diff, 0) << "rows differ";
        }
    }
}

// Fills that the direct path must leave to the painter (clip, transform)
// still land where the painter puts them.
TEST(BarcodeRenderIdentity, ClippedAndTransformedCanvasesUseThePainter) {
    QImage a = blank(40, 30, 203), b = blank(40, 30, 203);
    for (QImage* img : {&a, &b}) {
        const bool viaPainter = img == &b;
        QPainter p;
        std::unique_ptr<plat::Canvas> canvas;
        if (viaPainter) {
            p.begin(img);
            canvas = std::make_unique<plat::Canvas>(&p);
        } else {
            canvas = std::make_unique<plat::Canvas>(img);
        }
        canvas->brush = {plat::clBlack, plat::bsSolid};
        canvas->FillRect({-5, -5, 10, 10}); // partly outside the image
        canvas->SaveDC();
        // Of the fill from x 15 to 35 only 20 to 30 may remain: pixel (25, 8) turns black and (16,
        // 8) keeps the background. The clip has to be undone before the red fill, which lies
        // wholly to its left.
        canvas->IntersectClipRect({20, 0, 30, 30});
        canvas->FillRect({15, 5, 35, 12});
        canvas->RestoreDC();
        // Moves drawing by 3 and 4 pixels, so the red fill covers x 3 to 8 and y 24 to 29. Pixel
        // (4, 25) is red only if the move was applied, since the unmoved fill ends at y 25.
        canvas->SetWorldTransform(1, 0, 0, 1, 3, 4);
        canvas->brush = {plat::clRed, plat::bsSolid};
        canvas->FillRect({0, 20, 5, 25});
        canvas->ResetWorldTransform();
        canvas->brush = {plat::clBlue, plat::bsSolid};
        canvas->FillRect({30, 20, 25, 28}); // reversed corners
        canvas->End();
        // The canvas goes before the painter it was built on is ended. In the direct pass the
        // painter was never begun, hence the check that it is active.
        canvas.reset();
        if (p.isActive()) p.end();
    }
    EXPECT_EQ(a, b);
    // Equal images could both be wrong in the same way, so one pixel of each fill, and one the
    // clip must protect, are checked against fixed colours.
    EXPECT_EQ(a.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(a.pixel(25, 8), qRgb(0, 0, 0));
    EXPECT_EQ(a.pixel(16, 8), qRgb(0x80, 0x90, 0xA0));
    EXPECT_EQ(a.pixel(4, 25), qRgb(255, 0, 0));
    EXPECT_EQ(a.pixel(26, 27), qRgb(0, 0, 255));
}

} // namespace
