#pragma once
// Where a series' values are typed: one wheel panel (TWheelPanel) per wheel,
// side by side, each a memo of values with its toolbar and menus; one build
// (TBuild) per series, which keeps its panels in step with the series'
// wheels; and the stack of builds (TBuildLayers), one per series of the
// job's counter set, of which one is shown at a time.
//
// Commands travel as button tags: a panel runs its own (edit commands, value
// commands, menus) and hands the others to its build, the build runs the
// panel commands and hands the rest to the layers, and the layers hand what
// is left to the data-entry window (TBuildLayers::OnPerformAction).
#include "editing/constants_dataentry.h"

#include <QColor>
#include <QFrame>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class TBuild;
class TBuildLayers;
class TCounter;
class TCounterSet;
class TDataEntryDropTarget;
class TDateObject;
class TGS1BuildData;
class TImageList;
class TPicObject;
class TSeqData;
class TSymObject;
class TWheel;
class TWheelPanel;

using TWheelPanelEvent = std::function<void(TWheelPanel* Sender)>;
using TWheelEvent = std::function<void(TWheel* wheel)>;
using TBuildEvent = std::function<void(TBuild* Sender)>;
using TBuildPairEvent = std::function<void(TBuild* Sender, TBuild* destination)>;

// The memo of a wheel panel. Pastes (Ctrl+V among them) keep only the
// non-blank lines of the clipboard and ask first above 6000 lines.
class TDataEntryMemo : public QPlainTextEdit {
public:
    explicit TDataEntryMemo(TWheelPanel* panel);

    // The lines as a list control holds them: a final line break ends the
    // last line, it does not start another; an empty memo has none.
    QStringList Lines() const;
    int LineCount() const;
    void SetLines(const QStringList& lines);
    bool Modified() const;
    void SetModified(bool v);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    TWheelPanel* FPanel;
};

// The object value a wheel may hold instead of text: at most one is set.
struct TWheelObjectValue {
    std::unique_ptr<TSymObject> sym;
    std::unique_ptr<TDateObject> dat;
    std::unique_ptr<TPicObject> pic;
    TWheelObjectValue();
    ~TWheelObjectValue();
    bool empty() const { return !sym && !dat && !pic; }
    void clear();
};

class TWheelPanel : public QFrame {
public:
    // A panel must be owned by a build: raises "TWheelPanel must be owned by TBUILD".
    explicit TWheelPanel(TBuild* AOwner);
    ~TWheelPanel() override;

    TBuild* Build() const { return FBuild; }

    // Set-up by the build, in this order, once the wheel is set.
    void SetWheel(TWheel* w) { myWheel = w; }
    TWheel* Wheel() const { return myWheel; }
    void Initialise(bool first);

    int UpdateWheel();
    void AddStrings(const QStringList& aStrings);
    void ShowHoverText();
    void ClearHoverText();
    bool HasHoverText() const { return kbd != nullptr; }
    QLabel* HoverPicture() const { return kbd; }
    void ClearGS1Data();
    void ClearData(bool callEvent);
    void ClearPanel();
    bool CanClear();
    bool CanDelete();
    int getLineIndex() const;
    void setLineIndex(int alineIndex);
    bool ImportFile(const QString& aFilename);
    void RefreshData();
    QWidget* GetWheelButton(TButtonTagEx tagNum) const;
    TGS1BuildData* getGS1Data(int index) const;
    void LoadFromWheel(TWheel* wheel);
    void ClearObject();
    void ShowPicture();

    void UpdateButtons(int wheelCount, int maxWheels);
    void UpdateEditButtons();
    void SetTagState(TButtonTagEx tag, bool enabled, bool visible);
    void SetTagCaption(TButtonTagEx tag, const QString& caption, bool setButtonText, const QString& hint);
    void SetIsActive(bool active);
    bool IsActive() const { return fIsActive; }

