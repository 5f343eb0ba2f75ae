#pragma once
// TformMain: the application's main window. It holds the current job, shows
// one of its pages in the page view, keeps menus, tool bars, caption and
// status bar in step with the mode, answers the messages of a second start,
// and shuts the program down step by step when it closes.
//
// The main window implements the editing library's IEditingShell and
// registers itself (and the document and printing hooks it answers) on
// creation. Windows and threads of later units (options, please-wait,
// splash, exit window, template browser, settings, news, update threads,
// locate thread, print orchestration) are reached through TMainHooks; a
// command whose handler is not set stays disabled whatever its rule says.
#include "editing/EditingShell.h"
#include "foundation/ui/BaseForm.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSlider;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QWheelEvent;
class QKeyEvent;
class TBrick;
class TImageMenu;
class TImageMenuItem;
struct TDocumentHooks;
class TJobSet;
class TLabelDefinition;
class TSelectedBricks;
class TUserTemplateList;
class TfrmDataEntry;
struct TPrintRunState;
struct TPrintRunOptions;
enum class TPrintSender;

// What the main window asks of units that come after it or land later.
// Every entry may be empty: the step is then left out.
struct TMainHooks {
    // First showing.
    std::function<void(const QString& event)> PlayNews;        // "Startup"
    std::function<void()> StartModuleUpdate;                     // module update thread
    std::function<void(bool showProgress)> ReloadTemplateCatalogue;
    std::function<void()> LoadDesktopSettings, LoadGeneralSettings;
    // Fills the recent-file menus and posts FileOpenMessage when there is a
    // file to open. Empty: the main window posts it for the command line's
    // file itself.
    std::function<void()> LoadFileSettings;
    std::function<bool()> SplashVisible;
    std::function<void()> WaitForSplash; // waits until it finished and hides it
    std::function<bool()> ViewerVisible; // picture viewer or video viewer
    // Printing (the print orchestration).
    std::function<bool()> PagePrinterPrinting, ThermalPrinting;
    // Shut-down.
    std::function<void()> SubmitPrintLog;
    std::function<QString()> BrowserCurrentFolder; // empty: no browser
    std::function<void()> CloseBrowser;
    std::function<bool()> LocateThreadRunning;
    std::function<void()> TerminateLocateThread;
    std::function<void()> SaveDesktopSettings, SaveGeneralSettings, SaveFileSettings;
    std::function<void()> StopUpdateThreads; // software, then module update
    // The web update check (TUpdateCheckMode: 0 at start-up, 3 at shut-down)
    // and the closing of an update tool this instance started.
    std::function<void(int mode)> CheckForUpdate;
    std::function<void()> CloseUpdateTool;
    // The exit window: created and shown, told each step, finished.
    std::function<void()> ShowExitWindow;
    std::function<void(const QString& doing)> ExitWindowDoing;
    std::function<void()> FinishExitWindow;
    // Messages.
    std::function<void(int copyIndex)> PrintCurrentPage; // on the current print record
    std::function<void(int code)> UpdateCallback; // the update tool's result code
    std::function<bool()> ReadRFIDTag;            // true when a tag was read
    // A data-entry window is showing (the refresh then waits for it).
    std::function<bool()> DataEntryBlocksRefresh;
};
TMainHooks& MainHooks();

// The settings texts the shut-down writes.
QString ClosedFilesKey();  // "Files\Closed"
QString CurrentFilesKey(); // "Files\Current"

class TformMain : public TBaseForm, public IEditingShell {
public:
    explicit TformMain(QWidget* parent = nullptr);
    ~TformMain() override;

