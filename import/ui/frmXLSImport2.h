/*
 * Declares the import form, which joins the worksheet side of an import to the output side. Files
 * are read into one workbook object, the grid's mouse handlers turn presses and drags into a cell
 * rectangle plus a tool, and what the tool marks belongs to the output streams held by the form.
 * The loaded workbook, the stream list, the selected stream and the current select mode are shared
 * by nearly all the commands, so a change to one of them has to reach the grid, the line tabs and
 * the output lists. A caller runs Execute() first and then reads the result through the IXlsImport
 * getters.
 */
#pragma once
// The spreadsheet import window: the data-entry window opens it for the
// lines of a label; the user marks worksheet cells with five tools (cells,
// repeats, interleave, deselect, edit), finds and replaces, opens and saves
// import macros, and "Import" hands back one list of label texts per line.
#include "import/ui/XLSImportGrid.h"
#include "import/classWorksheetMacro.h"
#include "import/interfaces_Kestrin.h"

#include "foundation/QzEventTypes.h"

#include "foundation/ui/Ui.h"

#include <QPoint>
#include <memory>
#include <vector>

// Pointers are enough for the members below, so these names stay incomplete here. Code that calls
// into one of these classes or deletes such an object must include its full header first.
class QCheckBox;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class TBaseCellDecorator;
class TOutputCellList;
class TVirtualListModel;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QAction;
class QActionGroup;
class TSheetTabBar;
class TNotificationBand;

// What the shell provides the import windows at start-up (import/ never
// includes the shell): the please-wait window, the tutorial video window and
// the file dialogs. Without them no please-wait shows, "Tutorial…" does
// nothing visible, and the file dialogs are Qt's own.
struct TXLSImportHooks {
    // A hook that was not assigned is an empty std::function, and calling one throws
    // std::bad_function_call, so test each hook before the call.
    std::function<void(const QString& aPrompt, const QString& aCaption)> ShowPleaseWait;
    std::function<void()> StepPleaseWait;
    std::function<void()> HidePleaseWait;
    std::function<void(const QString& aMenuFile)> ShowTutorial;
    // An empty name means the dialog was cancelled.
    std::function<QString(QWidget* aParent, const QString& aFilter, const QString& aFileName)> OpenFileName;
    // The third argument differs from OpenFileName: here it is the default extension and the file
    // name comes fourth. Both are QString, so the compiler does not notice a swap.
    std::function<QString(QWidget* aParent, const QString& aFilter, const QString& aDefaultExt, const QString& aFileName)>
        SaveFileName;
};
// Assign hooks through the returned reference; storing the result in a plain "auto" variable makes
// a copy, and hooks set on that copy do not reach the original.
TXLSImportHooks& XLSImportHooks();

// The badge at the right end of an output entry: the repeat count of its
// first repeats cell (the line's default quantity without one) with
// ooShowQuantity, else the entry number.
QString OutputBadgeText(const TOutputStream& aStream, int aIndex);

// Being both a form and an IXlsImport, one object serves as the window and as the holder of its
// result, so it must outlive the caller's reading of the output. A call with just the first five
// arguments gets no colour coding, colour index 0, roll count 1 and the stream ident "Line".
class TfrmXLSImp : public plat::Form, public IXlsImport {
public:
    // aColourCoding and aLastColourIndex are the caller's; line colours come
    // from the shared colour-coding list, which the caller fills first.
    TfrmXLSImp(QWidget* AOwner, const std::vector<int>& aStreams, int aCurrentStream, const QString& aFileName,
               TXLSImportOptions aOptions, const std::vector<TColor>& aColourCoding = {}, int aLastColourIndex = 0,
               int aRollCount = 1, const QString& aStreamIdent = QStringLiteral("Line"));
    ~TfrmXLSImp() override;

    // IXlsImport
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool getAddToStream(int index) override;
    int OutputCount() override;
    int TotalLineCount() override;
    TStringObjectList* Output(int index) override;
    int FileCount() override;
    QString FileName(int index) override;
    bool Execute() override;
    // Forwards to the virtual Execute(), so both entry points run the same code, including an
    // override in a derived class.
    bool ExecuteImport() override { return Execute(); }
    QString asJson() const;

    // The filters are static, so they can be asked for before any import window exists.
    static QString FileFilter();
    static QString FileFilterAppend();
    static QString MacroFileFilter(bool aInclLegacy);

