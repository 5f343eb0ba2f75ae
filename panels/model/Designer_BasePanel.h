#pragma once
// TBasePanelDesigner: one device of a job - a panel of rows, each row of
// groups, each group of ports (poles on a terminal block), with optional
// title labels per group or per row - laid out automatically on the design
// box: margins, ports with their label splits, dividers and spacers between
// ports and groups, title containers with their splits and one decoration
// per row from the subclass. The job's data (one label per port, one title
// per group or row) is spread over as many panels as it needs; one panel is
// shown (PanelIndex), and every port and title of every panel is recorded in
// the build configurations.
//
// Port positions are 1-based across all panels. Rows, groups per row and
// ports per group are held at 1 or more whatever sets them, so that nothing
// divides by them.
#include "designer/DesignBoxItemList.h"
#include "panels/model/Designer_Base.h"

#include <array>
#include <vector>

class TLabelset;
class TPortSpacer;
class TGroupSpacer;
class TPanelPort;
class TTitleLabelContainer;
class TBaseQzDesignItem;

using TDataLengths = std::vector<std::array<int32_t, 2>>;
using TLabelFieldClassFactory = TDesignBoxBaseItem* (*)(TDesignBox*);

// The split colours (RGB), by entry; entry 8 is black.
TColor PanelSplitColour(int32_t entry);

class TBasePanelDesigner : public TBaseDesigner {
    PLAT_CLASS(TBasePanelDesigner, TBaseDesigner)
public:
    TBasePanelDesigner(TDesignBox* ADesignBox, bool AutoBuild, TPanelType aPanelType = pnlCopper);
    ~TBasePanelDesigner() override;

    void SetDefaults() override;
    void Relayout() override { AutoLayout(); }
    void InitDesignBox() override;
    QString GetUniqueID() const override;
    void SortDesignItemsByClassAndPos() override;
    void ReadJsonExtras(const plat::JsonObject& aJson) override;
    void ClampSettings() override;
    void SortItems() override;
    void AutoLayout() override;
    void Clear() override;
    QString GetDescription(TDesignMeasurementSystem) const override { return QString(); }
    virtual void ItemResized(TBaseQzDesignItem*) {}
    // A layout item the user moved by `deltaMu` (nothing here).
    virtual void ItemMoved(TBaseQzDesignItem*, TPoint) {}
    // The decoration items of one row (none here).
    virtual TDesignBoxItemArray AddRowDecoration(TDesignerBuildConfig& config, int32_t rowNumber, TPointF position,
                                                 TPanelLabelPosition labelPosition);

    // ---- geometry ----
    int32_t GroupWidthMu() const;
    int32_t RowWidthMu() const;
    double RowHeightMM() const;
    int32_t RowHeightMu() const { return static_cast<int32_t>(std::trunc(RowHeightMM() * 1000)); }
    double PanelHeightMM() const { return RowHeightMM() * fUserRowCount; }
    int32_t PageWidthMu() const { return RowWidthMu() + fLeftMarginMu + fRightMarginMu; }
    int32_t TotalUserPortsPerRow() const { return fUserPortsPerGroup * fUserGroupCount; }
    int32_t TotalUserPortsPerPanel() const { return TotalUserPortsPerRow() * fUserRowCount; }
    int32_t TotalTitlesPerPanel(int32_t aBuildIndex) const;
    int32_t TotalTitlesPerActivePanel() const { return TotalTitlesPerPanel(fActiveBuildIndex); }
    double TitleWidthMM(int32_t aBuildIndex) const;
    int32_t PanelCount() const;
    int32_t AbsPortCount() const;
    int32_t GetBuildMaxSplitCount() const;
    PanelTypeSpec PanelSpec() const { return PanelTypeSpecs[size_t(fPanelType)]; }
    TPanelItemInfo* GetAbsolutePort(int32_t index) const;
    TPanelItemInfo* GetAbsoluteTitle(int32_t index) const;
    TPanelItemInfo* GetTitle(int32_t aBuildIndex, int32_t index) const;
    TPanelLabelPosition GetAbsoluteLabelPosition(int32_t aRowNumber, int32_t aBuildIndex) const;

