/*
 * Wraps text to the width of a rectangle and draws it line by line, justified or aligned.
 * BreakIntoLines cuts the text into TLine records with the trimmed text, its measured width and
 * its break count, and the drawing functions place those lines. Wrapping and drawing must use the
 * same font, since the widths are measured once while wrapping. Justified lines get their spare
 * pixels from the canvas's own text justification, or from gaps computed here when spacing is
 * manual or a single word is distributed.
 */
#include "designer/JustifiedDrawText.h"

#include "platform/gdi/TextLayout.h"

#include <cfenv>
#include <cmath>

namespace {

constexpr QChar ZeroWidthSpace(0x200B);

// Restores brush style and device justification however the drawing ends.
struct CanvasTextGuard {
    plat::Canvas& c;
    plat::BrushStyle style;
    explicit CanvasTextGuard(plat::Canvas& canvas) : c(canvas), style(canvas.brush.Style)
    {
        c.brush.Style = plat::bsClear;
    }
    ~CanvasTextGuard()
    {
        c.SetTextJustification(0, 0);
        c.brush.Style = style;
    }
};

QChar breakChar(plat::Canvas& canvas, bool& usable)
{
    // Without a width for the space in this font, DrawJustifiedLines cannot rely on the canvas's
    // justification and places the parts itself.
    usable = canvas.TextWidth(QStringLiteral(" ")) > 0;
    return QLatin1Char(' ');
}

} // namespace

int32_t StrCharCount(const QString& text, QChar c)
{
    return int32_t(text.count(c));
}

bool EndsWithLineBreak(const QString& text)
{
    return text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
}

TLine TLine::Create(const QString& text, int32_t lengthPx, bool justify, bool trailing, QChar breakChar)
{
    TLine l;
    l.FText = text;
    l.FLengthPx = lengthPx;
    l.FJustifyThisLine = justify;
    l.FIsTrailingLine = trailing;
    l.FNumBreakChars = StrCharCount(text, breakChar);
    l.FIsSingleWord = l.FNumBreakChars == 0;
    return l;
}

QString TLine::DistributedText() const
{
    Q_ASSERT(FIsSingleWord);
    QString out;
    for (int i = 0; i < FText.size(); ++i) {
        if (i > 0)
            out += ZeroWidthSpace;
        out += FText[i];
    }
    return out;
}

std::vector<TLine> BreakIntoLines(plat::Canvas& canvas, const QString& text, const TRect& rect, bool justifyLastLines)
{
    bool usable = true;
    const QChar b = breakChar(canvas, usable);
    std::vector<TLine> lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        // At least one character is taken per pass, so the loop ends even when the rectangle is
        // narrower than a single character.
        const int n = std::max(1, plat::WordBreakFirstLine(canvas, rest, rect.Width()));
        const QString piece = rest.left(n);
        // The end of a paragraph or of the whole text counts as trailing and stays unjustified
        // unless justifyLastLines is set.
        const bool trailing = EndsWithLineBreak(piece) || n >= rest.size();
        int end = int(piece.size());
        // Trailing blanks are cut before measuring; a piece holding just a line break becomes an
        // empty line that still takes up a row.
        while (end > 0 && (piece[end - 1].isSpace() || piece[end - 1].category() == QChar::Other_Control))
            --end;
        const QString lineText = piece.left(end);
        lines.push_back(TLine::Create(lineText, canvas.TextWidth(lineText), justifyLastLines || !trailing, trailing, b));
        rest = rest.mid(n);
    }
    return lines;
}

std::vector<int32_t> SpacedGaps(float extraSpace, int32_t parts)
{
    std::vector<int32_t> out;
    if (parts < 2)
        return out;
    const int oldMode = std::fegetround();
    // nearbyint follows the current rounding mode, so it is fixed here and put back before
    // returning.
    std::fesetround(FE_TONEAREST);
    const float gap = extraSpace / float(parts - 1);
    const int32_t whole = int32_t(std::nearbyint(gap));
    const float frac = gap - float(whole);
    float carry = 0;
    // The rounding error is carried from gap to gap, so the gaps add up to the extra space. For 10
    // pixels and 4 parts the gap is 3.33 and whole is 3; the carry reaches 0.67 at the second gap
    // and pays out one pixel, giving 3, 4, 3.
    for (int32_t i = 0; i + 1 < parts; ++i) {
        carry += frac;
        const int32_t k = int32_t(std::nearbyint(carry));
        carry -= float(k);
        out.push_back(whole + k);
    }
    std::fesetround(oldMode);
    return out;
}

