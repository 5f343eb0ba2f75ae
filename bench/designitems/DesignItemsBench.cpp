// Repainting a label page of 400 barcode items (half of them QR codes) after
// one item moved, against the same page of 400 data text items. A barcode
// item encodes its symbol again only when its text, data, type, options or
// size change, so the target is a barcode page under twice the text page.
#include "bench/BenchMain.h"
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kItems = 400;

std::unique_ptr<TDesignBox> makePage(bool barcodes)
{
    registerDesignItemsClasses();
    auto box = std::make_unique<TDesignBox>();
    box->SetPageWidthMM(210);
    box->SetPageHeightMM(297);
    box->BeginUpdate();
    for (int i = 0; i < kItems; ++i) {
        const float x = float(5 + (i % 20) * 10), y = float(5 + (i / 20) * 14);
        const TRectF r{x, y, x + 9, y + 9};
        const QString text = QStringLiteral("PORT-%1").arg(i, 4, 10, QLatin1Char('0'));
        if (barcodes) {
            auto* b = new TDesignBarCodeField(box.get());
            b->SetBarcodeType(i % 2 ? bcCode2D : bcCode128);
            b->SetText(text);
            box->Items().Add(b, r);
        } else {
            auto* t = new TDesignTextField(box.get());
            t->SetText(text);
            box->Items().Add(t, r);
        }
    }
    box->Endupdate(false);
    return box;
}

void BM_RepaintAfterMove(benchmark::State& state)
{
    auto box = makePage(state.range(0) == 1);
    QImage buffer;
    {
        TDesignPaintState ps;
        RenderDesignPage(*box, ps, buffer); // symbols encoded once
    }
    int step = 0;
    for (auto _ : state) {
        box->Items()[7]->SetLeftMM(75 + (step++ % 2)); // one item moved
        TDesignPaintState ps;
        RenderDesignPage(*box, ps, buffer);
        benchmark::DoNotOptimize(buffer.constBits());
    }
    state.SetLabel(state.range(0) == 1 ? "400 barcode items" : "400 text items");
}

BENCHMARK(BM_RepaintAfterMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both pages interleaved, five times over; the ratio is of the medians.
    MedianReporter reporter;
    reporter.OnFinish = [](MedianReporter& r) {
        const double text = r.byArgs["0"], barcodes = r.byArgs["1"];
        if (text > 0 && barcodes > 0)
            std::printf("\nPage of 400 barcode items / page of 400 text items, repainted after a move: %.2f "
                        "(target below 2)\n",
                        barcodes / text);
    };
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.5");
}
