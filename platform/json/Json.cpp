/*
 * Turns JSON text into a tree of JsonValue nodes and back, with RapidJSON as tokenizer and writer.
 * The parse functions all end in parseValue, which lets the reader's events drive Builder and
 * turns a failure into an EJsonError with its position. The toJson functions all end in serialize,
 * which walks the tree recursively. Objects are ordered member lists searched from the front, so
 * order and repeated keys survive a round trip and a lookup finds the first match. The typed
 * getters fall back to the caller's default on a missing entry or an unsuitable type, so only
 * parsing reports errors by exception.
 */
#include "platform/json/Json.h"

#include <QStringDecoder>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

// ---- JsonValue -------------------------------------------------------------

JsonValue::JsonValue(const JsonArray& v) : m_type(JsonType::Array), m_array(std::make_unique<JsonArray>(v)) {}
// The list sits on the heap behind a pointer because it holds JsonValues itself; a value could not
// contain it directly.
JsonValue::JsonValue(JsonArray&& v) : m_type(JsonType::Array), m_array(std::make_unique<JsonArray>(std::move(v))) {}
JsonValue::JsonValue(const JsonObject& v) : m_type(JsonType::Object), m_object(std::make_unique<JsonObject>(v)) {}
JsonValue::JsonValue(JsonObject&& v)
    : m_type(JsonType::Object), m_object(std::make_unique<JsonObject>(std::move(v))) {}

// A deep copy: the containers copy their items, which come back here for each nested level.
// Changes to the copy never reach the original.
JsonValue::JsonValue(const JsonValue& o)
    : m_type(o.m_type), m_bool(o.m_bool), m_int(o.m_int), m_double(o.m_double), m_string(o.m_string)
{
    if (o.m_array)
        m_array = std::make_unique<JsonArray>(*o.m_array);
    if (o.m_object)
        m_object = std::make_unique<JsonObject>(*o.m_object);
}

JsonValue::JsonValue(JsonValue&& o) noexcept
    : m_type(o.m_type), m_bool(o.m_bool), m_int(o.m_int), m_double(o.m_double),
      m_string(std::move(o.m_string)), m_array(std::move(o.m_array)), m_object(std::move(o.m_object))
{
    // The source has lost its containers, so it must stop claiming to be an array or object;
    // comparing or writing it would otherwise follow a null pointer.
    o.m_type = JsonType::Null;
}

JsonValue& JsonValue::operator=(const JsonValue& o)
{
    if (this != &o) {
        // The copy is finished before anything here is released. That keeps this value whole if
        // copying throws, and lets o be a child of this very value.
        JsonValue copy(o);
        *this = std::move(copy);
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& o) noexcept
{
    // Without this test a self-move would end with the type set to Null and the content lost.
    if (this != &o) {
        m_type = o.m_type;
        m_bool = o.m_bool;
        m_int = o.m_int;
        m_double = o.m_double;
        m_string = std::move(o.m_string);
        m_array = std::move(o.m_array);
        m_object = std::move(o.m_object);
        o.m_type = JsonType::Null;
    }
    return *this;
}

JsonValue::~JsonValue() = default;

// No conversion from other types: the number 1 gives def, not true.
bool JsonValue::toBool(bool def) const { return m_type == JsonType::Bool ? m_bool : def; }

int64_t JsonValue::toInt64(int64_t def) const
{
    if (m_type == JsonType::Int)
        return m_int;
    // A double is accepted when it is a whole number in range: 1000.0 gives 1000, 1.5 gives def.
    // The upper bound is exclusive because 2^63 is exact as a double but one more than int64_t can
    // hold, and converting it would be undefined.
    if (m_type == JsonType::Double && std::isfinite(m_double) && m_double == std::trunc(m_double)
        && m_double >= -9223372036854775808.0 && m_double < 9223372036854775808.0)
        return int64_t(m_double);
    return def;
}

int32_t JsonValue::toInt(int32_t def) const
{
    if (!isNumber())
        return def;
    // The default passed on is 2147483648, one past the int32_t range. A number toInt64 cannot
    // convert, such as 1.5, therefore fails the range test below and gives def, as 3000000000
    // does.
    const int64_t v = toInt64(int64_t(std::numeric_limits<int32_t>::max()) + 1);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return def;
    return int32_t(v);
}

double JsonValue::toDouble(double def) const
{
    if (m_type == JsonType::Double)
        return m_double;
    // Integers beyond 2^53 may be rounded here, as a double has no more digits.
    if (m_type == JsonType::Int)
        return double(m_int);
    return def;
}

QString JsonValue::toString(const QString& def) const { return m_type == JsonType::String ? m_string : def; }

// Null for any other type, so the result doubles as a type test. The value keeps ownership.
const JsonArray* JsonValue::toArray() const { return m_array.get(); }
JsonArray* JsonValue::toArray() { return m_array.get(); }
const JsonObject* JsonValue::toObject() const { return m_object.get(); }
JsonObject* JsonValue::toObject() { return m_object.get(); }

bool JsonValue::operator==(const JsonValue& o) const
{
    // Types are compared first, so the integer 1 and the double 1.0 are not equal.
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case JsonType::Null: return true;
    case JsonType::Bool: return m_bool == o.m_bool;
    case JsonType::Int: return m_int == o.m_int;
    // Ordinary floating-point comparison: 0.0 equals -0.0, and a NaN is unequal even to itself.
    case JsonType::Double: return m_double == o.m_double;
    case JsonType::String: return m_string == o.m_string;
    // The dereference relies on the type and its pointer being set together, as the constructors
    // and moves do.
    case JsonType::Array: return *m_array == *o.m_array;
    case JsonType::Object: return *m_object == *o.m_object;
    }
    return false;
}

