// A 104 mm x 1 m strip at 300 dpi from page image to the bytes of the job.
// The printer itself prints 50.8 mm/s, so one metre takes it 19685 ms; the
// counters report milliseconds per metre and how many times faster than
// the printer that is (the target is more than 20).
#include "platform/spooler/CaptureSpooler.h"
#include "printing/CitizenPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/PrinterSetup.h"
#include "printing/options/ThermalOptions.h"
#include "printing/ThermalPrinter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr double kPrinterMsPerMetre = 1000.0 / 50.8 * 1000.0;

QImage strip()
{
    const int w = TThermalOptions::muToPrnPix(104000, 300);
    const int h = TThermalOptions::muToPrnPix(1000000, 300);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    for (int y = 0; y < h; y += 200) {
        p.drawRect(20, y + 20, w - 40, 160);
        p.drawLine(20, y + 20, w - 20, y + 180);
    }
    return img;
}

// The job model's drawing of the page, here a copy of a finished picture.
void drawPage(ThermalPrinter& p, const plat::Bitmap& image) { p.Image().Canvas().Draw(0, 0, image); }

void setUp(std::shared_ptr<plat::CaptureSpooler>& spooler)
{
    static int64_t clock = 0;
    PrintServices().TickCount = [] { return clock; };
    PrintServices().ProcessMessages = [](int ms) { clock += ms; };
    PrintServices().ShowInfo = [](const QString&, const QString&, const QString&) {};
    spooler = std::make_shared<plat::CaptureSpooler>();
    plat::setDefaultSpooler(spooler);
}

void report(benchmark::State& state, double totalMs)
{
    const double perMetre = state.iterations() ? totalMs / double(state.iterations()) : 0.0;
    state.counters["ms_per_metre"] = perMetre;
    state.counters["times_printer_speed"] = perMetre > 0 ? kPrinterMsPerMetre / perMetre : 0.0;
}

// The whole strip as one printer page.
void BM_StripToJobBytes(benchmark::State& state)
{
    std::shared_ptr<plat::CaptureSpooler> spooler;
    setUp(spooler);
    plat::Bitmap page;
    page.Assign(strip());
    TThermalOptions o;
    o.SetRollBack(false);
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        spooler->clear();
        auto p = ThermalPrinter::CreatePrinter(o, true, false);
        p->SetSize(page.Height(), page.Width());
        p->BeginDoc();
        drawPage(*p, page);
        p->Render();
        p->EndDoc();
        benchmark::DoNotOptimize(spooler->documents().last().writes.last().size());
        totalMs += double(t.nsecsElapsed()) / 1e6;
    }
    report(state, totalMs);
}

// The strip cut by the pager into 100 mm printer pages with anti-smear.
void BM_StripPagedToJobBytes(benchmark::State& state)
{
    std::shared_ptr<plat::CaptureSpooler> spooler;
    setUp(spooler);
    const QImage page = strip();
    TThermalOptions o;
    o.SetRollBack(false);
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        spooler->clear();
        TBitmapPager pager(page, TThermalOptions::muToPrnPix(100000, 300));
        pager.setSliceHorizontally(true);
        auto p = ThermalPrinter::CreatePrinter(o, true, false);
        p->BeginDoc();
        for (int i = 0; i < pager.pageCount(); ++i) {
            pager.getPage(i, 0, p->Image(), 37);
            p->Render();
        }
        p->EndDoc();
        benchmark::DoNotOptimize(spooler->documents().last().writes.size());
        totalMs += double(t.nsecsElapsed()) / 1e6;
    }
    report(state, totalMs);
}

// The same strip with the driver and its page bitmap already in place: the
// cost of each further metre of a run (the first-touch cost of a fresh
// 57 MB page bitmap, which the run above pays once, depends on the host).
void BM_StripRenderInPlace(benchmark::State& state)
{
    std::shared_ptr<plat::CaptureSpooler> spooler;
    setUp(spooler);
    plat::Bitmap page;
    page.Assign(strip());
    TThermalOptions o;
    o.SetRollBack(false);
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    p->SetSize(page.Height(), page.Width());
    p->BeginDoc();
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        drawPage(*p, page);
        p->Render();
        benchmark::DoNotOptimize(spooler->documents().last().writes.last().size());
        totalMs += double(t.nsecsElapsed()) / 1e6;
    }
    p->EndDoc();
    report(state, totalMs);
}

BENCHMARK(BM_StripToJobBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripRenderInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripPagedToJobBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("printer_ms_per_metre", std::to_string(kPrinterMsPerMetre));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
