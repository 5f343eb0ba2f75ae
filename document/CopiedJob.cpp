/*
 * Copies a counter set into JSON, keeps the result as one process-wide object and turns that
 * object into plain or delimited text. UpdateFrom has CounterSetToJSON fill a fresh object and
 * swaps it in only on success; toText and toCSV then read the counters' "data" arrays from it, not
 * from the counters. Until a first copy, and again after Reset, the shared pointer is null, and
 * the text forms return an empty string.
 */
#include "document/CopiedJob.h"

#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "foundation/Utils.h"
#include "platform/rtl/Format.h"

#include <memory>

namespace {

// Returns the owning pointer by reference, so that UpdateFrom and Reset can replace or drop the
// object as well as read it. Being a local static, it is constructed on first use.
std::unique_ptr<plat::JsonObject>& shared()
{
    static std::unique_ptr<plat::JsonObject> object;
    return object;
}

// At most one "object" member is written, in the order symbol, image, date; a wheel with none of
// them gets no such member.
void addWheelObject(const TWheel& w, plat::JsonObject& wheel)
{
    if (const TSymObject* sym = w.GetSymObj()) {
        plat::JsonObject& o = wheel.addObject(QStringLiteral("object"));
        o.add(QStringLiteral("type"), "Symbol");
        o.add(QStringLiteral("font"), sym->Name());
        o.add(QStringLiteral("charset"), sym->Charset());
        // The character is stored as its UTF-16 code number, so "A" becomes 65.
        o.add(QStringLiteral("symbol"), int(sym->Symbol().unicode()));
        o.add(QStringLiteral("size"), sym->Size());
        o.add(QStringLiteral("bold"), sym->Bold());
        o.add(QStringLiteral("italic"), sym->Italic());
        o.add(QStringLiteral("underline"), sym->ULine());
        // The key is spelt as the readers of copied data expect it.
        o.add(QStringLiteral("atrikeout"), sym->Strike());
    } else if (const TPicObject* pic = w.GetImgObj()) {
        plat::JsonObject& o = wheel.addObject(QStringLiteral("object"));
        o.add(QStringLiteral("type"), "Image");
        o.add(QStringLiteral("fileName"), pic->FileName());
    } else if (const TDateObject* dat = w.GetDatObj()) {
        plat::JsonObject& o = wheel.addObject(QStringLiteral("object"));
        o.add(QStringLiteral("type"), "Date");
        o.add(QStringLiteral("dateFormat"), dat->DateForm());
    }
}

// With ';' as delimiter, a;b becomes "a;b" in quotes, while a,b stays as it is. Inner quotes are
// doubled before the outer pair is added, otherwise the outer pair would be doubled too.
QString csvValue(const QString& v, QChar delimiter)
{
    const bool quote = v.contains(delimiter) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
                       v.contains(QLatin1Char('\r'));
    if (!quote)
        return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

int64_t TCounterSetJSON::CounterSetToJSON(const TCounterSet& ACounterSet, plat::JsonObject& aJsonObject)
{
    // Count first: a set that cannot be listed is refused before anything is added.
    const int64_t limit = MaxListValues();
    int64_t total = 0;
    for (int i = 0; i < ACounterSet.NumOfCounters(); ++i) {
        int64_t n = 0;
        // Comparing with limit - total avoids an overflow of total + n, as n may be close to the
        // 63-bit maximum. With a limit of 1,000,000 and 600,000 counted, a counter of 500,000
        // exceeds the remaining 400,000 and is refused.
        if (!CounterTextCount(*ACounterSet.getCounter(i), n) || n > limit - total)
            throw ECounterListTooLong(plat::Format(
                QStringLiteral("The counters hold more values than can be copied (%d)."), limit));
        total += n;
    }
    // Built apart and copied over at the end, so an exception during the walk leaves aJsonObject
    // untouched.
    plat::JsonObject out;
    out.add(QStringLiteral("userName"), ACounterSet.UserName());
    out.add(QStringLiteral("objectID"), ObjectToHex(&ACounterSet));
    plat::JsonArray& counters = out.addArray(QStringLiteral("counters"));
    int64_t values = 0;
    for (int i = 0; i < ACounterSet.NumOfCounters(); ++i) {
        const TCounter& c = *ACounterSet.getCounter(i);
        plat::JsonObject& counter = counters.addObject();
        counter.add(QStringLiteral("userName"), c.UserName());
        plat::JsonArray& data = counter.addArray(QStringLiteral("data"));
        TCounterHelper::ForEachString(c, [&](const QString& t) {
            data.add(t);
            return true;
        });
        // Counted from what was added, since the walk passes on non-empty texts only and may yield
        // fewer than CounterTextCount gave.
        values += data.count();
        plat::JsonArray& wheels = counter.addArray(QStringLiteral("wheels"));
        for (int w = 0; w < c.WheelCount(); ++w) {
            const TWheel& wh = *c.getWheel(w);
            plat::JsonObject& wheel = wheels.addObject();
            wheel.add(QStringLiteral("userName"), wh.UserName());
            wheel.add(QStringLiteral("position"), wh.FPosition);
            plat::JsonArray& cogs = wheel.addArray(QStringLiteral("cogs"));
            for (const QString& cog : wh.Cogs)
                cogs.add(cog);
            addWheelObject(wh, wheel);
        }
    }
    for (const plat::JsonMember& m : out)
        aJsonObject.add(m.key, m.value);
    return values;
}

QString TCounterSetJSON::CounterSetToJSONString(const TCounterSet& ACounterSet)
{
    plat::JsonObject o;
    CounterSetToJSON(ACounterSet, o);
    return o.toJsonString(plat::JsonFormat::compact());
}

// Creates an empty object when there is none. UpdateFrom and Reset destroy the object, so the
// reference must not be kept across either call.
plat::JsonObject& TCopiedJob::Instance()
{
    if (!shared())
        shared() = std::make_unique<plat::JsonObject>();
    return *shared();
}

// A set without values still replaces the shared object and returns false, so false alone doesn't
// mean that the old copy was kept. Exceptions other than ECounterListTooLong reach the caller.
bool TCopiedJob::UpdateFrom(const TCounterSet& ACounterSet, QString* message)
{
    auto fresh = std::make_unique<plat::JsonObject>();
    int64_t values = 0;
    try {
        values = TCounterSetJSON::CounterSetToJSON(ACounterSet, *fresh);
    } catch (const ECounterListTooLong& e) {
        if (message)
            *message = e.Message();
        return false;
    }
    shared() = std::move(fresh);
    return values > 0;
}

// An object that Instance made empty doesn't count as a copy.
bool TCopiedJob::Valid() { return shared() && shared()->contains(QStringLiteral("counters")); }

QString TCopiedJob::toText()
{
    QString out;
    const plat::JsonArray* counters = shared() ? shared()->getArray(QStringLiteral("counters")) : nullptr;
    if (!counters)
        return out;
    for (const plat::JsonValue& c : *counters) {
        const plat::JsonObject* counter = c.toObject();
        const plat::JsonArray* data = counter ? counter->getArray(QStringLiteral("data")) : nullptr;
        if (!data)
            continue;
        for (const plat::JsonValue& v : *data)
            out += v.toString() + QStringLiteral("\r\n");
    }
    return out;
}

QString TCopiedJob::toCSV(QChar aDelimiter, bool addHeaders)
{
    const plat::JsonArray* counters = shared() ? shared()->getArray(QStringLiteral("counters")) : nullptr;
    if (!counters)
        return QString();
    std::vector<const plat::JsonArray*> columns;
    QStringList headers;
    int rows = 0;
    for (const plat::JsonValue& c : *counters) {
        const plat::JsonObject* counter = c.toObject();
        headers << csvValue(counter ? counter->getString(QStringLiteral("userName")) : QString(), aDelimiter);
        const plat::JsonArray* data = counter ? counter->getArray(QStringLiteral("data")) : nullptr;
        // A counter without data keeps its column as a null pointer, so the values stay under
        // their headers.
        columns.push_back(data);
        if (data)
            rows = std::max(rows, data->count());
    }
    QString out;
    if (addHeaders)
        out += headers.join(aDelimiter) + QStringLiteral("\r\n");
    // The longest column sets the number of rows and shorter ones are padded with empty fields:
    // columns of 3 and 1 values give 3 rows, the last two with an empty second field.
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        for (const plat::JsonArray* data : columns)
            line << csvValue(data && r < data->count() ? data->getString(r) : QString(), aDelimiter);
        out += line.join(aDelimiter) + QStringLiteral("\r\n");
    }
    return out;
}

void TCopiedJob::Reset() { shared().reset(); }
