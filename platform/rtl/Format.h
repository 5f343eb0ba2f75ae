#pragma once
// Text formatting with the runtime library's semantics: Format (a subset of
// its directives), FormatFloat patterns, and the string/number conversions.
#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>

namespace plat {

// One argument of Format. Integers, floating values and texts only.
class FormatArg {
public:
    FormatArg(int v) : m_v(int64_t(v)) {}
    FormatArg(long v) : m_v(int64_t(v)) {}
    FormatArg(long long v) : m_v(int64_t(v)) {}
    FormatArg(unsigned v) : m_v(int64_t(v)) {}
    FormatArg(unsigned long v) : m_v(int64_t(v)) {}
    FormatArg(unsigned long long v) : m_v(int64_t(v)) {}
    FormatArg(double v) : m_v(v) {}
    FormatArg(float v) : m_v(double(v)) {}
    FormatArg(const QString& v) : m_v(v) {}
    FormatArg(const char* v) : m_v(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : m_v(QString(v)) {}

    bool isInt() const { return std::holds_alternative<int64_t>(m_v); }
    bool isFloat() const { return std::holds_alternative<double>(m_v); }
    bool isString() const { return std::holds_alternative<QString>(m_v); }
    int64_t toInt() const { return std::get<int64_t>(m_v); }
    double toFloat() const { return std::get<double>(m_v); }
    const QString& toString() const { return std::get<QString>(m_v); }

private:
    std::variant<int64_t, double, QString> m_v;
};

// Format(pattern, args...): directives "%" [index ":"] ["-"] [width] ["." prec] type
// with type d (decimal; precision = minimum digits), u (unsigned), x (upper-case
// hex; precision = minimum digits), s (text; precision = maximum length),
// f (fixed, default 2 decimals), n (fixed with thousand separators), e, g, and
// "%%". A missing or mismatched argument raises EConvertError.
QString FormatList(const QString& pattern, std::initializer_list<FormatArg> args,
                   const FormatSettings& fs = DefaultFormatSettings());

template <class... A>
QString Format(const QString& pattern, const A&... args)
{
    return FormatList(pattern, {FormatArg(args)...});
}

// FormatFloat: "0" digit, "#" optional digit, "." decimal point, "," thousand
// separators, "E+"/"E-"/"e+"/"e-" exponent, quoted literals, up to three
// sections "positive;negative;zero". Rounds half away from zero on the value's
// 15 significant digits, as the runtime does.
QString FormatFloat(const QString& pattern, double value,
                    const FormatSettings& fs = DefaultFormatSettings());

// General format with 15 significant digits (FloatToStr).
QString FloatToStr(double value, const FormatSettings& fs = DefaultFormatSettings());
// Fixed with `decimals` places, rounding half away from zero (FloatToStrF ffFixed).
QString FloatToFixed(double value, int decimals, const FormatSettings& fs = DefaultFormatSettings());

QString IntToStr(int64_t value);
// Upper-case hexadecimal with at least `digits` digits.
QString IntToHex(uint64_t value, int digits);

// Integer text: optional blanks before, sign, decimal or "$"/"0x" hexadecimal.
// Raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const QString& text);
int64_t StrToInt64(const QString& text);
int32_t StrToIntDef(const QString& text, int32_t def);
bool TryStrToInt(const QString& text, int32_t& value);
bool TryStrToInt64(const QString& text, int64_t& value);

// Floating text with the decimal separator of fs, blanks around allowed.
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text, const FormatSettings& fs = DefaultFormatSettings());
double StrToFloatDef(const QString& text, double def, const FormatSettings& fs = DefaultFormatSettings());
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs = DefaultFormatSettings());

} // namespace plat
