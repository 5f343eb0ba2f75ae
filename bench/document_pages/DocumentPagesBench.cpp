// Labels to PDF: qv-job rendering the sample job (A4, 5 x 20 labels: a text
// and a Code 128 of each label's value; in the second variant every tenth
// label also a QR code and a Data Matrix) against glabels-3-batch merging the
// same sheet from a CSV file, at 1, 100, 1,000 and 10,000 labels, each run a
// process of its own. One label shows start-up; 10,000 minus 1,000 labels the
// cost per label, and qv-job alone at 100,000 labels whether that cost stays
// flat (100,000 minus 10,000 labels against 10,000 minus 1,000). The PDF
// sizes are kept as counters. Then one 300 dpi page of
// 100 labels against the thermal printer's speed (50.8 mm/s: a page must draw
// over 20 times faster than the printer feeds it).
#include "bench/BenchMain.h"
#include "document/JobSet.h"
#include "tools/qv-job/JobTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kPageLabels = 1000; // the job of the page benchmarks
const int kCounts[] = {1, 100, 1000, 10000};

// glabels' document of the sample's sheet: one set of objects for every
// label, so the plain labels' text and Code 128 read the column "plain" and
// the tenth labels' objects (at the sample's places) the column "tenth";
// glabels draws nothing for an empty field. Each object needs its affine
// matrix: glabels reads missing a0..a5 as zero and then draws nothing.
QByteArray glabelsDocument(const QString& csv, bool twoD)
{
    const char* const object = R"(    <Object-%1 a0="1" a1="0" a2="0" a3="1" a4="0" a5="0" x="%2mm" y="%3mm" w="%4mm" h="%5mm" %6
)";
    auto text = [&](const char* x, const char* w, const char* field) {
        return QString::fromLatin1(object)
            .arg(QStringLiteral("text"), QLatin1String(x), QStringLiteral("0.5"), QLatin1String(w), QStringLiteral("4"),
                 QStringLiteral(R"(justify="Left" valign="Top" auto_shrink="False">
      <Span color="0x000000ff" font_family="Liberation Sans" font_size="8" font_weight="normal" font_italic="False" line_spacing="1"><Field name="%1"/></Span>
    </Object-text>)")
                     .arg(QLatin1String(field)));
    };
    auto barcode = [&](const char* x, const char* y, const char* w, const char* h, const char* backend,
                       const char* style, const char* field) {
        return QString::fromLatin1(object).arg(
            QStringLiteral("barcode"), QLatin1String(x), QLatin1String(y), QLatin1String(w), QLatin1String(h),
            QStringLiteral(R"(backend="%1" style="%2" text="False" checksum="True" color="0x000000ff" field="%3"/>)")
                .arg(QLatin1String(backend), QLatin1String(style), QLatin1String(field)));
    };
    QString objects = text("1", "20", "plain") + barcode("1", "5", "36", "7.5", "gnu-barcode", "Code128", "plain");
    if (twoD)
        objects += text("0.5", "9", "tenth") + barcode("0.5", "5", "22", "7.5", "gnu-barcode", "Code128", "tenth") +
                   barcode("22.5", "0.5", "7.5", "12", "libqrencode", "IEC18004", "tenth") +
                   barcode("30.2", "0.5", "7.5", "12", "libiec16022", "IEC16022", "tenth");
    else
        objects += text("1", "20", "tenth") + barcode("1", "5", "36", "7.5", "gnu-barcode", "Code128", "tenth");
    return QStringLiteral(R"(<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="QV" part="Sample" size="A4" description="5 x 20">
    <Meta category="label"/>
    <Label-rectangle id="0" width="38mm" height="13mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Markup-margin size="0mm"/>
      <Layout nx="5" ny="20" x0="6mm" y0="3.5mm" dx="40mm" dy="14.5mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
%1  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="%2"/>
</Glabels-document>
)")
        .arg(objects, csv)
        .toUtf8();
}

// One job and one glabels document per label count and variant.
struct Files {
    QString job, csv, glabels;
};

struct Fixture {
    QTemporaryDir dir;
    std::map<std::pair<int, bool>, Files> files;
    TJobSet pageJob{nullptr};

    Fixture() { jobtool::MakeSampleJob(pageJob, kPageLabels, false); }

