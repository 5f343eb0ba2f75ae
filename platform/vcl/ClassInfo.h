#pragma once
// Run-time class information of streamable objects: the class name, the base
// class, a factory, and the table of published properties that the component
// stream writes and reads and that generic editors get and set by name.
//
// A class declares itself with PLAT_CLASS in its body and lists its published
// properties in declareProperties; the table starts as a copy of the base
// class's table and a property declared again replaces the base one in place
// (so it keeps the base class's position in the stream):
//
//   // header
//   class TWheel : public TNamedControl {
//       PLAT_CLASS(TWheel, TNamedControl)
//   public:
//       explicit TWheel(plat::Component* owner);
//       ...
//   };
//
//   // source
//   PLAT_DEFINE_CLASS(TWheel)
//   void TWheel::declareProperties(plat::PropertyTable<TWheel>& p)
//   {
//       p.string("CommaText", &TWheel::GetCommaText, &TWheel::SetCommaText);
//       p.integer("Position", &TWheel::FPosition);                    // a field, always written
//       p.integer("StepValue", &TWheel::GetStep, &TWheel::SetStep).def(1);
//       p.enumeration("Sensor", &TWheel::GetSensor, &TWheel::SetSensor,
//                     {"tseNone", "tseReflect", "tseGap"}).def(tseNone);
//       p.setOf("Style", &TWheel::GetStyle, &TWheel::SetStyle, {"fsBold", "fsItalic"}).def(0);
//       p.boolean("Bold", &TWheel::GetBold, &TWheel::SetBold);        // no default: always written
//       p.floating("Scale", &TWheel::GetScale, &TWheel::SetScale);    // 0.0 not written
//       p.strings("Notes", &TWheel::GetNotes, &TWheel::SetNotes);     // "Notes.Strings"
//       p.binary("Picture", &TWheel::GetPicture, &TWheel::SetPicture); // "Picture.Data"
//       p.object("Font", &TWheel::GetFont);                           // "Font.Name", ...
//       p.integer("Left", &TWheel::GetLeft, &TWheel::SetLeft).stored(false);
//   }
//
// Getters may be member functions (const or not), data members or callables
// taking the object; setters member functions, data members, callables taking
// (object, value), or nullptr for a read-only property (never streamed).
// Ordinal values (integers, enumerations, booleans, sets, characters) travel
// as int64_t and are cast to the getter's own type when set; a value read that
// the type cannot hold is a read error.
#include <QString>
#include <QStringList>
#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat {

class Persistent;
class Component;

enum class PropKind {
    Integer,     // 8/16/32-bit integers (written in the smallest form)
    Int64,       // 64-bit integers
    Char,        // one character, written as a string
    Enumeration, // written as the identifier of the value
    Boolean,     // written as false/true
    Set,         // bit set over named members, written as a set of names
    Float,       // written in the form of its FloatKind
    String,
    Strings,     // list of strings, written as the defined property "<name>.Strings"
    Binary,      // bytes, written as the defined property "<name>.Data"
    Object,      // owned sub-object, its properties written as "<name>.<property>"
    Reference,   // another component, written as its name
};

// The stored form of a floating-point property.
enum class FloatKind { Extended, Double, Single, Currency, Date };

struct PropInfo {
    QString name;
    PropKind kind = PropKind::Integer;
    FloatKind floatKind = FloatKind::Extended;

    // Ordinal kinds. For Enumeration and Set, `names` holds the value names
    // (value i / bit i). `identifiers` optionally maps integer values to names
    // written instead of the number (colour constants, character sets).
    std::function<int64_t(const Persistent&)> getOrd;
    std::function<void(Persistent&, int64_t)> setOrd;
    int64_t minValue = std::numeric_limits<int64_t>::min();
    int64_t maxValue = std::numeric_limits<int64_t>::max();
    QStringList names;
    std::vector<std::pair<QString, int64_t>> identifiers;
    bool hasDefault = false;
    int64_t defaultValue = 0;

