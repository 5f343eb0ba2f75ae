#pragma once
// Word-wrapping text layout with the platform's line-breaking rules, for
// every caller that lays out text line by line itself (justified drawing,
// aligned multi-line text): breaks at blanks and after hyphens, hard breaks
// at CR, LF and CR LF, tab stops every N average characters.
#include <QString>

namespace plat {

class Canvas;

// Width in pixels of a line with tabs expanded to stops every tabChars
// average character widths.
int TabbedTextWidth(Canvas& canvas, const QString& line, int tabChars = 8);

// Number of characters the first line of text consumes when wrapped at
// width pixels: the line itself, the blanks after it and a hard line
// break ending it. A word wider than the line is broken where it no longer
// fits; a non-empty text always gives at least one character.
int WordBreakFirstLine(Canvas& canvas, const QString& text, int width, int tabChars = 8);

} // namespace plat
