// The print command on a page printer: a 20-page A4 job of 100 labels a
// page (texts, Code 128, every tenth label a QR code and a Data Matrix) at
// 600 dpi into a PDF, against an office printer of 40 pages a minute
// (1.5 s a page). "x_office" is the office printer's time over ours
// (target: at least 1.5); "rss_growth_mb" is how much the resident memory
// grew from the end of page 5 to the end of page 20 (target: flat, a few
// megabytes at most).
#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "printing/PrinterSetup.h"
#include "shell/Main.h"
#include "shell/MainPrint.h"
#include "shell/Startup.h"
#include "tools/qv-job/JobTool.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kPages = 20;
constexpr double kOfficeSecondsPerPage = 1.5;
QString g_dir;

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024 * 1024) : 0;
}

void BM_PagePrinterAgainstOffice(benchmark::State& state)
{
    const QString jobFile = g_dir + QStringLiteral("/bench.qzj");
    {
        TJobSet job(nullptr);
        jobtool::MakeSampleJob(job, kPages * 100, false);
        job.SaveTofile(jobFile);
        SetCurrentJob(nullptr);
    }
    auto main = std::make_unique<TformMain>();
    main->QuitOnClose = false;
    ProcessCommandLine({jobFile});
    main->FileOpenMessage();
    double rssAfter5 = 0, rssAfter20 = 0;
    int pages = 0;
    PrintCommandHooks().PrintDialog = [](QPrinter& p, TPrintDialogValues&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(g_dir + QStringLiteral("/bench.pdf"));
        p.setResolution(600);
        return true;
    };
    PrintCommandHooks().ShowBitmap = [&](const QImage&, const QString&) {
        ++pages;
        if (pages == 5)
            rssAfter5 = residentMb();
        if (pages == kPages)
            rssAfter20 = residentMb();
    };
    SetFeatures(TFeatureSet{swBitmapPreview}, fmAdd);
    double seconds = 0;
    for (auto _ : state) {
        pages = 0;
        const auto t0 = std::chrono::steady_clock::now();
        main->actFilePrintExecute(TPrintSender::Main);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = seconds / std::max(1, pages);
    state.counters["x_office"] = kOfficeSecondsPerPage * std::max(1, pages) / seconds;
    state.counters["rss_growth_mb"] = rssAfter20 - rssAfter5;
    PrintCommandHooks() = {};
    main.reset();
}
BENCHMARK(BM_PagePrinterAgainstOffice)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_dir = dir.path();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    qputenv("QV_REGISTRY_DIR", (dir.path() + QStringLiteral("/registry/")).toLocal8Bit());
    qputenv("QV_USER_DIR", (dir.path() + QStringLiteral("/user/")).toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (dir.path() + QStringLiteral("/shared/")).toLocal8Bit());
    qputenv("QV_DATA_DIR", (dir.path() + QStringLiteral("/data/")).toLocal8Bit());
    QApplication app(argc, argv);
    InitDefaultFont();
    RegisterProgramClasses();
    jobtool::InitJobTool();
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