    // --- state (see the field table of the window) ---
    bool LeftButtonDown = false, RightButtonDown = false;
    bool bDClickProtect = false;
    TBrick* LastmySender = nullptr;
    bool MakingCutTemplate = false, GroupSelecting = false;
    bool m_bJobStarted = false, m_bStartup = true, loopEdPageNum = false;
    QString FJobFullFileName, FTemplateFullFileName;
    std::unique_ptr<TBrick> SpareSender;
    TBrick* GroupDragBrick = nullptr;
    TLabelDefinition* GroupDragLabelDefinition = nullptr;
    std::vector<TBrick*> HoldGroupDragSelected;
    int FLastFitSize = 12;
    bool bTemplateEditing = false;
    QString FPort2, FPort;
    bool bClosing = false;
    bool LoadingTemplates = false;
    bool bHoldPP = false, bHoldST = false, bHoldVL = false;
    bool fUpdatingTemplate = false, fInRefresh = false, fDavivUredozerOpen = false, fInWebUpdate = false,
         fUpdatingControls = false;
    // A page redraw that a template rebuild stopped before it ran: the
    // rebuild's end asks for it again.
    bool fRefreshHeld = false;
    int MaxReopenItems = 10;
    std::unique_ptr<TSelectedBricks> FSelectedBricks;
    double ScaleX = 0, ScaleY = 0;
    double Zoom = 1.0;
    int PageNumMain = 0;
    int iStartRow = 1;
    int FSaveVPos = 0;
    int hWndUpdate = 0;
    int RefreshPasses = 0;    // pass counter of the refresh timer
    int RedrawCount = 0;      // page drawings done (tests, bench)
    int ShutdownRuns = 0;     // times the shut-down steps ran
    int BeepCount = 0;        // warning beeps given (page box, paging)
    bool QuitOnClose = true;  // closing ends the program (off in tests)

    // --- controls ---
    QMenuBar* mnuMain;
    QMenu *mnuFile, *mnuView, *mnuEdit, *mnuDevelopment, *mnuTemplate, *mnuHelp;
    QMenu *mnuReopen, *mnuReopenTemplate, *pmPaper;
    QToolBar *tbarMain, *tbTempMan, *tbPageControl;
    QWidget* pnlTempBar;
    QWidget* pnlTemplateInfo;
    QWidget *PanelJobDESCBASE1, *PanelQZPBASE1, *PanelAPPBASE1, *PanelTYPBASE1, *PanelQtyBASE1, *PanelCOLBASE1;
    QLineEdit *EditJobDesc1, *editQzp1, *EditApp1, *EditTyp1, *EditQTY1;
    QComboBox* cboPartNums;
    QLabel* lblPrintPreview;
    QScrollArea* ScrollBoxMainEdit;
    QWidget* PanelMainBase;
    QWidget* PanelPAPER; // holds the page image and the selection's handles
    QWidget* ImagePAPER;
    // The start tiles: an image menu on pnlGraphicMenu, the widget of its
    // own scroll box, which lies over the page view while the job has no
    // template.
    QScrollArea* ScrollBoxGraphicMenu;
    QWidget* pnlGraphicMenu;
    TImageMenu* GraphicMenu = nullptr;
    QWidget* PanelBuildBase;
    QTabBar* TabControlBuild;
    QCheckBox* CheckBoxViewAllBuilds;
    QStatusBar* StatusBarMAIN;
    QLabel* StatusPanels[3];
    QTimer* tmrRefresh;
    // The window's place and size are written a moment after they change
    // (not only at the exit), so that a crash does not lose them.
    QTimer* tmrSaveDesktop = nullptr;
    QSlider* tbViewScale;
    QLabel* lblZoom;
    QLineEdit* edPageNum;
    QToolButton *btnPageFirst, *btnPagePrev, *btnPageNext, *btnPageLast, *btnClose, *btnZoomOut, *btnZoomIn, *btn100Pc;

    // --- commands ---
    QAction* Action(const QString& name) const;
    QStringList ActionNames() const;
    // Sets what a command runs; until set it stays disabled.
    void SetCommandHandler(const QString& name, std::function<void()> handler);
    bool HasCommandHandler(const QString& name) const;
    // What the mode rules say of a command (before the handler test).
    struct TCommandRule {
        bool Visible = true, Enabled = true;
    };
    TCommandRule CommandRule(const QString& name) const;

    // --- modes, menus and status ---
    bool GetTemplateMode() const override;
    void SetTemplateMode(bool on) override;
    bool JobMode() const;
    bool TemplateEditMode() const;
    bool VuvizerodMode() const;
    bool JobStarted() const { return m_bJobStarted; }
    bool UpdatingControls() const { return fUpdatingControls; }
    void UpdateMenus();
    void UpdateModeView();
    void ArrangeActionBars();
    void SetCaption(bool aDoSetLayout) override;
    void ShowJobDetails();
    void pnlTemplateInfoResize();
    void UpdateStatusBarMain() override;
    void UpdateBuildTabs() override;
    void TabControlBuildChange() override;
    void SetToFirstPage() override;
    void UpdateListOffsets() override;
    bool PrinterSetup();
    // The thermal printer's ports and the background search for them
    // (MainPrinting.cpp).
    void FireUpLocateThread();
    void SetPort(const QString& port);
    void SetPort2(const QString& port);
    void InsertMenuEntry(QMenu* client, const QString& txt, int index, QAction* act);
    // "Files\Closed" and "Files\Current" from the Reopen menu and the open job,
    // written whenever a job file joins the menu and at the shut-down.
    void SaveReopenList();
    // The main tool bar keeps its commands while the window has room for
    // them; the template bar beside it takes what is left.
    void LayoutToolBars();
    void ProcSetScreenPrnRecModes(TPrnRec& APrnRec) override;
    // Paging and zoom.
    void EdPageNumChange();
    void PrevPage();
    void NextPage();
    void LastPage();
    void SetZoomPosition(int position, Qt::KeyboardModifiers mods); // the track bar moved
    void ZoomIn();
    void ZoomOut();
    void Zoom100();
    int PageCount() const; // over every build or the current one, as the view shows
    // View toggles.
    void ViewToggled(const QString& name);

