#pragma once
// The import model of the LinkWare Live window: per data line one import
// that takes the records of a fetched list (cable IDs or equipment),
// filters them, turns each into a text, trims and decorates the texts,
// mixes in the line's interval texts, and keeps the enabled lines that the
// data-entry window receives. The import never owns its records: they
// belong to the list in API, which must outlive the link.
#include "import/classCellTransforms.h"
#include "linkware/classLinkwareLiveAPI.h"
#include "linkware/constants_linkWareLiveAPI.h"

#include "foundation/QzEventTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <climits>
#include <memory>
#include <vector>

class TLinkwareBaseFilter : public TObjectBase {
public:
    int Start() const { return FStart; }
    void SetStart(int v) { FStart = v < 1 ? 1 : v; }
    // 0 (and the largest integer) mean no limit.
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v < 0 ? 0 : v; }

    virtual QString Summary() const = 0;
    // The filter narrows the list.
    virtual bool Active() const = 0;
    virtual void Clear() = 0;
    virtual void Assign(const TLinkwareBaseFilter& aSource);
    // The last position to take of a list of aListCount records.
    int Finish(int aListCount) const;

protected:
    int FStart = 1;
    int FCount = INT_MAX;
};

class TLinkwareImportCableIDFilter : public TLinkwareBaseFilter {
public:
    TLinkwareImportCableIDFilter() { Clear(); }

    QString Summary() const override;
    bool Active() const override;
    void Clear() override;
    void Assign(const TLinkwareBaseFilter& aSource) override;

    const std::vector<int>& LabelStatusArray() const { return FStatuses; }
    void AddStatus(int aStatus);
    void RemoveStatus(int aStatus);
    void ToggleStatus(int aStatus, bool aInclude);
    bool IncludesStatus(int aStatus) const;
    int StatusCount() const { return int(FStatuses.size()); }
    // -1 outside the list.
    int getLabelStatus(int index) const;

    // Every status a new or cleared filter includes.
    static const std::vector<int>& DefaultStatuses();

private:
    std::vector<int> FStatuses;
};

class TLinkwareImportAssetFilter : public TLinkwareBaseFilter {
public:
    TLinkwareAssetHWType AssetType = hwNone;

    QString Summary() const override;
    bool Active() const override { return AssetType != hwNone; }
    void Clear() override { AssetType = hwNone; }
    void Assign(const TLinkwareBaseFilter& aSource) override;
};

class TImportTextOptions {
public:
    QString Separator = QStringLiteral("-");
    QString Prefix;
    QString Suffix;

    void Clear();
    // Anything that changes the texts: a separator other than "-", a prefix or a suffix.
    bool hasContent() const;
};

class TLinkwareImportBase : public QObject, public TObjectBase {
public:
    TLinkwareImportBase();
    ~TLinkwareImportBase() override;
    TLinkwareImportBase(const TLinkwareImportBase&) = delete;
    TLinkwareImportBase& operator=(const TLinkwareImportBase&) = delete;

    TNotifyEvent AfterApplyFilter;
    TNotifyEvent AfterUpdateEnabledList;
    int LineIndex = 0;
    bool ReverseTrim = false;
    TIntervalTextList Intervals;

    // The records of API that pass the filter, in list order.
    virtual std::vector<TLinkwareAPIBaseClass*> GetIncludedItems() const = 0;
    virtual TLinkwareBaseFilter* GetFilter() { return nullptr; }
    const TLinkwareBaseFilter* GetFilter() const { return const_cast<TLinkwareImportBase*>(this)->GetFilter(); }
    // Takes the records of api (a list of the import's kind).
    virtual void UpdateFrom(TLinkwareBaseList* api);
    virtual void ClearFilter();
    virtual bool isMultiColumn() const { return true; }
    virtual void ClearLine();

    // UpdateFrom(API), then AfterApplyFilter; the number of output lines.
    int ApplyFilter(const TImportTextOptions* aTextOptions = nullptr);
    void Clear();
    // Clears aTo, gives it this import's settings and lets it take api's records.
    void CopyTo(TLinkwareImportBase& aTo, TLinkwareBaseList* api) const;
    // A negative count keeps the stored trim; reverse applies to this pass only.
    void Trim(int aLeftChars, int aRightChars, bool reverse);
    int TrimLength(int index) const;
    // A full refresh, then afterUpdate with the import.
    void UpdateTransforms(const TNotifyEvent& afterUpdate = {});
    void UpdateEnabledList();

    int IndexOf(const QString& Value) const;
    int Find(const QString& Value) const;

