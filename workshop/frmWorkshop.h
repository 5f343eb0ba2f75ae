#pragma once
// TfrmWorkshop: the label designer the data entry hosts for label jobs. It
// shows one page of the job true to size on a design canvas: the stock's
// cut templates, one label item per label and the job's fields inside them,
// each showing its own data. The user steps through pages and builds and
// sets a build's offset; the view settings live in TWorkshopSettings.
//
// The window talks to its host only through the editor contract of
// TfrmBaseBuildSettings. It lays out the header, the ribbon with the
// catalogue's commands (frmWorkshopActions.cpp), the page, the object list
// and two parts that own their controls: the property panel
// (TWorkshopPropertyPanel: the property groups of the ribbon with their
// boxes, actions and colour buttons, showing the selection) and the footer (TWorkshopFooter: build strip, page controls,
// zoom). The window keeps the selection, the page and the edits: it tells
// those parts what to show and applies what their controls ask, in the unit
// files named in each section below.
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxTypes.h"
#include "editing/BaseBuildForm.h"
#include "foundation/ui/RibbonCommands.h"
#include "workshop/WorkshopFooter.h"
#include "workshop/WorkshopPropertyPanel.h"
#include "workshop/model/WorkshopSettings.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QSpinBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QToolButton;
class TDesignBoxBaseItem;
class TDesignBoxItemBaseText;
class TDesignBoxWidget;
class TDesignBarCode;
struct TDesignFieldHandlers;
class TDesignLabelBrick;
class TLabelList;
class TCounter;
class TCounterSet;
class TSideBarPanel;
class TAdvBuildToolbarButton;
namespace plat {
class TRibbon;
class TRibbonPage;
class TRibbonGroup;
} // namespace plat

enum TWorkshopMode : uint8_t { lwViewing, lwDesigning };

// The label grid of the page as the template load reports it.
struct TemplateInfo {
    int32_t labelsAcross = 0;
    int32_t labelsDown = 0;
    int32_t LabelHeightMu = 0;
    int32_t LabelWidthMu = 0;
    int32_t MaxSplitDown() const { return LabelHeightMu / 4000 > 0 ? LabelHeightMu / 4000 : 1; }
};

// The object-list side bar: a child panel that opens to its opened width
// and closes to its compact width, animated in steps.
class TSideBarPanel : public QFrame {
public:
    explicit TSideBarPanel(QWidget* parent);
    int CompactWidth = 38;
    int OpenedWidth = 250;
    int AnimationDelay = 10;
    int AnimationStep = 83;
    bool UseAnimation = true;
    bool Opened() const { return fOpened; }
    void Open(bool animate = true);
    void Close(bool animate = true);
    void Toggle() { fOpened ? Close() : Open(); }
    std::function<void()> OnOpening, OnOpened, OnClosing, OnClosed;

private:
    void step();
    bool fOpened = false;
    int fTarget = 0;
    QTimer fTimer;
};

// The picture dialog: (parent, caption, start folder, filter) -> file or "".
using TWorkshopPictureDialog = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

class TfrmWorkshop : public TfrmBaseBuildSettings {
public:
    TfrmWorkshop(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged, TSplitConfigChangedEvent aOnSplitConfigChanged);
    ~TfrmWorkshop() override;

