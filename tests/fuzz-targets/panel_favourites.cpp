// The panel favourites ("patchpanelfavourites.qzjs": the content of its
// locked container is the fuzzer's input after the first byte): loaded as
// the patch-panel window loads it, every entry listed and previewed as the
// favourites manager shows it, the entry the first byte picks applied to the
// window's pair (merged into the build being edited), then the list saved
// and loaded again, which must give the same list.
#include "PanelTarget.h"

#include "foundation/FileUtil.h"
#include "panels/model/classPanelCompositeView.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exception.h"

#include <QImage>

namespace {

QString g_file;

void writeList(const QString& file, const QByteArray& text)
{
    TLockedStream s;
    s.SetContent(text);
    s.SaveToFile(file, DataFileKey());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartPanels(argc, argv);
    g_file = qvfuzz::Sandbox() + QLatin1Char('/') + QLatin1String(PanelFavouritesFileName);
    if (qvfuzz::WritingSeeds()) {
        // Favourites added as the window adds them: its current build only.
        TPanelCompositeList list(PanelFavouritesMaxItems, g_file, false);
        qvfuzz::PanelPair copper;
        list.AddFavourite(*copper.panel, *copper.labels, unitMM, QStringLiteral("job.qzj"),
                          {savePanelConfig, savePanelImage, saveCurrentBuildOnly});
        qvfuzz::PanelPair titled;
        titled.panel->SetPortsAndTitles(ptPortsAndTitles);
        titled.panel->NewBuildConfig(1, 0, true);
        titled.labels->NewBuildConfig(1, 0, true);
        titled.layOut();
        list.AddFavourite(*titled.panel, *titled.labels, unitInch, QString(),
                          {savePanelConfig, saveDesignBox, saveCurrentBuildOnly});
        qvfuzz::WriteSeed(QStringLiteral("two-favourites"), QByteArray(1, '\1') + list.asJson(false).toUtf8());
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    writeList(g_file, qvfuzz::Input(data + 1, size - 1));
    TPanelCompositeList list(PanelFavouritesMaxItems, g_file, true);
    TPanelCompositeDisplay display;
    for (int32_t i = 0; i < list.Count(); ++i) {
        (void)list.Name(i);
        (void)list.getDescription(i);
        (void)list.IndexOfName(list.Name(i));
        // What does not read, the manager shows why instead of the details.
        try {
            display.fromJSONObject(list.Items(i), i % 2 ? unitInch : unitMM);
            QImage image(240, 200, QImage::Format_RGB32);
            plat::Canvas canvas(&image);
            display.renderTo(canvas, {0, 0, image.width(), image.height()});
            canvas.End();
        } catch (const plat::Exception&) {
        }
        try {
            const std::unique_ptr<TPanelComposite> composite = list.CreateComposite(i);
            (void)composite->GetUniqueID();
            (void)composite->asJSON();
        } catch (const plat::Exception&) {
        }
    }
    if (list.Count() > 0) {
        qvfuzz::PanelPair pair;
        if (pair.read(list.Items(data[0] % list.Count()), true))
            qvfuzz::ExpectReadsBack(pair.document({savePanelConfig}), false);
    }
    list.SaveToFile();
    const QString saved = list.asJson(false);
    const TPanelCompositeList again(PanelFavouritesMaxItems, g_file, true);
    if (again.asJson(false) != saved) {
        std::fprintf(stderr, "the saved favourites load as another list\n");
        std::abort();
    }
    return 0;
}