    // --- page view ---
    void RefreshImage() override;
    void RefreshTick();
    void PageInformationUpdate();
    void PutImagePaperOnPanel() override;
    void DrawMenu() override;
    void ShowWorkshopPlaceholder();
    void TURNSelectedOFF();
    void TURNSelectedOn();
    void SelectUTLBricks(TUserTemplateList* aUTL);
    void ProcSetvOffset(int iPart, int iScale);
    TBrick* ItemAt(int x, int y) const;
    void PanelPAPERMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelPAPERMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void PanelPAPERMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelPAPERDblClick();
    // Drags are taken only from a panel other than "PanelDragPad" and only
    // over a label; dropping changes nothing.
    bool PanelPAPERDragOver(QObject* source, int x, int y) const;
    void PanelPAPERDragDrop();
    void FormMouseWheel(int wheelDelta, Qt::KeyboardModifiers shift);
    QImage& PageBitmap() { return FPage; }

    // --- the data-entry window's events (MainEditorEvents.cpp) ---
    // Binds a handler of this window to every event of the data-entry window
    // (again before each session; the new-job wizard calls it too) and makes
    // it the window the page view waits for.
    void AttachDavivUredozerEvents(TfrmDataEntry& form);
    // The main window after a session: page, view toggles, commands, details.
    void ReturnFromDataEntry(TfrmDataEntry& form);
    // "Vuzer Ovodirod" (also the page's double click): the job at the page shown.
    void EditDavivUredozer();
    // The session's data-entry window; nullptr outside a session.
    TfrmDataEntry* DataEntryWindow() const;

    // --- life cycle and messages ---
    void FormShow();
    bool FormCloseQuery();
    // The session ends (SIGTERM): every event loop ends at once, modal
    // dialogs' included, and EndTerminatedSession then runs the shut-down
    // steps without questions. Nothing waits for the user.
    void TerminateSession();
    bool Terminating() const { return FTerminating; }
    // The zoom label beside the "100%" button: the zoom in percent, empty at 100.
    void ShowZoomLabel(int position);
    // After the message loop: the shut-down steps of a terminated session.
    void EndTerminatedSession();
    // A second start's arguments (as the copied-data message brings them).
    void ExecMessageEvent(const QStringList& arguments);
    // Opens the file chosen at start-up.
    void FileOpenMessage();
    void PostFileOpenMessage();
    // Opens the file a second start handed over, as File > Open does, once
    // nothing works on the open job (see HandOverMustWait).
    void OpenHandedOverFile();
    // True while a modal window, a popup, a print run or anything holding
    // the job (TJobHold) is active: the job is not replaced under them.
    bool HandOverMustWait() const;
    void RFIDTagRead();
    // One page printed on the request's record (in-process only; nothing is
    // taken from another process for it).
    struct TPagePrintRequest {
        TPrnRec* PrnRec = nullptr;
        int CopyIndex = 0;
    };
    void ExecPagePrint(const TPagePrintRequest& request);
    void UpdateCallback(int code);
    bool ActionRefused() const;

    // --- print orchestration (MainPrint.cpp) ---
    void actFilePrintExecute(TPrintSender sender);
    // Fills a record of job for the run's output device (thermal printer or
    // page printer) with the calibration of that printer.
    void PreparePrnRec(TJobSet& job, const TPrintRunOptions& run, TPrnRec& APrnRec);
    // The record's current page of job for one copy (the record is current
    // meanwhile); false when it was not printed.
    bool PrintOnePage(TJobSet& job, TPrnRec& APrnRec, int copyIndex);
    // Whether side 2 of a double-sided run starts after side1's lead-in.
    bool AskSide2(const TJobSet& job, const TPrnRec& side1);
    void PrepareJobMaterial(TJobSet& job);
    void StretchBitmapToPrinter(const QRect& rect, const QImage& bitmap);
    // The graphical fine tune, with the print command's busy flag cleared
    // while it shows; true when confirmed.
    bool ShowGraphicFineTune();
    void actFileShowPrintersExecute();
    bool PagePrinterPrinting() const;
    bool ShutdownDone() const;