    // ---- controls (names of the window's form) ----
    // The header and the ribbon; a host may place them above its own columns.
    QPointer<QWidget> pnlTopBand;
    QWidget* HostedTopBand() override { return pnlTopBand; }
    // A named control of the window, the top band's included wherever it is hosted.
    template <class T> T* Control(const QString& name) const
    {
        if (T* w = findChild<T*>(name))
            return w;
        return pnlTopBand && !isAncestorOf(pnlTopBand) ? pnlTopBand->findChild<T*>(name) : nullptr;
    }
    template <class T> QList<T*> Controls() const
    {
        QList<T*> r = findChildren<T*>();
        if (pnlTopBand && !isAncestorOf(pnlTopBand))
            r += pnlTopBand->findChildren<T*>();
        return r;
    }
    QWidget* pnlHeader = nullptr;
    QToolButton* spdClose = nullptr;
    QLabel* lblRibbonHeader = nullptr;
    QLineEdit *SearchBox1 = nullptr, *SearchBox2 = nullptr;
    // The ribbon (frmWorkshopActions.cpp): pages tagged 0 (always shown) or 1
    // (contextual), each a row of tool bars (ribbon groups).
    plat::TRibbon* Ribbon1 = nullptr;
    plat::TRibbonPage *pageDesign = nullptr, *pageDataEntry = nullptr, *pageTextBarcodeFields = nullptr,
                      *pageFixedTextBarcodes = nullptr, *pageGraphics = nullptr, *pageBuild = nullptr,
                      *pageFindView = nullptr, *pageObjectProps = nullptr, *pageTextFormat = nullptr,
                      *pageImages = nullptr, *pageBarCodeProperties = nullptr, *pageShapes = nullptr,
                      *pageDataFieldProps = nullptr, *pageSettings = nullptr;
    QWidget* tbOffset = nullptr;       // "Offset for Build n"
    QComboBox* cmbOffset = nullptr;
    QComboBox* cmbStartAtRow = nullptr;
    QComboBox* cmbBuilds = nullptr;    // the builds page's build box
    QComboBox* cmbBuildNav = nullptr;  // the find page's build navigator, "Add New Build" last
    plat::TRibbonGroup *tbSplits = nullptr, *tbVerticalSplits = nullptr;
    QWidget* tbTextBelowCntnr = nullptr; // holds the text-below button
    QToolButton* btnDrawShape = nullptr; // the shape page's draw-new button
    QLabel* lblRotateClockwise = nullptr;
    QMenu *mnuDesigner = nullptr, *mnuDraw = nullptr, *mnuSymbols = nullptr, *mnuLinkware = nullptr,
          *mnuBarcodes = nullptr;
    QWidget* pnlClient = nullptr;
    QWidget* pnlDesignBox = nullptr;
    QWidget* pnlTemplateInfo = nullptr;
    TSideBarPanel* pnlDesign = nullptr;
    QLabel* lblObjectListTitleVert = nullptr;
    QToolButton* spdToggleSideBar = nullptr;
    // The footer under the page: build strip, page controls, zoom, shortcuts.
    TWorkshopFooter& Footer() const { return *fFooter; }
    // The footer's page scroll bar and zoom button, as the ribbon's set-up
    // (frmWorkshopActions.cpp) reads them.
    QScrollBar* sbPages = nullptr;
    QToolButton* btnScale = nullptr;
    QToolButton* spdAddBuild = nullptr;
    QMenu* mnuBuilds = nullptr;

    QAction *actAddBuild = nullptr, *actDataEntry = nullptr, *actLinkwareLogout = nullptr;
    QAction *actShowLabelColouring = nullptr, *actShowGrid = nullptr;
    QAction *actPagePageLeft = nullptr, *actPagePageRight = nullptr, *actDeleteItems = nullptr,
            *actEditCopy = nullptr, *actEditPaste = nullptr;

    // ---- actions and ribbon (frmWorkshopActions.cpp) ----
    // The action of the catalogue by name (nullptr for none); every action
    // carries its tag in the property "Tag", its picture index in "ImageIndex"
    // and its category in "Category".
    QAction* Action(const QString& name) const { return fCommands.Action(name); }
    const std::vector<QAction*>& Actions() const { return fCommands.Actions(); }
    QActionGroup* ActionGroup(int groupIndex) const;
    // A tool bar of any ribbon page by name ("tbFill"), or nullptr.
    plat::TRibbonGroup* RibbonGroup(const QString& name) const;
    // The enabling rule, then the data-entry enabling after a selection.
    void EnableActionsForSelection(const TDesignBoxItemArray& items);
    // The ribbon page rule; switchPage asks for the most fitting page.
    void ShowRibbonPagesForSelection(const TDesignBoxItemArray& items, bool switchPage);
    // The data-entry enabling after each selection.
    void UpdateActionStates();
    // All three over the canvas's selection.
    void RefreshRibbonForSelection(bool switchPage);
    bool CanRunDataEntryAction(QAction* action);
    void DataEntryActionExecute(QAction* action);
    void SetCanvasMode(TDesignBoxMode mode);
    void UpdateContextualMarker(TDesignBoxBaseItem* item);
    // The property panel's barcode controls for the first selected item.
    virtual void RefreshBarcodeProperties(TDesignBoxBaseItem* item);

