#pragma once
// TfrmDataEntry: the modal window in which a job is designed and filled.
// It picks the design editor by the job's design type, embeds and wires it,
// and holds the build layers (the lines of the current build), the output
// column, the build and "From next:" buttons, the two refresh timers, the
// imports and the close rules.
#include "document/TmpSet.h"
#include "editing/BaseBuildForm.h"
#include "editing/DataEntryActions.h"

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IQzBaseMultiLineImport;
class IQzMultiLineFields;
class QAbstractButton;
class TGS1BarCode;
class QLabel;
class QListView;
class TLinkwareAPILogin;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TArrow;
class TBuild;
class TBuildLayers;
class TCounter;
class TCounterSet;
class TDataEntryOutputModel;
class TQzToggleButton;
class TfrmPleaseWait2;

// The editor class for a design type: a label design gives "TfrmWorkshop"
// when the Alt key's state equals the VIVOR switch, else "TfrmBuild"; a
// patch panel "TfrmPatchPanel", a terminal block "TfrmTerminalBlock".
QString DataEntryEditorClassName(int designType, bool altDown, bool vivorOn);
// The keyboard state read while a job opens; tests set their own.
using TKeyboardModifiersQuery = std::function<Qt::KeyboardModifiers()>;
void SetDataEntryKeyboardQuery(TKeyboardModifiersQuery query);
Qt::KeyboardModifiers DataEntryKeyboardModifiers();
// Output list font sizes stay within 8..12 points.
int ClampOutputFontSize(int points);
// A screen at most 2560 pixels wide, or a maximised owner, opens the window maximised.
bool DataEntryOpensMaximised(int screenWidth, bool ownerMaximised);

// The import windows, made through factories the import libraries (and
// tests) register; without one a command says the import is not available.
enum TDataEntryImportKind { ikCSV, ikSpreadsheet, ikLinkwareLive };
struct TDataEntryImportRequest {
    TDataEntryImportKind Kind = ikCSV;
    QWidget* Owner = nullptr;
    QString FileName;
    bool GS1 = false;
    bool HeadersPresent = true;
    bool AEMImport = false;
    QString CounterName;
    int CurrentTarget = 0;
    int TargetCount = 0;
    std::vector<int> Positions, WheelCounts, ValueCounts;
    int RollCount = 1;
    QString LineWord;
    int DataType = 0; // LinkWare Live: 0 cable IDs, 1 assets
    bool UseBuildColours = false;
    std::vector<TQzBaseField*> Fields; // the current list's fields (CSV)
    QRect MainRect;                     // the main window's bounds
    // LinkWare Live: the signed-in login, one font per line, the lines
    // holding GS1 data and the data-entry window's client rectangle.
    TLinkwareAPILogin* Login = nullptr;
    std::vector<QFont> LineFonts;
    std::vector<int> GS1Lines;
    QRect ClientRect;
};
class IDataEntryImportWindow {
public:
    virtual ~IDataEntryImportWindow() = default;
    virtual bool Execute() = 0; // modal; true when confirmed
    virtual IQzBaseMultiLineImport& Result() = 0;
    virtual bool AreHeadersPresent() { return true; }
    virtual const TGS1BarCode* BarCode() { return nullptr; }
    // The CSV window's caption text field per import line; nullptr when it has none.
    virtual IQzMultiLineFields* Fields() { return nullptr; }
    // LinkWare Live: the persona active when the window closed; -1 for none.
    virtual int ActivePersonaIndex() { return -1; }
};
using TDataEntryImportFactory =
    std::function<std::unique_ptr<IDataEntryImportWindow>(const TDataEntryImportRequest& request)>;
