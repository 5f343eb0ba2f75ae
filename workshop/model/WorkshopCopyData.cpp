/*
 * Turns a job's counters and the copied job's JSON entries into display rows, decides which row
 * may be copied onto which, and writes a copied entry into a counter. Counter rows for both lists
 * come from one helper, which sorts them by shown name, so a row's position says nothing about its
 * counter's index. Rows only borrow their counters and JSON entries, so the set and the copied job
 * must outlive them. The copy between two counters is not done here; only the copy from JSON
 * changes a counter.
 */
#include "workshop/model/WorkshopCopyData.h"

#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <limits>

namespace workshop {

namespace {

const plat::JsonArray* dataOf(const plat::JsonObject& entry) { return entry.getArray(QStringLiteral("data")); }

// Strings come back without their JSON quotes, null as empty text, and the rest as JSON text, so
// the number 12 gives 12.
QString valueText(const plat::JsonValue& v)
{
    if (v.isString())
        return v.toString();
    return v.isNull() ? QString() : v.toJsonString();
}

QString quoted(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')))
        return value;
    QString q = value;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

std::vector<TCopyDataRow> counterRows(const TCounterSet& set)
{
    std::vector<TCopyDataRow> rows;
    for (int i = 0; i < set.NumOfCounters(); ++i)
        if (TCounter* c = set.getCounter(i))
            rows.push_back({CopyDataRowName(c->UserName()), c, nullptr, !TCounterHelper::HasGS1Data(*c)});
    // Sorted on the shown text, after the renaming; names equal but for letter case keep the set's
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const TCopyDataRow& a, const TCopyDataRow& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

} // namespace

QString CopyDataRowName(const QString& name)
{
    // The match is case-sensitive and hits every occurrence: "Row 2" becomes "Field 2", while "row
    // 2" stays.
    QString n = name;
    n.replace(QStringLiteral("Row"), QStringLiteral("Field"));
    return n;
}

std::vector<TCopyDataRow> CopyDataSourceRows(const TCounterSet& set, const plat::JsonObject* copiedJob)
{
    std::vector<TCopyDataRow> rows = counterRows(set);
    // The GS1 bar concerns destinations only; such a counter may still be a source.
    for (TCopyDataRow& r : rows)
        r.CanReceive = true;
    const plat::JsonArray* counters = copiedJob ? copiedJob->getArray(QStringLiteral("counters")) : nullptr;
    if (!counters)
        return rows;
    for (int i = 0; i < counters->count(); ++i) {
        const plat::JsonObject* entry = counters->at(i).toObject();
        const plat::JsonArray* data = entry ? dataOf(*entry) : nullptr;
        // Entries without values get no row but still count in the numbering: an unnamed second
        // entry after an empty first one shows "(Copied) Data 2".
        if (!data || data->isEmpty())
            continue;
        const QString name = entry->getString(QStringLiteral("userName"));
        TCopyDataRow row;
        row.Text = QStringLiteral("(Copied) ") +
                   (name.isEmpty() ? QStringLiteral("Data ") + QString::number(i + 1) : CopyDataRowName(name));
        row.Copied = entry;
        rows.push_back(row);
    }
    return rows;
}

std::vector<TCopyDataRow> CopyDataDestinationRows(const TCounterSet& set) { return counterRows(set); }

int CopyDataRowOfCounter(const std::vector<TCopyDataRow>& rows, const TCounterSet& set, int counterIndex)
{
    // Rows of copied entries have a null Counter, so a missing counter must return here or it
    // would match one of them.
    TCounter* c = counterIndex >= 0 ? set.getCounter(counterIndex) : nullptr;
    if (!c)
        return -1;
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].Counter == c)
            return int(r);
    return -1;
}

int64_t CopyDataValueCount(const TCopyDataRow& row)
{
    if (row.Counter) {
        int64_t n = 0;
        // When the count call fails, the largest int64 stands in, so the counter still passes the
        // "more than zero" tests below.
        return row.Counter->CounterCount64(n) ? n : std::numeric_limits<int64_t>::max();
    }
    if (row.Copied)
        if (const plat::JsonArray* data = dataOf(*row.Copied))
            return data->count();
    return 0;
}

QString CopyDataValuesLine(const TCopyDataRow& row, int maxChars)
{
    QString line;
    const auto add = [&](const QString& v) {
        if (!line.isEmpty())
            line += QLatin1Char(',');
        line += quoted(v);
        // The length is tested after the value is added, so the line ends with a whole value: with
        // maxChars 5, abc and def give "abc,def" and a third value is not added.
        return line.size() <= maxChars;
    };
    if (row.Counter)
        TCounterHelper::ForEachString(*row.Counter, add);
    else if (const plat::JsonArray* data = row.Copied ? dataOf(*row.Copied) : nullptr)
        for (const plat::JsonValue& v : *data)
            if (!add(valueText(v)))
                break;
    return line;
}

bool CanCopyData(const TCopyDataRow* from, const TCopyDataRow* to, int fromRow, int toRow)
{
    if (!from || !to || fromRow < 0 || toRow < 0)
        return false;
    // A copied entry is its own row of the source list, never a counter's.
    if (from->Counter && from->Counter == to->Counter)
        return false;
    if (to->Counter && !to->CanReceive)
        return false;
    return CopyDataValueCount(*from) > 0;
}

bool CanCopyDataToAll(const TCopyDataRow* from)
{
    // A copied entry has no Counter, so it can go to one destination at a time but not to all.
    return from && from->Counter && CopyDataValueCount(*from) > 0;
}

std::vector<TCounter*> CopyToAllTargets(const std::vector<TCopyDataRow>& destinations, const TCounter* source)
{
    std::vector<TCounter*> out;
    for (const TCopyDataRow& r : destinations)
        if (r.Counter && r.Counter != source && r.CanReceive)
            out.push_back(r.Counter);
    return out;
}

QString CopyDataQuestion(int64_t existing)
{
    if (existing < 1)
        return QStringLiteral("Copying data from one field to another CANNOT be UNDONE.\r\nContinue?");
    return plat::Format(QStringLiteral("This will overwrite %d existing data items\r\n- This CANNOT be UNDONE -\r\nContinue?"),
                        existing);
}

bool CopyFromCopiedData(TCounter& counter, const plat::JsonObject& entry)
{
    // Checked before anything is changed, so an entry without the array leaves the counter as it
    // was. An empty array is accepted and empties the counter.
    const plat::JsonArray* data = dataOf(entry);
    if (!data)
        return false;
    // One wheel holds the data: wheels left empty beside it would leave
    // other views of the counter with no values to show.
    while (counter.WheelCount() > 1)
        counter.DestroyWheel(counter.getWheel(0)->UserName());
    TWheel* wheel = counter.WheelCount() > 0 ? counter.getWheel(0) : counter.MakeNewWheel(QString());
    if (!wheel)
        return false;
    wheel->Clear();
    wheel->ClearGS1Data();
    QStringList cogs;
    // Null elements are kept as empty texts, so the list is as long as the array.
    for (const plat::JsonValue& v : *data)
        cogs << valueText(v);
    wheel->Cogs = std::move(cogs);
    counter.FAltered = true;
    return true;
}

} // namespace workshop
