#pragma once
// Writes the writable properties of an import object into a JSON object and
// sets them back from one. Each streamable class publishes a property table
// (name, type, getter, setter) chained to its parent's; the JSON forms of the
// import macro follow from these tables.
#include "platform/json/Json.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TPropClass;

// Root of the engine's objects: events name it as sender and output lines
// hold it as their object.
class TObjectBase {
public:
    virtual ~TObjectBase() = default;
    // Property table of the most derived class; nullptr for classes without one.
    virtual const TPropClass* PropClass() const { return nullptr; }
};

enum class TPropKind { Integer, Int64, Color, Enumeration, Boolean, Float, String, Set };

// One property value in transit between an object and JSON.
struct TPropValue {
    int64_t Int = 0;
    double Float = 0;
    QString Text;
};

struct TPropInfo {
    QString Name;
    TPropKind Kind = TPropKind::Integer;
    QStringList SetNames; // member names of a set type, ordinal order
    int EnumCount = 0;    // members of an enumeration (ordinals 0 .. EnumCount - 1)
    std::function<TPropValue(const TObjectBase*)> Get;
    std::function<void(TObjectBase*, const TPropValue&)> Set; // empty: read-only, never streamed
};

// Properties declared by one class, with the class it derives from.
class TPropClass {
public:
    TPropClass(const char* name, const TPropClass* parent, std::vector<TPropInfo> props)
        : m_name(name), m_parent(parent), m_props(std::move(props)) {}
    const char* Name() const { return m_name; }
    const TPropClass* Parent() const { return m_parent; }
    const std::vector<TPropInfo>& Props() const { return m_props; }

private:
    const char* m_name;
    const TPropClass* m_parent;
    std::vector<TPropInfo> m_props;
};

// Member look-ups that treat a missing member or one of another type as empty.
const plat::JsonArray& JsonArrayMember(const plat::JsonObject& o, const QString& key);
const plat::JsonObject& JsonObjectMember(const plat::JsonObject& o, const QString& key);
const plat::JsonObject& JsonObjectOf(const plat::JsonValue& v);

class TRttiObjectStreamer {
public:
    static void WritePropsToJson(plat::JsonObject& aJsonObject, const TObjectBase* instance);
    // Throws plat::EConvertError when a value does not fit its property; the
    // properties set before it keep their new values.
    static void ReadPropsFromJson(const plat::JsonObject& aJsonObject, TObjectBase* instance);

    // Set text in the stored form: "[a,b]".
    static QString SetToString(uint32_t bits, const QStringList& names);
    // Parses names with or without brackets; false when a name is unknown.
    static bool StringToSet(const QString& text, const QStringList& names, uint32_t& bits);
};

// Helpers for building property tables from member functions.
namespace xlsprops {

template <class T, class V>
TPropInfo Int(const char* name, V (T::*get)() const, void (T::*set)(V), TPropKind kind = TPropKind::Integer)
{
    TPropInfo p;
    p.Name = QString::fromLatin1(name);
    p.Kind = kind;
    p.Get = [get](const TObjectBase* o) { TPropValue v; v.Int = int64_t((static_cast<const T*>(o)->*get)()); return v; };
    if (set)
        p.Set = [set](TObjectBase* o, const TPropValue& v) { (static_cast<T*>(o)->*set)(static_cast<V>(v.Int)); };
    return p;
}

template <class T>
TPropInfo Int64(const char* name, int64_t (T::*get)() const, void (T::*set)(int64_t))
{
    return Int<T, int64_t>(name, get, set, TPropKind::Int64);
}

template <class T>
TPropInfo Color(const char* name, uint32_t (T::*get)() const, void (T::*set)(uint32_t))
{
    return Int<T, uint32_t>(name, get, set, TPropKind::Color);
}

template <class T, class E>
TPropInfo Enum(const char* name, int count, E (T::*get)() const, void (T::*set)(E))
{
    TPropInfo p = Int<T, E>(name, get, set, TPropKind::Enumeration);
    p.EnumCount = count;
    return p;
}

template <class T>
TPropInfo Bool(const char* name, bool (T::*get)() const, void (T::*set)(bool))
{
    TPropInfo p = Int<T, bool>(name, get, nullptr, TPropKind::Boolean);
    if (set)
        p.Set = [set](TObjectBase* o, const TPropValue& v) { (static_cast<T*>(o)->*set)(v.Int != 0); };
    return p;
}

template <class T>
TPropInfo Float(const char* name, double (T::*get)() const, void (T::*set)(double))
{
    TPropInfo p;
    p.Name = QString::fromLatin1(name);
    p.Kind = TPropKind::Float;
    p.Get = [get](const TObjectBase* o) { TPropValue v; v.Float = (static_cast<const T*>(o)->*get)(); return v; };
    if (set)
        p.Set = [set](TObjectBase* o, const TPropValue& v) { (static_cast<T*>(o)->*set)(v.Float); };
    return p;
}

template <class T>
TPropInfo Str(const char* name, QString (T::*get)() const, void (T::*set)(const QString&))
{
    TPropInfo p;
    p.Name = QString::fromLatin1(name);
    p.Kind = TPropKind::String;
    p.Get = [get](const TObjectBase* o) { TPropValue v; v.Text = (static_cast<const T*>(o)->*get)(); return v; };
    if (set)
        p.Set = [set](TObjectBase* o, const TPropValue& v) { (static_cast<T*>(o)->*set)(v.Text); };
    return p;
}

// A set property over TEnumSet<E>.
template <class T, class S>
TPropInfo Set(const char* name, const QStringList& names, S (T::*get)() const, void (T::*set)(S))
{
    TPropInfo p;
    p.Name = QString::fromLatin1(name);
    p.Kind = TPropKind::Set;
    p.SetNames = names;
    p.Get = [get](const TObjectBase* o) { TPropValue v; v.Int = (static_cast<const T*>(o)->*get)().bits(); return v; };
    if (set)
        p.Set = [set](TObjectBase* o, const TPropValue& v) { (static_cast<T*>(o)->*set)(S::fromBits(uint32_t(v.Int))); };
    return p;
}

} // namespace xlsprops