    std::function<double(const Persistent&)> getFloat;
    std::function<void(Persistent&, double)> setFloat;
    std::function<QString(const Persistent&)> getString; // String, Char
    std::function<void(Persistent&, const QString&)> setString;
    std::function<QStringList(const Persistent&)> getStrings;
    std::function<void(Persistent&, const QStringList&)> setStrings;
    std::function<QByteArray(const Persistent&)> getBinary;
    std::function<void(Persistent&, const QByteArray&)> setBinary;
    std::function<Persistent*(const Persistent&)> getObject;
    std::function<Component*(const Persistent&)> getReference;
    std::function<void(Persistent&, Component*)> setReference;

    // Stored test: `stored` false, or `storedTest` returning false, keeps the
    // property out of the stream.
    bool stored = true;
    std::function<bool(const Persistent&)> storedTest;

    // Markers for the property JSON serialiser (never read by the stream):
    // a property kept out of the written JSON, and a string property that
    // stands for a class reference (written as a placeholder, never read).
    bool dontWriteJson = false;
    bool classReference = false;

    // Inline: the stream reader asks it of every property it reads.
    bool writable() const
    {
        switch (kind) {
        case PropKind::Integer:
        case PropKind::Int64:
        case PropKind::Char:
        case PropKind::Enumeration:
        case PropKind::Boolean:
        case PropKind::Set: return bool(setOrd);
        case PropKind::Float: return bool(setFloat);
        case PropKind::String: return bool(setString);
        case PropKind::Strings: return bool(setStrings);
        case PropKind::Binary: return bool(setBinary);
        case PropKind::Object: return bool(getObject);
        case PropKind::Reference: return bool(setReference);
        }
        return false;
    }
    bool isStored(const Persistent& obj) const { return stored && (!storedTest || storedTest(obj)); }
    // The name of an enumeration or identifier value, empty when it has none.
    QString nameOfValue(int64_t value) const;
    // The value of a name (case-insensitive); false when unknown.
    bool valueOfName(const QString& name, int64_t& value) const;
    // The same for an ASCII name (as records store nearly all of them).
    bool valueOfName(QLatin1StringView name, int64_t& value) const;
};

class ClassInfo {
public:
    ClassInfo(QString name, const ClassInfo* parent) : m_name(std::move(name)), m_parent(parent) {}

    const QString& name() const { return m_name; }
    const ClassInfo* parent() const { return m_parent; }
    bool inheritsFrom(const ClassInfo& other) const; // true for the class itself too
    // Published properties, those of the base classes first.
    const std::vector<PropInfo>& properties() const { return m_properties; }
    // Case-insensitive look-up; nullptr when the class has no such property.
    const PropInfo* findProperty(const QString& name) const;
    // An ASCII name is found through a hash that ignores case, built on the
    // first look-up (the stream reader looks up every property it
    // reads); other names, and every name of a table that holds a non-ASCII
    // one, are compared one by one.
    const PropInfo* findProperty(QLatin1StringView name) const;
    // For names that mostly come in declaration order, as a record stores
    // them: the property at hint or a few after it whose declared name is
    // exactly these bytes, when no property before it has that name too
    // (what findProperty finds then); nullptr otherwise. hint is left after
    // the property found. The caller keeps one hint per class, 0 at first,
    // and sets it after a property found another way (hintAfter).
    const PropInfo* predictProperty(QLatin1StringView name, size_t& hint) const;
    // A sub-object's properties come one after another ("Font.Color",
    // "Font.Name"): the hint stays on it.
    size_t hintAfter(const PropInfo* p) const
    {
        return p ? size_t(p - m_properties.data()) + (p->kind == PropKind::Object ? 0 : 1) : 0;
    }
    // Off: every look-up compares the names one by one (the plain path, for
    // comparison with the hash and the hint).
    static bool& HashedLookup();
    // Null for classes that cannot be created by name (abstract, not components).
    bool canCreate() const { return bool(m_factory); }
    Component* create(Component* owner) const { return m_factory ? m_factory(owner) : nullptr; }

