/*
 * Keeps the accounts of a box of label stock: what each roll holds, which rolls a run draws on,
 * and when it must move to another. A box owns its rolls while its in-use list only points at
 * them, so an amount charged through TBox::Use also shows in the box's own totals, and the in-use
 * list must be emptied before the box frees its rolls. Use charges the rolls at the head of that
 * list, CycleRolls drops a spent one, and RollMountPrompt names those at the head for loading.
 */
#include "printing/RollManager.h"

#include "printing/StockLog.h"

// ------------------------------------------------------------------- TRoll

void TRoll::Dump(const QString& caption, bool bPerform)
{
    TDumpableObj::Dump(caption, bPerform);
    StockDump(QStringLiteral("Number"), FNumber);
    StockDump(QStringLiteral("AbsQty"), FAbsQty);
    StockDump(QStringLiteral("Used"), FUsed);
    StockDump(QStringLiteral("Remaining"), Remaining());
}

// --------------------------------------------------------------- TRollList

TRollList::~TRollList()
{
    if (FOwnsRolls)
        for (TRoll* r : FItems)
            delete r;
}

void TRollList::Delete(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    TRoll* r = FItems[size_t(index)];
    FItems.erase(FItems.begin() + index);
    if (FOwnsRolls)
        delete r;
}

void TRollList::Clear()
{
    // The list is emptied before the rolls are freed, so it never holds a dead pointer. Rolls kept
    // in FMade stay until the list itself goes.
    std::vector<TRoll*> gone;
    gone.swap(FItems);
    if (FOwnsRolls)
        for (TRoll* r : gone)
            delete r;
}

// An owning list frees the roll through FItems; any other keeps it in FMade, so the pointer handed
// out stays good after Delete or Clear.
TRoll* TRollList::Take(std::unique_ptr<TRoll> roll)
{
    TRoll* r = roll.get();
    if (FOwnsRolls)
        roll.release();
    else
        FMade.push_back(std::move(roll));
    FItems.push_back(r);
    return r;
}

TRoll* TRollList::PutRollInBox(int32_t quantity, int32_t used)
{
    if (Count() >= MaxRolls)
        return nullptr;
    return Take(std::make_unique<TRoll>(quantity, Count() + 1, used));
}

TRoll* TRollList::PutRollInBox(TRoll* roll)
{
    if (!roll || Count() >= MaxRolls)
        return nullptr;
    FItems.push_back(roll);
    // Count already includes the new roll. This overwrites a box number, so rolls in use go in
    // through Add instead.
    roll->FNumber = Count();
    return roll;
}

TRoll* TRollList::GetRoll(int32_t number)
{
    if (number >= 1 && number <= Count())
        return FItems[size_t(number - 1)];
    StockDump(QStringLiteral("Invalid Roll number %1 indexing %2 Rolls").arg(number).arg(Count()), QString());
    // Each failed lookup hands out the same object, so this also resets what an earlier caller
    // still holds.
    FPlaceholder = TRoll(0, 0, 0); // whatever a caller did to it before
    return &FPlaceholder;
}

int32_t TRollList::GetRemaining() const
{
    int64_t sum = 0;
    for (const TRoll* r : FItems)
        sum += r->Remaining();
    return StockClamp(sum);
}

int32_t TRollList::GetUsed() const
{
    int64_t sum = 0;
    for (const TRoll* r : FItems)
        sum += r->FUsed;
    return StockClamp(sum);
}

void TRollList::Assign(const TRollList& other)
{
    if (&other == this)
        return;
    // Clear is virtual: for a box it also empties the rolls in use.
    Clear();
    for (const TRoll* r : other.FItems)
        PutRollInBox(r->FAbsQty, r->FUsed);
}

// For one roll, 500 required against 300 and 250 left goes to 200, then -50: enough. For two, 400
// required makes a need of 800, which 500, 300 and 450 left cover, the 300 being passed over. A
// need of zero is met even by an empty list.
bool TRollList::EnoughMaterial(int32_t required, int32_t rolls) const
{
    int64_t need = int64_t(required) * rolls;
    for (const TRoll* r : FItems) {
        if (need <= 0)
            break;
        if (rolls == 1)
            need -= r->Remaining(); // one roll at a time: the rolls follow each other
        else if (r->Remaining() >= required)
            need -= required; // side by side: each roll must hold the whole run
    }
    return need <= 0;
}

bool TRollList::CycleRolls(int32_t labelLength)
{
    if (FItems.empty())
        return false;
    const bool log = LogRFData();
    TRoll* first = FItems.front();
    // Read before Delete, which frees the roll if the list owns it.
    const int32_t current = first->FNumber;
    if (log) {
        StockDump(QStringLiteral("CycleRolls: current"), current);
        StockDump(QStringLiteral("remaining"), first->Remaining());
        StockDump(QStringLiteral("Rolls queued"), Count());
    }
    // A roll with exactly one label left stays. With labels of 50, a roll with 40 left goes, and
    // the next roll's different number makes the result true.
    if (first->Remaining() < labelLength) {
        Delete(0);
        if (log)
            StockDump(QStringLiteral("Roll removed, rolls left in run"), Count());
    }
    bool cycle;
    if (FItems.empty()) {
        StockDump(QStringLiteral("Cycle crash! No rolls left to give"), QString());
        cycle = true;
    } else {
        cycle = FItems.front()->FNumber != current;
        if (cycle)
            StockDump(QStringLiteral("Cycled to next roll: remaining"), FItems.front()->Remaining());
    }
    if (log) {
        StockDump(QStringLiteral("left in queue"), Count());
        StockDump(QStringLiteral("Cycle now?"), StockBoolText(cycle));
    }
    return cycle;
}

