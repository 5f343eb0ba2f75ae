// QR Code and Data Matrix: ours against libqrencode, libdmtx and libzint on
// the same data in the same run, each pair doing the same work.
// - Encoding alone: our symbol matrices against libqrencode's and zint's
//   encoders (ZBarcode_Encode, no raster) and libdmtx at one pixel per module
//   without margin (libdmtx always renders; this is the least it draws).
// - Encode and render into a freshly allocated 4-pixel-per-module bitmap:
//   our barcode object on a canvas against zint's raster buffer
//   (ZBarcode_Encode_and_Buffer) and libdmtx at module size 4.
// Arguments: data length 20, 200 or 1500 characters. The runs are
// interleaved repetitions; the ratios of the medians are printed at the end
// (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dmtx.h>
#include <qrencode.h>
#include <zint.h>

#include "bench/BenchMain.h"
#include "barcodes/BarCodes.h"
#include "barcodes/BarData2D.h"
#include "barcodes/QRCodeEncoder.h"
#include "barcodes/classECC200DataMatrix.h"
#include "platform/gdi/Canvas.h"

namespace {

constexpr int kModule = 4; // pixels per module of the rendered symbols

// Label-like text: upper and lower case, digits, punctuation.
QByteArray sample(int n)
{
    static const char unit[] = "Patch panel A-12 port 07, cable CAT6 blue; ";
    QByteArray s;
    while (s.size() < n)
        s.append(unit);
    return s.left(n);
}

zint_symbol* zintSymbol(int symbology)
{
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->input_mode = DATA_MODE;
    if (symbology == BARCODE_QRCODE)
        z->option_1 = 1; // level L
    z->scale = kModule / 2.0f; // zint's scale 1 is 2 pixels per module
    z->whitespace_width = 0;
    return z;
}

// ---- encoding alone ----

void BM_QR_Encode_Ours(benchmark::State& state)
{
    const QString data = QString::fromLatin1(sample(int(state.range(0))));
    for (auto _ : state) {
        TQRCodeSymbol s;
        s.SetErrorCorrectionOrdinal(ecoL);
        s.SetData(data);
        benchmark::DoNotOptimize(s.Rows());
    }
}

void BM_QR_Encode_Libqrencode(benchmark::State& state)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        QRcode* q = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_L);
        benchmark::DoNotOptimize(q->width);
        QRcode_free(q);
    }
}

void BM_QR_Encode_Zint(benchmark::State& state)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        zint_symbol* z = zintSymbol(BARCODE_QRCODE);
        ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
        benchmark::DoNotOptimize(z->rows);
        ZBarcode_Delete(z);
    }
}

void BM_DM_Encode_Ours(benchmark::State& state)
{
    const QString data = QString::fromLatin1(sample(int(state.range(0))));
    for (auto _ : state) {
        TEcc200DataMatrix dm;
        TEcc200ByteArray stream;
        benchmark::DoNotOptimize(
            dm.Calculate(data, ecc200_autosize, shape_auto, encAuto, stream, dmStandard, QString()).size());
    }
}

void dmtxRun(benchmark::State& state, int moduleSize)
{
    QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        DmtxEncode* enc = dmtxEncodeCreate();
        dmtxEncodeSetProp(enc, DmtxPropModuleSize, moduleSize);
        dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
        dmtxEncodeSetProp(enc, DmtxPropScheme, DmtxSchemeAscii);
        dmtxEncodeDataMatrix(enc, int(data.size()), reinterpret_cast<unsigned char*>(data.data()));
        benchmark::DoNotOptimize(enc->region.symbolRows);
        benchmark::DoNotOptimize(enc->image);
        dmtxEncodeDestroy(&enc);
    }
}

void BM_DM_Encode_Libdmtx(benchmark::State& state) { dmtxRun(state, 1); }

void BM_DM_Encode_Zint(benchmark::State& state)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        zint_symbol* z = zintSymbol(BARCODE_DATAMATRIX);
        ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
        benchmark::DoNotOptimize(z->rows);
        ZBarcode_Delete(z);
    }
}

// ---- encode and render ----

