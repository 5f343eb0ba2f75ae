/*
 * Pure arithmetic for a flowing grid of cells, for fitting pictures and pages, and for the order
 * and captions of page thumbnails. Nothing is kept between calls. The cells that the layout
 * returns, running row by row from the top, are what the visible range search expects, because its
 * early stop relies on that order.
 */
#include "workshop/model/WorkshopGallery.h"

#include "platform/rtl/Rtl.h"

#include <algorithm>
#include <cstdlib>

namespace workshop {

TFlowLayout FlowLayoutCells(const TFlowLayoutParams& p, int32_t count, int32_t clientWidth)
{
    TFlowLayout out;
    const int32_t W = p.ItemWidth + 2 * p.ItemPadding;
    const int32_t H = p.CaptionHeight + p.ItemHeight + p.CaptionGap + 2 * p.ItemPadding;
    const int32_t CW = clientWidth > 0 ? clientWidth : 1;
    out.CellWidth = W;
    out.CellHeight = H;
    out.Cells.resize(std::max(0, count));
    int32_t rows = 0, widest = 0;
    for (int32_t i = 0; i < count;) {
        // A row takes at least one cell, even one wider than the client.
        int32_t k = 1;
        // The test is the width of a row with one cell more. With cells 144 wide, spacing 12 and a
        // client of 500, three cells take 456 and a fourth would need 612, so k stays 3.
        while (i + k < count && W + k * (W + p.HorizontalSpacing) <= CW)
            ++k;
        const int32_t rowWidth = W + (k - 1) * (W + p.HorizontalSpacing);
        widest = std::max(widest, rowWidth);
        // Each row is centred by its own width, so a shorter last row is centred too. A row wider
        // than the client starts at 0, not at a negative position.
        const int32_t x0 = rowWidth > CW ? 0 : (CW - rowWidth) / 2;
        const int32_t y = rows * (H + p.VerticalSpacing);
        for (int32_t j = 0; j < k; ++j)
            out.Cells[i + j] = QRect(x0 + j * (W + p.HorizontalSpacing), y, W, H);
        i += k;
        ++rows;
    }
    out.ContentHeight = rows > 0 ? rows * H + (rows - 1) * p.VerticalSpacing : 0;
    out.ContentWidth = std::max(widest, W);
    return out;
}

bool FlowVisibleRange(const std::vector<QRect>& cells, const QRect& view, int32_t& first, int32_t& last)
{
    first = -1;
    last = -1;
    for (int32_t i = 0; i < int32_t(cells.size()); ++i) {
        const QRect& r = cells[size_t(i)];
        if (r.intersects(view)) {
            if (first < 0)
                first = i;
            // Keeps moving on while cells are visible, so it ends on the last one met.
            last = i;
        } else if (first >= 0 && r.top() > view.bottom()) {
            break;
        }
    }
    return first >= 0 && last >= first;
}

QRect FitPictureRect(const QRect& box, QSize pic)
{
    if (pic.width() <= 0 || pic.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return box;
    // The limit of 1.0 prevents enlarging. A 400 x 200 picture in a 128 x 96 box gets s = 0.32 and
    // becomes 128 x 64, 16 below the top.
    const double s = std::min({double(box.height()) / pic.height(), double(box.width()) / pic.width(), 1.0});
    const int32_t w = int32_t(plat::RoundHalfEven(pic.width() * s));
    const int32_t h = int32_t(plat::RoundHalfEven(pic.height() * s));
    return QRect(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
}

QSize FitPageSize(int32_t pageW, int32_t pageH, int32_t side)
{
    if (pageW <= 0 || pageH <= 0)
        return QSize(side, side);
    // The longer side takes the full square and the other is at least 1 pixel: 2100 x 2970 with
    // side 100 gives 71 x 100.
    if (pageW >= pageH)
        return QSize(side, std::max(1, int32_t(plat::RoundHalfEven(double(pageH) * side / pageW))));
    return QSize(std::max(1, int32_t(plat::RoundHalfEven(double(pageW) * side / pageH))), side);
}

std::vector<int32_t> ThumbnailQueue(int32_t a, int32_t b, int32_t pageCount, const std::function<bool(int32_t)>& cached)
{
    std::vector<int32_t> out;
    if (pageCount <= 0)
        return out;
    auto clamp = [pageCount](int32_t v) { return v < 0 ? 0 : std::min(v, pageCount - 1); };
    a = clamp(a);
    b = clamp(b);
    for (int32_t p = a; p <= b; ++p)
        if (!cached || !cached(p))
            out.push_back(p);
    const int32_t m = (a + b) / 2;
    // The stable sort keeps the lower page first at equal distance: pages 2 to 6 come out as 4, 3,
    // 5, 2, 6.
    std::stable_sort(out.begin(), out.end(), [m](int32_t p, int32_t q) { return std::abs(p - m) < std::abs(q - m); });
    return out;
}

QString ThumbnailCaption(int32_t page, int32_t firstBuild, int32_t lastBuild)
{
    if (firstBuild < lastBuild)
        return QStringLiteral("Page %1 (builds %2-%3)").arg(page + 1).arg(firstBuild + 1).arg(lastBuild + 1);
    return QStringLiteral("Page %1 (build %2)").arg(page + 1).arg(firstBuild + 1);
}

} // namespace workshop
