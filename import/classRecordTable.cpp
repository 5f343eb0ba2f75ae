/*
 * Holds records in a vector sorted by identifier, while their characters and value ends sit in two
 * arenas that the records only point into. An append first has store() copy the values into the
 * arenas, then inserts the small record at its sorted place and makes it current. Navigation moves
 * m_cur over the records the filter accepts and keeps m_eof and m_bof in step with it. Deleting a
 * record leaves its text in the arenas; that memory comes back when the records are emptied.
 */
#include "import/classRecordTable.h"

#include "import/CellPool.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/HugePages.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <new>

namespace {

// The first chunk is 64 KB of the plain heap, so a small table stays small;
// the next are 8 MB on huge-page boundaries, advised whole.
constexpr size_t FirstChunkBytes = size_t(64) << 10;
constexpr size_t HugePageBytes = size_t(2) << 20;
constexpr size_t LargeChunkBytes = size_t(8) << 20;

} // namespace

void TRecordArenaFree::operator()(void* p) const noexcept { std::free(p); }

// Both branches return memory that free() accepts, so TRecordArenaFree serves either kind. A
// request of exactly 64 KB still takes the plain heap.
void* RecordTableAllocate(size_t bytes)
{
    void* p;
    if (bytes > FirstChunkBytes) {
        // aligned_alloc wants a size that is a multiple of the alignment: 3 MB becomes 4 MB.
        bytes = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
        p = std::aligned_alloc(HugePageBytes, bytes);
        if (p) plat::AdviseHugePages(p, bytes);
    } else {
        // malloc(0) may return null, which would pass for a failure below.
        p = std::malloc(std::max<size_t>(bytes, 1));
    }
    if (!p) throw std::bad_alloc();
    return p;
}

// Returns uninitialised room for n elements. Pooled requests are cut from the newest chunk; what
// is left of an older chunk stays unused once a new one is opened.
template <class T>
T* TRecordArena<T>::Allocate(size_t n, bool pooled)
{
    if (!pooled) {
        void* p = std::malloc(std::max<size_t>(n, 1) * sizeof(T));
        if (!p) throw std::bad_alloc();
        m_chunks.emplace_back(p);
        return static_cast<T*>(p);
    }
    // m_used never exceeds m_capacity, so the subtraction cannot wrap, as a sum with a huge n
    // could.
    if (m_capacity - m_used < n) {
        const size_t had = m_capacity * sizeof(T);
        // A request larger than the usual chunk gets a chunk of its own size: a first request of
        // 100 KB opens one of 2 MB instead of 64 KB.
        size_t bytes = std::max(had ? LargeChunkBytes : FirstChunkBytes, n * sizeof(T));
        // The same rounding as in RecordTableAllocate, done here too so that m_capacity counts the
        // whole block.
        if (bytes > FirstChunkBytes) bytes = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
        m_chunks.emplace_back(RecordTableAllocate(bytes));
        m_capacity = bytes / sizeof(T);
        m_used = 0;
    }
    T* p = static_cast<T*>(m_chunks.back().get()) + m_used;
    m_used += n;
    return p;
}

// The body of Allocate is visible only here, so an arena of another element type needs its own
// line.
template class TRecordArena<char16_t>;
template class TRecordArena<int>;

bool TRecordTable::DefaultUseArena()
{
    // Read on the first call and kept: a later change of the variable has no effect.
    static const bool on = !AddressSanitizedBuild && qgetenv("QV_RECORD_ARENA") != "0";
    return on;
}

// Each field is a separate heap object, so the returned reference stays good while more fields are
// added, until Clear().
TRecordField& TRecordTable::AddField(const QString& aComponentName, const QString& aFieldName,
                                     const QString& aDisplayLabel, TRecordFieldKind aKind, int aSize)
{
    auto f = std::make_unique<TRecordField>();
    f->Index = int(m_fields.size());
    f->ComponentName = aComponentName;
    f->FieldName = aFieldName;
    f->DisplayLabel = aDisplayLabel;
    f->Kind = aKind;
    f->Size = aSize;
    m_fields.push_back(std::move(f));
    // Records made before get the new value, empty.
    for (TRecord& r : m_records) {
        // An ends array has no spare room, so each record gets a longer copy whose last end is
        // repeated: 2, 5 becomes 2, 5, 5, a third value of length 0. This keeps one value per
        // field in every record.
        int* ends = m_ends.Allocate(m_fields.size(), m_useArena);
        std::copy(r.m_ends, r.m_ends + r.m_count, ends);
        ends[r.m_count] = r.m_count ? r.m_ends[r.m_count - 1] : 0;
        r.m_ends = ends;
        ++r.m_count;
    }
    return *m_fields.back();
}