    // ---- state other parts read ----
    TDesignBoxWidget& DesignBox() const { return *FDesignBox; }
    TWorkshopSettings& Settings() { return *fSettings; }
    int LabelsPerPage() const { return fLabelsPerPage; }
    int TemplatesAcross() const { return fTemplatesAcross; }
    int TemplatesDown() const { return fTemplatesDown; }
    int StartAtRow() const { return fStartAtRow; }
    const TemplateInfo& PageTemplateInfo() const { return fTemplateInfo; }
    TDesignLabelBrick* CurrentBrick() const { return fCurrentBrick; }
    int PageCountShown() const { return fPageCount; }
    const std::vector<bool>& PageShowEvery() const { return fFooter->PageShowEvery(); }
    TWorkshopMode WorkshopMode() const { return fWorkshopMode; }
    bool DesignModified() const { return fDesignModified; }
    const TDesignBoxItemArray& PrePrintItems() const { return fPrePrint; }
    const TDesignBoxItemArray& UserObjects() const { return fUserObjects; }
    // How often the page was laid out again (RefreshPage).
    int RefreshCount() const { return fRefreshCount; }
    QStringList& RecentFonts() { return fRecentFonts; }
    bool NeverAskDesignQuestion() const { return fNeverAskDesignQuestion; }
    void SetNeverAskDesignQuestion(bool v) { fNeverAskDesignQuestion = v; }
    // The notification line of the template (empty: the bar is collapsed).
    QString TemplateNotice() const;

    // ---- editor contract ----
    void LabelIndexChanged() override {}
    void CurrentBuildChanged() override;
    void BuildAdded(int buildNumber) override;
    int GetSplitAcross() override;
    int GetSplitDown() override;
    void DataStreamChanged(TSplitDataStream& split) override;
    void TerminalBlockHook() override {}
    void SplitAfterFillOutput(TDataStreamCollection& streams, TSplitDataStream& split) override;
    bool GetConfigModified() override { return fDesignModified; }
    void UpdateFontControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void SetLinkwareLoggedIn(bool value) override;
    void SetPageIndex(int index) override;
    void RefreshDataEntryMap() override;
    void CounterRenamed(TCounter* counter, const QString& oldName) override;
    TBuildFormParams GetParams() override;
    void EndUpdate() override;
    void DisableControls() override;
    void EnableControls() override;
    void UpdateFieldDisplay(TQzBaseField* field, bool focus) override;
    void AfterChangeFields(const std::vector<TQzBaseField*>& fields) override;
    void UpdateControls() override {}
    int GetIdealWidth() override { return 0; }
    void DataEntryPanelBeforeVisibleChanged(bool opening) override;
    void DataEntryPanelVisibleChanged(bool visible) override;
    QString Description() override;
    QString ClassDescription() override;
    void DataStreamsAfterFillOutput(TDataStreamCollection& streams,
                                    const std::vector<TSplitDataStream*>& splits) override;
    void SetPageNumber(int n) override;
    bool CheckCanClose() override;
    void NavigateToDataItem(int build, int list, int index, int r) override;
    QImage* createPreviewImage() override;

    // ---- page and navigation ----
    void loadTemplate();
    void internalLoadTemplate(bool withExtras);
    void RefreshPage(bool keepSelection);
    void PageChanged();
    void BeginPageUpdate() { ++fPageUpdateCount; }
    void EndPageUpdate() { fPageUpdateCount = fPageUpdateCount > 0 ? fPageUpdateCount - 1 : 0; }
    void UpdatePagination();
    void ShowGotoPage();
    void GotoBuild(int build, bool force);
    void LoadCutTemplateFromFile(const QString& fileName);
    // The data providers the page's field items call.
    void GetItemData(TDesignBoxItemBaseText* item, QString& text);
    void SetItemData(TDesignBoxItemBaseText* item, const QString& text);
    QString GetItemBarcodeData(TDesignBarCode* item);
    // The providers above, as the page's field items get them.
    TDesignFieldHandlers FieldHandlers();
    void WriteItemPicture(TDesignBoxBaseItem* item, QIODevice& stream);

