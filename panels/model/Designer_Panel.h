#pragma once
// The two device designers: patch panels of copper, fibre or high-density
// fibre ports, whose automatic layout the user may reshape by resizing its
// items, and terminal blocks of poles in rows with a grey body bar under
// every row. Both keep the designer document of TBaseDesigner.
#include "panels/model/Designer_BasePanel.h"

class TPatchPanelDesigner : public TBasePanelDesigner {
    PLAT_CLASS(TPatchPanelDesigner, TBasePanelDesigner)
public:
    TPatchPanelDesigner(TDesignBox* ADesignBox, bool AutoBuild);

    void SetDefaults() override;
    void InitDesignBox() override;
    void DoAfterChangePortConfig() override;
    plat::JsonObject toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem) override;
    QString GetDescription(TDesignMeasurementSystem MeasurementSystem = TDesignMeasurementSystem::dbMetric) const override;
    void ItemResized(TBaseQzDesignItem* item) override;
    void ItemMoved(TBaseQzDesignItem* item, TPoint deltaMu) override;
    std::unique_ptr<TBaseDesigner> NewScratch(TDesignBox* aBox = nullptr) const override;

    TNudgeOptions NudgeOptions() const { return fNudgeOptions; }
    void SetNudgeOptions(TNudgeOptions v) { fNudgeOptions = v; }

private:
    void resizeColumn(TBaseQzDesignItem& a);
    void showSpacingChanged();
    void spacingSelectableChanged();

    TNudgeOptions fNudgeOptions{nudgeAllRows, nudgeBothMargins};
};

class TTerminalBlockDesigner : public TBasePanelDesigner {
    PLAT_CLASS(TTerminalBlockDesigner, TBasePanelDesigner)
public:
    TTerminalBlockDesigner(TDesignBox* ADesignBox, bool AutoBuild);

    void InitDesignBox() override;
    plat::JsonObject toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem) override;
    QString GetDescription(TDesignMeasurementSystem MeasurementSystem = TDesignMeasurementSystem::dbMetric) const override;
    TDesignBoxItemArray AddRowDecoration(TDesignerBuildConfig& config, int32_t rowNumber, TPointF position,
                                         TPanelLabelPosition labelPosition) override;
    std::unique_ptr<TBaseDesigner> NewScratch(TDesignBox* aBox = nullptr) const override;

    int32_t UserPortsPerRow() const { return fUserPortsPerGroup * fUserGroupCount; }
    void SetUserPortsPerRow(int32_t v);
};

// Selects, inside one design box update, every visible label field item of
// the build number, list and split index and deselects every other item;
// the number of field items selected.
int32_t SelectSplitItems(TDesignBox& box, int32_t buildNumber, int32_t listIndex, int32_t splitIndex);