// zint's raster size for the data: our bitmap gets the same.
QSize zintRasterSize(int symbology, const QByteArray& data)
{
    zint_symbol* z = zintSymbol(symbology);
    ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    const QSize size(z->bitmap_width, z->bitmap_height);
    ZBarcode_Delete(z);
    return size;
}

void oursRender(benchmark::State& state, bcFontType type, int symbology)
{
    registerBarcodeClasses();
    const QByteArray bytes = sample(int(state.range(0)));
    const QString data = QString::fromLatin1(bytes);
    const QSize size = zintRasterSize(symbology, bytes);
    for (auto _ : state) {
        auto bc = TBarcode::CreateTyped(type);
        if (auto* qr = dynamic_cast<TBarCode2D*>(bc.get()))
            qr->SetErrorCorrectionLevel(ecoL);
        QImage img(size, QImage::Format_RGB32); // allocated per symbol, as zint's raster is
        plat::Canvas canvas(&img);
        bc->Render(data, canvas, {0, 0, size.width(), size.height()});
        canvas.End();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void zintRender(benchmark::State& state, int symbology)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        zint_symbol* z = zintSymbol(symbology);
        ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
        benchmark::DoNotOptimize(z->bitmap);
        ZBarcode_Delete(z);
    }
}

void BM_QR_Render_Ours(benchmark::State& state) { oursRender(state, bcCode2D, BARCODE_QRCODE); }
void BM_QR_Render_Zint(benchmark::State& state) { zintRender(state, BARCODE_QRCODE); }
void BM_DM_Render_Ours(benchmark::State& state) { oursRender(state, bcDataMatrix, BARCODE_DATAMATRIX); }
void BM_DM_Render_Libdmtx(benchmark::State& state) { dmtxRun(state, kModule); }
void BM_DM_Render_Zint(benchmark::State& state) { zintRender(state, BARCODE_DATAMATRIX); }

// Real time per iteration by benchmark and argument, from the medians of the
// repetitions (or the single run), to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const double t = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    median[name] = t;
            } else {
                single[name] = t;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto timeOf = [&](const std::string& n) {
            if (median.count(n))
                return median[n];
            return single.count(n) ? single[n] : 0.0;
        };
        std::printf("\nSpeed ratio ours/peer (peer time / our time; above 1: ours is faster)\n");
        const struct { const char* label; const char* ours; const char* peer; const char* target; } pairs[] = {
            {"QR encode vs libqrencode", "BM_QR_Encode_Ours", "BM_QR_Encode_Libqrencode", "above 1"},
            {"QR encode vs zint", "BM_QR_Encode_Ours", "BM_QR_Encode_Zint", "above 1"},
            {"QR render vs zint", "BM_QR_Render_Ours", "BM_QR_Render_Zint", "at least 3"},
            {"DM encode vs libdmtx", "BM_DM_Encode_Ours", "BM_DM_Encode_Libdmtx", "shown only"},
            {"DM encode vs zint", "BM_DM_Encode_Ours", "BM_DM_Encode_Zint", "shown only"},
            {"DM render vs libdmtx", "BM_DM_Render_Ours", "BM_DM_Render_Libdmtx", "above 1"},
            {"DM render vs zint", "BM_DM_Render_Ours", "BM_DM_Render_Zint", "at least 1.5"},
        };
        for (const auto& p : pairs)
            for (const char* arg : {"20", "200", "1500"}) {
                const double o = timeOf(std::string(p.ours) + "/" + arg), z = timeOf(std::string(p.peer) + "/" + arg);
                if (o > 0 && z > 0)
                    std::printf("  %-26s %5s chars  %6.2f  (target %s)\n", p.label, arg, z / o, p.target);
            }
    }
    std::map<std::string, double> median, single;
};

} // namespace

BENCHMARK(BM_QR_Encode_Ours)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_QR_Encode_Libqrencode)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_QR_Encode_Zint)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_QR_Render_Ours)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_QR_Render_Zint)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Encode_Ours)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Encode_Libdmtx)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Encode_Zint)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Render_Ours)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Render_Libdmtx)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Render_Zint)->Arg(20)->Arg(200)->Arg(1500);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.1");
}
