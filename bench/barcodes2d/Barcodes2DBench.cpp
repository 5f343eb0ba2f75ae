// Encoding time of QR Code and Data Matrix symbols: ours against
// libqrencode, libdmtx and libzint on the same data in the same run.
// Arguments of each benchmark: data length 20, 200 or 1500 characters.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <dmtx.h>
#include <qrencode.h>
#include <zint.h>

#include "barcodes/QRCodeEncoder.h"
#include "barcodes/classECC200DataMatrix.h"

namespace {

// Label-like text: upper and lower case, digits, punctuation.
QByteArray sample(int n)
{
    static const char unit[] = "Patch panel A-12 port 07, cable CAT6 blue; ";
    QByteArray s;
    while (s.size() < n)
        s.append(unit);
    return s.left(n);
}

void BM_QR_Ours(benchmark::State& state)
{
    const QString data = QString::fromLatin1(sample(int(state.range(0))));
    for (auto _ : state) {
        TQRCodeSymbol s;
        s.SetData(data);
        benchmark::DoNotOptimize(s.Rows());
    }
}

void BM_QR_Libqrencode(benchmark::State& state)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        QRcode* q = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_L);
        benchmark::DoNotOptimize(q->width);
        QRcode_free(q);
    }
}

void BM_QR_Zint(benchmark::State& state)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_QRCODE;
        z->option_1 = 1; // level L
        z->input_mode = DATA_MODE;
        ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
        benchmark::DoNotOptimize(z->rows);
        ZBarcode_Delete(z);
    }
}

void BM_DM_Ours(benchmark::State& state)
{
    const QString data = QString::fromLatin1(sample(int(state.range(0))));
    for (auto _ : state) {
        TEcc200DataMatrix dm;
        TEcc200ByteArray stream;
        benchmark::DoNotOptimize(
            dm.Calculate(data, ecc200_autosize, shape_auto, encAuto, stream, dmStandard, QString()).size());
    }
}

void BM_DM_Libdmtx(benchmark::State& state)
{
    QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        DmtxEncode* enc = dmtxEncodeCreate();
        dmtxEncodeSetProp(enc, DmtxPropModuleSize, 1);
        dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
        dmtxEncodeSetProp(enc, DmtxPropScheme, DmtxSchemeAutoBest);
        dmtxEncodeDataMatrix(enc, int(data.size()), reinterpret_cast<unsigned char*>(data.data()));
        benchmark::DoNotOptimize(enc->region.symbolRows);
        dmtxEncodeDestroy(&enc);
    }
}

void BM_DM_Zint(benchmark::State& state)
{
    const QByteArray data = sample(int(state.range(0)));
    for (auto _ : state) {
        zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_DATAMATRIX;
        z->input_mode = DATA_MODE;
        ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
        benchmark::DoNotOptimize(z->rows);
        ZBarcode_Delete(z);
    }
}

} // namespace

BENCHMARK(BM_QR_Ours)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_QR_Libqrencode)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_QR_Zint)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Ours)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Libdmtx)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(BM_DM_Zint)->Arg(20)->Arg(200)->Arg(1500);

BENCHMARK_MAIN();
