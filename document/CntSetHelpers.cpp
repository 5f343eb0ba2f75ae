/*
 * Builds on the counter set's basic calls to list and search counter texts, find counters and
 * fields, size builds and lists, and renumber counters. Text work runs through one odometer walk
 * that hands each non-empty value to a callback, so a search can stop early and only a full
 * listing holds the values in memory. That listing is checked against a configured limit before it
 * starts. The size tables use clamped counts instead of raising on overflow. Renumbering works in
 * stages, because counters may swap names and fields refer to counters by name.
 */
#include "document/CntSetHelpers.h"

#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/NamedControlHelper.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

using NH = TNamedControlHelper;

// The wheels with cogs, last wheel first: the walk's digits, outermost first.
std::vector<const TWheel*> walkWheels(const TCounter& c)
{
    // Wheels without cogs, such as those holding only an object, are left out: they add neither a
    // digit nor text. The pointers belong to the counter, so its wheels must stay in place while
    // the result is used.
    std::vector<const TWheel*> out;
    for (auto it = c.Wheels().rbegin(); it != c.Wheels().rend(); ++it)
        if ((*it)->CogCount() > 0)
            out.push_back(*it);
    return out;
}

// A count that overflows or exceeds 32 bits becomes the largest int32_t, so one huge counter
// cannot make a whole size table fail with ECounterOverflow.
int32_t clampedCount(const TCounter& c)
{
    int64_t n = 0;
    if (!c.CounterCount64(n) || n > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(n);
}

// Folds only a to z, so accented letters that differ in case count as different. The length test
// comes first and keeps b[i] in range.
bool sameAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// A setting of zero or below still yields 1.
int64_t MaxListValues()
{
    return std::max<int64_t>(1, ReadRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 1000000));
}

// Counts combinations of cogs, blank texts included. Wheels of 10 and 26 cogs give 260; a counter
// without cogs gives 0. When this returns false, count holds only a partial product.
bool CounterTextCount(const TCounter& counter, int64_t& count)
{
    count = 1;
    bool any = false;
    for (const TWheel* w : walkWheels(counter)) {
        any = true;
        // Dividing the limit first detects the overflow before the multiplication could cause it.
        // The divisor is not zero, since walkWheels keeps only wheels with cogs.
        if (count > std::numeric_limits<int64_t>::max() / w->CogCount())
            return false;
        count *= w->CogCount();
    }
    if (!any)
        count = 0;
    return true;
}

// The text starts with the last wheel's cog. With a first wheel of a, b and a second of 1, 2 the
// callback gets 1a, 1b, 2a, 2b. The callback returns false to stop, and must not change the wheels
// during the walk.
void TCounterHelper::ForEachString(const TCounter& c, const std::function<bool(const QString&)>& fn)
{
    const std::vector<const TWheel*> wheels = walkWheels(c);
    // Without this return the loop below would never end: with no digits the carry has no
    // outermost wheel whose wrap stops it.
    if (wheels.empty())
        return;
    // An odometer whose last digit (the first wheel) turns fastest.
    std::vector<int> digit(wheels.size(), 0);
    for (;;) {
        QString text;
        for (size_t i = 0; i < wheels.size(); ++i)
            text += wheels[i]->Cogs[digit[i]];
        // A blank text is skipped without calling fn, so callers may see fewer values than
        // CounterTextCount reports.
        if (!text.isEmpty() && !fn(text))
            return;
        // Carry from the fastest digit outwards: a wheel that wraps returns to 0 and advances its
        // left neighbour. When digit 0 wraps too, every combination has been visited.
        size_t k = wheels.size();
        while (k > 0) {
            --k;
            if (++digit[k] < wheels[k]->CogCount())
                break;
            digit[k] = 0;
            if (k == 0)
                return;
        }
    }
}

QStringList TCounterHelper::GetAllStrings(const TCounter& c)
{
    QStringList out;
    FillAllStrings(c, out);
    return out;
}