    const Files& get(int labels, bool twoD)
    {
        auto it = files.find({labels, twoD});
        if (it != files.end())
            return it->second;
        const QString stem = QStringLiteral("%1%2").arg(labels).arg(twoD ? "-2d" : "");
        Files f;
        f.job = dir.filePath(stem + QStringLiteral(".qzj"));
        {
            TJobSet set(nullptr);
            jobtool::MakeSampleJob(set, labels, false, twoD);
            set.SaveTofile(f.job);
        }
        jobtool::MakeSampleJob(pageJob, kPageLabels, false); // the current job again
        f.csv = dir.filePath(stem + QStringLiteral(".csv"));
        QFile c(f.csv);
        c.open(QIODevice::WriteOnly);
        c.write("plain,tenth\n");
        for (int v = 1; v <= labels; ++v)
            c.write(v % 10 == 0 ? "," + QByteArray::number(v) + '\n' : QByteArray::number(v) + ",\n");
        c.close();
        f.glabels = dir.filePath(stem + QStringLiteral(".glabels"));
        QFile g(f.glabels);
        g.open(QIODevice::WriteOnly);
        g.write(glabelsDocument(f.csv, twoD));
        g.close();
        return files.emplace(std::make_pair(labels, twoD), f).first->second;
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
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(900000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Pages of a PDF as pdfinfo counts them.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(60000))
        return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Runs the program once per iteration; a wrong page count (a blank or
// truncated output) makes the comparison meaningless.
void runPdf(benchmark::State& state, bool ours)
{
    const int labels = int(state.range(0));
    const bool twoD = state.range(1) != 0;
    const Files& f = fixture().get(labels, twoD);
    const QString out = fixture().dir.filePath(QStringLiteral("%1-%2%3.pdf").arg(ours ? "qv" : "glabels").arg(labels).arg(twoD ? "-2d" : ""));
    QString program = QStringLiteral(QV_BIN_DIR "/qv-job");
    QStringList args{QStringLiteral("render"), f.job, QStringLiteral("--page"), QStringLiteral("all"),
                     QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("--out"), out};
    if (!ours) {
        program = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
        if (program.isEmpty()) {
            state.SkipWithError("glabels-3-batch is not installed (scripts/deps/bench.txt)");
            return;
        }
        args = QStringList{QStringLiteral("-o"), out, QStringLiteral("-i"), f.csv, f.glabels};
    }
    for (auto _ : state)
        if (!runOnce(program, args)) {
            state.SkipWithError(ours ? "qv-job render failed" : "glabels-3-batch failed");
            return;
        }
    const int pages = pdfPages(out);
    if (pages != (labels + 99) / 100) {
        state.SkipWithError(("the PDF has " + std::to_string(pages) + " pages").c_str());
        return;
    }
    state.counters["pdf_bytes"] = double(QFileInfo(out).size());
}

void BM_Pdf_QvJob(benchmark::State& state) { runPdf(state, true); }
void BM_Pdf_Glabels(benchmark::State& state) { runPdf(state, false); }

void BM_Page300dpi_QvJob(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(jobtool::RenderPage(f.pageJob, 0, 300));
}

void BM_AllPages300dpi_QvJob(benchmark::State& state)
{
    Fixture& f = fixture();
    const int pages = jobtool::PageCount(f.pageJob);
    for (auto _ : state)
        for (int p = 0; p < pages; ++p)
            benchmark::DoNotOptimize(jobtool::RenderPage(f.pageJob, p, 300));
    state.counters["pages"] = pages;
}

void pdfArgs(benchmark::internal::Benchmark* b)
{
    for (int twoD : {0, 1})
        for (int n : kCounts)
            b->Args({n, twoD});
    b->ArgNames({"labels", "twoD"});
}

BENCHMARK(BM_Pdf_QvJob)->Apply(pdfArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Pdf_Glabels)->Apply(pdfArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// glabels would take an hour for 100,000 labels: ours alone.
BENCHMARK(BM_Pdf_QvJob)
    ->Args({100000, 0})
    ->ArgNames({"labels", "twoD"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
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
            const std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            const std::string key = r.run_type == Run::RT_Aggregate ? name.substr(0, name.rfind('_')) : name;
            if (r.run_type == Run::RT_Aggregate || !time.count(key))
                time[key] = r.GetAdjustedRealTime(); // milliseconds
            auto bytes = r.counters.find("pdf_bytes");
            if (bytes != r.counters.end())
                size[key] = bytes->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto key = [](const char* fn, int labels, int twoD) {
            return std::string(fn) + "/labels:" + std::to_string(labels) + "/twoD:" + std::to_string(twoD) +
                   "/iterations:1/real_time";
        };
        auto t = [&](const std::string& k) { return time.count(k) ? time[k] : 0.0; };
        for (int twoD : {0, 1}) {
            std::printf("\n%s: milliseconds and PDF bytes, qv-job against glabels-3-batch\n",
                        twoD ? "Text + Code 128, QR + Data Matrix on every tenth label" : "Text + Code 128");
            std::printf("  %7s %10s %10s %7s %12s %12s %7s\n", "labels", "qv ms", "glabels ms", "x", "qv bytes",
                        "glabels B", "bytes x");
            for (int n : kCounts) {
                const std::string o = key("BM_Pdf_QvJob", n, twoD), g = key("BM_Pdf_Glabels", n, twoD);
                if (t(o) <= 0 || t(g) <= 0)
                    continue;
                std::printf("  %7d %10.0f %10.0f %7.2f %12.0f %12.0f %7.2f\n", n, t(o), t(g), t(g) / t(o), size[o],
                            size[g], size[g] > 0 ? size[o] / size[g] : 0.0);
            }
            const double o10 = t(key("BM_Pdf_QvJob", 10000, twoD)), o1 = t(key("BM_Pdf_QvJob", 1000, twoD));
            const double g10 = t(key("BM_Pdf_Glabels", 10000, twoD)), g1 = t(key("BM_Pdf_Glabels", 1000, twoD));
            if (o10 > 0 && o1 > 0 && g10 > 0 && g1 > 0)
                std::printf("  per label (10,000 minus 1,000 labels): qv %.3f ms, glabels %.3f ms, glabels / qv %.2f "
                            "(target at least 1)\n",
                            (o10 - o1) / 9000, (g10 - g1) / 9000, (g10 - g1) / (o10 - o1));
            const std::string o = key("BM_Pdf_QvJob", 1000, twoD), g = key("BM_Pdf_Glabels", 1000, twoD);
            if (t(o) > 0 && t(g) > 0)
                std::printf("  1,000 labels: glabels / qv %.2f (target at least 3), bytes qv / glabels %.2f (target "
                            "at most 2)\n",
                            t(g) / t(o), size[g] > 0 ? size[o] / size[g] : 0.0);
        }
        // Labels 1 to 9,999 carry 1 to 4 digits, 10,000 to 99,999 five: the
        // later labels have longer texts and one Code 128 symbol more, so
        // their cost is compared per digit as well.
        const double q1 = t(key("BM_Pdf_QvJob", 1000, 0)), q10 = t(key("BM_Pdf_QvJob", 10000, 0)),
                     q100 = t(key("BM_Pdf_QvJob", 100000, 0));
        if (q1 > 0 && q10 > 0 && q100 > 0) {
            auto digits = [](int from, int to) {
                double sum = 0;
                for (int v = from; v <= to; ++v)
                    sum += QString::number(v).size();
                return sum / (to - from + 1);
            };
            const double early = (q10 - q1) / 9000, late = (q100 - q10) / 90000;
            const double dEarly = digits(1001, 10000), dLate = digits(10001, 100000);
            std::printf("\nPer label, text + Code 128: %.4f ms from 1,000 to 10,000 labels, %.4f ms from 10,000 to "
                        "100,000; later / earlier %.2f (target at most 1.1), per digit %.2f (%.2f against %.2f "
                        "digits a label)\n",
                        early, late, late / early, (late / dLate) / (early / dEarly), dLate, dEarly);
        }
        const double page = t("BM_Page300dpi_QvJob");
        // An A4 page (297 mm) feeds through the thermal printer in 297 / 50.8 s.
        if (page > 0)
            std::printf("\n300 dpi page of 100 labels: %.0f ms, %.1f x faster than the printer's 50.8 mm/s "
                        "(target over 20, under 290 ms)\n",
                        page, 297.0 / 50.8 * 1000.0 / page);
    }
    std::map<std::string, double> time, size;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    return RunInterleavedBenchmarks(argc, argv, reporter, 3, "0.5");
}
