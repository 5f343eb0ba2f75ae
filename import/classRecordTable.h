#pragma once
// A small in-memory table: an integer identifier and text columns, kept in
// identifier order, with a current position, bookmarks and a filter. The
// filter is a predicate over a record, never an expression text, so a quote
// in a search word is an ordinary character.
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

enum TRecordFieldKind { rfkString, rfkInteger, rfkFloat, rfkDateTime, rfkBoolean };

struct TRecordField {
    int Index = 0; // position in the table
    QString ComponentName, FieldName, DisplayLabel;
    TRecordFieldKind Kind = rfkString;
    int Size = 0;
    bool Visible = true;
    bool Required = false;
    bool InKey = false;
};

// The values of one record, one per field (field 0, the identifier, as text
// too). The texts and their ends live in the table's arena, so a record
// costs no allocation of its own; a record is valid while its table holds
// it.
struct TRecord {
    int ID = 0;

    int Count() const { return m_count; }
    QStringView View(int k) const
    {
        if (k < 0 || k >= m_count) return {};
        const int start = k ? m_ends[k - 1] : 0;
        return QStringView(m_data + start, m_ends[k] - start);
    }
    QString Value(int k) const { return View(k).toString(); }
    // A value other than the identifier is not empty.
    bool HasAnyValue() const { return m_count > 1 && m_ends[m_count - 1] > m_ends[0]; }

private:
    friend class TRecordTable;
    const char16_t* m_data = nullptr;
    const int* m_ends = nullptr; // end of value k in m_data
    int m_count = 0;
};

// Bump allocation in chunks that never move, freed all at once; large
// chunks are advised for huge pages, because on virtual machines the first
// touches of fresh 4 KB pages cost more than copying the values. Off, every
// request is an allocation of its own (sanitizers check each one).
struct TRecordArenaFree {
    void operator()(void* p) const noexcept;
};

// Large blocks on huge-page boundaries, advised whole; small ones from the
// plain heap. For the table's record vector, which doubles as it grows.
void* RecordTableAllocate(size_t bytes);
template <class T>
struct TRecordTableAllocator {
    using value_type = T;
    TRecordTableAllocator() = default;
    template <class U>
    TRecordTableAllocator(const TRecordTableAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(RecordTableAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { TRecordArenaFree()(p); }
    template <class U>
    bool operator==(const TRecordTableAllocator<U>&) const noexcept { return true; }
};

template <class T>
class TRecordArena {
public:
    TRecordArena() = default;
    // A moved-from arena is empty, not a chunk list without chunks.
    TRecordArena(TRecordArena&& o) noexcept { *this = std::move(o); }
    TRecordArena& operator=(TRecordArena&& o) noexcept
    {
        if (this != &o) {
            m_chunks = std::move(o.m_chunks);
            m_used = o.m_used;
            m_capacity = o.m_capacity;
            o.Clear();
        }
        return *this;
    }
    T* Allocate(size_t n, bool pooled);
    void Clear()
    {
        m_chunks.clear();
        m_used = m_capacity = 0;
    }

private:
    std::vector<std::unique_ptr<void, TRecordArenaFree>> m_chunks;
    size_t m_used = 0, m_capacity = 0; // elements of the newest chunk
};

class TRecordTable {
public:
    static bool DefaultUseArena();

    using TFilter = std::function<bool(const TRecord&)>;

    // Fields: the identifier (integer, required, key, "ID") comes first when
    // the caller adds it; the table orders on the field named "ID".
    TRecordField& AddField(const QString& aComponentName, const QString& aFieldName, const QString& aDisplayLabel,
                           TRecordFieldKind aKind, int aSize = 0);
    int FieldCount() const { return int(m_fields.size()); }
    TRecordField& Field(int i) { return *m_fields[size_t(i)]; }
    const TRecordField& Field(int i) const { return *m_fields[size_t(i)]; }
    // nullptr when no field has that name (case aside).
    TRecordField* FindField(const QString& aFieldName);
    // Drops fields and records.
    void Clear();
    void EmptyRecords();

    // Appends a record (values by field, the identifier taken from ID) and
    // makes it current. Records keep identifier order; an identifier that
    // exists already replaces nothing: the new record goes after it.
    TRecord& Append(int aID, std::vector<QString> aValues);
    // The same from views (a reader's values, say): no copy of a value but
    // the one into the record.
    TRecord& AppendViews(int aID, const QStringView* aValues, size_t aCount);
    bool DeleteByID(int aID);
    // Room for that many records (address space; touched as they come), so
    // that a large load does not copy the records as they grow.
    void Reserve(size_t aRecords) { m_records.reserve(aRecords); }

    // All records, in order, whatever the filter.
    int TotalCount() const { return int(m_records.size()); }
    const TRecord& RecordAt(int i) const { return m_records[size_t(i)]; }

    // The filter applies only while Filtered is set.
    void SetFilter(TFilter f);
    bool HasFilter() const { return bool(m_filter); }
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool v);

    // Navigation over the records the filter lets through.
    int RecordCount() const;
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // 0-based position among the visible records; -1 without a current record.
    int RecNo() const;
    bool HasCurrent() const { return m_cur >= 0 && m_cur < int(m_records.size()); }
    const TRecord& Current() const { return m_records[size_t(m_cur)]; }
    QString Value(int aField) const;
    int CurrentID() const { return HasCurrent() ? Current().ID : -1; }

    // A bookmark is the current record's identifier (-1: none).
    int Bookmark() const { return CurrentID(); }
    // Goes to the record with that identifier; false (position unchanged) when none is visible.
    bool GotoBookmark(int aID);

    // Text of a field's value in the current record.
    QString FieldDisplayText(const TRecordField& f) const;

    // Off: the values of every record in allocations of their own. Tables
    // start with DefaultUseArena(): off in sanitizer builds and with
    // QV_RECORD_ARENA=0.
    void SetUseArena(bool v) { m_useArena = v; }
    bool UseArena() const { return m_useArena; }

private:
    // Stores the values (the identifier's text first when idText is set)
    // into rec; values past aCount are empty.
    void store(TRecord& rec, const QStringView* aValues, size_t aCount, size_t fields, bool idText);
    bool visible(int i) const { return !m_filtered || !m_filter || m_filter(m_records[size_t(i)]); }
    int firstVisibleFrom(int i, int step) const;

    std::vector<std::unique_ptr<TRecordField>> m_fields;
    std::vector<TRecord, TRecordTableAllocator<TRecord>> m_records;
    TRecordArena<char16_t> m_texts;
    TRecordArena<int> m_ends;
    bool m_useArena = DefaultUseArena();
    TFilter m_filter;
    bool m_filtered = false;
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
};

// The displayed text of a value of the given kind: texts as they are, whole
// numbers in decimal, numbers "#0.##", dates in the short date-time format,
// Booleans "Yes"/"No".
QString FieldDisplayText(TRecordFieldKind aKind, const QString& aValue);