// ---- parsing -----------------------------------------------------------------

namespace {

// The power of ten of a number's first significant digit (1 for "1.5",
// -2 for "0.01", 101 for "1e100"); 0 when every digit is zero.
int64_t decimalExponent(const char* s, const char* end)
{
    int64_t position = 0; // digits before the point, minus zeros after it before the first digit
    bool seenPoint = false, significant = false;
    const char* p = s;
    if (p != end && *p == '-')
        ++p;
    // Digits before the point count up from the first nonzero one; "123.4e400" reaches position 3
    // here and ends as 403.
    for (; p != end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (!significant && *p == '0') {
            if (seenPoint)
                --position;
        } else {
            significant = true;
            if (!seenPoint)
                ++position;
        }
    }
    // With no nonzero digit the exponent has no meaning, so "0e999" gives 0 and not 999.
    if (!significant)
        return 0;
    int64_t exp = 0;
    if (p != end) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        // The cap of 2^40 keeps an exponent of hundreds of digits from overflowing, and is far
        // beyond the range of a double, so the sign of the sum still comes out right for real
        // input.
        for (; p != end; ++p)
            exp = std::min<int64_t>(exp * 10 + (*p - '0'), int64_t(1) << 40);
        if (negative)
            exp = -exp;
    }
    return position + exp;
}

