#pragma once
// The binary component stream ("TPF0" records) that every document file uses.
//
// A record is the signature "TPF0" and one component entry: class name, name,
// the stored published properties (declaration order, base classes first,
// then the defined properties), an end byte, the child entries (children of
// the component owned by the record's root, in child order) and an end byte.
//
//   QByteArray bytes = plat::WriteComponent(root);           // or (QIODevice&, root)
//   plat::ReadComponent(bytes, root);                         // into an existing root
//   std::unique_ptr<plat::Component> c = plat::ReadNewComponent(device); // by class name
//
// Writing: integers take the smallest signed form; texts are written as a
// string, long string, UTF-8 string or wide string by their content;
// properties at their declared default (ordinals with a default, empty texts
// and lists, nil references, zero floats) and properties not stored are left
// out.
// Reading: each child entry creates a component of the registered class with
// the record's root as owner and the entry's parent as parent; every
// component read is loading until the whole record is read, then its
// loaded() hook runs (the root first, then the others in reading order).
//
// Errors: a record that is cut short, too deeply nested or not a record at
// all, an unknown property or a value of the wrong type raise EReadError; an
// unregistered class name raises EClassNotFound. Every length in the record
// is checked against the bytes left before anything is allocated.
#include "platform/rtl/Exception.h"
#include "platform/vcl/Component.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace plat {

// Errors of the component stream. ClassName() gives the error's class name
// for log lines.
class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
    virtual QString ClassName() const { return QStringLiteral("EFilerError"); }
};

class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
    QString ClassName() const override { return QStringLiteral("EReadError"); }
};

class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
    QString ClassName() const override { return QStringLiteral("EWriteError"); }
};

class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
    QString ClassName() const override { return QStringLiteral("EClassNotFound"); }
};

// Value types of the stream.
enum class ValueType : uint8_t {
    Null = 0, // end of list
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    UTF8String = 20,
    Double = 21,
};

// Deepest nesting of child entries (and of lists within a value) accepted.
constexpr int StreamMaxDepth = 256;

class Writer;
class Reader;

// Passed to Persistent::defineProperties: declares properties stored besides
// the published ones, by name (written after them, with the prefix of the
// sub-object they belong to). A class that still accepts an old property and
// drops it:
//   void TCounter::defineProperties(plat::Filer& f)
//   {
//       TNamedControl::defineProperties(f);
//       f.defineProperty("BarCode", [](plat::Reader& r) { r.skipValue(); }, nullptr, false);
//   }
class Filer {
public:
    virtual ~Filer() = default;
    // read is called when the property is met while reading: it reads one
    // value (e.g. reader.skipValue() to accept and drop it). write writes one
    // value and is called only when hasData.
    virtual void defineProperty(const QString& name, const std::function<void(Reader&)>& read,
                                const std::function<void(Writer&)>& write, bool hasData) = 0;
    // A binary value (type 10).
    virtual void defineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>& read,
                                      const std::function<QByteArray()>& write, bool hasData) = 0;
};

// Writes values and entries into a byte array.
class Writer : public Filer {
public:
    explicit Writer(QByteArray& out) : m_out(out) {}

    void writeSignature();
    // One component entry with its properties and children (root: the
    // record's root, which decides which children are written).
    void writeComponent(const Component& c, const Component& root);

    // Values (for defined properties).
    void writeInteger(int64_t v);
    void writeBoolean(bool v);
    void writeString(const QString& v);
    void writeIdent(const QString& v);
    void writeFloat(double v, FloatKind kind = FloatKind::Extended);
    void writeBinary(const QByteArray& v);
    void writeListBegin();
    void writeListEnd();

    void defineProperty(const QString& name, const std::function<void(Reader&)>& read,
                        const std::function<void(Writer&)>& write, bool hasData) override;
    void defineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>& read,
                              const std::function<QByteArray()>& write, bool hasData) override;

private:
    void writeProperties(const Persistent& obj, const QString& prefix, const Component& root);
    void writeProperty(const Persistent& obj, const PropInfo& p, const QString& prefix, const Component& root);
    void writePropName(const QString& name);
    void writeShortString(const QString& s);
    void writeByte(uint8_t b) { m_out.append(char(b)); }
    void writeRaw(const void* data, qsizetype n) { m_out.append(static_cast<const char*>(data), n); }
    template <typename V> void writeLE(V v);

    QByteArray& m_out;
    QString m_prefix; // of the object whose defined properties are written
    int m_depth = 0;
};