void DrawSpacedLine(plat::Canvas& canvas, int32_t x, int32_t y, const TLine& line, int32_t extraSpace, QChar breakChar,
                    bool distribute)
{
    QString text;
    QChar sep;
    if (line.FIsSingleWord && distribute) {
        text = line.DistributedText();
        sep = ZeroWidthSpace;
    } else {
        text = line.FText;
        if (!line.FJustifyThisLine) {
            canvas.TextOut(x, y, text);
            return;
        }
        sep = breakChar;
    }
    // The split removes the separators, so their own width is added back with each gap; a
    // zero-width space counts as 0 whatever the font reports.
    const int32_t w = sep == ZeroWidthSpace ? 0 : canvas.TextWidth(QString(sep));
    const QStringList parts = text.split(sep);
    if (parts.size() < 2) {
        canvas.TextOut(x, y, text);
        return;
    }
    const std::vector<int32_t> gaps = SpacedGaps(float(extraSpace), int32_t(parts.size()));
    for (int i = 0; i < parts.size(); ++i) {
        canvas.TextOut(x, y, parts[i]);
        x += canvas.TextWidth(parts[i]);
        if (i < int(gaps.size()))
            x += w + gaps[size_t(i)];
    }
}

void DrawJustifiedLines(plat::Canvas& canvas, TRect& rect, const std::vector<TLine>& lines, TJustifyOptions options)
{
    const int32_t h = canvas.TextHeight(QStringLiteral("X"));
    bool usable = true;
    const QChar b = breakChar(canvas, usable);
    CanvasTextGuard guard(canvas);
    // The height is set before the measuring exit, so joMeasureOnly reports it through rect
    // without drawing.
    if (options & (joFitHeight | joMeasureOnly))
        rect.Bottom = rect.Top + int32_t(lines.size()) * h;
    if (options & joMeasureOnly)
        return;
    const unsigned oldAlign = canvas.TextAlign();
    canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    for (size_t i = 0; i < lines.size(); ++i) {
        const TLine& l = lines[i];
        const int32_t y = rect.Top + int32_t(i) * h;
        const int32_t extra = rect.Width() - l.FLengthPx;
        if (!usable || (options & joManualSpacing)) {
            DrawSpacedLine(canvas, rect.Left, y, l, extra, b, options & joDistribute);
        } else if (l.FIsSingleWord && (options & joDistribute)) {
            canvas.SetTextJustification(0, 0);
            DrawSpacedLine(canvas, rect.Left, y, l, extra, b, true);
        } else {
            // The canvas spreads extra over the break characters of the text drawn next. The
            // setting lasts, so a line that is not justified has to reset it.
            if (l.FJustifyThisLine && l.FNumBreakChars > 0)
                canvas.SetTextJustification(extra, l.FNumBreakChars);
            else
                canvas.SetTextJustification(0, 0);
            canvas.TextOut(rect.Left, y, l.FText);
        }
    }
    canvas.SetTextAlign(oldAlign);
}

void DrawAlignedLines(plat::Canvas& canvas, TRect& rect, const std::vector<TLine>& lines, TAlignment alignment,
                      bool fitHeight)
{
    const int32_t h = canvas.TextHeight(QStringLiteral("X"));
    CanvasTextGuard guard(canvas);
    if (fitHeight)
        rect.Bottom = rect.Top + int32_t(lines.size()) * h;
    const unsigned oldAlign = canvas.TextAlign();
    canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t tw = canvas.TextWidth(lines[i].FText);
        int32_t x = rect.Left;
        // The spare width decides the start: in a 100 pixel rectangle a 40 pixel line starts at 60
        // when set right and at 30 when centred. A line wider than the rectangle starts left of
        // it.
        if (alignment == TAlignment::taRightJustify)
            x = rect.Left + rect.Width() - tw;
        else if (alignment == TAlignment::taCenter)
            x = rect.Left + (rect.Width() - tw) / 2;
        canvas.TextOut(x, rect.Top + int32_t(i) * h, lines[i].FText);
    }
    canvas.SetTextAlign(oldAlign);
}

void DrawJustifiedText(plat::Canvas& canvas, const QString& text, TRect& rect, TJustifyOptions options)
{
    DrawJustifiedLines(canvas, rect, BreakIntoLines(canvas, text, rect, options & joJustifyLastLines), options);
}

void DrawAlignedText(plat::Canvas& canvas, const QString& text, TRect& rect, TAlignment alignment,
                     TJustifyOptions options)
{
    DrawAlignedLines(canvas, rect, BreakIntoLines(canvas, text, rect, false), alignment, options & joFitHeight);
}
