#pragma once
// The arithmetic of the picture gallery and the page thumbnails, apart from
// their windows: the flowing cell layout (rows filled greedily and centred),
// the visible range of a view, fitting a picture into its box, the order in
// which pages are rendered and the captions of the page thumbnails.
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace workshop {

struct TFlowLayoutParams {
    int32_t ItemWidth = 128;
    int32_t ItemHeight = 96;
    int32_t ItemPadding = 8;
    int32_t HorizontalSpacing = 12;
    int32_t VerticalSpacing = 12;
    int32_t CaptionGap = 6;
    // Text height of the font plus 2.
    int32_t CaptionHeight = 0;
};

struct TFlowLayout {
    std::vector<QRect> Cells; // content coordinates, one per item
    int32_t ContentWidth = 0;
    int32_t ContentHeight = 0;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
};

// Lays count cells out for a client clientWidth wide (1 when not positive).
TFlowLayout FlowLayoutCells(const TFlowLayoutParams& p, int32_t count, int32_t clientWidth);

// The first and last cell meeting the view (content coordinates): visits in
// order and stops at the first cell wholly below the view after a visible
// one. False (both -1) when none is visible.
bool FlowVisibleRange(const std::vector<QRect>& cells, const QRect& view, int32_t& first, int32_t& last);

// The rectangle a picture of size pic is drawn into inside box: scaled down
// to fit (never enlarged), rounded halves to even, centred. A picture or box
// of no size fills the whole box.
QRect FitPictureRect(const QRect& box, QSize pic);

// The size of a page of pageW x pageH pixels fitted proportionally into a
// square of side pixels.
QSize FitPageSize(int32_t pageW, int32_t pageH, int32_t side);

// The pages a to b (clamped to the page count) without a cached thumbnail,
// nearest to the middle of the clamped range first. Nothing for no pages.
std::vector<int32_t> ThumbnailQueue(int32_t a, int32_t b, int32_t pageCount, const std::function<bool(int32_t)>& cached);

// "Page %d (builds %d-%d)" or "Page %d (build %d)"; all numbers 0-based in.
QString ThumbnailCaption(int32_t page, int32_t firstBuild, int32_t lastBuild);

} // namespace workshop
