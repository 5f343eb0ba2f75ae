#pragma once
// Which glyphs a font's OpenType layout tables may change when text is
// shaped with the features a shaper applies to horizontal Latin text by
// default (kerning excluded: the canvas turns it off). A glyph outside
// every such lookup keeps its own index and advance, so text made only of
// such glyphs can be laid out from per-glyph data without shaping.
#include <QByteArray>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {

// Marks affected[i] for each glyphs[i] that a GSUB or GPOS lookup reachable
// from a default feature (or a required feature, or nested in a contextual
// lookup reached so) may substitute or move. Returns false when a table is
// malformed or uses something not analysed (the caller then treats every
// glyph as affected). Empty tables mean the font has none.
bool FindShapedGlyphs(const QByteArray& gsub, const QByteArray& gpos, std::span<const uint32_t> glyphs,
                      std::vector<bool>& affected);

} // namespace plat
