#pragma once
// TfrmPatchPanel: the design editor the data entry hosts for patch-panel
// jobs. It holds two canvases and two designers: the panel preview, where a
// TPatchPanelDesigner draws the device with its port and title labels, and
// the print preview, where a TPanelLabelDesigner lays those labels onto the
// strips of a thermal roll. After every strip layout the job's template is
// rebuilt from the print preview (TDesignBoxHelper::makeTemplate), so the
// job prints what the print preview shows. The design is kept in the job's
// companion text (TPanelJob) by SaveSettings and read back by LoadSettings.
//
// It talks to the data entry only through the base window's operations and
// events. Controls are public for the tests that drive the window.
#include "panels/PanelDesignerWindow.h"
#include "foundation/ui/RibbonCommands.h"
#include "panels/PanelSavedState.h"
#include "panels/model/Design_PanelStorage.h"
#include "platform/json/Json.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QToolButton;
class QFrame;
class QBoxLayout;
class QHBoxLayout;
class QIcon;
class TBaseDesigner;
class TBasePanelDesigner;
class TDesignFont;
class TDesignBoxWidget;
class TLabelFieldItem;
class TLabelDefinitionSet;
class TPanelLabelDesigner;
class TPanelViewController;
class TQzPaperLayout;
class TfrmShader;
enum TPanelOffsetType : uint8_t;

// Registers "TfrmPatchPanel" with the editor registry.
void registerPatchPanelClasses();

// A strip-height list item: "<height> Strips (<n> across)", then the
// strip adjustment as "+0.75mm" or "-2.00mm" when the layout has one.
QString PatchPanelStripText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit);

// The window's pictures by name ("save", "star-add", "gear", ...), drawn
// once and kept; an unknown name gives a null icon.
QIcon PatchPanelImage(const QString& name);

// Texts of the window (the tests compare them).
inline const QString PatchPanelCaption = QStringLiteral("Dozod Ezezo Zadudedi");

class TfrmPatchPanel : public TfrmPanelDesigner {
public:
    TfrmPatchPanel(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                   TSplitConfigChangedEvent aOnSplitConfigChanged);
    ~TfrmPatchPanel() override;

    // ---- editor contract ----
    void LabelIndexChanged() override;
    void CurrentBuildChanged() override;
    void BuildAdded(int buildNumber) override;
    int GetSplitDown() override;
    void RefreshLabelItems() override;
    bool GetConfigModified() override;
    void ResetBuilds() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void RefreshDataEntryMap() override;
    TBuildFormParams GetParams() override;
    void ActiveSplitChanged() override;
    bool Execute(bool newJob) override;
    void DisableControls() override;
    void EnableControls() override;
    void UpdateUI() override;
    void UpdateControls() override { UpdateFontControls(); }
    int GetIdealWidth() override;
    QString Description() override;
    QString ClassDescription() override { return PatchPanelCaption; }
    void ActivateMenu() override;
    void BeforePrint() override;
    int ValidateLineIndex(int listIndex, int lineIndex) override;
    void DataStreamsAfterFillOutput(TDataStreamCollection& streams,
                                    const std::vector<TSplitDataStream*>& filled) override;

    // ---- configuration ----
    // Both designers as one panel composite document.
    plat::JsonObject ConfigurationJson(TPanelSaveOptions options);
    void LoadConfiguration(const plat::JsonObject& config, bool alignmentFromJob, bool merge);
    // A configuration that cannot be applied is told and changes nothing.
    void ApplyConfiguration(const plat::JsonObject& config, bool keepZoom);
    // The favourite's name defaults to its panel's "description".
    void ApplyFavourite(const plat::JsonObject& config, const QString& name, bool keepZoom);

    // ---- template ----
    // Rebuilds the job's template from the print preview; while busy the
    // request waits on timerMakeTemplate.
    void UpdateTemplate() override;
    bool TemplateBusy() const;
    int PendingTemplateUpdates() const { return fTemplateUpdateRequests; }
    // Test hook: stands for "the main window is printing".
    std::function<bool()> PrintingQuery;

    // ---- start-up panel ----
    void ShowStartupPanel();
    void HideStartupPanel();
    bool StartupPanelShown() const;
    void ContinueStartup();

    // ---- commands ----
    void ZoomIn();
    void ZoomOut();
    void ShowDesignPage(int index);
    void ShowSettingsPage(int index);
    void AddToFavourites();
    void ApplySelectedFavourite();
    void AddBuildClicked();
    void ResetFont();
    void RefreshFavouriteState();
    void MapCellClicked(int row, int column);
    void OffsetChanged(int column, int offset);
    void BuildNavChosen(QComboBox* combo);
    void ApplyPortsAndTitles(int mode);
    void ApplyStripLayout(QComboBox* combo) override;
    void ApplyDimensionEdits();
    void StepPortWidth(bool up);
    // The spin buttons of the spacing between ports, or groups: 0.25 mm.
    void StepSpacing(bool group, bool up);
    void SetSplitCountIndex(int index);
    // The panel-type and rows lists: on high-density stock the strip height
    // the change gives is checked against the data first.
    void PanelTypeChosen(int index);
    void RowCountChosen(int rows);

