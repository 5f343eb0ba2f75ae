#pragma once
// The designer's zoom steps, page jumps and typed scale, as plain rules the
// window's commands and the tests share.
#include <QString>

#include <cstdint>

namespace workshop {

// The percent one zoom-in step gives from a canvas scale (1.0 = 100 %),
// or -1 when the canvas is already at its maximum of 500 %.
int32_t ZoomInPercent(double scale);
// The percent one zoom-out step gives, or -1 at the minimum of 10 %. The
// steps stop at 20 %: 10 % is only reached by typing it.
int32_t ZoomOutPercent(double scale);

// The page a jump back by pageSize pages reaches (not below 0).
int32_t PageLeftTarget(int32_t page, int32_t pageSize);
// The page a jump forward reaches; it may be pageCount, which the page
// setter clamps to the last page. From the first page the jump lands on
// page pageSize - 1, so that the pages shown are counted from 1.
int32_t PageRightTarget(int32_t page, int32_t pageCount, int32_t pageSize);

// The percent a typed scale gives: a trailing "%" is dropped and the rest
// read as a whole number; anything else keeps currentPercent.
int32_t TypedScalePercent(const QString& text, int32_t currentPercent);

// The action of a view toggle switching alignment guides and permanent
// guides: switching one on switches the other off.
struct TGuideState {
    bool Guides = false;
    bool PermalignGuides = false;
};
TGuideState ToggleGuides(TGuideState state, bool permanent, bool on);

} // namespace workshop
