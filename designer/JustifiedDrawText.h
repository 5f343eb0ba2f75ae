#pragma once
// Word-wrapped text in a rectangle, set left, right, centred, fully
// justified or distributed, drawn line by line through plat::Canvas.
#include "designer/DesignBoxTypes.h"
#include "platform/gdi/Canvas.h"

#include <vector>

// One output line.
struct TLine {
    QString FText;
    int32_t FLengthPx = 0;
    int32_t FNumBreakChars = 0;
    bool FJustifyThisLine = false;
    bool FIsTrailingLine = false;
    bool FIsSingleWord = true;

    static TLine Create(const QString& text, int32_t lengthPx, bool justify, bool trailing, QChar breakChar);
    // The characters with a zero-width space between each two (single-word lines).
    QString DistributedText() const;
};

enum TJustifyOption : unsigned {
    joJustifyLastLines = 1,
    joDistribute = 2,
    joMeasureOnly = 4,
    joManualSpacing = 8,
    joFitHeight = 16,
};
using TJustifyOptions = unsigned;

int32_t StrCharCount(const QString& text, QChar c);
bool EndsWithLineBreak(const QString& text);
std::vector<TLine> BreakIntoLines(plat::Canvas& canvas, const QString& text, const TRect& rect, bool justifyLastLines);
// Extra pixels after each of parts - 1 gaps spreading extraSpace, carried fractions included.
std::vector<int32_t> SpacedGaps(float extraSpace, int32_t parts);
void DrawSpacedLine(plat::Canvas& canvas, int32_t x, int32_t y, const TLine& line, int32_t extraSpace, QChar breakChar,
                    bool distribute);
void DrawJustifiedLines(plat::Canvas& canvas, TRect& rect, const std::vector<TLine>& lines, TJustifyOptions options);
void DrawAlignedLines(plat::Canvas& canvas, TRect& rect, const std::vector<TLine>& lines, TAlignment alignment,
                      bool fitHeight);
void DrawJustifiedText(plat::Canvas& canvas, const QString& text, TRect& rect, TJustifyOptions options);
void DrawAlignedText(plat::Canvas& canvas, const QString& text, TRect& rect, TAlignment alignment,
                     TJustifyOptions options);
