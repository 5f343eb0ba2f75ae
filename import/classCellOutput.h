#pragma once
// Output streams: what the user picked for one data-entry line, and the merge
// of those cells into the line's label texts.
#include "import/classCellDecorators.h"
#include "import/classCellImport.h"
#include "import/classCellTransforms.h"

#include "platform/json/Json.h"
#include <memory>
#include <vector>

// Tells the transformed text of an item from its untransformed twin.
class TOutputFlags : public TObjectBase {
public:
    explicit TOutputFlags(bool transformed) : isTransformed(transformed) {}
    bool isTransformed;
};

// Object of a data line: the cells that produced it (merged cells, the
// quantity cell that repeated it) and its flag object. Lines made from one
// item share one list. The list owns only the flag.
class TOutputCellList : public TObjectBase {
public:
    std::vector<TObjectBase*> Items;
    std::unique_ptr<TOutputFlags> Flags;
    int Count() const { return int(Items.size()); }
    bool Contains(const TObjectBase* o) const;
};

class TOutputStrings : public TStringObjectList {
public:
    // Lines a merge writes at most; the merge stops after Limit + 1 lines and
    // sets Truncated, so that a huge quantity neither hangs nor exhausts memory.
    static constexpr int DefaultOutputLimit = 1000000;

    int AddObject(const QString& s, TObjectBase* obj) override;
    void InsertObject(int index, const QString& s, TObjectBase* obj) override;
    void Clear() override;

    // Rebuilds the texts; returns the number of lines. aQuantities and
    // aDecorators may be null, each event may be empty.
    int UpdateFrom(TCellList* aCells, TQuantityCellList* aQuantities, TCellDecoratorSet* aDecorators,
                   const TXLSNotifyEvent& aBeforeOutputEvent = {}, const TCellAfterOutputEvent& aAfterOutputEvent = {},
                   const TCellOutputEvent& aHandleOutputEvent = {});

    bool Dirty() const { return m_dirty; }
    const QString& Longest() const { return m_longest; }
    const QString& Shortest() const { return m_shortest; }
    int OutputLimit() const { return m_outputLimit; }
    void SetOutputLimit(int v) { m_outputLimit = std::max(v, 0); }
    bool Truncated() const { return m_truncated; }
    // Capacity the last merge reserved (its size estimate).
    int64_t LastEstimate() const { return m_lastEstimate; }

private:
    struct Merge;
    void KeepExtremes(const QString& s);
    std::vector<std::unique_ptr<TObjectBase>> m_lineObjects;
    bool m_dirty = false;
    bool m_running = false;
    bool m_truncated = false;
    QString m_longest;
    QString m_shortest;
    int m_outputLimit = DefaultOutputLimit;
    int64_t m_lastEstimate = 0;
};

// Order of the alphabetical line sort: numbers by value, else text without case.
int CompareOutputLines(const QString& a, const QString& b);

class TOutputStream : public TObjectBase {
public:
    // Parts are taken over when aOwnsObjects; null parts are created (and owned).
    TOutputStream(TCellList* aSelectionList, TQuantityCellList* aQuantityList, TDeselectedList* aDeselectedList,
                  TCellDecoratorSet* aDecorators, TOutputStrings* aOutput, TColor aColor, bool aOwnsObjects);
    TOutputStream(); // every part new and owned
    ~TOutputStream() override;
    TOutputStream(const TOutputStream&) = delete;
    TOutputStream& operator=(const TOutputStream&) = delete;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    TColor Color() const { return m_color; }
    void SetColor(TColor v) { m_color = v; }
    TQuantityCellList* Quantity() const { return m_quantity; }
    TCellList* Selected() const { return m_selected; }
    TOutputStrings* Output() const { return m_output; }
    TCellDecoratorSet* Decorators() const { return m_decorators; }
    TDeselectedList* Deselected() const { return m_deselected; }
    QString StreamName() const { return m_streamName; }
    void SetStreamName(const QString& v) { m_streamName = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    int LineNumber() const { return m_lineNumber; }
    void SetLineNumber(int v) { m_lineNumber = v; }
    QString DisplayName() const;

    int Count() const { return m_selected->Count() + m_quantity->Count(); }
    // Merges the stream's cells into its output (no events).
    int Update() { return m_output->UpdateFrom(m_selected, m_quantity, m_decorators); }

    void BeginUpdateAll();
    void EndUpdateAll(bool FireEvents);
    void ClearCells(TClearCellTypes aCellTypes, TClearMiscOptions aMiscOptions);
    void ClearStreamOptions(TClearMiscOptions aOptions);
    void ClearCellsForTab(int aWorksheetIndex, TClearCellTypes aCellTypes);
    void ClearEventHandlers();
    void Quarantine(int T, int C, int R);
    TWorksheetCell* ReApply(int T, int C, int R);
    void RemoveCell(TWorksheetCell* aCellObj);
    void CopyTo(TOutputStream* aNewStream, TClearMiscOptions& AffectedItems) const;

    plat::JsonObject asJSON() const;
    // Reads the properties, "Selected", "Quantity" and "Decorators"; the macro
    // reader reads "Deselected" itself.
    void fromJson(const plat::JsonObject& aJsonObject, const IWorksheetCellLookup* aWorkbookSheets = nullptr);

private:
    bool m_ownsObjects;
    TColor m_color = 0;
    TQuantityCellList* m_quantity;
    TCellList* m_selected;
    TOutputStrings* m_output;
    TCellDecoratorSet* m_decorators;
    TDeselectedList* m_deselected;
    QString m_streamName;
    bool m_visible = true;
    int m_lineNumber = 0;
};