// Reads values and entries from a byte array, checking every length.
class Reader : public Filer {
public:
    // Called with the message of a property read error (unknown property,
    // wrong value type, bad value, a setter's refusal) or of an unregistered
    // child class; true marks the error handled and the property's value (or
    // the child's whole entry) is skipped. A node that ignores its read errors:
    //   void TJobSet::readState(plat::Reader& r)
    //   {
    //       auto old = r.setOnError([](const QString&) { return true; });
    //       TBaseControl::readState(r);
    //       r.setOnError(old);
    //   }
    using ErrorHandler = std::function<bool(const QString& message)>;

    Reader(const QByteArray& data, qsizetype start = 0);
    ~Reader() override;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads "TPF0" and one entry into root (its class name is read but not
    // checked; its name becomes root's name), then runs the loaded hooks.
    void readRootComponent(Component& root);
    // Reads "TPF0" and one entry into a new component of the registered
    // class named in the entry (no owner).
    std::unique_ptr<Component> readNewRootComponent();
    // The properties and child entries of c (called by Component::readState).
    void readData(Component& c);

    ErrorHandler setOnError(ErrorHandler handler);
    const ErrorHandler& onError() const { return m_onError; }
    Component* root() const { return m_root; }
    qsizetype position() const { return m_pos; }
    // Bytes not read yet: a bound for counts the record gives (each item
    // counted takes at least a byte).
    qsizetype remaining() const { return m_data.size() - m_pos; }

    // Values (for defined properties).
    ValueType nextValue() const
    {
        need(1);
        return ValueType(uint8_t(m_data[m_pos]));
    }
    ValueType readValueType();
    int64_t readInteger(); // 8/16/32-bit
    int64_t readInt64();   // also 64-bit
    bool readBoolean();
    QString readString();
    QString readIdent();
    double readFloat();
    QByteArray readBinary();
    void readListBegin();
    bool endOfList() const { return nextValue() == ValueType::Null; } // next byte is the end of a list
    void readListEnd();
    void skipValue();

    void defineProperty(const QString& name, const std::function<void(Reader&)>& read,
                        const std::function<void(Writer&)>& write, bool hasData) override;
    void defineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>& read,
                              const std::function<QByteArray()>& write, bool hasData) override;

private:
    friend class Component;
    void forget(Component* c);
    void readRoot(Component* root, bool create, std::unique_ptr<Component>& created);
    void readSignature();
    void readPrefix(int& flags);
    void readComponentEntry(Component* parent);
    void skipComponentEntry(bool headerRead);
    void readProperty(Persistent& instance);
    // The properties the trail expects next, while their values have a
    // common form; stops before the first it leaves to readProperty.
    void readExpected(Persistent& instance);
    // The catch of a property's read (called inside a handler): the error
    // handler may skip the value; otherwise the error goes on as a read error.
    void recoverProperty(Persistent& instance, const char* raw, qsizetype length, qsizetype valueStart);
    void readPropValue(Persistent& obj, const PropInfo& p);
    // Reads an identifier and gives the property's value of that name.
    bool identValue(const PropInfo& p, int64_t& value);
    QString readShortString();
    QString readRawString(ValueType t);
    void skipValue(int depth);
    void finish(bool ok);
    void release();
    [[noreturn]] void streamError(const QString& what) const;
    [[noreturn]] void propertyError(const QString& message) const;
    // Every read goes through here (inline: it runs for every byte read).
    void need(qsizetype n) const
    {
        if (n < 0 || n > m_data.size() - m_pos)
            streamError(QStringLiteral("the record ends early"));
    }
    uint8_t readByte()
    {
        need(1);
        return uint8_t(m_data[m_pos++]);
    }
    template <typename V> V readLE();