    // ---- data lengths ----
    // One entry per build ([port labels, titles]); another length throws
    // EDesignerException "Build count must equal size of data-length array".
    void SetDataLengths(const TDataLengths& aDataLengths);
    TDataLengths PortLengths() const { return fDataLengths; }
    TDataLengths AdjPortLengths() const { return fAdjDataLengths; }
    std::vector<std::array<double, 2>> GroupLengths() const;
    std::vector<std::array<double, 2>> AdjGroupLengths() const;
    int32_t MaxDataLengthForBuild(int32_t aBuildIndex) const;
    int32_t AdjTotalDataLength() const { return fAdjTotalDataLength; }

    // ---- position mapping (a: 1-based position across all panels) ----
    int32_t PanelOfPosition(int32_t a) const;
    int32_t DownColumnPosition(int32_t a) const;
    int32_t DownColumnGroup(int32_t g) const;
    int32_t BuildOfPosition(int32_t a) const;
    int32_t DataIndexOfPosition(int32_t a, int32_t aBuildIndex) const;
    int32_t TitleIndexOfGroup(int32_t g, int32_t aBuildIndex) const;

    // ---- navigation ----
    int32_t SetPanelFromBuild(int32_t aBuildIndex, bool aForceGotoStart);
    void NavigateTo(int32_t aBuildNumber, int32_t aLabelIndex, int32_t aListIndex, bool UpdateLayout);

    // Sizes the label definitions "Build n List1" (ports) and "Build n List2"
    // (titles) of every build to the layout and fits their fields; true when
    // anything changed. A missing definition throws EDesignerException
    // before anything changes.
    bool UpdateLabelset(TLabelset& LabelSet);

    // ---- properties ----
    int32_t UserGroupsPerRow() const { return fUserGroupCount; }
    void SetUserGroupsPerRow(int32_t v);
    int32_t UserPortsPerGroup() const { return fUserPortsPerGroup; }
    void SetUserPortsPerGroup(int32_t v);
    int32_t UserRowsPerPanel() const { return fUserRowCount; }
    void SetUserRowsPerPanel(int32_t v);
    int32_t PanelIndex() const { return fPanelIndex; }
    void SetPanelIndex(int32_t v);
    TPortOrder PortOrder() const { return fPortOrder; }
    void SetPortOrder(TPortOrder v);
    TPanelType PanelType() const { return fPanelType; }
    void SetPanelType(TPanelType v);
    TMaterialType Material() const { return fMaterial; }
    void SetMaterial(TMaterialType v);
    TPanelLabelPosition LabelPosition() const { return fLabelPos; }
    void SetLabelPosition(TPanelLabelPosition v);
    QString LabelFieldClass() const { return QStringLiteral("TLabelFieldItem"); }
    void SetLabelFieldClass(const QString&) {}
    double LeftMarginMM() const { return fLeftMarginMu / 1000.0; }
    void SetLeftMarginMM(double v);
    int32_t LeftMarginMu() const { return fLeftMarginMu; }
    double LeftMarginIn() const { return fLeftMarginMu / 25400.0; }
    void SetLeftMarginIn(double v);
    double RightMarginMM() const { return fRightMarginMu / 1000.0; }
    void SetRightMarginMM(double v);
    int32_t RightMarginMu() const { return fRightMarginMu; }
    double RightMarginIn() const { return fRightMarginMu / 25400.0; }
    void SetRightMarginIn(double v);
    double HorzPortSpacingMM() const { return fHorzPortSpacingMu / 1000.0; }
    void SetHorzPortSpacingMM(double v);
    double HorzPortSpacingIn() const { return fHorzPortSpacingMu / 25400.0; }
    void SetHorzPortSpacingIn(double v);
    int32_t HorzPortSpacingMu() const { return fHorzPortSpacingMu; }
    double HorzGroupSpacingMM() const { return fHorzGroupSpacingMu / 1000.0; }
    void SetHorzGroupSpacingMM(double v);
    double HorzGroupSpacingIn() const { return fHorzGroupSpacingMu / 25400.0; }
    void SetHorzGroupSpacingIn(double v);
    int32_t HorzGroupSpacingMu() const { return fHorzGroupSpacingMu; }
    double PortWidthMM() const { return fPortWidthMu / 1000.0; }
    void SetPortWidthMM(double v);
    double PortWidthIn() const { return fPortWidthMu / 25400.0; }
    void SetPortWidthIn(double v);
    int32_t PortWidthMu() const { return fPortWidthMu; }
    double PortHeightMM() const { return fPortHeightMu / 1000.0; }
    void SetPortHeightMM(double v);
    int32_t PortHeightMu() const { return fPortHeightMu; }
    double LabelFullWidthMM() const { return LabelFullWidthMu() / 1000.0; }
    int32_t LabelFullWidthMu() const { return fPortWidthMu + fHorzPortSpacingMu; }
    TTitleOption TitleOption() const;
    void SetTitleOption(TTitleOption v);
    TPortsAndTitles PortsAndTitles() const;
    void SetPortsAndTitles(TPortsAndTitles v);
    int32_t RowSpacerMu() const { return fRowSpacerMu; }

