// Rendering keeps per-thread caches (fonts, glyphs, caption sizes). A
// symbol drawn with warm caches must equal the same symbol drawn by a thread
// that starts with none, whatever was drawn before it.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <thread>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "platform/gdi/Canvas.h"

namespace {

struct CacheCase {
    bcFontType type;
    const char* data;
    int w, h;
    bool textBelow;
};

// Same sizes with captions of different widths: the size fitted to the
// height is shared, the width still decides for each caption.
const CacheCase kCacheCases[] = {
    {bcCode128, "A1", 300, 120, true},
    {bcCode128, "CABLE-0042-RACK-B-0042-RACK-B", 300, 120, true},
    {bcCode128, "Patch 7/12", 300, 120, true},
    {bcCode128, "Patch 7/12", 420, 150, false},
    {bcGS1Code128, "(01)09506000134352(10)ABC", 500, 140, true},
    {bcCode39, "RACK-7", 400, 100, true},
    {bcCode25, "1234567", 260, 90, true},
    {bcCodeEAN13, "5901234123457", 339, 165, true},
    {bcCodeEAN13, "4006381333931", 150, 90, true},
    {bcCodeEAN8, "96385074", 220, 150, true},
};

QImage render(const CacheCase& c, int dpi) {
    QImage img(c.w + 8, c.h + 8, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(QColor(0x80, 0x90, 0xA0));
    auto bc = TBarcode::CreateTyped(c.type);
    bc->SetIndentPercent(0);
    bc->SetTextBelow(c.textBelow);
    plat::Canvas canvas(&img);
    bc->Render(QString::fromLatin1(c.data), canvas, {4, 4, 4 + c.w, 4 + c.h});
    canvas.End();
    return img;
}

TEST(BarcodeRenderCaches, WarmCachesDrawLikeColdOnes) {
    registerBarcodeClasses();
    for (const int dpi : {203, 300}) {
        // Warm: everything drawn twice in this thread, in order.
        std::vector<QImage> warm;
        for (int round = 0; round < 2; ++round)
            for (const CacheCase& c : kCacheCases) {
                QImage img = render(c, dpi);
                if (round == 1) warm.push_back(img);
            }
        for (size_t i = 0; i < std::size(kCacheCases); ++i) {
            SCOPED_TRACE(testing::Message() << kCacheCases[i].data << " at " << dpi << " dpi");
            QImage cold;
            std::thread t([&] { cold = render(kCacheCases[i], dpi); });
            t.join();
            EXPECT_TRUE(cold == warm[i]);
        }
    }
}

} // namespace
