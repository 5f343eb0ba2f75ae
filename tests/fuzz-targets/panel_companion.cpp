// Job companion files (".qzpp" beside a job, and the panel cache): the panel
// composite text read into the pair of designers of the patch-panel window
// (or the terminal-block window), laid out as the window does, saved as the
// window saves and read back. The first byte picks the pair and whether the
// document replaces the design (a companion) or is merged into the build
// being edited (a favourite applied).
#include "PanelTarget.h"

#include "platform/rtl/Exception.h"

namespace {

void seed(const QString& name, bool terminalBlock, int builds, TPortsAndTitles content, TPanelSaveOptions options)
{
    qvfuzz::PanelPair pair(terminalBlock);
    pair.panel->SetPortsAndTitles(content);
    for (int b = 1; b < builds; ++b)
        pair.panel->NewBuildConfig(b, 0, b == builds - 1);
    for (int b = 1; b < builds; ++b)
        pair.labels->NewBuildConfig(b, 0, b == builds - 1);
    pair.layOut();
    const char mode = char(terminalBlock ? 1 : 0);
    qvfuzz::WriteSeed(name, QByteArray(1, mode) + pair.document(options).toJson());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartPanels(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        seed(QStringLiteral("patch-panel"), false, 1, ptPorts, {savePanelConfig, savePanelImage});
        seed(QStringLiteral("patch-panel-titles"), false, 1, ptPortsAndTitles, {savePanelConfig});
        seed(QStringLiteral("patch-panel-3-builds"), false, 3, ptPorts, {savePanelConfig});
        seed(QStringLiteral("terminal-block"), true, 2, ptPortsAndTitles, {savePanelConfig});
        seed(QStringLiteral("favourite-current-build"), false, 2, ptPorts,
             {savePanelConfig, saveDesignBox, saveCurrentBuildOnly});
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool terminalBlock = (data[0] & 1) != 0;
    const bool merge = (data[0] & 2) != 0;
    plat::JsonObject composite;
    try {
        composite = plat::JsonObject::parse(QString::fromUtf8(qvfuzz::Input(data + 1, size - 1)));
    } catch (const plat::EJsonError&) {
        return 0;
    }
    qvfuzz::PanelPair pair(terminalBlock);
    if (!pair.read(composite, merge))
        return 0;
    qvfuzz::ExpectReadsBack(pair.document({savePanelConfig}), terminalBlock);
    return 0;
}
