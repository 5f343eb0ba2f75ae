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
// too), kept in one string: two allocations a record instead of one a value.
struct TRecord {
    int ID = 0;
    QString Data;
    std::vector<int> Ends; // end of value k in Data

    int Count() const { return int(Ends.size()); }
    QStringView View(int k) const
    {
        if (k < 0 || k >= Count()) return {};
        const int start = k ? Ends[size_t(k) - 1] : 0;
        return QStringView(Data).mid(start, Ends[size_t(k)] - start);
    }
    QString Value(int k) const { return View(k).toString(); }
    // A value other than the identifier is not empty.
    bool HasAnyValue() const { return Count() > 1 && Ends.back() > Ends.front(); }
    // Values past the given ones are empty; field 0 is aID's decimal text when idText is set.
    void Assign(const QStringView* values, size_t count, size_t fields, bool idText);
};

class TRecordTable {
public:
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

private:
    bool visible(int i) const { return !m_filtered || !m_filter || m_filter(m_records[size_t(i)]); }
    int firstVisibleFrom(int i, int step) const;

    std::vector<std::unique_ptr<TRecordField>> m_fields;
    std::vector<TRecord> m_records;
    TFilter m_filter;
    bool m_filtered = false;
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
};

// The displayed text of a value of the given kind: texts as they are, whole
// numbers in decimal, numbers "#0.##", dates in the short date-time format,
// Booleans "Yes"/"No".
QString FieldDisplayText(TRecordFieldKind aKind, const QString& aValue);
