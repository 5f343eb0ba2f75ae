#pragma once
// Data streams: the texts the labels of a job show in the design editors,
// by build, list, row and label index. A list is split down into rows; each
// row (a split stream) forms every combination of its source value lists,
// the first list varying slowest, and hands label i text i, in output order
// ("across") or re-arranged to run down the rows of a page ("along"). Rows
// shorter than the longest row of their list repeat their texts.
//
// The collection owns its builds, a build its lists, a list its splits; a
// split owns its source lists, its output and the text objects it made. The
// source objects themselves (wheel objects, GS1 data) belong to the counters.
//
// Outputs larger than MaxListValues() are refused (ECounterListTooLong) and
// left empty; JSON documents come from job files, so reading checks every
// count and index and leaves the collection as it was on any error.
#include "foundation/QzEventTypes.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

class TCounterSet;
class TDataStreamCollection;
class TBuildDataStream;
class TListDataStream;
class TSplitDataStream;

enum TDataStreamOrder : uint8_t { dsoAcross, dsoAlong };
enum TDataStreamAfterLoadOption : uint8_t { aloResetActiveIndexes = 1 };
using TDataStreamAfterLoadOptions = uint8_t; // set of TDataStreamAfterLoadOption
enum TPanelOffsetType : uint8_t { nextPort, nextGroup, nextRow, nextPanel };

// The notify events are the foundation's TNotifyEvent; the streams are no
// QObjects, so they raise them with a null sender.
using TSplitStreamEvent = std::function<void(TDataStreamCollection&, TSplitDataStream&)>;
using TSplitChangeEvent = std::function<void(TSplitDataStream&)>;

// A bad data-stream document.
class EDataStreamError : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// A non-owning reference to a source object of any class.
struct TSourceObject {
    const void* ptr = nullptr;
    const std::type_info* type = nullptr;

    template <typename T> static TSourceObject of(const T* p) { return {p, p ? &typeid(T) : nullptr}; }
    template <typename T> const T* as() const
    {
        return type && *type == typeid(T) ? static_cast<const T*>(ptr) : nullptr;
    }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const TSourceObject& o) const { return ptr == o.ptr; }
};

// Stands in as the object of a source entry that has none.
class TTextObject {
public:
    explicit TTextObject(const QString& aText) : Text(aText) {}
    QString Text;
};

// One source value list: texts with their objects.
class TSourceList {
public:
    void Add(const QString& text, TSourceObject object = {});
    int Count() const { return int(texts.size()); }
    QStringList texts;
    std::vector<TSourceObject> objects;
};

// Output texts, each with the source objects it was made from (outermost
// level first). Objects are stored flat: a million entries cost no
// allocation each.
class TStreamStringList {
public:
    TStreamStringList() = default;

    int Count() const { return int(FTexts.size()); }
    const QString& String(int index) const { return FTexts.at(index); }
    void SetString(int index, const QString& s) { FTexts[index] = s; }
    const QStringList& Strings() const { return FTexts; }
    std::span<const TSourceObject> Objects(int index) const;
    int GetCounts(int index) const { return int(Objects(index).size()); }
    int AddObject(const QString& S, std::span<const TSourceObject> aObjects);
    int AddObject(const QString& S, TSourceObject aObject) { return AddObject(S, std::span(&aObject, 1)); }
    void Reserve(qsizetype entries, qsizetype objects);
    void Clear();

    int Level() const { return FLevel; }
    // Stores the level; the first call also gives the list its unique name
    // "L<level + 1>-" and four random capitals.
    void SetLevel(int Value);
    const QString& UniqueName() const { return FUniqueName; }

private:
    QStringList FTexts;
    std::vector<uint32_t> FStarts; // first object of each entry
    std::vector<TSourceObject> FObjects;
    QString FUniqueName;
    int FLevel = 0;
};

class TSplitDataStream {
public:
    TSplitDataStream(TListDataStream* aParent, int aRowIndex);
    ~TSplitDataStream();

    TListDataStream* Parent = nullptr; // nullptr when detached
    int Row = 0;
    TSplitChangeEvent OnDataChange;
    TDataStreamOrder DataStreamOrder = dsoAcross;
    int RowsPerpage = 0;
    QString CounterName;

    int VPos() const { return Row + 1; }
    void SetVPos(int v) { Row = v - 1; }

