// Every symbology rendered from four threads at once gives the pixels one
// thread gives, while a fifth reloads the GS1 table: the barcode caches (Reed-
// Solomon generators, compiled GS1 patterns, the AI table) are shared.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "barcodes/classGS1ApplicationIdentifiers.h"
#include "platform/gdi/Canvas.h"

namespace {

struct RenderCase {
    bcFontType type;
    const char* data;
    double widthMM, heightMM;
};

// The 2D symbologies appear with short and long data, so that symbols of different sizes are built
// at the same time.
const RenderCase kCases[] = {
    {bcCode128, "CABLE-0042-RACK-B", 60, 15},
    {bcCode25, "12345678", 30, 10},
    {bcCode39, "RACK-7", 45, 12},
    {bcCodeEAN13, "5901234123457", 37.3, 25.9},
    {bcCodeEAN8, "96385074", 26.7, 21.6},
    {bcCode2D, "welkor", 20, 20},
    {bcCode2D, "https://example.com/rack/7/port/12?cable=QV-0042&panel=B&side=front", 30, 30},
    {bcDataMatrix, "welkor", 15, 15},
    {bcDataMatrix, "Patch panel 12, port 48, cable QV-0042-B, floor 3", 25, 25},
    {bcGS1DataMatrix, "(01)09506000134352(17)201225(10)ABC", 20, 20},
    {bcGS1Code128, "(01)09506000134352(17)201225(10)ABC", 70, 20},
};

// Image, barcode and canvas are local to each call, so threads meet only in what the barcode
// classes share.
QImage render(const RenderCase& c)
{
    constexpr int dpi = 300;
    // Millimetres become pixels at 300 dpi: 60 mm is 708.66, rounded to 709. The image is 10
    // pixels larger, which leaves a margin of 5 on each side.
    const int w = int(std::lround(c.widthMM * dpi / 25.4)), h = int(std::lround(c.heightMM * dpi / 25.4));
    QImage img(w + 10, h + 10, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    auto bc = TBarcode::CreateTyped(c.type);
    bc->SetTextBelow(true);
    plat::Canvas canvas(&img);
    bc->Render(QString::fromLatin1(c.data), canvas, plat::Rect{5, 5, 5 + w, 5 + h});
    // The canvas paints into img through its address, so painting must be finished before the
    // image is handed back.
    canvas.End();
    return img;
}

TEST(RenderThreads, EverySymbologyFromFourThreadsMatchesOneThread)
{
    // Done once, before any thread starts, since render creates barcodes by type.
    registerBarcodeClasses();
    std::vector<QImage> expected;
    for (const RenderCase& c : kCases)
        expected.push_back(render(c));
    TGS1Lookup::Clear(); // the threads race for the lazy first load

    constexpr int Threads = 4, Rounds = 3;
    // Workers only count differences; the check itself is made on the main thread after they are
    // joined.
    std::atomic<int> mismatches{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int r = 0; r < Rounds; ++r)
                for (size_t i = 0; i < std::size(kCases); ++i) {
                    // With 11 cases, thread 3 starts at index 9 and wraps round to 0 after index
                    // 10.
                    const size_t k = (i + size_t(t) * 3) % std::size(kCases); // threads start on different symbols
                    if (render(kCases[k]) != expected[k])
                        ++mismatches;
                }
        });
    std::thread reloader([&] {
        while (!done.load()) {
            TGS1Lookup::FromJson(QString(), true);
            std::this_thread::yield();
        }
    });
    for (auto& w : workers)
        w.join();
    // Set only after all workers are joined, so that reloading goes on for as long as they render;
    // the reloader would never end without it.
    done = true;
    reloader.join();
    EXPECT_EQ(mismatches.load(), 0);
    // The last reload must leave a filled table behind, not an empty or partial one.
    EXPECT_GT(TGS1Lookup::Count(), 100);
}

} // namespace
