#pragma once
// The designer's page and build arithmetic, apart from its window: the page
// slider's labelled ticks and their texts, the scroll bar's large change,
// the page a build or a data line lies on, the offset choices of a page and
// the notification line of a template. Pixel widths come in as numbers, so
// nothing here needs a widget.
#include "document/LabSet.h"

#include <QString>

#include <cstdint>
#include <vector>

class TJobSet;

namespace workshop {

// 1, 2 or 5 times a power of ten, the smallest not below n (1 for n <= 1).
int32_t NiceStep(int32_t n);

// The slider's tick step for count pages: available = client width, labelWidth
// = the pixel width of the widest number plus its margin, spacing = the gap
// between two numbers. count + 1 means no intermediate labels.
int32_t PageTickStep(int32_t count, int32_t clientWidth, int32_t labelWidth, double spacing);

// One entry per page (index 0 = page 1): labelled when a multiple of step
// and not within half a step of the last page.
std::vector<bool> PageShowEvery(int32_t pageCount, int32_t step);

// The text of tick index (1-based) given the previous tick asked: the first
// and the last tick their number, another the first labelled page after the
// previous tick up to this one, or nothing.
QString PageTickText(const std::vector<bool>& showEvery, int32_t pageCount, int32_t index, int32_t previousTick);

// 2 up to 10 pages, 5 up to 50, 10 up to 200, 25 above.
int32_t PageScrollLargeChange(int32_t pageCount);

// The offset choices of a page of across x down labels, in their order.
struct TOffsetChoice {
    QString Caption;
    TOFFsetType Code;
};
std::vector<TOffsetChoice> OffsetChoices(int32_t across, int32_t down);

// The first page of a build (1-based): its offset in template positions,
// each entry after the first raised by the empty builds met so far
// (itself included); -1 when labelsPerPage is 0 or the build is unknown.
int32_t BuildFirstPage(const std::vector<int32_t>& buildOffsets, int32_t build, int32_t labelsPerPage);

// The page of data line index of a build and list (1-based): the line
// after the largest counters of the builds before, scaled by the list's
// user templates per label brick (1 when either count is missing); -1 when
// labelsPerPage is 0.
int32_t DataItemPage(const TJobSet& job, int32_t build, int32_t list, int32_t index, int32_t labelsPerPage);

// The notification line of a template: remarks, and on thermal jobs the
// guidance system and the dials ("h,v"; other counts are dropped).
QString GuidanceNotice(const QString& guide, const QString& remarks, const QString& dials, bool thermal);

} // namespace workshop
