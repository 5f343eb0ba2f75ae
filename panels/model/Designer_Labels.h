#pragma once
// TPanelLabelDesigner: the second designer of each panel window. It takes
// the device designer's ports and titles in their absolute order and lays
// their labels onto the strips of a continuous thermal roll: strips run
// along the roll, each holds a run of labels, the runs fill the strips of
// one panel section, and further sections follow along the roll, with
// margins, dividers, cut marks and panel breaks between them. The page it
// leaves on its design box is what the job's template is made from
// (TDesignBoxHelper::makeTemplate reads it through IPanelLabelDesigner).
//
// x runs along the roll (the page width grows with the labels), y across it
// (the page height is the roll width). Every position is integer
// micrometres; items are placed by their Mu bounds, never through mm.
//
// It also holds the roll settings (width, margins, strips, offset strips,
// material, cut marks, feed-out), the stock's part number, a fingerprint of
// its settings and its keys of the designer document.
#include "panels/model/Designer_BasePanel.h"

#include <vector>

class TLabelItem;
class TLabelBaseCutMark;

class TPanelLabelDesigner : public TBaseDesigner, public IPanelLabelDesigner {
    PLAT_CLASS(TPanelLabelDesigner, TBaseDesigner)
public:
    // Layout constants (Mu).
    static constexpr int32_t LeadInMu = 5000;       // before the first label of a section
    static constexpr int32_t PanelGapMu = 5000;     // between sections; the break lies in its middle
    static constexpr int32_t LastGroupGapMu = 5000; // after the last group of a row or strip
    static constexpr int32_t TargetSliceMu = 700000;
    static constexpr int32_t MinSliceMu = 500000;
    static constexpr int32_t GroupDividerLineMu = 450;
    static constexpr int32_t StripDividerMu = 450;

    TPanelLabelDesigner(TBasePanelDesigner* aPanelDesigner, TDesignBox* aDesignBox, int32_t aRollHeightMu,
                        bool AutoBuild);
    ~TPanelLabelDesigner() override;

