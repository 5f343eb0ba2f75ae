/*
 * Combines and tests rectangles held as four edges. One whose right edge is not past its left, or
 * bottom not past its top, counts as empty.
 */
#include "designer/DesignBoxTypes.h"

#include <algorithm>

TRect TRect::Normalized() const
{
    return TRect{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                 std::max(Top, Bottom)};
}

TRect UnionRect(const TRect& a, const TRect& b)
{
    // Two empty inputs give an all-zero rectangle, so stray coordinates are not carried on.
    if (b.IsEmpty())
        return a.IsEmpty() ? TRect{} : a;
    if (a.IsEmpty())
        return b;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

static bool emptyF(const TRectF& r)
{
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

TRectF UnionRectF(const TRectF& a, const TRectF& b)
{
    if (emptyF(b))
        return emptyF(a) ? TRectF{} : a;
    if (emptyF(a))
        return b;
    return TRectF{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                  std::max(a.Bottom, b.Bottom)};
}

bool IntersectRect(const TRect& a, const TRect& b)
{
    // Touching edges do not intersect: spans 0..10 and 10..20 give l = r = 10.
    const int32_t l = std::max(a.Left, b.Left), t = std::max(a.Top, b.Top);
    const int32_t r = std::min(a.Right, b.Right), btm = std::min(a.Bottom, b.Bottom);
    return r > l && btm > t;
}
