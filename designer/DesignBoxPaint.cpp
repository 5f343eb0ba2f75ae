#include "designer/DesignBoxPaint.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemSizable.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "foundation/classGraphicUtils.h"
#include "platform/gdi/RasterImage.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <typeinfo>


namespace {

plat::Rect pr(const TRect& r)
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

int32_t truncI(double v)
{
    return int32_t(std::trunc(v));
}

} // namespace

QString FormatHalves(double x)
{
    const double h = std::nearbyint(2 * x) / 2;
    QString s;
    if (h < 0)
        s = QStringLiteral("-");
    const double a = std::fabs(h);
    const int whole = int(std::floor(a));
    const bool half = a - whole > 0.25;
    if (!half)
        return s + QString::number(whole);
    if (whole == 0)
        return s + QChar(0x00BD);
    return s + QString::number(whole) + QChar(0x00BD);
}

int32_t RulerMajorInterval(TDesignMeasurementSystem system, double zoom)
{
    int32_t n = system == TDesignMeasurementSystem::dbImperial ? 16 : 10;
    if (zoom < 0.25)
        n *= 4;
    else if (zoom < 0.75)
        n *= 2;
    else if (zoom > 1.5)
        n = truncI(n / 2.0);
    return n;
}

std::vector<TRulerTick> RulerTicks(TDesignMeasurementSystem system, double zoom, int32_t lengthPx)
{
    std::vector<TRulerTick> out;
    if (zoom <= 0)
        return out;
    const int32_t n = RulerMajorInterval(system, zoom);
    for (int32_t g = 1;; ++g) {
        const double mm = system == TDesignMeasurementSystem::dbImperial ? g * 25.4 / 16 : g;
        const int32_t pos = RoundEven(zoom * DesignMMToPixelsF(mm));
        if (pos > lengthPx)
            break;
        TRulerTick t;
        t.Position = pos;
        if (g % n == 0) {
            t.Length = 8;
            const double v = system == TDesignMeasurementSystem::dbImperial ? g / 16.0
                             : system == TDesignMeasurementSystem::dbMetricCent ? g / 10.0
                                                                                 : g;
            t.Label = FormatHalves(v);
        } else if (g % 2 == 0) {
            t.Length = 4;
        } else {
            continue;
        }
        out.push_back(t);
    }
    return out;
}

std::vector<int32_t> GridLinePositions(int32_t start, int32_t step, int32_t extent)
{
    std::vector<int32_t> out;
    if (step < 1 || extent < 0)
        return out;
    for (int64_t v = start; v <= int64_t(start) + extent; v += step)
        out.push_back(int32_t(v));
    return out;
}

TRect ImageDestRect(TSize pic, TSize dest, bool centre, bool proportional, bool force)
{
    int32_t w = pic.cx, h = pic.cy;
    if (force || (proportional && (pic.cx > dest.cx || pic.cy > dest.cy))) {
        if (!proportional) {
            w = dest.cx;
            h = dest.cy;
        } else if (dest.cx > 0 && dest.cy > 0 && pic.cx > 0 && pic.cy > 0) {
            // The picture scaled to fit, keeping its aspect ratio.
            const double s = std::min(double(dest.cx) / pic.cx, double(dest.cy) / pic.cy);
            w = truncI(pic.cx * s);
            h = truncI(pic.cy * s);
        }
    }
    TRect r{0, 0, w, h};
    if (centre)
        r.Offset((dest.cx - w) / 2, (dest.cy - h) / 2);
    return r;
}

TRect DesignBackgroundRect(const TDesignBox& box, TSize sz)
{
    using P = TDesignBoxBackgroundPosition;
    const auto& st = box.CanvasState();
    const TSize pic{st.BackgroundPicture.width(), st.BackgroundPicture.height()};
    switch (st.BackgroundPos) {
    case P::bgStretch: return {0, 0, sz.cx, sz.cy};
    case P::bgStretchProp: return ImageDestRect(pic, sz, true, true, true);
    case P::bgCentre: return ImageDestRect(pic, sz, true, false, false);
    case P::bgTopLeft: return {0, 0, pic.cx, pic.cy};
    case P::bgTopRight: return {sz.cx - pic.cx, 0, sz.cx, pic.cy};
    case P::bgBottomLeft: return {0, sz.cy - pic.cy, pic.cx, sz.cy};
    case P::bgBottomRight: return {sz.cx - pic.cx, sz.cy - pic.cy, sz.cx, sz.cy};
    case P::bgDesigned:
        return (st.BGSize.cx == 0 || st.BGSize.cy == 0)
                   ? TRect{st.BGPos.x, st.BGPos.y, st.BGPos.x + pic.cx, st.BGPos.y + pic.cy}
                   : TRect{st.BGPos.x, st.BGPos.y, st.BGPos.x + st.BGSize.cx, st.BGPos.y + st.BGSize.cy};
    }
    return {};
}

