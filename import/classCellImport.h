#pragma once
// Cells of worksheets and the lists that keep what the user picked: selected,
// quantity ("Repeats") and deselected cells, each list sorted in one of six
// orders, with merged row or column texts and a JSON form.
#include "import/classCellTransforms.h"
#include "import/classRTTIObjectStreamer.h"
#include "import/typesXLSImport.h"

#include "platform/json/Json.h"
#include <QRect>
#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TBaseCellList;
class TCellRange;
namespace plat { class Canvas; struct CellStyle; }

// Parses text as a decimal number under the user's locale (no group separators).
bool TryParseLocaleFloat(const QString& text, double& value);
bool TryParseInt64(const QString& text, int64_t& value);

class TBaseCell : public TObjectBase {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    int Col() const { return m_col; }
    void SetCol(int v) { m_col = v; }
    int Row() const { return m_row; }
    void SetRow(int v) { m_row = v; }
    QString ColChars() const { return GetColumnCharacters(m_col); }
    void SetColChars(const QString& v) { m_col = GetColumnNumber(v.toUpper()); }

    static QString GetColumnCharacters(int aColNumber);
    static int GetColumnNumber(const QString& aColumnCharacters);
    bool InRange(const TCellRange& aRange) const;

private:
    int m_col = 0;
    int m_row = 0;
};

class TWorksheetCellBorder {
public:
    TWorksheetCellBorderStyle Style = wcbsNone;
    TColor Color = 0;
};

class TWorksheetCellBorders {
public:
    TWorksheetCellBorder Left, Right, Top, Bottom;
    bool Any() const;
    bool All() const;
    void Assign(const TWorksheetCellBorders& Src) { *this = Src; }
    // The four edges of a workbook cell's visible format, colours resolved.
    void Assign(const plat::CellStyle& Src);
    // Draws the styled edges around the cell rectangle R.
    void Draw(plat::Canvas& C, const plat::Rect& R) const;
};

class TWorksheetCell : public TBaseCell {
public:
    TWorksheetCell();
    TWorksheetCell(int aTabIndex, int aSheet, int aCol, int aRow, int aSequence, const QString& aValue);
    // Cells come from a pool of huge-page blocks (CellPool.cpp): loading a
    // sheet of half a million cells is otherwise mostly page faults.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    int Sheet() const { return m_sheet; }
    void SetSheet(int v) { m_sheet = v; }
    int Sequence() const { return m_sequence; }
    void SetSequence(int v) { m_sequence = v; }
    QString Value() const { return m_value; }
    virtual void SetValue(const QString& Value);
    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int v) { m_tabIndex = v; }
    TCellAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TCellAlignment v) { m_alignment = v; }
    TBaseCellList* ParentList() const { return m_parentList; }
    void SetParentList(TBaseCellList* v) { m_parentList = v; }
    TWorksheetCellBorders& Borders() { return m_borders; }
    const TWorksheetCellBorders& Borders() const { return m_borders; }
    bool IsNumeric() const { return m_isNumeric; }
    void SetIsNumeric(bool v) { m_isNumeric = v; }
    // The value as a number when it parses as one (decimal first, else integer).
    bool NumericValue(double& v) const { v = m_number; return m_parses; }

    TColor BackgroundColor() const { return GetBackgroundColor(); }
    QString Description() const { return GetDescription(); }
    virtual TColor GetBackgroundColor() const = 0;
    virtual QString GetDescription() const = 0;

    // Draws the cell into the import window's grid: background (BgColor, the
    // stream colour; 0 for the cell's own), borders when asked, the value.
    virtual void GridDrawCell(plat::Canvas& Canvas, const plat::Rect& Rect, bool aShowSequenceNumber, TColor BgColor,
                              bool aBorders) const;

    bool IsEmpty() const { return m_value.isEmpty(); }
    bool Matches(const QString& aPattern, TCellMatchOptions Options) const;
    void DecSequence() { --m_sequence; }
    QString ToString() const;
    plat::JsonObject asJSON() const;
    virtual void fromJson(const plat::JsonObject& aJsonValue);

protected:
    bool Creating() const { return m_creating; }
    void StoreValue(const QString& v);

private:
    int m_sheet = 0;
    int m_sequence = 0;
    QString m_value;
    int m_tabIndex = 0;
    TCellAlignment m_alignment = caLeft;
    TBaseCellList* m_parentList = nullptr;
    TWorksheetCellBorders m_borders;
    bool m_isNumeric = false;
    bool m_parses = false;
    double m_number = 0;
    bool m_creating = false;
};

class TBaseSelectedCell : public TWorksheetCell {
public:
    using TWorksheetCell::TWorksheetCell;
};

