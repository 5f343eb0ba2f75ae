#pragma once
// Colour texts as stored windows and design documents write them: a colour
// constant's name ("clRed", "clHotLight", "clNone") when the colour has one,
// else "$" and eight upper-case hexadecimal digits ("$00BBGGRR").
#include "platform/gdi/Graphics.h"

#include <QString>

namespace plat {

QString ColorToText(Color color);
// Name (any letter case), "$" hexadecimal, "0x" hexadecimal or decimal text;
// false and `color` untouched for anything else.
bool TryTextToColor(const QString& text, Color& color);

} // namespace plat