TPoint DesignPageOffset(const TDesignBox& box)
{
    return box.RulerOptions().Visible() ? TPoint{28, 22} : TPoint{};
}

TSize ZoomedPageSize(const TDesignBox& box)
{
    const double z = box.ScaleFactor();
    return {std::max(1, truncI(z * DesignMMToPixelsF(box.PageWidthMM()))),
            std::max(1, truncI(z * DesignMMToPixelsF(box.PageHeightMM())))};
}

bool DesignItemPaintBounds(const TDesignBox& box, const TDesignBoxBaseItem* item, TRect& bounds)
{
    // Exact kinds: a subclass may paint more than its base.
    const std::type_info& kind = typeid(*item);
    const TDesignBoxItemSizable* sizable = nullptr;
    const auto* s = dynamic_cast<const TDesignBoxItemFilledShape*>(item);
    const TDesignBoxItemText* text = nullptr;
    if (kind == typeid(TDesignBoxItemLine)) {
        // Its ends lie on its rectangle (a diagonal, or a line through the
        // centre cut at the edges), its end handles on them.
        const auto* line = static_cast<const TDesignBoxItemLine*>(item);
        if (line->ShowPlaceholder())
            return false;
        sizable = line;
    } else {
        if (!s || s->ShowPlaceholder())
            return false;
        sizable = s;
        if (kind == typeid(TDesignBoxItemText)) {
            text = static_cast<const TDesignBoxItemText*>(item);
            if (text->Angle() != 0 || text->CharAngle() != 0 || (text->CharWidth() > 0 && text->CharWidth() != 100) ||
                (text->CharSpacing() > 0 && text->CharSpacing() != 100) ||
                text->TextAutoSize() == TDesignTextAutoSize::tasStretch || text->ColourCoded())
                return false;
        } else if (kind == typeid(TDesignBoxItemGraphic)) {
            if (static_cast<const TDesignBoxItemGraphic*>(item)->Picture().isNull())
                return false; // its caption is centred on the item, whatever its width
        } else if (kind != typeid(TDesignBoxItemRectangle) && kind != typeid(TDesignBoxItemEllipse)) {
            return false;
        }
    }
    TRect r = item->RectPixels().Normalized();
    if (text) {
        // The measured text, with room for glyphs that reach past their
        // advance and for underlines.
        TRect t = text->TextRectPixels().Normalized();
        const int32_t h = std::max<int32_t>(t.Height(), 1);
        t.Inflate(h / 2 + 2, h / 2 + 2);
        r = UnionRect(r, t);
    }
    if (s && s->Angle() != 0) {
        // Turned about its centre: within the circle through its corners.
        const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
        const double radius = std::hypot(r.Width(), r.Height()) / 2.0 + 1;
        r = {int32_t(std::floor(cx - radius)), int32_t(std::floor(cy - radius)), int32_t(std::ceil(cx + radius)),
             int32_t(std::ceil(cy + radius))};
    }
    // The pen centred on the edges and, on a selected item, the selection
    // frame, its padding and grab handles (a change of selection repaints
    // the item with room for them).
    const int32_t pen = int32_t(std::ceil(std::max(1.0, box.ScaleFactor()) * std::max(1, item->HitPenWidthPx())));
    int32_t margin = pen + 2;
    if (sizable->Selected()) {
        const TPoint pad = item->GetSelectionRectPaddingPx();
        margin += std::max(pad.x, pad.y) + 2 * sizable->HandleHalfSize() + std::max(1, item->SelectionStyle().PenWidth());
    }
    r.Inflate(margin, margin);
    bounds = r;
    return true;
}

std::vector<TRect> DesignAlignmentGuideAreas(TDesignBox& box, const std::vector<TPoint>& guides)
{
    // As paintGuides places them, each the whole length of the page.
    const double z = box.ScaleFactor();
    const TSize page = ZoomedPageSize(box);
    const int32_t w = std::max(1, box.AlignmentGuideOptions().WidthPx) + 2;
    std::vector<TRect> areas;
    for (const TPoint& g : guides) {
        const int32_t a = truncI(DesignMuToPixels(g.x) * z), b = truncI(DesignMuToPixels(g.y) * z);
        if (a != 0)
            areas.push_back({a - w, 0, a + w + 1, page.cy});
        else
            areas.push_back({0, b - w, page.cx, b + w + 1});
    }
    return areas;
}

