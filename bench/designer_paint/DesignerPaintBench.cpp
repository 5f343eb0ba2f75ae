// Page painting of 0, 100, 1,000 and 5,000 mixed items at 100 % and 400 %.
// One item in five stands for a barcode: a picture item holding the symbol
// drawn once, as barcode items keep their encoded symbol between paints.
// BM_PaintPage repaints a plain page into the page buffer kept between
// redraws; BM_PaintFurnishedPage adds a background picture, a dotted line
// grid or a dot grid on top, and guides; BM_RenderSurface redraws the
// furnished page and the surface with rulers into kept buffers;
// BM_FirstRender does the same into new buffers, as after a zoom change.
#include "bench/DesignerBenchSupport.h"
#include "designer/DesignBox.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds the same page for a given count on every run, since kind and place come from the index
// alone. Of each ten items two are pictures and the other eight are one each of the remaining
// kinds. A count of 0 gives an empty page, which leaves just the fixed page cost to measure.
std::unique_ptr<TDesignBox> makePage(int count)
{
    auto box = std::make_unique<TDesignBox>();
    box->SetPageWidthMM(200);
    box->SetPageHeightMM(280);
    // Drawn on the first call and then shared by every page of the run, so making the symbol is
    // not repeated per item.
    static const QImage symbol = BenchSymbolPicture();
    box->BeginUpdate();
    for (int i = 0; i < count; ++i) {
        // The steps scatter the items yet keep them on the 200 x 280 page: the largest x is 179 +
        // 15 = 194 and the largest y is 259 + 10 = 269. The pattern repeats after 2,340 items, so
        // in a page of 5,000 item 2340 has the kind and rectangle of item 0 and lies over it.
        const float x = float((i * 37) % 180), y = float((i * 53) % 260);
        const TRectF r{x, y, x + 15, y + 10};
        TDesignBoxBaseItem* item = nullptr;
        switch (i % 10) {
        case 0: case 1: {
            auto* pic = new TDesignBoxItemPicture(box.get());
            pic->SetGraphic(symbol);
            item = pic;
            break;
        }
        case 2: item = new TDesignBoxItemRectangle(box.get()); break;
        case 3: item = new TDesignBoxItemEllipse(box.get()); break;
        case 4: item = new TDesignBoxItemStar(box.get()); break;
        case 5: item = new TDesignBoxItemLine(box.get()); break;
        case 6: item = new TDesignBoxItemArrow(box.get()); break;
        case 7: item = new TDesignBoxItemPolygon(box.get()); break;
        case 8: {
            auto* t = new TDesignBoxItemText(box.get());
            t->SetText(QStringLiteral("Port %1").arg(i));
            // Auto size is off so that the text keeps the 15 x 10 rectangle given to every item.
            t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
            item = t;
            break;
        }
        default: item = new TDesignBoxItemGrid(box.get()); break;
        }
        box->Items().Add(item, r);
    }
    box->EndUpdateNoRedraw();
    return box;
}

// Turns on the extras of a page in one go. The flag picks two settings together: true gives a dot
// grid drawn on top, false gives dotted lines in both directions that are not on top.
void furnish(TDesignBox& box, bool dots)
{
    auto& g = box.GridOptions();
    g.SetVisible(true);
    g.SetStyle(dots ? TDesignBoxGridStyle::dbgsDots : TDesignBoxGridStyle::dbgsBoth);
    g.SetLineStyle(TPenStyle::psDot);
    g.SetOnTop(dots);
    auto& guides = box.Guides();
    guides.SetVisible(true);
    // Six guides each way, vertical from 30 to 180 and horizontal from 40 to 240, so all fall
    // within the page. The vertical ones alternate between widths 2 and 1.
    for (int i = 1; i <= 6; ++i) {
        guides.AddGuide(TDesignOrientation::doVert, 30.0 * i, TPenStyle::psDash, 0x00C08000, 1 + i % 2);
        guides.AddGuide(TDesignOrientation::doHorz, 40.0 * i, TPenStyle::psSolid, 0x000080C0, 1);
    }
    // A small gradient made in memory, so no picture file is needed. Red runs from 224 to 255 and
    // green from 225 to 240, both within a byte.
    QImage bg(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < bg.height(); ++y)
        for (int x = 0; x < bg.width(); ++x)
            bg.setPixel(x, y, qRgb(224 + x % 32, 240 - y % 16, 255));
    box.CanvasState().BackgroundPicture = bg;
    box.CanvasState().BackgroundPos = TDesignBoxBackgroundPosition::bgStretch;
    box.RulerOptions().SetVisible(true);
}

// Repaints the page into a kept buffer, as a redrawing widget does.
void repaintPage(benchmark::State& state, TDesignBox& box)
{
    // Reads the zoom percentage from the second argument, so each benchmark that calls this must
    // register at least two. The buffer is declared outside the loop: it starts empty, the first
    // pass has to fill it, and later passes hand the same image back in.
    box.SetScalePercent(int(state.range(1)));
    QImage buffer;
    for (auto _ : state) {
        TDesignPaintState ps;
        RenderDesignPage(box, ps, buffer);
        benchmark::DoNotOptimize(buffer.constBits());
    }
    state.SetComplexityN(state.range(0));
    state.counters["items"] = double(state.range(0));
}

// The page is built before the timed loop starts, so only painting is measured.
void BM_PaintPage(benchmark::State& state)
{
    auto box = makePage(int(state.range(0)));
    repaintPage(state, *box);
}