// Builds the model straight from the SAX events so that member order and
// duplicate keys survive exactly as written.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    JsonValue root;
    // RapidJSON learns only that a handler returned false. These two flags keep the reason, so
    // that parseValue can give a fitting message.
    bool tooDeep = false;
    bool tooBig = false;

    bool Null() { return put(JsonValue()); }
    bool Bool(bool b) { return put(JsonValue(b)); }
    bool Int(int i) { return put(JsonValue(int64_t(i))); }
    bool Uint(unsigned u) { return put(JsonValue(int64_t(u))); }
    bool Int64(int64_t i) { return put(JsonValue(i)); }
    bool Uint64(uint64_t u)
    {
        // int64_t ends at 9223372036854775807; a larger number is kept as a double and may lose
        // its last digits.
        if (u > uint64_t(std::numeric_limits<int64_t>::max()))
            return put(JsonValue(double(u)));
        return put(JsonValue(int64_t(u)));
    }
    bool Double(double d) { return put(JsonValue(d)); }
    // Numbers come as their text (the parser has checked its syntax) and are
    // converted here, correctly rounded. RapidJSON 1.1's own exact path
    // passes zero to clz() for a zero significand with digits or an exponent
    // ("0e100", "0.000"): undefined behaviour, and a wrong number in a
    // release build.
    bool RawNumber(const char* s, rapidjson::SizeType len, bool)
    {
        const char* end = s + len;
        // A number without point or exponent becomes an Int, any other a Double, so "1" and "1.0"
        // stay different types.
        const bool integral = std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end;
        if (integral) {
            int64_t i = 0;
            // An integer that does not fit fails here and falls through to the double conversion:
            // "9223372036854775808" becomes a Double instead of an error.
            const auto [p, ec] = std::from_chars(s, end, i);
            if (ec == std::errc() && p == end)
                return put(JsonValue(i));
        }
        double d = 0;
        // from_chars ignores the locale, so the decimal point is a point everywhere.
        const auto [p, ec] = std::from_chars(s, end, d);
        if (p != end)
            return false;
        // The same error stands for too large and too small, and d is left unset, so the exponent
        // decides. "1e400" gives 1 + 400 = 401 and is refused; "1e-400" gives 1 - 400 = -399 and
        // becomes zero, with its sign kept.
        if (ec == std::errc::result_out_of_range) {
            // Too small for a double reads as zero; too large is refused.
            if (decimalExponent(s, end) > 0) {
                tooBig = true;
                return false;
            }
            d = *s == '-' ? -0.0 : 0.0;
        } else if (ec != std::errc()) {
            return false;
        }
        return put(JsonValue(d));
    }
    // QString::fromUtf8 drops a byte-order mark at the start, which in a
    // string value or key is a character of its own.
    static QString text(const char* s, rapidjson::SizeType len)
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8(QByteArrayView(s, qsizetype(len)));
    }
    bool String(const char* s, rapidjson::SizeType len, bool) { return put(JsonValue(text(s, len))); }
    bool Key(const char* s, rapidjson::SizeType len, bool)
    {
        // The key waits in the innermost frame until its value arrives and place() uses it. The
        // stack cannot be empty, since keys come only inside an object.
        m_stack.back().key = text(s, len);
        return true;
    }
    bool StartObject() { return open(JsonValue(JsonObject())); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(JsonValue(JsonArray())); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    // One open container. Exactly one of the two pointers is set, and key matters only for an
    // object.
    struct Frame {
        JsonObject* object = nullptr;
        JsonArray* array = nullptr;
        QString key;
    };
    std::vector<Frame> m_stack;

    // Puts a finished or just opened value where it belongs: the root when nothing is open, else
    // the innermost container. It appends without looking for the key, which is how duplicates are
    // kept.
    JsonValue* place(JsonValue v)
    {
        if (m_stack.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& f = m_stack.back();
        if (f.object)
            return &f.object->add(f.key, std::move(v));
        return &f.array->add(std::move(v));
    }
    bool put(JsonValue v)
    {
        place(std::move(v));
        return true;
    }
    bool open(JsonValue v)
    {
        // JsonMaxDepth containers may be open at once; the next one stops the parse. The reader is
        // iterative, but copying, writing and destroying the tree recurse once per level, and this
        // limit bounds them for parsed text.
        if (int(m_stack.size()) >= JsonMaxDepth) {
            tooDeep = true;
            return false;
        }
        // The container lives on the heap behind its JsonValue, so the
        // pointer stays valid while siblings are appended later.
        JsonValue* slot = place(std::move(v));
        m_stack.push_back({slot->toObject(), slot->toArray(), {}});
        return true;
    }
    bool close()
    {
        // Nothing is left to store: the container has been in the tree since open() and was filled
        // in place.
        m_stack.pop_back();
        return true;
    }
};

JsonValue parseValue(const QByteArray& input)
{
    QByteArray text = input;
    int skipped = 0;
    // A byte-order mark is not JSON, so it is cut off. Its 3 bytes are added back to the reported
    // offset, which thus fits the caller's input; line and column count from after the mark.
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.mid(3);
        skipped = 3;
    }
    Builder builder;
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text.constData(), size_t(text.size()));
    // Iterative parsing keeps deeply nested input from exhausting the call stack before the depth
    // test acts. Numbers as strings sends them to RawNumber, and encoding validation makes bad
    // UTF-8 an error.
    constexpr unsigned flags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
    rapidjson::ParseResult result = reader.Parse<flags>(stream, builder);
    // The stream ends at a NUL as at its end: whatever follows one is not
    // whitespace after the value either.
    if (!result.IsError() && qsizetype(stream.Tell()) < text.size())
        result.Set(rapidjson::kParseErrorDocumentRootNotSingular, stream.Tell());
    if (result.IsError()) {
        const qsizetype offset = qsizetype(result.Offset());
        int line = 1;
        int column = 1;
        for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The flags come first, because for both of them the reader's own code says only that
        // parsing was terminated.
        QString what = builder.tooDeep ? QStringLiteral("nesting deeper than %1 levels").arg(JsonMaxDepth)
                       : builder.tooBig ? QString::fromUtf8(rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig))
                                        : QString::fromUtf8(rapidjson::GetParseError_En(result.Code()));
        throw EJsonError(QStringLiteral("Invalid JSON at line %1, column %2: %3").arg(line).arg(column).arg(what),
                         offset + skipped, line, column);
    }
    // A member of a local object is not moved by a plain return; without std::move the whole tree
    // would be copied.
    return std::move(builder.root);
}