    // --- IEditingShell ---
    QString JobFullFileName() const override { return FJobFullFileName; }
    void SetJobFullFileName(const QString& name) override;
    QString TemplateFullFileName() const override { return FTemplateFullFileName; }
    void SetTemplateFullFileName(const QString& name) override;
    TTemplateInfoBoxes GetTemplateInfo() const override;
    void SetTemplateInfo(const TTemplateInfoBoxes& boxes) override;
    void LayoutTemplateInfoPanel() override { pnlTemplateInfoResize(); }
    void ShowMainPanel() override;
    void ChangeSizeMode() override;
    void SetColourCoded(bool on) override;
    void SetViewLabels(bool on) override;
    void SetViewPrePrinting(bool on) override;
    void SetIgnoreControlEvents(bool on) override { fUpdatingControls = on; }
    TSelectedBricks* SelectedBricks() override { return FSelectedBricks.get(); }
    bool JobSaveDialog(const QString& folder, QString& fileName) override;
    bool TemplateOpenDialog(const QString& folder, QString& fileName) override;
    bool TemplateSaveDialog(const QString& folder, QString& fileName) override;
    QImage* PageImage() override { return &FPage; }
    int PageScrollX() const override;
    bool PrintRunning() const override;
    void HideGraphicMenu() override;
    void RepaintPageImage() override;
    bool ExecuteMainAction(const QString& name) override;
    bool MainActionChecked(const QString& name) const override;
    // The template browser's (shell/Browser).
    bool BrowserExecute(QString& currentFile) override;
    void ShowVideo(const QString& fileName) override;
    bool HasTemplateCatalogue() const override;
    bool AssignCatalogueProps(const QString& fileName, const QString& partNumber, TTemplateSet& ts) override;
    int CountUsableTemplates() const override;
    QString BrowserMaterial() const override;

    // The job folder and the template folder the file names last set.
    QString JobFolder, TemplateFolder;

protected:
    bool CloseQuery() override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();
    void ShutDownSteps();
    bool FTerminating = false;
    bool FHandOverWaiting = false;
    void createActions();
    void createMenus();
    void createToolBars();
    void createInfoPanel();
    void createPageView();
    void createStatusBar();
    void buildStartTiles();
    void applyTemplateInfoToggle();
    void applyRules();
    void startTileClicked(TImageMenu* menu, TImageMenuItem* item);
    void showStartTiles();
    void installHooks();
    void installPrintingHooks();
    void removePrintingHooks();
    void locateWhenNeeded();
    void fieldEditorFollowsSelection();
    void doing(const QString& text);
    QAction* newAction(const QString& name, const QString& caption, const QKeySequence& key = {}, bool checkable = false);
    void runCommand(const QString& name);
    bool printing() const;
    void setPageBox(int page);
    // The job's pages; a counter with too many values counts none and is
    // told once (queued: callers may be inside a paint or a command update).
    int32_t jobPageCount(TJobSet* job, bool all) const;
    void tellCounterOverflow(const QString& message) const;
    mutable QString FToldOverflow;

    QImage FPage;
    TPrintRunState& printRun();
    std::shared_ptr<TPrintRunState> FPrintRun; // made by the first print
    std::shared_ptr<TDocumentHooks> FPrevDocumentHooks; // what answered before this window
    std::function<QString()> FPrevSecondPort, FPrevTemplateFileName;
    QHash<QString, QAction*> FActions;
    QHash<QString, std::function<void()>> FHandlers;
    QHash<QString, TCommandRule> FRules;
    bool FShown = false;
    QSize FStartTilesShownAt; // the tile box's size when the tiles were laid out
    bool FInShutdown = false;
    bool FTemplateInfoVisible = false;
    bool FFileOpenPosted = false;
    QString FFileToOpen;
    QPointer<TfrmDataEntry> FDataEntry;
};

// The one main window (nullptr until created and after it was freed).
TformMain* formMain();

// Decodes the main tool bar's pictures (any thread; the start's worker does
// it ahead of the main window).
void PreloadMainToolBarPictures();