class TSelectedCell : public TBaseSelectedCell {
public:
    using TBaseSelectedCell::TBaseSelectedCell;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    TCellInterleaveMode InterleaveMode() const { return m_interleaveMode; }
    void SetInterleaveMode(TCellInterleaveMode v) { m_interleaveMode = v; }
    TColor GetBackgroundColor() const override;
    QString GetDescription() const override;
    void GridDrawCell(plat::Canvas& Canvas, const plat::Rect& Rect, bool aShowSequenceNumber, TColor BgColor,
                      bool aBorders) const override;

private:
    TCellInterleaveMode m_interleaveMode = cilNone;
};

class TQuantityCell : public TBaseSelectedCell {
public:
    using TBaseSelectedCell::TBaseSelectedCell;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    int64_t DefaultQty() const { return m_defaultQty; }
    void SetDefaultQty(int64_t v) { m_defaultQty = v; }
    // The value as a repeat count (at most 2147483647), else DefaultQty.
    int64_t Quantity() const;
    TColor GetBackgroundColor() const override { return plat::RGB(135, 206, 250); }
    QString GetDescription() const override;

private:
    int64_t m_defaultQty = 1;
};

class TEditCell : public TWorksheetCell {
public:
    using TWorksheetCell::TWorksheetCell;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    bool Modified() const { return m_modified; }
    void SetModified(bool v) { m_modified = v; }
    QString OldValue() const { return m_oldValue; }
    void SetOldValue(const QString& v) { m_oldValue = v; }
    void SetValue(const QString& Value) override;
    void Revert();
    TColor GetBackgroundColor() const override { return m_modified ? plat::RGB(255, 255, 240) : plat::clWindow; }
    QString GetDescription() const override;
    void fromJson(const plat::JsonObject& aJsonValue) override;

private:
    bool m_modified = false;
    QString m_oldValue;
};

using TWorkSheetCellClass = std::function<TWorksheetCell*()>;

class TCellRange {
public:
    TBaseCell CellFrom;
    TBaseCell CellTo;
    TCellRange() { CellFrom.SetCol(1); CellFrom.SetRow(1); CellTo.SetCol(1); CellTo.SetRow(1); }
    QPoint TopLeft() const;
    QPoint BottomRight() const;
    bool Contains(const TBaseCell& aCell) const;
};

// What a cell list reads from the workbook when loading stored cells: the
// current value of a sheet's cell (Part of the workbook, which implements it).
class IWorksheetCellLookup {
public:
    virtual ~IWorksheetCellLookup() = default;
    virtual int SheetCount() const = 0;
    // The sheet's cell at that position, or nullptr.
    virtual const TWorksheetCell* SheetCell(int aTabIndex, int aCol, int aRow) const = 0;
};

// Cells a list holds before their objects exist (a loaded sheet's compact
// store): made at the first use that needs them, in the order sheet,
// column, row, with their entry sequences and the list as their parent.
class TDeferredCells {
public:
    virtual ~TDeferredCells() = default;
    virtual size_t Count() const = 0;
    virtual std::vector<TWorksheetCell*> Make(TBaseCellList& aList) = 0;
};

class TBaseCellList : public TObjectBase {
public:
    TBaseCellList();
    ~TBaseCellList() override;
    TBaseCellList(const TBaseCellList&) = delete;
    TBaseCellList& operator=(const TBaseCellList&) = delete;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    virtual void SortInterleaved();
    virtual void SortCells();
    virtual void SetSortOrder(TCellListSortOrder Value);
    virtual void Add(TWorksheetCell* aCellObj);
    virtual int Remove(TWorksheetCell* aCellObj);
    virtual void Clear();
    virtual void ClearForTab(int aTabIndex);

    TWorksheetCell* Extract(TWorksheetCell* aCellObj);
    void RemoveWorksheet(int aTabIndex);
    int IndexOf(const TWorksheetCell* aCell) const;
    int Count() const { return m_deferred ? int(m_deferred->Count()) : int(m_cells.size()); }
    int SheetCellCount(int aTabIndex) const;
    TWorksheetCell* GetItem(int index) const { return Cells()[size_t(index)]; }
    // Takes the cells of a loaded sheet into an empty list, made (in the
    // order sheet, column, row, with entry sequences 1..n) or deferred;
    // as adding them one by one in their entry order would.
    void AdoptSheetCells(std::vector<TWorksheetCell*> aCells, std::unique_ptr<TDeferredCells> aDeferred, int aMaxRow,
                         int aMaxCol, const QString& aLongest);
    // The store of cells not made yet, or nullptr.
    const TDeferredCells* Deferred() const { return m_deferred.get(); }
    // The store the adopted cells came from, made or not (their texts as
    // loaded), until the list is cleared; or nullptr.
    const TDeferredCells* Loaded() const { return m_deferred ? m_deferred.get() : m_madeFrom.get(); }
    TWorksheetCell* GetCell(int TabIndex, int Sheet, int Col, int Row) const;
    // The cell at a position of an adopted sheet by its place in the list,
    // while the list is as adopted; else nullptr (look it up).
    TWorksheetCell* AdoptedCell(int TabIndex, int Sheet, int Col, int Row) const;
    QRect Extent(int aTabIndex) const; // left/top = first cell, right/bottom = largest column/row
    TWorksheetCell* NeighbourCell(const TWorksheetCell* cell, TCellSelectionDirection direction) const;
    void InsertColAt(int aNewColIndex, int aTabIndex, int aSheetIndex, const TWorkSheetCellClass& aNewCellClass);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate(bool FireEvent);
    void Changed();
    bool Updating() const { return m_updateCount > 0; }

