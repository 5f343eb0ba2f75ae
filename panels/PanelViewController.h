#pragma once
// TPanelViewController: the part of the patch-panel and terminal-block
// windows that both share, over the headless TPanelViewState
// (panels/model/PanelViewState): it fills the windows' lists, asks the user
// before a strip height that could lose data, sets up the windows' design
// boxes, and steps and types the zoom. It owns nothing: designers, controls
// and design boxes belong to the window.
//
// Every list filler clears its control, fills it and selects as its comment
// says; items that stand for a table entry carry it as their data.
#include "editing/BaseBuildForm.h"
#include "panels/model/PanelViewState.h"

#include <QList>

#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QSlider;
class QWidget;
class TDesignBoxWidget;

class TPanelViewController : public TPanelViewState, public IPanelViewController {
public:
    TPanelViewController(TBasePanelDesigner* aDesigner, TPanelLabelDesigner* aLabeller,
                         TDesignMeasurementUnit aMeasurementUnit);

    // Errors in an information dialog (false); warnings asked Yes/No.
    bool ValidateStripHeight(int32_t aProposedStripHeightMu, const TDataStreamCollection* DataStreams) override;
    // Rebuilds the strip-height list; remembers the control when none is yet.
    void UpdateStripHeights(QComboBox* aStripHeightCombo);
    QComboBox* StripHeightCombo() const { return cmbStripHeight; }

    // ---- IPanelViewController ----
    void SelectSplitItems(int buildNumber, int listIndex, int rowIndex) override;

    // ---- screen ----
    // The zoom steps of the windows, clamped to the canvas's limits.
    static void ZoomIn(TDesignBox& designBox);
    static void ZoomOut(TDesignBox& designBox);
    // The canvas's scale dialog titled "Scale"; on OK the values go back to the box.
    static void LaunchScaleDlg(QWidget* Owner, TDesignBox& DesignBox);
    static void InitDesignBoxes(const std::vector<TDesignBoxWidget*>& designBoxes);
    // Hides the actions whose "category" property is "Debug".
    static void InitActionList(const QList<QAction*>& actions);
    void UpdateStripAdjustUI(int32_t aStripHeightMu, QLabel* HeaderLabel, QLabel* AmountLabel) const;
    void UpdateLeftOffsetDisplay(int32_t aStripHeightMu, QLabel* TitleLabel, QLabel* OffsetLabel) const;
    // Range -25..25 (steps of 10 Mu).
    void InitFineTuneControl(int32_t aStripAdjustMu, int32_t aStripHeightMu, QSlider* track, QLabel* HeaderLabel,
                             QLabel* AmountLabel) const;
    // Range +-max(left margin, 3000) Mu.
    void InitLeftOffsetControl(int32_t aLeftmarginMu, int32_t aLeftOffsetMu, int32_t aStripHeightMu, QSlider* track,
                               QLabel* TitleLabel, QLabel* OffsetLabel) const;

    // ---- lists ----
    // Every roll width; the current one, else the saved one.
    void InitRollHeightCombo(QComboBox* aRollHeightCombo) const;
    // The current roll width's layouts, the closest to the saved strip height
    // selected ("Please select..." without a roll width).
    void InitStripHeightCombo(QComboBox* aComboBox, bool saveRef);
    void InitMaterialCombo(QComboBox* aCombo) const;
    // "Inches", "Millimetres"; the toggle is on for millimetres.
    void initMeasurementCombo(QComboBox* aCombo, QAbstractButton* toggle) const;
    void InitOffsetCombo(QComboBox* aCombo) const;
    void InitPanelTypeControl(QComboBox* aComboBox) const;
    void InitPortsAndTitles(QComboBox* PortTitleCombo, QComboBox* titlesCombo) const;
    void InitPortsPerGroupControl(QComboBox* aComboBox) const;
    // "1" .. 48 div ports per group; lowers the device's groups to fit.
    void InitGroupsPerRowControl(QComboBox* aComboBox) const;
    void InitRowCountControl(QComboBox* aCombo) const;
    // "1" .. aStripCount: item i starts after i skipped strips; a skip count
    // outside the list becomes 0 and the strips are laid out again.
    void InitSkipLinesControls(QComboBox* aComboBox, int32_t aStripCount) const;
    void InitDataOrderControl(QComboBox* aCombo) const;
    void InitLabelPosControl(QComboBox* aCombo, bool isPatchPanel) const;
    static void InitAlignmentStringControl(QComboBox* aCombo);
    static void InitAlignmentControlEnum(QComboBox* cmbAlignment, TAlignment defaultValue);
    static void InitLayoutControlEnum(QComboBox* cmbLayout, TTextLayout defaultValue);
    static void InitFontControls(QComboBox* cmbFont, QComboBox* cmbFontSize);
    static void InitBuildNav(QComboBox* aCombo, int32_t currentBuildNum, int32_t buildCount);
    void AfterChangePortsAndTitles(QComboBox* titlesCombo, QComboBox* splitCountCombo, QAction* PortLinesAction,
                                   QAction* GroupLinesAction, QAction* GroupMarksAction) const;

protected:
    void RefreshStripHeightList() override { UpdateStripHeights(cmbStripHeight); }

private:
    QComboBox* cmbStripHeight = nullptr;
};

// The font sizes the windows offer.
inline constexpr std::array<int, 20> PanelFontSizes{4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