// The list is cleared before the limit is checked, so it is empty when ECounterListTooLong is
// raised.
void TCounterHelper::FillAllStrings(const TCounter& c, QStringList& AList)
{
    AList.clear();
    int64_t n = 0;
    const int64_t limit = MaxListValues();
    if (!CounterTextCount(c, n) || n > limit)
        throw ECounterListTooLong(plat::Format(
            QStringLiteral("The counter \"%s\" has more values than a list may hold (%d)."), c.UserName(), limit));
    // An upper bound, as blank values are not added.
    AList.reserve(qsizetype(n));
    ForEachString(c, [&](const QString& t) {
        AList << t;
        return true;
    });
}

// Returns -1 when there is no such wheel, which differs from 0 for a wheel without cogs.
int TCounterHelper::WheelCogCount(const TCounter& c, int index)
{
    const TWheel* w = index >= 0 && index < c.WheelCount() ? c.getWheel(index) : nullptr;
    return w ? w->CogCount() : -1;
}

// An equal text, ignoring case, wins over an earlier partial match: among A10, A1 the text A1
// gives 1, not 0. Otherwise the first partial match counts, by stem ignoring case with a wildcard,
// else by case-sensitive containment. The result is -1 if nothing matches. The caller says whether
// the last character is a wildcard.
int64_t TCounterHelper::IndexOfValue(const TCounter& c, const QString& AText, bool AWildcard)
{
    const QString stem = AWildcard ? AText.left(AText.size() - 1) : QString();
    int64_t index = -1, exact = -1, fallback = -1;
    ForEachString(c, [&](const QString& t) {
        // Counts only the texts the walk delivers, so the index is a row of the FillAllStrings
        // list; blank values take no number.
        ++index;
        if (t.compare(AText, Qt::CaseInsensitive) == 0) {
            exact = index;
            return false;
        }
        if (fallback < 0 && (AWildcard ? t.startsWith(stem, Qt::CaseInsensitive) : t.contains(AText)))
            fallback = index;
        return true;
    });
    return exact >= 0 ? exact : fallback;
}

bool TCounterHelper::HasValue(const TCounter& c, const QString& AText)
{
    // Any match answers: the walk stops at the first, where IndexOfValue must
    // look on for an equal text.
    const bool wildcard = AText.endsWith(QLatin1Char('*')) || AText.endsWith(QLatin1Char('%'));
    const QString stem = wildcard ? AText.left(AText.size() - 1) : QString();
    bool found = false;
    ForEachString(c, [&](const QString& t) {
        // The equality test uses the full text with its wildcard mark, so a value that really ends
        // in that mark also matches. A lone mark leaves an empty stem, which matches any value.
        found = t.compare(AText, Qt::CaseInsensitive) == 0 ||
                (wildcard ? t.startsWith(stem, Qt::CaseInsensitive) : t.contains(AText));
        return !found;
    });
    return found;
}

// Fields come in label definition order, then field list order. Matching is by the current counter
// name, so a caller that renames must ask beforehand.
std::vector<TQzBaseField*> TCounterHelper::GetFieldsUsing(const TCounter& c, const TLabelDefinitionSet& set)
{
    std::vector<TQzBaseField*> out;
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i) {
        const TLabelDefinition* d = set.GetLabelDefinition(i);
        if (!d || !d->FieldSet)
            continue;
        for (TQzBaseField* f : d->FieldSet->FieldList)
            if (sameAscii(f->CounterName(), c.UserName()))
                out.push_back(f);
    }
    return out;
}

// Looks only at the first wheel, where the index is a cog number, whereas HasGS1Data asks all
// wheels.
TGS1BuildData* TCounterHelper::GetGS1Data(const TCounter& c, int64_t index)
{
    const TWheel* w = c.WheelCount() > 0 ? c.getWheel(0) : nullptr;
    if (!w || index < 0 || index >= w->CogCount())
        return nullptr;
    return w->GetGS1Data(index);
}

bool TCounterHelper::HasGS1Data(const TCounter& c)
{
    return std::any_of(c.Wheels().begin(), c.Wheels().end(), [](const TWheel* w) { return w->HasGS1Data(); });
}