    TDesignerEvent OnAfterChangePortConfig;
    TDesignerEvent OnBeforeChange;

    // The items of the last layout (owned by the design box).
    const std::vector<TPortSpacer*>& Spacers() const { return fSpacers; }
    const std::vector<TGroupSpacer*>& GroupSpacers() const { return fGroupSpacers; }
    const std::vector<TDesignBoxBaseItem*>& Labels() const { return fLabels; }

protected:
    struct LayoutState;
    void computeAdjustedLengths();
    bool buildHasTitles(int32_t b, TTitleLabelSpan span) const;
    TDesignerBuildConfig* configOf(int32_t b) const;
    int32_t adjLength(int32_t b) const;
    // Item factories of the layout (each item reports its size changes to
    // ItemResized, takes the next item ID and joins the design box).
    template <class T>
    T* addItem(T* item, double leftMM, double topMM, double widthMM, double heightMM);
    TBaseCustomRowItem* addSpacer(TBaseCustomRowItem* spacer, LayoutState& s, double widthMM, double heightMM,
                                  TItemOptions options);
    TPanelPort* addPort(LayoutState& s, TDesignerBuildConfig& cfg, TLabelGroupPositions groupPos,
                        TPanelLabelPosition lp);
    void drawLabelSplit(LayoutState& s, TDesignerBuildConfig& cfg, TPanelPort& port, TPanelLabelPosition lp,
                        bool groupStart, bool groupEnd);
    void drawHeaderSplit(LayoutState& s, TDesignerBuildConfig& cfg, double x, double widthMM, int32_t titleIndex,
                         TPanelLabelPosition lp);
    void addDivider(LayoutState& s, TDesignerBuildConfig& cfg, bool group, TPanelLabelPosition lp);
    void fillField(TLabelFieldItem& f, TDesignerBuildConfig* cfg, bool storeFont);
    // Reports the item's size changes to ItemResized and its moves to ItemMoved.
    void watchItem(TBaseQzDesignItem& item);
    // The widths of the ports and titles on the design box become the widths
    // the build configurations record for them, which the strip layout and
    // the document take.
    void RecordItemWidths();
    // A hand-made change: the owner lays the strips out again (no layout of
    // the panel itself, which would drop the change).
    void CustomChanged();
    void layoutItems();

    int32_t fAbsPortNumber = 1;
    int32_t fAbsGroupNumber = 1;
    int32_t fBuildIndex = 0;
    int32_t fLeftMarginMu = 5000;
    int32_t fRightMarginMu = 5000;
    int32_t fRowSpacerMu = 500;
    int32_t fPortHeightMu = 0;
    int32_t fPanelIndex = 0;
    int32_t fAdjTotalDataLength = 0;
    int32_t fUserPortsPerGroup = 4;
    int32_t fUserRowCount = 1;
    int32_t fUserGroupCount = 1;
    TPortOrder fPortOrder = poAcrossRows;
    TMaterialType fMaterial = matNonAdhesive;
    TPanelLabelPosition fLabelPos = lpAbove;
    std::vector<TPortSpacer*> fSpacers;
    std::vector<TGroupSpacer*> fGroupSpacers;
    int32_t fPortWidthMu = 0;
    int32_t fHorzGroupSpacingMu = 0;
    int32_t fHorzPortSpacingMu = 0;
    std::vector<TDesignBoxBaseItem*> fLabels;
    TDataLengths fDataLengths;
    TDataLengths fAdjDataLengths;
    TPanelType fPanelType;
    int32_t fNextItemID = 0;
};