// A null factory removes the kind.
void RegisterDataEntryImport(TDataEntryImportKind kind, TDataEntryImportFactory factory);
// The CSV and spreadsheet windows of import/ and the LinkWare Live window
// of linkware/ (registerEditingClasses calls it).
void RegisterStandardDataEntryImports();
// The LinkWare Live window of linkware/ (RegisterStandardDataEntryImports calls it).
void RegisterLinkwareDataEntryImport();
// The factory registered for a kind; an empty one when there is none.
TDataEntryImportFactory DataEntryImportFactoryFor(TDataEntryImportKind kind);
// The open dialog of the file imports: the chosen file, empty when cancelled.
using TImportFileDialog = std::function<QString(const QString& folder, const TImportDialogSettings& settings)>;
void SetImportFileDialog(TImportFileDialog dialog);

// The lines an import fills: the current build's (and list's) counters.
struct TImportTarget {
    TCounter* Counter = nullptr;
    int Position = 0;
    int WheelCount = 0;
    int ValueCount = 0;
};
struct TImportTargets {
    std::vector<TImportTarget> Targets;
    int CurrentTarget = 0;
    int CurrentWheel = -1;
};

// Offset kinds of the "From next:" buttons.
struct TNextButtonsNeeded {
    bool label = false, line = false, page = false;
};

// The posted request that closes the window with a modal result.
class TDataEntryCloseRequest : public QEvent {
public:
    explicit TDataEntryCloseRequest(int result);
    int Result;
};

class TfrmDataEntry : public QDialog, public IDataEntryImports {
public:
    explicit TfrmDataEntry(QWidget* owner);
    ~TfrmDataEntry() override;

    // Modal sessions; true when the window closed with a positive result.
    bool Execute();
    bool EditBuild(int pageIndex);
    // The loading sequence without the modal loop (Execute and EditBuild run
    // it, then exec()); tests drive the shown window after it.
    void OpenSession(bool newJob, int pageIndex);
    // The close rules: the modal result the window would close with, or
    // false when it stays open.
    bool CloseQuery(int& modalResult);

    void CreateBuildForm(TfrmPleaseWait2* pleaseWait);
    void BeginUpdate();
    void EndUpdate();
    bool UpdatingControls() const { return fUpdateCount > 0; }
    int GetDataCount(const QString& name) const;
    void DeleteCounter(const QString& name, bool visual);
    void SetLayout();
    void RequestUpdate(int flags);
    void ClearTimer();
    void DrawBuildPanel(bool clear);
    void SetLayerFromField(TQzBaseField* field);
    void FillOutput();
    void FillOutput2();
    void LoadLayers2();
    void UpdateRepeatAvailability();
    void UpdateDataEntryHeader(TCounter* counter);
    bool HasLayers() const;
    bool HasCountersAndEditor() const;
    void SizeDataEntryPanel();
    void RefreshMinimumWidth();
    int LegacyWidth() const;
    void ApplyOpenedWidth();
    int OpenedWidth() const { return fOpenedWidth; }
    void HandleFocusWheel(bool show, bool focus, TQzBaseField* field, QChar key);
    bool MoveCopyData(int from, const std::vector<int>& to, TStreamOperation op);
    void ShowDataEntryPanel(bool show);
    bool DataEntryPanelOpen() const;
    void btnAddBuildClick();
    void btnBuildSelectClick(int buildNumber);
    void btnNextClick(QAbstractButton* clicked);
    void ToggleOutputColumn();
    // The output splitter dragged to leave the column this wide.
    void splitterOutputMoved(int width);
    // The data-entry splitter moved: the lines take the scroll box's width.
    void splitDataEntryMoved();
    static constexpr int OutputSplitterMinimum = 90;
    void RunActionRequest(const QString& name);
    int getpageIndex() const;
    static TNextButtonsNeeded NextButtonsNeeded();

    TOFFsetType OffsetTo() const;
    void SetOffsetTo(TOFFsetType kind);
    QWidget* BuildPanel() const;
    int BuildCount() const;
    bool ImmediateUpdate() const;
    TfrmBaseBuildSettings* Editor() const { return frmBuild; }
    TBuildLayers* Layers() const { return FBuildLayers.get(); }
    const QStringList& OutputLines() const { return fVirtualOutput; }
    std::vector<int>& LayerQueue() { return fLayerQueue; }
    bool LegacyWorkshop() const { return fLegacyWorkshop; }
    bool NewJob() const { return fNewJob; }
    QString DataEntryHeaderText() const;
    QString OutputHeaderText() const;
    // For the test of the timers: the pending refresh flags.
    int PendingFlags() const { return fPendingFlags; }
    void RunRefreshTimer() { tmrRefreshTimer(); }
    void RunBufferTimer() { tmrDataEntryBufferTimer(); }