    // Takes the list; appends it when aIndex < 0 or beyond the last, else
    // inserts it there. Recomputes unless in an update.
    void AddList(int aIndex, std::unique_ptr<TSourceList> aList);
    int SourceCount() const { return int(FSources.size()); }
    const TSourceList* Source(int i) const { return FSources.at(size_t(i)).get(); }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Clear();
    void RefreshOutput();

    int Count() const { return FOutput->Count(); }
    QString GetString(int index) const { return FOutput->String(index); }
    std::span<const TSourceObject> GetObject(int index) const { return FOutput->Objects(index); }
    const TStreamStringList& Output() const { return *FOutput; }
    // Empty for a label beyond the longest row of the list, for a negative
    // index and, along, without rows per page.
    QString GetData(int aLabelIndex) const;
    // The objects of output entry aLabelIndex; false (nil) outside the
    // output and beyond the list's longest row.
    bool GetDataObjectList(int aLabelIndex, std::span<const TSourceObject>& out) const;
    void SetData(int aLabelIndex, const QString& data);
    QString SummaryText() const;
    QString GetLargestText(const QFont& aFont) const;

    int ListIndex() const;
    int ListIndexAlias() const { return ListIndex() == 0 ? 1 : ListIndex(); }
    int BuildIndex() const;
    int SplitIndex() const { return Row; }
    int SplitDown() const;
    bool Equals(const TSplitDataStream* other) const;
    int OwnedTextObjectCount() const { return int(FTextObjects.size()); }

private:
    friend class TListDataStream;
    friend class TDataStreamCollection;
    TDataStreamCollection* collection() const;
    bool collectionInUpdate() const;
    void raiseDataChange();
    // Fills text items read from a document (objects: one empty reference).
    void appendRead(const QString& text);
    int FUpdateCount = 0;
    std::vector<std::unique_ptr<TSourceList>> FSources;
    std::unique_ptr<TStreamStringList> FOutput;
    std::vector<std::unique_ptr<TTextObject>> FTextObjects;
};

class TListDataStream {
public:
    TListDataStream(TBuildDataStream* aParent, int aListIndex);
    ~TListDataStream();

    TBuildDataStream* Parent = nullptr;
    int ListIndex = 0;
    TNotifyEvent OnChangeActiveSplit;
    int LabelSpan = 1;
    QString UserName;

    int ListNumber() const { return ListIndex + 1; }
    int SplitDown() const { return FSplitDown; }
    int ActiveRowIndex() const { return FActiveRowIndex; }
    int RowsPerPage() const { return FRowsPerPage; }
    TDataStreamOrder DataStreamOrder() const { return FOrder; }
    int Count() const { return int(FSplits.size()); }
    TSplitDataStream* Split(int position) const { return FSplits.at(size_t(position)).get(); }

    void SetSplits(int FieldCount, const TSplitChangeEvent& HandleDataChange, bool ClearExisting);
    void TrimSplits(int FieldCount, const TSplitChangeEvent& HandleDataChange);
    // By position; later rows move up one.
    void DeleteSplit(int aSplitIndex);
    TSplitDataStream* GetSplit(int aSplitRow) const;
    bool HasSplit(int aRowIndex) const { return GetSplit(aRowIndex) != nullptr; }
    TSplitDataStream* ActiveSplit() const { return GetSplit(FActiveRowIndex); }
    void SetActiveSplit(int aRowIndex);
    void SetActiveRowIndex(int Value);
    void SetRowsPerPage(int Value);
    void SetDataStreamOrder(TDataStreamOrder Value);
    void SetLabelSpan(int Value) { LabelSpan = Value; }

    int MaxCount() const;
    int DataCount() const;
    bool HasData(int aLabelIndex) const { return aLabelIndex < MaxCount(); }
    bool HasData(int fromRow, int toRow) const;
    int MaxActiveSplitNumber() const;
    int MaxSplitNumber() const;
    int PageCount(int aTotalNumberOfItems) const;
    void Clear();
    void RefreshOutput();

private:
    friend class TDataStreamCollection;
    void syncRows(const TSplitChangeEvent& handler);
    std::vector<std::unique_ptr<TSplitDataStream>> FSplits;
    int FSplitDown = 0;
    int FActiveRowIndex = 0;
    int FRowsPerPage = 0;
    TDataStreamOrder FOrder = dsoAcross;
};

class TBuildDataStream {
public:
    TBuildDataStream(TDataStreamCollection* aParent, int aBuildIndex);
    ~TBuildDataStream();