    TPanelCompositeList& Favourites() const { return *fFavourites; }
    // The map's cursor over a cell: the hand where a click acts.
    Qt::CursorShape MapCursorAt(int row, int column) const;
    TfrmShader* Shader() const;

    // ---- controls ----
    QLabel* lblHeader = nullptr;
    QLabel* lblPageSizeInfo = nullptr;
    // The captions that name the build the lists below them set up.
    QLabel *lblPortTitleBuild = nullptr, *lblTitlesBuild = nullptr, *lblSplitBuild = nullptr;
    QStackedWidget* pagesRibbon = nullptr;
    QStackedWidget* pagesDesigner = nullptr;
    std::vector<QToolButton*> pageButtons; // Favourites, Panel Design, Label Design, Data Entry, Settings
    QToolButton* btnMenu = nullptr;
    QToolButton* btnLinkware = nullptr;
    QComboBox* cmbBuildNav = nullptr;
    QComboBox* cmbBuildNav2 = nullptr;
    QComboBox *cmbPanelType = nullptr, *cmbRowCount = nullptr, *cmbGroupCount = nullptr, *cmbPortsPerGroup = nullptr,
              *cmbDataOrder = nullptr, *cmbRollHeight = nullptr, *cmbPortTitle = nullptr, *cmbTitles = nullptr,
              *cmbSplitCount = nullptr, *cmbStartAtStrip = nullptr, *cmbFont = nullptr, *cmbAlign = nullptr,
              *cmbLayout = nullptr, *cmbOffsetInplace = nullptr, *cmbFavourites = nullptr;
    QLineEdit *txtPortWidth = nullptr, *txtPortSpacing = nullptr, *txtPortGroupSpacing = nullptr,
              *txtLeftMargin = nullptr;
    QToolButton *btnPortWidthUp = nullptr, *btnPortWidthDown = nullptr;
    QToolButton *btnPortSpacingUp = nullptr, *btnPortSpacingDown = nullptr;
    QToolButton *btnGroupSpacingUp = nullptr, *btnGroupSpacingDown = nullptr;
    // "Panel Layout" and the panel's count of ports.
    QLabel* lblPanelLayout = nullptr;
    QTableWidget* grdDataEntryMap = nullptr;
    QPushButton* btnAddBuild = nullptr;
    QTreeWidget* lvFavourites = nullptr;
    // Start-up panel.
    QFrame* pnlStartup = nullptr;
    QComboBox *cmbMaterial2 = nullptr, *cmbRollHeight2 = nullptr, *cmbStripHeight2 = nullptr,
              *cmbUnitsStartup = nullptr, *cmbFavourites2 = nullptr;
    QPushButton* btnContinue = nullptr;
    QLabel* lblPleaseSelect = nullptr;
    QMenu* mnuPanel = nullptr;
    QTimer EditTimer, fUITimer, timerCustomChanges, timerMakeTemplate;
    QAction *actAddtoFavourites = nullptr, *actApplyFavourite = nullptr, *actPrintLabels = nullptr,
            *actFileSaveAs = nullptr, *actUseBuildColours = nullptr,
            *actShowStripLines = nullptr, *actShowPageBreaks = nullptr, *actPortLines = nullptr,
            *actGroupLines = nullptr, *actGroupMarks = nullptr, *actPanelMarks = nullptr, *actTrailingMarks = nullptr,
            *actHelpVideo = nullptr,
            *actOpenFavourites = nullptr, *actResetToDefaultFont = nullptr;

