// Loading a favourites file of 50 panel designs, each with its JPEG preview,
// into the favourites manager (the locked container, the JSON, the list view
// and the first favourite's details and preview), against Qt reading the
// same JSON text (QJsonDocument) and decoding its 50 JPEGs (QImage) in the
// same run: at most 3 times.
#include "../BenchMain.h"
#include "designer/DesignBox.h"
#include "foundation/FileUtil.h"
#include "panels/frmPanelCompositeManager1.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Writes one favourites list to disk in two forms and times two ways of reading it back. The
// constructor lays out a panel and its strips, turns them into a single JSON document and stores
// 50 renamed copies, once as the manager's container and once as plain text. Both benchmarks reach
// the files through file(), and each checks for 50 entries so that a failed load is not reported
// as a fast one. ReportFavourites then sets the two times against each other.
struct FavouritesFile {
    QString container, plain;
    FavouritesFile()
    {
        const QString dir = QDir::tempPath() + QStringLiteral("/qv-bench-favourites");
        QDir().mkpath(dir);
        container = dir + QStringLiteral("/patchpanelfavourites.qzjs");
        plain = dir + QStringLiteral("/favourites.json");
        TDesignBox panelBox, stripBox;
        TPatchPanelDesigner panel(&panelBox, false);
        TPanelLabelDesigner strips(&panel, &stripBox, 50000, false);
        panel.BeginUpdate();
        panel.SetUserRowsPerPanel(2);
        panel.SetUserGroupsPerRow(2);
        panel.SetUserPortsPerGroup(12);
        panel.SetStripHeightMu(12000);
        panel.SetPortsAndTitles(ptPortsAndTitles);
        panel.EndUpdate();
        // 2 rows of 2 groups of 12 ports make 48, so these 48 lines fill exactly one panel; the 4
        // matches 48 / 12 groups.
        panel.SetDataLengths({{48, 4}});
        panel.AutoLayout();
        // Both lookups are dereferenced directly, so the roll table must hold a 50000 roll with a
        // 12000 layout, the sizes given to the strips and the panel above.
        strips.ReadPaperSettings(*ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(12000));
        strips.AutoLayout();
        const plat::JsonObject doc = TPanelStorage::asJsonObject(panel, strips, unitMM, QString(),
                                                                 {savePanelConfig, savePanelImage, saveDesignBox});
        TPanelCompositeList list(50, container, false);
        for (int i = 0; i < 50; ++i) {
            // Each entry needs its own copy, because its id and name are changed next: i = 0 gives
            // "favourite-0" and "Rack 1".
            auto e = std::make_unique<plat::JsonObject>(doc);
            e->set(QStringLiteral("uniqueId"), QStringLiteral("favourite-%1").arg(i));
            SetPanelCompositeName(*e, QStringLiteral("Rack %1").arg(i + 1));
            list.Add(e, false, true);
        }
        list.SaveToFile();
        QFile f(plain);
        f.open(QIODevice::WriteOnly);
        f.write(list.asJson(false).toUtf8());
    }
};

const FavouritesFile& file()
{
    // Built on the first call, which both benchmarks make before their loops, so writing the files
    // is not timed.
    static const FavouritesFile f;
    return f;
}

void BM_ManagerLoadsFavourites(benchmark::State& state)
{
    const QString name = file().container;
    for (auto _ : state) {
        // The manager holds a pointer to the list, so the list is declared first and destroyed
        // last; tearing both down counts in each pass.
        TPanelCompositeList list(50, name, true);
        TfrmPanelCompositeManager manager(nullptr, &list, unitMM);
        benchmark::DoNotOptimize(manager.lvFavourites->topLevelItemCount());
        if (manager.PreviewImage().isNull() || list.Count() != 50)
            state.SkipWithError("the favourites did not load");
    }
}
BENCHMARK(BM_ManagerLoadsFavourites)->Unit(benchmark::kMillisecond);

void BM_QtReadsJsonAndJpegs(benchmark::State& state)
{
    const QString name = file().plain;
    for (auto _ : state) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        const QJsonArray a = QJsonDocument::fromJson(f.readAll()).array();
        int decoded = 0;
        for (const QJsonValue& v : a) {
            QImage image;
            image.loadFromData(QByteArray::fromBase64(v.toObject().value(QStringLiteral("thumbnail")).toString().toLatin1()),
                               "JPEG");
            decoded += !image.isNull();
        }
        if (decoded != 50)
            state.SkipWithError("the peer did not decode 50 JPEGs");
    }
}
BENCHMARK(BM_QtReadsJsonAndJpegs)->Unit(benchmark::kMillisecond);

} // namespace

void ReportFavourites(MedianReporter& r)
{
    // These keys must match the benchmark function names.
    const double ours = r.byName["BM_ManagerLoadsFavourites"], peer = r.byName["BM_QtReadsJsonAndJpegs"];
    std::printf("Favourites manager loading 50 favourites with previews: %.3f ms; Qt reading the JSON and "
                "decoding 50 JPEGs: %.3f ms; ratio %.2f (target at most 3)\n",
                ours, peer, peer > 0 ? ours / peer : 0.0);
}
