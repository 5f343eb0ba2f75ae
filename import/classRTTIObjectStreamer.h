#pragma once
// Writes the writable properties of an import object into a JSON object and
// sets them back from one. Each streamable class publishes a property table
// (name, type, getter, setter) chained to its parent's; the JSON forms of the
// import macro follow from these tables.
#include "platform/json/Json.h"
#include "platform/vcl/ClassInfo.h"
#include "platform/vcl/Component.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class TPropClass;

// Root of the engine's objects: events name it as sender and output lines
// hold it as their object. Its class information is the property table of
// its most derived class, so platform/vcl's property access by name works
// on these objects too.
class TObjectBase : public plat::Persistent {
public:
    TObjectBase() = default;
    // Engine objects copy their values; the vcl base has nothing to copy.
    TObjectBase(const TObjectBase&) : plat::Persistent() {}
    TObjectBase& operator=(const TObjectBase&) { return *this; }
    // Property table of the most derived class; nullptr for classes without one.
    virtual const TPropClass* PropClass() const { return nullptr; }
    const plat::ClassInfo& classInfo() const override;
};

// The property records are platform/vcl's (plat::PropInfo): kinds Integer
// (32-bit; a colour accepts the unsigned spelling of its bits, maxValue
// 0xFFFFFFFF), Int64, Enumeration (ordinals minValue .. maxValue, written as
// numbers), Boolean (written 0/1), Float, String and Set (written "[a,b]").
using TPropInfo = plat::PropInfo;

// Properties declared by one class, with the class it derives from. Streamed
// the class's own properties first, then its parent's; Info() is the same
// table in platform/vcl's form (base properties first).
class TPropClass {
public:
    TPropClass(const char* name, const TPropClass* parent, std::vector<TPropInfo> props);
    const char* Name() const { return m_name; }
    const TPropClass* Parent() const { return m_parent; }
    const std::vector<TPropInfo>& Props() const { return m_props; }
    const plat::ClassInfo& Info() const { return m_info; }

private:
    const char* m_name;
    const TPropClass* m_parent;
    std::vector<TPropInfo> m_props;
    plat::ClassInfo m_info;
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

template <class T>
const T& self(const plat::Persistent& o) { return static_cast<const T&>(o); }
template <class T>
T& self(plat::Persistent& o) { return static_cast<T&>(o); }

inline TPropInfo Named(const char* name, plat::PropKind kind)
{
    TPropInfo p;
    p.name = QString::fromLatin1(name);
    p.kind = kind;
    return p;
}

template <class T, class V>
TPropInfo Int(const char* name, V (T::*get)() const, void (T::*set)(V))
{
    TPropInfo p = Named(name, plat::PropKind::Integer);
    p.minValue = std::numeric_limits<int32_t>::min();
    p.maxValue = std::numeric_limits<int32_t>::max();
    p.getOrd = [get](const plat::Persistent& o) { return int64_t((self<T>(o).*get)()); };
    if (set)
        p.setOrd = [set](plat::Persistent& o, int64_t v) { (self<T>(o).*set)(static_cast<V>(v)); };
    return p;
}

template <class T>
TPropInfo Int64(const char* name, int64_t (T::*get)() const, void (T::*set)(int64_t))
{
    TPropInfo p = Int<T, int64_t>(name, get, set);
    p.kind = plat::PropKind::Int64;
    p.minValue = std::numeric_limits<int64_t>::min();
    p.maxValue = std::numeric_limits<int64_t>::max();
    return p;
}

template <class T>
TPropInfo Color(const char* name, uint32_t (T::*get)() const, void (T::*set)(uint32_t))
{
    TPropInfo p = Int<T, uint32_t>(name, get, set);
    p.maxValue = std::numeric_limits<uint32_t>::max();
    return p;
}

template <class T, class E>
TPropInfo Enum(const char* name, int count, E (T::*get)() const, void (T::*set)(E))
{
    TPropInfo p = Int<T, E>(name, get, set);
    p.kind = plat::PropKind::Enumeration;
    p.minValue = 0;
    p.maxValue = count > 0 ? count - 1 : std::numeric_limits<int32_t>::max();
    return p;
}

template <class T>
TPropInfo Bool(const char* name, bool (T::*get)() const, void (T::*set)(bool))
{
    TPropInfo p = Named(name, plat::PropKind::Boolean);
    p.minValue = 0;
    p.maxValue = 1;
    p.getOrd = [get](const plat::Persistent& o) { return int64_t((self<T>(o).*get)()); };
    if (set)
        p.setOrd = [set](plat::Persistent& o, int64_t v) { (self<T>(o).*set)(v != 0); };
    return p;
}

template <class T>
TPropInfo Float(const char* name, double (T::*get)() const, void (T::*set)(double))
{
    TPropInfo p = Named(name, plat::PropKind::Float);
    p.floatKind = plat::FloatKind::Double;
    p.getFloat = [get](const plat::Persistent& o) { return (self<T>(o).*get)(); };
    if (set)
        p.setFloat = [set](plat::Persistent& o, double v) { (self<T>(o).*set)(v); };
    return p;
}

template <class T>
TPropInfo Str(const char* name, QString (T::*get)() const, void (T::*set)(const QString&))
{
    TPropInfo p = Named(name, plat::PropKind::String);
    p.getString = [get](const plat::Persistent& o) { return (self<T>(o).*get)(); };
    if (set)
        p.setString = [set](plat::Persistent& o, const QString& v) { (self<T>(o).*set)(v); };
    return p;
}

// A set property over TEnumSet<E>.
template <class T, class S>
TPropInfo Set(const char* name, const QStringList& names, S (T::*get)() const, void (T::*set)(S))
{
    TPropInfo p = Named(name, plat::PropKind::Set);
    p.names = names;
    p.getOrd = [get](const plat::Persistent& o) { return int64_t((self<T>(o).*get)().bits()); };
    if (set)
        p.setOrd = [set](plat::Persistent& o, int64_t v) { (self<T>(o).*set)(S::fromBits(uint32_t(v))); };
    return p;
}

} // namespace xlsprops
