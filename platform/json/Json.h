#pragma once
// A small JSON document model. Objects keep their members in the order they
// were read or added and may hold the same key more than once; a look-up by
// key finds the first member of that name (keys compare exactly, with case).
// Numbers keep integers (64-bit) and floating values apart, so a value read
// as 3 is written back as 3 and a value read as 3.0 as 3.0.
//
// Parsing and writing run over RapidJSON; the model itself is plain values:
// copying a JsonValue, JsonObject or JsonArray copies the whole tree.
//
//   plat::JsonObject o = plat::JsonObject::parse(bytes);      // throws EJsonError
//   QString name = o.getString("name", "none");
//   int n = o.getInt("count");                                  // 0 when missing
//   if (const plat::JsonArray* items = o.getArray("items")) ...
//   o.add("extra", true);                                       // appends
//   o.set("count", n + 1);                                      // first "count" or appended
//   QByteArray text = o.toJson(plat::JsonFormat::indented());
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class JsonArray;
class JsonObject;

// Bad JSON text: the message names the problem and where it was found.
class EJsonError : public Exception {
public:
    EJsonError(const QString& message, qsizetype offset, int line, int column)
        : Exception(message), m_offset(offset), m_line(line), m_column(column) {}
    qsizetype offset() const { return m_offset; } // byte offset into the UTF-8 text
    int line() const { return m_line; }           // from 1
    int column() const { return m_column; }       // from 1, in bytes

private:
    qsizetype m_offset;
    int m_line;
    int m_column;
};

enum class JsonType { Null, Bool, Int, Double, String, Array, Object };

// How toJson lays the text out. Compact (the default) writes no blanks at all;
// indented writes one member or item per line, nested levels indented by
// `indentCount` copies of `indentChar` (' ' or '\t'), and "key": value.
// asciiOnly writes plain ASCII text: every character above 127 as \uXXXX
// (upper-case hexadecimal, surrogate pairs beyond the basic plane) and the
// slash as "\/", as the favourites file of the panel designers holds it.
struct JsonFormat {
    bool indent = false;
    char indentChar = ' ';
    int indentCount = 2;
    bool asciiOnly = false;

    static JsonFormat compact() { return {}; }
    static JsonFormat indented(int count = 2, char ch = ' ') { return {true, ch, count}; }
    static JsonFormat compactAscii() { return {false, ' ', 2, true}; }
};

// Deepest nesting of arrays and objects that the parser accepts.
constexpr int JsonMaxDepth = 512;

class JsonValue {
public:
    JsonValue() = default; // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool v) : m_type(JsonType::Bool), m_bool(v) {}
    JsonValue(int v) : m_type(JsonType::Int), m_int(v) {}
    JsonValue(unsigned v) : m_type(JsonType::Int), m_int(v) {}
    JsonValue(long v) : m_type(JsonType::Int), m_int(v) {}
    JsonValue(long long v) : m_type(JsonType::Int), m_int(v) {}
    JsonValue(double v) : m_type(JsonType::Double), m_double(v) {}
    JsonValue(const QString& v) : m_type(JsonType::String), m_string(v) {}
    JsonValue(const char* utf8) : m_type(JsonType::String), m_string(QString::fromUtf8(utf8)) {}
    JsonValue(const JsonArray& v);
    JsonValue(JsonArray&& v);
    JsonValue(const JsonObject& v);
    JsonValue(JsonObject&& v);

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    JsonType type() const { return m_type; }
    bool isNull() const { return m_type == JsonType::Null; }
    bool isBool() const { return m_type == JsonType::Bool; }
    bool isInt() const { return m_type == JsonType::Int; }
    bool isDouble() const { return m_type == JsonType::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return m_type == JsonType::String; }
    bool isArray() const { return m_type == JsonType::Array; }
    bool isObject() const { return m_type == JsonType::Object; }

    // Typed reads: the value when it has that type, else `def`. Numbers
    // convert between the two kinds: toInt of 2.0 is 2 (a fraction or a value
    // out of range gives def), toDouble of 2 is 2.0. No other conversions.
    bool toBool(bool def = false) const;
    int32_t toInt(int32_t def = 0) const;
    int64_t toInt64(int64_t def = 0) const;
    double toDouble(double def = 0.0) const;
    QString toString(const QString& def = QString()) const;

    // The contained array or object, or nullptr for any other type.
    const JsonArray* toArray() const;
    JsonArray* toArray();
    const JsonObject* toObject() const;
    JsonObject* toObject();

    // Deep equality; an Int and a Double with the same value are not equal.
    bool operator==(const JsonValue& other) const;

    // Any JSON value as a document (a bare number or string included).
    static JsonValue parse(const QByteArray& utf8);
    static JsonValue parse(const QString& text);
    QByteArray toJson(const JsonFormat& format = {}) const;
    QString toJsonString(const JsonFormat& format = {}) const;

private:
    void reset();

