// Panel designer documents (the patch-panel and terminal-block designers'
// JSON): read into a designer with a design box, as the editor opens a job's
// companion file. The first byte picks the designer, whether the document is
// merged and the version of the program that wrote it; a document that
// reads must write back to one that reads again.
#include "FuzzSupport.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "document/DocumentClasses.h"
#include "foundation/FoundationClasses.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelsModelClasses.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Indexed by bits 2 and 3 of the first input byte. The first entry also serves for reading back
// what was just saved, so its place matters.
const QString kVersions[] = {QStringLiteral("6.1.2.30"), QStringLiteral("5.5.19.7"), QStringLiteral("5.0.0.0"),
                             QStringLiteral("6.0.0.0")};

// Only the lowest bit of `kind` counts here, so the whole first byte can be passed. The designer
// gets a plain pointer to the box; callers declare the box first, so the designer is destroyed
// before it.
std::unique_ptr<TBasePanelDesigner> makeDesigner(int kind, TDesignBox* box)
{
    if (kind & 1)
        return std::make_unique<TTerminalBlockDesigner>(box, false);
    return std::make_unique<TPatchPanelDesigner>(box, false);
}

void seed(const QString& name, int kind, int builds, TPortsAndTitles content)
{
    TDesignBox box;
    auto d = makeDesigner(kind, &box);
    d->SetStripHeightMu(12000);
    // Builds are numbered from 1 and only the last call passes true: three builds give false,
    // false, true.
    for (int b = 1; b <= builds; ++b)
        d->NewBuildConfig(b, 0, b == builds);
    d->SetPortsAndTitles(content);
    d->AutoLayout();
    // The leading byte is 0 or 1 for these seeds, so they are read back unmerged and with the
    // first version.
    qvfuzz::WriteSeed(name, char(kind) + d->toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJson());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    // The classes are registered before the first designer is made, for seeds and inputs alike.
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    registerPanelClasses();
    SetScreenPixelsPerInch(96);
    if (qvfuzz::WritingSeeds()) {
        seed(QStringLiteral("patch-panel"), 0, 1, ptPortsAndTitles);
        seed(QStringLiteral("patch-panel-builds"), 0, 3, ptPortsAndTitles);
        seed(QStringLiteral("terminal-block"), 1, 2, ptPortsAndTitles);
        // First byte 2: the lowest bit is clear, so a patch panel; bit 1 is set, so merged; 2 >> 2
        // is 0, so the first version.
        qvfuzz::WriteSeed(QStringLiteral("older-span"),
                          QByteArray(1, char(2)) + R"({"PortLabelSpan":0,"LabelHeightMM":9.5,"AutoPortsPerGroup":6,)"
                                                   R"("AutoGroupCount":2,"AutoRowCount":3,"PortActualWidthMM":12.5,)"
                                                   R"("buildConfigs":[{"TitleLabelSpan":1,"TitlePosition":2,"OffsetType":0}]})");
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0];
    plat::JsonObject doc;
    try {
        doc = plat::JsonObject::parse(qvfuzz::Input(data + 1, size - 1));
    } catch (const plat::EJsonError&) {
        return 0;
    }
    TDesignBox box;
    auto d = makeDesigner(kind, &box);
    try {
        d->fromJsonObject(doc, kVersions[(kind >> 2) & 3], (kind & 2) != 0);
    } catch (const plat::Exception&) {
        return 0;
    }
    const plat::JsonObject saved = d->toJsonObject(false, TDesignMeasurementSystem::dbMetric);
    // A new box and designer of the same kind, so nothing left from the first read can help the
    // second. The saved document is read unmerged, whatever the input byte chose; only a refusal
    // counts as a failure, as the two designs are not compared.
    TDesignBox again;
    auto back = makeDesigner(kind, &again);
    try {
        back->fromJsonObject(saved, kVersions[0], false);
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "a saved panel design does not read: %s\n", e.what());
        std::abort();
    }
    return 0;
}