    // Commands.
    void ChooseAndOpenFile(bool aAppend);
    void OpenFile(const QString& aFileName, bool aAppend);
    void PasteAsWorksheet();
    void PasteKey();
    bool SaveMacroAs();
    void FindReplace();
    void ShowOptions();
    void ChooseSortOrder();
    void Tutorial();
    void ZoomBy(int aDelta);
    void ZoomReset();

    // Tools.
    void SetSelectMode(TCellSelectMode aMode);
    TCellSelectMode SelectMode() const { return fSelectMode; }
    void UpdateToolDisplay();
    void ShowToolMessage(const QString& aText, TColor aColor, int aDelay);
    void StartSelectModeTimer(int aInterval);
    void MsgTimerTimer();
    void SelectModeTimerTimer();

    void ShowSheet();
    void SortQuantityByExtent();
    // Takes the header row count from before the change; the new count is not passed and has to
    // come from the form's own state.
    void ChangeHeaderRows(int aOldCount);
    void ShowNotification(const QString& aText);
    void ActivateStream(int aIndex);
    int SelectionCount() const;

    // Output lines.
    void AddOutputStream();
    void RemoveOutputStream();
    void RenameOutputStream();
    void CopyMoveLines();
    // The copy/move of the select-output dialog; true when a line was handled.
    bool MoveCopyStreams(int aFromIndex, const std::vector<int>& aToIndexes, TStreamOperation aOperation);
    void RebuildOutput();
    void UpdateControls();
    void ClickOutputEntry(int aIndex);
    void DoubleClickOutputEntry(int aIndex);
    int OutputListCount() const;
    QString OutputListText(int aIndex) const;
    bool Rebuilding() const { return fRebuilding; }
    QString StatusText() const { return fStatusText; }
    // Const and borrowed: callers may look at the list but must not keep the pointer across a
    // rebuild of the output.
    const TOutputCellList* SelectedOutputCellList() const { return fSelectedOutputCellList; }
    // Output commands.
    void Transform();
    void InsertText();
    void ClearSelections(bool aAll);
    void ClearAllStreams(TClearCellTypes aCellTypes, TClearMiscOptions aMiscOptions);
    void CopyOutputToClipboard();
    void ToggleMerge();
    void ToggleInterleave();
    void ToggleTransformedAndOriginal();
    void SetDecoratorsEnabled(bool aSuffix, bool aEnabled);
    void ManageDecorators(bool aSuffix);
    void SwapDecorators();
    // Edits a separator or sequence decorator; true on OK.
    bool EditDecorator(TBaseCellDecorator* aDecorator);
    // In this group aSuffix picks the side, false for prefixes and true for suffixes, and aIndex
    // counts within that side alone. The same index therefore names different decorators depending
    // on the flag.
    void AddDecorator(bool aSuffix, bool aSequence);
    void DeleteDecorator(bool aSuffix, int aIndex);
    void MoveDecorator(bool aSuffix, int aIndex, int aDelta);
    void ToggleDecorator(bool aSuffix, int aIndex);
    // 0: go on, 1: the user declined to save, 2: stop.
    int AskSaveSelections();

    // State.
    TQzWorkbook* Workbook() const { return FWorkBook.get(); }
    const TOutputStreamList& Streams() const { return fOutputStreams; }
    TOutputStream* SelectedStream() const { return fSelectedOutputStream; }
    TBaseWorksheet* CurrentWorksheet() const;
    QString MacroFilename() const { return fMacroFilename; }
    bool NeedsSortSelection() const { return fNeedsSortSelection; }
    QString ToolMessage() const { return fToolMsg; }
    TColor MessageColor() const { return fMsgColor; }
    bool MessagePainted() const { return fMessagePainted; }
    QString NotificationText() const;
    bool NotificationVisible() const;
    int ZoomStep() const { return fZoomBy; }