    // IDataEntryImports.
    void actSegImpIDSExecute() override;
    void actSegImpCSVExecute() override;
    void actSegImpGS1Execute() override;
    void actSegImpXLSExecute() override;
    void actSegImpLinkwareLiveLabelsExecute() override;
    void actSegImpLinkwareLiveAssetsExecute() override;
    void actSegLinkwareLogoutExecute() override;
    void ImportAEMCSV() override;

    TImportTargets GetImportTargets() const;
    // false when the user declined the GS1 reset: nothing was changed.
    // beforeWrite runs once the import is sure to go on, before any line changes.
    bool FillFromImport(IQzBaseMultiLineImport& result, const TImportTargets& targets, const TGS1BarCode* barcode,
                        bool gs1, int currentWheel, const std::function<void()>& beforeWrite = {});
    void ImportFromFile(bool gs1, const TImportDialogSettings& dialog);
    void RunCSVImport(const QString& fileName, bool gs1);
    void ImportSpreadsheet();
    void LinkwareLiveImport(int dataType);
    int SpreadsheetRollCount() const;
    // LinkWare Live: the window's login (made on the first import, kept to
    // the end); signs in through the login window when it is not valid.
    TLinkwareAPILogin* LinkwareLogin() const { return fLinkwareLogin.get(); }
    bool LinkwareSignIn();
    // One font per field of the job's current list: a text field's own, else the job's.
    std::vector<QFont> LinkwareLineFonts() const;
    void AddImportCaptionFields(IQzMultiLineFields& captions, const TImportTargets& targets);
    // A file dropped on the window: the next file import takes it without the dialog.
    void SetDragInfo(const QString& file) { fDragInfo = file; }

    // Controls.
    QWidget *pnlTop = nullptr, *pnlDataEntryActions = nullptr, *pnlJobTools = nullptr, *spacerPadding = nullptr;
    QLabel* lblHeader = nullptr;
    TQzToggleButton* btnToggleDataEntry = nullptr;
    QToolButton *btnSave = nullptr, *btnPrint = nullptr;
    QSplitter* splitDataEntry = nullptr;
    // The editor's band above the columns (HostedTopBand), when it has one.
    QVBoxLayout* fMiddle = nullptr;
    QWidget* pnlBuildSettings = nullptr;
    QWidget *pnlDataEntry = nullptr, *pnlDataEntryInner = nullptr, *pnlBase = nullptr;
    QLabel* pnlDataEntryHeader = nullptr;
    QScrollArea* sbBuild = nullptr;
    QWidget* sbBuildPanel = nullptr;
    QWidget* pnlNoDataEntry = nullptr;
    QLabel* lblNoData = nullptr;
    QWidget *pnlOutputArrowParent = nullptr, *pnlOutputParent = nullptr;
    TArrow* faOutput = nullptr;
    QWidget* splitterOutput = nullptr;
    QLabel* pnlOutHeader = nullptr;
    QListView* outputControl = nullptr;
    QWidget *pnlBottom = nullptr, *pnlBuildControl = nullptr, *pnlStartAt = nullptr;
    QToolButton* btnAddBuild = nullptr;
    QLabel* lblStartingAt = nullptr;
    QToolButton* btnFinish = nullptr;
    QTimer *tmrRefresh = nullptr, *tmrDataEntryBuffer = nullptr;

