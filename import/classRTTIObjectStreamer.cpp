#include "import/classRTTIObjectStreamer.h"

#include "platform/rtl/Exception.h"

#include <cmath>
#include <limits>

namespace {

// Properties left out of the JSON while they hold their empty value, in
// whatever class they are declared.
bool IsOmittedWhenEmpty(const TPropInfo& p, const TPropValue& v)
{
    if (p.Name == QLatin1String("OldValue"))
        return v.Text.isEmpty();
    if (p.Name == QLatin1String("Alignment") || p.Name == QLatin1String("TabIndex") || p.Name == QLatin1String("Sheet"))
        return v.Int == 0;
    return false;
}

[[noreturn]] void ConvertError(const TPropInfo& p, const QString& why)
{
    throw plat::EConvertError(QStringLiteral("Invalid value for property %1: %2").arg(p.Name, why));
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
        if (!(std::floor(d) == d && std::fabs(d) < 9.2e18))
            ConvertError(p, QStringLiteral("a whole number is required"));
        n = int64_t(d);
    }
    if (n < lo || n > hi)
        ConvertError(p, QStringLiteral("%1 is out of range").arg(n));
    return n;
}

} // namespace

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
    uint32_t result = 0;
    for (const QString& part : s.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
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
    for (const TPropClass* c = instance->PropClass(); c; c = c->Parent()) {
        for (const TPropInfo& p : c->Props()) {
            if (!p.Set || !p.Get)
                continue;
            const TPropValue v = p.Get(instance);
            if (IsOmittedWhenEmpty(p, v))
                continue;
            switch (p.Kind) {
            case TPropKind::Integer:
            case TPropKind::Color:
                aJsonObject.add(p.Name, int64_t(int32_t(v.Int)));
                break;
            case TPropKind::Int64: // the whole 64-bit value, not cut to 32 bits
            case TPropKind::Enumeration:
            case TPropKind::Boolean:
                aJsonObject.add(p.Name, int64_t(v.Int));
                break;
            case TPropKind::Float:
                aJsonObject.add(p.Name, v.Float);
                break;
            case TPropKind::String:
                aJsonObject.add(p.Name, v.Text);
                break;
            case TPropKind::Set:
                aJsonObject.add(p.Name, SetToString(uint32_t(v.Int), p.SetNames));
                break;
            }
        }
    }
}

void TRttiObjectStreamer::ReadPropsFromJson(const plat::JsonObject& aJsonObject, TObjectBase* instance)
{
    if (!instance)
        return;
    for (const TPropClass* c = instance->PropClass(); c; c = c->Parent()) {
        for (const TPropInfo& p : c->Props()) {
            if (!p.Set)
                continue;
            const plat::JsonValue* found = aJsonObject.find(p.Name);
            if (!found)
                continue;
            const plat::JsonValue& j = *found;
            TPropValue v;
            switch (p.Kind) {
            case TPropKind::Set: {
                uint32_t bits = 0;
                if (!j.isString() || !StringToSet(j.toString(), p.SetNames, bits))
                    continue; // an unconvertible set keeps its value
                v.Int = bits;
                break;
            }
            case TPropKind::Boolean:
                if (j.isBool())
                    v.Int = j.toBool() ? 1 : 0;
                else
                    v.Int = OrdinalFrom(p, j, 0, 1);
                break;
            case TPropKind::Enumeration:
                v.Int = OrdinalFrom(p, j, 0, p.EnumCount > 0 ? p.EnumCount - 1 : std::numeric_limits<int32_t>::max());
                break;
            case TPropKind::Integer:
                v.Int = OrdinalFrom(p, j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
                break;
            case TPropKind::Color:
                // Colours are stored signed; accept the unsigned spelling of the same bits too.
                v.Int = int32_t(uint32_t(OrdinalFrom(p, j, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max())));
                break;
            case TPropKind::Int64:
                v.Int = OrdinalFrom(p, j, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
                break;
            case TPropKind::Float:
                if (!j.isNumber())
                    ConvertError(p, QStringLiteral("a number is required"));
                v.Float = j.toDouble();
                break;
            case TPropKind::String:
                if (!j.isString())
                    ConvertError(p, QStringLiteral("a text is required"));
                v.Text = j.toString();
                break;
            }
            p.Set(instance, v);
        }
    }
}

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
    static const plat::JsonObject empty;
    const plat::JsonObject* a = v.toObject();
    return a ? *a : empty;
}
