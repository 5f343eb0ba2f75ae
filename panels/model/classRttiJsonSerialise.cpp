/*
 * Copies an object's property table to JSON pairs and back. Writing walks the table, filters each
 * property and hands the rest to writeValue, which picks the JSON form by kind. Reading walks the
 * same table, looks each name up in the JSON and lets readValue check the value's kind before a
 * setter runs. Sets travel as text through RttiSetToText and RttiTextToSet, which share one bit
 * order: bit i stands for names[i].
 */
#include "panels/model/classRttiJsonSerialise.h"

#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Component.h"

#include <QStringList>

#include <cmath>

using plat::PropInfo;
using plat::PropKind;

QString ClassReferenceText()
{
    return QStringLiteral("Class Reference - to do");
}

QString RttiSetToText(int64_t bits, const QStringList& names)
{
    QStringList members;
    // Stops at bit 62, the same limit the reader enforces, so the sign bit never stands for a
    // member. With names a, b, c the bits 5 give "[a,c]".
    for (qsizetype i = 0; i < names.size() && i < 63; ++i)
        if (bits & (int64_t(1) << i))
            members << names[i];
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

int64_t RttiTextToSet(const QString& text, const QStringList& names)
{
    QString t = text.trimmed();
    // Brackets come off only as a pair. "[a" keeps its bracket and then fails below as an unknown
    // member.
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    int64_t bits = 0;
    // Skipping empty parts lets "[]" and "" both give 0, and a trailing comma does no harm.
    for (const QString& part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        qsizetype i = 0;
        // Case is ignored and the first match wins. "c,A" over a, b, c sets bits 2 and 0, which is
        // 5; a repeated name sets the same bit again.
        while (i < names.size() && names[i].compare(name, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == names.size())
            i = -1;
        if (i < 0 || i >= 63)
            throw plat::EConvertError(QStringLiteral("Invalid set member \"%1\"").arg(name));
        bits |= int64_t(1) << i;
    }
    return bits;
}

namespace {

// Looks the name up in the parent class, so a property that a subclass declares again under the
// same name also counts as the base's.
bool declaredByBase(const plat::ClassInfo& cls, const PropInfo& p)
{
    return cls.parent() && cls.parent()->findProperty(p.name);
}

// Window controls write their client area and parent only once parented.
bool parentOnly(const plat::Persistent& obj, const PropInfo& p)
{
    const auto* control = plat::ClassCast<plat::Control>(&obj);
    if (!control || control->parent())
        return false;
    // The first test is a prefix match: any property whose name starts with "Client" is held back
    // while the control has no parent.
    return p.name.startsWith(QLatin1String("Client"), Qt::CaseInsensitive)
           || p.name.compare(QLatin1String("Parent"), Qt::CaseInsensitive) == 0;
}

bool writeValue(plat::JsonObject& json, const plat::Persistent& obj, const PropInfo& p)
{
    // Comes before the switch because the flag decides, whatever the kind. The prefixed key also
    // keeps the placeholder from being taken for the property's value on reading.
    if (p.classReference) {
        json.add(QStringLiteral("classRef:") + p.name, ClassReferenceText());
        return true;
    }
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64:
    case PropKind::Enumeration:
    case PropKind::Boolean: json.add(p.name, static_cast<long long>(p.getOrd(obj))); return true;
    case PropKind::Float: json.add(p.name, p.getFloat(obj)); return true;
    case PropKind::Char:
    case PropKind::String: json.add(p.name, p.getString(obj)); return true;
    case PropKind::Set: json.add(p.name, RttiSetToText(p.getOrd(obj), p.names)); return true;
    // These kinds add no pair at all, so a reader finds no key and leaves the property as it is.
    case PropKind::Strings:
    case PropKind::Binary:
    case PropKind::Object:
    case PropKind::Reference: return false;
    }
    return false;
}

[[noreturn]] void wrongKind(const PropInfo& p, const char* what)
{
    throw plat::EConvertError(QStringLiteral("Invalid value for property \"%1\": %2").arg(p.name, QLatin1String(what)));
}

void setOrdinal(plat::Persistent& obj, const PropInfo& p, int64_t v)
{
    // A value outside the members or the type's range is never stored: it
    // would index the tables that the enumerations name.
    if (v < p.minValue || v > p.maxValue)
        wrongKind(p, "out of range");
    p.setOrd(obj, v);
}

void readValue(plat::Persistent& obj, const PropInfo& p, const plat::JsonValue& v)
{
    // Nothing is set here, so the property keeps its current value; a null does not reset it.
    if (v.isNull() || v.isArray() || v.isObject())
        return;
    switch (p.kind) {
    case PropKind::Set:
        if (!v.isString())
            wrongKind(p, "a set needs its text");
        // The resulting bits pass the same range check as a number, so minValue and maxValue must
        // cover the whole bit pattern of the set.
        setOrdinal(obj, p, RttiTextToSet(v.toString(), p.names));
        return;
    case PropKind::Integer:
    case PropKind::Int64:
    case PropKind::Enumeration:
    case PropKind::Boolean:
    case PropKind::Char:
        // The writer stores Booleans as 0 or 1, which take the number path below; a JSON true or
        // false is accepted as well, for Boolean properties only.
        if (v.isBool()) {
            if (p.kind != PropKind::Boolean)
                wrongKind(p, "a Boolean");
            p.setOrd(obj, v.toBool() ? 1 : 0);
            return;
        }
        if (v.isString()) {
            if (p.kind != PropKind::Char)
                wrongKind(p, "a string");
            const QString s = v.toString();
            // One character means one UTF-16 unit: an empty string or a surrogate pair is refused.
            if (s.size() != 1)
                wrongKind(p, "not one character");
            setOrdinal(obj, p, s.at(0).unicode());
            return;
        }
        if (v.isDouble()) {
            const double d = v.toDouble();
            // 3.0 passes and 3.5 does not. The bound lies just under the int64_t limit of about
            // 9.22e18, so the cast below cannot overflow; isfinite must rule out NaN and infinity
            // as well.
            if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 9.2e18)
                wrongKind(p, "not an integer");
            setOrdinal(obj, p, static_cast<int64_t>(d));
            return;
        }
        setOrdinal(obj, p, v.toInt64());
        return;
    case PropKind::Float:
        if (!v.isNumber())
            wrongKind(p, "not a number");
        p.setFloat(obj, v.toDouble());
        return;
    case PropKind::String:
        if (!v.isString())
            wrongKind(p, "not a string");
        p.setString(obj, v.toString());
        return;
    case PropKind::Strings:
    case PropKind::Binary:
    case PropKind::Object:
    case PropKind::Reference: return;
    }
}

} // namespace

