/*
 * Moves property values between objects and JSON through tables of getters and setters, with no
 * code for each class. Both directions walk from the most derived class up through its parents and
 * skip a property that lacks either accessor. A key missing from the JSON leaves its property
 * alone, so a value omitted as empty comes back only if the object already holds it empty.
 * Unfitting numbers and texts throw part way through, while an unreadable set is passed over.
 */
#include "import/classRTTIObjectStreamer.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The name and parent are kept as pointers, so both must outlive this table. The parent must also
// be fully built, because its merged properties are copied here and later changes to them would
// not be seen.
TPropClass::TPropClass(const char* name, const TPropClass* parent, std::vector<TPropInfo> props)
    : m_name(name), m_parent(parent), m_props(std::move(props)),
      m_info(QString::fromLatin1(name), parent ? &parent->Info() : &plat::Persistent::staticClassInfo())
{
    // The vcl form: the parent's table, a property declared again replacing
    // the parent's in place.
    std::vector<TPropInfo>& all = m_info.mutableProperties();
    if (parent)
        all = parent->Info().properties();
    // With parent properties A, B and own properties b, C, the merged table becomes A, b, C.
    // m_props still holds just b and C, which is what the streamer walks.
    for (const TPropInfo& p : m_props) {
        auto same = std::find_if(all.begin(), all.end(), [&](const TPropInfo& q) {
            return q.name.compare(p.name, Qt::CaseInsensitive) == 0;
        });
        if (same != all.end())
            *same = p;
        else
            all.push_back(p);
    }
}

const plat::ClassInfo& TObjectBase::classInfo() const
{
    const TPropClass* c = PropClass();
    return c ? c->Info() : plat::Persistent::classInfo();
}

namespace {

bool Writable(const TPropInfo& p)
{
    // The accessors that must exist depend on the kind; integers, enumerations, booleans and sets
    // all share the ordinal pair.
    switch (p.kind) {
    case plat::PropKind::Float: return bool(p.setFloat) && bool(p.getFloat);
    case plat::PropKind::String: return bool(p.setString) && bool(p.getString);
    default: return bool(p.setOrd) && bool(p.getOrd);
    }
}

// Properties left out of the JSON while they hold their empty value, in
// whatever class they are declared.
bool IsOmittedWhenEmpty(const TPropInfo& p, const plat::Persistent& o)
{
    // Relies on Writable() having passed first, which ensures the getter for the property's own
    // kind. The names matched here therefore imply a kind: OldValue must be a string, the other
    // three ordinals.
    if (p.name == QLatin1String("OldValue"))
        return p.getString(o).isEmpty();
    if (p.name == QLatin1String("Alignment") || p.name == QLatin1String("TabIndex") || p.name == QLatin1String("Sheet"))
        return p.getOrd(o) == 0;
    return false;
}

[[noreturn]] void ConvertError(const TPropInfo& p, const QString& why)
{
    throw plat::EConvertError(QStringLiteral("Invalid value for property %1: %2").arg(p.name, why));
}

// Whole number of a JSON number for an ordinal property, within [lo, hi].
int64_t OrdinalFrom(const TPropInfo& p, const plat::JsonValue& v, int64_t lo, int64_t hi)
{
    if (!v.isNumber())
        ConvertError(p, QStringLiteral("a number is required"));
    int64_t n = 0;
    if (v.isInt()) {
        n = v.toInt64();
    } else {
        const double d = v.toDouble();
        // Accepts 3.0 but refuses 3.5. NaN fails the first test and infinity the second; the limit
        // lies just below 2^63 (about 9.22e18), so the cast below cannot overflow.
        if (!(std::floor(d) == d && std::fabs(d) < 9.2e18))
            ConvertError(p, QStringLiteral("a whole number is required"));
        n = int64_t(d);
    }
    if (n < lo || n > hi)
        ConvertError(p, QStringLiteral("%1 is out of range").arg(n));
    return n;
}

} // namespace

// Bit i stands for names[i]: with names a, b, c the bits 5 give "[a,c]", and 0 gives "[]". Bits
// without a name are dropped, and the cap of 32 keeps the shift within the type.
QString TRttiObjectStreamer::SetToString(uint32_t bits, const QStringList& names)
{
    QStringList members;
    for (int i = 0; i < names.size() && i < 32; ++i)
        if (bits & (uint32_t(1) << i))
            members << names[i];
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool TRttiObjectStreamer::StringToSet(const QString& text, const QStringList& names, uint32_t& bits)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
        s = s.mid(1, s.size() - 2);
    // Collected separately so that the caller's bits stay unchanged when a name is unknown. Order
    // and repeats do not matter: "[c, a, c]" over a, b, c gives 5, and an empty list succeeds with
    // 0.
    uint32_t result = 0;
    for (const QString& part : s.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        // The exact spelling is tried first, so names that differ only in case still find their
        // own bit.
        const int i = names.indexOf(name, 0);
        int found = i;
        if (found < 0) {
            for (int k = 0; k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0) { found = k; break; }
        }
        if (found < 0 || found >= 32)
            return false;
        result |= uint32_t(1) << found;
    }
    bits = result;
    return true;
}