[[noreturn]] void wrongRoot(const char* expected)
{
    // The text itself was valid JSON and only its root has the wrong type, so the position given
    // is the start of the document.
    throw EJsonError(QStringLiteral("Invalid JSON: the document is not %1").arg(QLatin1String(expected)), 0, 1, 1);
}

// Declared ahead because it and the two container functions call each other.
template <typename Writer> void writeValue(Writer& w, const JsonValue& v);

template <typename Writer> void writeObject(Writer& w, const JsonObject& o)
{
    w.StartObject();
    for (const JsonMember& m : o) {
        const QByteArray k = m.key.toUtf8();
        // The length is passed along, so a key with a NUL character inside is written whole.
        w.Key(k.constData(), rapidjson::SizeType(k.size()));
        writeValue(w, m.value);
    }
    w.EndObject();
}

template <typename Writer> void writeArray(Writer& w, const JsonArray& a)
{
    w.StartArray();
    for (const JsonValue& item : a)
        writeValue(w, item);
    w.EndArray();
}

template <typename Writer> void writeValue(Writer& w, const JsonValue& v)
{
    switch (v.type()) {
    case JsonType::Null: w.Null(); break;
    case JsonType::Bool: w.Bool(v.toBool()); break;
    case JsonType::Int: w.Int64(v.toInt64()); break;
    // The writer gives a whole double a fraction, as in "3.0", or an exponent, so it is read back
    // as a Double and not as an Int.
    case JsonType::Double:
        // JSON has no text for NaN or infinity.
        if (std::isfinite(v.toDouble()))
            w.Double(v.toDouble());
        else
            w.Null();
        break;
    case JsonType::String: {
        const QByteArray s = v.toString().toUtf8();
        w.String(s.constData(), rapidjson::SizeType(s.size()));
        break;
    }
    case JsonType::Array: writeArray(w, *v.toArray()); break;
    case JsonType::Object: writeObject(w, *v.toObject()); break;
    }
}

QByteArray serialize(const JsonValue& v, const JsonFormat& format)
{
    rapidjson::StringBuffer buffer;
    if (format.asciiOnly) {
        using AsciiWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>>;
        QByteArray text;
        if (format.indent) {
            rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(buffer);
            // Anything but a tab becomes a space, since RapidJSON accepts only whitespace here,
            // and a negative count becomes 0.
            w.SetIndent(format.indentChar == '\t' ? '\t' : ' ', unsigned(std::max(0, format.indentCount)));
            writeValue(w, v);
        } else {
            AsciiWriter w(buffer);
            writeValue(w, v);
        }
        // A slash can only stand inside a string of the text (and never in
        // an escape the writer made), so every one of them is escaped alike.
        const char* p = buffer.GetString();
        const size_t n = buffer.GetSize();
        // Room for one slash in every 16 bytes; more of them cost a reallocation, nothing else.
        text.reserve(qsizetype(n + n / 16));
        // Turns "a/b" into "a\/b", which a JSON reader takes for the same text.
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == '/')
                text.append('\\');
            text.append(p[i]);
        }
        return text;
    }
    if (format.indent) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        const char ch = format.indentChar == '\t' ? '\t' : ' ';
        w.SetIndent(ch, unsigned(std::max(0, format.indentCount)));
        writeValue(w, v);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        writeValue(w, v);
    }
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

} // namespace