    int Sequence() const { return m_sequence; }
    TCellListSortOrder SortOrder() const { return m_sortOrder; }
    bool Interleave() const { return m_interleave; }
    void SetInterleave(bool Value);
    TCellListMergeMode MergeMode() const { return m_mergeMode; }
    void SetMergeMode(TCellListMergeMode Value);
    QString MergeSeparator() const { return m_mergeSeparator; }
    void SetMergeSeparator(const QString& Value);
    TXLSSequenceNumberDisplay SequenceNumberDisplay() const { return m_sequenceNumberDisplay; }
    void SetSequenceNumberDisplay(TXLSSequenceNumberDisplay Value);
    int MaxRow() const { return m_maxRow; }
    void SetMaxRow(int v) { m_maxRow = v; }
    int MaxCol() const { return m_maxCol; }
    void SetMaxCol(int v) { m_maxCol = v; }
    TXLSOptions Options() const { return m_options; }
    void SetOptions(TXLSOptions v) { m_options = v; }
    TStringReduceOption StringReduceOption() const { return m_stringReduceOption; }
    void SetStringReduceOption(TStringReduceOption v) { m_stringReduceOption = v; }
    bool Modified() const { return m_modified; }
    QString Longest() const { return m_longest; }
    void SetLongest(const QString& v) { m_longest = v; }

    TXLSNotifyEvent OnChange;
    TNotifyCellEvent OnAddCell;
    TXLSNotifyEvent OnChangeInterleave;
    TXLSNotifyEvent OnChangeMergeMode;
    TXLSNotifyBooleanEvent BeforeInterleaveChanged;
    TNotifyMergeEvent BeforeMergeChanged;

    plat::JsonObject asJSON() const;
    // Throws EJsonLoadException for a cell of unknown kind (the cells read
    // before it stay), plat::Exception for a tab that addresses no sheet.
    virtual void fromJson(const plat::JsonObject& aJsonValue, const IWorksheetCellLookup* aWorkbookSheets = nullptr);

    // Orders of the keys; shared with the merge of row and column texts.
    static bool LessColRow(const TWorksheetCell* a, const TWorksheetCell* b);
    static bool LessRowCol(const TWorksheetCell* a, const TWorksheetCell* b);
    static bool LessSheetColRow(const TWorksheetCell* a, const TWorksheetCell* b);
    static bool LessSheetRowCol(const TWorksheetCell* a, const TWorksheetCell* b);
    static int CompareCellsAlpha(const TWorksheetCell* a, const TWorksheetCell* b);

protected:
    void MarkModified() { m_modified = true; ++m_generation; m_inSheetOrder = false; }
    void Notify();
    void Resort(); // when non-empty, modified and not updating
    void SortBy(bool interleaved);
    // The order SortBy and Add follow.
    virtual TCellListSortOrder EffectiveSortOrder() const;
    size_t SortedInsertPosition(TWorksheetCell* aCellObj) const;
    void RemoveAt(int index, bool freeCell);
    virtual void WriteCells(plat::JsonObject& o) const;
    // Position index of the list: rebuilt when the list changed.
    struct PosKey {
        int Tab, Sheet, Col, Row;
        bool operator==(const PosKey&) const = default;
    };
    struct PosHash {
        size_t operator()(const PosKey& k) const
        {
            return std::hash<int64_t>()((int64_t(k.Tab) * 1000003 + k.Sheet) * 1000003 + (int64_t(k.Col) << 24) + k.Row);
        }
    };
    const std::unordered_map<PosKey, TWorksheetCell*, PosHash>& PositionIndex() const;
    uint64_t Generation() const { return m_generation; }

public:
    // Call after changing the position of a cell held by the list from outside.
    void InvalidateIndexes() { ++m_generation; }

protected:

    // The cells, made first when deferred.
    std::vector<TWorksheetCell*>& Cells() const
    {
        if (m_deferred)
            MakeDeferred();
        return m_cells;
    }
    TCellListSortOrder m_sortOrder = clsoSheetColRow;

private:
    void MakeDeferred() const;
    mutable std::vector<TWorksheetCell*> m_cells;
    mutable std::unique_ptr<TDeferredCells> m_deferred;
    mutable std::unique_ptr<TDeferredCells> m_madeFrom; // m_deferred once made
    bool m_inSheetOrder = false; // the cells are in the order sheet, column, row (adopted so)
    int m_updateCount = 0;
    int m_sequence = 1;
    bool m_interleave = false;
    bool m_savedInterleave = false;
    int m_maxRow = 0;
    int m_maxCol = 0;
    TXLSOptions m_options{ooShowLineNumber, ooDrawHorzGridLine, ooShowBorders};
    TXLSSequenceNumberDisplay m_sequenceNumberDisplay = sndSorting;
    TStringReduceOption m_stringReduceOption = sroCompress;
    TCellListMergeMode m_mergeMode = clmmNone;
    TCellListMergeMode m_savedMergeMode = clmmNone;
    QString m_mergeSeparator;
    bool m_modified = false;
    QString m_longest;
    uint64_t m_generation = 0;
    uint64_t m_adoptedGeneration = ~uint64_t(0); // the list is a whole adopted sheet, column by column
    mutable uint64_t m_posIndexGeneration = ~uint64_t(0);
    mutable std::unordered_map<PosKey, TWorksheetCell*, PosHash> m_posIndex;
};

class TCellList : public TBaseCellList {
public:
    TCellList();
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    using TBaseCellList::Clear;
    virtual void Clear(TClearMiscOptions aOptions);

    TOutputTransformList* Transforms() const { return m_transforms.get(); }
    TIntervalTextList* Intervals() const { return m_intervals.get(); }

    QString MergedOutput(int index);
    QString TransformedOutput(int index, bool aInclBlanks);
    int RelatedCount() const { return int(m_related.size()); }
    TWorksheetCell* RelatedCell(int index) const { return m_related[size_t(index)]; }
    const std::vector<TWorksheetCell*>& Related() const { return m_related; }
    void ClearRelated() { m_related.clear(); }
    int AddTransform(TBaseTransformObject* Value);
    int RemoveTransform(int index);
    void ClearTransformations();
    void ClearIntervals();
    int InterleavedCount() const;

    void fromJson(const plat::JsonObject& aJsonValue, const IWorksheetCellLookup* aWorkbookSheets = nullptr) override;

protected:
    void WriteCells(plat::JsonObject& o) const override;

private:
    // Cells of each row (or column) of a tab in list order, built once per change of the list.
    const std::vector<TWorksheetCell*>& LineCells(bool byColumn, int tab, int line);
    std::unique_ptr<TOutputTransformList> m_transforms;
    std::unique_ptr<TIntervalTextList> m_intervals;
    std::vector<TWorksheetCell*> m_related;
    uint64_t m_lineIndexGeneration = ~uint64_t(0);
    bool m_lineIndexByColumn = false;
    std::unordered_map<int64_t, std::vector<TWorksheetCell*>> m_lineIndex;
};

class TQuantityCellList : public TBaseCellList {
public:
    TQuantityCellList();
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    void Add(TWorksheetCell* aCellObj) override;
    int Remove(TWorksheetCell* aCellObj) override;
    void Clear() override;
    void SetSortOrder(TCellListSortOrder Value) override;
    void SortCells() override;

    int64_t getQuantity(int TabIndex, int ColIndex, int RowIndex);
    TQuantityCell* GetQuantityCell(int TabIndex, int ColIndex, int RowIndex);
    TRangeOrientation Orientation(int aTabIndex, TWorksheetCell*& aSourceCell) const;

    int64_t TotalQuantity() const { return m_total; }
    int64_t DefaultQuantity() const { return m_defaultQuantity; }
    void SetDefaultQuantity(int64_t Value);
    int64_t Max() const { return m_max; }
    double MeanQuantity() const;

private:
    int64_t m_total = 0;
    int64_t m_defaultQuantity = 1;
    int64_t m_max = 0;
    uint64_t m_sortedGeneration = ~uint64_t(0);

protected:
    TCellListSortOrder EffectiveSortOrder() const override;
};

class TDeselectedList : public TBaseCellList {
public:
    using TBaseCellList::Clear;
    using TBaseCellList::ClearForTab;
    void Clear(TClearCellTypes aCellTypes);
    void ClearForTab(int aTabIndex, TClearCellTypes aCellTypes);
    void ClearAll() { TBaseCellList::Clear(); }
};

TSelectionMouseButton MouseButtonToSelection(Qt::MouseButton button);