    // ---- build selector ----
    void RebuildBuildsToolbar();
    bool AddBuildButton(int buildNumber);
    void RebuildBuildStrip(int buildNumber);
    void ShowBuildDown(int buildNumber);
    int HighestBuildButton() const;
    void RebuildBuildMenus();
    void RebuildOffsets();
    void ShowCurrentBuild(int buildNumber);
    void ShowBuildState(int buildNumber);
    void BuildButtonClick(QObject* sender);
    // Makes build current and shows it, in one update of the page.
    void switchToBuild(int build);
    std::vector<TAdvBuildToolbarButton*> BuildStripButtons() const;
    std::vector<TAdvBuildToolbarButton*> BuildToolbarButtons() const;

    // ---- design surface ----
    void initDesignBox();
    void initDesignBoxGraphics();
    void EnterDesignMode();
    void AutoOpenObjectList(bool open);
    void SetPrePrintVisible(bool visible);
    void UpdateZoomDisplay();
    void StartCleanUp();
    void UpdateRibbonHeader();
    static TItemOptions FieldItemOptions();
    // Posted messages (WM_APP + 600, WM_APP + 501).
    static constexpr int WM_APP = 0x8000;
    static QEvent::Type RedrawMessage();
    static QEvent::Type CollapseRibbonMessage();
    int RedrawMessagesHandled() const { return fRedrawMessages; }

    // The settings are stored when the window closes with a positive result.
    void FormClose(int modalResult);

    // ---- hooks the later parts fill ----
    virtual void initActions();
    virtual void initMenus();
    virtual void initObjectList();
    virtual void initBarCodeMenus();
    virtual void initRibbonCaptions();
    virtual void initControls();
    virtual void initRibbon();
    virtual void initSplitButtons();
    virtual void ApplyViewSettings();
    virtual void ZoomToLabel();
    virtual void FillPageColours();
    virtual void UpdateObjectList();
    void SelectItem(TDesignBoxBaseItem* item) { SelectItem(item, true); }
    virtual void SelectItem(TDesignBoxBaseItem* item, bool switchPage);
    virtual void NothingSelected();
    virtual void EnsureCurrentLabel();
    void UpdateSelectionUI();
    // The build, list and row (1-based) and counter of the data an item
    // shows: its own numbers, else those its job field's name carries; all
    // three 0 for an item that shows no data line (a header, a picture).
    void ItemDataPosition(TDesignBoxBaseItem* item, int& build, int& list, int& split, QString& counterName) const;
    // The object list selects the item and gives the text it shows for it
    // (empty without an object list).
    virtual QString ObjectListSelect(TDesignBoxBaseItem* item);
    void SetObjectListTitle(const QString& text);
    virtual void UpdateSelectionUI(const TDesignBoxItemArray& items, bool switchPage);
    virtual void FocusDataEntry(TDesignBoxBaseItem* item);
    virtual void MarkDesignModified();
    virtual void UpdateDataMatrixShapeSizes();
    virtual void RefreshDataEntryActions();
    virtual void ShowFont();
    virtual void ShowFieldFontInfo();

    // ---- property panel (WorkshopPropertyPanel) and the edits its controls
    //      make (frmWorkshopProperties.cpp) ----
    TWorkshopPropertyPanel& PropertyPanel() const { return *fProps; }
    void ApplyMeasurementUnit() override;
    void ConvertField(TQzBaseField* oldField, TQzBaseField* newField) override;
    void setBarCodeAlignment(int alignment);
    void cmbDMShapeSizeSelect(int index);
    void cmbPixelModeSelect(int index);
    void UpdateDesignItemsFont(const TFieldFontInfo& info);
    void SetBrushStyle(TBrushStyle style);
    bool SetBrushColor(TColor colour);
    void SetRotation(int angle, bool resize);
    // Lock aspect is one setting shown on two pages.
    void LockAspectExecute(bool on);
    void SetTextBackground(int style);
    void SetFontStyle(plat::FontStyle style, bool on);
    void ApplyFontSizeEdit();
    void ArrangeFields(bool vertical);
    void AlignSelection(int operation);
    void SizeSelectionTo(int kind);
    void ShowSplits();
    void ShowSplitCounts(int across, int down);
    // Stores the items' geometry in their job fields, tells the host, marks modified.
    void StoreSelectionGeometry(const TDesignBoxItemArray& items);
    void ConstrainMovedItems(const TDesignBoxItemArray& items);
    void MakeCurrentFromItem(TDesignBoxBaseItem* item);
    // The confirmation of the rotation question: 0 cancel, 1 all, 2 without PNG images.
    std::function<int(int pngCount, bool allPng)> RotationQuestion;
    // The arrange choice (0..3), -1 cancelled.
    std::function<int()> ArrangeChoice;
    bool DontSetObjectList() const { return fDontSetObjectList; }

