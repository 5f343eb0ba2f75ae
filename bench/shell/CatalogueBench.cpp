// Loading the template browser's catalogue of 500 templates and building
// its tiles, against the job model loading the same 500 files alone (the
// least the browser must do). Each iteration times both, one after the
// other, so a change of the machine's load hits both alike;
// BM_CatalogueAgainstModel reports "x_model", the median of the browser's
// time over the model's (target: at most 1.5), and "x_model_plain", the same
// for a browser without its two shortcuts (the catalogue file's parsed tree
// kept between browsers, the duplicate search through an index). The first
// browser of a run parses the catalogue file; the later ones, like every
// reload in the program, find its tree kept.
#include "barcodes/BarCodes.h"
#include "document/DocumentClasses.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FoundationClasses.h"
#include "foundation/regutils.h"
#include "shell/Browser.h"
#include "shell/TemplateCatalogue.h"
#include "shell/TemplatesXml.h"
#include "foundation/ui/ImageMenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTemplates = 500;
QString g_templates;
QStringList g_files;

// 500 templates in 10 categories of 50: label sheets of 5 x 8 positions and
// thermal rolls, each item with thermal, lines and fine-tune values and a
// previous name.
void writeCatalogue(const QString& user)
{
    g_templates = user + QStringLiteral("Templates/");
    QDir().mkpath(g_templates);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Templates dir=\"Templates\\\">\n"
                                 "<Browser caption=\"Select Template\"/>\n");
    for (int c = 0; c < 10; ++c) {
        xml += QStringLiteral("<Item ID=\"cat%1\"><Caption>Category %1</Caption><Image>Cat%1.jpg</Image>\n").arg(c);
        for (int i = 0; i < kTemplates / 10; ++i) {
            const int n = c * (kTemplates / 10) + i;
            const QString name = QStringLiteral("QZ-%1").arg(n, 4, 10, QLatin1Char('0'));
            TTemplateSet ts(nullptr);
            ts.SetPaperMuWidth(210000);
            ts.SetPaperMuHeight(297000);
            ts.SetApplication(QStringLiteral("Cable"));
            ts.SetTemplateName(QStringLiteral("Wrap %1").arg(n));
            ts.SetQzPartNum(name);
            const int across = n % 2 ? 1 : 5, down = n % 2 ? 12 : 8;
            for (int k = 0; k < across * down; ++k) {
                const int x = 2000 + (k % across) * 40000, y = 2000 + (k / across) * 24000;
                ts.MakeCutTemplate(x, y, 38000, 22000);
                ts.MakeUserTemplate(x, y, 38000, 22000, 0, QStringLiteral("List1"));
            }
            const QString file = g_templates + name + QStringLiteral(".qzt");
            ts.Save(file);
            g_files << file;
            xml += QStringLiteral("  <Item><TemplateFile>%1</TemplateFile><Image>%1.jpg</Image><Media>Thermal</Media>"
                                  "<Splits><Split>11,12</Split><Split>21</Split></Splits>"
                                  "<Thermal><Sensor>Reflective</Sensor><Offset>12,-3</Offset><Darkness>25</Darkness>"
                                  "<Speed>Fast</Speed><Rotate>Y</Rotate><Delay>6000</Delay><CutPos>110</CutPos></Thermal>"
                                  "<Lines><LineType>Solid</LineType><LineSize>300</LineSize></Lines><MZoom>150</MZoom>"
                                  "<FineTune><TM>1</TM><LM>2</LM><VS>3</VS><HS>4</HS><Layout>gftAcross</Layout></FineTune>"
                                  "<PreviousNames><Alias>OLD-%2</Alias></PreviousNames></Item>\n")
                       .arg(name)
                       .arg(n);
        }
        xml += QStringLiteral("</Item>\n");
    }
    xml += QStringLiteral("</Templates>\n");
    QFile f(user + QStringLiteral("Templates.xml"));
    f.open(QIODevice::WriteOnly);
    f.write(xml.toUtf8());
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One fresh browser's load and build; plain: the catalogue file parsed
// again and the list walked for duplicates, as without the two shortcuts.
double browserSeconds(bool plain, int& usable)
{
    SetTemplatesXmlCacheEnabled(!plain);
    TTemplateFiles::SetIdentityIndexEnabled(!plain);
    const auto t0 = std::chrono::steady_clock::now();
    {
        TFormBrowser b;
        b.FShowProgress = false;
        b.InitBrowser();
        usable = b.CountUsableTemplates;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    SetTemplatesXmlCacheEnabled(true);
    TTemplateFiles::SetIdentityIndexEnabled(true);
    return s;
}

void BM_CatalogueAgainstModel(benchmark::State& state)
{
    std::vector<double> model, browser, plain;
    int usable = 0, usablePlain = 0;
    bool plainFirst = false;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int valid = 0;
        for (const QString& f : g_files) {
            TTemplateSet ts(nullptr);
            valid += ts.Load(f);
        }
        model.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (valid != kTemplates) {
            state.SkipWithError("the model did not load every template");
            break;
        }
        // Both browsers after each model run, in turns, so that neither
        // always follows the other.
        if (plainFirst)
            plain.push_back(browserSeconds(true, usablePlain));
        browser.push_back(browserSeconds(false, usable));
        if (!plainFirst)
            plain.push_back(browserSeconds(true, usablePlain));
        plainFirst = !plainFirst;
    }
    if (model.empty())
        return;
    if (usable != usablePlain)
        state.SkipWithError("the plain browser found other templates");
    state.counters["model_ms"] = median(model) * 1000;
    state.counters["browser_ms"] = median(browser) * 1000;
    state.counters["plain_ms"] = median(plain) * 1000;
    state.counters["x_model"] = median(browser) / median(model);
    state.counters["x_model_plain"] = median(plain) / median(model);
    state.counters["usable"] = usable;
}
BENCHMARK(BM_CatalogueAgainstModel)->Unit(benchmark::kMillisecond)->Iterations(21);