    // A toolbar button's or menu item's command.
    void PerformTag(TButtonTagEx tag);
    void DoEditCommand(TButtonTagEx tag);
    void PasteFromClipboard();
    // The paste steps on a text: non-blank lines replace the selection;
    // false when the user declined a large paste.
    bool PasteText(const QString& text);
    // From the drop target (or a dropped-files message: the first file).
    bool DropFiles(const QStringList& files);

    // Value commands.
    bool FillSequence();
    // The sequence's values replace the lines (or follow them with add).
    bool ApplySequence(TSeqData& data, bool add);
    bool FillRepeat();
    bool PickSymbol(int mode); // TButtonTag: tagEsy or tagSym
    void PickDateStamp();
    bool PickPicture();
    bool SetPicture(const QString& fileName);
    void PictureClick();
    bool LoadTextFile(const QString& fileName);
    void InsertText(const QString& text);
    // InsertText's cleaning: tabs to stops every 2 columns, controls to
    // blanks, each line trimmed, empty lines at the end dropped.
    static QStringList CleanInsertText(const QString& text);

    // The menus, made on first use.
    QMenu* DataEntryMenu();
    QMenu* ImportMenu();
    // Every menu item of the panel with that tag.
    QList<QAction*> TagActions(TButtonTagEx tag) const;

    // Internal updates: the memo's change handler is quiet inside one.
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { fUpdateCount = std::max(0, fUpdateCount - 1); }
    bool Updating() const { return fUpdateCount > 0; }

    int BuildIndex() const { return fBuildIndex; }
    void SetBuildIndex(int v) { fBuildIndex = v; }
    int ListIndex() const { return fListIndex; }
    void SetListIndex(int v) { fListIndex = v; }
    int PanelIndex() const { return fPanelIndex; }
    void SetPanelIndex(int v) { fPanelIndex = v; }
    QString WheelName() const;
    void SetWheelName(const QString& v);
    QLabel* Image() const { return fImage; }
    TDataEntryMemo* Memo() const { return fMemo; }
    QWidget* Toolbar() const { return pnlButtons; }
    QColor BuildColour() const { return fBuildColor; }
    void SetBuildColour(const QColor& c);
    const TWheelObjectValue& Data() const { return fObject; }
    bool isGS1Active() const { return fisGS1Active; }
    void SetisGS1Active(bool v) { fisGS1Active = v; }
    bool isLinkwareLoggedIn() const { return FisLinkwareLoggedIn; }
    void SetisLinkwareLoggedIn(bool v) { FisLinkwareLoggedIn = v; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool v);
    bool LegacyToolbar() const { return FLegacyToolbar; }
    void SetLegacyToolbar(bool v) { FLegacyToolbar = v; }
    void SetImages(TImageList* images) { fImages = images; }
    int Index() const { return fIndex; }
    void SetIndex(int v) { fIndex = v; }

    TWheelPanelEvent AfterUpdateWheel;
    TWheelPanelEvent AfterModify;
    TButtonTagEventEx OnPerformAction;
    TWheelEvent BeforeClearData;
    TWheelPanelEvent OnWheelPanelHover;
    TWheelPanelEvent OnActivateWheelPanel;

    // The open-picture dialog (the label editor's filter); tests answer it.
    using TPictureDialog = std::function<bool(QWidget* owner, QString& fileName)>;
    static TPictureDialog& PictureDialogHook();
    static QString PictureDialogFilter();