    // ---- item creation, rows, divisions, deletion and layers (frmWorkshopCreate.cpp) ----
    void AddNewDataField(int symbology);
    void AddFixedText(TQzBaseField* field, bool edit);
    void AddFixedBarCodeItem(int symbology);
    // Symbology 0, or asked: the barcode-type dialog chooses.
    void AddFixedBarCode(int symbology, bool ask);
    void AddDesignField(TQzBaseField* field) override;
    bool IsArrangedInBrick(TDesignBoxBaseItem* label, TDesignBoxBaseItem* item) const;
    bool BrickFieldsArranged(TDesignBoxBaseItem* label);
    void AutoArrange(bool sort);
    // The current label's data fields laid out again, one row each.
    void ResetDataFieldRows();
    // The ribbon's drop-down menus on the buttons that open them.
    void hangDropDownMenus();
    // The canvas pop-up's entries for the selection.
    void mnuDesignerPopup();
    // Fit To Label: the zoomed objects scrolled to the view's corner.
    void ScrollToZoomedObjects();
    // An item read from a design file or the clipboard: the page's providers.
    void HandleDesignBoxAfterLoadItem(TDesignBoxBaseItem* item);
    // The page slider's hint.
    QString trackPagesGetTrackHint() const;
    void actDeleteItemsExecute();
    bool DeleteFields(const TDesignBoxItemArray& items);
    int CurrentLabelDataFieldCount() const;
    void LayerCommand(int kind);
    // The items of the fields on the current label (every label without one).
    void SelectItemsOfFields(const std::vector<TQzBaseField*>& fields);
    // Typed dimensions apply once, 500 ms after the last key; spin steps at once.
    void MarkDimensionEdge(int edge);
    void ApplyDimensionEdits(int edges);
    bool DimensionEditPending() const { return editTimer.isActive(); }
    void initItemCommands();
    void DesignBoxKeyDown(int& key);
    // Divisions (frmWorkshopDivisions.cpp): orientation is a TSplitOrientation.
    bool ChangeSplit(int& across, int& down, int orientation);
    // A custom division edit: tag 0 rows, 1 columns (1 to 9).
    bool ApplyCustomSplit(int tag, int value);
    void EnableSplitControls(bool enabled);
    void actAddBuildExecute();
    // Target 0 is text; ask opens the barcode-type dialog.
    void convertBarCodeAction(int target, bool ask);
    // The barcode menu's "Tag" says who opened it: 1 add, 2 convert.
    void BarCodeMenuItemClick(QAction* entry);
    void bindItemActions();
    // Pictures: the open dialog (kind 0 image, 1 logo, 2 warning symbol),
    // then a picture field at the label's top-left, fitted to the label.
    void AddPictureFromDialog(int kind);
    void AddImageItem(const QString& fileName);
    static QString PictureFilter();
    // Answers the picture dialogs (tests); none: the Qt file dialog.
    static void SetPictureDialog(TWorkshopPictureDialog dialog);