    // Events for the main window (an unassigned one is skipped).
    std::function<void(TfrmDataEntry*, const QString&)> OnHeaderChanged;
    std::function<void(TfrmDataEntry*, TUserTemplateListSet*)> OnNewUserTemplateListSet;
    std::function<void(TfrmDataEntry*)> OnInitSession, OnPreBuild, OnNeedPreviewUpdate, AfterUpdateTemplate,
        OnPrintJob, OnNeedLocatePrinter, BeforeMakeTemplate, OnCancelRefresh, OnChangeBrickSize, OnRefresh,
        AfterDataModify, AfterImport, BeforeUpdateTemplate;
    std::function<void(TfrmDataEntry*, int)> AfterZoomChange, AfterUnitsChanged, AfterPageChanged, AfterBuildChanged;
    std::function<void(TfrmDataEntry*, TOFFsetType, const QString&, int)> AfterOffsetChange;
    std::function<void(TfrmDataEntry*, const TViewFlags&, bool)> AfterMakeTemplate;
    std::function<void(TfrmDataEntry*, bool immediate)> OnRefreshFields;
    std::function<void(QObject*, const plat::Font&, int, bool)> OnFontChanged;

    // The posted close request: its value becomes the modal result.
    static int CloseRequestEventType();

protected:
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool event(QEvent* e) override;

private:
    void BuildControls();
    int OutputArrowWidth() const;
    void UpdateToggleImage();
    void AnimateDataEntryPanel(bool opening);
    static constexpr int PanelAnimationDelayMs = 10;
    int OutputSplitterWidth() const;
    void MakeActions();
    void WireEditor();
    void PostCreateSetup();
    void SetInitialBounds();
    void ShowingSetup();
    void StoreGeometry();
    void ConnectLayers();
    void ActivateCurrentLayer();
    void OnChangeLayer();
    void SetOutputFont(const plat::Font* font);
    void SyncNextButtons();
    void tmrRefreshTimer();
    void tmrDataEntryBufferTimer();
    QColor LayerColour(TBuild* layer) const;
    TJobSet& job() const;
    QString Title() const;
    // GS1 barcode fields (their own file: the barcode and arrow enums clash).
    static bool IsGS1BarcodeField(TQzBaseField* field);
    QString ChooseImportFile(const QString& folder, const TImportDialogSettings& dialog, bool& fromDialog);
    void RefreshAfterImport();
    void SetLinkwareSignedIn(bool signedIn);
    // The program's colour coding from the eight build colours (the import windows paint with it).
    static void SetImportColourCoding();
    // The legacy GS1 import asks which line takes the barcode; false when cancelled.
    bool ChooseGS1Target(TImportTargets& targets);
    static QString ImportLineWord(TBuildFormParams params);
    void ConvertGS1BarcodeToText(TLabelDefinition* def, TQzBaseField* field);
    TQzBaseField* MakeGS1BarcodeField(TLabelDefinition* def, const TGS1BarCode& settings, TQzBaseField* field);

    TfrmBaseBuildSettings* frmBuild = nullptr;
    std::unique_ptr<TBuildLayers> FBuildLayers;
    std::unique_ptr<TDataEntryActions> fActions;
    TCounterSet* FCounterset = nullptr;
    QStringList fVirtualOutput;
    TDataEntryOutputModel* fOutputModel = nullptr;
    std::vector<int> fLayerQueue;
    std::vector<QPointer<QToolButton>> fBuildButtons;
    std::vector<QPointer<QToolButton>> fNextButtons; // Label, Line, Page
    bool fAutoSizing = false;
    bool fNewJob = true;
    bool fLegacyWorkshop = false;
    bool fCloseConfirmed = false;
    int fUpdateCount = 0;
    int fHoldPageIdx = 0;
    int fPendingFlags = 0;
    int fOutputWidthTag = 145;
    int fOutputDragWidth = 145;
    bool fAnimatePanel = false;
    int fOpenedWidth = 520;
    bool fCSVHeadersPresent = true;
    QString fSaveCaption, fMainCaption;
    QString fDragInfo;
    bool fAEMImport = false;
    QPointer<QWidget> fParentWnd;
    std::unique_ptr<TLinkwareAPILogin> fLinkwareLogin;
    QString fSavedLinkwareUserID;
    bool fForwardingKey = false;
};
