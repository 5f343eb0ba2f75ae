#pragma once
// Members of the extended field properties that several field classes share:
// pens, brushes, enumeration names and integers that may come as text.
#include "platform/gdi/Canvas.h"
#include "platform/json/Json.h"

#include <QString>
#include <initializer_list>

namespace fieldjson {

// A JSON number or an integer text.
bool ToInt(const plat::JsonValue& v, int& out);
// An integer text only.
bool IntText(const plat::JsonValue& v, int& out);
// The member's value when it is one of names (matched without case).
bool NameIndex(const plat::JsonValue* v, std::initializer_list<const char*> names, int& out);
// Off: every name is compared through Qt's case folding (the plain path, for
// comparison with the ASCII comparison NameIndex uses for ASCII texts).
bool& AsciiNameCompare();
QString Name(int index, std::initializer_list<const char*> names);

void WriteBrush(plat::JsonObject& json, const plat::Brush& brush);
// widthMu < 0: no "widthMu" member.
void WritePen(plat::JsonObject& json, const plat::Pen& pen, int widthMu = -1);

} // namespace fieldjson