    // ---- canvas mouse, page resize, object-list handlers (frmWorkshopMouse.cpp);
    //      drawing, drawn and pasted items, the paste filter (frmWorkshopDraw.cpp);
    //      the custom division edits and the roll width ----
    void initMouseAndDrawing();
    // Page coordinates as the canvas reports them (pixels at the zoom).
    void HandleDesignBoxMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void HandleDesignBoxMouseUp(Qt::MouseButton button, int32_t x, int32_t y);
    // The dimension edits follow a drag only while Size && Position shows.
    void HandleDesignBoxMovingItems(const TDesignBoxItemArray& items, TPointF offset);
    void HandleDesignBoxSizingItems(const TDesignBoxItemArray& items, TPointF offset);
    void HandleDesignBoxPageResize();
    void spinPageWidthChange(int widthMM);
    // What the object list calls: the items it picked (by item identifier),
    // a counter's values, delete (kind 2), a layer move, a refresh.
    void ObjectListSelect(const std::vector<int64_t>& itemIds);
    void ObjectListGetData(const QString& counterName, QStringList& values);
    void ObjectListObjectEvent(TDesignBoxBaseItem* item, int kind);
    void ObjectListLayerEvent(TDesignBoxBaseItem* item, int kind);
    void ObjectListNeedRefresh();
    // A draw action switched on arms the canvas with its item class; off, select mode.
    void actDrawExecute(QAction* action, bool on);
    // An item just drawn or pasted gets its label, its job field and its copies.
    void AfterDrawOrPaste(TDesignBoxBaseItem* item, bool editAfter);
    void HandleBeforePasteItems(TDesignBoxBaseItemList& items);
    // A picture without a file: saved to a temporary file of the per-user folder.
    QString SaveUnnamedPicture(const QImage& picture);
    void customSplitChange(int tag);
    // The division edits under the custom-split switch, the roll width on
    // stretching stock; their tool bar when either shows.
    void ShowCustomSplitControls();
    QSpinBox *edAcross = nullptr, *edDown = nullptr, *spinPageWidth = nullptr;
    QPoint fMouseDownPos;
    Qt::MouseButton fMouseDownBtn = Qt::NoButton;
    // ==== text formatting, text and fill colours, colour scheme, Data Matrix options (frmWorkshopText.cpp) ====
    void initTextCommands();
    // The size step of the selected texts (+2 / -2 points, never below 4).
    void AlterFontSize(int step);
    void actFontAutoSizeExecute();
    void actNoTextAutosizeExecute();
    void actStretchToBordersExecute();
    void actSetFontExecute();
    void actGlobalFontExecute();
    void actResetFontExecute();
    void actFontColourExecute();
    void SetFontColor(TColor colour);
    void actAlignExecute(QAction* action);
    void actTextLayoutExecute(QAction* action);
    void actClipToRectExecute();
    void actTextCaseExecute(QAction* action);
    void actTextModsClick(QAction* action);
    void cmbFontNameSelectFontName(const QString& name);
    void cmbFontSizeChange(const QString& text);
    void txtTextFieldChange(QLineEdit* edit);
    // textBelowChanged: the text-below action changed, else cut-in text.
    void actBarCodeTextExecute(bool textBelowChanged);
    void ChooseFillColour();
    void actPenColourExecute();
    // A colour button's menu: a swatch (chosen) or "More Colours…".
    void ColourButtonChosen(QToolButton* button, bool swatch, TColor colour);
    void actColourOptionsExecute();
    void StoreJobColourScheme();
    void ColourSchemeChanged();
    void ApplyColourSchemeToItems();
    void EditDataMatrixOptions();
    void cmbLegacyShapeTypeChange(int index);
    void cmbPenStyleChange(int index);
    // A colour button clicked: the barcodes' colour, else the legacy shapes'.
    void ChooseSymbolColour(bool barcode);
    // The colour dialog of page-printer jobs: (parent, colour in/out, title);
    // tests answer it. None: QColorDialog.
    static void SetColourDialog(std::function<bool(QWidget*, TColor&, const QString&)> dialog);
    bool RunColourDialog(TColor& colour, const QString& title);
    bool fColourCoded = false;
    int fColourType = 3;
    TColor fColourFG = 0, fColourBG = 0;
    // ==== end of the text formatting block ====
    // ==== arrange, view and page commands (frmWorkshopView.cpp); clipboard,
    // find and data commands (frmWorkshopClipboard.cpp) ====
    QComboBox* cmbScalePc = nullptr; // the zoom box of the view tool bar
    // The label stock's colours ("%s colours" with its part number).
    QLabel* lblPageColours = nullptr;
    QComboBox* cmbPageColor = nullptr;
    void cmbPageColorChange(int index);
    // Zoom one step (with the message at the limit) and the typed or chosen scale.
    void actZoomInExecute();
    void actZoomOutExecute();
    void ApplyScaleText();
    void ShowScaleDialog();
    // Pages: one step (-1, 1), a jump by the slider's page size, a page.
    void actPageChangeExecute(int delta);
    void actPagePageLeftExecute();
    void actPagePageRightExecute();
    void GoToPageIndex(int index);
    void actGoToLongestExecute();
    void actGoToShortestExecute();
    void cmbStartAtRowSelect(int index);
    void actLiveUpdateTemplateExecute(bool on);
    // The live-update question (tests answer it); none: the shared Yes/No box.
    std::function<bool()> LiveUpdateQuestion;
    // Find: the text among the data of a build (index, -1 all builds) or of
    // every data field; true when an item showing it was selected.
    void FindText(const QString& text) { FindText(text, CurrentBuild() - 1, false); }
    bool FindText(const QString& text, int buildIndex, bool all);
    // index: the value's place in the counter when known (the search found
    // it), else -2 (looked up here).
    bool NavigateToText(TCounter* counter, const QString& text, bool all, int64_t index = -2);
    const QStringList& SearchHistory() const { return fSearchHistory; }
    void actEditCopyExecute();
    void actEditPasteExecute();
    // Copy data between fields and repeat the last line.
    void actCopyDataExecute();
    void actRepeatLastLineExecute();
    void CopyDataCounterUpdated(QObject* dialog, TCounter* counter);
    bool CopyDataMoveCopy(QObject* dialog, int source, TStreamOperation mode, const std::vector<int32_t>& targets);
    // The copy-data dialog (tests answer it); none: TfrmWorkshopCopyData.
    using TCopyDataDialog = std::function<bool(TfrmWorkshop& owner, TCounterSet* set, int source, int destination)>;
    static void SetCopyDataDialog(TCopyDataDialog dialog);
    void actGraphicSaveToFileExecute();
    // Answers the save-picture dialog (tests); none: the Qt file dialog.
    static void SetSavePictureDialog(TWorkshopPictureDialog dialog);
    void actHelpExecute();
    void actSaveExecute();
    // The data streams as JSON for the job's user data; empty stores nothing.
    virtual QString DataStreamsAsJson();
    void bindViewCommands();
    void bindClipboardCommands();
    // ==== end of the arrange, view, page, clipboard, find and data commands ====
    // ==== object list, file pane and design files (frmWorkshopObjectList.cpp, frmWorkshopExport.cpp) ====
    class TfrmWorkshopObjectList* fObjectList = nullptr;
    class TframeRibbonBackstagePane* fBackstage = nullptr;
    TfrmWorkshopObjectList* ObjectList() const { return fObjectList; }
    TframeRibbonBackstagePane* Backstage() const { return fBackstage; }
    // The save dialog: (parent, caption, start folder, file name, filter, default suffix) -> file or "".
    using TSaveDialog = std::function<QString(QWidget*, const QString&, const QString&, const QString&,
                                              const QString&, const QString&)>;
    // The ribbon's File button: shows the file pane over the client area, or takes it away.
    void ribbonFileButtonClick();
    void HideBackstage();
    // The file pane's requests: kind 0 save as, 1 save, 2 design, 3 JPEG, 4 PNG.
    void SaveRequest(int kind);
    void PrintRequest();
    void CloseRequest();
    void ExportDesign();
    void ExportPng();
    void ExportJpeg();
    // The items of the first data label with the label's geometry.
    void SaveLabelDesign();
    // Answers the save dialogs (tests); none: the Qt file dialog.
    static void SetSaveDialog(TSaveDialog dialog);
    // ==== end of object list, file pane and design files ====

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void AfterConstruction();
    void InitializeWorkshop();
    void buildLayout();
    void buildHeader(QWidget* parent);
    void buildRibbon(QWidget* parent);
    void createActions();
    void layoutRibbonPages();
    void bindActionHandlers();
    void applyDataEntryEnablingAtStart();
    void setActionImage(QAction* a, int index);
    void buildFooter(QWidget* parent);
    void buildSideBar(QWidget* parent);
    void initUI();
    void initGuidanceNotice();
    void FormShow();
    void firstShowQueued();
    void SaveSelection();
    void RestoreSelection();
    void getBuildRangeOfPage(int& first, int& last) const;
    void layoutDesignBox();
    void sbPagesScroll(int value);
    void cmbBuildNavSelect(int build);

