#pragma once
// TfrmBuild: the classic design editor. For the current build it shows the
// job header, a list selector (a miniature of the top row of each list's
// labels, only with several lists), the split chooser (preset buttons from
// the template's Split1/Split2 and the custom across/down box) and the field
// pad (the current list's labels divided into their fields; a click makes
// that row the one the data entry fills). Arrows lead from stage to stage.
#include "editing/BaseBuildForm.h"

#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class TArrow;
class TFieldPanel;
class TLabelBackgroundShape;
class TListPanel;
class TSplitSpeedButton;

class TfrmBuild : public TfrmBaseBuildSettings {
public:
    TfrmBuild(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged, TSplitConfigChangedEvent aOnSplitConfigChanged);

    // Controls (as the window lays them out, top to bottom inside
    // pnlClientLarge; PlaceSections gives each its place).
    QWidget* pnlClientLarge = nullptr;
    QWidget* pnlBuildTools = nullptr;
    QAction *actFileSaveAs = nullptr, *actPrintJob = nullptr, *actSetFont = nullptr, *actResetFont = nullptr,
            *actAutosize = nullptr, *actHelp = nullptr;
    QToolButton *btnSaveAs = nullptr, *btnPrint = nullptr, *btnSetFont = nullptr, *btnResetFont = nullptr,
                *btnAutosize = nullptr, *btnHelp = nullptr;
    QLabel* fFieldInfoLabel = nullptr;
    QWidget* pnlJobHeader = nullptr;
    QLabel* lblJobHeader = nullptr;
    QLineEdit* edJobHeader = nullptr;
    QWidget* pnlListSelect = nullptr;
    QLabel* lblListSelect = nullptr;
    QWidget* pnlListSelector = nullptr;
    TLabelBackgroundShape* shpHatch = nullptr;
    QFrame* bvListSpace = nullptr;
    QWidget* pnlSplitParent = nullptr;
    QWidget* pnlSplits = nullptr;
    QLabel* lblSplits = nullptr;
    QToolButton* arrSplits = nullptr;
    QFrame* bvSplitSpacer = nullptr;
    QWidget* pnlOther = nullptr;
    QLineEdit *edAcross = nullptr, *edDown = nullptr;
    QWidget* pnlFieldOuter = nullptr;
    QWidget* pnlFieldSelector = nullptr;
    TArrow *faListSel = nullptr, *faSplitSel = nullptr, *faDataEntry = nullptr;

    int SplitHeight = 0;
    int FieldPadHeight() const { return fFieldPadHeight; }
    int SelectedFieldIndex() const { return fSelectedFieldIndex; }
    std::vector<TSplitSpeedButton*> SplitButtons() const;
    std::vector<TListPanel*> ListPanels() const;
    std::vector<TFieldPanel*> FieldPanels() const;

    void RebuildSplitButtons();
    void RebuildFieldPad();
    void DrawListSelector();
    void UpdateFieldInfo();
    // Collapses the split chooser to its title, or expands it again.
    void ToggleSplitPanel();
    // 0 while the chooser is expanded, else its expanded height.
    int SplitsTag() const { return fSplitsTag; }
    bool SplitsCollapsed() const { return fSplitsTag > 0; }
    // The sections' places, one under the other.
    void PlaceSections();

    // Contract.
    void LabelIndexChanged() override {}
    void CurrentBuildChanged() override;
    int GetSplitAcross() override;
    int GetSplitDown() override;
    void SetSplitAcross(int n) override;
    void SetSplitDown(int n) override;
    QString GetJobHeaderText() override;
    void SetJobHeaderText(const QString& text) override;
    void UpdateFontControls() override;
    void CurrentFieldUpdated() override { UpdateFieldInfo(); }
    TBuildFormParams GetParams() override;
    void SetCurrentSplitIndex(int index) override;
    void DisableControls() override;
    void EnableControls() override;
    void SetLayout(bool updateDataEntry, bool updateFields) override;
    void UpdateUI() override;
    void UpdateControls() override { UpdateFontControls(); }
    int GetIdealWidth() override { return fDesignWidth; }
    QString ClassDescription() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addSplitButton(int across, int down, int& x, int y);
    void splitButtonClick(TSplitSpeedButton* b);
    void customSplitChanged(QLineEdit* box);
    void listPanelClick(TListPanel* p);
    void fieldPanelClick(TFieldPanel* p);
    void markSelectedFieldPanels();
    void updateHeaderPanel();
    void updateListSelector();
    void placeDataEntryArrow(int top, QColor colour, bool visible);
    void toggleAutosize();
    void resetFont();
    void showHelp();
    void showSplitButtons(bool visible);
    void rescaleListPanels();
    void rescaleFieldPad();
    void followFieldOuter();

    int fDesignWidth = 0;
    int fPanelCaptionHeight = 0;
    int fFieldPadHeight = 0;
    bool fUpdatingControls = false;
    int fSelectedFieldIndex = 0;
    bool fCustomPlaced = false;
    int fSplitsTag = 0;
    int fListSelectorTag = 0;   // the selector's width when it was drawn
    int fPadReferenceHeight = 0; // the pad's height when it was built
    int fOuterReferenceHeight = 0;
};

// Registers "TfrmBuild" with the editor registry.
void RegisterBuildEditor();
