#pragma once
// TfrmTerminalBlock: the design editor the data entry hosts for
// terminal-block jobs. Rows of poles are set by four spin edits and drawn by
// a TTerminalBlockDesigner on the panel preview; a TPanelLabelDesigner lays
// their labels onto the strips of a thermal roll on the print preview.
// After every strip layout the job's template is rebuilt from the print
// preview (TDesignBoxHelper::makeTemplate), so the job prints what the print
// preview shows. The block is kept in the job's companion text (TPanelJob)
// by SaveSettings and read back by LoadSettings, so a reopened job keeps its
// block and its template.
//
// It talks to the data entry only through the base window's operations and
// events. Controls are public for the tests that drive the window.
#include "designer/DesignBoxOptions.h"
#include "panels/PanelDesignerWindow.h"
#include "foundation/ui/RibbonCommands.h"
#include "panels/PanelSavedState.h"
#include "panels/model/PanelViewState.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TBaseDesigner;
class TCounter;
class TDesignBoxBaseItem;
class TDesignBoxWidget;
class TLabelFieldItem;
class TPanelLabelDesigner;
class TPanelViewController;
class TQzPaperLayout;
class TTerminalBlockDesigner;
namespace plat {
class TRibbon;
class TRibbonGroup;
class TRibbonPage;
} // namespace plat

// Registers "TfrmTerminalBlock" with the editor registry.
void registerTerminalBlockClasses();

inline const QString TerminalBlockCaption = QStringLiteral("Terminal Block Ridurado");

// A strip-height list item: "<height> Strips (<n> across)", then the strip
// adjustment as "+0.50mm" or "-0.50mm" when the layout has one.
QString TerminalBlockStripText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit);

// The texts a label of the block shows: per layout, each line's field and
// counter are found once and the counter's values listed once, however many
// labels ask. Invalidate() before each layout and after the data changed.
class TTerminalBlockSplitTexts {
public:
    struct Line {
        TQzBaseField* Field = nullptr;
        // Field as a barcode field, or nullptr: cast once for every label.
        class TQzBarCodeField* Barcode = nullptr;
        TCounter* Counter = nullptr;
        QStringList Values;
        // A text field's look, at its fit size.
        bool IsText = false;
        TDesignFont Font, FieldFont;
        TAlignment Alignment = TAlignment::taCenter;
        TTextLayout Layout = TTextLayout::tlCenter;
    };
    // nullptr without a job, label set or counter set. Lines found for
    // another job are dropped first: they point into that job.
    const Line* Find(TJobSet* job, int buildNumber, int listNumber, int rowNumber);
    void Invalidate()
    {
        fLines.clear();
        fLast = nullptr;
        fJob = nullptr;
    }

private:
    QHash<quint64, Line> fLines;
    const TJobSet* fJob = nullptr;
    // Every label of a line asks in turn: the last line answers first.
    quint64 fLastKey = 0;
    const Line* fLast = nullptr;
};

class TfrmTerminalBlock : public TfrmPanelDesigner {
public:
    TfrmTerminalBlock(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                      TSplitConfigChangedEvent aOnSplitConfigChanged);
    ~TfrmTerminalBlock() override;

    // ---- editor contract ----
    void LabelIndexChanged() override {}
    void CurrentBuildChanged() override {}
    void TerminalBlockHook() override {}
    void UpdateControls() override {}
    int GetSplitDown() override;
    void SplitAfterFillOutput(TDataStreamCollection& streams, TSplitDataStream& stream) override;
    void DataStreamsAfterFillOutput(TDataStreamCollection& streams,
                                    const std::vector<TSplitDataStream*>& filled) override;
    bool Execute(bool newJob) override;
    void LoadSettings() override;
    void SaveSettings() override;
    TBuildFormParams GetParams() override;
    int GetIdealWidth() override { return width(); }
    QString ClassDescription() override { return TerminalBlockCaption; }

    // ---- template ----
    void UpdateTemplate() override;
    // The host closed with a positive result: the design is kept and the
    // template rebuilt once more, reporting bfImmediateUpdate.
    void CloseAccepted();

    // ---- controls and commands ----
    void ApplyStripLayout(QComboBox* combo) override;
    void InitSplitButtons(const QString& codes, const QString& extraCodes);
    void SelectSplit(TAdvSplitToolbarButton* button);
    void ZoomIn();
    void ZoomOut();
    void ZoomTo100();
    void FitToWidth();
    void FitToWindow();
    void ScaleListChosen(int index);
    void ScaleListTyped(const QString& text);
    void ShowTab(int index);
    void PriorPanel();
    void NextPanel();
    void ChangeUnits(bool millimetres);
    void UpdatePanelNavigator();
    void UpdateZoomControls();
    bool TextPageVisible() const;
    TDesignBoxWidget* CurrentDesignBox() const;
    // The summaries beside the block headings ("24 Poles", "30mm x 12mm").
    QString LayoutSummary() const;
    QString DimensionsSummary() const;

    TTerminalBlockDesigner& BlockDesigner() const;
    const std::vector<TAdvSplitToolbarButton*>& SplitButtons() const { return fSplitButtons; }

