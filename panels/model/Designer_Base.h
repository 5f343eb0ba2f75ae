#pragma once
// TBaseDesigner: the model behind every panel label designer. It works on one
// design box (handed in, owned by the window), owns one build configuration
// per build of the job (how its labels are split and titled, and where the
// layout put its ports and titles), the visual options, the strip height of
// the thermal roll and two update brackets that keep the automatic layout
// from running while a caller changes several settings. Its JSON document
// (favourites, the job's companion file) is written by the property
// serialiser from the property tables below; the member order of the
// enumerations is part of that format.
//
// Lengths are integer micrometres (Mu); MM and In forms are derived, and
// their setters store Trunc(value x 1000) and Trunc(value x 25400).
#include "designer/DesignBoxOptions.h"
#include "designer/DesignBoxTypes.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/PanelDesignerInterfaces.h"
#include "designitems/constants_design.h"
#include "designitems/constants_patchPanel.h"
#include "platform/vcl/Component.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TDesignBox;
class TDesignBoxItemList;
class TBaseDesigner;
class TLabelFieldItem;
namespace plat {
class JsonObject;
}


enum TDesignerStatus { dsAuto, dsCustom, dsDesigning };
enum TPanelItemFlag { pGroupStart, pGroupEnd, pRowStart, pRowEnd, pPanelStart, pPanelEnd };
using TPanelItemFlags = TSet<TPanelItemFlag>;
QV_ENUM_NAMES(TPanelItemFlag, "pGroupStart", "pGroupEnd", "pRowStart", "pRowEnd", "pPanelStart", "pPanelEnd")
QV_ENUM_NAMES(TPanelLabelPosition, "lpAbove", "lpBelow", "lpInside", "lpOutside", "lpNone")

// The smallest height of one split (text line) of a label.
constexpr int32_t MinSplitHeightMu = 4000;
// A job holds at most this many builds; a designer keeps one configuration each.
constexpr int32_t MaxDesignerBuilds = 20;

using TDesignerEvent = std::function<void(TBaseDesigner* sender)>;
using TTitleChangedEvent = std::function<void(TBaseDesigner* sender)>;
// The owner's text and data of one split (field item); true: the item takes
// the returned values.
using TSplitDataEvent = std::function<bool(TBaseDesigner* designer, TLabelFieldItem* item, TTextLayout& layout,
                                           TAlignment& alignment, TDesignFont& font, void*& dataObject,
                                           QString& dataString, QString& text)>;
using TSplitFontEvent = std::function<bool(TBaseDesigner* designer, TLabelFieldItem* item, TTextLayout& layout,
                                           TAlignment& alignment, TDesignFont& font)>;

// One strip layout of the roll-paper table as the designers read it.
class IThermalPaperLayout {
public:
    virtual ~IThermalPaperLayout() = default;
    virtual void setLeftMarginMu(int32_t v) = 0;
    virtual void setStripHeightMu(int32_t v) = 0;
    virtual void setRightMarginMu(int32_t v) = 0;
    virtual void setStripCount(int32_t v) = 0;
    virtual void setLeftOffsetMu(int32_t v) = 0;
    virtual int32_t leftMarginMu() const = 0;
    virtual int32_t leftOffsetMu() const = 0;
    virtual int32_t rightMarginMu() const = 0;
    virtual int32_t StripCount() const = 0;
    virtual int32_t stripHeightMu() const = 0;
    virtual double leftMarginMM() const = 0;
    virtual double rightMarginMM() const = 0;
    virtual double StripHeightMM() const = 0;
    virtual double StripHeightIn() const = 0;
};

// One port or title of a build, where the layout engine placed it.
class TPanelItemInfo {
public:
    TPanelItemInfo() = default;
    TPanelItemInfo(int32_t aItemIndex, int32_t aLabelNumber, int32_t aRowNumber)
        : fRowNumber(aRowNumber), fLabelNumber(aLabelNumber), fItemIndex(aItemIndex)
    {
    }

