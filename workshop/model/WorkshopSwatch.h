#pragma once
// The colour swatch the designer's colour buttons show: a framed square of
// the colour with the letters of its kind ("Ab" text, "Bg" fill, "Fg"
// line), drawn without widgets so the rule can be checked on its own.
#include "platform/gdi/Graphics.h"

#include <QFont>
#include <QImage>

namespace workshop {

// Swatch kinds: 0 text colour, 1 fill or background colour, 2 line colour.
QString SwatchLetters(int kind);
// side x side pixels (null for a side below 1). Kinds 1 and 2 fill with the
// colour; kind 0 fills white behind a dark colour, else grey, and writes
// its letters in the colour. The letters shrink a point at a time until
// they fit side - 2 pixels, never below 1 point; a side below 4 pixels
// has no room for letters and draws none.
QImage ColourSwatch(int side, plat::Color colour, int kind, const QFont& font, bool withLetters);

} // namespace workshop
