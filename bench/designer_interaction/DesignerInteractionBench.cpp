// A mouse move that drags 20 of the 2,000 items of a full label page in the
// design box widget: the offsets, snapping and alignment guides, the redraw
// of the page and the paint of the viewport, as one frame. The target is
// half a 60 Hz frame: "half_frame_budget" is the measured time over 8.3 ms
// and must stay below 1, as for a drag of one item on the sample sheet of
// 100 labels. "area_moves" is the share of moves that repainted only the
// areas they changed.
#include "bench/DesignerBenchSupport.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr double FrameMs = 1000.0 / 60;

// An A4 sheet of 40 labels (5 across, 8 down), each with 50 items: frame,
// captions, port numbers, a barcode picture, lines and marks.
void fillLabelPage(TDesignBox& box)
{
    box.SetPageWidthMM(210);
    box.SetPageHeightMM(297);
    static const QImage symbol = BenchSymbolPicture();
    box.BeginUpdate();
    for (int label = 0; label < 40; ++label) {
        const float lx = 5.f + float(label % 5) * 40.f, ly = 6.f + float(label / 5) * 36.f;
        for (int k = 0; k < 50; ++k) {
            const float x = lx + float(k % 10) * 3.6f, y = ly + float(k / 10) * 6.5f;
            TDesignBoxBaseItem* item = nullptr;
            switch (k % 10) {
            case 0: {
                auto* pic = new TDesignBoxItemPicture(&box);
                pic->SetGraphic(symbol);
                item = pic;
                break;
            }
            case 1: case 2: case 3: case 4: {
                auto* t = new TDesignBoxItemText(&box);
                t->SetText(QStringLiteral("%1").arg(label * 50 + k));
                t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
                t->Font().SetSize(6);
                item = t;
                break;
            }
            case 5: item = new TDesignBoxItemRectangle(&box); break;
            case 6: item = new TDesignBoxItemLine(&box); break;
            case 7: item = new TDesignBoxItemEllipse(&box); break;
            default: item = new TDesignBoxItemRectangle(&box); break;
            }
            box.Items().Add(item, TRectF{x, y, x + 3.4f, y + 5.f});
        }
    }
    box.EndUpdateNoRedraw();
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Presses on the first of the items (selected alone), then one mouse move
// and repaint per iteration; counter is the time per move over budgetMs.
void dragFrames(benchmark::State& state, TDesignBoxWidget& box, const TDesignBoxItemArray& items, double budgetMs,
                const char* counter)
{
    box.resize(1280, 900);
    box.GridOptions().SetVisible(true);
    box.SetScale(state.range(0) / 100.0);
    box.show();
    QCoreApplication::processEvents();
    box.Items().SelectItems(items, true);
    box.Redraw(false);
    QWidget* surface = box.viewport();
    const TRect r = items.front()->RectPixels();
    const TPoint off = box.PageOffset();
    const QPoint start(r.Left + r.Width() / 2 + off.x, r.Top + r.Height() / 2 + off.y);
    QTest::mousePress(surface, Qt::LeftButton, {}, start);
    if (!box.Dragging()) {
        state.SkipWithError("the press did not start a drag");
        return;
    }
    int step = 0;
    const int32_t areaRedraws = box.AreaRedraws(), renders = box.SurfaceRenders();
    PaintCounter paints;
    surface->installEventFilter(&paints);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++step;
        QTest::mouseEvent(QTest::MouseMove, surface, Qt::NoButton, {}, start + QPoint(1 + step % 200, (step * 3) % 150));
        // The frame the move asked for: the paint of what it marked dirty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (items.back()->DrawOffset() == TPoint{})
        state.SkipWithError("the selection did not move");
    QTest::mouseRelease(surface, Qt::LeftButton, {}, start);
    state.counters["items"] = double(box.Items().Count());
    state.counters["dragged"] = double(items.size());
    // Moves that repainted only the areas they changed, of all moves.
    state.counters["area_moves"] = double(box.AreaRedraws() - areaRedraws) / double(state.iterations());
    state.counters["renders"] = double(box.SurfaceRenders() - renders) / double(state.iterations());
    surface->removeEventFilter(&paints);
    if (paints.paints < int(state.iterations()))
        state.SkipWithError("a move was not painted");
    state.counters[counter] = ms / double(state.iterations()) / budgetMs;
}

void BM_DragTwentyOfTwoThousandItems(benchmark::State& state)
{
    TDesignBoxWidget box;
    fillLabelPage(box);
    // Twenty items of the first label.
    TDesignBoxItemArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(box.Items().Items(i));
    dragFrames(state, box, twenty, FrameMs / 2, "half_frame_budget");
}

// The sample sheet of 100 labels (5 across, 20 down, 38 x 13 mm), each a
// frame, a text of its number and a symbol picture; one text is dragged.
// The target is half a 60 Hz frame: "half_frame_budget" must stay below 1.
void fillHundredLabels(TDesignBox& box)
{
    box.SetPageWidthMM(210);
    box.SetPageHeightMM(297);
    static const QImage symbol = BenchSymbolPicture();
    box.BeginUpdate();
    for (int label = 0; label < 100; ++label) {
        const float lx = 6.f + float(label % 5) * 40.f, ly = 3.5f + float(label / 5) * 14.5f;
        box.Items().Add(new TDesignBoxItemRectangle(&box), TRectF{lx, ly, lx + 38.f, ly + 13.f});
        auto* t = new TDesignBoxItemText(&box);
        t->SetText(QString::number(label + 1));
        t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        t->Font().SetSize(8);
        box.Items().Add(t, TRectF{lx + 1.f, ly + 0.5f, lx + 21.f, ly + 4.5f});
        auto* pic = new TDesignBoxItemPicture(&box);
        pic->SetGraphic(symbol);
        box.Items().Add(pic, TRectF{lx + 1.f, ly + 5.f, lx + 37.f, ly + 12.5f});
    }
    box.EndUpdateNoRedraw();
}

void BM_DragOneOnHundredLabels(benchmark::State& state)
{
    TDesignBoxWidget box;
    fillHundredLabels(box);
    dragFrames(state, box, {box.Items().Items(1)}, FrameMs / 2, "half_frame_budget");
}

} // namespace

BENCHMARK(BM_DragOneOnHundredLabels)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DragTwentyOfTwoThousandItems)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    SetScreenPixelsPerInch(96);
    registerDesignerClasses();
    registerDesignerDrawingClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
