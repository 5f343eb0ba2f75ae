#pragma once
// Colour text of design documents: a colour constant's name ("clRed",
// "clHotLight", "clNone") when the colour has one, else "$" and eight
// upper-case hexadecimal digits ("$00BBGGRR"). One converter for the canvas,
// its items and its option objects.
#include "designer/DesignBoxTypes.h"

#include <QString>

QString ColorToString(TColor color);
// Name (any letter case), "$" hexadecimal, "0x" hexadecimal or decimal text;
// throws plat::EConvertError for anything else.
TColor StringToColor(const QString& text);
// As StringToColor, false and `color` untouched instead of an error.
bool TryStringToColor(const QString& text, TColor& color);