    // Used while the table is built.
    std::vector<PropInfo>& mutableProperties()
    {
        m_lookup.reset();
        return m_properties;
    }
    void setFactory(std::function<Component*(Component*)> f) { m_factory = std::move(f); }

private:
    // Cells of property indexes by name hash (-1: free), or none at all
    // (`usable` false) when a name is not ASCII. Built once, read by any
    // thread; a copy of the class information builds its own.
    struct LookupTable {
        struct Cell {
            uint32_t hash = 0;
            int32_t index = -1;
        };
        std::vector<Cell> cells;
        std::vector<QByteArray> ascii; // the names as declared
        // Per property: its name's bytes and whether predictProperty may
        // take it (no property before it has its name, no dot in it).
        struct Guess {
            const char* bytes = nullptr;
            qsizetype size = -1;
        };
        std::vector<Guess> guesses;
        bool usable = false;
    };
    struct Lookup {
        Lookup() = default;
        Lookup(const Lookup&) {}
        Lookup& operator=(const Lookup&)
        {
            reset();
            return *this;
        }
        ~Lookup() { reset(); }
        void reset() { delete table.exchange(nullptr); }
        std::atomic<const LookupTable*> table{nullptr};
        std::mutex building;
    };
    const LookupTable& lookupTable() const;

    mutable Lookup m_lookup;
    QString m_name;
    const ClassInfo* m_parent;
    std::vector<PropInfo> m_properties;
    std::function<Component*(Component*)> m_factory;
};

// Fluent tail of a declaration: p.integer(...).def(1).stored(false)
class PropertyDecl {
public:
    PropertyDecl(std::vector<PropInfo>& props, size_t index) : m_props(props), m_index(index) {}
    template <typename V> PropertyDecl& def(V value)
    {
        info().hasDefault = true;
        info().defaultValue = static_cast<int64_t>(value);
        return *this;
    }
    PropertyDecl& noDefault()
    {
        info().hasDefault = false;
        return *this;
    }
    PropertyDecl& stored(bool value)
    {
        info().stored = value;
        return *this;
    }
    template <typename F> PropertyDecl& storedWhen(F test)
    {
        info().storedTest = std::move(test);
        return *this;
    }
    PropertyDecl& dontWriteJson()
    {
        info().dontWriteJson = true;
        return *this;
    }
    // Also kept out of the component stream.
    PropertyDecl& classReference()
    {
        info().classReference = true;
        info().stored = false;
        return *this;
    }
    PropertyDecl& identifiers(std::vector<std::pair<QString, int64_t>> map)
    {
        info().identifiers = std::move(map);
        return *this;
    }
    PropInfo& info() { return m_props[m_index]; }

private:
    std::vector<PropInfo>& m_props;
    size_t m_index;
};

namespace detail {

template <typename T> T& self(const Persistent& o) { return static_cast<T&>(const_cast<Persistent&>(o)); }

template <typename T, typename G> decltype(auto) callGet(const G& g, const Persistent& o)
{
    return std::invoke(g, self<T>(o));
}

template <typename T, typename S, typename V> void callSet(const S& s, Persistent& o, V&& v)
{
    if constexpr (std::is_member_object_pointer_v<S>)
        static_cast<T&>(o).*s = std::forward<V>(v);
    else
        std::invoke(s, static_cast<T&>(o), std::forward<V>(v));
}

template <typename T, typename G> using GetType = std::remove_cvref_t<std::invoke_result_t<const G&, T&>>;

template <typename V> constexpr int64_t ordMin()
{
    if constexpr (std::is_same_v<V, bool>)
        return 0;
    else if constexpr (std::is_enum_v<V>)
        return std::numeric_limits<int64_t>::min();
    else if constexpr (std::is_same_v<V, uint32_t>)
        return std::numeric_limits<int32_t>::min(); // stored as its 32-bit pattern
    else
        return int64_t(std::numeric_limits<V>::min());
}

template <typename V> constexpr int64_t ordMax()
{
    if constexpr (std::is_same_v<V, bool>)
        return 1;
    else if constexpr (std::is_enum_v<V>)
        return std::numeric_limits<int64_t>::max();
    else if constexpr (std::is_same_v<V, uint32_t> || std::is_same_v<V, uint64_t>)
        return std::numeric_limits<int64_t>::max();
    else
        return int64_t(std::numeric_limits<V>::max());
}

template <typename V> int64_t toOrd(const V& v)
{
    if constexpr (std::is_same_v<V, uint32_t>)
        return int64_t(int32_t(v));
    else if constexpr (std::is_same_v<V, QChar>)
        return int64_t(v.unicode());
    else
        return static_cast<int64_t>(v);
}

template <typename V> V fromOrd(int64_t v)
{
    if constexpr (std::is_same_v<V, QChar>)
        return QChar(char16_t(v));
    else if constexpr (std::is_same_v<V, uint32_t>)
        return uint32_t(int32_t(v));
    else
        return static_cast<V>(v);
}

} // namespace detail

