#pragma once
// Questions the editors and the data-entry window ask of counters beyond the
// counter model: every value text, value searches, the fields that use a
// counter, the largest counts per build and list, and renumbering the
// counters of a list after its fields moved. No state of their own.
//
// Value texts are walked lazily: a counter may have 10^12 values, so only
// GetAllStrings (which holds them all) is bounded by MaxListValues().
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TCounter;
class TCounterSet;
class TGS1BuildData;
class TLabelDefinitionSet;
class TPicObject;
class TQzBaseField;
class TSymObject;

// A list of a counter's values longer than MaxListValues() was asked for.
class ECounterListTooLong : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// Settings "Counters" / "MaxListValues" (1,000,000 by default, at least 1):
// the most values a counter's text list may hold.
int64_t MaxListValues();

// The number of texts the walk of a counter visits (a product of cog counts),
// false when it overflows 63 bits.
bool CounterTextCount(const TCounter& counter, int64_t& count);

class TCounterHelper {
public:
    // Every non-empty value text in value order (first wheel fastest), each
    // text starting with the cog of the last wheel. Raises ECounterListTooLong
    // beyond MaxListValues().
    static QStringList GetAllStrings(const TCounter& c);
    static void FillAllStrings(const TCounter& c, QStringList& AList);
    // The same texts one at a time; the callback returns false to stop.
    static void ForEachString(const TCounter& c, const std::function<bool(const QString&)>& fn);

    // -1 when index is not a wheel index.
    static int WheelCogCount(const TCounter& c, int index);
    // Index among GetAllStrings: a text equal ignoring case; otherwise the
    // first containing AText (case-sensitive) or, with AWildcard, the first
    // starting with AText minus its last character (ignoring case); -1.
    static int64_t IndexOfValue(const TCounter& c, const QString& AText, bool AWildcard);
    // IndexOfValue >= 0, wildcard when AText ends with '*' or '%'.
    static bool HasValue(const TCounter& c, const QString& AText);
    // Fields of every definition whose counter name is c's ignoring ASCII case,
    // in definition order, then field order.
    static std::vector<TQzBaseField*> GetFieldsUsing(const TCounter& c, const TLabelDefinitionSet& set);

    // GS1 data of cog index of the first wheel (nullptr when none).
    static TGS1BuildData* GetGS1Data(const TCounter& c, int64_t index);
    static bool HasGS1Data(const TCounter& c);
    static bool HasImage(const TCounter& c);
    static bool HasSymbol(const TCounter& c);
    static bool HasObject(const TCounter& c);
    static TPicObject* GetImgObj(const TCounter& c);
    static TSymObject* GetSymObj(const TCounter& c);
};

struct TCounterChange {
    TCounter* Counter = nullptr;
    QString BeforeName;
};

using TCounterRenamedFn = std::function<void(TCounter* counter, const QString& oldName)>;

class TCounterSetHelper {
public:
    // Clears the list when asked, then appends every counter's name (and the
    // counter to *objects when given).
    static void AddCounterNames(const TCounterSet& set, QStringList& AList, std::vector<TCounter*>* objects,
                                bool AClearFirst);
    static TCounter* GetCounterByBuildListRow(const TCounterSet& set, int ABuild, int AList, int ARow);
    // The first counter (among ACounters when not empty) that HasValue(AText).
    static bool FindCounterWithValue(const TCounterSet& set, const QString& AText,
                                     const std::vector<TCounter*>& ACounters, TCounter*& ACounter);
    // Counts are clamped to 32 bits: the callers size grids by them.
    static int32_t MaxCountOfBuild(const TCounterSet& set, int ABuild);
    static std::vector<int32_t> GetMaxCountPerBuild(const TCounterSet& set);
    static std::vector<std::vector<int32_t>> GetMaxCountPerBuildAndList(const TCounterSet& set);

    // After the fields of the definition of that build and list (indexes from
    // 0) were rearranged, the counters' row numbers follow the fields' order.
    // Every field's counter is resolved before anything is renamed, the renames
    // go through free temporary names (no collisions), a counter shared by
    // several fields takes the name of its last field, and every field using
    // it (in any definition) follows. A final name that a counter outside
    // the list already bears is not taken. The real renames are returned and
    // reported to AOnRenamed (once as they are made, then again all together).
    static std::vector<TCounterChange> RenumberCounters(TCounterSet& set, int ABuildIndex, int AListIndex,
                                                        TLabelDefinitionSet& ALabelDefinitionSet,
                                                        const TCounterRenamedFn& AOnRenamed = {});

    // The counters in child order.
    static std::vector<TCounter*> Counters(const TCounterSet& set);
};