    int Count() const { return FList.Count(); }
    int OrigCount() const { return FOriginals.Count(); }
    QString GetString(int i) const;
    TObjectBase* GetObject(int i) const;
    QString GetOriginal(int i) const;
    TObjectBase* GetOriginalObject(int i) const;
    const TStringObjectList& List() const { return FList; }
    const TStringObjectList& EnabledList() const { return FEnabledList; }
    // The texts the data line receives.
    QStringList EnabledTexts() const { return FEnabledList.ToStringList(); }
    int EnabledCount() const { return FEnabledList.Count(); }
    TLinkwareBaseList* API() const { return FAPI; }
    bool hasAPI() const { return FAPI != nullptr; }
    void UnlinkAPI() { FAPI = nullptr; }
    bool isAllEnabled() const { return !FAPI || FAPI->isAllEnabled(); }
    int trimLeft() const { return FTrimLeft; }
    int trimRight() const { return FTrimRight; }
    int MaxStringLength() const { return FMaxStringLength; }
    int MinStringLength() const { return FMinStringLength; }
    QString MaxString() const;
    QString MinString() const;
    const TImportTextOptions& TextOptions() const { return FTextOptions; }
    void SetTextOptions(const TImportTextOptions& v) { FTextOptions = v; }

    virtual void AssignTo(TLinkwareImportBase& aDest) const;
    void Assign(const TLinkwareImportBase& aSource) { aSource.AssignTo(*this); }

    static TLinkwareAPIBaseClass* AsRecord(TObjectBase* o) { return dynamic_cast<TLinkwareAPIBaseClass*>(o); }

protected:
    // Links api when it is of the import's kind; false leaves the import as it is.
    virtual bool LinkAPI(TLinkwareBaseList* api) = 0;
    // False when the line stays empty whatever the records.
    virtual bool TakesRecords() const { return true; }
    virtual QString RecordText(TLinkwareAPIBaseClass* aRecord) const = 0;
    void SetAPI(TLinkwareBaseList* api) { FAPI = api; }

private:
    void AddObject(const QString& text, TObjectBase* record);
    void Refresh();
    void RebuildOutput();
    void ApplyPrefixSuffix();
    void ResetMarkers();

    TStringObjectList FOriginals;
    TStringObjectList FList;
    TStringObjectList FEnabledList;
    TAttachedObjects FIntervalObjects; // the interval lines' objects
    TImportTextOptions FTextOptions;
    TLinkwareBaseList* FAPI = nullptr;
    int FTrimLeft = 0;
    int FTrimRight = 0;
    int FMaxStringLength = -1;
    int FMaxIndex = -1;
    int FMinStringLength = INT_MAX;
    int FMinIndex = -1;
    int FUpdateFromDepth = 0;
};

class TLinkwareImportCableID : public TLinkwareImportBase {
public:
    TLinkwareImportCableIDFilter Filter;

    std::vector<TLinkwareAPIBaseClass*> GetIncludedItems() const override;
    TLinkwareBaseFilter* GetFilter() override { return &Filter; }
    bool isMultiColumn() const override { return false; }
    void ClearLine() override;

protected:
    bool LinkAPI(TLinkwareBaseList* api) override;
    QString RecordText(TLinkwareAPIBaseClass* aRecord) const override;
};

class TLinkwareImportAsset : public TLinkwareImportBase {
public:
    TLinkwareImportAssetFilter Filter;
    TEquipmentProps SelectedProps;

    std::vector<TLinkwareAPIBaseClass*> GetIncludedItems() const override;
    TLinkwareBaseFilter* GetFilter() override { return &Filter; }
    void ClearLine() override;
    void ToggleProp(TEquipmentProp aProp, bool state);
    void AssignTo(TLinkwareImportBase& aDest) const override;

protected:
    bool LinkAPI(TLinkwareBaseList* api) override;
    bool TakesRecords() const override { return !SelectedProps.empty(); }
    QString RecordText(TLinkwareAPIBaseClass* aRecord) const override;
};

// One import per data line of the browse window.
class TLinkwareImportCollection : public QObject {
public:
    TLinkwareImportOptions Options{lwioShowLineNumbers, lwioDrawFlags};
    TNotifyEvent AfterUpdate;
    TNotifyEvent AfterClearLine;

    TLinkwareImportBase* Add(TLinkwareDataType aDataType, int aLineIndex);
    int Count() const { return int(FItems.size()); }
    TLinkwareImportBase* Items(int i) const;

    void UpdateFrom(int aIndex, TLinkwareBaseList* api);
    void UpdateAllFrom(TLinkwareBaseList* api);
    void ClearLine(int aIndex);
    void ClearAllLines();
    void ClearAPILinks();

    int EnabledCount() const;
    int GetEnabledListCount(int index) const;
    int GetListCount(int index) const;

    void setExistingDataCounts(const std::vector<int>& aLineDataCounts) { FExisting = aLineDataCounts; }
    int getExistingDataCount(int index) const;
    // The import has enabled lines and its data line already holds values.
    bool hasDataConflict(int aLineIndex) const;
    bool hasAnyDataConflict() const;
    std::vector<int> LinesWithData() const;
    std::vector<int> LinesWithExistingData() const;
    bool isMultiColumn() const;

private:
    std::vector<std::unique_ptr<TLinkwareImportBase>> FItems;
    std::vector<int> FExisting;
};