    TDataStreamCollection* Parent = nullptr;
    int BuildIndex = 0;
    TNotifyEvent OnChangeActiveList;
    TPanelOffsetType OffsetType = nextGroup;

    int BuildNumber() const { return BuildIndex + 1; }
    int ActiveListIndex() const { return FActiveListIndex; }
    int Count() const { return int(FLists.size()); }
    TListDataStream* List(int position) const { return FLists.at(size_t(position)).get(); }
    TListDataStream* GetList(int aListIndex) const;
    TListDataStream* ListByNumber(int aListNumber) const { return GetList(aListNumber - 1); }
    void SetListCount(int aListCount);
    void SetActiveListIndex(int Value);
    // Raises std::out_of_range when ActiveListIndex is no position.
    TListDataStream* ActiveListStream() const;
    TListDataStream* AddList();
    int DataCount() const;
    int SplitCount() const;
    int Length() const;
    int MaxSplitLength() const { return Length(); }
    int ActiveListMaxSplitLength() const { return ActiveListStream()->MaxCount(); }
    int ActiveListTotalDataCount() const { return ActiveListStream()->DataCount(); }
    bool HasData(int fromRow, int toRow) const;
    void RefreshOutput();

private:
    friend class TDataStreamCollection;
    std::vector<std::unique_ptr<TListDataStream>> FLists;
    int FActiveListIndex = 0;
};

class TDataStreamCollection {
public:
    TDataStreamCollection();
    ~TDataStreamCollection();
    TDataStreamCollection(const TDataStreamCollection&) = delete;
    TDataStreamCollection& operator=(const TDataStreamCollection&) = delete;

    TNotifyEvent OnChangeActiveBuild;
    TNotifyEvent OnPaginationChanged; // assigned by the host, never raised here
    TSplitStreamEvent AfterFillOutput;
    TNotifyEvent OnFill;

    int BuildCount() const { return int(FList.size()); }
    TBuildDataStream* Build(int position) const { return FList.at(size_t(position)).get(); }
    void SetBuildCount(int Value);
    int ActiveBuildIndex() const { return FActiveBuildIndex; }
    void SetActiveBuildIndex(int Value);
    TBuildDataStream* ActiveBuildStream() const { return GetItem(FActiveBuildIndex); }
    bool InUpdate() const { return FUpdateCount > 0; }
    bool Initialising() const { return FInitCount > 0; }
    void SetInitialising(bool Value);

    void ClearAll();
    TBuildDataStream* GetItem(int aBuildIndex) const;
    TBuildDataStream* BuildByNumber(int aBuildNumber) const { return GetItem(aBuildNumber - 1); }
    TBuildDataStream* AddBuild();
    void Truncate(int aMaxBuildNumber);
    TSplitDataStream* GetSplitStream(int aBuildIndex, int aListIndex, int aSplitIndex) const;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Fill();
    void RefreshOutput();
    int DataCount() const;
    int MaxListCountPerBuild() const;
    int GetLargestSplitCount() const;
    std::vector<std::vector<int>> GetMaxDataLengths() const;
    int64_t TotalDataGroupCount(const std::vector<int>& Weightings, int aGroupSize) const;

    plat::JsonObject toJsonObject() const;
    QString toJson() const;
    // Indented by 4, UTF-16 with a byte-order mark (a diagnosis aid).
    bool SaveToFile(const QString& aFileName) const;
    // Raises EDataStreamError (or plat::EJsonError) and leaves the
    // collection as it was when the document is bad.
    void fromJsonObject(const plat::JsonObject& aJson, const TSplitChangeEvent& HandleDataChange,
                        TDataStreamAfterLoadOptions aAfterLoadOptions);
    void fromJson(const QString& aJsonString, const TSplitChangeEvent& HandleDataChange);

    // Called by a split whose output was recomputed.
    void outputFilled(TSplitDataStream& split);

private:
    void reset();
    std::vector<std::unique_ptr<TBuildDataStream>> FList;
    int FActiveBuildIndex = 0;
    int FUpdateCount = 0;
    int FInitCount = 0;
};

// Fills the collection from the counters as the data-entry window does: the
// split of each counter's build, list and row (made as needed) gets one
// source list per wheel, last wheel first.
void FillDataStreamsFromCounters(TDataStreamCollection& streams, const TCounterSet& counters,
                                 const TSplitChangeEvent& HandleDataChange = {});