    plat::TRibbon* ribbon = nullptr;
    plat::TRibbonPage *pageDataInput = nullptr, *pageBlockDesign = nullptr, *pageLabelDesign = nullptr,
                      *pageText = nullptr, *pageBuild = nullptr, *pageFindView = nullptr, *pageOptions = nullptr;
    plat::TRibbonGroup *grpSplits = nullptr, *grpPanelView = nullptr;
    QWidget* pnlSplitButtons = nullptr;
    QLabel* lblTitle = nullptr;
    QToolButton *btnClose = nullptr, *btnHelp = nullptr, *btnSave = nullptr, *btnPrint = nullptr;
    QSpinBox *sePolesPerRow = nullptr, *seRowsPerPanel = nullptr;
    QDoubleSpinBox *sePoleWidth = nullptr, *seSpacing = nullptr;
    QWidget *pbPanelRow1 = nullptr, *PaintBox1 = nullptr;
    QComboBox *cmbRollWidth = nullptr, *cmbFontName = nullptr, *cmbScale = nullptr, *cmbOffset = nullptr,
              *cmbBuildList = nullptr;
    QDoubleSpinBox* seFontSize = nullptr;
    QLineEdit *edFieldData = nullptr, *edSearch = nullptr;
    QToolButton *tglUnits = nullptr, *btnBuild = nullptr, *btnAddBuild = nullptr, *btnPanelPreview = nullptr,
                *btnLabelPreview = nullptr, *btnFieldColours = nullptr;
    QLabel *lblInches = nullptr, *lblMillimeters = nullptr, *lblPageSize = nullptr, *lblOffset = nullptr;
    QFrame* pnlNavigator = nullptr;
    QTabWidget* pcPreview = nullptr;
    QStatusBar* statusBar = nullptr;
    QAction *actSequence = nullptr, *actRepeatText = nullptr, *actSymbol = nullptr,
            *actESymbol = nullptr, *actImportCSV = nullptr, *actImportCSVGS1 = nullptr, *actImportXLSX = nullptr,
            *actImportLinkware = nullptr, *actLinkwareLogout = nullptr, *actImportAEMCSV = nullptr,
            *actPrevPanel = nullptr, *actNextPanel = nullptr,
            *actZoomIn = nullptr, *actZoomOut = nullptr, *actZoomTo100 = nullptr, *actFitToWidth = nullptr,
            *actFitToWindow = nullptr, *actLongestText = nullptr, *actShortestText = nullptr,
            *actCopyFields = nullptr, *actBold = nullptr, *actItalic = nullptr, *actUnderline = nullptr,
            *actStrikeOut = nullptr, *actAlignLeft = nullptr, *actAlignRight = nullptr, *actAlignCentre = nullptr,
            *actAutoSize = nullptr, *actStretch = nullptr, *actNoAutoSize = nullptr, *actFontColour = nullptr;
    // The ten data-entry actions, in the order of their tags' table.
    std::vector<QAction*> DataEntryActions() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildUi();
    void buildActions();
    void bindTextCommands();
    void buildRibbon();
    // The ribbon's own controls, each where the ribbon's table puts them.
    void buildFieldDataControls(plat::TRibbonGroup& group);
    void buildBlockLayoutControls(plat::TRibbonGroup& group);
    void buildBlockSizeControls(plat::TRibbonGroup& group);
    void buildLabelLists(plat::TRibbonGroup& group);
    void buildSplitButtonPanel(plat::TRibbonGroup& group);
    void buildFontBoxes(plat::TRibbonGroup& group);
    // 0: the build button, 1: the add-build button, 2: the offset list.
    void buildBuildControls(plat::TRibbonGroup& group, int which);
    void buildScaleList(plat::TRibbonGroup& group);
    void buildSearchBox(plat::TRibbonGroup& group);
    void buildUnitToggle(plat::TRibbonGroup& group);
    void buildFieldColourButton(plat::TRibbonGroup& group);
    QWidget* buildClientArea();
    void wireEvents();
    void InitUI();
    void InitCombos();
    void InitActionTexts();
    void InitRibbon();
    void UpdateBlockControls();
    void RunFirstShow();
    void DesignerBeforeLayout();
    void MeasurementUnitApplied() override;
    void ShowFieldFont(const TFieldFontInfo& fi) override;
    void FieldFontShown() override { UpdateTextStateControls(); }
    void LabelTextsChanging() override { fSplitTexts.Invalidate(); }
    void ShowDataEntryGlyph(bool on) override;
    void LabellerAfterLayout();
    void LabellerSplitCountChanged();
    void HandleInitSplitControls(TQzPaperLayout* layout);
    void HandleAfterSetLabelHeight(const TBuildInfoArray& builds, TQzPaperLayout* layout);
    void DesignBoxAfterScale(TDesignBoxWidget* box);
    void DesignBoxSelectItem(TDesignBoxBaseItem* item);
    void DesignBoxDeSelectItems();
    void SetTextPageVisible(bool visible);
    void UpdateScaleCaption();
    void UpdateTextStateControls();
    void FontNameChosen();
    void FontSizeChosen() override;
    void ReadStoredDesign();
    void afterFill(TSplitDataStream* stream, bool layout = true);
    void paintSummary(QWidget* box, const QString& heading, const QString& summary);
    TQzBaseField* fieldOf(const TLabelFieldItem& item);
    bool SplitData(TLabelFieldItem& item, const TSplitLook& look, QString& dataString, QString& text) override;
    bool SplitFont(TLabelFieldItem& item, const TSplitLook& look) override;

    TTerminalBlockSplitTexts fSplitTexts;
    std::vector<TAdvSplitToolbarButton*> fSplitButtons;
    bool fFirstShow = true;
    bool fLoading = false;
    bool fClosedAccepted = false;
    QTimer fFirstShowTimer;
};