    int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int32_t v) { fItemIndex = v; }
    int32_t LabelNumber() const { return fLabelNumber; }
    void SetLabelNumber(int32_t v) { fLabelNumber = v; }
    int32_t LabelIndex() const { return fLabelNumber - 1; }
    int32_t RowNumber() const { return fRowNumber; }
    void SetRowNumber(int32_t v) { fRowNumber = v; }
    int32_t BuildNumber() const { return fBuildNumber; }
    void SetBuildNumber(int32_t v) { fBuildNumber = v; }
    int32_t BuildIndex() const { return fBuildNumber - 1; }
    TPanelLabelPosition LabelPosition() const { return fLabelPosition; }
    void SetLabelPosition(TPanelLabelPosition p) { fLabelPosition = p; }
    int32_t WidthMu() const { return fWidthMu; }
    void SetWidthMu(int32_t v) { fWidthMu = v; }
    double WidthMM() const { return fWidthMu / 1000.0; }
    int32_t HeightMu() const { return fHeightMu; }
    void SetHeightMu(int32_t v) { fHeightMu = v; }
    double HeightMM() const { return fHeightMu / 1000.0; }
    bool hasData() const { return fHasData; }
    void SethasData(bool v) { fHasData = v; }
    bool isOutput() const { return fisOutput; }
    void SetisOutput(bool v) { fisOutput = v; }
    int32_t PanelIndex() const { return fPanelIndex; }
    void SetPanelIndex(int32_t v) { fPanelIndex = v; }
    TPanelItemFlags Flags() const { return fFlags; }
    void SetFlags(TPanelItemFlags f) { fFlags = f; }
    // Values above 7 are ignored.
    void AddFlag(int32_t flag);
    void RemoveFlag(int32_t flag);

    void saveToJson(plat::JsonObject& json) const;
    // Missing keys keep their values; a flag or position name that is no
    // member is ignored.
    void loadFromJson(const plat::JsonObject& json);

private:
    int32_t fRowNumber = 1;
    int32_t fLabelNumber = 0;
    int32_t fItemIndex = 0;
    int32_t fWidthMu = 0;
    int32_t fHeightMu = 0;
    int32_t fBuildNumber = 0;
    bool fHasData = false;
    bool fisOutput = false;
    int32_t fPanelIndex = 0;
    TPanelItemFlags fFlags;
    TPanelLabelPosition fLabelPosition = lpAbove;
};

class TDesignerVisualOptions : public plat::Persistent {
    PLAT_CLASS(TDesignerVisualOptions, plat::Persistent)
public:
    explicit TDesignerVisualOptions(TBaseDesigner* designer) : fBaseDesigner(designer) {}

    bool EventsEnabled() const { return fEventsEnabled; }
    void SetEventsEnabled(bool v) { fEventsEnabled = v; }
    bool ShowSpacing() const { return fShowSpacing; }
    void SetShowSpacing(bool v);
    bool ShowSplitEdges() const { return fShowSplitEdges; }
    void SetShowSplitEdges(bool v);
    bool SelectSpacing() const { return fSelectSpacing; }
    void SetSelectSpacing(bool v);
    bool ShowPageBreaks() const { return fShowPageBreaks; }
    void SetShowPageBreaks(bool v) { fShowPageBreaks = v; }

    std::function<void(TDesignerVisualOptions*)> OnShowSpacingChange;
    std::function<void(TDesignerVisualOptions*)> OnSpacingSelectableChange;

private:
    bool fEventsEnabled = true;
    TBaseDesigner* fBaseDesigner;
    bool fSelectSpacing = false;
    bool fShowSpacing = false;
    bool fShowSplitEdges = true;
    bool fShowPageBreaks = false;
};

// How the labels of one build are split and titled; filled by the layout
// with its ports and titles.
class TDesignerBuildConfig : public plat::Persistent {
    PLAT_CLASS(TDesignerBuildConfig, plat::Persistent)
public:
    explicit TDesignerBuildConfig(TBaseDesigner* aParent);
    ~TDesignerBuildConfig() override;

    // Spans directly; material and port width through their setters.
    void Assign(const TDesignerBuildConfig& aSource);
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate(bool CallEvent);
    void SetSpans(TPortLabelSpan aPortLabelSpan, TTitleLabelSpan aTitleLabelSpan);
    // Label height in mm (unitMM) or inches over aSplitCount (at least 1).
    double GetSplitHeightForUnits(int32_t aSplitCount, TDesignMeasurementUnit aMeasurementUnits) const;
    static int32_t MaxSplitCount(int32_t aStripHeightMu, bool aHasPortsAndTitles, int32_t aMinHeightForTitlesMu);
    void RecalcSplits();
    void ResetToDefaults();

