#pragma once
// The rolls of a box of label stock: each roll's absolute quantity and how
// much of it has been printed, and for a print run the ordered rolls in use.
// Quantities are material units: labels, or millimetres for material sold
// by length.
#include "foundation/dump.h"

#include <cstdint>
#include <memory>
#include <vector>

// Counts come from tags, files and settings as any 32-bit value: sums,
// differences and products of them are formed in 64 bits and held to the
// 32-bit range, never wrapped.
constexpr int32_t StockClamp(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

class TRoll : public TDumpableObj {
public:
    TRoll(int32_t quantity, int32_t number, int32_t used) : FNumber(number), FAbsQty(quantity), FUsed(used) {}

    void Use(int32_t amount) { FUsed = StockClamp(int64_t(FUsed) + amount); }
    // May be negative: a run does not stop inside a label.
    int32_t Remaining() const { return StockClamp(int64_t(FAbsQty) - FUsed); }

    QString ClassName() const override { return QStringLiteral("TRoll"); }
    void Dump(const QString& caption, bool bPerform = true) override;

    int32_t FNumber; // 1-based, in its box
    int32_t FAbsQty;
    int32_t FUsed;
};

// An ordered list of rolls it does not own (rolls it makes itself it frees).
class TRollList : public TDumpableObj {
public:
    static constexpr int32_t MaxRolls = 15;

    TRollList() = default;
    ~TRollList() override;
    TRollList(const TRollList&) = delete;
    TRollList& operator=(const TRollList&) = delete;

    int32_t Count() const { return int32_t(FItems.size()); }
    TRoll* Items(int32_t index) const { return FItems[size_t(index)]; } // 0-based
    // Appends as it is (the list of rolls in use keeps box numbers).
    void Add(TRoll* roll) { FItems.push_back(roll); }
    void Delete(int32_t index);
    virtual void Clear();

    // A new roll numbered count + 1; nothing when the list is full.
    TRoll* PutRollInBox(int32_t quantity, int32_t used);
    // Appends an existing roll, renumbered to its new position.
    TRoll* PutRollInBox(TRoll* roll);
    // The roll at a 1-based position, or this list's placeholder (number,
    // quantity and use 0) with a dump line.
    TRoll* GetRoll(int32_t number);
    int32_t GetRemaining() const;
    int32_t GetUsed() const;
    // New rolls with the other's quantities and use, numbered 1..n.
    void Assign(const TRollList& other);
    virtual bool EnoughMaterial(int32_t required, int32_t rolls) const;
    // On the rolls in use: drops the first when less than a label is left;
    // true when the run must move on to another roll.
    bool CycleRolls(int32_t labelLength);

    QString ClassName() const override { return QStringLiteral("TRollList"); }
    void Dump(const QString& caption, bool bPerform = true) override;

protected:
    explicit TRollList(bool ownsRolls) : FOwnsRolls(ownsRolls) {}
    TRoll* Take(std::unique_ptr<TRoll> roll);

    std::vector<TRoll*> FItems;

private:
    bool FOwnsRolls = false; // the box frees a roll when it leaves the list
    std::vector<std::unique_ptr<TRoll>> FMade; // rolls made by a list that owns none
    // One per list, so it lives as long as anything the list handed out.
    TRoll FPlaceholder{0, 0, 0};
};

// The box itself: owns its rolls, and keeps the rolls in use by the run.
class TBox : public TRollList {
public:
    // Without the RFID switch a box holds one roll of 10,000,000 units, in
    // use, so that printing without tagged stock never runs short.
    TBox();
    ~TBox() override;

    void Clear() override;
    void EndUse() { FInUse.Clear(); }
    void Assign(const TBox& other);
    void Use(int32_t amount);
    bool EnoughLeft(int32_t required) const { return EnoughMaterial(required, FJobRolls); }
    TRoll* GetUsedRoll(int32_t n) const;
    bool CycleRolls(int32_t labelLength) { return FInUse.CycleRolls(labelLength); }
    // Asks for the rolls of the run to be loaded; false when the user cancels.
    bool RollMountPrompt(const QString& materialName, bool forced, bool first);

    TRollList& InUse() { return FInUse; }
    const TRollList& InUse() const { return FInUse; }
    int32_t JobRolls() const { return FJobRolls; }
    void SetJobRolls(int32_t value) { FJobRolls = value; }

    QString ClassName() const override { return QStringLiteral("TBox"); }
    void Dump(const QString& caption, bool bPerform = true) override;

private:
    TRollList FInUse;
    int32_t FJobRolls = 0;
};