    JsonType m_type = JsonType::Null;
    bool m_bool = false;
    int64_t m_int = 0;
    double m_double = 0.0;
    QString m_string;
    std::unique_ptr<JsonArray> m_array;
    std::unique_ptr<JsonObject> m_object;
};

struct JsonMember {
    QString key;
    JsonValue value;
    bool operator==(const JsonMember& o) const { return key == o.key && value == o.value; }
};

class JsonObject {
public:
    using Members = std::vector<JsonMember>;

    JsonObject() = default;

    int count() const { return int(m_members.size()); }
    bool isEmpty() const { return m_members.empty(); }
    const QString& keyAt(int index) const { return m_members.at(size_t(index)).key; }
    const JsonValue& valueAt(int index) const { return m_members.at(size_t(index)).value; }
    JsonValue& valueAt(int index) { return m_members.at(size_t(index)).value; }
    Members::const_iterator begin() const { return m_members.begin(); }
    Members::const_iterator end() const { return m_members.end(); }
    Members::iterator begin() { return m_members.begin(); }
    Members::iterator end() { return m_members.end(); }

    // Every key in member order, duplicates included.
    QStringList keys() const;
    // Index of the first member called key, or -1.
    int indexOf(const QString& key) const;
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    // The first member called key, or nullptr.
    const JsonValue* find(const QString& key) const;
    JsonValue* find(const QString& key);

    // Typed reads of the first member called key; def when missing or of
    // another type (numbers convert as in JsonValue).
    QString getString(const QString& key, const QString& def = QString()) const;
    int32_t getInt(const QString& key, int32_t def = 0) const;
    int64_t getInt64(const QString& key, int64_t def = 0) const;
    double getDouble(const QString& key, double def = 0.0) const;
    bool getBool(const QString& key, bool def = false) const;
    // The object or array held by the first member called key, or nullptr.
    const JsonObject* getObject(const QString& key) const;
    JsonObject* getObject(const QString& key);
    const JsonArray* getArray(const QString& key) const;
    JsonArray* getArray(const QString& key);

    // Appends a member even when the key is already there.
    JsonValue& add(const QString& key, JsonValue value);
    // Appends an empty object or array and returns it for filling.
    JsonObject& addObject(const QString& key);
    JsonArray& addArray(const QString& key);
    // Replaces the value of the first member called key, or appends one.
    JsonValue& set(const QString& key, JsonValue value);
    // Inserts a member before position index (0..count()).
    JsonValue& insert(int index, const QString& key, JsonValue value);
    // Removes the first member called key; false when there is none.
    bool remove(const QString& key);
    void removeAt(int index);
    void clear() { m_members.clear(); }

    bool operator==(const JsonObject& other) const { return m_members == other.m_members; }

    // The text must be one JSON object.
    static JsonObject parse(const QByteArray& utf8);
    static JsonObject parse(const QString& text);
    QByteArray toJson(const JsonFormat& format = {}) const;
    QString toJsonString(const JsonFormat& format = {}) const;

private:
    Members m_members;
};

class JsonArray {
public:
    JsonArray() = default;

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const JsonValue& at(int index) const { return m_items.at(size_t(index)); }
    JsonValue& at(int index) { return m_items.at(size_t(index)); }
    const JsonValue& operator[](int index) const { return at(index); }
    JsonValue& operator[](int index) { return at(index); }
    std::vector<JsonValue>::const_iterator begin() const { return m_items.begin(); }
    std::vector<JsonValue>::const_iterator end() const { return m_items.end(); }
    std::vector<JsonValue>::iterator begin() { return m_items.begin(); }
    std::vector<JsonValue>::iterator end() { return m_items.end(); }

    // Typed reads of item index; def when out of range or of another type.
    QString getString(int index, const QString& def = QString()) const;
    int32_t getInt(int index, int32_t def = 0) const;
    int64_t getInt64(int index, int64_t def = 0) const;
    double getDouble(int index, double def = 0.0) const;
    bool getBool(int index, bool def = false) const;
    const JsonObject* getObject(int index) const;
    JsonObject* getObject(int index);
    const JsonArray* getArray(int index) const;
    JsonArray* getArray(int index);

    JsonValue& add(JsonValue value);
    JsonObject& addObject();
    JsonArray& addArray();
    // Inserts before position index (0..count()).
    JsonValue& insert(int index, JsonValue value);
    void removeAt(int index);
    void clear() { m_items.clear(); }

    bool operator==(const JsonArray& other) const { return m_items == other.m_items; }

    // The text must be one JSON array.
    static JsonArray parse(const QByteArray& utf8);
    static JsonArray parse(const QString& text);
    QByteArray toJson(const JsonFormat& format = {}) const;
    QString toJsonString(const JsonFormat& format = {}) const;

private:
    std::vector<JsonValue> m_items;
};

} // namespace plat