    void cmbBuildsChange();
    void cmbOffsetSelect();
    void offsetOfCurrentBuild();
    void connectHostFinished();
    void spdDataEntryClick();
    TLabelList* currentBuildLabelList() const;

    TDesignBoxWidget* FDesignBox = nullptr;
    int fLabelsPerPage = 0;
    TLabelList* fHeaderList = nullptr;
    std::unique_ptr<TWorkshopSettings> fSettings;
    TDesignLabelBrick* fCurrentBrick = nullptr;
    // The ribbon page of the first showing: Design, or without split buttons
    // the data entry's page.
    plat::TRibbonPage* fDefaultPage = nullptr;
    int fPageUpdateCount = 0;
    QStringList fSearchHistory;
    bool fNeverAskDesignQuestion = false;
    bool fFirstShow = true;
    TQzBaseField* fSelectedField = nullptr;
    QPoint fSelItemPos{-1, -1};
    QSize fSelItemSize{-1, -1};
    int fSelLabelIndex = -1;
    TDesignBoxItemArray fPrePrint, faddOnObjects, fUserObjects;
    bool fSetSizeDirect = true;
    bool fFocusDataEntry = true;
    int fTemplatesAcross = 1, fTemplatesDown = 1, fStartAtRow = 1;
    bool fDesignModified = false;
    int fPageCount = 0;
    bool FUpdateTemplate = true;
    TemplateInfo fTemplateInfo;
    TWorkshopMode fWorkshopMode = lwViewing;
    QStringList fRecentFonts;
    QTimer editTimer, tmrGC;
    bool fHostConnected = false;
    bool fSettingsStored = false;
    int fRefreshCount = 0;
    int fRedrawMessages = 0;
    TWorkshopFooter* fFooter = nullptr;
    TWorkshopPropertyPanel* fProps = nullptr;
    // Controls no one outside the window reaches (tests find them by name).
    QToolButton *spdHelp = nullptr, *spdSave = nullptr, *spdPrint = nullptr, *spdDataEntry = nullptr,
                *spdCloseTemplateInfo = nullptr;
    QWidget *tbStartAtRow = nullptr, *tbBuildControl = nullptr, *pnlObjectList = nullptr;
    QWidget* tbBuilds = nullptr; // the holder of the large build buttons (in the "tbBuilds" group)
    QLabel *lblOffset = nullptr, *lblDataEntryHint = nullptr, *lblUnderlineCaption = nullptr,
           *pnlNonPrintingWarning = nullptr, *lblTemplateInfo = nullptr, *lblObjectListTitle = nullptr;
    QMenu *mnuTextAutoSize = nullptr, *mnuTextBackground = nullptr, *mnuTextCase = nullptr,
          *mnuDesignerBuilds = nullptr;
    QAction *actShowBuildColours = nullptr, *actShowFieldOutlines = nullptr, *actShowLabelOutlines = nullptr,
            *actShowAlignGuides = nullptr, *actShowPermalignGuides = nullptr, *actShowObjectListAuto = nullptr,
            *actLiveUpdateTemplate = nullptr, *actShowPrePrint = nullptr, *actShowRulers = nullptr;
    bool fCanvasUpdateOpen = false;
    plat::TCommandActions fCommands;

