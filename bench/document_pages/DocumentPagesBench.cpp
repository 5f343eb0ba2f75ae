// Pages of a 1000-label sample job: qv-job rendering the job to PDF (process
// start included) against glabels-3-batch merging the same sheet (A4, 5 x 20
// labels, a text and a Code 128 object) from a 1000-row CSV; and one 300 dpi
// page of 100 labels against the thermal printer's speed (50.8 mm/s: a page
// must draw over 20 times faster than the printer feeds it).
#include "bench/BenchMain.h"
#include "document/JobSet.h"
#include "tools/qv-job/JobTool.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

constexpr int kLabels = 1000;

struct Fixture {
    QTemporaryDir dir;
    QString job, csv, glabels;
    TJobSet set{nullptr};

    Fixture()
    {
        job = dir.filePath(QStringLiteral("sample.qzj"));
        jobtool::MakeSampleJob(set, kLabels, false);
        set.SaveTofile(job);
        csv = dir.filePath(QStringLiteral("data.csv"));
        QFile c(csv);
        c.open(QIODevice::WriteOnly);
        c.write("value\n");
        for (int v = 1; v <= kLabels; ++v)
            c.write(QByteArray::number(v) + '\n');
        c.close();
        glabels = dir.filePath(QStringLiteral("sample.glabels"));
        QFile g(glabels);
        g.open(QIODevice::WriteOnly);
        // The sample's sheet and label objects in glabels' own document. Each
        // object needs its affine matrix: glabels reads missing a0..a5 as zero
        // and then draws nothing.
        g.write(QStringLiteral(R"(<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="QV" part="Sample" size="A4" description="5 x 20">
    <Meta category="label"/>
    <Label-rectangle id="0" width="38mm" height="13mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Markup-margin size="0mm"/>
      <Layout nx="5" ny="20" x0="6mm" y0="3.5mm" dx="40mm" dy="14.5mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text a0="1" a1="0" a2="0" a3="1" a4="0" a5="0" x="1mm" y="0.5mm" w="20mm" h="4mm" justify="Left" valign="Top" auto_shrink="False">
      <Span color="0x000000ff" font_family="Liberation Sans" font_size="8" font_weight="normal" font_italic="False" line_spacing="1"><Field name="value"/></Span>
    </Object-text>
    <Object-barcode a0="1" a1="0" a2="0" a3="1" a4="0" a5="0" x="1mm" y="5mm" w="36mm" h="7.5mm" backend="gnu-barcode" style="Code128" text="False" checksum="True" color="0x000000ff" field="value"/>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="%1"/>
</Glabels-document>
)")
                    .arg(csv)
                    .toUtf8());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool runOnce(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Pages in a PDF whose page objects are not compressed (cairo and QPdfWriter).
int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

void BM_Pdf_QvJob(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath(QStringLiteral("qv.pdf"));
    for (auto _ : state)
        if (!runOnce(QStringLiteral(QV_BIN_DIR "/qv-job"),
                     {QStringLiteral("render"), f.job, QStringLiteral("--page"), QStringLiteral("all"),
                      QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("--out"), out})) {
            state.SkipWithError("qv-job render failed");
            return;
        }
    state.counters["pdf_bytes"] = double(QFileInfo(out).size());
}

void BM_Pdf_Glabels(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString batch = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
    if (batch.isEmpty()) {
        state.SkipWithError("glabels-3-batch is not installed (scripts/deps/bench.txt)");
        return;
    }
    const QString out = f.dir.filePath(QStringLiteral("glabels.pdf"));
    for (auto _ : state)
        if (!runOnce(batch, {QStringLiteral("-o"), out, QStringLiteral("-i"), f.csv, f.glabels})) {
            state.SkipWithError("glabels-3-batch failed");
            return;
        }
    // A blank or one-page output would make the comparison meaningless.
    const int pages = pdfPages(out);
    if (pages != kLabels / 100) {
        state.SkipWithError(("glabels-3-batch wrote " + std::to_string(pages) + " pages").c_str());
        return;
    }
    state.counters["pdf_bytes"] = double(QFileInfo(out).size());
    state.counters["pages"] = pages;
}

void BM_Page300dpi_QvJob(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(jobtool::RenderPage(f.set, 0, 300));
}

void BM_AllPages300dpi_QvJob(benchmark::State& state)
{
    Fixture& f = fixture();
    const int pages = jobtool::PageCount(f.set);
    for (auto _ : state)
        for (int p = 0; p < pages; ++p)
            benchmark::DoNotOptimize(jobtool::RenderPage(f.set, p, 300));
    state.counters["pages"] = pages;
}

BENCHMARK(BM_Pdf_QvJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pdf_Glabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Page300dpi_QvJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPages300dpi_QvJob)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            const double ms = r.GetAdjustedRealTime(); // in the run's unit, milliseconds here
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[name] = ms;
            else if (r.run_type != Run::RT_Aggregate && !median.count(name))
                single[name] = ms;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto time = [&](const std::string& n) { return median.count(n) ? median[n] : single.count(n) ? single[n] : 0.0; };
        const double ours = time("BM_Pdf_QvJob"), peer = time("BM_Pdf_Glabels");
        if (ours > 0 && peer > 0)
            std::printf("\n1000 labels to PDF: glabels-3-batch / qv-job %.2f (target at least 1.0): qv-job %.0f ms, "
                        "glabels %.0f ms\n",
                        peer / ours, ours, peer);
        const double page = time("BM_Page300dpi_QvJob");
        // An A4 page (297 mm) feeds through the thermal printer in 297 / 50.8 s.
        if (page > 0)
            std::printf("300 dpi page of 100 labels: %.0f ms, %.1f x faster than the printer's 50.8 mm/s "
                        "(target over 20, under 290 ms)\n",
                        page, 297.0 / 50.8 * 1000.0 / page);
    }
    std::map<std::string, double> median, single;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    return RunInterleavedBenchmarks(argc, argv, reporter, 3, "0.5");
}
