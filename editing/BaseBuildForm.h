#pragma once
// TfrmBaseBuildSettings: the base window of every design editor the data
// entry hosts. It owns the editing session (current build, list, split,
// label and field, the field list of the build, the job header, the data
// streams mirroring the counters) and the job work all editors share. The
// data entry talks to an editor only through this class.
//
// Editors are made by class name through the editor registry below; the
// factory gets the owner and the two handlers, which the base stores before
// any editor code runs. The base constructor calls nothing virtual.
#include "designitems/design_FontUtils.h"
#include "designitems/PanelDesignerInterfaces.h"
#include "designitems/constants_design.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "editing/BuildSettingsControls.h"
#include "foundation/QzEventTypes.h"
#include "foundation/classGraphicUtils.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class TCounter;
class TDesignBox;
class TQzToggleButton;
class TJobSet;
class TDataStreamCollection;
class TSplitDataStream;
class TCounterSet;
class TLabelDefinition;
class TLabelList;
class TListData;
class TQzTextField;
class TUserTemplate;
class TUserTemplateList;
class TUserTemplateListSet;
class TfrmBaseBuildSettings;
namespace plat {
class ClassInfo;
}

enum TBuildFormParam : uint8_t {
    bfLegacyWorkshop,
    bfLegacySize,
    bfHasPreview,
    bfImmediateUpdate,
    bfHasFontControls,
    bfHasBuildControls,
    bfNeedsBrickUpdate,
    bfLegacyDataEntry,
    bfUseBuildColours
};
// Set of TBuildFormParam, bit n = value n.
using TBuildFormParams = uint16_t;
constexpr TBuildFormParams BuildFormParam(TBuildFormParam p) { return TBuildFormParams(1u << p); }
constexpr bool HasBuildFormParam(TBuildFormParams set, TBuildFormParam p) { return (set & BuildFormParam(p)) != 0; }


using TBuildFormEvent = std::function<void(TfrmBaseBuildSettings* sender)>;
using TFieldChangedEvent = std::function<void(TfrmBaseBuildSettings* sender, int split, int build, int list)>;
using TSplitConfigChangedEvent =
    std::function<void(TfrmBaseBuildSettings* sender, int across, int list, int build, int down)>;
using TBeforeSplitConfigChangedEvent =
    std::function<bool(TfrmBaseBuildSettings* sender, bool force, int list, int build, int rows)>;

class IPanelViewController {
public:
    virtual ~IPanelViewController() = default;
    // Selects the design items of one split (build number, list and row index).
    virtual void SelectSplitItems(int buildNumber, int listIndex, int rowIndex) = 0;
};

// The font dialog of ChangeFieldFont: font holds the starting font on entry
// and the chosen one when the user confirmed (true). Without one set, the
// Qt font dialog runs; tests answer it here.
using TFieldFontDialog = std::function<bool(QWidget* parent, plat::Font& font)>;
void SetFieldFontDialog(TFieldFontDialog dialog);
bool RunFieldFontDialog(QWidget* parent, plat::Font& font);

// Named pictures of an editor's image collection ("double-angle-left", ...).
using TNamedImages = std::function<QIcon(const QString& name)>;

// The help-tutorial menu file: name + ".xml" (unless it ends in ".xml" or
// ".fml") in "Video" of the shared data folder, else of the per-user
// folder; empty when neither holds it.
QString FindVideoMenuFile(const QString& name);
// Hands that menu to the editing shell's video player; without one, says
// that no help video is available for the topic.
void ShowHelpVideoMenu(const QString& name);

// The editor registry: class names compared without case.
using TBuildFormFactory = std::function<TfrmBaseBuildSettings*(QWidget* owner, TFieldChangedEvent onFieldChanged,
                                                               TSplitConfigChangedEvent onSplitConfigChanged)>;
void RegisterBuildFormClass(const QString& className, TBuildFormFactory factory);
bool IsBuildFormClassRegistered(const QString& className);
// nullptr for a name nobody registered.
TfrmBaseBuildSettings* CreateBuildForm(const QString& className, QWidget* owner, TFieldChangedEvent onFieldChanged,
                                       TSplitConfigChangedEvent onSplitConfigChanged);