    // ---- property panel and selection state ----
    void initPropertyPages();
    void initCanvasEvents();
    QWidget* ribbonPage(QWidget*& page, const char* name, const QString& caption, int tag);
    QWidget* propertyGroup(QWidget* page, const char* name, const QString& caption);
    void bindNumericControls();
    // What the panel's boxes, sliders and lists ask for (outside updates).
    void ApplyPropertyEdit(TPropertyEdit edit, double value);
    // What the panel's font and text boxes ask for.
    void ApplyTextEdit(TTextEdit edit, const QString& text);
    // The barcode-type list's entry chosen ("Text" converts the barcodes).
    void ChangeBarcodeType(int index);
    // The typed left, top, width and height of the one selected item.
    void ApplyDimensionEdit();
    void bindPropertyActions();
    void canvasKeyPress(int key, const QString& text);
    void AfterMoveItems(const TDesignBoxItemArray& items);
    void AfterSizeItems(const TDesignBoxItemArray& items);
    void AfterEditItem(TDesignBoxBaseItem* item);
    void MoveAttempt();
    void AfterClipboard(int operation, const TDesignBoxItemArray& items);
    void DropFiles(int32_t x, int32_t y, const QStringList& files);
    TDesignBoxItemArray fSelectionHistory;
    bool FInSelectItem = false;
    bool fDontSetObjectList = false;
    bool fDontChangeFocus = false;
    // ---- item creation, rows, divisions, deletion and layers ----
    int fDesignEdges = 0;
    // The selection the typed edges were meant for: a pause that ends after
    // the selection changed applies nothing.
    TDesignBoxItemArray fDimensionTargets;
    bool fStepPending = false;
};
