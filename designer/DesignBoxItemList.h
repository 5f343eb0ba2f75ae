#pragma once
// Ordered item lists of a design canvas (index 0 at the bottom of the
// z-order), with hit tests, bounds, alignment, equal sizing, z-order moves,
// sorting, selection, deletion with the box's veto, and the JSON array form
// with loading by registered class name.
#include "designer/DesignBoxItem.h"
#include "designer/DesignBoxTypes.h"

#include <QString>
#include <functional>

#include <memory>
#include <vector>

namespace plat {
class JsonArray;
class JsonObject;
} // namespace plat
class TDesignBox;

using TDesignBoxItemArray = std::vector<TDesignBoxBaseItem*>;

class TDesignBoxBaseItemList {
public:
    explicit TDesignBoxBaseItemList(TDesignBox* designBox, bool ownsItems = true);
    virtual ~TDesignBoxBaseItemList();
    TDesignBoxBaseItemList(const TDesignBoxBaseItemList&) = delete;
    TDesignBoxBaseItemList& operator=(const TDesignBoxBaseItemList&) = delete;

    TDesignBox* DesignBox() const { return FDesignBox; }
    bool OwnsObjects() const { return fOwns; }
    void SetOwnsObjects(bool owns) { fOwns = owns; }

    int32_t Count() const { return int32_t(fItems.size()); }
    TDesignBoxBaseItem* Items(int32_t index) const { return fItems.at(size_t(index)); }
    TDesignBoxBaseItem* operator[](int32_t index) const { return Items(index); }
    int32_t IndexOf(const TDesignBoxBaseItem* item) const;
    TDesignBoxBaseItem* First() const { return fItems.empty() ? nullptr : fItems.front(); }
    TDesignBoxBaseItem* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { if (fUpdateCount > 0) --fUpdateCount; }
    bool isUpdating() const { return fUpdateCount > 0; }

    // Plain list operations: Append takes ownership when the list owns.
    void Append(TDesignBoxBaseItem* item) { fItems.push_back(item); }
    void Insert(int32_t index, TDesignBoxBaseItem* item);
    // Removes the item; frees it when the list owns it. False when absent.
    bool Remove(TDesignBoxBaseItem* item);
    // Removes the item without freeing it, whatever the ownership.
    bool Extract(TDesignBoxBaseItem* item);
    void Exchange(int32_t a, int32_t b);
    void Move(int32_t from, int32_t to);
    // Removes (and, when owning, frees) every item.
    virtual void ClearItems();
    // Removes every item without freeing any.
    void Empty() { fItems.clear(); }

    int32_t Add(TDesignBoxBaseItem* item, const TRectF& boundsMm);
    // The registered class's item, added with the bounds; none without a design box.
    TDesignBoxBaseItem* Add(const QString& className, const TRectF& boundsMm);

    TRect BoundsRect() const;
    TRect UnscaledBoundsRect() const;
    TRectF OffsetBoundsRectMM() const;
    TRect BoundsRectMu() const;

    TDesignBoxBaseItem* ItemByID(int64_t itemID) const;
    TDesignBoxBaseItem* ItemAtPos(int32_t x, int32_t y) const;
    TDesignBoxBaseItem* ItemAtPosAboveItem(const TDesignBoxBaseItem* bItem, int32_t x, int32_t y) const;
    TDesignBoxItemArray ItemsAtPos(int32_t x, int32_t y) const;
    TDesignBoxItemArray asArray() const { return fItems; }
    QString ListSummary() const;
    QString asSourceText() const;

    void SaveToJson(plat::JsonObject& json, bool visualOnly, bool printableOnly, bool selectableOnly) const;
    plat::JsonArray SaveToJsonArray(bool visualOnly, bool printableOnly, bool selectableOnly) const;
    QString asJson() const { return asJson(false, false, false); }
    QString asJson(bool visibleOnly, bool printableOnly, bool selectableOnly) const;
    QString asJsonArray() const;