    // ---- TBaseDesigner ----
    void SetDefaults() override;
    void Relayout() override { AutoLayout(); }
    void InitDesignBox() override;
    QString GetUniqueID() const override;
    void SortDesignItemsByClassAndPos() override;
    void ReadJsonExtras(const plat::JsonObject& aJson) override;
    void UpdateFieldItemPositions() override;
    void SortItems() override;
    void AutoLayout() override;
    void Clear() override;
    plat::JsonObject toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem) override;
    QString GetDescription(TDesignMeasurementSystem MeasurementSystem) const override;
    void ReadPaperSettings(const IThermalPaperLayout& aPaperLayout) override;
    std::unique_ptr<TBaseDesigner> NewScratch(TDesignBox* aBox = nullptr) const override;

    // ---- IPanelLabelDesigner ----
    int32_t StripHeightMu() const override { return TBaseDesigner::StripHeightMu(); }
    int32_t ActualStripHeightMu() const override;
    int32_t NetStripCount() const override { return fStripCount - fOffsetStripCount; }
    int32_t RollHeightMu() const override { return fRollHeightMu; }
    int32_t PageWidthMu() const override { return fPageWidthMu; }
    int32_t PanelWidthMu() const override { return fPanelWidthMu; }
    int32_t TemplateWidthMu() const override { return int32_t(fTemplateWidthMu); }
    int32_t LeftMarginMu() const override { return fLeftMarginMu; }
    int32_t RightMarginMu() const override { return fRightMarginMu; }
    int32_t LeftOffsetMu() const override { return fLeftOffsetMu; }
    int32_t StripCount() const override { return fStripCount; }
    int32_t OffsetStripCount() const override { return fOffsetStripCount; }
    TCutMarks CutMarks() const override { return fCutMarks; }
    int32_t CutMarkWidthMu() const override { return fCutMarkWidthMu; }
    int32_t FeedOutMu() const override { return fFeedOutMu; }
    bool HorzLines() const override { return fHorzLines; }
    bool PortVertLines() const override { return TBaseDesigner::PortVertLines(); }
    bool GroupVertLines() const override { return TBaseDesigner::GroupVertLines(); }

    // ---- operations ----
    int32_t RollClientHeightMu() const { return fRollHeightMu - fLeftMarginMu - fRightMarginMu; }
    // 96000 div rows within 4000 .. 25000 with high density, else the strip height.
    int32_t GetStripHeightMu(int32_t aRowCount, bool aHighDensity) const;
    void CalculateAutoStrips(int32_t aRowsPerPanel);
    void SetGroupLengths(const std::vector<TListLengths>& aBuildDataLengths);
    TPanelOffsetType getMinOffsetType() const;
    // Reads a part number back (patch-panel or terminal-block codes, "00"
    // for automatic strips); false and nothing changed when it is none.
    bool ReadPartNumber(const QString& aPartNumber, QString& aMaterialCode, int32_t& aStripHeightMu,
                        int32_t& aRollHeightMu);
    // "PP/K4-06/50X2TW"
    QString PartNumber() const;
    // The items of the strips, built for the device as it stands, appended to
    // `items` in the order built (each made for this design box, not added).
    void BuildStripItems(std::vector<TDesignBoxBaseItem*>& items);

    // Strips a section fills: the net strips (the device's rows for an
    // as-device layout; a whole number of rows when bestFit has more), at least 1.
    static int32_t UsableStrips(int32_t netStrips, int32_t rowsPerPanel, TDeviceLayoutType layoutType);
    // Groups of ports on one strip: as the device for an as-device layout;
    // for bestFit as many as the ports need over the strips, raised to the
    // parity of the groups per row when below it; at least 1.
    static int32_t GroupsPerStrip(int32_t portCount, int32_t portsPerGroup, int32_t groupsPerRow,
                                  int32_t usableStrips, TDeviceLayoutType layoutType);
    // The printer slice and one panel section's length, before the limit to
    // the page: the smallest multiple of the sections' length, else of the
    // port pitch, else of the group pitch, that reaches 700000 Mu; at least
    // 500000. The section length is the row plus its gap when the layout
    // broke into sections, else the slice.
    struct TSliceWidths {
        int64_t sliceMu;
        int32_t panelMu;
    };
    static TSliceWidths CalcSliceWidth(int32_t rowWidthMu, int32_t panelCount, int32_t groupsPerRow,
                                       int32_t portPitchMu, int32_t groupPitchMu, bool hasPanelBreaks);
    // Drawn edges of a split: the bottom above the ports, the top below
    // them, else the top of every split after the first of several.
    void UpdateFieldEdges(TLabelFieldItem& item, TPanelLabelPosition labelPosition, int32_t splitCount) const;

    // ---- properties ----
    TBasePanelDesigner* Panel() const { return fPanelDesigner; }
    void SetPanel(TBasePanelDesigner* p) { fPanelDesigner = p; }
    TMaterialType Material() const { return fMaterial; }
    void SetMaterial(TMaterialType v);
    double RollHeightMM() const { return fRollHeightMu / 1000.0; }
    void SetRollHeightMM(double v);
    double RollHeightIn() const { return fRollHeightMu / 25400.0; }
    double LeftMarginMM() const { return fLeftMarginMu / 1000.0; }
    void SetLeftMarginMM(double v);
    void SetLeftOffsetMu(int32_t v) { fLeftOffsetMu = v; }
    double LeftOffsetIn() const { return fLeftOffsetMu / 25400.0; }
    double RightMarginMM() const { return fRightMarginMu / 1000.0; }
    void SetRightMarginMM(double v);
    void SetStripCount(int32_t v);
    bool AutoStripCount() const { return fAutoStripCount; }
    void SetAutoStripCount(bool v);
    double PageWidthMM() const { return fPageWidthMu / 1000.0; }
    double PageWidthIn() const { return fPageWidthMu / 25400.0; }
    void SetCutMarks(TCutMarks v);
    uint32_t CutMarkBits() const { return fCutMarks.bits(); }
    void SetCutMarkBits(uint32_t v) { SetCutMarks(TCutMarks::fromBits(v)); }
    double CutMarkWidthMM() const { return fCutMarkWidthMu / 1000.0; }
    void SetCutMarkWidthMM(double v);
    int64_t SliceWidthMu() const { return fTemplateWidthMu; }
    void SetFeedOutMu(int32_t v) { fFeedOutMu = v; }
    void SetOffsetStripCount(int32_t Value);
    bool ShowStripLines() const { return fShowStripLines; }
    void SetShowStripLines(bool v);
    TDeviceLayoutType LayoutType() const { return FLayoutType; }
    void SetLayoutType(TDeviceLayoutType v) { FLayoutType = v; }
    int32_t PanelCount() const { return fPanelCount; }
    const std::vector<int32_t>& PanelBreaksMu() const { return fPanelBreaksMu; }
    int32_t TitleIndex() const { return fTitleIndex; }
    int32_t MaxDataGroupCount() const { return fMaxDataGroupCount; }
    // The user's strip height held while the strips are automatic (what
    // turning them off puts back); 0 when none is held.
    int32_t HeldUserStripHeightMu() const { return fSaveHighDensity ? fUserStripHeightMu : 0; }