    TPanelItemInfo* AddPort(int32_t aItemIndex, int32_t aLabelNumber, int32_t aRowNumber);
    TPanelItemInfo* AddPort(std::unique_ptr<TPanelItemInfo> item);
    TPanelItemInfo* AddTitle(int32_t aItemIndex, int32_t aLabelNumber, int32_t aRowNumber);
    TPanelItemInfo* AddTitle(std::unique_ptr<TPanelItemInfo> item);
    int32_t PortCount() const { return int32_t(fPorts.size()); }
    int32_t TitleCount() const { return int32_t(fTitles.size()); }
    void ClearPorts() { fPorts.clear(); }
    void ClearTitles() { fTitles.clear(); }
    int32_t UnusedPortCount() const;
    // nullptr past the end.
    TPanelItemInfo* GetPortItem(int32_t Index) const;
    // An index outside the list throws plat::Exception.
    TPanelItemInfo* GetTitleItem(int32_t index) const;
    // The first port or title with that item index, or nullptr.
    TPanelItemInfo* GetPort(int32_t absIndex) const;
    TPanelItemInfo* GetTitle(int32_t absIndex) const;
    // An index outside 0 .. fonts - 1 throws plat::Exception.
    const TDesignFont& GetFont(int32_t splitIndex) const;
    // An index outside 0 .. fonts - 1 is ignored.
    void SetFont(int32_t splitIndex, const TDesignFont& Value);
    int32_t FontCount() const { return int32_t(fFonts.size()); }

    plat::JsonObject toJsonObject() const;
    void fromJsonObject(const plat::JsonObject& jBuildConfig, const QString& aVersionString,
                        bool isLegacyPortLabelSpan, TPortLabelSpan aLegacyPortLabelSpan);

    // ---- properties ----
    // A build outside 0 .. MaxDesignerBuilds - 1, or a list other than the
    // first (one configuration per build), throws plat::EConvertError: a
    // document's configuration the layout cannot place is refused as read.
    int32_t BuildIndex() const { return fBuildIndex; }
    void SetBuildIndex(int32_t v);
    int32_t ListIndex() const { return fListIndex; }
    void SetListIndex(int32_t v);
    int32_t PortWidthMu() const { return fPortWidthMu; }
    void SetPortWidthMu(int32_t v);
    double PortWidthMM() const { return fPortWidthMu / 1000.0; }
    TPortsAndTitles PortsAndTitles() const;
    void SetPortsAndTitles(TPortsAndTitles v);
    TPortLabelSpan PortLabelSpan() const { return fPortLabelSpan; }
    TTitleLabelSpan TitleLabelSpan() const { return fTitleLabelSpan; }
    TMaterialType Material() const { return fMaterial; }
    void SetMaterial(TMaterialType v) { fMaterial = v; }
    int32_t BuildNumber() const { return fBuildIndex + 1; }
    void SetBuildNumber(int32_t v);
    int32_t ListNumber() const { return fListIndex + 1; }
    void SetListNumber(int32_t v);
    TPanelOffsetType OffsetType() const { return FOffsetType; }
    void SetOffsetType(TPanelOffsetType v);
    int32_t LabelHeightMu() const { return fLabelHeightMu; }
    double LabelHeightMM() const { return fLabelHeightMu / 1000.0; }
    double LabelHeightIn() const { return fLabelHeightMu / 25400.0; }
    int32_t SplitCount() const { return fSplitCount; }
    void SetSplitCount(int32_t v);
    double ActualSplitHeightMM() const { return fActualSplitHeightMu / 1000.0; }
    double ActualSplitHeightIn() const { return fActualSplitHeightMu / 25400.0; }
    int32_t ActualSplitHeightMu() const { return fActualSplitHeightMu; }
    int32_t VisibleSplitCount() const { return fVisibleSplitCount; }
    TPoint SplitOffsetMu() const { return fSplitOffsetMu; }
    int32_t StripHeightMu() const { return fStripHeightMu; }
    // Set by the designer: re-splits, and reports a change of the visible splits.
    void SetStripHeightMu(int32_t v);

    bool HasTitles() const { return fTitleLabelSpan != titleNone; }
    bool HasPortLabels() const { return fPortLabelSpan == spanPort; }
    bool HasPortsAndTitles() const { return HasTitles() && HasPortLabels(); }
    TBaseDesigner* Parent() const { return fParent; }
    const std::vector<std::unique_ptr<TPanelItemInfo>>& Ports() const { return fPorts; }
    const std::vector<std::unique_ptr<TPanelItemInfo>>& Titles() const { return fTitles; }

private:
    TPanelOffsetType ValidOffsetType(TPanelOffsetType v) const;
    void notifyParent();

