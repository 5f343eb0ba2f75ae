/*
 * Writes a component tree to a compact binary record, and fills or builds a tree from such a
 * record. Writer puts out a component's published properties, then its defined ones, then its
 * children; Reader takes the record back through readRoot, readData and readComponentEntry.
 * References between components are collected while reading and set by name once the whole tree
 * exists, and the loaded hooks run after that. Property look-ups try shortcuts first (the position
 * expected next in the class, the trail left by the latest instance) and fall back to one general
 * path that reports what is wrong.
 */
#include "platform/vcl/ComponentStream.h"

#include "platform/rtl/Ansi.h"
#include "platform/vcl/ClassRegistry.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

// A property that cannot be read (unknown name, wrong value type, bad value):
// the kind of read error that a component's error handler may skip.
class EPropertyReadError : public EReadError {
public:
    using EReadError::EReadError;
};

// Names are short: whole words, the last one overlapping the one before.
template <typename W> bool sameWords(const char* a, const char* b, qsizetype n)
{
    // The caller guarantees n >= sizeof(W); otherwise the last word would start before the
    // buffers. With n = 11 and 8-byte words the loop compares bytes 0 to 7 and the closing pair
    // bytes 3 to 10. memcpy does the loading because names lie at arbitrary addresses in the
    // record.
    W x, y;
    for (qsizetype k = 0; k + qsizetype(sizeof(W)) < n; k += qsizetype(sizeof(W))) {
        std::memcpy(&x, a + k, sizeof(W));
        std::memcpy(&y, b + k, sizeof(W));
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + n - qsizetype(sizeof(W)), sizeof(W));
    std::memcpy(&y, b + n - qsizetype(sizeof(W)), sizeof(W));
    return x == y;
}