class TfrmBaseBuildSettings : public QWidget {
public:
    TfrmBaseBuildSettings(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                          TSplitConfigChangedEvent aOnSplitConfigChanged);
    ~TfrmBaseBuildSettings() override;

    // Events (an unassigned one is skipped).
    std::function<void(TfrmBaseBuildSettings*, const QString& text)> OnHeaderChanged;
    std::function<void(TfrmBaseBuildSettings*, TUserTemplateListSet* set)> OnNewUserTemplateListSet;
    TBuildFormEvent OnInitSession;
    TFieldChangedEvent OnFieldChanged;
    TBeforeSplitConfigChangedEvent BeforeSplitConfigChanged;
    TSplitConfigChangedEvent OnSplitConfigChanged;
    TBuildFormEvent OnPreBuild;
    TBuildFormEvent AfterExecute;
    TBuildFormEvent OnNeedPreviewUpdate;
    std::function<int(TfrmBaseBuildSettings*, const QString& name)> OnNeedDataCount;
    std::function<void(TfrmBaseBuildSettings*, plat::Font& font)> OnNeedFieldFont;
    std::function<void(QObject* sender, const plat::Font& font, int sizeOrMode, bool flag)> OnFontChanged;
    std::function<void(TfrmBaseBuildSettings*, int listIndex)> OnListChanged;
    std::function<void(TfrmBaseBuildSettings*, TOFFsetType kind, const QString& text, int index)> AfterOffsetChange;
    // The layers the main window shows afterwards (five flags: more than a 32-bit
    // word of byte flags holds).
    std::function<void(TfrmBaseBuildSettings*, const TViewFlags& viewFlags, bool immediate)> AfterMakeTemplate;
    TBuildFormEvent BeforeMakeTemplate, AfterUpdateTemplate, BeforeUpdateTemplate;
    std::function<void(TfrmBaseBuildSettings*, TCounter* counter)> AfterUpdateCounter;
    std::function<void(TfrmBaseBuildSettings*, int unitKind)> AfterUnitsChanged;
    std::function<void(TfrmBaseBuildSettings*, uint32_t updateFlags)> OnLayoutChanged;
    std::function<void(TfrmBaseBuildSettings*, int buildNumber)> AfterBuildChanged;
    std::function<void(TfrmBaseBuildSettings*, bool show, bool focus, TQzBaseField* field, QChar key)> OnFocusWheel;
    std::function<void(TfrmBaseBuildSettings*, bool show)> ToggleDataEntry;
    std::function<void(QObject* sender, int tag, bool& handled, const QString& text)> OnDataEntryAction;
    TBuildFormEvent AfterTruncateBuilds, onCancelUpdateRequest, OnTemplateChanged, OnPrintJob;
    TBuildFormEvent NeedDataEntryRefresh, NeedDataEntryUpdate;
    std::function<void(TfrmBaseBuildSettings*, const QString& action)> OnActionRequest;
    std::function<void(TfrmBaseBuildSettings*, int zoom)> AfterZoomChange;
    TBuildFormEvent BeforeDrawFieldPad;
    std::function<void(TfrmBaseBuildSettings*, int pageIndex)> AfterPageChange;
    std::function<void(TfrmBaseBuildSettings*, TQzBaseField* field)> AfterAddQzField;
    std::function<void(TfrmBaseBuildSettings*, const std::vector<TQzBaseField*>& fields)> AfterFieldsChanged;
    std::function<bool(TfrmBaseBuildSettings*, int from, const std::vector<int>& to, TStreamOperation op)>
        OnMoveCopyData;
    std::function<void(TfrmBaseBuildSettings*, const QString& counterName)> BeforeDeleteCounter;
    TBuildFormEvent AfterDeleteFields;

