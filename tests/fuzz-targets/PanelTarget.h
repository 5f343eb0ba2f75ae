#pragma once
// Set-up shared by the panel targets (companion file, favourites, roll-paper
// table): the panel classes registered and the pair of designers a panel
// window holds, each on its own design box, set up on a roll of the table
// and laid out as the window opens.
#include "FuzzSupport.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "document/DocumentClasses.h"
#include "foundation/FoundationClasses.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelsModelClasses.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/json/Json.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qvfuzz {

inline void StartPanels(int* argc, char*** argv)
{
    Start(argc, argv);
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    registerPanelClasses();
    SetScreenPixelsPerInch(96);
}

// The patch-panel window's pair (or the terminal-block window's).
struct PanelPair {
    explicit PanelPair(bool terminalBlock = false)
    {
        if (terminalBlock)
            panel = std::make_unique<TTerminalBlockDesigner>(&panelBox, false);
        else
            panel = std::make_unique<TPatchPanelDesigner>(&panelBox, false);
        labels = std::make_unique<TPanelLabelDesigner>(panel.get(), &labelBox, 50000, false);
        if (TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000))
            if (TQzPaperLayout* l = roll->Layouts().FindClosestMu(12000)) {
                labels->ReadPaperSettings(*l);
                labels->SetStripHeightMu(l->stripHeightMu());
                panel->SetStripHeightMu(l->stripHeightMu());
            }
        layOut();
    }
    ~PanelPair()
    {
        labels.reset();
        panel.reset();
    }
    // As the window's layouts run: the data lengths of a job of as many
    // builds as the device designer holds, then both designers.
    void layOut()
    {
        panel->SetDataLengths(TDataLengths(size_t(std::max(1, panel->BuildCount())), std::array<int32_t, 2>{12, 1}));
        panel->AutoLayout();
        labels->AutoLayout();
    }
    QString text() const
    {
        return panel->toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJsonString() +
               labels->toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJsonString();
    }
    plat::JsonObject document(TPanelSaveOptions options) const
    {
        return TPanelStorage::asJsonObject(*panel, *labels, unitMM, QStringLiteral("job.qzj"), options);
    }

    // Reads the composite as the windows do; a refused document must leave
    // the pair as it was, one that reads must lay out. False when refused.
    bool read(const plat::JsonObject& composite, bool merge)
    {
        const QString before = text();
        QString templateName;
        try {
            TPanelStorage::fromJsonObject(composite, *panel, *labels, nullptr, templateName, merge, {});
        } catch (const plat::Exception&) {
            if (text() != before) {
                std::fprintf(stderr, "a refused panel document changed the designers\n");
                std::abort();
            }
            return false;
        }
        try {
            layOut();
        } catch (const plat::Exception& e) {
            std::fprintf(stderr, "a panel document that read does not lay out: %s\n", e.what());
            std::abort();
        }
        return true;
    }

    TDesignBox panelBox, labelBox;
    std::unique_ptr<TBasePanelDesigner> panel;
    std::unique_ptr<TPanelLabelDesigner> labels;
};

// A document the pair wrote must read into a new pair.
inline void ExpectReadsBack(const plat::JsonObject& saved, bool terminalBlock)
{
    PanelPair again(terminalBlock);
    QString templateName;
    try {
        TPanelStorage::fromJsonObject(saved, *again.panel, *again.labels, nullptr, templateName, false, {});
        again.layOut();
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "a saved panel document does not read back: %s\n", e.what());
        std::abort();
    }
}

} // namespace qvfuzz