    // Replaces all items by those of the object's "items" array.
    void LoadFromJson(const plat::JsonObject& json);
    // An object replaces the items, an array adds to them, other JSON and
    // blank text are ignored; text that does not parse throws plat::Exception
    // before any item is touched.
    void LoadFromJson(const QString& jsonText);
    // Creates one item per element; throws plat::Exception for an element that
    // is not an object with "obj" (items made so far stay).
    TDesignBoxItemArray LoadFromJsonArray(const plat::JsonArray& items, float xOffsetMM, float yOffsetMM);
    TDesignBoxItemArray LoadFromArray(const TDesignBoxItemArray& items, float xOffsetMM, float yOffsetMM);
    TDesignBoxItemArray LoadFromFile(const QString& fileName, bool clearFirst);

    void AlignItems(TItemAlignment alignment);
    void AlignTo(TItemAlignment alignment, const TDesignBoxBaseItem* targetItem);
    void AlignItemsToCanvas(TItemAlign align);
    void SizeItems(TItemSizeOption horzSize, TItemSizeOption vertSize);
    void SizeItemsTo(TItemSizeOption horzSize, TItemSizeOption vertSize,
                     const TDesignBoxBaseItem* targetItem, bool forceSize);

    void BringToFront();
    void SendToBack();
    void BringForwards();
    void SendBackwards();
    void BringToFront(const TDesignBoxItemArray& items);
    void SendToBack(const TDesignBoxItemArray& items);

    void SortByPosition(TDesignOrientation direction);
    void SortByID();

protected:
    TDesignBox* FDesignBox;
    int32_t fUpdateCount = 0;
    int32_t fNextID = 1;
    bool fOwns;
    std::vector<TDesignBoxBaseItem*> fItems;

private:
    std::vector<int32_t> selectablePositions() const;
    void refillPositions(const std::vector<int32_t>& positions, bool selectedFirst);
    // Creates an item of the class (an unknown item when the class is not
    // registered), loads it from json, moves a known item by the offset and
    // appends it.
    TDesignBoxBaseItem* appendLoaded(const QString& className, const plat::JsonObject& json, float xOffsetMM,
                                     float yOffsetMM);
};

class TDesignBoxItemList : public TDesignBoxBaseItemList {
public:
    using TDesignBoxBaseItemList::TDesignBoxBaseItemList;

    void SelectAll();
    void DeselectAll();
    void SelectItems(const TDesignBoxItemArray& items, bool deselectOthers);
    void Clear();

    void DeleteItem(TDesignBoxBaseItem* item, bool force);
    void DeleteItems(const TDesignBoxItemArray& items, bool force, bool redraw);
    void DeleteSelected();
};

class TDesignBoxSelectedItemList : public TDesignBoxBaseItemList {
public:
    explicit TDesignBoxSelectedItemList(TDesignBox* box) : TDesignBoxBaseItemList(box, false) {}
};

namespace TDesignBoxItemArrayHelper {
// Stable sort of an array by position; positions within 0.01 mm on the main
// axis count as equal and are ordered by the other axis.
void SortByPosition(TDesignBoxItemArray& items, TDesignOrientation direction);
// The grouping both position sorts use: stable on the axis, then each run of
// items lying within tolerance of the run's first item (inclusive or not) is
// sorted stably by `within`. A strict weak order whatever the input order.
using TItemLess = std::function<bool(const TDesignBoxBaseItem*, const TDesignBoxBaseItem*)>;
void SortByPositionRuns(TDesignBoxItemArray& items, TDesignOrientation direction, double tolerance, bool inclusive,
                        const TItemLess& within);
int32_t Count(const TDesignBoxItemArray& items);
int32_t FindItem(const TDesignBoxItemArray& items, const TDesignBoxBaseItem* item);
} // namespace TDesignBoxItemArrayHelper