inline bool sameBytes(const char* a, const char* b, qsizetype n)
{
    // Lengths from 8 up go by 8-byte words, 4 to 7 by 4-byte words, shorter ones byte by byte, so
    // no load reaches outside the n bytes given. With n = 0 the result is true.
    if (n >= 8)
        return sameWords<uint64_t>(a, b, n);
    if (n >= 4)
        return sameWords<uint32_t>(a, b, n);
    for (qsizetype k = 0; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// Longest trail kept: far more properties than any class stores.
constexpr size_t MaxTrailSteps = 512;

// Single-byte texts of old records are in the Windows ANSI code page.
QString decodeWindows1252(const char* data, qsizetype n) { return FromAnsi(QByteArray::fromRawData(data, n)); }

// A record repeats the same short texts (names, fonts, alignments, field
// settings): the texts this thread decoded lately are handed out again,
// shared, instead of being made anew.
QString sharedWindows1252(const char* data, qsizetype n)
{
    // The table lives as long as its thread, so this limit also bounds the memory it holds. An
    // empty text goes straight to the decoder too, which means that a fresh slot, whose bytes are
    // empty, cannot match below.
    constexpr qsizetype longest = 256;
    if (!StreamShareTexts() || n == 0 || n > longest)
        return decodeWindows1252(data, n);
    // A slot owns a copy of the source bytes instead of pointing into the record, because the
    // table outlives the reader and its data. Being thread_local, it needs no lock.
    struct Slot {
        QByteArray bytes;
        QString text;
    };
    thread_local Slot recent[1024]; // a large job's distinct short texts, few sharing a slot
    // Texts of one record often differ in a single digit inside ("Build 10",
    // "Build 20"): the first, middle and last eight bytes all go in, or two
    // such texts would keep evicting each other.
    const auto word = [&](qsizetype at) {
        uint64_t w;
        std::memcpy(&w, data + at, 8);
        return w;
    };
    // The length goes into the hash first. Texts under 8 bytes are packed into one word below,
    // where a leading zero byte would vanish: the bytes 00 41 and the single byte 41 give the same
    // word and differ only through n.
    uint64_t h = uint64_t(n) * 0x9E3779B97F4A7C15u;
    if (n >= 8) {
        h = (h ^ word(0)) * 0xBF58476D1CE4E5B9u;
        // The start n / 2 - 4 lies between 0 and n - 8 for n >= 8. The three words may overlap:
        // for n = 12 they begin at 0, 2 and 4, and for n = 8 all three are the same word.
        h = (h ^ word(n / 2 - 4)) * 0x94D049BB133111EBu;
        h = (h ^ word(n - 8)) * 0xBF58476D1CE4E5B9u;
    } else {
        uint64_t w = 0;
        for (qsizetype k = 0; k < n; ++k)
            w = (w << 8) | static_cast<unsigned char>(data[k]);
        h = (h ^ w) * 0xBF58476D1CE4E5B9u;
    }
    // The top 64 - 54 = 10 bits of the hash give 0 to 1023, exactly the number of slots. A larger
    // table needs a smaller shift as well, or its upper slots stay unused.
    Slot& slot = recent[(h >> 54) % std::size(recent)];
    // The hash merely picks the slot. Different texts may share one, so the bytes are compared in
    // full before the stored text is handed out; on a mismatch the newcomer takes the slot over.
    if (slot.bytes.size() == n && sameBytes(slot.bytes.constData(), data, n))
        return slot.text;
    slot.text = decodeWindows1252(data, n);
    slot.bytes = QByteArray(data, n);
    return slot.text;
}

// Four characters without a closing zero, hence written and compared by count and not as a C
// string.
constexpr char Signature[4] = {'T', 'P', 'F', '0'};

} // namespace

// ---- extended floats -----------------------------------------------------------

void DoubleToExtended(double v, uint8_t out[10])
{
    // The 80-bit form has a 64-bit mantissa with its leading 1 stored and an exponent biased by
    // 16383; a double has 52 fraction bits, an implied 1 and a bias of 1023. The fraction
    // therefore moves up 63 - 52 = 11 bits. For 1.0, exp = 1023 gives e80 = 16383 and a mantissa
    // of 2^63: seven zero bytes, then 80 FF 3F.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    const bool negative = bits >> 63;
    const int exp = int((bits >> 52) & 0x7FF);
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint64_t mantissa = 0;
    int e80 = 0;
    if (exp == 0 && frac == 0) {
        // zero
    } else if (exp == 0x7FF) {
        // Infinity has frac 0 and keeps just the top mantissa bit; a NaN keeps its fraction bits
        // below it. ExtendedToDouble tells the two apart by those lower bits.
        e80 = 0x7FFF;
        mantissa = (uint64_t(1) << 63) | (frac << 11);
    } else if (exp == 0) {
        // Subnormal double: normal in the wider exponent range.
        int shift = 0;
        // Shifts the fraction up until its leading 1 reaches bit 52; the loop ends because frac =
        // 0 was taken by the first branch. The smallest double, 2^-1074, has frac = 1 and needs 52
        // shifts: e80 = 1 - 52 - 1023 + 16383 = 15309, and 15309 - 16383 = -1074.
        while (!(frac & (uint64_t(1) << 52))) {
            frac <<= 1;
            ++shift;
        }
        e80 = 1 - shift - 1023 + 16383;
        mantissa = frac << 11;
    } else {
        e80 = exp - 1023 + 16383;
        mantissa = (uint64_t(1) << 63) | (frac << 11);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(mantissa >> (8 * i));
    const uint16_t se = uint16_t((negative ? 0x8000 : 0) | e80);
    out[8] = uint8_t(se);
    out[9] = uint8_t(se >> 8);
}

double ExtendedToDouble(const uint8_t in[10])
{
    // The value is mantissa * 2^(exp - 16383 - 63): for 1.0 that is 2^63 * 2^-63. An exponent of 0
    // is scaled like 1, as the format defines. Converting the mantissa rounds 64 bits to the 53 of
    // a double, and ldexp turns what lies beyond a double's range into infinity or 0.
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= uint64_t(in[i]) << (8 * i);
    const uint16_t se = uint16_t(in[8] | (in[9] << 8));
    const bool negative = se & 0x8000;
    const int exp = se & 0x7FFF;
    // Shifting the mantissa left drops the stored leading 1, so infinity is recognised whether or
    // not that bit is set.
    double v;
    if (exp == 0x7FFF)
        v = (mantissa << 1) == 0 ? INFINITY : NAN;
    else if (mantissa == 0)
        v = 0.0;
    else
        v = std::ldexp(double(mantissa), std::max(exp, 1) - 16383 - 63);
    return negative ? -v : v;
}

// ---- Writer --------------------------------------------------------------------

template <typename V> void Writer::writeLE(V v)
{
    // Shifting the unsigned form gives the same bytes on any host and the two's complement of a
    // negative value: the 16-bit -2 becomes FE FF.
    uint8_t b[sizeof(V)];
    using U = std::make_unsigned_t<V>;
    const U u = U(v);
    for (size_t i = 0; i < sizeof(V); ++i)
        b[i] = uint8_t(u >> (8 * i));
    writeRaw(b, qsizetype(sizeof(V)));
}

void Writer::writeSignature() { writeRaw(Signature, 4); }

void Writer::writeShortString(const QString& s)
{
    // The length is stored in one byte, so the limit of 255 counts UTF-8 bytes, not characters:
    // 128 letters of two bytes apiece are already too many.
    const QByteArray u = s.toUtf8();
    if (u.size() > 255)
        throw EWriteError(QStringLiteral("Name too long for the stream: %1").arg(s.left(40)));
    writeByte(uint8_t(u.size()));
    m_out.append(u);
}

void Writer::writePropName(const QString& name) { writeShortString(name); }

void Writer::writeComponent(const Component& c, const Component& root)
{
    // An entry is class name, component name, properties, a zero byte, child entries, a zero byte.
    // Zero can end a list because an item would start there with the length byte of its name. The
    // depth limit is the one readData applies, so a tree too deep to be read back is refused here.
    if (++m_depth > StreamMaxDepth)
        throw EWriteError(QStringLiteral("Components nested too deeply to be written"));
    writeShortString(c.className());
    writeShortString(c.name());
    writeProperties(c, QString(), root);
    writeByte(0);
    // The root is handed down unchanged through the recursion, since getChildren decides by it
    // which children belong to this record.
    c.getChildren([&](Component* child) { writeComponent(*child, root); }, &root);
    writeByte(0);
    --m_depth;
}

void Writer::writeProperties(const Persistent& obj, const QString& prefix, const Component& root)
{
    // A sub-object comes back into this method with a longer prefix, so its properties go out
    // under a path: prefix "Font." and property Name give "Font.Name". The object itself leaves no
    // entry of its own.
    for (const PropInfo& p : obj.classInfo().properties())
        if (p.isStored(obj))
            writeProperty(obj, p, prefix, root);
    // m_prefix is what defineProperty puts before the names it writes, so it is set around this
    // call and put back for an enclosing object. A property "Extra" defined by the object in Font
    // goes out as "Font.Extra". The const_cast is needed because defineProperties serves reading
    // too and is not const.
    const QString saved = m_prefix;
    m_prefix = prefix;
    const_cast<Persistent&>(obj).defineProperties(*this);
    m_prefix = saved;
}

void Writer::writeProperty(const Persistent& obj, const PropInfo& p, const QString& prefix, const Component& root)
{
    // Only what can be read back is written.
    if (!p.writable())
        return;
    const QString name = prefix + p.name;
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64: {
        const int64_t v = p.getOrd(obj);
        // A value equal to the declared default is left out, and reading then leaves the property
        // as the constructor set it. The declared default therefore has to match the constructor's
        // value, or the property changes on a round trip.
        if (p.hasDefault && v == p.defaultValue)
            return;
        writePropName(name);
        // An integer property may have names for some of its values. A named value is stored as
        // its identifier, the others as plain numbers; readPropValue accepts both forms.
        const QString ident = p.identifiers.empty() ? QString() : p.nameOfValue(v);
        if (!ident.isEmpty())
            writeIdent(ident);
        else
            writeInteger(v);
        return;
    }
    case PropKind::Char: {
        const int64_t v = p.getOrd(obj);
        if (p.hasDefault && v == p.defaultValue)
            return;
        writePropName(name);
        writeString(QString(QChar(char16_t(v))));
        return;
    }
    case PropKind::Enumeration: {
        const int64_t v = p.getOrd(obj);
        if (p.hasDefault && v == p.defaultValue)
            return;
        const QString ident = p.nameOfValue(v);
        // An enumeration is stored by name alone, so a value without a name has no stored form.
        // The test comes before writePropName, so that no name goes out without a value after it.
        if (ident.isEmpty())
            throw EWriteError(QStringLiteral("Invalid value %1 of property %2.%3").arg(v).arg(obj.className(), name));
        writePropName(name);
        writeIdent(ident);
        return;
    }
    case PropKind::Boolean: {
        const int64_t v = p.getOrd(obj);
        if (p.hasDefault && v == p.defaultValue)
            return;
        writePropName(name);
        writeBoolean(v != 0);
        return;
    }
    case PropKind::Set: {
        const int64_t v = p.getOrd(obj);
        if (p.hasDefault && v == p.defaultValue)
            return;
        writePropName(name);
        writeByte(uint8_t(ValueType::Set));
        // Bit i stands for names[i], and an empty name ends the set. With the names A, B, C the
        // value 5 (bits 0 and 2) is written as A, C and a zero byte.
        for (int i = 0; i < p.names.size() && i < 64; ++i)
            if (uint64_t(v) & (uint64_t(1) << i))
                writeShortString(p.names.at(i));
        writeByte(0);
        return;
    }
    case PropKind::Float: {
        const double v = p.getFloat(obj);
        // Zero is left out whatever default is declared. Negative zero compares equal and is left
        // out too, while a NaN compares unequal and is written.
        if (v == 0.0)
            return;
        writePropName(name);
        writeFloat(v, p.floatKind);
        return;
    }
    case PropKind::String: {
        const QString v = p.getString(obj);
        if (v.isEmpty())
            return;
        writePropName(name);
        writeString(v);
        return;
    }
    case PropKind::Strings: {
        const QStringList v = p.getStrings(obj);
        if (v.isEmpty())
            return;
        // The suffix is no property of its own: it marks the list form, and readProperty looks for
        // it after a property of kind Strings. Binary values use ".Data" in the same way.
        writePropName(name + QStringLiteral(".Strings"));
        writeListBegin();
        for (const QString& s : v)
            writeString(s);
        writeListEnd();
        return;
    }
    case PropKind::Binary: {
        const QByteArray v = p.getBinary(obj);
        if (v.isEmpty())
            return;
        writePropName(name + QStringLiteral(".Data"));
        writeBinary(v);
        return;
    }
    case PropKind::Object:
        // The sub-object's properties follow under the path; a null sub-object leaves nothing in
        // the record.
        if (const Persistent* sub = p.getObject(obj))
            writeProperties(*sub, name + QLatin1Char('.'), root);
        return;
    case PropKind::Reference: {
        // A reference is written as the name of the component; one without
        // a name cannot be found again and is left out like nil.
        const Component* c = p.getReference(obj);
        if (!c || c->name().isEmpty())
            return;
        writePropName(name);
        writeIdent(c->name());
        return;
    }
    }
}

void Writer::writeInteger(int64_t v)
{
    // Takes the shortest form that holds the value: 127 fits Int8, while 128 needs Int16 and is
    // stored as 80 00. The Int64 form is taken just for values outside 32 bits, because an Integer
    // property refuses that form when read.
    if (v >= INT8_MIN && v <= INT8_MAX) {
        writeByte(uint8_t(ValueType::Int8));
        writeLE<int8_t>(int8_t(v));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        writeByte(uint8_t(ValueType::Int16));
        writeLE<int16_t>(int16_t(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        writeByte(uint8_t(ValueType::Int32));
        writeLE<int32_t>(int32_t(v));
    } else {
        writeByte(uint8_t(ValueType::Int64));
        writeLE<int64_t>(v);
    }
}

void Writer::writeBoolean(bool v) { writeByte(uint8_t(v ? ValueType::True : ValueType::False)); }

void Writer::writeString(const QString& v)
{
    const QByteArray u = v.toUtf8();
    // A text has at least as many UTF-8 bytes as UTF-16 units, so this one test keeps both the
    // byte count and the unit count below within the 32-bit length field.
    if (u.size() > INT32_MAX / 2)
        throw EWriteError(QStringLiteral("Text too long for the stream"));
    // Takes UTF-8 when it is shorter than two bytes per UTF-16 unit. One accented letter plus one
    // ASCII letter is 3 bytes against 4 and goes out as UTF-8; the accented letter alone is 2
    // against 2 and goes out wide. An empty text, 0 against 0, also takes the wide form, with
    // length 0.
    if (u.size() < 2 * v.size()) {
        // The single-byte forms are read back through the Windows ANSI code page, which agrees
        // with UTF-8 in the ASCII range alone. Other text has to carry the UTF8String type.
        const bool ascii = std::all_of(u.begin(), u.end(), [](char c) { return uint8_t(c) < 0x80; });
        if (!ascii) {
            writeByte(uint8_t(ValueType::UTF8String));
            writeLE<int32_t>(int32_t(u.size()));
        } else if (u.size() <= 255) {
            writeByte(uint8_t(ValueType::String));
            writeByte(uint8_t(u.size()));
        } else {
            writeByte(uint8_t(ValueType::LString));
            writeLE<int32_t>(int32_t(u.size()));
        }
        m_out.append(u);
    } else {
        writeByte(uint8_t(ValueType::WString));
        writeLE<int32_t>(int32_t(v.size()));
        for (QChar c : v)
            writeLE<uint16_t>(c.unicode());
    }
}

void Writer::writeIdent(const QString& v)
{
    writeByte(uint8_t(ValueType::Ident));
    writeShortString(v);
}

void Writer::writeFloat(double v, FloatKind kind)
{
    switch (kind) {
    case FloatKind::Extended: {
        uint8_t b[10];
        DoubleToExtended(v, b);
        writeByte(uint8_t(ValueType::Extended));
        writeRaw(b, 10);
        return;
    }
    case FloatKind::Double:
    case FloatKind::Date: {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        // A date has the bits of a double and differs in the type byte alone, so readFloat handles
        // both in one case.
        writeByte(uint8_t(kind == FloatKind::Date ? ValueType::Date : ValueType::Double));
        writeLE<uint64_t>(bits);
        return;
    }
    case FloatKind::Single: {
        // Narrowing to float rounds to 24 significant bits, so the value read back may differ from
        // the one given.
        const float f = float(v);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        writeByte(uint8_t(ValueType::Single));
        writeLE<uint32_t>(bits);
        return;
    }
    case FloatKind::Currency: {
        // Currency is an integer count of ten-thousandths: 12.34 is stored as 123400.
        const double scaled = std::nearbyint(v * 10000.0);
        // The limit lies just under 2^63 (about 9.223e18), so the cast to int64_t cannot overflow.
        // The negated comparison also catches a NaN, for which a plain >= test would be false.
        if (!(std::fabs(scaled) < 9.2e18))
            throw EWriteError(QStringLiteral("Currency value out of range"));
        writeByte(uint8_t(ValueType::Currency));
        writeLE<int64_t>(int64_t(scaled));
        return;
    }
    }
}

void Writer::writeBinary(const QByteArray& v)
{
    if (v.size() > INT32_MAX)
        throw EWriteError(QStringLiteral("Binary value too long for the stream"));
    writeByte(uint8_t(ValueType::Binary));
    writeLE<int32_t>(int32_t(v.size()));
    m_out.append(v);
}

void Writer::writeListBegin() { writeByte(uint8_t(ValueType::List)); }
void Writer::writeListEnd() { writeByte(0); }

void Writer::defineProperty(const QString& name, const std::function<void(Reader&)>&,
                            const std::function<void(Writer&)>& write, bool hasData)
{
    // Called back from the object's defineProperties. The read function is ignored here, just as
    // Reader's overload ignores the write function, so a single declaration serves both
    // directions.
    if (hasData && write) {
        writePropName(m_prefix + name);
        write(*this);
    }
}

void Writer::defineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>&,
                                  const std::function<QByteArray()>& write, bool hasData)
{
    if (hasData && write) {
        writePropName(m_prefix + name);
        writeBinary(write());
    }
}

// ---- Reader --------------------------------------------------------------------

Reader::Reader(const QByteArray& data, qsizetype start) : m_data(data), m_pos(start) {}

Reader::ErrorHandler Reader::setOnError(ErrorHandler handler)
{
    // Returns the handler that was installed before, so a readState override can put it back after
    // the inherited call.
    std::swap(handler, m_onError);
    return handler;
}

void Reader::streamError(const QString& what) const
{
    // For a record whose structure cannot be followed any further. This is a plain EReadError,
    // which recoverProperty passes on without asking the error handler.
    throw EReadError(QStringLiteral("Stream read error at offset %1: %2").arg(m_pos).arg(what));
}

// For a value that is wrong while the record around it can still be followed. The exception type
// is what lets recoverProperty offer the error to the handler and skip the value.
void Reader::propertyError(const QString& message) const { throw EPropertyReadError(message); }

template <typename V> V Reader::readLE()
{
    // The bytes are checked for before they are indexed. They are put together in the unsigned
    // type and converted at the end, so FE FF read as 16 bits gives -2.
    need(qsizetype(sizeof(V)));
    using U = std::make_unsigned_t<V>;
    U u = 0;
    for (size_t i = 0; i < sizeof(V); ++i)
        u |= U(uint8_t(m_data[m_pos + qsizetype(i)])) << (8 * i);
    m_pos += qsizetype(sizeof(V));
    return V(u);
}

QString Reader::readShortString()
{
    const uint8_t n = readByte();
    need(n);
    const QString s = QString::fromUtf8(m_data.constData() + m_pos, n);
    m_pos += n;
    return s;
}

void Reader::readSignature()
{
    if (m_data.size() - m_pos < 4 || std::memcmp(m_data.constData() + m_pos, Signature, 4) != 0)
        throw EReadError(QStringLiteral("Invalid stream format"));
    m_pos += 4;
}

void Reader::readPrefix(int& flags)
{
    flags = 0;
    // The prefix byte is optional and recognised by its high four bits; without it the position
    // stays where it was and flags is 0. The writer above puts out no prefix, so its entries read
    // as new components.
    need(1);
    const auto b = uint8_t(m_data[m_pos]);
    if ((b & 0xF0) != 0xF0)
        return;
    ++m_pos;
    flags = b & 0x0F;
    // A stored child position is read to get past it and then dropped: children end up in the
    // order in which they are read.
    if (flags & 2) // child position
        readInteger();
}

void Reader::forget(Component* c)
{
    // The entry is blanked, not erased, because finish may be walking the list by index while a
    // loaded hook frees a component; erasing would make it pass over the next one. Pending
    // references of the component go too, since setting them would write to a freed object.
    std::replace(m_loaded.begin(), m_loaded.end(), c, static_cast<Component*>(nullptr));
    std::erase_if(m_fixups, [c](const Fixup& f) { return f.obj == c; });
}

void Reader::readRoot(Component* root, bool create, std::unique_ptr<Component>& created)
{
    readSignature();
    int flags;
    readPrefix(flags);
    const QString className = readShortString();
    const QString name = readShortString();
    // The new root belongs to the caller's unique_ptr from the moment it exists, so it is freed if
    // reading fails. A root passed in stays with the caller, possibly partly filled after an
    // error; its stored class name is not compared with the object.
    if (create) {
        const ClassInfo* c = FindClass(className);
        if (!c || !c->canCreate())
            throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
        created.reset(c->create(nullptr));
        root = created.get();
    }
    m_root = root;
    m_loaded.clear();
    m_fixups.clear();
    m_depth = 0;
    root->setName(name);
    // The root enters m_loaded first and each created child follows before its own children are
    // read, so the loaded hooks run from parent to child.
    root->setLoading(true);
    root->m_reader = this;
    m_loaded.push_back(root);
    try {
        root->readState(*this);
        // References wait until the whole tree is read because they may name a component that
        // comes later in the record. The root is tested by itself, as findComponent searches the
        // components it owns.
        for (const Fixup& f : m_fixups) {
            Component* target = nullptr;
            if (m_root->name().compare(f.name, Qt::CaseInsensitive) == 0 && !f.name.isEmpty())
                target = m_root;
            else
                target = m_root->findComponent(f.name);
            // A name the record does not hold leaves the reference as it is.
            if (target) {
                try {
                    f.prop->setReference(*f.obj, target);
                } catch (const EFilerError&) {
                    // Stream errors pass unchanged; another exception from the setter becomes a
                    // read error that names the property. The error handler has no say at this
                    // stage.
                    throw;
                } catch (const Exception& e) {
                    throw EReadError(QStringLiteral("Error reading %1: %2").arg(f.prop->name, e.Message()));
                }
            }
        }
        m_fixups.clear();
    } catch (...) {
        // Clears the loading flags and the back pointers without running hooks. This happens
        // before the exception leaves, so it precedes the destruction of a newly created root.
        finish(false);
        throw;
    }
    finish(true);
}

void Reader::finish(bool ok)
{
    // The flags of all components go down before the first hook runs, so a hook that looks at
    // another component of the record finds it no longer loading.
    for (Component* c : m_loaded)
        if (c)
            c->setLoading(false);
    std::exception_ptr error;
    if (ok) {
        // A hook may free components read after it; forget() clears them.
        try {
            // Walks by index and fetches the entry afresh at each turn, because forget may blank
            // entries while a hook runs.
            for (size_t i = 0; i < m_loaded.size(); ++i)
                if (Component* c = m_loaded[i])
                    c->loaded();
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The back pointers are cleared before a hook's exception goes on, so the list is let go on
    // both ways out. An exception in one hook keeps the remaining hooks from running.
    release();
    if (error)
        std::rethrow_exception(error);
}

void Reader::release()
{
    // Cuts the link from the components back to this reader, which they may outlive. Running it
    // again, as the destructor does after a finished read, finds an empty list and does nothing.
    for (Component* c : m_loaded)
        if (c)
            c->m_reader = nullptr;
    m_loaded.clear();
    m_fixups.clear();
}

Reader::~Reader() { release(); }

void Reader::readRootComponent(Component& root)
{
    std::unique_ptr<Component> none;
    readRoot(&root, false, none);
}

std::unique_ptr<Component> Reader::readNewRootComponent()
{
    std::unique_ptr<Component> created;
    readRoot(nullptr, true, created);
    return created;
}

void Reader::readData(Component& c)
{
    {
        // A defined property's reader may read an instance of its own: the
        // trail in use stays this instance's.
        struct Restore {
            Reader& r;
            Trail* trail;
            size_t step;
            // Runs on an exception too. A trail left marked busy would be refused by trailFor, and
            // later instances of the class would be read without it.
            ~Restore()
            {
                if (r.m_trail)
                    r.m_trail->busy = false;
                r.m_trail = trail;
                r.m_step = step;
            }
        } restore{*this, m_trail, m_step};
        m_trail = StreamReadShortcuts() && StreamReadTrails() ? trailFor(c.classInfo()) : nullptr;
        m_step = 0;
        while (!endOfList()) {
            if (m_trail) {
                // Takes as many expected properties as it can in one run. The end has to be tested
                // again afterwards, as the run may have taken the last property and readProperty
                // would read the closing zero as an empty name.
                readExpected(c);
                if (endOfList())
                    break;
            }
            readProperty(c);
        }
        // What the trail holds beyond this instance's properties it did not store.
        if (m_trail && m_step < m_trail->steps.size())
            m_trail->steps.resize(m_step);
    }
    // The trail has been given back at this point, so a child of the same class can use it for its
    // own properties.
    readListEnd();
    // Counts the open entries, here and in skipComponentEntry. The nesting comes from the record,
    // and without the limit it would decide how deep the recursion goes.
    if (++m_depth > StreamMaxDepth)
        streamError(QStringLiteral("components nested too deeply"));
    while (!endOfList())
        readComponentEntry(&c);
    readListEnd();
    --m_depth;
}

void Reader::readComponentEntry(Component* parent)
{
    int flags;
    readPrefix(flags);
    // The class name is looked up as it lies in the record; its text is made
    // only for a message.
    const uint8_t classLength = readByte();
    need(classLength);
    const char* classRaw = m_data.constData() + m_pos;
    m_pos += classLength;
    const QString name = readShortString();
    Component* c = nullptr;
    bool created = false;
    if (flags & 1) {
        // Inherited: the component exists already in the root.
        c = m_root->findComponent(name);
        if (!c)
            throw EReadError(QStringLiteral("Ancestor for '%1' not found").arg(name));
    } else {
        // The raw bytes can serve as a Latin-1 view if they are ASCII, where Latin-1 and UTF-8
        // agree. Other names have to be decoded first.
        const bool plain = StreamReadShortcuts() && IsAscii(classRaw, classLength);
        const ClassInfo* info = plain ? FindClass(QLatin1StringView(classRaw, classLength))
                                      : FindClass(QString::fromUtf8(classRaw, classLength));
        if (!info || !info->canCreate()) {
            const QString message =
                QStringLiteral("Class %1 not found").arg(QString::fromUtf8(classRaw, classLength));
            if (m_onError && m_onError(message)) {
                // The header has been read above, so the skip starts at the properties. The
                // children of the unknown component are dropped along with it.
                skipComponentEntry(true);
                return;
            }
            throw EClassNotFound(message);
        }
        c = info->create(m_root);
        created = true;
    }
    try {
        if (created) {
            // The loading flag is raised before setName, so an override of setName, like the
            // property setters after it, already sees isLoading() true.
            c->setLoading(true);
            c->m_reader = this;
            m_loaded.push_back(c);
            c->setName(name);
        }
        // The parent is set before the state is read, so property setters can rely on
        // parentComponent().
        c->setParentComponent(parent);
        c->readState(*this);
    } catch (...) {
        // A component created here is freed if its entry fails; an inherited one existed before
        // and stays.
        if (created)
            delete c;
        throw;
    }
}

void Reader::skipComponentEntry(bool headerRead)
{
    if (++m_depth > StreamMaxDepth)
        streamError(QStringLiteral("components nested too deeply"));
    // Nested entries come with their header unread: prefix, class name and component name are
    // passed over without looking up the class.
    if (!headerRead) {
        int flags;
        readPrefix(flags);
        readShortString();
        readShortString();
    }
    while (!endOfList()) {
        readShortString();
        skipValue();
    }
    readListEnd();
    while (!endOfList())
        skipComponentEntry(false);
    readListEnd();
    --m_depth;
}

Reader::Hint& Reader::hintFor(const ClassInfo& c)
{
    for (Hint& h : m_hints)
        if (h.cls == &c)
            return h;
    // The oldest slot is taken in turn. The returned reference is good until a later call reuses
    // the slot, so callers use it at once.
    Hint& h = m_hints[m_hintSlot++ % std::size(m_hints)];
    h = {&c, 0, 0};
    return h;
}

const PropInfo* Reader::guess(const ClassInfo& c, QLatin1StringView name)
{
    Hint& h = hintFor(c);
    if (const PropInfo* p = c.predictProperty(name, h.next))
        return p;
    // The second chance is the property where the last full look-up landed, often the first one
    // stored by an instance, and so the likely start of the next. If both positions are the same,
    // the test above has already answered.
    if (h.start == h.next)
        return nullptr;
    size_t at = h.start;
    const PropInfo* p = c.predictProperty(name, at);
    if (p)
        h.next = at;
    return p;
}

Reader::Trail* Reader::trailFor(const ClassInfo& c)
{
    Trail* found = nullptr;
    for (Trail& t : m_trails)
        if (t.cls == &c) {
            found = &t;
            break;
        }
    // Goes round the slots once at most and takes the first one not in use. A busy trail belongs
    // to an instance still being read further up the call stack, which must keep its steps.
    for (size_t i = 0; !found && i < std::size(m_trails); ++i) {
        Trail& t = m_trails[m_trailSlot++ % std::size(m_trails)];
        if (!t.busy) {
            t.cls = &c;
            t.steps.clear();
            found = &t;
        }
    }
    // A busy trail of the same class means that an instance is being read inside another of its
    // class. The inner one gets no trail and is read by the look-ups.
    if (!found || found->busy)
        return nullptr;
    found->busy = true;
    return found;
}

Persistent* Reader::stepTarget(const Step& s, Persistent& instance)
{
    // A step without an object property belongs to the instance itself. Otherwise the sub-object
    // is fetched anew, as each instance has its own.
    if (!s.object)
        return &instance;
    Persistent* target = nullptr;
    try {
        target = s.object->getObject(instance);
    } catch (...) {
        return nullptr; // the general path meets the same failure and reports it
    }
    // The step's property comes from the table of the class recorded with it. If this instance
    // holds a sub-object of another class, the step does not apply.
    return target && &target->classInfo() == s.objectClass ? target : nullptr;
}

const PropInfo* Reader::followTrail(Persistent& instance, const char* name, qsizetype length, Persistent*& owner)
{
    std::vector<Step>& steps = m_trail->steps;
    // A property or two at their default are left out.
    const size_t end = std::min(steps.size(), m_step + 3);
    // Looks at the expected step and the two after it. With the steps Left, Top, Width, Height and
    // m_step = 1, the name Height is found at k = 3; Top and Width are erased, the trail becomes
    // Left, Height and m_step becomes 2.
    for (size_t k = m_step; k < end; ++k) {
        const Step& s = steps[k];
        if (s.length != length || !sameBytes(s.name, name, length))
            continue;
        // Property and target are copied out of the step before the erase below, which moves the
        // elements that s refers to.
        const PropInfo* prop = s.prop;
        Persistent* target = stepTarget(s, instance);
        if (!target)
            return nullptr;
        // The trail follows the latest instance: the steps it left out go.
        steps.erase(steps.begin() + qsizetype(m_step), steps.begin() + qsizetype(k));
        ++m_step;
        owner = target;
        return prop;
    }
    return nullptr;
}

void Reader::recordStep(const char* name, qsizetype length, const PropInfo* prop, const PropInfo* object,
                        const ClassInfo* objectClass)
{
    std::vector<Step>& steps = m_trail->steps;
    if (m_step >= MaxTrailSteps)
        return;
    // Inserted at the current place, so the steps behind it stay expected: with Left, Height and
    // m_step = 1, recording Top gives Left, Top, Height and m_step = 2. The name is kept as a
    // pointer into the record's bytes, not as a copy.
    steps.insert(steps.begin() + qsizetype(m_step), Step{name, length, prop, object, objectClass});
    ++m_step;
}

const PropInfo* Reader::lookUp(const ClassInfo& c, QLatin1StringView name, bool guessed)
{
    if (!StreamReadShortcuts())
        return c.findProperty(name);
    // guessed tells that the caller has tried guess for this name without success, so it is not
    // tried twice.
    if (!guessed)
        if (const PropInfo* p = guess(c, name))
            return p;
    const PropInfo* p = c.findProperty(name);
    if (p) {
        // A full search found the place: start remembers this property and next the position after
        // it, which guess tries on the following names.
        Hint& h = hintFor(c);
        h.start = size_t(p - c.properties().data());
        h.next = c.hintAfter(p);
    }
    return p;
}

void Reader::readProperty(Persistent& instance)
{
    const uint8_t length = readByte();
    need(length);
    const char* raw = m_data.constData() + m_pos;
    m_pos += length;
    // recoverProperty goes back to this position to skip the value, however much of it had been
    // read when the error came up.
    const qsizetype valueStart = m_pos;
    const QLatin1StringView rawName(raw, length);
    const PropInfo* direct = nullptr;
    Persistent* owner = &instance;
    // m_trail is set only with the shortcuts on. The step expected, a
    // property of the instance itself, is tested here.
    if (m_trail && m_step < m_trail->steps.size()) {
        // A step into a sub-object is left to followTrail, which has to fetch that object and
        // check its class.
        const Step& s = m_trail->steps[m_step];
        if (s.length == length && !s.object && length > 0 && sameBytes(s.name, raw, length)) {
            direct = s.prop;
            ++m_step;
        }
    }
    const bool shortcuts = direct || StreamReadShortcuts();
    if (!direct && m_trail && length > 0)
        direct = followTrail(instance, raw, length, owner);
    // Records list a class's properties in declaration order: the one
    // expected next, spelled as declared, needs no further test.
    if (!direct && shortcuts && length > 0 && (direct = guess(instance.classInfo(), rawName)) && m_trail)
        recordStep(raw, length, direct, nullptr, nullptr);
    if (!direct) {
        // A plain ASCII name (nearly all of them) is looked up as it lies in
        // the record; its text is made only for a path or a message. So is a
        // sub-object's property ("Font.Name"): both parts ASCII, one dot.
        const bool ascii = length > 0 && IsAscii(raw, length);
        qsizetype dot = -1;
        if (ascii) {
            if (const void* d = std::memchr(raw, '.', length)) {
                dot = static_cast<const char*>(d) - raw;
                // With dot = length neither branch below applies, as the one wants dot < 0 and the
                // other dot < length - 1. A path such as "A.B.C" so reaches the general path.
                if (std::memchr(raw + dot + 1, '.', size_t(length - dot - 1)))
                    dot = length; // a second dot: not the short form
            }
        }
        if (ascii && dot < 0) {
            // Passing shortcuts as the last argument says that the guess was already made above
            // whenever shortcuts are on.
            direct = lookUp(instance.classInfo(), rawName, shortcuts);
            if (direct && m_trail)
                recordStep(raw, length, direct, nullptr, nullptr);
        } else if (shortcuts && ascii && dot > 0 && dot < length - 1) {
            // Takes a path such as "Font.Name" apart in place: Font is looked up in the instance's
            // class and Name in the class of the object it returns, which becomes the owner of the
            // property.
            const PropInfo* p = lookUp(instance.classInfo(), QLatin1StringView(raw, dot));
            Persistent* sub = nullptr;
            if (p && p->kind == PropKind::Object && p->getObject) {
                try {
                    sub = p->getObject(instance);
                } catch (...) {
                    // The general path meets the same failure and reports it.
                }
            }
            // Anything else (lists, pictures, defined properties, errors) takes
            // the general path below.
            if (sub) {
                const ClassInfo& subClass = sub->classInfo();
                direct = lookUp(subClass, QLatin1StringView(raw + dot + 1, length - dot - 1));
                owner = sub;
                if (direct && m_trail)
                    recordStep(raw, length, direct, p, &subClass);
            }
        }
    }
    QString path = direct ? QString() : QString::fromUtf8(raw, length);
    try {
        if (direct) {
            readPropValue(*owner, *direct);
            return;
        }
        if (path.isEmpty())
            propertyError(QStringLiteral("Error reading %1: empty property name").arg(instance.className()));
        const auto unknown = [&](const QString& part) {
            propertyError(QStringLiteral("Error reading %1.%2: Property %3 does not exist")
                              .arg(instance.className(), path, part));
        };
        if (!path.contains(QLatin1Char('.'))) {
            // Most properties are plain names: no path to split.
            if (const PropInfo* p = instance.classInfo().findProperty(path)) {
                readPropValue(instance, *p);
                return;
            }
            // The name is left in m_definedName and the object declares its defined properties;
            // the declaration whose name matches reads the value and sets m_definedHandled. If
            // none does, the property is unknown.
            m_definedName = path;
            m_definedHandled = false;
            instance.defineProperties(*this);
            m_definedName.clear();
            if (!m_definedHandled)
                unknown(path);
            return;
        }
        // Walks the path from object to object. For "Font.Name" the first part is of kind Object
        // and moves obj to the font, and the last part is read there. "Lines.Strings" stops at
        // Lines, a Strings property, and reads the list.
        const QStringList parts = path.split(QLatin1Char('.'));
        Persistent* obj = &instance;
        for (int i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            const PropInfo* p = obj->classInfo().findProperty(parts.at(i));
            if (!p) {
                // What remains of the path is offered to the object reached so far, which matches
                // the way the writer puts m_prefix before a defined name: "Font.Extra" asks the
                // font for "Extra".
                m_definedName = parts.mid(i).join(QLatin1Char('.'));
                m_definedHandled = false;
                obj->defineProperties(*this);
                m_definedName.clear();
                if (m_definedHandled)
                    return;
                unknown(parts.at(i));
            }
            if (last) {
                readPropValue(*obj, *p);
                return;
            }
            const bool leaf = i + 1 == parts.size() - 1;
            if (p->kind == PropKind::Object) {
                obj = p->getObject(*obj);
                if (!obj)
                    unknown(parts.at(i));
                continue;
            }
            if (leaf && p->kind == PropKind::Strings
                && parts.at(i + 1).compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0) {
                readListBegin();
                QStringList list;
                while (!endOfList())
                    list << readString();
                readListEnd();
                if (!p->setStrings)
                    propertyError(QStringLiteral("Error reading %1.%2: Property is read-only").arg(instance.className(), path));
                p->setStrings(*obj, list);
                return;
            }
            if (leaf && p->kind == PropKind::Binary
                && parts.at(i + 1).compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0) {
                const QByteArray data = readBinary();
                if (!p->setBinary)
                    propertyError(QStringLiteral("Error reading %1.%2: Property is read-only").arg(instance.className(), path));
                p->setBinary(*obj, data);
                return;
            }
            unknown(parts.at(i + 1));
        }
    } catch (...) {
        recoverProperty(instance, raw, length, valueStart);
    }
}

void Reader::recoverProperty(Persistent& instance, const char* raw, qsizetype length, qsizetype valueStart)
{
    // Has to be called from a catch block: the bare throw raises the current exception again so
    // that it can be sorted by type here for both callers. The property error comes first because
    // the general filer errors below pass through without asking the handler.
    try {
        throw;
    } catch (const EPropertyReadError& e) {
        if (m_onError && m_onError(e.Message())) {
            // Returns to the start of the value and steps over the whole of it, so that reading
            // goes on at the next property whether the error came before, during or after reading
            // the value.
            m_pos = valueStart;
            skipValue();
            return;
        }
        throw;
    } catch (const EFilerError&) {
        throw;
    } catch (const Exception& e) {
        // A setter that refuses the value read: a read error like any other.
        const QString message = QStringLiteral("Error reading %1.%2: %3")
                                    .arg(instance.className(), QString::fromUtf8(raw, length), e.Message());
        if (m_onError && m_onError(message)) {
            m_pos = valueStart;
            skipValue();
            return;
        }
        throw EReadError(message);
    }
}

void Reader::readExpected(Persistent& instance)
{
    // The trail's next steps, each a property of the instance or of its
    // sub-object spelled as before, with a value in one of the forms nearly
    // every property takes: set here straight away, as many in a row as
    // there are. Anything else (another form, a value out of range, a
    // property without setter, bytes missing) ends the run; readProperty
    // reads it or says what is wrong.
    std::vector<Step>& steps = m_trail->steps;
    for (;;) {
        if (m_step >= steps.size())
            return;
        Step& s = steps[m_step];
        // A property takes a length byte, at least one name byte and a type byte, hence the
        // minimum of 3. The closing zero of the list does not equal a step's length and ends the
        // run here.
        const qsizetype left = m_data.size() - m_pos;
        const char* at = m_data.constData() + m_pos;
        if (left < 3 || uint8_t(at[0]) != s.length || s.length == 0 || left - 2 < s.length
            || !sameBytes(s.name, at + 1, s.length))
            return;
        Persistent* owner = stepTarget(s, instance);
        if (!owner)
            return;
        const PropInfo& p = *s.prop;
        // For the name Left with a one-byte integer the value starts 1 + 4 = 5 bytes on; size is 2
        // (type and number), so the property takes 7 bytes in all. Nothing is consumed until the
        // value has passed its checks, so readProperty can start over from the name.
        const qsizetype valueStart = m_pos + 1 + s.length;
        const char* v = at + 1 + s.length;
        const qsizetype room = left - 1 - s.length; // at least 1
        const auto type = ValueType(uint8_t(v[0]));
        int64_t ord = 0;
        qsizetype size = 0;
        switch (p.kind) {
        case PropKind::Integer:
        case PropKind::Int64:
            if (type == ValueType::Int8 && room >= 2) {
                ord = int8_t(v[1]);
                size = 2;
            } else if (type == ValueType::Int16 && room >= 3) {
                ord = int16_t(uint16_t(uint8_t(v[1]) | (uint8_t(v[2]) << 8)));
                size = 3;
            } else if (type == ValueType::Int32 && room >= 5) {
                ord = int32_t(uint32_t(uint8_t(v[1])) | (uint32_t(uint8_t(v[2])) << 8) | (uint32_t(uint8_t(v[3])) << 16)
                              | (uint32_t(uint8_t(v[4])) << 24));
                size = 5;
            } else {
                return;
            }
            break;
        case PropKind::Boolean:
            if (type != ValueType::False && type != ValueType::True)
                return;
            ord = type == ValueType::True;
            size = 1;
            break;
        case PropKind::Enumeration: {
            // Instances mostly store the same identifier: the step keeps the
            // last one with its value.
            if (type != ValueType::Ident || room < 2)
                return;
            const qsizetype n = uint8_t(v[1]);
            if (room - 2 < n)
                return;
            const char* text = v + 2;
            // The cached value holds if the identifier has the same bytes as the last one. Another
            // spelling or value goes through valueOfName and replaces the cache, with ident
            // pointing into the record.
            if (s.identLength != n || !s.ident || !sameBytes(s.ident, text, n)) {
                int64_t value = 0;
                if (!IsAscii(text, n) || !p.valueOfName(QLatin1StringView(text, n), value))
                    return;
                s.identValue = value;
                s.ident = text;
                s.identLength = n;
            }
            ord = s.identValue;
            size = 2 + n;
            break;
        }
        case PropKind::String: {
            if (type != ValueType::String || room < 2 || !p.setString)
                return;
            const qsizetype n = uint8_t(v[1]);
            if (room - 2 < n)
                return;
            // Step and position move on before the setter runs. If it throws and the handler
            // accepts the error, recoverProperty leaves the position behind the value and the run
            // continues with the next step.
            ++m_step;
            m_pos = valueStart + 2 + n;
            try {
                p.setString(*owner, sharedWindows1252(v + 2, n));
            } catch (...) {
                recoverProperty(instance, at + 1, s.length, valueStart);
            }
            continue;
        }
        default: return;
        }
        // A value out of range is not reported here: with the position unchanged, readProperty
        // reads it again and raises the error with its message.
        if (!p.setOrd || ord < p.minValue || ord > p.maxValue)
            return;
        ++m_step;
        m_pos = valueStart + size;
        try {
            p.setOrd(*owner, ord);
        } catch (...) {
            recoverProperty(instance, at + 1, s.length, valueStart);
        }
        continue;
    }
}

void Reader::readPropValue(Persistent& obj, const PropInfo& p)
{
    const auto invalid = [&]() {
        propertyError(QStringLiteral("Error reading %1.%2: Invalid property value").arg(obj.className(), p.name));
    };
    // Object properties are let through, since they are filled through their parts; a value stored
    // directly for one ends in the invalid case at the bottom.
    if (p.kind != PropKind::Object && !p.writable())
        propertyError(QStringLiteral("Error reading %1.%2: Property is read-only").arg(obj.className(), p.name));
    const auto setOrd = [&](int64_t v) {
        if (v < p.minValue || v > p.maxValue)
            invalid();
        p.setOrd(obj, v);
    };
    const ValueType t = nextValue();
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64: {
        if (t == ValueType::Ident) {
            int64_t v;
            // identValue runs first because it also sets v; a property without identifiers does
            // not take a name even if one was found.
            if (!identValue(p, v) || p.identifiers.empty())
                invalid();
            setOrd(v);
        } else if (t == ValueType::Int8 || t == ValueType::Int16 || t == ValueType::Int32
                   || (t == ValueType::Int64 && p.kind == PropKind::Int64)) {
            // The type is known: read the value here (most properties are integers).
            ++m_pos;
            switch (t) {
            case ValueType::Int8: setOrd(readLE<int8_t>()); break;
            case ValueType::Int16: setOrd(readLE<int16_t>()); break;
            case ValueType::Int32: setOrd(readLE<int32_t>()); break;
            default: setOrd(readLE<int64_t>()); break;
            }
        } else {
            invalid();
        }
        return;
    }
    case PropKind::Char: {
        if (t != ValueType::String && t != ValueType::LString && t != ValueType::WString && t != ValueType::UTF8String)
            invalid();
        const QString s = readString();
        // A character is one UTF-16 unit, so a character outside the basic plane, which takes two,
        // is refused. An empty text stands for code 0.
        if (s.size() > 1)
            invalid();
        setOrd(s.isEmpty() ? 0 : s.at(0).unicode());
        return;
    }
    case PropKind::Enumeration: {
        if (t != ValueType::Ident)
            invalid();
        int64_t v;
        if (!identValue(p, v))
            invalid();
        setOrd(v);
        return;
    }
    case PropKind::Boolean: {
        if (t == ValueType::False || t == ValueType::True) {
            setOrd(readBoolean() ? 1 : 0);
        } else if (t == ValueType::Ident) {
            const QString id = readIdent();
            if (id.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                setOrd(1);
            else if (id.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                setOrd(0);
            else
                invalid();
        } else {
            invalid();
        }
        return;
    }
    case PropKind::Set: {
        if (t != ValueType::Set)
            invalid();
        readValueType();
        uint64_t mask = 0;
        for (;;) {
            const QString member = readShortString();
            if (member.isEmpty())
                break;
            // The position of the name in the declared list is the bit: for the names A, B, C the
            // stored members A and C give 1 | 4 = 5. A member listed twice changes nothing, and an
            // unknown one makes the whole value invalid.
            int bit = -1;
            for (int i = 0; i < p.names.size() && i < 64; ++i)
                if (p.names.at(i).compare(member, Qt::CaseInsensitive) == 0)
                    bit = i;
            if (bit < 0)
                invalid();
            mask |= uint64_t(1) << bit;
        }
        setOrd(int64_t(mask));
        return;
    }
    case PropKind::Float:
        // Integer forms are accepted as well, and readFloat converts them.
        switch (t) {
        case ValueType::Extended: case ValueType::Double: case ValueType::Single: case ValueType::Currency:
        case ValueType::Date: case ValueType::Int8: case ValueType::Int16: case ValueType::Int32:
        case ValueType::Int64:
            p.setFloat(obj, readFloat());
            return;
        default: invalid();
        }
        return;
    case PropKind::String:
        if (t != ValueType::String && t != ValueType::LString && t != ValueType::WString && t != ValueType::UTF8String)
            invalid();
        p.setString(obj, readString());
        return;
    case PropKind::Reference:
        if (t == ValueType::Nil) {
            readValueType();
            p.setReference(obj, nullptr);
        } else if (t == ValueType::Ident) {
            // Keeps the name for readRoot, which sets the reference once the tree is complete; nil
            // needs no look-up and is set at once.
            m_fixups.push_back({&obj, &p, readIdent()});
        } else {
            invalid();
        }
        return;
    case PropKind::Strings:
    case PropKind::Binary:
    case PropKind::Object:
        // Lists and binary data are read under their ".Strings" and ".Data" names in readProperty,
        // so a value stored under the bare name is invalid.
        invalid();
    }
}

bool Reader::identValue(const PropInfo& p, int64_t& value)
{
    // An ASCII identifier is compared as it lies in the record.
    if (nextValue() == ValueType::Ident && StreamReadShortcuts()) {
        // Two bytes are needed for the type and the length. If the text itself is cut short or not
        // ASCII, the position has not moved and readIdent below takes over from the type byte.
        need(2);
        const qsizetype n = uint8_t(m_data[m_pos + 1]);
        const char* text = m_data.constData() + m_pos + 2;
        if (n <= m_data.size() - m_pos - 2 && IsAscii(text, n)) {
            // Moves past the identifier before the look-up, so it is consumed even when the name
            // is unknown and false is returned.
            m_pos += 2 + n;
            return p.valueOfName(QLatin1StringView(text, n), value);
        }
    }
    return p.valueOfName(readIdent(), value);
}

ValueType Reader::readValueType() { return ValueType(readByte()); }

int64_t Reader::readInteger()
{
    // The 64-bit form is refused here; readInt64 accepts it and hands the shorter ones to this
    // method.
    switch (readValueType()) {
    case ValueType::Int8: return readLE<int8_t>();
    case ValueType::Int16: return readLE<int16_t>();
    case ValueType::Int32: return readLE<int32_t>();
    default: propertyError(QStringLiteral("Invalid property value: integer expected"));
    }
}

int64_t Reader::readInt64()
{
    if (nextValue() == ValueType::Int64) {
        readValueType();
        return readLE<int64_t>();
    }
    return readInteger();
}

bool Reader::readBoolean()
{
    switch (readValueType()) {
    case ValueType::False: return false;
    case ValueType::True: return true;
    default: propertyError(QStringLiteral("Invalid property value: Boolean expected"));
    }
}

QString Reader::readRawString(ValueType t)
{
    switch (t) {
    case ValueType::String: {
        const uint8_t n = readByte();
        need(n);
        const QString s = sharedWindows1252(m_data.constData() + m_pos, n);
        m_pos += n;
        return s;
    }
    case ValueType::LString:
    case ValueType::UTF8String: {
        const int32_t n = readLE<int32_t>();
        need(n);
        const QString s = t == ValueType::UTF8String ? QString::fromUtf8(m_data.constData() + m_pos, n)
                                                     : decodeWindows1252(m_data.constData() + m_pos, n);
        m_pos += n;
        return s;
    }
    case ValueType::WString: {
        const int32_t n = readLE<int32_t>();
        if (n < 0)
            streamError(QStringLiteral("negative length"));
        // Widened before doubling, because n * 2 in 32 bits would overflow from 2^30 units on.
        need(qsizetype(n) * 2);
        QString s;
        s.resize(n);
        for (int32_t i = 0; i < n; ++i)
            s[i] = QChar(char16_t(uint8_t(m_data[m_pos + 2 * i]) | (uint8_t(m_data[m_pos + 2 * i + 1]) << 8)));
        m_pos += qsizetype(n) * 2;
        return s;
    }
    default: propertyError(QStringLiteral("Invalid property value: text expected"));
    }
}

QString Reader::readString() { return readRawString(readValueType()); }

QString Reader::readIdent()
{
    // The constants have type bytes of their own and carry no text, so their names are supplied
    // here.
    switch (readValueType()) {
    case ValueType::Ident: return readShortString();
    case ValueType::False: return QStringLiteral("False");
    case ValueType::True: return QStringLiteral("True");
    case ValueType::Nil: return QStringLiteral("nil");
    case ValueType::Null: return QStringLiteral("Null");
    default: propertyError(QStringLiteral("Invalid property value: identifier expected"));
    }
}

double Reader::readFloat()
{
    switch (nextValue()) {
    case ValueType::Extended: {
        readValueType();
        need(10);
        uint8_t b[10];
        std::memcpy(b, m_data.constData() + m_pos, 10);
        m_pos += 10;
        return ExtendedToDouble(b);
    }
    case ValueType::Double:
    case ValueType::Date: {
        readValueType();
        const uint64_t bits = readLE<uint64_t>();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case ValueType::Single: {
        readValueType();
        const uint32_t bits = readLE<uint32_t>();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    case ValueType::Currency:
        readValueType();
        // The inverse of writeFloat's scaling: 123400 gives 12.34.
        return double(readLE<int64_t>()) / 10000.0;
    default: return double(readInt64());
    }
}

QByteArray Reader::readBinary()
{
    if (readValueType() != ValueType::Binary)
        propertyError(QStringLiteral("Invalid property value: binary data expected"));
    const int32_t n = readLE<int32_t>();
    need(n);
    const QByteArray b = m_data.mid(m_pos, n);
    m_pos += n;
    return b;
}

void Reader::readListBegin()
{
    if (readValueType() != ValueType::List)
        propertyError(QStringLiteral("Invalid property value: list expected"));
}

void Reader::readListEnd()
{
    if (readByte() != 0)
        streamError(QStringLiteral("end of list expected"));
}

void Reader::skipValue() { skipValue(0); }

void Reader::skipValue(int depth)
{
    // Lists and collections recurse with depth + 1. The record decides how deep they nest, so the
    // limit keeps the recursion bounded.
    if (depth > StreamMaxDepth)
        streamError(QStringLiteral("values nested too deeply"));
    // The sizes used below have to match what the read methods consume for the same type;
    // otherwise skipping would leave the position inside a value.
    const auto skip = [this](qsizetype n) {
        need(n);
        m_pos += n;
    };
    const ValueType t = readValueType();
    switch (t) {
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil: return;
    case ValueType::List:
        while (!endOfList())
            skipValue(depth + 1);
        readListEnd();
        return;
    case ValueType::Int8: skip(1); return;
    case ValueType::Int16: skip(2); return;
    case ValueType::Int32:
    case ValueType::Single: skip(4); return;
    case ValueType::Extended: skip(10); return;
    case ValueType::Currency:
    case ValueType::Date:
    case ValueType::Int64:
    case ValueType::Double: skip(8); return;
    case ValueType::String:
    case ValueType::Ident: skip(readByte()); return;
    case ValueType::Binary:
    case ValueType::LString:
    case ValueType::UTF8String: skip(readLE<int32_t>()); return;
    case ValueType::WString: {
        const int32_t n = readLE<int32_t>();
        if (n < 0)
            streamError(QStringLiteral("negative length"));
        skip(qsizetype(n) * 2);
        return;
    }
    case ValueType::Set:
        for (uint8_t n = readByte(); n != 0; n = readByte())
            skip(n);
        return;
    case ValueType::Collection:
        // An item is an optional integer, then a list marker, name and value pairs, and a zero
        // byte; one more zero byte ends the collection.
        while (!endOfList()) {
            const ValueType n = nextValue();
            if (n == ValueType::Int8 || n == ValueType::Int16 || n == ValueType::Int32)
                skipValue(depth + 1);
            if (readValueType() != ValueType::List)
                streamError(QStringLiteral("collection item expected"));
            while (!endOfList()) {
                readShortString();
                skipValue(depth + 1);
            }
            readListEnd();
        }
        readListEnd();
        return;
    }
    // Reached for a type byte without a case above. Its length is not known, so the rest of the
    // record cannot be followed and this is a stream error.
    streamError(QStringLiteral("unknown value type %1").arg(int(t)));
}

void Reader::defineProperty(const QString& name, const std::function<void(Reader&)>& read,
                            const std::function<void(Writer&)>&, bool)
{
    // Called back from defineProperties while readProperty looks for m_definedName. The first
    // match, compared without case, wins; the name is cleared before the value is read, so that
    // further declarations, and those met while reading, do not match it.
    if (!m_definedHandled && read && !m_definedName.isEmpty()
        && m_definedName.compare(name, Qt::CaseInsensitive) == 0) {
        m_definedHandled = true;
        m_definedName.clear();
        read(*this);
    }
}

void Reader::defineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>& read,
                                  const std::function<QByteArray()>&, bool)
{
    if (!m_definedHandled && read && !m_definedName.isEmpty()
        && m_definedName.compare(name, Qt::CaseInsensitive) == 0) {
        m_definedHandled = true;
        m_definedName.clear();
        read(readBinary());
    }
}

// ---- entry points ----------------------------------------------------------------

QByteArray WriteComponent(const Component& root)
{
    QByteArray out;
    Writer w(out);
    w.writeSignature();
    w.writeComponent(root, root);
    return out;
}

void WriteComponent(QIODevice& out, const Component& root)
{
    // The record is built in memory first, so a failure while writing the components leaves the
    // device untouched.
    const QByteArray bytes = WriteComponent(root);
    if (out.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(out.errorString()));
}

QByteArray WriteComponentRes(const QString& resName, const Component& root)
{
    const QByteArray name = resName.toUpper().toLatin1();
    if (name.size() > 63 || name.contains('\0'))
        throw EWriteError(QStringLiteral("Resource name too long: %1").arg(resName));
    const QByteArray record = WriteComponent(root);
    QByteArray out;
    // The header around the name is 1 + 2 + 1 + 2 + 4 = 10 bytes: marker, resource type, the
    // name's closing zero, flags and the record's length.
    out.reserve(name.size() + 10 + record.size());
    out.append(char(0xFF));
    out.append(char(10)).append(char(0));
    out.append(name).append('\0');
    out.append(char(0x30)).append(char(0x10));
    const uint32_t n = uint32_t(record.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    out.append(record);
    return out;
}

bool ComponentResRecord(const QByteArray& data, qsizetype& start, qsizetype& length, QByteArray* resName)
{
    if (data.size() < 3 || uint8_t(data[0]) != 0xFF || uint8_t(data[1]) != 10 || uint8_t(data[2]) != 0)
        return false;
    // The name starts at offset 3 and runs to the first zero byte; six more bytes, flags and
    // length, have to follow. For the name ABC, end is 6, the flags lie at 7 and 8, the length at
    // 9 to 12 and the record starts at end + 7 = 13.
    const qsizetype end = data.indexOf('\0', 3);
    if (end < 0 || end - 3 > 63 || data.size() - end - 1 < 6)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + end + 3;
    const int32_t n = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    // Set before the length is checked, so start has a meaning for the caller only when the result
    // is true.
    start = end + 7;
    if (n < 0 || n > data.size() - start)
        return false;
    length = n;
    if (resName)
        *resName = data.mid(3, end - 3);
    return true;
}

qsizetype ReadComponent(const QByteArray& data, Component& root)
{
    Reader r(data);
    r.readRootComponent(root);
    return r.position();
}

namespace {
template <typename F> auto readFromDevice(QIODevice& in, F read)
{
    const qint64 start = in.pos();
    const QByteArray data = in.readAll();
    Reader r(data);
    auto result = read(r);
    // readAll has taken everything up to the end of the device, so the position is put back to
    // just behind the record for whoever reads next. A sequential device cannot seek, and what
    // followed the record has been consumed there.
    if (!in.isSequential())
        in.seek(start + r.position());
    return result;
}
} // namespace

void ReadComponent(QIODevice& in, Component& root)
{
    readFromDevice(in, [&](Reader& r) {
        r.readRootComponent(root);
        // A dummy result, because readFromDevice keeps what the function returns in a variable,
        // which void does not allow.
        return 0;
    });
}

std::unique_ptr<Component> ReadNewComponent(const QByteArray& data)
{
    Reader r(data);
    return r.readNewRootComponent();
}

std::unique_ptr<Component> ReadNewComponent(QIODevice& in)
{
    return readFromDevice(in, [](Reader& r) { return r.readNewRootComponent(); });
}

} // namespace plat