// Builder handed to T::declareProperties. Every method appends a property
// (or replaces the inherited one of the same name) and returns its
// declaration for .def / .stored / .storedWhen / .identifiers.
template <typename T> class PropertyTable {
public:
    explicit PropertyTable(std::vector<PropInfo>& props) : m_props(props) {}

    // Integers of any integral type (int8 ... int64, unsigned too).
    template <typename G, typename S> PropertyDecl integer(const char* name, G get, S set)
    {
        using V = detail::GetType<T, G>;
        static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "integer property needs an integral getter");
        PropInfo p = ordinal<V>(name, get, set);
        p.kind = sizeof(V) == 8 ? PropKind::Int64 : PropKind::Integer;
        return add(std::move(p));
    }
    template <typename M, typename C>
        requires std::is_base_of_v<C, T> && std::is_member_object_pointer_v<M C::*>
    PropertyDecl integer(const char* name, M C::*field) { return integer(name, field, field); }

    template <typename G, typename S> PropertyDecl boolean(const char* name, G get, S set)
    {
        PropInfo p = ordinal<bool>(name, get, set);
        p.kind = PropKind::Boolean;
        return add(std::move(p));
    }
    template <typename C>
        requires std::is_base_of_v<C, T>
    PropertyDecl boolean(const char* name, bool C::*field) { return boolean(name, field, field); }

    // One character (QChar, char16_t or char), written as a one-character string.
    template <typename G, typename S> PropertyDecl character(const char* name, G get, S set)
    {
        using V = detail::GetType<T, G>;
        PropInfo p = ordinal<V>(name, get, set);
        p.kind = PropKind::Char;
        p.minValue = 0;
        p.maxValue = std::is_same_v<V, char> ? 255 : 0xFFFF;
        return add(std::move(p));
    }
    template <typename M, typename C>
        requires std::is_base_of_v<C, T> && std::is_member_object_pointer_v<M C::*>
    PropertyDecl character(const char* name, M C::*field) { return character(name, field, field); }

    // An enumeration (enum or integer getter); names[i] is the name of value i.
    template <typename G, typename S>
    PropertyDecl enumeration(const char* name, G get, S set, std::initializer_list<const char*> names)
    {
        using V = detail::GetType<T, G>;
        PropInfo p = ordinal<V>(name, get, set);
        p.kind = PropKind::Enumeration;
        for (const char* n : names)
            p.names << QString::fromLatin1(n);
        p.minValue = 0;
        p.maxValue = p.names.size() - 1;
        return add(std::move(p));
    }
    template <typename M, typename C>
        requires std::is_base_of_v<C, T> && std::is_member_object_pointer_v<M C::*>
    PropertyDecl enumeration(const char* name, M C::*field, std::initializer_list<const char*> names)
    {
        return enumeration(name, field, field, names);
    }

    // A set held as a bit mask (integral getter); names[i] is the member of bit i.
    template <typename G, typename S>
    PropertyDecl setOf(const char* name, G get, S set, std::initializer_list<const char*> names)
    {
        using V = detail::GetType<T, G>;
        PropInfo p = ordinal<V>(name, get, set);
        p.kind = PropKind::Set;
        for (const char* n : names)
            p.names << QString::fromLatin1(n);
        p.minValue = 0;
        p.maxValue = p.names.size() >= 63 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << p.names.size()) - 1;
        return add(std::move(p));
    }
    template <typename M, typename C>
        requires std::is_base_of_v<C, T> && std::is_member_object_pointer_v<M C::*>
    PropertyDecl setOf(const char* name, M C::*field, std::initializer_list<const char*> names)
    {
        return setOf(name, field, field, names);
    }

    template <typename G, typename S>
    PropertyDecl floating(const char* name, G get, S set, FloatKind kind = FloatKind::Extended)
    {
        using V = detail::GetType<T, G>;
        PropInfo p = base(name, PropKind::Float);
        p.floatKind = kind;
        p.getFloat = [get](const Persistent& o) { return double(detail::callGet<T>(get, o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setFloat = [set](Persistent& o, double v) { detail::callSet<T>(set, o, static_cast<V>(v)); };
        return add(std::move(p));
    }
    template <typename M, typename C>
        requires std::is_base_of_v<C, T> && std::is_member_object_pointer_v<M C::*>
    PropertyDecl floating(const char* name, M C::*field, FloatKind kind = FloatKind::Extended)
    {
        return floating(name, field, field, kind);
    }

    template <typename G, typename S> PropertyDecl string(const char* name, G get, S set)
    {
        PropInfo p = base(name, PropKind::String);
        p.getString = [get](const Persistent& o) { return QString(detail::callGet<T>(get, o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setString = [set](Persistent& o, const QString& v) { detail::callSet<T>(set, o, v); };
        return add(std::move(p));
    }
    template <typename C>
        requires std::is_base_of_v<C, T>
    PropertyDecl string(const char* name, QString C::*field) { return string(name, field, field); }

    // Getter returns QStringList, setter takes one.
    template <typename G, typename S> PropertyDecl strings(const char* name, G get, S set)
    {
        PropInfo p = base(name, PropKind::Strings);
        p.getStrings = [get](const Persistent& o) { return QStringList(detail::callGet<T>(get, o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setStrings = [set](Persistent& o, const QStringList& v) { detail::callSet<T>(set, o, v); };
        return add(std::move(p));
    }
    template <typename C>
        requires std::is_base_of_v<C, T>
    PropertyDecl strings(const char* name, QStringList C::*field) { return strings(name, field, field); }

    // Getter returns QByteArray (empty: not written), setter takes one.
    template <typename G, typename S> PropertyDecl binary(const char* name, G get, S set)
    {
        PropInfo p = base(name, PropKind::Binary);
        p.getBinary = [get](const Persistent& o) { return QByteArray(detail::callGet<T>(get, o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setBinary = [set](Persistent& o, const QByteArray& v) { detail::callSet<T>(set, o, v); };
        return add(std::move(p));
    }

    // A sub-object the object owns (getter returns a Persistent pointer or
    // reference; nullptr: nothing written). Its own properties are streamed
    // under "<name>.".
    template <typename G> PropertyDecl object(const char* name, G get)
    {
        PropInfo p = base(name, PropKind::Object);
        p.getObject = [get](const Persistent& o) -> Persistent* {
            decltype(auto) v = detail::callGet<T>(get, o);
            if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(v)>>)
                return const_cast<std::remove_const_t<std::remove_pointer_t<std::remove_cvref_t<decltype(v)>>>*>(v);
            else
                return const_cast<std::remove_cvref_t<decltype(v)>*>(&v);
        };
        return add(std::move(p));
    }

    // A reference to another component (written as its name when it has one).
    template <typename G, typename S> PropertyDecl reference(const char* name, G get, S set)
    {
        PropInfo p = base(name, PropKind::Reference);
        p.getReference = [get](const Persistent& o) -> Component* {
            return const_cast<Component*>(static_cast<const Component*>(detail::callGet<T>(get, o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setReference = [set](Persistent& o, Component* v) { detail::callSet<T>(set, o, v); };
        return add(std::move(p));
    }

private:
    static PropInfo base(const char* name, PropKind kind)
    {
        PropInfo p;
        p.name = QString::fromLatin1(name);
        p.kind = kind;
        return p;
    }

    template <typename V, typename G, typename S> static PropInfo ordinal(const char* name, G get, S set)
    {
        static_assert(std::is_same_v<detail::GetType<T, G>, V>);
        PropInfo p = base(name, PropKind::Integer);
        p.getOrd = [get](const Persistent& o) { return detail::toOrd<V>(detail::callGet<T>(get, o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setOrd = [set](Persistent& o, int64_t v) { detail::callSet<T>(set, o, detail::fromOrd<V>(v)); };
        if constexpr (!std::is_same_v<V, QChar>) {
            p.minValue = detail::ordMin<V>();
            p.maxValue = detail::ordMax<V>();
        }
        return p;
    }

    PropertyDecl add(PropInfo p)
    {
        for (size_t i = 0; i < m_props.size(); ++i) {
            if (m_props[i].name.compare(p.name, Qt::CaseInsensitive) == 0) {
                m_props[i] = std::move(p);
                return PropertyDecl(m_props, i);
            }
        }
        m_props.push_back(std::move(p));
        return PropertyDecl(m_props, m_props.size() - 1);
    }

    std::vector<PropInfo>& m_props;
};

// Builds the class information of T from its base's (T::inherited).
template <typename T> ClassInfo MakeClassInfo(const char* name)
{
    // ClassCast relies on it.
    static_assert(std::is_base_of_v<typename T::inherited, T>, "the base named is the class's base");
    const ClassInfo& parent = T::inherited::staticClassInfo();
    ClassInfo info(QString::fromLatin1(name), &parent);
    info.mutableProperties() = parent.properties();
    PropertyTable<T> table(info.mutableProperties());
    T::declareProperties(table);
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T>
                  && std::is_constructible_v<T, Component*>)
        info.setFactory([](Component* owner) -> Component* { return new T(owner); });
    return info;
}

// A downcast by the class information: the object's class and its bases are
// a few pointers apart, where dynamic_cast compares type names along the
// hierarchy (loading a job asks it of every node). T declares its own class
// information, so no other class shares it.
template <typename T, typename S> auto ClassCast(S* p) -> std::conditional_t<std::is_const_v<S>, const T, T>*
{
    static_assert(std::is_same_v<decltype(&T::declareProperties), void (*)(PropertyTable<T>&)>,
                  "T declares its own class information");
    using R = std::conditional_t<std::is_const_v<S>, const T, T>;
    return p && p->classInfo().inheritsFrom(T::staticClassInfo()) ? static_cast<R*>(p) : nullptr;
}

} // namespace plat

// In the class body: the class information and its property declarations.
// Leaves the class body in private access.
#define PLAT_CLASS(Class, Base)                                                     \
public:                                                                             \
    using inherited = Base;                                                         \
    static const plat::ClassInfo& staticClassInfo();                                \
    const plat::ClassInfo& classInfo() const override { return staticClassInfo(); } \
    static void declareProperties(plat::PropertyTable<Class>& p);                   \
                                                                                    \
private:

// In one source file; the class name is the streamed name.
#define PLAT_DEFINE_CLASS(Class) PLAT_DEFINE_CLASS_NAMED(Class, #Class)
#define PLAT_DEFINE_CLASS_NAMED(Class, Name)                                          \
    const plat::ClassInfo& Class::staticClassInfo()                                  \
    {                                                                                 \
        static const plat::ClassInfo info = plat::MakeClassInfo<Class>(Name);         \
        return info;                                                                  \
    }
