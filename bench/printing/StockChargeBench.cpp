// Charging one printed page to a tagged box: the check that the box is
// still on the reader, the page's labels charged to the roll and its used
// count written into the three copies on the tag. The reader simulator
// answers every command after 10 ms, as a real reader takes about that;
// the peer is the printer's own time to feed a 50 mm page at 50.8 mm/s
// (984 ms). Target: under a third of it (ratio_to_feed < 0.33).
#include "printing/Material.h"
#include "printing/RFIDDuali.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

namespace {

constexpr double kFeedMs = 50.0 / 50.8 * 1000.0;

template <typename F> F simCall(void* handle, const char* name) { return reinterpret_cast<F>(dlsym(handle, name)); }

void BM_ChargeOnePage(benchmark::State& state)
{
    const QString lib = QStringLiteral(QV_RFIDSIM_FILE);
    void* sim = dlopen(QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1Char('/') + lib).constData(),
                       RTLD_NOW | RTLD_LOCAL);
    if (!sim) {
        state.SkipWithError("reader simulator not beside the benchmark");
        return;
    }
    simCall<void (*)()>(sim, "qvsim_reset")();
    simCall<void (*)(int32_t)>(sim, "qvsim_attach_reader")(100);
    simCall<void (*)(uint32_t)>(sim, "qvsim_insert_card")(0xA1B2C3D4);

    TPrintServices& s = PrintServices();
    s.HasFeature = [](int n) { return n == featRFID; };
    s.ReadString = [lib](const QString&, const QString& name, const QString& def) {
        return name == QLatin1String("RFIDReaderLibrary") ? lib : def;
    };
    s.ShowInfo = [](const QString&, const QString&, const QString&) {};
    s.Dump = [](const QString&, const QString&) {};
    RecreateRFIDUtils();
    InstallRFIDStockHooks();

    auto box = std::make_shared<TRFIDTagData>();
    box->SetOrderCode("QZ-ORD-1701");
    box->SetSoftware("QZ1701");
    box->SetQuantity(1000000);
    box->SetnVertical(2);
    box->SetnHorizontal(2);
    box->Box().PutRollInBox(1000000, 0);
    box->CalcAbsQty(1);
    if (!box->DoWriteData(RFIDReader) || !box->DoReadData(RFIDReader)) {
        state.SkipWithError("the box record could not be written");
        return;
    }
    box->Box().InUse().Add(box->Box().GetRoll(1));
    box->Box().SetJobRolls(1);
    TThermalOptions options;
    options.SetRFIDTag(box);
    simCall<void (*)(int32_t)>(sim, "qvsim_set_reply_delay")(int32_t(state.range(0)));

    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!options.UseRFIDMaterial()) {
            state.SkipWithError("the page was not charged");
            break;
        }
        totalMs += double(t.nsecsElapsed()) / 1e6;
    }
    const double perPage = state.iterations() ? totalMs / double(state.iterations()) : 0.0;
    state.counters["ms_per_page"] = perPage;
    state.counters["feed_ms"] = kFeedMs;
    state.counters["ratio_to_feed"] = perPage / kFeedMs;
    simCall<void (*)(int32_t)>(sim, "qvsim_set_reply_delay")(0);
    FreeRFIDUtils();
    ResetPrintServices();
    dlclose(sim);
}
BENCHMARK(BM_ChargeOnePage)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