    int32_t fUpdateCount = 0;
    int32_t fSplitCount = 1;
    int32_t fActualSplitHeightMu = 0;
    TPoint fSplitOffsetMu;
    int32_t fBuildIndex = 0;
    int32_t fListIndex = 0;
    int32_t fLabelHeightMu = 0;
    int32_t fVisibleSplitCount = 0;
    TTitleLabelSpan fTitleLabelSpan = titleNone;
    int32_t fStripHeightMu = 0;
    TMaterialType fMaterial = matNonAdhesive;
    std::vector<TDesignFont> fFonts;
    TBaseDesigner* fParent;
    TPortLabelSpan fPortLabelSpan = spanPort;
    int32_t fPortWidthMu = PanelTypeSpecs[pnlCopper].PortWidthMu;
    std::vector<std::unique_ptr<TPanelItemInfo>> fPorts;
    std::vector<std::unique_ptr<TPanelItemInfo>> fTitles;
    TPanelOffsetType FOffsetType = nextGroup;
};

class TBaseDesigner : public plat::Persistent, public IBaseDesigner {
    PLAT_CLASS(TBaseDesigner, plat::Persistent)
public:
    // AutoBuild is for the subclasses (the first layout).
    TBaseDesigner(TDesignBox* ADesignBox, bool AutoBuild);
    ~TBaseDesigner() override;

    // ---- virtual operations ----
    virtual void SetDefaults();
    virtual void Changed();
    virtual void DoSplitCountChanged();
    virtual void DoLabelDataChanged();
    virtual void Relayout() {}
    virtual void InitDesignBox() = 0;
    virtual QString GetUniqueID() const { return QString(); }
    virtual void SortDesignItemsByPos();
    virtual void SortDesignItemsByPos(int32_t aRowHeightMu);
    virtual void SortDesignItemsByClassAndPos() = 0;
    virtual void ReadJsonExtras(const plat::JsonObject&) {}
    virtual void DoAfterChangePortConfig() {}
    virtual void ClampSettings() {}
    virtual void UpdateFieldItemPositions() {}
    virtual void SortItems() {}
    // -1 in an index matches every value.
    virtual void UpdateLabelData(bool aRedraw, int32_t aBuildIndex, int32_t aListIndex, int32_t aSplitIndex);
    virtual void UpdateLabelFont(bool aRedraw, int32_t aBuildIndex, int32_t aListIndex, int32_t aSplitIndex);
    virtual void AutoLayout() {}
    virtual void Clear() = 0;
    // A new JSON object (the caller owns it).
    virtual plat::JsonObject toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem);
    virtual QString GetDescription(TDesignMeasurementSystem MeasurementSystem) const = 0;
    virtual void ReadPaperSettings(const IThermalPaperLayout& aPaperLayout);
    virtual bool hasChanged() const { return GetUniqueID() != fOriginalUniqueID; }
    // A designer of the same class on aBox (none unless given): a document is
    // read into one first, so that a document that fails leaves this one as
    // it was.
    virtual std::unique_ptr<TBaseDesigner> NewScratch(TDesignBox* aBox = nullptr) const = 0;

    // ---- IBaseDesigner ----
    TDesignBox* DesignBox() override { return fDesignBox; }
    void SetActiveListIndex(int listIndex) override;
    void UpdateLabelData() override { UpdateLabelData(true, -1, -1, -1); }

    // ---- update control ----
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { --fUpdateCount; }
    void BeginLayoutUpdate();
    void EndLayoutUpdate();
    // Closes the bracket without the layout (a caller that failed inside it).
    void CancelLayoutUpdate();
    void BeginDesignBoxUpdate();
    void EndDesignBoxUpdate();
    int32_t UpdateCount() const { return fUpdateCount; }
    int32_t LayoutUpdateCount() const { return fLayoutUpdateCount; }

    // ---- build configurations ----
    TDesignerBuildConfig* NewBuildConfig(int32_t aBuildIndex, int32_t aListIndex, bool aActivate);
    int32_t AddBuildConfig(TDesignerBuildConfig* config, bool activate);
    int32_t IndexOfBuildConfig(int32_t aBuildIndex, int32_t aListIndex) const;
    int32_t IndexOfBUildConfig(const TDesignerBuildConfig* aBuildConfig) const;
    void DeleteBuildConfig(int32_t index);
    void ClearBuildConfigs();
    int32_t BuildConfigCount() const { return int32_t(fBuildConfigs.size()); }
    int32_t BuildCount() const;
    TDesignerBuildConfig* BuildConfig(int32_t position) const { return fBuildConfigs.at(size_t(position)).get(); }
    // The first configuration of the build on list 0 (ListIndex is not compared), or nullptr.
    TDesignerBuildConfig* GetBuildConfig(int32_t BuildIndex, int32_t ListIndex = 0) const;
    TDesignerBuildConfig* ActiveBuildConfig() const { return GetBuildConfig(fActiveBuildIndex, fActiveListIndex); }
    void TruncateBuilds(int32_t aMaxBuildNumber);
    void ClearPortsAndTitles();
    void Reset(bool CallEvents);

    // ---- document ----
    // aVersionString: the version of the program that wrote the document. A
    // document that fails (an older, incompatible form, no configuration, a
    // value that does not convert) throws and leaves the designer as it was.
    void fromJsonObject(const plat::JsonObject& aJson, const QString& aVersionString, bool aMerge);
    // nullptr without a design box.
    std::unique_ptr<plat::JsonObject> DesignBoxAsJsonObject() const;
    // The design box at 100 % on white as a JPEG of quality 80; nothing without one.
    void SaveAsJpegToStream(QIODevice& aStream);

    // ---- properties ----
    const QString& Name() const { return fName; }
    void SetName(const QString& v) { fName = v; }
    TDesignBoxItemList* Items() const;
    TDesignerStatus Status() const { return fStatus; }
    void SetStatus(TDesignerStatus v) { fStatus = v; }
    const QString& TemplateName() const { return fTemplateName; }
    void SetTemplateName(const QString& v) { fTemplateName = v; }
    double StripHeightMM() const { return fStripHeightMu / 1000.0; }
    double StripHeightIn() const { return fStripHeightMu / 25400.0; }
    int32_t StripHeightMu() const { return fStripHeightMu; }
    void SetStripHeightMu(int32_t v);
    int32_t AdjStripHeightMu() const { return FAdjStripHeightMu; }
    void SetAdjStripHeightMu(int32_t v);
    int32_t ActiveBuildIndex() const { return fActiveBuildIndex; }
    void SetActiveBuildIndex(int32_t v) { fActiveBuildIndex = v; }
    int32_t ActiveListIndex() const { return fActiveListIndex; }
    TDesignerVisualOptions& VisualOptions() const { return *fVisualOptions; }
    bool PortVertLines() const { return fPortVertLines; }
    void SetPortVertLines(bool v);
    bool GroupVertLines() const { return fGroupVertLines; }
    void SetGroupVertLines(bool v);
    bool PortOutlines() const { return fPortOutlines; }
    void SetPortOutlines(bool v);
    QString UniqueID() const { return GetUniqueID(); }
    TSize PageSizeMu() const;
    bool useBuildColours() const { return fUseBuildColours; }
    void SetuseBuildColours(bool v);
    void SnapshotID() { fOriginalUniqueID = GetUniqueID(); }
    bool InConfigUpdate() const { return fInConfigUpdate; }

    TDesignerEvent OnChange;
    TTitleChangedEvent OnTitlesChanged;
    TDesignerEvent AfterLayout;
    TDesignerEvent BeforeLayout;
    TDesignerEvent OnSplitCountChanged;
    TSplitDataEvent OnGetSplitData;
    TSplitFontEvent OnGetSplitFont;