bool PaintDesignItem(TDesignBoxBaseItem* item, plat::Canvas& canvas)
{
    auto* s = dynamic_cast<TDesignBoxItemSizable*>(item);
    const int dc = canvas.SaveDC();
    try {
        if (s) {
            s->Paint(canvas);
            if (s->Selected())
                s->PaintSelection(canvas);
        } else if (dynamic_cast<TDesignBoxUnknownItem*>(item)) {
            // An item of a class this program does not know: grey hatching.
            canvas.pen = plat::Pen{0x00A9A9A9, 1, plat::psSolid};
            canvas.brush = {0x00A9A9A9, plat::bsFDiagonal};
            canvas.Rectangle(pr(item->RectPixels().Normalized()));
        } else {
            // Items without a drawing of their own show their outline.
            canvas.pen = plat::Pen{0xDCDCDC, 1, plat::psSolid};
            canvas.brush.Style = plat::bsClear;
            canvas.Rectangle(pr(item->RectPixels().Normalized()));
        }
    } catch (...) {
        canvas.RestoreDC(dc);
        return false;
    }
    canvas.RestoreDC(dc);
    return true;
}

namespace {

// Styled one-pixel grid lines, all of one length from one start: the dash
// pattern is drawn once on a scratch strip and written into every line
// that lies wholly inside a plain image; the rest go through the line
// drawing. Gaps show the brush colour when the brush is solid, as the
// canvas draws them. Returns the lines that still need drawing.
std::vector<int32_t> styledGridLines(plat::Canvas& canvas, bool vertical, const std::vector<int32_t>& at,
                                     int32_t from, int32_t length)
{
    QImage* img = canvas.DirectImage();
    if (!img || length <= 0 || at.empty() || canvas.pen.Mode != plat::pmCopy || canvas.pen.Width > 1)
        return at;
    const int32_t across = vertical ? img->width() : img->height();
    const int32_t along = vertical ? img->height() : img->width();
    if (from < 0 || int64_t(from) + length > along)
        return at;
    QImage strip(vertical ? 1 : length, vertical ? length : 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        plat::Canvas sc(&strip);
        sc.pen = canvas.pen;
        sc.brush = {clWhite, plat::bsClear};
        sc.MoveTo(0, 0);
        sc.LineTo(vertical ? 0 : length, vertical ? length : 0);
        sc.End();
    }
    std::vector<bool> on(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        on[size_t(i)] = qAlpha(strip.pixel(vertical ? 0 : i, vertical ? i : 0)) != 0;
    const QRgb ink = plat::ToQColor(canvas.pen.PenColor).rgb() | 0xFF000000u;
    const bool opaque = canvas.brush.Style == plat::bsSolid;
    const QRgb gap = plat::ToQColor(canvas.brush.BrushColor).rgb() | 0xFF000000u;
    std::vector<int32_t> rest;
    const qsizetype stride = img->bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const bits = reinterpret_cast<QRgb*>(img->bits());
    for (int32_t p : at) {
        if (p < 0 || p >= across) {
            rest.push_back(p);
            continue;
        }
        QRgb* px = vertical ? bits + qsizetype(from) * stride + p : bits + qsizetype(p) * stride + from;
        const qsizetype stepPx = vertical ? stride : 1;
        for (int32_t i = 0; i < length; ++i, px += stepPx)
            if (on[size_t(i)])
                *px = ink;
            else if (opaque)
                *px = gap;
    }
    return rest;
}

// area: the lines and dots that miss it are left out (an area repaint under
// a clip to it); null: all.
void paintGrid(TDesignBox& box, plat::Canvas& canvas, const TRect* area)
{
    auto& g = box.GridOptions();
    const double z = box.ScaleFactor();
    const int32_t x0 = RoundEven(z * DesignMMToPixelsF(g.OffsetLeftMM()));
    const int32_t y0 = RoundEven(z * DesignMMToPixelsF(g.OffsetTopMM()));
    const int32_t step = RoundEven(z * DesignMMToPixelsF(g.SizeMm()));
    const int32_t w = truncI(z * DesignMMToPixelsF(box.PageWidthMM() - g.OffsetLeftMM() - g.OffsetRightMM()));
    const int32_t h = truncI(z * DesignMMToPixelsF(box.PageHeightMM() - g.OffsetTopMM() - g.OffsetBottomMM()));
    canvas.pen = plat::Pen{g.Color(), 1, plat::PenStyle(int(g.LineStyle())), plat::pmCopy};
    const auto style = g.Style();
    if (style == TDesignBoxGridStyle::dbgsDots) {
        canvas.brush = {g.Color(), plat::bsSolid};
        const int32_t dstep = DesignMMToPixels(z * g.SizeMm());
        if (dstep >= 1) {
            const int32_t xEnd = DesignMMToPixels(z * (box.PageWidthMM() - g.OffsetRightMM()));
            const int32_t yEnd = DesignMMToPixels(z * (box.PageHeightMM() - g.OffsetBottomMM()));
            for (int32_t y = DesignMMToPixels(g.OffsetTopMM()); y <= yEnd; y += dstep)
                for (int32_t x = DesignMMToPixels(g.OffsetLeftMM()); x < xEnd; x += dstep)
                    if (!area || IntersectRect(TRect{x - 1, y - 1, x + 1, y + 1}, *area))
                        canvas.FillRect({x - 1, y - 1, x + 1, y + 1});
        }
    }
    // Solid one-pixel lines that leave out their last point are one-pixel
    // wide fills of the same pixels, which the canvas writes straight into a
    // plain image; styled ones are written from one drawn dash pattern. The
    // pen ends where the last line would have left it.
    const bool fill = canvas.pen.Style == plat::psSolid && w > 0 && h > 0;
    const bool styled = !fill && canvas.pen.Style != plat::psClear && w > 0 && h > 0;
    const plat::Brush brush = canvas.brush;
    if (fill)
        canvas.brush = {g.Color(), plat::bsSolid};
    // Lines of one pixel at positions within [from, to); each line is drawn
    // whole (its dashes start where it starts).
    auto within = [](const std::vector<int32_t>& at, int32_t from, int32_t to) {
        std::vector<int32_t> in;
        for (int32_t v : at)
            if (v >= from && v < to)
                in.push_back(v);
        return in;
    };
    if (style == TDesignBoxGridStyle::dbgsVert || style == TDesignBoxGridStyle::dbgsBoth) {
        const std::vector<int32_t> all = GridLinePositions(x0, step, w);
        const bool reaches = !area || (area->Top < y0 + h && area->Bottom > y0);
        const std::vector<int32_t> xs = !area ? all : reaches ? within(all, area->Left, area->Right)
                                                              : std::vector<int32_t>{};
        for (int32_t x : styled ? styledGridLines(canvas, true, xs, y0, h) : xs) {
            if (fill) {
                canvas.FillRect({x, y0, x + 1, y0 + h});
                continue;
            }
            canvas.MoveTo(x, y0);
            canvas.LineTo(x, y0 + h);
        }
        if (!all.empty())
            canvas.MoveTo(all.back(), y0 + h);
    }
    if (style == TDesignBoxGridStyle::dbgsHorz || style == TDesignBoxGridStyle::dbgsBoth) {
        const std::vector<int32_t> all = GridLinePositions(y0, step, h);
        const bool reaches = !area || (area->Left < x0 + w && area->Right > x0);
        const std::vector<int32_t> ys = !area ? all : reaches ? within(all, area->Top, area->Bottom)
                                                              : std::vector<int32_t>{};
        for (int32_t y : styled ? styledGridLines(canvas, false, ys, x0, w) : ys) {
            if (fill) {
                canvas.FillRect({x0, y, x0 + w, y + 1});
                continue;
            }
            canvas.MoveTo(x0, y);
            canvas.LineTo(x0 + w, y);
        }
        if (!all.empty())
            canvas.MoveTo(x0 + w, all.back());
    }
    canvas.brush = brush;
    canvas.pen.Style = plat::psSolid;
}

// The length after which a straight line's pattern repeats (plat::Canvas
// draws styles one pixel wide only); 0 when not known.
int32_t dashPeriodPx(const plat::Pen& pen)
{
    if (pen.Width > 1)
        return 1;
    switch (pen.Style) {
    case plat::psSolid: return 1;
    case plat::psDash: return 8;
    case plat::psDot: case plat::psAlternate: return 2;
    case plat::psDashDot: return 6;
    case plat::psDashDotDot: return 8;
    default: return 0;
    }
}

void paintGuides(TDesignBox& box, plat::Canvas& canvas, const TDesignPaintState& state, bool withAlignment)
{
    const double z = box.ScaleFactor();
    const int32_t pw = truncI(z * DesignMMToPixelsF(box.PageWidthMM()));
    const int32_t ph = truncI(z * DesignMMToPixelsF(box.PageHeightMM()));
    auto& guides = box.Guides();
    for (int32_t i = 0; i < guides.Count(); ++i) {
        const TDesignBoxGuide* gd = guides.Items(i);
        canvas.pen = plat::Pen{gd->LineColour, std::max(1, gd->LineWidthPX), plat::PenStyle(int(gd->LineStyle)), plat::pmCopy};
        const int32_t p = DesignMMToPixels(gd->PositionMM() * z);
        if (gd->Orientation == TDesignOrientation::doVert) {
            canvas.MoveTo(p, 0);
            canvas.LineTo(p, ph);
        } else {
            canvas.MoveTo(0, p);
            canvas.LineTo(pw, p);
        }
    }
    if (withAlignment) {
        const auto& ag = box.AlignmentGuideOptions();
        for (const TPoint& g : state.AlignmentGuides) {
            canvas.pen = plat::Pen{ag.Colour, ag.WidthPx, plat::PenStyle(int(ag.Style)), plat::pmCopy};
            const int32_t a = truncI(DesignMuToPixels(g.x) * z), b = truncI(DesignMuToPixels(g.y) * z);
            // An area pass leaves out the guides that cannot reach it.
            // An area pass draws it only across the area, from a whole number
            // of dash periods on (the dashes follow from its start).
            int32_t from = a != 0 ? b : 0, to = a != 0 ? (b == 0 ? ph : b) : pw;
            if (const TRect* area = state.Area) {
                const int32_t m = std::max(1, ag.WidthPx) + 2;
                if (a != 0 ? a + m < area->Left || a - m > area->Right : b + m < area->Top || b - m > area->Bottom)
                    continue;
                if (const int32_t period = dashPeriodPx(canvas.pen); period > 0) {
                    const int32_t near = (a != 0 ? area->Top : area->Left) - m;
                    if (near > from)
                        from += (near - from) / period * period;
                    to = std::min(to, (a != 0 ? area->Bottom : area->Right) + m);
                    if (from >= to)
                        continue;
                }
            }
            if (a != 0) {
                canvas.MoveTo(a, from);
                canvas.LineTo(a, to);
            } else {
                canvas.MoveTo(from, b);
                canvas.LineTo(to, b);
            }
        }
    }
    canvas.pen.Style = plat::psSolid;
}

// An opaque background picture over the whole page hides the page fill and
// its frame, which need not be drawn then.
bool backgroundHidesPage(const TDesignBox& box, TSize sz, plat::Canvas& canvas)
{
    const QImage& pic = box.CanvasState().BackgroundPicture;
    if (pic.isNull() || pic.hasAlphaChannel() || canvas.copyMode != plat::cmSrcCopy || canvas.HasClip() ||
        !canvas.WorldTransform().isIdentity())
        return false;
    const TRect r = DesignBackgroundRect(box, sz);
    return r.Left <= 0 && r.Top <= 0 && r.Right >= sz.cx && r.Bottom >= sz.cy;
}

// An item and where it painted last, for the area passes of one redraw:
// looked up once, not once per area.
struct TAreaItem {
    TDesignBoxBaseItem* Item;
    TRect Bounds;
    bool Known;
};

std::vector<TAreaItem> areaItems(TDesignBox& box, const TDesignPaintState& state)
{
    std::vector<TAreaItem> out;
    auto& items = box.Items();
    out.reserve(size_t(items.Count()));
    for (int32_t i = 0; i < items.Count(); ++i) {
        TDesignBoxBaseItem* item = items.Items(i);
        if (!item->Visible())
            continue;
        const auto found = state.PaintedBounds->find(item);
        const bool known = found != state.PaintedBounds->end();
        out.push_back({item, known ? found->second : TRect{}, known});
    }
    return out;
}

void paintDesignPage(TDesignBox& box, plat::Canvas& canvas, TDesignPaintState& state, std::vector<TAreaItem>* known);

} // namespace

void PaintDesignPage(TDesignBox& box, plat::Canvas& canvas, TDesignPaintState& state)
{
    paintDesignPage(box, canvas, state, nullptr);
}

namespace {

// With known (an area pass), the items are those, in order, with the
// bounds recorded before the pass.
void paintDesignPage(TDesignBox& box, plat::Canvas& canvas, TDesignPaintState& state, std::vector<TAreaItem>* known)
{
    const TSize sz = ZoomedPageSize(box);
    const plat::Rect page{0, 0, sz.cx, sz.cy};
    const auto style = box.PageStyle();
    const bool hidden = backgroundHidesPage(box, sz, canvas);
    const bool hatched = style != TBrushStyle::bsSolid && style != TBrushStyle::bsClear;
    // Hatches repeat every 8 pixels from the device origin: on a plain image
    // the first band is drawn and copied down the page.
    QImage* direct = hatched && !hidden ? canvas.DirectImage() : nullptr;
    const plat::Rect fillArea = direct && sz.cy > 16 ? plat::Rect{0, 0, sz.cx, 8} : page;
    if (hatched) {
        canvas.pen = plat::Pen{clWhite, 1, plat::psSolid};
        canvas.brush = {clWhite, plat::bsSolid};
        if (!hidden)
            canvas.FillRect(fillArea);
    }
    // A hatched page shows black lines on white whatever its colour.
    const TColor pageColour = hatched ? clBlack : box.PageColor();
    canvas.brush = {pageColour, plat::BrushStyle(int(style))};
    if (style != TBrushStyle::bsClear && !hidden)
        canvas.FillRect(fillArea);
    if (fillArea != page) {
        const qsizetype stride = direct->bytesPerLine();
        uchar* bits = direct->bits();
        const size_t rowBytes = size_t(std::min(sz.cx, direct->width())) * sizeof(QRgb);
        for (int32_t y = 8, end = std::min(sz.cy, direct->height()); y < end; ++y)
            std::memcpy(bits + y * stride, bits + (y - 8) * stride, rowBytes);
    }
    if (box.PageBorder() == TBorderStyle::bsSingle) {
        canvas.pen = plat::Pen{plat::Color(0x696969), 1, plat::psSolid};
        canvas.MoveTo(page.Left, page.Top);
        if (!hidden) {
            canvas.LineTo(page.Right - 1, page.Top);
            canvas.LineTo(page.Right - 1, page.Bottom - 1);
            canvas.LineTo(page.Left, page.Bottom - 1);
            canvas.LineTo(page.Left, page.Top);
        }
    }
    const auto& st = box.CanvasState();
    if (!st.BackgroundPicture.isNull()) {
        const TRect r = DesignBackgroundRect(box, sz);
        QImage* img = canvas.smoothStretch || canvas.copyMode != plat::cmSrcCopy ? nullptr : canvas.DirectImage();
        if (!img || !plat::StretchDrawNearest(*img, QRect(r.Left, r.Top, r.Width(), r.Height()), st.BackgroundPicture))
            canvas.StretchDraw(pr(r), st.BackgroundPicture);
    }
    auto& grid = box.GridOptions();
    if (grid.Visible() && !grid.OnTop())
        paintGrid(box, canvas, state.Area);
    auto& guides = box.Guides();
    if (guides.Visible() && !guides.OnTop())
        paintGuides(box, canvas, state, false);
    state.FailedItems = 0;
    auto& items = box.Items();
    if (state.PaintedBounds && !state.Area)
        state.PaintedBounds->clear();
    // Paints the item unless an area pass leaves it out, and records where it painted.
    auto paintItem = [&](TDesignBoxBaseItem* item, TAreaItem* entry) {
        if (state.Area) {
            // An area repaint: what was recorded outside it stays as it is.
            if (entry) {
                if (entry->Known && !IntersectRect(entry->Bounds, *state.Area))
                    return;
            } else if (const auto found = state.PaintedBounds->find(item);
                       found != state.PaintedBounds->end() && !IntersectRect(found->second, *state.Area)) {
                return;
            }
        } else if (!state.FullRedraw && !IntersectRect(item->RectPixels().Normalized(), state.VisibleArea)) {
            return;
        }
        if (!PaintDesignItem(item, canvas))
            ++state.FailedItems;
        if (state.PaintedBounds) {
            TRect b;
            const bool has = DesignItemPaintBounds(box, item, b);
            if (has)
                (*state.PaintedBounds)[item] = b;
            else
                state.PaintedBounds->erase(item);
            if (entry)
                *entry = {item, b, has};
        }
    };
    if (known && state.Area && state.PaintedBounds) {
        for (TAreaItem& entry : *known)
            paintItem(entry.Item, &entry);
    } else {
        for (int32_t i = 0; i < items.Count(); ++i)
            if (TDesignBoxBaseItem* item = items.Items(i); item->Visible())
                paintItem(item, nullptr);
    }
    if (grid.Visible() && grid.OnTop())
        paintGrid(box, canvas, state.Area);
    if (guides.Visible() && (guides.OnTop() || !state.AlignmentGuides.empty()))
        paintGuides(box, canvas, state, true);
}

void paintPageInto(TDesignBox& box, TDesignPaintState& state, QImage& page)
{
    // A solid page covers the whole buffer and a hatched one starts with
    // white of its own; only a clear page shows what lies under it.
    if (box.PageStyle() == TBrushStyle::bsClear)
        page.fill(Qt::white);
    plat::Canvas canvas(&page);
    PaintDesignPage(box, canvas, state);
    canvas.End();
}

} // namespace

void RenderDesignPage(TDesignBox& box, TDesignPaintState& state, QImage& buffer)
{
    const TSize sz = ZoomedPageSize(box);
    plat::FitRasterImage(buffer, sz.cx, sz.cy);
    if (buffer.isNull()) {
        state.FailedItems = 0;
        return;
    }
    paintPageInto(box, state, buffer);
}

QImage RenderDesignPage(TDesignBox& box, TDesignPaintState& state)
{
    QImage img;
    RenderDesignPage(box, state, img);
    return img;
}

void PaintRulers(TDesignBox& box, plat::Canvas& canvas, TPoint off, TSize surface)
{
    auto& ro = box.RulerOptions();
    const double z = box.ScaleFactor();
    canvas.pen.Style = plat::psClear;
    canvas.brush = {ro.BackgroundColor(), plat::bsSolid};
    canvas.FillRect({off.x, 0, surface.cx, off.y});
    canvas.FillRect({0, off.y, off.x, surface.cy});
    canvas.pen = plat::Pen{ro.ForegroundColor(), 1, plat::psSolid};
    canvas.MoveTo(off.x, off.y - 1);
    canvas.LineTo(surface.cx, off.y - 1);
    canvas.MoveTo(off.x - 1, off.y);
    canvas.LineTo(off.x - 1, surface.cy);
    canvas.font.Name = ro.Font().Name();
    canvas.font.SetSize(std::max(1, ro.Font().Size() > 10 ? 8 : ro.Font().Size()));
    canvas.font.FontColor = ro.ForegroundColor();
    canvas.brush.Style = plat::bsClear;
    const unsigned align = canvas.TextAlign();
    canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    const int32_t bottom = off.y - 1, right = off.x - 1;
    for (const TRulerTick& t : RulerTicks(ro.MeasurementSystem(), z, surface.cx - off.x)) {
        const int32_t x = off.x + t.Position;
        canvas.MoveTo(x, bottom);
        canvas.LineTo(x, bottom - t.Length);
        if (!t.Label.isEmpty()) {
            const plat::Size e = canvas.TextExtent(t.Label);
            canvas.TextOut(x - e.cx / 2, std::max(0, bottom - e.cy - 9), t.Label);
        }
    }
    for (const TRulerTick& t : RulerTicks(ro.MeasurementSystem(), z, surface.cy - off.y)) {
        const int32_t y = off.y + t.Position;
        canvas.MoveTo(right, y);
        canvas.LineTo(right - t.Length, y);
        if (!t.Label.isEmpty()) {
            const plat::Size e = canvas.TextExtent(t.Label);
            canvas.TextOut(std::max(0, right - e.cx - t.Length - 1), y - e.cy / 2, t.Label);
        }
    }
    canvas.SetTextAlign(align);
    canvas.pen = plat::Pen{clWhite, 1, plat::psSolid};
    canvas.brush = {clWhite, plat::bsSolid};
    canvas.Rectangle({0, 0, off.x - 1, off.y - 1});
    if (ro.ShowUnits()) {
        canvas.font.FontColor = ro.ForegroundColor();
        plat::Rect c{0, 0, off.x - 1, off.y - 1};
        canvas.DrawText(ro.Units(), c, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
}

QBrush DesignBackgroundBrush(TDesignBox& box, QPoint origin, QSize extent)
{
    const TDesignBoxBackgroundOptions& o = box.Background();
    const QColor from = plat::ToQColor(box.BackgroundColor());
    if (o.Gradient() == TDesignGradient::dgNone)
        return QBrush(from);
    const TColor second = o.BackgroundColorTo();
    const QColor to = plat::ToQColor(second == clNone || second == clDefault
                                         ? TGraphicUtils::adjustLuminance(box.BackgroundColor(), -25)
                                         : second);
    const QPointF end = o.Gradient() == TDesignGradient::dgHorizontal
                            ? QPointF(origin.x() + extent.width(), origin.y())
                            : QPointF(origin.x(), origin.y() + extent.height());
    QLinearGradient g(origin, end);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return QBrush(g);
}

namespace {

// Around the page at off (pw x ph) on the surface: the background, and the
// rulers when shown.
void paintAroundPage(TDesignBox& box, QImage& target, TPoint off, int32_t pw, int32_t ph, const QImage* page)
{
    const TSize surface{target.width(), target.height()};
    {
        // The background only where the page does not cover it.
        QPainter p(&target);
        const QBrush brush = DesignBackgroundBrush(box, QPoint(0, 0), QSize(surface.cx, surface.cy));
        p.fillRect(QRect(0, 0, surface.cx, off.y), brush);
        p.fillRect(QRect(0, off.y, off.x, ph), brush);
        p.fillRect(QRect(off.x + pw, off.y, surface.cx - off.x - pw, ph), brush);
        p.fillRect(QRect(0, off.y + ph, surface.cx, surface.cy - off.y - ph), brush);
    }
    plat::Canvas canvas(&target);
    if (page)
        canvas.Draw(off.x, off.y, *page);
    if (box.RulerOptions().Visible())
        PaintRulers(box, canvas, off, surface);
    canvas.End();
}

} // namespace

namespace {

bool containsRect(const TRect& outer, const TRect& inner)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// The areas to repaint within the page: a scaled picture's pixels depend on
// where a clip cuts it (the painter steps through the source from the first
// pixel it paints), so a picture an area reaches is repainted whole. False
// when that grows beyond reason (a whole repaint then).
bool areasOverPictures(TDesignBox& box, const TDesignPaintState& state, TSize page, std::vector<TRect>& areas)
{
    constexpr size_t kMaxAreas = 1024;
    areas.clear();
    for (const TRect& a : state.Areas) {
        const TRect r{std::max(a.Left, 0), std::max(a.Top, 0), std::min(a.Right, page.cx), std::min(a.Bottom, page.cy)};
        if (r.Left < r.Right && r.Top < r.Bottom)
            areas.push_back(r);
    }
    std::vector<TRect> pictures;
    auto& items = box.Items();
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TDesignBoxBaseItem* item = items.Items(i);
        if (!item->Visible() || !dynamic_cast<const TDesignBoxItemBaseGraphic*>(item))
            continue;
        // The picture's own rectangle (it paints within it), not the room
        // kept around the item: pictures in a column do not reach each other.
        if (state.PaintedBounds->contains(item)) {
            TRect r = item->RectPixels().Normalized();
            r.Inflate(1, 1);
            pictures.push_back(r);
        }
    }
    // Pictures taken whole and areas joined until neither changes anything.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < areas.size(); ++k)
            for (const TRect& b : pictures) {
                const TRect whole{std::max(b.Left, 0), std::max(b.Top, 0), std::min(b.Right, page.cx),
                                  std::min(b.Bottom, page.cy)};
                if (!IntersectRect(whole, areas[k]) ||
                    std::any_of(areas.begin(), areas.end(), [&](const TRect& o) { return containsRect(o, whole); }))
                    continue;
                if (areas.size() >= kMaxAreas)
                    return false;
                areas.push_back(whole);
                changed = true;
            }
        // Areas that mostly overlap are one pass (each pass paints the
        // page's fill and grid again); a guide's strip and the pictures it
        // crosses stay apart.
        auto size = [](const TRect& r) { return int64_t(r.Width()) * r.Height(); };
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size();) {
                if (IntersectRect(areas[i], areas[j]) &&
                    size(UnionRect(areas[i], areas[j])) <= size(areas[i]) + size(areas[j])) {
                    areas[i] = UnionRect(areas[i], areas[j]);
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    changed = true;
                    j = i + 1;
                } else {
                    ++j;
                }
            }
    }
    return true;
}

} // namespace

