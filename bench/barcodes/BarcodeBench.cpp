// Code 128 and EAN-13: our encode + render against libzint's encode +
// raster buffer, on the same data and the same bitmap size, each side
// allocating its bitmap per symbol. Each pair of
// benchmarks reports items per second; the ours/zint ratio of the medians is
// printed at the end (above 1: ours is faster). The runs are interleaved
// repetitions by default, so that the load of a shared machine falls on both
// sides alike.
//
// Both sides do the same work: with text, zint draws its human-readable line
// (show_hrt) and ours its caption; bars only, neither draws text. Our EAN
// painter always prints its digits, so EAN-13 is compared with zint's text on.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "platform/gdi/Canvas.h"

namespace {

const char* const kCode128Data[] = {"CABLE-0042-RACK-B", "1234567890123456", "A1234567", "Patch 7/12"};
const char* const kEanData[] = {"5901234123457", "4006381333931", "9780201379624", "0012345678905"};

struct Size {
    int w = 0, h = 0;
};

// Output size of zint's raster for the data, used for both sides.
Size zintSize(int symbology, const char* data, bool text) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = symbology;
    s->show_hrt = text ? 1 : 0;
    s->scale = 1.5f; // 3 pixels per module
    ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(data), int(strlen(data)), 0);
    Size out{s->bitmap_width, s->bitmap_height};
    ZBarcode_Delete(s);
    return out;
}

void runZint(benchmark::State& state, int symbology, const char* const* data, int n, bool text) {
    size_t i = 0;
    for (auto _ : state) {
        const char* d = data[i++ % n];
        zint_symbol* s = ZBarcode_Create();
        s->symbology = symbology;
        s->show_hrt = text ? 1 : 0;
        s->scale = 1.5f;
        const int rc = ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(d), int(strlen(d)), 0);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(s->bitmap);
        ZBarcode_Delete(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void runOurs(benchmark::State& state, bcFontType type, int symbology, const char* const* data, int n, bool text) {
    registerBarcodeClasses();
    std::vector<Size> sizes;
    for (int k = 0; k < n; ++k)
        sizes.push_back(zintSize(symbology, data[k], text));
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % n;
        auto bc = TBarcode::CreateTyped(type);
        bc->SetIndentPercent(0);
        bc->SetTextBelow(text);
        // A bitmap of its own per symbol, as zint allocates its raster per
        // symbol; Render fills the whole rectangle itself.
        QImage img(sizes[k].w, sizes[k].h, QImage::Format_RGB32);
        plat::Canvas canvas(&img);
        bc->Render(QString::fromLatin1(data[k]), canvas, {0, 0, sizes[k].w, sizes[k].h});
        canvas.End();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Code128_Ours(benchmark::State& s) { runOurs(s, bcCode128, BARCODE_CODE128, kCode128Data, 4, false); }
void BM_Code128_Zint(benchmark::State& s) { runZint(s, BARCODE_CODE128, kCode128Data, 4, false); }
void BM_Code128Text_Ours(benchmark::State& s) { runOurs(s, bcCode128, BARCODE_CODE128, kCode128Data, 4, true); }
void BM_Code128Text_Zint(benchmark::State& s) { runZint(s, BARCODE_CODE128, kCode128Data, 4, true); }
void BM_EAN13_Ours(benchmark::State& s) { runOurs(s, bcCodeEAN13, BARCODE_EANX, kEanData, 4, true); }
void BM_EAN13_Zint(benchmark::State& s) { runZint(s, BARCODE_EANX, kEanData, 4, true); }

void BM_Code128_EncodeOnly_Ours(benchmark::State& state) {
    registerBarcodeClasses();
    TBarCode128 bc;
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bc.PrepText(QString::fromLatin1(kCode128Data[i++ % 4]), true, QString()));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_Code128_Ours);
BENCHMARK(BM_Code128_Zint);
BENCHMARK(BM_Code128Text_Ours);
BENCHMARK(BM_Code128Text_Zint);
BENCHMARK(BM_EAN13_Ours);
BENCHMARK(BM_EAN13_Zint);
BENCHMARK(BM_Code128_EncodeOnly_Ours);

// Collects items/s to print the ratios after the run: the median of the
// repetitions where there are several, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it == r.counters.end()) continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") median[name] = it->second.value;
            } else {
                single[name] = it->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto rateOf = [&](const std::string& n) {
            if (median.count(n)) return median[n];
            return single.count(n) ? single[n] : 0.0;
        };
        std::printf("\nThroughput ratio ours/zint (above 1: ours is faster)%s\n",
                    median.empty() ? "" : ", medians of the repetitions");
        auto ratio = [&](const char* ours, const char* zint, const char* label, const char* target) {
            const double o = rateOf(ours), z = rateOf(zint);
            if (o > 0 && z > 0)
                std::printf("  %-22s %.2f  (target %s; ours %.1fk/s, zint %.1fk/s)\n", label, o / z, target, o / 1000,
                            z / 1000);
        };
        ratio("BM_Code128_Ours", "BM_Code128_Zint", "Code 128 (bars only)", "above 1");
        ratio("BM_Code128Text_Ours", "BM_Code128Text_Zint", "Code 128 (with text)", "at least 1.2");
        ratio("BM_EAN13_Ours", "BM_EAN13_Zint", "EAN-13", "at least 1");
    }
    std::map<std::string, double> median, single;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    return RunInterleavedBenchmarks(argc, argv, reporter, 9, "0.2");
}
