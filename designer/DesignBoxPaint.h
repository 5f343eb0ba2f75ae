#pragma once
// Painting of a design canvas in its two layers: the page buffer (page,
// background picture, grid, guides, items, selection marks) and the drawing
// surface around it (rulers, rubber band). Works on any plat::Canvas.
#include "designer/DesignBoxTypes.h"
#include "platform/gdi/Canvas.h"

#include <QBrush>
#include <QImage>
#include <QString>

#include <unordered_map>
#include <vector>

class TDesignBox;
class TDesignBoxBaseItem;

// Ruler labels: the value rounded to halves, "½" for the half.
QString FormatHalves(double x);
// Distance in units between labelled ticks at a zoom.
int32_t RulerMajorInterval(TDesignMeasurementSystem system, double zoom);

struct TRulerTick {
    int32_t Position = 0; // pixels from the ruler's start
    int32_t Length = 0;   // 8 major, 4 minor
    QString Label;        // major ticks only
};
std::vector<TRulerTick> RulerTicks(TDesignMeasurementSystem system, double zoom, int32_t lengthPx);

// Positions start, start + step, ... up to start + extent; none for a step
// below one pixel (a fine grid at a small zoom is left out, not looped on).
std::vector<int32_t> GridLinePositions(int32_t start, int32_t step, int32_t extent);

// Place of a background picture in the destination.
TRect ImageDestRect(TSize picture, TSize dest, bool centre, bool proportional, bool force);
// Where the box's background picture goes in a page of the given pixel size.
TRect DesignBackgroundRect(const TDesignBox& box, TSize page);

struct TDesignPaintState {
    std::vector<TPoint> AlignmentGuides; // Mu; filled while dragging
    TRect VisibleArea{0, 0, INT32_MAX / 2, INT32_MAX / 2};
    bool FullRedraw = true;
    // Items whose paint failed in the last paint (the rest of the page still painted).
    int32_t FailedItems = 0;
    // Where each item painted, for the kinds whose paint keeps to known
    // bounds (DesignItemPaintBounds right after its paint): a page paint
    // records them (a whole page starts afresh), an area repaint leaves out
    // the items recorded outside its area. Null: nothing recorded.
    std::unordered_map<const TDesignBoxBaseItem*, TRect>* PaintedBounds = nullptr;
    // Page areas (page pixels) to repaint on a drawing surface kept at its
    // size from the last redraw, when only what lies in them changed (an
    // item dragged); empty: the whole surface. RenderDesignSurface empties
    // it when it painted the whole surface after all.
    std::vector<TRect> Areas;
    // Set by RenderDesignSurface for one area's paint (under a clip to it).
    const TRect* Area = nullptr;
};

// What the item's paint (its selection marks included) can touch, for the
// designer's own rectangles, ellipses, lines, pictures and plain texts as they
// paint now; a text's extent is the one its last paint measured. False for
// every other kind (and a placeholder, a turned text, stretched or spaced
// characters), whose paint may reach anywhere.
bool DesignItemPaintBounds(const TDesignBox& box, const TDesignBoxBaseItem* item, TRect& bounds);
// The page areas (pixels) that alignment guides at these points (Mu, as
// TDesignPaintState holds them) are painted in.
std::vector<TRect> DesignAlignmentGuideAreas(TDesignBox& box, const std::vector<TPoint>& guides);

// Paints one item (and its selection marks when selected); false when the
// item could not be painted.
bool PaintDesignItem(TDesignBoxBaseItem* item, plat::Canvas& canvas);
// The page layer at the box's zoom, page pixel (0, 0) at the canvas origin.
void PaintDesignPage(TDesignBox& box, plat::Canvas& canvas, TDesignPaintState& state);
// The page buffer and the drawing surface of one design box, kept between
// redraws: a redraw at an unchanged size reuses them instead of allocating
// (and first touching) tens of megabytes at a high zoom.
struct TDesignRenderBuffers {
    QImage Page;    // the zoomed page, page pixel (0, 0) at its top-left corner
    QImage Surface; // background, the page at the ruler offset, rulers
};
// Repaints the page buffer of the box at its zoom, reallocating it only when
// the zoomed page size changed. Left null when the page is too large to hold.
void RenderDesignPage(TDesignBox& box, TDesignPaintState& state, QImage& buffer);
QImage RenderDesignPage(TDesignBox& box, TDesignPaintState& state);
// The drawing surface: background, page buffer at the ruler offset, rulers.
// The brush of the drawing surface's background over an area of extent
// pixels from origin: the box's background colour, or its gradient to the
// background options' second colour (without one, the background colour 25
// darker on the 0..240 luminance scale), vertical unless horizontal.
QBrush DesignBackgroundBrush(TDesignBox& box, QPoint origin, QSize extent);

const QImage& RenderDesignSurface(TDesignBox& box, TDesignPaintState& state, TDesignRenderBuffers& buffers,
                                  int32_t marginPx = 20);
QImage RenderDesignSurface(TDesignBox& box, TDesignPaintState& state, int32_t marginPx = 20);
// Rulers on the surface with the page at pageOffset.
void PaintRulers(TDesignBox& box, plat::Canvas& canvas, TPoint pageOffset, TSize surface);
// Size of the zoomed page in pixels.
TSize ZoomedPageSize(const TDesignBox& box);
// Where the page starts on the drawing surface: the rulers' thickness, or
// (0, 0) without rulers.
TPoint DesignPageOffset(const TDesignBox& box);