void TRollList::Dump(const QString& caption, bool bPerform)
{
    TDumpableObj::Dump(caption, bPerform);
    StockDump(QStringLiteral("TRollList:TRolls"), Count());
    for (TRoll* r : FItems)
        r->Dump(caption, bPerform);
}

// -------------------------------------------------------------------- TBox

TBox::TBox() : TRollList(true)
{
    // The same roll goes into both lists, so Use can charge it at once. With the switch on, the
    // box starts empty and with no job rolls.
    if (!PrintServices().HasFeature(featRFID)) {
        FInUse.Add(PutRollInBox(10000000, 0));
        FJobRolls = 1;
    }
}

TBox::~TBox() { EndUse(); }

void TBox::Clear()
{
    EndUse(); // before the rolls it points at go
    TRollList::Clear();
}

void TBox::Assign(const TBox& other)
{
    if (&other == this)
        return;
    TRollList::Assign(other);
    FJobRolls = other.FJobRolls;
    for (int32_t i = 0; i < other.FInUse.Count(); ++i) {
        // The copies are new rolls, so the source's pointers cannot be taken over: each roll in
        // use is matched by number to the copy at that position, in the same order. A number
        // outside the box is left out.
        const int32_t number = other.FInUse.Items(i)->FNumber;
        if (number >= 1 && number <= Count())
            FInUse.Add(Items(number - 1));
    }
}

// Charges the full amount to each of the first FJobRolls rolls; later ones wait their turn. With
// two job rolls, Use(10) takes 20 from the box. With fewer rolls in use than the job needs,
// nothing is charged.
void TBox::Use(int32_t amount)
{
    const int32_t inUse = FInUse.Count();
    if (inUse >= 1 && inUse >= FJobRolls) {
        for (int32_t i = 0; i < FJobRolls; ++i)
            FInUse.Items(i)->Use(amount);
    } else if (LogRFData()) {
        StockDump(QStringLiteral("Trying to use"), FJobRolls);
        StockDump(QStringLiteral("roll(s) where \"InUse\"="), inUse);
    }
}

TRoll* TBox::GetUsedRoll(int32_t n) const
{
    return n >= 1 && n <= FInUse.Count() ? FInUse.Items(n - 1) : nullptr;
}

bool TBox::RollMountPrompt(const QString& materialName, bool forced, bool first)
{
    if (LogRFData()) {
        StockDump(QStringLiteral("RollMountPrompt forced:"), StockBoolText(forced));
        StockDump(QStringLiteral("first:"), StockBoolText(first));
        StockDump(QStringLiteral("Box Count"), Count());
        StockDump(QStringLiteral("RollsInJob"), FJobRolls);
        StockDump(QStringLiteral("RollsInUse Count"), FInUse.Count());
        for (int32_t i = 0; i < FInUse.Count(); ++i)
            StockDump(QStringLiteral("Use roll"), FInUse.Items(i)->FNumber);
    }
    if (!forced && Count() == 1)
        return true;
    TPrintServices& s = PrintServices();
    if (FInUse.Count() > 0) {
        QStringList numbers;
        for (int32_t i = 0; i < FJobRolls && i < FInUse.Count(); ++i)
            numbers << QString::number(FInUse.Items(i)->FNumber);
        // Rolls 3, 4 and 5 come out as "3, 4 and 5".
        QString list = numbers.join(QStringLiteral(", "));
        if (numbers.size() > 1)
            list = QStringList(numbers.mid(0, numbers.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
                   numbers.last();
        const QString text =
            (first ? QStringLiteral("Please ")
                   : QStringLiteral("When the current run of labels has finished printing, please ")) +
            QStringLiteral("load the printer using material\r\nfrom ") +
            (FJobRolls < 2 ? QStringLiteral(" Roll Number ") : QStringLiteral(" Rolls Numbered ")) + list;
        const bool go = s.ConfirmCustom(text, QStringLiteral("Optimised Roll Usage"),
                                        QStringLiteral("Thermal Printing %1").arg(materialName),
                                        QStringLiteral("C&ontinue"), 34, QStringLiteral("&Cancel"), 29);
        if (!go)
            PrintAbort = true;
        return go;
    }
    s.ShowInfo(QStringLiteral("An accounting error has occured. Please tell Pellam"), QStringLiteral("Roll Usage Error"),
               QString());
    // No roll is in use here. If the box still has stock, the stop goes through PrintAbort, as the
    // result is true either way.
    if (GetRemaining() > 0)
        PrintAbort = true;
    return true;
}

void TBox::Dump(const QString& caption, bool bPerform)
{
    TRollList::Dump(caption, bPerform);
    FInUse.Dump(caption + QStringLiteral(":InUse"), bPerform);
}