JsonValue JsonValue::parse(const QByteArray& utf8) { return parseValue(utf8); }
// An error's offset refers to the UTF-8 form, so beyond ASCII it differs from an index into text.
JsonValue JsonValue::parse(const QString& text) { return parseValue(text.toUtf8()); }
QByteArray JsonValue::toJson(const JsonFormat& format) const { return serialize(*this, format); }
QString JsonValue::toJsonString(const JsonFormat& format) const { return QString::fromUtf8(toJson(format)); }

// ---- JsonObject --------------------------------------------------------------

QStringList JsonObject::keys() const
{
    QStringList k;
    for (const JsonMember& m : m_members)
        k << m.key;
    return k;
}

int JsonObject::indexOf(const QString& key) const
{
    // Exact comparison, case included, from the front. Of repeated keys only the first is found,
    // and this holds for the lookups and getters built on it.
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i].key == key)
            return int(i);
    return -1;
}

const JsonValue* JsonObject::find(const QString& key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &m_members[size_t(i)].value;
}

JsonValue* JsonObject::find(const QString& key)
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &m_members[size_t(i)].value;
}

QString JsonObject::getString(const QString& key, const QString& def) const
{
    const JsonValue* v = find(key);
    // def covers two cases: no such key, and a value that is not a string. The other typed getters
    // work alike.
    return v ? v->toString(def) : def;
}

int32_t JsonObject::getInt(const QString& key, int32_t def) const
{
    const JsonValue* v = find(key);
    return v ? v->toInt(def) : def;
}

int64_t JsonObject::getInt64(const QString& key, int64_t def) const
{
    const JsonValue* v = find(key);
    return v ? v->toInt64(def) : def;
}

double JsonObject::getDouble(const QString& key, double def) const
{
    const JsonValue* v = find(key);
    return v ? v->toDouble(def) : def;
}

bool JsonObject::getBool(const QString& key, bool def) const
{
    const JsonValue* v = find(key);
    return v ? v->toBool(def) : def;
}

const JsonObject* JsonObject::getObject(const QString& key) const
{
    const JsonValue* v = find(key);
    // Null both for a missing key and for a value of another type.
    return v ? v->toObject() : nullptr;
}

JsonObject* JsonObject::getObject(const QString& key)
{
    JsonValue* v = find(key);
    return v ? v->toObject() : nullptr;
}

const JsonArray* JsonObject::getArray(const QString& key) const
{
    const JsonValue* v = find(key);
    return v ? v->toArray() : nullptr;
}

JsonArray* JsonObject::getArray(const QString& key)
{
    JsonValue* v = find(key);
    return v ? v->toArray() : nullptr;
}

JsonValue& JsonObject::add(const QString& key, JsonValue value)
{
    // Does not check whether the key exists; use set() to replace a value.
    m_members.push_back({key, std::move(value)});
    return m_members.back().value;
}

// The reference leads to the container on the heap and not to its slot in the member list, so it
// outlasts later additions to this object.
JsonObject& JsonObject::addObject(const QString& key) { return *add(key, JsonObject()).toObject(); }
JsonArray& JsonObject::addArray(const QString& key) { return *add(key, JsonArray()).toArray(); }

JsonValue& JsonObject::set(const QString& key, JsonValue value)
{
    // The first member of that name keeps its place and gets the new value; further ones of the
    // same name stay as they are.
    if (JsonValue* v = find(key)) {
        *v = std::move(value);
        return *v;
    }
    return add(key, std::move(value));
}

JsonValue& JsonObject::insert(int index, const QString& key, JsonValue value)
{
    // Out-of-range positions move to the nearest end: with 3 members, -5 inserts in front and 99
    // appends. As in add(), the key may already exist.
    index = std::clamp(index, 0, count());
    auto it = m_members.insert(m_members.begin() + index, JsonMember{key, std::move(value)});
    return it->value;
}

bool JsonObject::remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        return false;
    // Takes out the first match only: {"a":1,"a":2} still has "a" with the value 2 afterwards.
    removeAt(i);
    return true;
}