// Scans in the order of adding, so the earliest of several matching fields wins.
TRecordField* TRecordTable::FindField(const QString& aFieldName)
{
    for (auto& f : m_fields)
        if (f->FieldName.compare(aFieldName, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

void TRecordTable::Clear()
{
    EmptyRecords();
    m_fields.clear();
}

// Fields and filter stay. The records point into the arenas, so all three have to be emptied
// together.
void TRecordTable::EmptyRecords()
{
    m_records.clear();
    m_texts.Clear();
    m_ends.Clear();
    m_cur = -1;
    m_eof = m_bof = true;
}

// The views point into aValues, which lives until AppendViews has copied the characters.
TRecord& TRecordTable::Append(int aID, std::vector<QString> aValues)
{
    std::vector<QStringView> views(aValues.begin(), aValues.end());
    return AppendViews(aID, views.data(), views.size());
}

// The returned reference is good only until the next insertion or deletion, which may move the
// records.
TRecord& TRecordTable::AppendViews(int aID, const QStringView* aValues, size_t aCount)
{
    TRecord rec;
    rec.ID = aID;
    const QString* first = m_fields.empty() ? nullptr : &m_fields[0]->FieldName;
    // An exact, case-sensitive test of the first field's name. When it holds, value 0 is written
    // from aID and the caller's value 0 is ignored.
    const bool idText = first && first->size() == 2 && first->at(0) == u'I' && first->at(1) == u'D';
    store(rec, aValues, aCount, m_fields.size(), idText);
    // Room doubles, in huge pages once large: a large table's records fault
    // in a few pages.
    if (m_records.size() == m_records.capacity()) m_records.reserve(std::max<size_t>(64, 2 * m_records.size()));
    // Records come in identifier order almost always: then this is the end.
    auto it = m_records.empty() || m_records.back().ID <= aID
                  ? m_records.end()
                  : std::upper_bound(m_records.begin(), m_records.end(), aID,
                                     [](int id, const TRecord& r) { return id < r.ID; });
    // With identifiers 3, 5, 5, 9 a new 5 goes in at index 3, just before the 9.
    it = m_records.insert(it, std::move(rec));
    // The new record becomes current even when the filter hides it.
    m_cur = int(it - m_records.begin());
    m_eof = m_bof = false;
    return *it;
}

// Removes the first record with that identifier; further ones with the same identifier stay.
bool TRecordTable::DeleteByID(int aID)
{
    auto it = std::find_if(m_records.begin(), m_records.end(), [aID](const TRecord& r) { return r.ID == aID; });
    if (it == m_records.end()) return false;
    const int at = int(it - m_records.begin());
    m_records.erase(it);
    // Everything behind the gap moved down by one, so this keeps the same record current.
    if (m_cur > at) --m_cur;
    // The record after the deleted one becomes current, as data sets do.
    m_cur = firstVisibleFrom(std::min(m_cur, int(m_records.size()) - 1), 1);
    // Nothing visible follows, so the search turns back from the end.
    if (m_cur < 0) m_cur = firstVisibleFrom(int(m_records.size()) - 1, -1);
    m_eof = m_bof = m_cur < 0;
    return true;
}

// A new predicate in force may hide the current record, so the position restarts; an inactive one
// leaves it alone.
void TRecordTable::SetFilter(TFilter f)
{
    m_filter = std::move(f);
    if (m_filtered) First();
}

void TRecordTable::SetFiltered(bool v)
{
    if (v == m_filtered) return;
    m_filtered = v;
    First();
}

// A start outside the table returns -1 at once, so callers may pass m_cur + 1 or size - 1
// unchecked, even for an empty table.
int TRecordTable::firstVisibleFrom(int i, int step) const
{
    for (; i >= 0 && i < int(m_records.size()); i += step)
        if (visible(i)) return i;
    return -1;
}

int TRecordTable::RecordCount() const
{
    if (!m_filtered || !m_filter) return int(m_records.size());
    return int(std::count_if(m_records.begin(), m_records.end(), m_filter));
}

void TRecordTable::First()
{
    m_cur = firstVisibleFrom(0, 1);
    m_bof = true;
    m_eof = m_cur < 0;
}

void TRecordTable::Last()
{
    m_cur = firstVisibleFrom(int(m_records.size()) - 1, -1);
    m_eof = true;
    m_bof = m_cur < 0;
}

// Running off the end sets m_eof but leaves m_cur on the last visible record, so its values can
// still be read. Prior() mirrors this with m_bof.
void TRecordTable::Next()
{
    const int n = m_cur < 0 ? -1 : firstVisibleFrom(m_cur + 1, 1);
    if (n < 0) {
        m_eof = true;
    } else {
        m_cur = n;
        m_bof = false;
    }
}

void TRecordTable::Prior()
{
    const int n = m_cur < 0 ? -1 : firstVisibleFrom(m_cur - 1, -1);
    if (n < 0) {
        m_bof = true;
    } else {
        m_cur = n;
        m_eof = false;
    }
}

// Tests every record before the current one, so the cost grows with the position.
int TRecordTable::RecNo() const
{
    if (!HasCurrent()) return -1;
    int n = 0;
    for (int i = 0; i < m_cur; ++i)
        if (visible(i)) ++n;
    return n;
}

QString TRecordTable::Value(int aField) const
{
    return HasCurrent() ? Current().Value(aField) : QString();
}

// Lays the texts end to end without separators, after a first pass that sums the lengths for a
// single allocation. Identifier 12 with the values "Ann" and "" gives "12Ann" and the ends 2, 5,
// 5.
void TRecordTable::store(TRecord& rec, const QStringView* values, size_t count, size_t fields, bool idText)
{
    char id[16];
    const size_t idLength = idText ? size_t(std::to_chars(id, id + sizeof id, rec.ID).ptr - id) : 0;
    auto value = [&](size_t k) { return k < count ? values[k] : QStringView(); };
    size_t n = idLength;
    for (size_t k = idText ? 1 : 0; k < fields; ++k) n += size_t(value(k).size());
    char16_t* data = m_texts.Allocate(n, m_useArena);
    int* ends = m_ends.Allocate(fields, m_useArena);
    char16_t* out = data;
    size_t k = 0;
    if (idText && fields) {
        out = std::copy(id, id + idLength, out);
        ends[k++] = int(idLength);
    }
    // Values that follow each other in memory (a reader's record) are
    // copied in one step.
    while (k < fields) {
        const char16_t* from = value(k).utf16();
        const char16_t* to = from + value(k).size();
        // out - data is what earlier runs wrote, to - from the length of this one. After "12",
        // adjacent "Ann" and "Bo" get the ends 5 and 7 and one copy of five characters.
        ends[k] = int(out - data + (to - from));
        for (++k; k < fields && value(k).utf16() == to; ++k) {
            to += value(k).size();
            ends[k] = int(out - data + (to - from));
        }
        out = std::copy(from, to, out);
    }
    rec.m_data = data;
    rec.m_ends = ends;
    rec.m_count = int(fields);
}

// Among records sharing the identifier, the first visible one is taken.
bool TRecordTable::GotoBookmark(int aID)
{
    for (int i = 0; i < int(m_records.size()); ++i)
        if (m_records[size_t(i)].ID == aID && visible(i)) {
            m_cur = i;
            m_eof = m_bof = false;
            return true;
        }
    return false;
}

QString TRecordTable::FieldDisplayText(const TRecordField& f) const
{
    return ::FieldDisplayText(f.Kind, Value(f.Index));
}

// Numbers and dates that do not parse are shown unchanged: integer "007" gives "7", but "12a"
// stays "12a".
QString FieldDisplayText(TRecordFieldKind aKind, const QString& aValue)
{
    switch (aKind) {
    case rfkString: return aValue;
    case rfkInteger: {
        bool ok = false;
        const qlonglong v = aValue.toLongLong(&ok);
        return ok ? QString::number(v) : aValue;
    }
    case rfkFloat: {
        double d = 0;
        return plat::TryStrToFloat(aValue, d) ? plat::FormatFloat(QStringLiteral("#0.##"), d) : aValue;
    }
    // The date is stored as a number in text form, hence the float parse.
    case rfkDateTime: {
        double d = 0;
        return plat::TryStrToFloat(aValue, d) ? plat::FormatDateTime(QStringLiteral("c"), d) : aValue;
    }
    case rfkBoolean: {
        // Anything but "true" in any case or "1" counts as No, the empty text included.
        const bool b = aValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || aValue == QLatin1String("1");
        return b ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    }
    // Reached only by a kind outside the enumeration, as each case returns.
    return QStringLiteral("Unsupported format: %1").arg(int(aKind));
}