// The third argument chooses the grid: 0 for dotted lines, 1 for dots on top.
void BM_PaintFurnishedPage(benchmark::State& state)
{
    auto box = makePage(int(state.range(0)));
    furnish(*box, state.range(2) != 0);
    repaintPage(state, *box);
}

// The buffers outlive the iterations, which is the difference from BM_FirstRender.
void BM_RenderSurface(benchmark::State& state)
{
    auto box = makePage(int(state.range(0)));
    furnish(*box, false);
    box->SetScalePercent(int(state.range(1)));
    TDesignRenderBuffers buffers;
    for (auto _ : state) {
        TDesignPaintState ps;
        const QImage& img = RenderDesignSurface(*box, ps, buffers);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["items"] = double(state.range(0));
}

// One part of the page layer on an empty page, to see where a redraw goes.
enum Feature { fPlain, fHatch, fSolidGrid, fDottedGrid, fDots, fDotsOnTop, fStretchBg, fCentreBg, fGuides, fSurface };
// Indexed by Feature, so the names must stay in the order of the enum and match it in number.
const char* const kFeatureNames[] = {"plain",     "hatch",      "solid grid", "dotted grid", "dots",
                                     "dots on top", "stretched bg", "centred bg", "guides",     "surface"};

// Sets up one feature on a page of the same size as makePage gives, then times its redraw. A new
// feature needs an enum value, a name, a case here and its number in the registered arguments.
void BM_PageFeature(benchmark::State& state)
{
    TDesignBox box;
    box.SetPageWidthMM(200);
    box.SetPageHeightMM(280);
    auto& g = box.GridOptions();
    const auto f = Feature(state.range(0));
    switch (f) {
    case fPlain: break;
    case fHatch: box.SetPageStyle(TBrushStyle::bsDiagCross); break;
    case fSolidGrid: case fDottedGrid: case fDots: case fDotsOnTop:
        g.SetVisible(true);
        g.SetStyle(f == fDots || f == fDotsOnTop ? TDesignBoxGridStyle::dbgsDots : TDesignBoxGridStyle::dbgsBoth);
        g.SetLineStyle(f == fDottedGrid ? TPenStyle::psDot : TPenStyle::psSolid);
        g.SetSizeMm(f == fDots || f == fDotsOnTop ? 2 : 5);
        g.SetOnTop(f == fDotsOnTop);
        if (f == fDotsOnTop) // one item opens the painter before the grid
            box.Items().Add(new TDesignBoxItemRectangle(&box), TRectF{1, 1, 2, 2});
        break;
    case fStretchBg: case fCentreBg:
        // Borrows the background picture from furnish, then removes the grid and guides so that
        // the picture is what remains on the page. The position is set afterwards because furnish
        // always chooses stretch.
        furnish(box, false);
        g.SetVisible(false);
        box.Guides().Clear();
        box.CanvasState().BackgroundPos = f == fStretchBg ? TDesignBoxBackgroundPosition::bgStretch
                                                          : TDesignBoxBackgroundPosition::bgCentre;
        break;
    case fGuides: case fSurface:
        // Both cases keep the guides and visible rulers and drop the grid and picture. They differ
        // only in the render call below, so comparing them shows what the surface adds to the
        // page.
        furnish(box, false);
        g.SetVisible(false);
        box.CanvasState().BackgroundPicture = QImage();
        break;
    }
    box.SetScalePercent(int(state.range(1)));
    TDesignRenderBuffers buffers;
    for (auto _ : state) {
        TDesignPaintState ps;
        if (f == fSurface)
            RenderDesignSurface(box, ps, buffers);
        else
            RenderDesignPage(box, ps, buffers.Page);
        benchmark::DoNotOptimize(buffers.Page.constBits());
    }
    state.SetLabel(kFeatureNames[f]);
}

// Passes no buffers and takes a new image in each iteration, so the cost of creating it is part of
// the time.
void BM_FirstRender(benchmark::State& state)
{
    auto box = makePage(int(state.range(0)));
    furnish(*box, false);
    box->SetScalePercent(int(state.range(1)));
    for (auto _ : state) {
        TDesignPaintState ps;
        const QImage img = RenderDesignSurface(*box, ps);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["items"] = double(state.range(0));
}

} // namespace

// The two zoom levels are registered apart because a complexity fit covers one registration; mixed
// together, 100 % and 400 % times would spoil the line over the item count.
BENCHMARK(BM_PaintPage)
    ->ArgsProduct({{100, 1000, 5000}, {100}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage)
    ->ArgsProduct({{100, 1000, 5000}, {400}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// The fixed page cost on its own (a complexity fit cannot take N = 0).
BENCHMARK(BM_PaintPage)->ArgsProduct({{0}, {100, 400}})->Unit(benchmark::kMillisecond);
// Sixteen runs: four counts, two zooms and both grids. No fit is asked for, as the counts include
// 0.
BENCHMARK(BM_PaintFurnishedPage)
    ->ArgsProduct({{0, 100, 1000, 5000}, {100, 400}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSurface)
    ->ArgsProduct({{0, 100, 1000, 5000}, {100, 400}})
    ->Unit(benchmark::kMillisecond);
// The first list holds the values of Feature, 0 for fPlain to 9 for fSurface.
BENCHMARK(BM_PageFeature)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {400}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRender)->ArgsProduct({{0, 1000}, {100, 400}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must be set before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