void RttiObjectToJson(plat::JsonObject& json, const plat::Persistent* obj, bool writableOnly, bool declaredOnly,
                      TRttiJsonOptions options, TMemberVisibilities visibilities)
{
    if (!obj || options == 0)
        return;
    const plat::ClassInfo& cls = obj->classInfo();
    // The class name depends on its own option alone and is written before the visibility test, so
    // it appears even when no property does.
    if (options & rjoClassName)
        json.add(QStringLiteral("className"), cls.name());
    if (!(options & rjoProperties) || !(visibilities & mvPublished))
        return;
    for (const PropInfo& p : cls.properties()) {
        if (p.dontWriteJson || p.name.compare(QLatin1String("ComObject"), Qt::CaseInsensitive) == 0)
            continue;
        if (writableOnly && !p.writable())
            continue;
        if (declaredOnly && declaredByBase(cls, p))
            continue;
        if (parentOnly(*obj, p))
            continue;
        try {
            writeValue(json, *obj, p);
        } catch (const plat::Exception& e) {
            // Pairs added before the failure stay in json beside the error entry, so a caller that
            // catches the exception holds a partial object.
            json.add(QStringLiteral("error:") + p.name, e.Message());
            throw;
        }
    }
}

void RttiObjectFromJson(const plat::JsonObject& json, plat::Persistent* obj, TRttiJsonOptions options)
{
    if (!obj || !(options & rjoProperties))
        return;
    for (const PropInfo& p : obj->classInfo().properties()) {
        // Class references are skipped because only a placeholder text was written for them, under
        // a prefixed key.
        if (p.classReference || !p.writable())
            continue;
        if (const plat::JsonValue* v = json.find(p.name))
            readValue(*obj, p, *v);
    }
}