    // ---- field font, view and fine-tune controls (frmPatchPanelControls.cpp) ----
    // A font size chosen or typed (the current size when the text is no number).
    void FontSizeChosen() override;
    void SetAutoSizeFont(bool on);
    void ToggleFontStyle(plat::FontStyle style, bool on);
    void ApplyTextLayout(int index);
    void ApplyTextAlignment(int index);
    // 0: panel preview, 1: print preview; kept as "patchPanelRuler" / "LabelPreviewRuler".
    void SetRulers(int box, bool on);
    void ApplyRulers();
    void SetLeftOffset(int32_t mu);
    void ResetLeftOffset();
    void UpdateHelpIcons();
    void ToggleSettingsArea();
    bool SettingsCollapsed() const;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr;
    QAction *actAutoSizeFont = nullptr, *actRulersPanel = nullptr, *actRulersLabel = nullptr;
    QSlider* trkLeftOffset = nullptr;
    QLabel *lblLeftOffsetTitle = nullptr, *lblLeftOffset = nullptr;
    QLabel *lblStripAdjustTitle = nullptr, *lblStripAdjust = nullptr;
    QPushButton* btnResetLeftOffset = nullptr;
    // Port spacing, group spacing, numbering direction.
    QToolButton *btnHelpPortSpacing = nullptr, *btnHelpGroupSpacing = nullptr, *btnHelpDataOrder = nullptr;
    QToolButton* btnExpand = nullptr;
    QMenu* mnuCanvas = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildUi();
    QWidget* buildPanelDesignPage();
    QWidget* buildLabelDesignPage();
    QWidget* buildDataEntryPage();
    QWidget* buildFavouritesPage();
    QWidget* buildSettingsPage();
    void buildStartupPanel();
    void buildActions();
    void wireDesigners();
    void InitUI();
    void SyncControls();
    void ShowDimensions();
    void UpdateEnableStates();
    void UpdatePortTitleControls();
    void RefreshNavigation();
    void InitSplitControls(TQzPaperLayout* layout);
    void AfterLabelLayout();
    void BeforePanelLayout();
    void EnablePortEditing();
    // A titles list item in words: its value and the title's width.
    QString TitlesText(const QString& value, int index) const;
    void UpdateDataLengths();
    void applyConfiguration(const plat::JsonObject& config, bool keepZoom, bool merge);
    void SetTitleSpanOfBuild(int buildIndex);
    void FillPanelTexts();
    void FillLabelTexts();
    void fillItemText(TLabelFieldItem& item, int labelIndex);
    bool SplitData(TLabelFieldItem& item, const TSplitLook& look, QString& dataString, QString& text) override;
    bool SplitFont(TLabelFieldItem& item, const TSplitLook& look) override;
    TQzBaseField* fieldOfSplit(int buildNumber, int listNumber, int rowNumber);
    void checkFieldIndex(const TLabelDefinitionSet& defs);
    void TrustFieldIndexForLayout();
    // The map is filled when it shows: a layout behind another page only marks it.
    void RefreshDataEntryMapWhenShown();
    void watchDataEntryMap();
    void FillFavourites();
    void RunFirstShow();
    void TemplateTimerFired();
    void SyncPageButtons();
    void UpdateShade();
    void ChangeUnits(TDesignMeasurementUnit unit);
    void MeasurementUnitApplied() override;
    void ShowFieldFont(const TFieldFontInfo& fi) override;
    void LabelPositionApplied() override { RefreshNavigation(); }
    void SelectSplit(int buildNumber, int listIndex, int splitIndex, bool focus);
    TDesignBoxWidget* currentBox() const;
    QString unitText() const;
    double toUnit(int32_t mu) const;
    int32_t fromUnit(double v) const;
    void drawMapCell(QPainter& p, const QRect& r, int row, int column);
    // frmPatchPanelControls.cpp
    QHBoxLayout* buildFontRow(QWidget* page);
    void buildFineTune(QWidget* page, QBoxLayout* row);
    void buildViewToggles(QWidget* page, QBoxLayout* row);
    void buildHelpIcons();
    void buildCanvasMenu();
    void applyGlyphs();
    void showFavouriteGlyph(bool found);
    void showDataEntryGlyph();
    void ShowDataEntryGlyph(bool) override { showDataEntryGlyph(); }
    void updateFontStyleControls();
    void updateLeftOffsetDisplay();
    void initFineTune(TQzPaperLayout* layout);
    void syncFontInfo();
    void afterTextChange(const std::function<void()>& toSelectedItems);
    // The offset image and the drop-down chevron of an offset-row cell.
    void drawOffsetCell(QPainter& p, const QRect& fillRect, const QRect& cell, TPanelOffsetType offset,
                        const QColor& fill);
    // The arrow in column 0 beside the active line.
    void drawActiveLineArrow(QPainter& p, const QRect& fillRect, int row);

    void WireStartupPrompt();
    // The settings pages fit a small screen: lists show what fits of their
    // choice, and a page still too wide scrolls across.
    void FitSettingsPages();
    // Applies the label designer's strip height through the view
    // controller; false when the user refused it (checked: already asked).
    bool ApplyLabellerStripHeight(bool checked);

    std::unique_ptr<TPanelCompositeList> fFavourites;
    // Owned by the host it shades, which may go first.
    QPointer<TfrmShader> frmShader;
    int fTemplateUpdateRequests = 0;
    bool fLoadingJson = false;
    bool fNavMapUpdate = false;
    bool fGotoStartOfBuild = false;
    bool fShownOnce = false;
    QString fOpenedPartNumber;
    QHash<quint64, TQzBaseField*> fFieldIndex;
    size_t fFieldIndexSignature = 0;
    bool fFieldIndexTrusted = false;
    bool fMapStale = false;
    QPoint fSelectedDataEntryCell{-1, -1};
    int fFromPageIndex = 0;
    int fPageControlHeight = 0;
    friend class TPatchPanelMapDelegate;
};
