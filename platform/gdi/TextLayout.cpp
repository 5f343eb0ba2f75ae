/*
 * Measures text through the canvas and decides how much of it makes one line. Wrapping tries
 * everything up to the hard break, then the last fitting break opportunity, then a cut inside the
 * word; the count returned is where the next line starts.
 */
#include "platform/gdi/TextLayout.h"

#include "platform/gdi/Canvas.h"

namespace plat {

int TabbedTextWidth(Canvas& canvas, const QString& line, int tabChars)
{
    if (!line.contains(QLatin1Char('\t')))
        return canvas.TextWidth(line);
    // Both lower bounds keep the divisor below from being zero.
    const int stop = std::max(1, tabChars * std::max(1, canvas.GetTextMetrics().AveCharWidth));
    int x = 0;
    const QStringList parts = line.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
        x += canvas.TextWidth(parts[i]);
        // A part ending exactly on a stop moves to the next: with stops of 48, 20 becomes 48 and
        // 48 becomes 96.
        if (i + 1 < parts.size())
            x = (x / stop + 1) * stop;
    }
    return x;
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimRight(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.left(n);
}

} // namespace

int WordBreakFirstLine(Canvas& canvas, const QString& text, int width, int tabChars)
{
    const int len = int(text.size());
    if (len == 0)
        return 0;
    // The hard break ends the line at the latest.
    int hard = len;
    for (int i = 0; i < len; ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            hard = i;
            break;
        }
    }
    // Takes at most one CR and one LF, so "\n\n" leaves an empty line for the next call.
    auto consumeBreak = [&](int end) {
        int n = end;
        while (n < len && isBlank(text[n]))
            ++n;
        if (n < len && text[n] == QLatin1Char('\r'))
            ++n;
        if (n < len && text[n] == QLatin1Char('\n'))
            ++n;
        return n;
    };
    // Trailing blanks do not count towards the width, yet the result includes them.
    if (TabbedTextWidth(canvas, trimRight(text.left(hard)), tabChars) <= width) {
        int n = hard;
        if (n < len && text[n] == QLatin1Char('\r'))
            ++n;
        if (n < len && text[n] == QLatin1Char('\n'))
            ++n;
        return n;
    }
    // The last break opportunity whose line still fits.
    int best = -1;
    for (int i = 1; i <= hard; ++i) {
        // In "a-b c" the candidates are 2 and 3; a run of blanks offers only its start.
        const bool afterHyphen = text[i - 1] == QLatin1Char('-') && i < hard && !isBlank(text[i]);
        const bool beforeBlank = i < hard && isBlank(text[i]) && !isBlank(text[i - 1]);
        if (!afterHyphen && !beforeBlank)
            continue;
        if (TabbedTextWidth(canvas, text.left(i), tabChars) <= width)
            best = i;
        else
            break;
    }
    if (best > 0)
        return consumeBreak(best);
    // One word wider than the line: cut it where it stops fitting.
    int n = 1;
    // Starting at one character keeps a caller's loop advancing even when that character is too
    // wide.
    while (n < hard && TabbedTextWidth(canvas, text.left(n + 1), tabChars) <= width)
        ++n;
    return consumeBreak(n);
}

} // namespace plat