void TRttiObjectStreamer::WritePropsToJson(plat::JsonObject& aJsonObject, const TObjectBase* instance)
{
    if (!instance)
        return;
    const plat::Persistent& o = *instance;
    for (const TPropClass* c = instance->PropClass(); c; c = c->Parent()) {
        for (const TPropInfo& p : c->Props()) {
            if (!Writable(p) || IsOmittedWhenEmpty(p, o))
                continue;
            switch (p.kind) {
            case plat::PropKind::Integer: // colours too: their bits, signed
                // The narrowing makes a colour of 0xFFFFFFFF appear as -1; the reader's cast
                // restores the same bits.
                aJsonObject.add(p.name, int64_t(int32_t(p.getOrd(o))));
                break;
            case plat::PropKind::Float:
                aJsonObject.add(p.name, p.getFloat(o));
                break;
            case plat::PropKind::String:
                aJsonObject.add(p.name, p.getString(o));
                break;
            case plat::PropKind::Set:
                aJsonObject.add(p.name, SetToString(uint32_t(p.getOrd(o)), p.names));
                break;
            default: // Int64 (the whole value), enumerations and booleans as numbers
                aJsonObject.add(p.name, int64_t(p.getOrd(o)));
                break;
            }
        }
    }
}

void TRttiObjectStreamer::ReadPropsFromJson(const plat::JsonObject& aJsonObject, TObjectBase* instance)
{
    if (!instance)
        return;
    plat::Persistent& o = *instance;
    for (const TPropClass* c = instance->PropClass(); c; c = c->Parent()) {
        for (const TPropInfo& p : c->Props()) {
            if (!Writable(p))
                continue;
            const plat::JsonValue* found = aJsonObject.find(p.name);
            if (!found)
                continue;
            const plat::JsonValue& j = *found;
            switch (p.kind) {
            case plat::PropKind::Set: {
                uint32_t bits = 0;
                // The continue goes on to the next property, skipping the setter; unfitting values
                // of the other kinds throw instead.
                if (!j.isString() || !StringToSet(j.toString(), p.names, bits))
                    continue; // an unconvertible set keeps its value
                p.setOrd(o, bits);
                break;
            }
            case plat::PropKind::Boolean:
                // Takes true and false as well as the 0 and 1 that the writer produces; 2 or a
                // text throws.
                p.setOrd(o, j.isBool() ? (j.toBool() ? 1 : 0) : OrdinalFrom(p, j, 0, 1));
                break;
            case plat::PropKind::Integer:
                // Colours are stored signed; their unsigned spelling is the same bits.
                p.setOrd(o, int32_t(uint32_t(OrdinalFrom(p, j, p.minValue, p.maxValue))));
                break;
            case plat::PropKind::Float:
                if (!j.isNumber())
                    ConvertError(p, QStringLiteral("a number is required"));
                p.setFloat(o, j.toDouble());
                break;
            case plat::PropKind::String:
                if (!j.isString())
                    ConvertError(p, QStringLiteral("a text is required"));
                p.setString(o, j.toString());
                break;
            default: // Int64, enumerations
                // Enumeration bounds come from the table: a count of 4 allows 0 to 3, and a count
                // of 0 leaves the top at the 32-bit maximum.
                p.setOrd(o, OrdinalFrom(p, j, p.minValue, p.maxValue));
                break;
            }
        }
    }
}

// The result refers either into the given object or to one shared empty array, so it must not be
// used after that object is gone.
const plat::JsonArray& JsonArrayMember(const plat::JsonObject& o, const QString& key)
{
    static const plat::JsonArray empty;
    const plat::JsonArray* a = o.getArray(key);
    return a ? *a : empty;
}

const plat::JsonObject& JsonObjectMember(const plat::JsonObject& o, const QString& key)
{
    static const plat::JsonObject empty;
    const plat::JsonObject* a = o.getObject(key);
    return a ? *a : empty;
}

const plat::JsonObject& JsonObjectOf(const plat::JsonValue& v)
{
    // Lets callers chain look-ups without null checks: a value that is not an object simply has no
    // members.
    static const plat::JsonObject empty;
    const plat::JsonObject* a = v.toObject();
    return a ? *a : empty;
}