    // Public methods.
    void SaveJob();
    void SaveJobAs();
    void AddBuild();
    TQzBaseField* FieldByName(const QString& name) const;
    int FieldCount() const { return int(fFields.size()); }
    TQzBaseField* getField(int index) const;
    void updateCurrentFieldFrom(TCounter* counter);
    int CaptionFieldCount() const { return int(fFieldCaptions.size()); }
    TQzBaseField* getCaptionField(int index) const;
    void UpdateFields();
    void ClearFields() { fFields.clear(); }
    void ClearCaptionFields() { fFieldCaptions.clear(); }
    TQzTextField* AddCaptionField(TLabelDefinition* labelDefinition, TQzBaseField* sourceField, const QString& caption);
    TQzBaseField* FieldForCounter(const TCounter* counter) const;
    int ReplaceField(TQzBaseField* oldField, TQzBaseField* newField);
    void SetFieldFontInfo(TQzTextField* field);
    void UpdateFieldFontInfo();
    void SetMaxBuildCount(int n);
    bool HeaderIsEmpty() const;
    TSplitDataStream* FillOutputLayer(TCounter* counter);
    std::vector<TSplitDataStream*> FillOutputAll(TCounterSet* counterSet);
    TListData* GetLData(int index) const;
    QColor getBuildColour(int index);
    TQzBaseField* AddQzDataField(const plat::ClassInfo* fieldClass, const QString& labelDefinitionName,
                                 int buildIndex, int listIndex);
    bool DeleteQzDataField(TQzBaseField* field);
    bool ChangeSplitConfig(int across, int down, bool allLists, int buildIndex, int listIndex,
                           bool skipConfirmation, bool reposition);
    void ListChanged();
    void SetLabelIndex(int n);
    void SetMeasurementUnit(TDesignMeasurementUnit unit);
    bool IsUpdating() const { return fUpdateCount > 0; }
    int UpdateCount() const { return fUpdateCount; }
    int GetMaxSplits() const;
    bool IsCustomSplitForced() const;
    void DoAfterMakeTemplate();
    void ApplyFieldFont(QObject* sender, const plat::Font* font, bool useJobFont, int sizeMode);
    void ApplyJobFont(bool notify);
    int CountListCounters(int buildIndex, int listIndex) const;
    void PreBuild(bool destroyBricks, bool refit, int listFilter, int buildFilter, bool reposition);
    void DoAfterUnitsChanged(int kind);
    bool ConfirmSplitDataLoss(bool force, int listIndex, int buildIndex, int rows);
    // Makes a line of a panel designer current (designers and controller may be null).
    void SelectPanelSplit(IBaseDesigner* designer, IBaseDesigner* labelDesigner, IPanelViewController* viewController,
                          int buildNumber, int listIndex, int rowIndex, bool focus);
    void UpdateSplitButtons();
    // The font dialog for the current text field.
    void ChangeFieldFont();
    void PrintJob();
    // The hosting form: the window the editor is embedded in, else the editor.
    QWidget* HostForm();
    void CloseHostForm();
    // Outer bounds of the hosting form (its frame included).
    void SetHostBounds(int left, int top, int width, int height);
    // Gives every button of the form with an "ImageMargins" property (QMargins
    // at 96 dpi) those margins scaled to the screen as its contents margins.
    static void ScaleButtonMargins(QWidget* form);
    // One owner-drawn combo item through TGraphicUtils::DrawComboItemEx; a
    // selected item takes the highlight colours unless it is a disabled row.
    static plat::Size DrawComboItem(plat::Canvas& canvas, const TComboItemStyle& combo, int index, const plat::Rect& rect,
                                    TColor backgroundColour, TColor fontColour, const std::vector<int>& disabledRows,
                                    plat::FontStyles textStyle, const QString& prefix, const QString& suffix,
                                    const QString& text, bool selected);
    // Action helpers. An action's picture is its "ImageIndex" property, an
    // index of the shared button images, and its icon.
    static void SetActionHint(QAction* action, QWidget* control, const QString& hint);
    static void SetToggleAction(QAction* action, TQzToggleButton* toggleButton, bool on);
    static void SetCheckedActionImage(QAction* action, bool checked, bool onlyWhenChecked);
    static void SetSpeedButtonGlyph(QAction* action, bool state, const QString& checkedName,
                                    const QString& uncheckedName, QAbstractButton* button, const TNamedImages& images);
    // Pictures of SetToggleAction (off, on) and SetCheckedActionImage (unchecked, checked).
    static constexpr int ToggleActionImages[2] = {29, 34};
    static constexpr int CheckedActionImages[2] = {29, 34};