const QImage& RenderDesignSurface(TDesignBox& box, TDesignPaintState& state, TDesignRenderBuffers& buffers,
                                  int32_t marginPx)
{
    const TPoint off = DesignPageOffset(box);
    const TSize sz = ZoomedPageSize(box);
    if (sz.cx > 0 && sz.cy > 0) {
        // The page is painted in place on the surface: a page buffer would
        // be copied whole into it at every redraw.
        const bool fresh = plat::FitRasterImage(buffers.Surface, off.x + sz.cx + marginPx, off.y + sz.cy + marginPx);
        if (!buffers.Surface.isNull()) {
            // Areas repaint only a surface that already holds this page.
            std::vector<TRect> painted;
            const bool areas = !state.Areas.empty() && !fresh && buffers.Page.isNull() && state.PaintedBounds &&
                               areasOverPictures(box, state, sz, painted);
            buffers.Page = QImage();
            const qsizetype bpl = buffers.Surface.bytesPerLine();
            QImage page(buffers.Surface.bits() + bpl * off.y + qsizetype(off.x) * qsizetype(sizeof(QRgb)), sz.cx,
                        sz.cy, bpl, QImage::Format_RGB32);
            if (!areas) {
                state.Areas.clear();
                state.Area = nullptr;
                paintPageInto(box, state, page);
                paintAroundPage(box, buffers.Surface, off, sz.cx, sz.cy, nullptr);
                return buffers.Surface;
            }
            int32_t failed = 0;
            std::vector<TAreaItem> known = areaItems(box, state);
            for (const TRect& area : painted) {
                // The page, its grid and guides and the items that reach the
                // area, in their order, clipped to it: the pixels a whole
                // repaint gives there.
                plat::Canvas canvas(&page);
                canvas.SetClipRect(pr(area));
                if (box.PageStyle() == TBrushStyle::bsClear) {
                    canvas.brush = {clWhite, plat::bsSolid};
                    canvas.FillRect(pr(area));
                }
                state.Area = &area;
                paintDesignPage(box, canvas, state, &known);
                canvas.End();
                failed += state.FailedItems;
            }
            state.Area = nullptr;
            state.FailedItems = failed;
            return buffers.Surface;
        }
    }
    // No surface of that size to be had: the page apart (left null when too
    // large to hold) and the rest around it.
    state.Areas.clear();
    RenderDesignPage(box, state, buffers.Page);
    const QImage& page = buffers.Page;
    const int32_t pw = page.width(), ph = page.height();
    plat::FitRasterImage(buffers.Surface, off.x + pw + marginPx, off.y + ph + marginPx);
    if (buffers.Surface.isNull())
        return buffers.Surface;
    paintAroundPage(box, buffers.Surface, off, pw, ph, &page);
    return buffers.Surface;
}

QImage RenderDesignSurface(TDesignBox& box, TDesignPaintState& state, int32_t marginPx)
{
    TDesignRenderBuffers buffers;
    RenderDesignSurface(box, state, buffers, marginPx);
    return buffers.Surface;
}