protected:
    // The document reader proper; fromJsonObject runs it on a scratch
    // designer first.
    void readDocument(const plat::JsonObject& aJson, const QString& aVersionString, bool aMerge);
    // Builds 0 .. n - 1 once each, or EDesignerException; ports that are
    // not 0 .. m - 1 once each are dropped with the titles.
    void checkBuilds();
    void forEachItem(const std::function<void(TDesignBoxBaseItem*)>& f) const;

    std::unique_ptr<TDesignerVisualOptions> fVisualOptions;
    QString fTemplateName, fName;
    std::vector<std::unique_ptr<TDesignerBuildConfig>> fBuildConfigs;
    int32_t fActiveBuildIndex = 0;
    int32_t fActiveListIndex = 0;
    bool fInConfigUpdate = false;
    int32_t fSplitCountChanges = 0;
    bool fPortVertLines = false;
    bool fPortOutlines = false;
    TDesignerStatus fStatus = dsAuto;
    int32_t fStripHeightMu = 0;
    bool fUseBuildColours = false;
    bool fGroupVertLines = false;
    QString fOriginalUniqueID;
    int32_t FAdjStripHeightMu = 0;
    TDesignBox* fDesignBox;
    TPointF fNextPosMM;
    TPoint fSplitOffsetMu;
    int32_t fLayoutUpdateCount = 0;
    int32_t fUpdateCount = 0;
    bool fRequestedUpdate = false;
};

// Opens a designer's update and closes it on every way out.
class TDesignerUpdate {
public:
    explicit TDesignerUpdate(TBaseDesigner& d) : m_d(d) { m_d.BeginUpdate(); }
    ~TDesignerUpdate() { m_d.EndUpdate(); }
    TDesignerUpdate(const TDesignerUpdate&) = delete;
    TDesignerUpdate& operator=(const TDesignerUpdate&) = delete;

private:
    TBaseDesigner& m_d;
};
