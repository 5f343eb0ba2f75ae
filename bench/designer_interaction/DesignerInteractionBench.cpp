// A mouse move that drags 20 of the 2,000 items of a full label page in the
// design box widget: the offsets, snapping and alignment guides, the redraw
// of the page and the paint of the viewport, as one frame. The target is a
// 60 Hz frame: "frame_budget" is the measured time over 16.7 ms and must
// stay below 1.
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

void BM_DragTwentyOfTwoThousandItems(benchmark::State& state)
{
    TDesignBoxWidget box;
    box.resize(1280, 900);
    box.GridOptions().SetVisible(true);
    fillLabelPage(box);
    box.SetScale(state.range(0) / 100.0);
    box.show();
    QCoreApplication::processEvents();
    // Twenty items of the first label.
    TDesignBoxItemArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(box.Items().Items(i));
    box.Items().SelectItems(twenty, true);
    box.Redraw(false);
    QWidget* surface = box.viewport();
    const TRect r = twenty.front()->RectPixels();
    const TPoint off = box.PageOffset();
    const QPoint start(r.Left + r.Width() / 2 + off.x, r.Top + r.Height() / 2 + off.y);
    QTest::mousePress(surface, Qt::LeftButton, {}, start);
    if (!box.Dragging()) {
        state.SkipWithError("the press did not start a drag");
        return;
    }
    int step = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++step;
        QTest::mouseEvent(QTest::MouseMove, surface, Qt::NoButton, {}, start + QPoint(1 + step % 200, (step * 3) % 150));
        surface->repaint();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (twenty.back()->DrawOffset() == TPoint{})
        state.SkipWithError("the selection did not move");
    QTest::mouseRelease(surface, Qt::LeftButton, {}, start);
    state.counters["items"] = double(box.Items().Count());
    state.counters["dragged"] = double(twenty.size());
    state.counters["frame_budget"] = ms / double(state.iterations()) / FrameMs;
}

} // namespace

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