    // The split buttons UpdateSplitButtons keeps in step (the editors' own;
    // a button that was freed drops out).
    void AddVertSplitButton(TAdvSplitToolbarButton* b) { fVertSplitButtons.emplace_back(b); }
    void AddHorzSplitButton(TAdvSplitToolbarButton* b) { fHorzSplitButtons.emplace_back(b); }
    void ClearSplitButtons()
    {
        fVertSplitButtons.clear();
        fHorzSplitButtons.clear();
    }

    // Properties.
    int BuildCount() const;
    int CurrentBuild() const { return fCurrentBuild; }
    void SetCurrentBuild(int buildNumber);
    int CurrentListIndex() const { return fCurrentListIndex; }
    void SetCurrentListIndex(int index);
    int CurrentSplitIndex() const { return fCurrentSplitIndex; }
    int DataLineIndex() const { return fDataLineIndex; }
    void SetDataLineIndex(int v) { fDataLineIndex = v; }
    TCounter* CurrentCounter() const { return fCurrentCounter; }
    void SetCurrentCounter(TCounter* c);
    TQzTextField* CurrentField() const;
    void SetCurrentField(TQzTextField* field);
    TQzBaseField* CurrentBaseField() const { return fCurrentField; }
    void SetCurrentBaseField(TQzBaseField* field);
    TLabelDefinition* CurrentLabel() const { return fCurrentLabel; }
    void SetCurrentLabel(TLabelDefinition* d) { fCurrentLabel = d; }
    int PageIndex() const { return fPageIndex; }
    int LabelIndex() const { return fLabelIndex; }
    int SplitDown() { return GetSplitDown(); }
    int SplitAcross() { return GetSplitAcross(); }
    QString JobHeaderText() { return GetJobHeaderText(); }
    const TFieldFontInfo& FieldFont() const { return *fFieldFontInfo; }
    TDataStreamCollection& DataStreams() const { return *fDataStreams; }
    bool ConfigModified() { return GetConfigModified(); }
    int DesignWidth() const;
    bool LinkwareLoggedIn() const { return fLinkwareLoggedIn; }
    TBuildFormParams Params() { return GetParams(); }
    TDesignMeasurementUnit MeasurementUnit() const { return fMeasurementUnit; }
    bool Initialising() const { return fInitialising; }
    TLabelDefinition* HeaderDefinition() const { return fHeaderDefinition; }
    TQzTextField* HeaderField() const { return fHeaderField; }
    const std::vector<QString>& FieldAlignments() const { return fFieldAlignments; }