    const QByteArray m_data; // shared copy: the caller may pass a temporary
    qsizetype m_pos;
    Component* m_root = nullptr;
    ErrorHandler m_onError;
    std::vector<Component*> m_loaded;
    int m_depth = 0;
    // Property being read through defineProperties.
    QString m_definedName;
    bool m_definedHandled = false;
    // Component-reference fix-ups: resolved by name after the whole record.
    struct Fixup {
        Persistent* obj;
        const PropInfo* prop;
        QString name;
    };
    std::vector<Fixup> m_fixups;
    // Where the next property of a class is expected (see
    // ClassInfo::predictProperty), for the few classes read lately.
    // next: after the property read last; start: where the last instance's
    // properties began (where the next instance's begin too).
    struct Hint {
        const ClassInfo* cls = nullptr;
        size_t next = 0, start = 0;
    };
    Hint m_hints[4];
    unsigned m_hintSlot = 0;
    Hint& hintFor(const ClassInfo& c);
    const PropInfo* guess(const ClassInfo& c, QLatin1StringView name);
    // guessed: guess() has been asked already.
    const PropInfo* lookUp(const ClassInfo& c, QLatin1StringView name, bool guessed = false);
    // The names the last instance of a class read, in order, each with what
    // it was found to be: the next instance mostly stores the same, so a
    // name is compared with the step expected and its bytes alone decide. A
    // sub-object's property ("Font.Name") is one step, taken again only when
    // the instance's sub-object has the class it had then.
    struct Step {
        const char* name; // in m_data
        qsizetype length;
        const PropInfo* prop = nullptr;        // of the instance, or of its sub-object
        const PropInfo* object = nullptr;      // the sub-object's property, or none
        const ClassInfo* objectClass = nullptr;
        // An enumeration's identifier read last (in m_data) and its value.
        const char* ident = nullptr;
        qsizetype identLength = 0;
        int64_t identValue = 0;
    };
    struct Trail {
        const ClassInfo* cls = nullptr;
        std::vector<Step> steps;
        bool busy = false; // an instance's properties are being read with it
    };
    Trail m_trails[16];
    unsigned m_trailSlot = 0;
    Trail* m_trail = nullptr; // of the instance whose properties are read
    size_t m_step = 0;        // its steps taken so far
    // None while every trail, or the class's own, is in use.
    Trail* trailFor(const ClassInfo& c);
    const PropInfo* followTrail(Persistent& instance, const char* name, qsizetype length, Persistent*& owner);
    // The object a step's property belongs to: the instance, or its
    // sub-object while that has the class it had then; nullptr otherwise.
    static Persistent* stepTarget(const Step& s, Persistent& instance);
    void recordStep(const char* name, qsizetype length, const PropInfo* prop, const PropInfo* object,
                    const ClassInfo* objectClass);
};

// The switches are inline: the reader asks them for every property and text.
// Off: the reader splits every dotted property name into a list and looks
// its parts up as texts (the plain path, for comparison with looking a
// sub-object's property up in place).
inline bool& StreamReadShortcuts()
{
    static bool on = true;
    return on;
}
// Off: every property name is guessed and looked up anew (the path before
// the reader followed the names an instance of the class read last).
inline bool& StreamReadTrails()
{
    static bool on = true;
    return on;
}
// Off: every short text read is made anew (the plain path, for comparison
// with handing out the texts read lately, shared).
inline bool& StreamShareTexts()
{
    static bool on = true;
    return on;
}

// Entry points. Writing raises EWriteError (a class name or text too long
// for its field, an enumeration value without a name, a device that refuses
// the bytes); reading raises EReadError / EClassNotFound as above and leaves
// the device just after the record.
QByteArray WriteComponent(const Component& root);
void WriteComponent(QIODevice& out, const Component& root);
// Reads a record at the start of data into root; returns the bytes used.
// From a device the rest is read at once and a random-access device is put
// back just after the record (a sequential one is read to its end).
qsizetype ReadComponent(const QByteArray& data, Component& root);
void ReadComponent(QIODevice& in, Component& root);
std::unique_ptr<Component> ReadNewComponent(const QByteArray& data);
std::unique_ptr<Component> ReadNewComponent(QIODevice& in);

// A record inside a component resource, as files that hold one node on its
// own store it: $FF, type 10 (raw data), the resource name (the class name
// upper-cased, at most 63 single-byte characters) with a zero byte, memory
// flags $1030, the record's length (32 bits, little-endian), the record.
QByteArray WriteComponentRes(const QString& resName, const Component& root);
// Where the record of a resource at the start of data lies. False when the
// marker or type is wrong, the name has no end or the length is negative or
// beyond the data.
bool ComponentResRecord(const QByteArray& data, qsizetype& start, qsizetype& length, QByteArray* resName = nullptr);

// x87 80-bit extended floats, as stored by value type 5.
void DoubleToExtended(double v, uint8_t out[10]);
double ExtendedToDouble(const uint8_t in[10]);

} // namespace plat
