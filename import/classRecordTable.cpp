#include "import/classRecordTable.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <charconv>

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
    for (auto& r : m_records)
        r.Ends.resize(m_fields.size(), r.Ends.empty() ? 0 : r.Ends.back());
    return *m_fields.back();
}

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

void TRecordTable::EmptyRecords()
{
    m_records.clear();
    m_cur = -1;
    m_eof = m_bof = true;
}

TRecord& TRecordTable::Append(int aID, std::vector<QString> aValues)
{
    std::vector<QStringView> views(aValues.begin(), aValues.end());
    return AppendViews(aID, views.data(), views.size());
}

TRecord& TRecordTable::AppendViews(int aID, const QStringView* aValues, size_t aCount)
{
    TRecord rec;
    rec.ID = aID;
    rec.Assign(aValues, aCount, m_fields.size(), !m_fields.empty() && m_fields[0]->FieldName == QLatin1String("ID"));
    // Records come in identifier order almost always: then this is the end.
    auto it = m_records.empty() || m_records.back().ID <= aID
                  ? m_records.end()
                  : std::upper_bound(m_records.begin(), m_records.end(), aID,
                                     [](int id, const TRecord& r) { return id < r.ID; });
    it = m_records.insert(it, std::move(rec));
    m_cur = int(it - m_records.begin());
    m_eof = m_bof = false;
    return *it;
}

bool TRecordTable::DeleteByID(int aID)
{
    auto it = std::find_if(m_records.begin(), m_records.end(), [aID](const TRecord& r) { return r.ID == aID; });
    if (it == m_records.end()) return false;
    const int at = int(it - m_records.begin());
    m_records.erase(it);
    if (m_cur > at) --m_cur;
    // The record after the deleted one becomes current, as data sets do.
    m_cur = firstVisibleFrom(std::min(m_cur, int(m_records.size()) - 1), 1);
    if (m_cur < 0) m_cur = firstVisibleFrom(int(m_records.size()) - 1, -1);
    m_eof = m_bof = m_cur < 0;
    return true;
}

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

void TRecord::Assign(const QStringView* values, size_t count, size_t fields, bool idText)
{
    char id[16];
    const size_t idLength = idText ? size_t(std::to_chars(id, id + sizeof id, ID).ptr - id) : 0;
    auto value = [&](size_t k) { return k < count ? values[k] : QStringView(); };
    qsizetype n = qsizetype(idLength);
    for (size_t k = idText ? 1 : 0; k < fields; ++k) n += value(k).size();
    Data.clear();
    Data.reserve(n);
    Ends.resize(fields);
    for (size_t k = 0; k < fields; ++k) {
        if (k == 0 && idText)
            Data.append(QLatin1StringView(id, qsizetype(idLength)));
        else
            Data.append(value(k));
        Ends[k] = int(Data.size());
    }
}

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
    case rfkDateTime: {
        double d = 0;
        return plat::TryStrToFloat(aValue, d) ? plat::FormatDateTime(QStringLiteral("c"), d) : aValue;
    }
    case rfkBoolean: {
        const bool b = aValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || aValue == QLatin1String("1");
        return b ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    }
    return QStringLiteral("Unsupported format: %1").arg(int(aKind));
}
