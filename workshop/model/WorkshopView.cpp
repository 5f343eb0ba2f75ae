/*
 * Works out zoom percentages, page jump targets and guide states from plain values, without
 * touching a window or keeping state. The zoom functions use -1 to say there is nothing to do, so
 * callers must test for it before using the result as a percentage.
 */
#include "workshop/model/WorkshopView.h"

#include <algorithm>
#include <cmath>

namespace workshop {

namespace {
constexpr int32_t kMinPercent = 10;
constexpr int32_t kMaxPercent = 500;
constexpr int32_t kStep = 10;
// The smallest percent the zoom-out steps reach.
constexpr int32_t kMinStep = 20;
} // namespace

int32_t ZoomInPercent(double scale)
{
    const double p = scale * 100.0;
    // The limit test truncates while the step rounds: a scale of 4.996 is not yet at the limit,
    // rounds to 500 and returns 500. A scale of 4.95 also gives 500, not 505.
    if (int32_t(std::trunc(p)) == kMaxPercent)
        return -1;
    const int32_t r = int32_t(std::lround(p));
    return r < kMaxPercent ? std::min(r + kStep, kMaxPercent) : kMaxPercent;
}

int32_t ZoomOutPercent(double scale)
{
    const double p = scale * 100.0;
    if (int32_t(std::trunc(p)) == kMinPercent)
        return -1;
    const int32_t r = int32_t(std::lround(p));
    if (r <= kMinStep)
        return kMinStep;
    if (r > kMaxPercent)
        return kMaxPercent;
    return r - kStep;
}

int32_t PageLeftTarget(int32_t page, int32_t pageSize) { return std::max(0, page - pageSize); }

int32_t PageRightTarget(int32_t page, int32_t pageCount, int32_t pageSize)
{
    // With 20 pages and a jump of 5, page 0 leads to 4, then 9, 14 and finally 20.
    if (page == 0 && pageSize < pageCount)
        return pageSize - 1;
    return page + pageSize < pageCount - 1 ? page + pageSize : pageCount;
}

int32_t TypedScalePercent(const QString& text, int32_t currentPercent)
{
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    bool ok = false;
    // The second trim accepts "150 %". Text such as "12.5" fails to parse and keeps the current
    // percentage.
    const int32_t v = t.trimmed().toInt(&ok);
    return ok ? v : currentPercent;
}

TGuideState ToggleGuides(TGuideState state, bool permanent, bool on)
{
    if (permanent) {
        state.PermalignGuides = on;
        if (on)
            state.Guides = false;
    } else {
        state.Guides = on;
        if (on)
            state.PermalignGuides = false;
    }
    return state;
}

} // namespace workshop