    int nBtnSize = 0;
    int nBtnMargin = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TDataEntryMemo;
    void InitPanel(bool first);
    void CreateModernToolbar();
    void CreateLegacyToolbar();
    void PlaceLegacyButtons();
    void CreateMemo();
    QToolButton* MakeButton(TButtonTagEx tag);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, TButtonTagEx tag, int image = -2);
    // One item per entry; an entry without name is a separator.
    struct TMenuEntry {
        const char* name = nullptr;
        const char* caption = nullptr;
        TButtonTagEx tag = btMenu;
        bool infoLine = false;
    };
    void AddEntries(QMenu* menu, std::initializer_list<TMenuEntry> entries);
    void MemoChanged();
    void SetMemoFont(const QFont& f);
    void RestoreMemoFont();
    void ShowDateStampText();
    void RaiseModify();
    bool JobLocked() const;
    bool JobThermal() const;
    bool AllowDroppedFile(const QString& name) const;
    int64_t LineCountForSequence() const;

    TBuild* FBuild;
    QLabel* fImage = nullptr;
    TImageList* fImages = nullptr;
    QPointer<QWidget> fBuildPanel;
    QMenu* pmDataEntry = nullptr;
    QMenu* fPMImport = nullptr;
    TDataEntryMemo* fMemo = nullptr;
    QFrame* pnlButtons = nullptr;
    TButtonArray fButtonArray{};
    QPointer<QLabel> kbd; // a child of the memo's viewport, which may go first
    bool fisGS1Active = false;
    bool FisLinkwareLoggedIn = false;
    bool fReadOnly = false;
    int fUpdateCount = 0;
    int fPanelIndex = 0;
    TWheelObjectValue fObject;
    QColor fBuildColor;
    bool fIsActive = false;
    int fBuildIndex = 0, fListIndex = 0;
    bool FLegacyToolbar = false;
    std::vector<QToolButton*> fButtons;
    int fIndex = -1;
    TWheel* myWheel = nullptr;
    TDataEntryDropTarget* fDropTarget = nullptr;
    // A key went down in the memo and its release is still to come: a release
    // whose press went to another window (Return closing a dialog, the focus
    // back in the memo) changed nothing here.
    bool fKeyDown = false;
};

class TBuild {
public:
    TBuild(QWidget* aBuildPanel, TBuildEvent AfterModifyWheel, TBuildEvent AfterUpdateWheel,
           TButtonTagEventEx aOnPerformAction);
    ~TBuild();
    TBuild(const TBuild&) = delete;
    TBuild& operator=(const TBuild&) = delete;

    static constexpr int DefaultMaxWheels = 8;
    static constexpr int MaxAllowedValues = 2147483647;

    void Clear();
    void ResetMaxWheels();
    TWheelPanel* WheelPanelByWheel(const TWheel* wheel) const;
    int WheelCount() const { return int(fWheels.size()); }
    // Raises plat::Exception for an index outside the list.
    TWheelPanel* getPanel(int index) const;
    bool contains(const TWheelPanel* aWheelPanel) const;
    bool GS1Active() const;
    QString WheelName() const;
    // The index of the panel editing the wheel of that name, -1.
    int IndexOfWheelName(const QString& name) const;
    int GetLineIndex() const;
    void SetLineIndex(int aLineIndex);
    bool UpdatingControls() const;
    bool Sequence();
    bool RepeatText();
    bool Symbol();
    bool ESymbol();
    bool ImportFile(const QString& aFilename);
    void ImportFromClipboard();
    void FocusMemo();
    void SetFocus();
    void AppendStringToWheel(const QString& aString);
    void UpdateControls();
    // Writes the panels' lines and objects into the wheels that do not hold
    // them already; false when the counter cannot take them.
    bool UpdateCounter();
    void UpdatePanelNames();
    TWheel* NewWheel();
    int GetWheelsWidth() const;
    static int getDefaultWidth();
    void CopyFrom(TBuild& Source);
    void ClearGS1Data();
    void ClearAllWheelPanelData();
    bool TruncateWheels(int aNewWheelCount, int aNewMaxWheels, bool showWarning);
    void RefreshData();
    void Render();
    void SetPanelsVisible(bool v);
    bool PanelsVisible() const { return fPanelsVisible; }
    // Orders the panels (highest wheel position leftmost) and, when asked,
    // lays them out from the left of the build panel.
    void Sort(bool layout);
    void SetSelected(TWheelPanel* panel);
    TWheelPanel* NewWheelPanel(TWheel* wheel, bool first);
    // The build's command handler for its panels.
    void PerformAction(QObject* Sender, TButtonTagEx tag, bool& handled, const QString& text);
    void NewPanelCommand();
    void RemovePanelCommand(TWheelPanel* panel);
    void RemoveAllPanelsCommand();
    void ShiftPanel(TWheelPanel* panel, int delta);
    bool MoveCopy(bool move);
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { fUpdateCount = std::max(0, fUpdateCount - 1); }

