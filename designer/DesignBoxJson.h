#pragma once
// Readers shared by the design document, its option objects and its items.
// A missing key leaves the value and answers false. Document readers are
// strict (a value of the wrong JSON type throws plat::Exception); item
// readers are tolerant (the value is left unchanged).
#include "designer/DesignBoxTypes.h"
#include "designer/DesignColors.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace dbjson {

enum class Mode { Strict, Tolerant };

[[noreturn]] inline void wrongType(const QString& key)
{
    throw plat::Exception(QStringLiteral("The value of \"%1\" has the wrong type.").arg(key));
}

inline bool readBool(const plat::JsonObject& o, const QString& key, bool& out, Mode m = Mode::Strict)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    if (!v->isBool()) {
        if (m == Mode::Strict)
            wrongType(key);
        return false;
    }
    out = v->toBool();
    return true;
}

inline bool readInt64(const plat::JsonObject& o, const QString& key, int64_t& out, Mode m = Mode::Strict)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    if (v->isInt()) {
        out = v->toInt64();
        return true;
    }
    if (v->isDouble() && std::isfinite(v->toDouble()) && std::abs(v->toDouble()) < 9.2e18) {
        out = static_cast<int64_t>(std::trunc(v->toDouble()));
        return true;
    }
    if (m == Mode::Strict)
        wrongType(key);
    return false;
}

// 32-bit values; numbers beyond the range are clamped to it.
inline bool readInt(const plat::JsonObject& o, const QString& key, int32_t& out, Mode m = Mode::Strict)
{
    int64_t v = 0;
    if (!readInt64(o, key, v, m))
        return false;
    out = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return true;
}

// Lengths in Mu (1/1000 mm) are held to a physical range, so that sums such
// as x + width stay far inside 32 bits whatever a crafted file holds.
constexpr int32_t MaxLengthMu = 10'000'000; // 10 m

inline bool readMu(const plat::JsonObject& o, const QString& key, int32_t& out, Mode m = Mode::Strict)
{
    int64_t v = 0;
    if (!readInt64(o, key, v, m))
        return false;
    out = static_cast<int32_t>(std::clamp<int64_t>(v, -MaxLengthMu, MaxLengthMu));
    return true;
}

// The one parse of design text (documents, item lists, the clipboard): a
// parse error reaches the caller as plat::Exception naming where it failed.
inline plat::JsonValue parseDesignText(const QString& text)
{
    try {
        return plat::JsonValue::parse(text);
    } catch (const plat::EJsonError& e) {
        throw plat::Exception(QStringLiteral("The design text is not valid JSON: %1").arg(e.Message()));
    }
}

inline bool readDouble(const plat::JsonObject& o, const QString& key, double& out, Mode m = Mode::Strict)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    if (!v->isNumber() || !std::isfinite(v->toDouble())) {
        if (m == Mode::Strict)
            wrongType(key);
        return false;
    }
    out = v->toDouble();
    return true;
}

inline bool readString(const plat::JsonObject& o, const QString& key, QString& out, Mode m = Mode::Strict)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    if (!v->isString()) {
        if (m == Mode::Strict)
            wrongType(key);
        return false;
    }
    out = v->toString();
    return true;
}

// Colour text as ColorToString writes it, or a plain number. Text that is not
// a colour throws plat::EConvertError in strict mode.
inline bool readColor(const plat::JsonObject& o, const QString& key, TColor& out, Mode m = Mode::Strict)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    if (v->isInt()) {
        out = static_cast<TColor>(static_cast<uint32_t>(v->toInt64()));
        return true;
    }
    if (v->isString()) {
        if (m == Mode::Strict) {
            out = StringToColor(v->toString());
            return true;
        }
        return TryStringToColor(v->toString(), out);
    }
    if (m == Mode::Strict)
        wrongType(key);
    return false;
}

// An enumeration by member name; a name that is no member keeps the value.
template <class E>
bool readEnum(const plat::JsonObject& o, const QString& key, E& out, Mode m = Mode::Strict)
{
    QString name;
    if (!readString(o, key, name, m))
        return false;
    return EnumFromName(name, out);
}

// The members named in an array of strings; other elements are skipped.
template <class E>
bool readSet(const plat::JsonObject& o, const QString& key, TSet<E>& out, Mode m = Mode::Strict)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    const plat::JsonArray* a = v->toArray();
    if (!a) {
        if (m == Mode::Strict)
            wrongType(key);
        return false;
    }
    TSet<E> s;
    for (const auto& e : *a) {
        E member{};
        if (e.isString() && EnumFromName(e.toString(), member))
            s.Include(member);
    }
    out = s;
    return true;
}

template <class E>
plat::JsonArray setToArray(TSet<E> s)
{
    plat::JsonArray a;
    for (const QString& n : SetToNames(s))
        a.add(n);
    return a;
}

} // namespace dbjson