// A fresh browser alone (to profile: --benchmark_filter=BM_FreshBrowser).
void BM_FreshBrowser(benchmark::State& state)
{
    int usable = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(browserSeconds(state.range(0) != 0, usable));
    state.counters["usable"] = usable;
}
BENCHMARK(BM_FreshBrowser)->Arg(0)->Arg(1)->ArgName("plain")->Unit(benchmark::kMillisecond)->Iterations(10);

// The two halves apart: the catalogue's loading of the files, and a build
// of the tiles from a catalogue loaded already.
void BM_CatalogueAddFiles(benchmark::State& state)
{
    for (auto _ : state) {
        TTemplateFiles files(nullptr, false);
        for (const QString& f : g_files)
            files.AddFile(f);
        benchmark::DoNotOptimize(files.Count());
    }
}
BENCHMARK(BM_CatalogueAddFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BuildTilesOnly(benchmark::State& state)
{
    TFormBrowser b;
    b.FShowProgress = false;
    b.InitBrowser();
    for (auto _ : state)
        b.BuildMenu();
    state.counters["usable"] = b.CountUsableTemplates;
}
BENCHMARK(BM_BuildTilesOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ParseCatalogueFile(benchmark::State& state)
{
    // The parse itself: no kept tree.
    const QString file = QString::fromLocal8Bit(qgetenv("QV_USER_DIR")) + QStringLiteral("Templates.xml");
    SetTemplatesXmlCacheEnabled(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadTemplatesXML(file).Items().Count());
    SetTemplatesXmlCacheEnabled(true);
}
BENCHMARK(BM_ParseCatalogueFile)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    qputenv("QV_USER_DIR", (dir.path() + QStringLiteral("/user/")).toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (dir.path() + QStringLiteral("/shared/")).toLocal8Bit());
    QApplication app(argc, argv);
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    SetFeatures(TFeatureSet{swThermal}, fmAdd);
    SetDialogAutomation([](TfrmConfirm& d) {
        std::fprintf(stderr, "%s\n", qPrintable(d.GetPrompt()));
        return DefaultButtonResult(d);
    });
    writeCatalogue(dir.path() + QStringLiteral("/user/"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