    // Virtual operations, in slot order.
    virtual void LabelIndexChanged() {}
    virtual void CurrentBuildChanged() {}
    virtual void BuildAdded(int buildNumber);
    virtual int GetSplitAcross();
    virtual int GetSplitDown();
    virtual void SetSplitAcross(int) {}
    virtual void SetSplitDown(int) {}
    virtual QString GetJobHeaderText();
    virtual void SetJobHeaderText(const QString& text);
    virtual void DataStreamChanged(TSplitDataStream&) {}
    virtual void TerminalBlockHook() {}
    virtual void RefreshLabelItems() {}
    virtual void SplitAfterFillOutput(TDataStreamCollection&, TSplitDataStream&) {}
    virtual bool GetConfigModified() { return false; }
    virtual bool QueryHookA() { return true; }
    virtual bool QueryHookB() { return true; }
    virtual void SetFieldFont(const plat::Font& font);
    virtual void UpdateFontControls() {}
    virtual bool QueryHookC() { return true; }
    virtual bool QueryHookD() { return true; }
    virtual bool QueryHookE() { return true; }
    virtual void ResetBuilds();
    virtual void CurrentFieldUpdated() {}
    virtual void LoadSettings();
    virtual void SaveSettings() {}
    virtual void SetLinkwareLoggedIn(bool value) { fLinkwareLoggedIn = value; }
    virtual void SetPageIndex(int index);
    virtual int GetPageCount();
    virtual void RefreshDataEntryMap() {}
    virtual void CounterRenamed(TCounter*, const QString&) {}
    virtual void ApplyMeasurementUnit();
    virtual TBuildFormParams GetParams() = 0;
    virtual void ActiveSplitChanged() {}
    virtual void SetCurrentSplitIndex(int index) { fCurrentSplitIndex = index; }
    virtual bool Execute(bool newJob);
    virtual void BeginUpdate() { ++fUpdateCount; }
    virtual void EndUpdate();
    virtual void DisableControls() { BeginUpdate(); }
    virtual void EnableControls() { EndUpdate(); }
    virtual void ConvertField(TQzBaseField*, TQzBaseField*) {}
    virtual void AddDesignField(TQzBaseField*) {}
    virtual void UpdateFieldDisplay(TQzBaseField*, bool) {}
    virtual void AfterChangeFields(const std::vector<TQzBaseField*>&) {}
    virtual void SetLayout(bool, bool) {}
    virtual void UpdateUI() {}
    virtual void UpdateControls() {}
    virtual int GetIdealWidth() { return 0; }
    virtual void DataEntryPanelVisibleChanged(bool) {}
    virtual void DataEntryPanelBeforeVisibleChanged(bool) {}
    // A band the host shows above the data-entry column and the editor, across
    // the whole window, so that it keeps its place when the column opens or
    // closes; none by default.
    virtual QWidget* HostedTopBand() { return nullptr; }
    virtual QString Description();
    virtual QString ClassDescription() { return QString(); }
    virtual void ActivateMenu() {}
    virtual void BeforePrint() {}
    virtual int ValidateLineIndex(int, int lineIndex) { return lineIndex; }
    virtual void DataStreamsAfterFillOutput(TDataStreamCollection&, const std::vector<TSplitDataStream*>&) {}
    virtual void SetPageNumber(int) {}
    virtual bool CheckCanClose() { return true; }
    virtual void NavigateToDataItem(int, int, int, int) {}
    virtual QImage* createPreviewImage() { return nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override;

    void initSession();
    void CreateHeaderLabelDefinition();
    void RebuildLabelBricks(bool destroyFirst);
    void EnsureRowCounters(int listFilter);
    void LayoutRowFields(bool refit, bool reposition, int listFilter, int buildFilter);
    void InsertField(TQzBaseField* field);
    void ChangeListRows(int buildNumber, int rows, int listIndex);
    void FillAllCounterStreams();
    void DoBeforeDeleteCounter(const QString& name);
    void SyncCurrentCounter();
    std::function<void(TSplitDataStream&)> streamChangeHandler();
    TJobSet& job() const;

    int fUpdateCount = 0;
    int fCurrentBuild = 0;
    int wBaseBuildNumber = 0;
    int fHeaderIndex = -2;
    TUserTemplateList* fHeaderTemplateList = nullptr;
    TUserTemplate* fHeaderUserTemplate = nullptr;
    std::unique_ptr<TDataStreamCollection> fDataStreams;
    int fLabelIndex = 0;
    bool fAddingBuild = false;
    int fDataLineIndex = 0;
    TLabelDefinition* fHeaderDefinition = nullptr;
    TLabelList* fHeaderLabelList = nullptr;
    TQzBaseFieldList fFields;
    TQzBaseFieldList fFieldCaptions;
    TQzBaseField* fCurrentField = nullptr;
    TCounter* fCurrentCounter = nullptr;
    bool fLinkwareLoggedIn = false;
    TLabelDefinition* fCurrentLabel = nullptr;
    TDesignMeasurementUnit fMeasurementUnit = unitMM;
    int fPageIndex = 0;
    TQzTextField* fHeaderField = nullptr;
    bool fForceSplitUpdate = false;
    std::vector<QString> fFieldAlignments;
    int fCurrentSplitIndex = 0;
    int fCurrentListIndex = 0;
    std::unique_ptr<TFieldFontInfo> fFieldFontInfo;
    bool fInitialising = false;
    int fMaxSplits = 1;
    std::vector<QPointer<TAdvSplitToolbarButton>> fVertSplitButtons, fHorzSplitButtons;
};

// Holds an editor's update count up for a scope: controls set inside it do
// not feed back into the model, also when an exception passes.
class TBuildFormUpdate {
public:
    explicit TBuildFormUpdate(TfrmBaseBuildSettings& w) : fW(w) { fW.BeginUpdate(); }
    ~TBuildFormUpdate() { fW.EndUpdate(); }
    TBuildFormUpdate(const TBuildFormUpdate&) = delete;
    TBuildFormUpdate& operator=(const TBuildFormUpdate&) = delete;

private:
    TfrmBaseBuildSettings& fW;
};
