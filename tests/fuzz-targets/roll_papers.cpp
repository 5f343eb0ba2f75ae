// The roll-paper table ("qzpapers.json" in the per-user data folder, the
// fuzzer's input): read as a panel window opens, then every roll width and
// strip layout chosen in the window's view state as the lists choose them
// and the strips laid out on it; the table saved and read again must give
// the same table.
#include "PanelTarget.h"

#include "foundation/regutils.h"
#include "panels/model/PanelViewState.h"
#include "platform/rtl/Exception.h"

#include <QDir>

namespace {

QString g_file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartPanels(argc, argv);
    QString folder = GetUserDataFolder();
    QDir().mkpath(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    g_file = folder + QStringLiteral("qzpapers.json");
    if (qvfuzz::WritingSeeds()) {
        qvfuzz::WriteSeed(QStringLiteral("built-in"), TQzPaperSizeList::BuiltInJson().toUtf8());
        // The table as the windows save it after a fine-tune.
        ThermalRollPapers().ResetToBuiltIn();
        if (TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000))
            if (TQzPaperLayout* l = roll->Layouts().FindClosestMu(9000)) {
                l->setLeftOffsetMu(-400);
                l->SetStripAdjustMu(250);
            }
        ThermalRollPapers().SaveToFile(g_file);
        QFile f(g_file);
        if (f.open(QIODevice::ReadOnly))
            qvfuzz::WriteSeed(QStringLiteral("fine-tuned"), f.readAll());
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(g_file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(qvfuzz::Input(data, size));
    }
    TQzPaperSizeList& table = ThermalRollPapers();
    table.ResetToBuiltIn();
    TQzPaperSizeList::LoadFromFile();
    if (table.Count() == 0) {
        std::fprintf(stderr, "the roll-paper table is empty\n");
        std::abort();
    }
    qvfuzz::PanelPair pair;
    TPanelViewState state(pair.panel.get(), pair.labels.get(), unitMM);
    int32_t rolls = 0;
    for (const auto& owned : table) {
        // The strips of the first few widths are laid out, on their first layout.
        if (++rolls > 3)
            break;
        TQzPaperSize* roll = owned.get();
        (void)roll->GetDescription(unitMM);
        (void)roll->GetDescription(unitInch);
        (void)roll->MaxLeftMarginMu();
        state.SetPaperSize(roll);
        state.UpdateLabellerHeight();
        int32_t layouts = 0;
        for (const auto& layout : roll->Layouts()) {
            const bool layOut = ++layouts == 1;
            (void)layout->GetDescription(unitInch);
            (void)state.CheckStripHeight(layout->stripHeightMu(), nullptr);
            (void)state.StripAdjustTexts(layout->stripHeightMu());
            (void)state.LeftOffsetTexts(layout->stripHeightMu());
            if (!layOut)
                continue;
            try {
                state.SetPaperLayout(layout.get());
                state.ApplyPaperLayout();
                pair.layOut();
            } catch (const plat::Exception& e) {
                std::fprintf(stderr, "a strip layout of the table does not lay out: %s\n", e.what());
                std::abort();
            }
        }
    }
    const QString text = table.toJson();
    table.SaveToFile(g_file);
    TQzPaperSizeList again;
    again.LoadFromFile(g_file);
    if (again.toJson() != text) {
        std::fprintf(stderr, "the saved roll-paper table reads as another table\n");
        std::abort();
    }
    return 0;
}