private:
    struct StripRun;
    void SaveUserPaperSettings();
    void RestoreUserPaperSettings();
    void ShowSpacingChanged();
    void SpacingSelectableChanged();
    void StartNewPanel(StripRun& r);
    template <class T>
    T* place(StripRun& r, T* item, int32_t left, int32_t top, int32_t width, int32_t height);
    TLabelItem* AddPortLabel(StripRun& r, TDesignerBuildConfig& config, int32_t portIndex, TPanelItemInfo& port);
    TLabelItem* AddTitleLabel(StripRun& r, TDesignerBuildConfig& config, int32_t titleIndex, int32_t titleWidthMu,
                              TPanelLabelPosition labelPosition);
    void AddPortDivider(StripRun& r, TDesignerBuildConfig& config, int32_t spacingMu);
    void AddGroupDivider(StripRun& r, TDesignerBuildConfig& config, int32_t gapMu, bool last,
                         TPanelLabelPosition labelPosition);
    void AddStripStartDivider(StripRun& r);
    void AddStripDivider(StripRun& r, int32_t left, int32_t top, int32_t width);
    TLabelBaseCutMark* AddCutMark(StripRun& r, TLabelBaseCutMark* mark, int32_t left, int32_t top, int32_t width,
                                  int32_t height, TAlignment align);
    void AddFieldItems(StripRun& r, TLabelItem& label, TDesignerBuildConfig& config,
                       TPanelLabelPosition labelPosition);

    bool fSaveHighDensity = false;
    int32_t fUserRollHeightMu = 0;
    int32_t fUserLeftMarginMu = 0;
    int32_t fUserRightMarginMu = 0;
    int32_t fUserStripCount = 0;
    int32_t fUserStripHeightMu = 0;
    TBasePanelDesigner* fPanelDesigner;
    TMaterialType fMaterial = matNonAdhesive;
    int32_t fRollHeightMu = 0;
    int32_t fLeftMarginMu = 0;
    int32_t fRightMarginMu = 0;
    int32_t fStripCount = 1;
    int32_t fPageWidthMu = 0;
    int32_t fCutMarkWidthMu = 350;
    int32_t fFeedOutMu = 3000;
    TCutMarks fCutMarks;
    int32_t fMaxDataGroupCount = 0;
    std::vector<double> fBuildMaxDataLen;
    std::vector<TListLengths> fBuildDataLengths;
    int32_t fOffsetStripCount = 0;
    int32_t fLeftOffsetMu = 0;
    bool fShowStripLines = false;
    int64_t fTemplateWidthMu = 0;
    int32_t fPanelWidthMu = 0;
    TDeviceLayoutType FLayoutType = bestFit;
    int32_t fTitleIndex = 0;
    bool fAutoStripCount = false;
    TMaterialType fUserMaterial = matNonAdhesive;
    int32_t fUserLeftOffsetMu = 0;
    bool fHorzLines = false;
    std::vector<int32_t> fPanelBreaksMu;
    int32_t fPanelCount = 0;
};