bool TCounterHelper::HasImage(const TCounter& c) { return GetImgObj(c) != nullptr; }
bool TCounterHelper::HasSymbol(const TCounter& c) { return GetSymObj(c) != nullptr; }

bool TCounterHelper::HasObject(const TCounter& c)
{
    return std::any_of(c.Wheels().begin(), c.Wheels().end(), [](const TWheel* w) { return w->HasObject(); });
}

// The first wheel with a picture decides. The object stays owned by its wheel.
TPicObject* TCounterHelper::GetImgObj(const TCounter& c)
{
    for (const TWheel* w : c.Wheels())
        if (w->GetImgObj())
            return w->GetImgObj();
    return nullptr;
}

TSymObject* TCounterHelper::GetSymObj(const TCounter& c)
{
    for (const TWheel* w : c.Wheels())
        if (w->GetSymObj())
            return w->GetSymObj();
    return nullptr;
}

// ---- counter set

std::vector<TCounter*> TCounterSetHelper::Counters(const TCounterSet& set)
{
    std::vector<TCounter*> out;
    for (int i = 0; i < set.NumOfCounters(); ++i)
        if (TCounter* c = set.getCounter(i))
            out.push_back(c);
    return out;
}

// Names and objects are appended in step, so they stay parallel if they were equally long before.
// Without AClearFirst, existing entries are kept.
void TCounterSetHelper::AddCounterNames(const TCounterSet& set, QStringList& AList, std::vector<TCounter*>* objects,
                                        bool AClearFirst)
{
    if (AClearFirst) {
        AList.clear();
        if (objects)
            objects->clear();
    }
    for (TCounter* c : Counters(set)) {
        AList << c->UserName();
        if (objects)
            objects->push_back(c);
    }
}

TCounter* TCounterSetHelper::GetCounterByBuildListRow(const TCounterSet& set, int ABuild, int AList, int ARow)
{
    for (TCounter* c : Counters(set))
        if (NH::MatchesNumbers(*c, ABuild, AList, ARow))
            return c;
    return nullptr;
}

// An empty ACounters means no restriction. The first match in set order is returned, and ACounter
// is null when the result is false.
bool TCounterSetHelper::FindCounterWithValue(const TCounterSet& set, const QString& AText,
                                             const std::vector<TCounter*>& ACounters, TCounter*& ACounter)
{
    ACounter = nullptr;
    for (TCounter* c : Counters(set)) {
        if (!ACounters.empty() && std::find(ACounters.begin(), ACounters.end(), c) == ACounters.end())
            continue;
        if (TCounterHelper::HasValue(*c, AText)) {
            ACounter = c;
            return true;
        }
    }
    return false;
}

int32_t TCounterSetHelper::MaxCountOfBuild(const TCounterSet& set, int ABuild)
{
    int32_t most = 0;
    for (TCounter* c : Counters(set))
        if (NH::BuildNumber(*c) == ABuild)
            most = std::max(most, clampedCount(*c));
    return most;
}

// Build b is stored at b - 1 and numbers below 1 are ignored. Largest counts of 5 for build 1 and
// 7 for build 3 give 5, 0, 7.
std::vector<int32_t> TCounterSetHelper::GetMaxCountPerBuild(const TCounterSet& set)
{
    std::vector<int32_t> out;
    for (TCounter* c : Counters(set)) {
        const int b = NH::BuildNumber(*c);
        if (b < 1)
            continue;
        if (int(out.size()) < b)
            out.resize(size_t(b), 0);
        out[size_t(b - 1)] = std::max(out[size_t(b - 1)], clampedCount(*c));
    }
    return out;
}

// Rows may differ in length: each reaches only to the highest list number met in its build, and a
// build without counters below the highest has an empty row.
std::vector<std::vector<int32_t>> TCounterSetHelper::GetMaxCountPerBuildAndList(const TCounterSet& set)
{
    std::vector<std::vector<int32_t>> out;
    for (TCounter* c : Counters(set)) {
        const int b = NH::BuildNumber(*c), l = NH::ListNumber(*c);
        if (b < 1 || l < 1)
            continue;
        if (int(out.size()) < b)
            out.resize(size_t(b));
        std::vector<int32_t>& row = out[size_t(b - 1)];
        if (int(row.size()) < l)
            row.resize(size_t(l), 0);
        row[size_t(l - 1)] = std::max(row[size_t(l - 1)], clampedCount(*c));
    }
    return out;
}