    bool LegacyToolbar() const { return FLegacyToolbar; }
    void SetLegacyToolbar(bool v) { FLegacyToolbar = v; }
    TImageList* Images() const { return fImages; }
    void SetImages(TImageList* v) { fImages = v; }
    int BuildNumber() const { return FBuildNumber; }
    int ListNumber() const { return FListNumber; }
    int RowNumber() const { return fRowNumber; }
    int LayerIndex() const { return fLayerIndex; }
    void SetLayerIndex(int v) { fLayerIndex = v; }
    bool isLegacy() const { return fIsLegacy; }
    void SetisLegacy(bool v) { fIsLegacy = v; }
    TWheelPanel* Selected() const { return FSelected; }
    TCounter* Counter() const { return FCounter; }
    void SetCounter(TCounter* c);
    const QString& CounterName() const { return fCounterName; }
    int FieldIndex() const { return std::max(0, FFieldIndex); }
    void SetFieldIndex(int v) { FFieldIndex = v; }
    int CounterCount() const;
    int MaxWheels() const { return FmaxWheels; }
    void SetMaxWheels(int v);
    int Width() const;
    void SetWidth(int v);
    int PanelWidth() const;
    bool CanRepeat() const { return FCanRepeat; }
    void SetCanRepeat(bool v) { FCanRepeat = v; }
    bool LinkwareLoggedIn() const { return fLinkwareLoggedIn; }
    void SetLinkwareLoggedIn(bool v);
    TCounterSet* Counterset() const { return fCounterset; }
    void SetCounterset(TCounterSet* v) { fCounterset = v; }
    QWidget* BuildPanel() const { return fBuildPanel; }
    QColor BuildColour() const;
    const std::vector<TWheelPanel*>& Panels() const { return fWheels; }

    TButtonTagEventEx fOnPerformAction;
    TBuildEvent fAfterWheelModify;
    TBuildEvent fAfterWheelUpdateWheel;
    TWheelEvent fBeforeClearWheelData;
    TBuildEvent fAfterDeleteWheel;
    std::function<TBuild*(const QString& name)> fgetLayerByCounter;
    std::function<void(const QString& name)> fOnNavigateTo;
    TWheelPanelEvent fAfterAddWheel;
    std::function<QColor(TBuild* Sender)> fOnNeedBuildColor;
    TBuildPairEvent AfterCopyMove;

private:
    void RemovePanel(TWheelPanel* panel);
    void DetachEvents(TWheelPanel* panel);
    void RebindPanels();

    TCounter* FCounter = nullptr;
    TWheelPanel* FSelected = nullptr;
    int FFieldIndex = 0;
    int FmaxWheels = DefaultMaxWheels;
    QPointer<QWidget> fBuildPanel;
    bool fLinkwareLoggedIn = false;
    int fLayerIndex = -1;
    bool fIsLegacy = false;
    std::vector<TWheelPanel*> fWheels; // owned, left to right
    bool fPanelsVisible = false;
    TCounterSet* fCounterset = nullptr;
    int fWidth = 0;
    bool FCanRepeat = false;
    int FBuildNumber = -1, FListNumber = -1, fRowNumber = -1;
    TImageList* fImages = nullptr;
    bool FLegacyToolbar = false;
    QString fCounterName;
    int fUpdateCount = 0;
};

class TBuildLayers : public QObject {
public:
    TBuildLayers(bool AOwnsObjects, QWidget* aBuildPanel);
    ~TBuildLayers() override;

    static QColor DefaultBuildColour();

    int Count() const { return int(fLayers.size()); }
    TBuild* Layer(int i) const { return i >= 0 && i < Count() ? fLayers[i] : nullptr; }