    // The control pointers without an initialiser hold no defined value until the controls are
    // created, so testing them for null proves nothing.
    QToolBar* tbrMain;
    QAction* actOpen;
    QAction* actAddFile;
    QAction* actPasteSheet;
    QAction* actSaveAs;
    QAction* actFind;
    QActionGroup* grpTools;
    QAction* actSelect;
    QAction* actInterleavedCells;
    QAction* actQuantity;
    QAction* actUnselect;
    QAction* actEdit;
    QAction* actOptions;
    QAction* actTutorial;
    QToolBar* tbrRight;
    QAction* actSorting;
    TNotificationBand* pnlNotification;
    TXLSImportGrid* grdWorksheet;
    // Declared as the base class, so anything particular to TSheetTabBar needs a cast.
    QTabBar* tabSheets; // a TSheetTabBar
    plat::Button* btnZoomIn;
    plat::Button* btnZoomOut;
    plat::Button* btnZoomReset;
    QLabel* lblZoom;
    QLabel* lblMessage;
    plat::Button* btnCancel;
    plat::Button* btnImport;
    QTabBar* tabLines;
    QLabel* lblOutputHeader;
    QToolBar* tbrOutput;
    QAction* actClearSelections;
    QAction* actShuffle;
    QAction* actIntervalText;
    QAction* actCopyMove;
    QAction* actMerge;
    QAction* actClearSelectionsAll;
    QAction* actInterleaveOutput;
    QAction* actTransformedAndOriginal;
    QAction* actFrontSettings;
    QAction* actBackSettings;
    QAction* actSwitchFrontBack;
    QAction* actOutputEditCopy;
    QAction* actRefresh;
    QAction* actRenameOutput;
    QAction* actAddOutput;
    QAction* actRemoveOutput;
    QMenu* mnuLines;
    QMenu* mnuOutput;
    QMenu* mnuDecorators;
    QCheckBox* chkPrefix;
    QCheckBox* chkSuffix;
    plat::Button* btnPrefix;
    plat::Button* btnSuffix;
    plat::Button* btnSwap;
    // This pointer and the three list views start as null, so code that may run before they are
    // created can test them.
    QLabel* lblMergeWarning = nullptr;
    QListView* lstPrefix = nullptr;
    QListView* lstOutput = nullptr;
    QListView* lstSuffix = nullptr;
    QLabel* lblLabels;
    QLabel* imgOutputWarning;
    QWidget* pnlOutputArea;
    QWidget* pnlOutputInfo; // a TInfoBox
    QWidget* pnlGridInfo;   // a TInfoBox
    QString OutputInfoText() const { return fOutputInfoText; }
    QTimer* MsgTimer;
    QTimer* SelectModeTimer;
    QTimer* tmrNotification;

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent* e) override;
    // Qt calls this just for objects on which the form was installed as event filter. Returning
    // true swallows the event; others must be passed on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A block of grid cells with both ends inclusive: Left 2 and Right 4 cover columns 2, 3 and 4,
    // and Width() gives 4 - 2 + 1 = 3.
    struct GridRect {
        int Left = -1, Top = -1, Right = -1, Bottom = -1;
        // Looks at Left alone, so setting Left to -1 is enough to empty the rectangle. Ask this
        // before using the size: a default rectangle yields -1 - (-1) + 1 = 1 for Width() and
        // Height(), not 0.
        bool Empty() const { return Left < 0; }
        bool Contains(int c, int r) const { return c >= Left && c <= Right && r >= Top && r <= Bottom; }
        int Width() const { return Right - Left + 1; }
        int Height() const { return Bottom - Top + 1; }
        // Compares all four edges, so two rectangles that are both Empty() can still be unequal if
        // their other edges differ.
        bool operator==(const GridRect&) const = default;
    };

    void BuildControls();
    void BuildOutputPanel(QWidget* aPanel);
    void SetOutputWidth();
    void RefreshDecoratorLists();
    void DropGridCells(TClearCellTypes aCellTypes);
    TCellDecoratorList* DecoratorList(bool aSuffix) const;
    bool AskClose();
    TOutputStream* NewStream(TColor aColor, const QString& aName);
    void InstallStreamHandlers(TOutputStream* s);
    void StreamChanged(TOutputStream* s);
    void RebuildLineTabs();
    void UpdateCaption();
    int LineIndex(const TOutputStream* s) const;
    TColor LineColor() const;

    // aAppend exists for worksheets alone; the two macro loaders below offer no such choice.
    void ReadWorksheets(const QString& aFileName, bool aAppend);
    void LoadMacro(const QString& aFileName);
    void LoadLegacyMacro(const QString& aFileName);
    void AddSheetTab(TBaseWorksheet* ws);
    void CloseAll();
    void AfterCreateWorksheet(TObjectBase* aSheet);
    void LoadCell(TObjectBase* aCell);
    // Tells the please-wait window of that many more loaded cells.
    void LoadedCells(int aCount);

    // Returns the common base type, so callers must find out which kind of object they got before
    // using it as a cell.
    TObjectBase* GridObject(int col, int row) const;
    void GridMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aMods, int col, int row);
    // Receives neither button nor modifiers, so whatever the press decided has to be carried in
    // members such as fSelectionButton and fIsCtrlKeyPressed until the release.
    void GridMouseMove(int col, int row);
    void GridMouseUp(Qt::MouseButton aButton, int col, int row);
    void SelectHeader(int col, int row, TSelectionMouseButton aButton);
    bool QuantityAllowed(int col, int row, bool aColumnHeader, bool aRowHeader) const;
    // The button stands between col and row here, whereas SelectHeader takes col, row and then the
    // button.
    void ApplyToolToCell(int col, TSelectionMouseButton aButton, int row);
    void ClearCell(int col, int row);
    void AfterSelection(TSelectionMouseButton aButton);
    void AskSortOrderOnce();
    void EditCellDone(int col, int row);
    void DrawGridCell(QPainter& p, const QRect& rect, int col, int row);
    void PaintToolMessage(QPainter& p);
    void AfterZoom();

    // Caller's set-up.
    QString fStreamIdent;
    std::vector<int> fStreamIdents;
    QStringList fStreamIdentStrings;
    int fStreamCount = 0;
    int fCurrentStream = 0;
    TXLSImportOptions fOptions;
    int fRollCount = 1;
    QString fCurrentSheetFilename;

    // Members are destroyed in reverse order, so fOutputStreams, declared after the workbook, goes
    // before it. Keep this order if streams refer to worksheet cells.
    std::unique_ptr<TQzWorkbook> FWorkBook;
    TOutputStreamList fOutputStreams;
    // Borrowed and null at first. Clear or move it before the stream it points to is freed;
    // SelectedStream() hands it out unchecked.
    TOutputStream* fSelectedOutputStream = nullptr;
    QString fMacroFilename;
    int fMacroFileStreamCount = 0;
    bool fPleaseWait = false;
    bool fPleaseWaitShown = false;
    int fLoadedCells = 0;
    bool fStartUp = true;
    bool fNeedsSortSelection = true;
    bool fModified = false;
    // The close box runs the close query and then Cancel's: ask once.
    bool fCloseAgreed = false;

    // Until a tool is set this is -1 cast to the enum, so do not use it as an index or expect a
    // switch over the named modes to catch it.
    TCellSelectMode fSelectMode = TCellSelectMode(-1);
    GridRect fSelection;
    TSelectionMouseButton fSelectionButton = smbNone;
    // QPoint starts at (0, 0), which is also an ordinary position, so these points cannot show
    // whether a drag has begun.
    QPoint fStartPoint, fEndPoint, fDirectionPoint;
    TCellSelectionDirection fSelectionDirection = csdUnknown;
    bool fIsFixed = false;
    bool fIsCtrlKeyPressed = false;
    bool fMouseDownEvent = false;
    bool fStreamBracketOpen = false;

    QString fToolMsg;
    TColor fMsgColor = plat::RGB(0, 128, 128);
    bool fMessagePainted = false;

    int fDesignFontSize = 9;
    int fDesignRowHeight = 22;
    int fZoomBy = 1;

    // Kept as members, so the search settings outlast a single FindReplace() call but not the
    // window.
    QString fFindWhat, fReplaceWith;
    TWorksheetScope fFindScope = coCurrentSheet;
    TFindSelectionOption fFindSelectionOption = csoSelected;
    TFindSelectReplace fFindResult = fsrFindSelect;
    TCellMatchOptions fFindOption{cmoContains};
    // Null until a range is made, so test it before use.
    std::unique_ptr<TCellRange> fRange;

    int fToolbarContentWidth = 600;
    // A Qt view does not take ownership of the model it is given, so each of the three models
    // needs a parent or an explicit delete.
    TVirtualListModel* fOutputModel = nullptr;
    TVirtualListModel* fPrefixModel = nullptr;
    TVirtualListModel* fSuffixModel = nullptr;
    TOutputCellList* fSelectedOutputCellList = nullptr;
    TBaseCellDecorator* fDecoratorToToggle = nullptr;
    QListView* fDecoratorListBox = nullptr;
    QString fStatusText;
    QString fOutputInfoText;
    int fMaxControlWidth = 0;
    int fOutputWidthHighWatermark = 0;
    // Row 0 is a valid top row, hence -1 for none remembered.
    int fCurOutputTopIndex = -1;
    bool fRebuilding = false;
    // These two sets have the parameter types of ClearAllStreams and start with the choices listed
    // here already ticked.
    TClearCellTypes fCellTypes{ctSelected, ctQuantity};
    TClearMiscOptions fMiscOptions{cmIntervals, cmTransformations, cmPrefixes, cmSuffixes};
};