void JsonObject::removeAt(int index)
{
    // An index outside the list is ignored without notice.
    if (index >= 0 && index < count())
        m_members.erase(m_members.begin() + index);
}

JsonObject JsonObject::parse(const QByteArray& utf8)
{
    JsonValue v = parseValue(utf8);
    if (!v.isObject())
        wrongRoot("an object");
    // Moved out of the temporary value, so the parsed tree is not copied.
    return std::move(*v.toObject());
}

JsonObject JsonObject::parse(const QString& text) { return parse(text.toUtf8()); }
// serialize takes a JsonValue, so the object is deep-copied into one first; for a large tree that
// is a cost.
QByteArray JsonObject::toJson(const JsonFormat& format) const { return serialize(JsonValue(*this), format); }
QString JsonObject::toJsonString(const JsonFormat& format) const { return QString::fromUtf8(toJson(format)); }

// ---- JsonArray ---------------------------------------------------------------

namespace {
// One bounds test for all getters of an array; a const list yields a pointer to const. The
// negative case is tested before the cast, which would turn -1 into a huge index.
template <typename A> auto* item(A& items, int index)
{
    return index >= 0 && size_t(index) < items.size() ? &items[size_t(index)] : nullptr;
}
} // namespace

QString JsonArray::getString(int index, const QString& def) const
{
    const JsonValue* v = item(m_items, index);
    // An index out of range is treated like a value of the wrong type: the caller gets def.
    return v ? v->toString(def) : def;
}

int32_t JsonArray::getInt(int index, int32_t def) const
{
    const JsonValue* v = item(m_items, index);
    return v ? v->toInt(def) : def;
}

int64_t JsonArray::getInt64(int index, int64_t def) const
{
    const JsonValue* v = item(m_items, index);
    return v ? v->toInt64(def) : def;
}

double JsonArray::getDouble(int index, double def) const
{
    const JsonValue* v = item(m_items, index);
    return v ? v->toDouble(def) : def;
}

bool JsonArray::getBool(int index, bool def) const
{
    const JsonValue* v = item(m_items, index);
    return v ? v->toBool(def) : def;
}

const JsonObject* JsonArray::getObject(int index) const
{
    const JsonValue* v = item(m_items, index);
    // Null for a bad index as well as for an item that is not an object.
    return v ? v->toObject() : nullptr;
}

JsonObject* JsonArray::getObject(int index)
{
    JsonValue* v = item(m_items, index);
    return v ? v->toObject() : nullptr;
}

const JsonArray* JsonArray::getArray(int index) const
{
    const JsonValue* v = item(m_items, index);
    return v ? v->toArray() : nullptr;
}

JsonArray* JsonArray::getArray(int index)
{
    JsonValue* v = item(m_items, index);
    return v ? v->toArray() : nullptr;
}

JsonValue& JsonArray::add(JsonValue value)
{
    m_items.push_back(std::move(value));
    return m_items.back();
}

// As with the object's version, the reference is to the heap container and holds while more items
// are appended.
JsonObject& JsonArray::addObject() { return *add(JsonObject()).toObject(); }
JsonArray& JsonArray::addArray() { return *add(JsonArray()).toArray(); }

JsonValue& JsonArray::insert(int index, JsonValue value)
{
    // Clamped as in JsonObject::insert, so an index equal to count() or above appends.
    index = std::clamp(index, 0, count());
    return *m_items.insert(m_items.begin() + index, std::move(value));
}

void JsonArray::removeAt(int index)
{
    if (index >= 0 && index < count())
        m_items.erase(m_items.begin() + index);
}

JsonArray JsonArray::parse(const QByteArray& utf8)
{
    JsonValue v = parseValue(utf8);
    // Valid JSON with another root, such as an object or a bare number, is refused with the same
    // exception type as a syntax error.
    if (!v.isArray())
        wrongRoot("an array");
    return std::move(*v.toArray());
}

JsonArray JsonArray::parse(const QString& text) { return parse(text.toUtf8()); }
QByteArray JsonArray::toJson(const JsonFormat& format) const { return serialize(JsonValue(*this), format); }
QString JsonArray::toJsonString(const JsonFormat& format) const { return QString::fromUtf8(toJson(format)); }

} // namespace plat