    void loadFrom(TCounterSet* aCounterset);
    int updateFrom(TCounterSet* aCounterset, bool makeLayersVisible);
    void SetActiveLayer(int aBuildIndex, int aListIndex, int aRowIndex);
    void SetActiveLayer(int alayerIndex);
    void Clear();
    void Render();
    void SetCurrentFromCounter(TCounter* Counter);
    int IndexOfCounter(const TCounter* ACounter) const;
    int IndexOfName(const QString& AName) const;
    int IndexOfWheelPanel(const TWheelPanel* AWheelPanel) const;
    int GetWheelsWidth() const;
    int GetDefaultWheelsWidth() const;
    int GetCurrentLayerWidth() const;
    bool UpdatingControls() const;
    bool RepeatLastLine(bool suppressWarning);
    bool CopyTo(TCounter* aFrom, TCounter* aTo);
    void DeleteLayer(int aLayerIndex);
    void DeleteLayer(int aBuildIndex, int aListIndex, int aRowIndex);
    void UpdateControls();
    void RemoveCounter(const QString& counterName);
    TBuild* BuildByCounterName(const QString& name) const;
    void RequestLayerChange(const QString& name);
    void ApplyCopiedJob();
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { fUpdateCount = std::max(0, fUpdateCount - 1); }

    TBuild* CurrentLayer() const { return Layer(FLayerIndex); }
    TCounter* CurrentCounter() const;
    void SetCurrentCounter(TCounter* c) { SetCurrentFromCounter(c); }
    int LayerIndex() const { return FLayerIndex; }
    void SetLayerIndex(int v);
    TBuild* PreviousLayer() const { return Layer(FPreviousIndex); }
    TCounter* PrevCounter() const;
    void SetPrevCounter(TCounter* c);
    int PreviousIndex() const { return FPreviousIndex; }
    QWidget* BuildPanel() const { return FBuildPanel; }
    bool LegacyToolbar() const { return FLegacyToolbar; }
    void SetLegacyToolbar(bool v) { FLegacyToolbar = v; }
    TImageList* Images() const { return fImages; }
    void SetImages(TImageList* v) { fImages = v; }
    bool isLegacy() const { return fIsLegacy; }
    void SetisLegacy(bool v) { fIsLegacy = v; }
    int Width() const { return fWidth; }
    void SetWidth(int v);
    TCounterSet* CounterSet() const { return fCounterSet; }

    TBuildEvent AfterModifyWheel;
    TBuildEvent AfterUpdateWheel;
    TBuildEvent AfterDeleteWheel;
    TWheelPanelEvent AfterAddWheel;
    TBuildPairEvent AfterCopyMoveWheel;
    TButtonTagEventEx OnPerformAction;
    std::function<void(TBuildLayers* Sender)> OnChangeLayer;
    std::function<QColor(TBuild* Sender)> OnNeedBuildColor;
    TWheelEvent BeforeClearWheelData;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TBuild* MakeBuild(TCounter* counter, int layerIndex);
    void ShowOnlyCurrent();
    void PerformAction(QObject* Sender, TButtonTagEx tag, bool& handled, const QString& text);

    std::vector<TBuild*> fLayers;
    bool fOwnsObjects;
    int FPreviousIndex = -1;
    int FLayerIndex = -1;
    int fUpdateCount = 0;
    QPointer<QWidget> FBuildPanel;
    bool fIsLegacy = false;
    TCounterSet* fCounterSet = nullptr;
    int fWidth = 0;
    TImageList* fImages = nullptr;
    bool FLegacyToolbar = false;
};

// The four pictures of the modern panel toolbar (shift left, shift right,
// new, remove) and their disabled looks four places on: the data-entry
// window's image list.
TImageList& DataEntryPanelImages();

// Redrawing of a control suspended for the scope (the set-redraw message).
class TRedrawSuspender {
public:
    explicit TRedrawSuspender(QWidget* w);
    ~TRedrawSuspender();
    TRedrawSuspender(const TRedrawSuspender&) = delete;
    TRedrawSuspender& operator=(const TRedrawSuspender&) = delete;

private:
    QPointer<QWidget> fWidget;
    bool fWas = true;
};