std::vector<TCounterChange> TCounterSetHelper::RenumberCounters(TCounterSet& set, int ABuildIndex, int AListIndex,
                                                                TLabelDefinitionSet& defs,
                                                                const TCounterRenamedFn& AOnRenamed)
{
    std::vector<TCounterChange> changes;
    TLabelDefinition* def = TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(defs, ABuildIndex, AListIndex);
    if (!def || !def->FieldSet)
        return changes;
    // A copy, so that sorting leaves the definition's own field order untouched.
    std::vector<TQzBaseField*> fields = def->FieldSet->FieldList;
    std::sort(fields.begin(), fields.end(), [](const TQzBaseField* a, const TQzBaseField* b) {
        const int ra = NH::RowNumber(*a), rb = NH::RowNumber(*b);
        if (ra != rb)
            return ra < rb;
        if (a->Position() != b->Position())
            return a->Position() < b->Position();
        if (a->muTop() != b->muTop())
            return a->muTop() < b->muTop();
        if (a->muLeft() != b->muLeft())
            return a->muLeft() < b->muLeft();
        // Comparing addresses last gives distinct fields a strict order even when all else is
        // equal.
        return std::less<const TQzBaseField*>()(a, b);
    });
    // Every field's counter before anything is renamed.
    std::vector<TCounter*> resolved;
    // Fields whose name finds no counter drop out and use up no row number. A counter used by
    // several fields appears once for each.
    for (TQzBaseField* f : fields)
        if (TCounter* c = set.GetCounterByUserName(f->CounterName()))
            resolved.push_back(c);
    const int n = int(resolved.size());
    // The final name of each counter: the row of its last field.
    std::vector<TCounter*> order; // first appearance
    std::map<TCounter*, QString> target;
    for (int j = 1; j <= n; ++j) {
        TCounter* c = resolved[size_t(j - 1)];
        if (!target.count(c))
            order.push_back(c);
        // Later fields overwrite earlier ones: for fields using A, B, A the target of A has row 3
        // and that of B row 2. A single resolved field passes 0 instead of 1.
        target[c] = NH::SetRowNumberOfName(c->UserName(), n == 1 ? 0 : j);
    }
    std::vector<TCounter*> renamed;
    const std::set<TCounter*> inList(order.begin(), order.end());
    for (TCounter* c : order) {
        if (target[c] == c->UserName())
            continue;
        // A counter outside the list bearing that name keeps both as they are.
        TCounter* holder = set.GetCounterByUserName(target[c]);
        if (holder && holder != c && !inList.count(holder))
            continue;
        renamed.push_back(c);
        // The old name is recorded here, before the temporary name replaces it.
        changes.push_back({c, c->UserName()});
    }
    // Names may swap among the list's counters: free names first.
    std::vector<std::vector<TQzBaseField*>> users;
    for (TCounter* c : renamed) {
        // The fields must be collected while the counter still has its old name, since they are
        // found by it. They come from all definitions, not just the one being renumbered, and
        // users[i] belongs to renamed[i].
        users.push_back(TCounterHelper::GetFieldsUsing(*c, defs));
        c->FUserName = set.GetCounterUniqueUserName(QStringLiteral("~renumber"));
    }
    for (size_t i = 0; i < renamed.size(); ++i) {
        renamed[i]->FUserName = target[renamed[i]];
        for (TQzBaseField* f : users[i])
            f->SetCounterName(renamed[i]->UserName());
    }
    if (!renamed.empty())
        set.SetAltered(true);
    if (AOnRenamed) {
        for (const TCounterChange& ch : changes)
            AOnRenamed(ch.Counter, ch.BeforeName);
        for (const TCounterChange& ch : changes)
            AOnRenamed(ch.Counter, ch.BeforeName);
    }
    return changes;
}
