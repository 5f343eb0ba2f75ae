/*
 * Draws lines, shapes, text and images with the drawing rules of the platform's device contexts on
 * a QPainter, which is either opened lazily on a device or borrowed from a caller. Drawing state
 * lives in the canvas, not in the painter: Painter() opens the painter if needed and resets its
 * transform, clip, hints and mix, and the drawing method then applies pen, brush and mix on top.
 * Solid fills, simple text and opaque image copies first try to write straight into the rows of a
 * 32-bit image and fall back to the painter. Text methods share one held font per kind of use, and
 * SaveDC and RestoreDC copy the state as a whole. Images end in drawImage, which hands vector
 * devices to a separate path that keeps them sharp.
 */
#include "platform/gdi/Canvas.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/FontCache.h"
#include "platform/gdi/RasterImage.h"
#include "platform/rtl/Rtl.h"

#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace plat {

// A null device gives the default-constructed caps. For a device without pages the physical size
// equals the drawable size and the offsets keep their defaults.
DeviceCaps GetDeviceCaps(QPaintDevice* device)
{
    DeviceCaps caps;
    if (!device)
        return caps;
    caps.LogPixelsX = device->logicalDpiX();
    caps.LogPixelsY = device->logicalDpiY();
    caps.HorzRes = device->width();
    caps.VertRes = device->height();
    caps.PhysicalWidth = caps.HorzRes;
    caps.PhysicalHeight = caps.VertRes;
    // A paged device also has a sheet larger than its printable area. The offset is the distance
    // between the two: a printable area that starts one inch in from the left gives
    // PhysicalOffsetX 300 at 300 dpi. Both axes are computed at the horizontal resolution.
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device)) {
        const QPageLayout layout = paged->pageLayout();
        const int res = caps.LogPixelsX;
        const QRect full = layout.fullRectPixels(res);
        const QRect paint = layout.paintRectPixels(res);
        caps.PhysicalWidth = full.width();
        caps.PhysicalHeight = full.height();
        caps.PhysicalOffsetX = paint.left() - full.left();
        caps.PhysicalOffsetY = paint.top() - full.top();
    }
    return caps;
}

// One entry of the SaveDC stack. SaveDC fills it by position, so the order of the fields must
// match the braces there, and a new field needs a line in RestoreDC too.
struct Canvas::SavedState {
    plat::Pen pen;
    plat::Brush brush;
    plat::Font font;
    CopyMode copyMode;
    Point penPos;
    std::optional<QRegion> clip;
    QTransform world;
    unsigned textAlign;
    int charExtra;
};

// No painter is opened here; the first drawing call does that through begin(). The device is not
// owned and must outlive the drawing.
Canvas::Canvas(QPaintDevice* device) : m_device(device)
{
    font.PixelsPerInch = PixelsPerInchY();
    font.SetSize(8);
}

// Borrows an open painter. Its state is saved and its transform and clip become the base under
// which this canvas's own transform and clip work, so the canvas stays inside whatever area the
// caller had set up.
Canvas::Canvas(QPainter* painter) : m_painter(painter)
{
    if (m_painter) {
        m_device = m_painter->device();
        m_painter->save();
        m_baseTransform = m_painter->transform();
        if (m_painter->hasClipping())
            m_baseClip = m_painter->clipRegion();
    }
    font.PixelsPerInch = PixelsPerInchY();
    font.SetSize(8);
}

// An owned painter is ended and deleted; a borrowed one gets back the state saved in the
// constructor, so it must still be alive at this point.
Canvas::~Canvas()
{
    if (m_ownsPainter)
        End();
    else if (m_painter)
        m_painter->restore();
}

QPaintDevice* Canvas::Device() const
{
    return m_device;
}

bool Canvas::IsPainting() const
{
    return m_painter && m_painter->isActive();
}

// Closes the canvas's own painter and leaves a borrowed one alone. Clearing m_painter is what lets
// the next drawing call open a fresh one; pen, brush, clip and transform survive because the
// canvas holds them.
void Canvas::End()
{
    if (m_ownsPainter && m_painter) {
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
        m_ownsPainter = false;
    }
}

void Canvas::SetDevice(QPaintDevice* device)
{
    // The own painter is bound to the old device, so it has to end before the pointer changes.
    // With a borrowed painter the device stays the painter's and the call has no effect.
    if (m_ownsPainter)
        End();
    if (!m_painter)
        m_device = device;
}

// The device type check is what makes the static_cast valid. Any other device, or none, gives
// null, which callers use to ask whether pixels can be read or written directly.
QImage* Canvas::Image()
{
    if (m_device && m_device->devType() == QInternal::Image)
        return static_cast<QImage*>(m_device);
    return nullptr;
}

QImage* Canvas::DirectImage()
{
    // The canvas's own painter may be open: it draws at once into the same
    // rows and gets its state from the canvas at every call. A painter of
    // others, a hook that syncs another form of the device, clip or
    // transform rule direct writes out.
    if ((m_painter && !m_ownsPainter) || m_beginHook || m_clip || m_baseClip || !m_world.isIdentity() ||
        !m_baseTransform.isIdentity())
        return nullptr;
    // Direct writes take canvas coordinates as pixel indices, which holds just for a device pixel
    // ratio of 1.
    QImage* img = Image();
    if (!img || img->devicePixelRatio() != 1.0)
        return nullptr;
    // In these three formats an opaque pixel has the same 32-bit value, 0xFF in the top byte and
    // then red, green, blue, so one fill or copy serves them all.
    const QImage::Format f = img->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // Shared pixel data would be copied by bits(), and the direct writes would then land in a
    // different buffer from the open painter's.
    if (m_painter && !img->isDetached())
        return nullptr; // the painter keeps drawing into the buffer it began on
    return img;
}

// The render hints of the canvas's own painter when it opens on an image:
// the raster painter's defaults as applyPainterState leaves them.
int Canvas::freshPainterHints() const
{
    // The defaults are read once from a throwaway one-pixel image and kept for the life of the
    // program.
    static const int defaults = [] {
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter p(&probe);
        return int(p.renderHints());
    }();
    // Must mirror the hints set in applyPainterState, because glyphs written without a painter
    // have to match those a painter would draw.
    int hints = defaults & ~int(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (smoothStretch)
        hints |= int(QPainter::SmoothPixmapTransform);
    return hints;
}

bool Canvas::IsVectorDevice() const
{
    // QPdfWriter announces no device type of its own: it is a paged device.
    return m_device && (dynamic_cast<QPagedPaintDevice*>(m_device) || m_device->devType() == QInternal::Printer ||
                        m_device->devType() == QInternal::Picture);
}

int Canvas::PixelsPerInchX() const
{
    // A missing device or one that reports no resolution counts as 96 dpi, so font sizes never
    // depend on a zero.
    const int dpi = m_device ? m_device->logicalDpiX() : 0;
    return dpi > 0 ? dpi : 96;
}

int Canvas::PixelsPerInchY() const
{
    const int dpi = m_device ? m_device->logicalDpiY() : 0;
    return dpi > 0 ? dpi : 96;
}

DeviceCaps Canvas::Caps() const
{
    return GetDeviceCaps(m_device);
}

// Opens the canvas's own painter unless one is already there. A failed attempt leaves m_painter
// null, so the next drawing call tries again.
bool Canvas::begin()
{
    if (m_painter)
        return m_painter->isActive();
    if (!m_device)
        return false;
    // The hook runs before the size is read and before the painter takes hold of the device, so
    // that any change it makes to the device is seen by both. It runs again whenever a painter is
    // reopened after End().
    if (m_beginHook)
        m_beginHook();
    if (m_device->width() <= 0 || m_device->height() <= 0)
        return false;
    auto* p = new QPainter;
    if (!p->begin(m_device)) {
        delete p;
        return false;
    }
    m_painter = p;
    m_ownsPainter = true;
    return true;
}

// The entry point for drawing calls. It resets the painter's state every time, so pen, brush, mix,
// extra clip or translation must be set after this call and are not carried over by transform,
// clip or mix to the next one. Null means nothing can be drawn.
QPainter* Canvas::Painter()
{
    if (!begin())
        return nullptr;
    applyPainterState();
    return m_painter;
}

namespace {

// Raster operations need pixels to combine with: image and screen targets.
// The PDF and print engines announce them but cannot honour them.
bool rasterOps(QPainter& p)
{
    QPaintEngine* engine = p.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && engine->hasFeature(QPaintEngine::RasterOpModes);
}

} // namespace

bool Canvas::SupportsRasterOps()
{
    // The engine is known only once a painter is open, so this query may open one as a side
    // effect.
    if (!begin())
        return false;
    return rasterOps(*m_painter);
}

// Clip and transform go to the painter before every call, so that a painter
// reopened after End() or shared with other code draws with this state.
void Canvas::applyPainterState()
{
    QPainter& p = *m_painter;
    // A painter reads clip regions in the transform current at that moment. Both clips are
    // therefore set under the base transform, before the world transform comes in; otherwise a
    // scaled world would scale the clip as well.
    p.setTransform(m_baseTransform);
    if (m_baseClip) {
        p.setClipRegion(*m_baseClip);
        if (m_clip)
            p.setClipRegion(*m_clip, Qt::IntersectClip);
    } else if (m_clip) {
        p.setClipRegion(*m_clip);
    } else {
        p.setClipping(false);
    }
    // QTransform products apply the left factor first: a point goes through the world transform,
    // then through the borrowed painter's own.
    p.setTransform(m_world * m_baseTransform);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smoothStretch);
    // Undoes the mix mode of the previous call, which would otherwise leak into fills and text
    // that set none.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
}

// Needs the painter freshly prepared by Painter() and must come after it, since that call resets
// the composition mode.
void Canvas::applyMix(QPainter& p, PenMode mode)
{
    QPainter::CompositionMode cm = QPainter::CompositionMode_SourceOver;
    switch (mode) {
    case pmBlack: cm = QPainter::RasterOp_ClearDestination; break;
    case pmWhite: cm = QPainter::RasterOp_SetDestination; break;
    case pmNot: cm = QPainter::RasterOp_NotDestination; break;
    case pmNotCopy: cm = QPainter::RasterOp_NotSource; break;
    case pmMergePenNot: cm = QPainter::RasterOp_SourceOrNotDestination; break;
    case pmMaskPenNot: cm = QPainter::RasterOp_SourceAndNotDestination; break;
    case pmMergeNotPen: cm = QPainter::RasterOp_NotSourceOrDestination; break;
    case pmMaskNotPen: cm = QPainter::RasterOp_NotSourceAndDestination; break;
    case pmMerge: cm = QPainter::RasterOp_SourceOrDestination; break;
    case pmNotMerge: cm = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case pmMask: cm = QPainter::RasterOp_SourceAndDestination; break;
    case pmNotMask: cm = QPainter::RasterOp_NotSourceOrNotDestination; break;
    // Drawing the same thing twice restores the picture: white over 0x123456 gives 0xEDCBA9, and
    // white over that gives 0x123456 again.
    case pmXor: cm = QPainter::RasterOp_SourceXorDestination; break;
    case pmNotXor: cm = QPainter::RasterOp_NotSourceXorDestination; break;
    // pmNop is not suppressed here and would paint like a plain copy, so the shape methods return
    // on it before they draw.
    case pmCopy:
    case pmNop: break;
    }
    if (cm != QPainter::CompositionMode_SourceOver && !rasterOps(p))
        cm = QPainter::CompositionMode_SourceOver; // printers and PDF: plain copy
    p.setCompositionMode(cm);
}

// Sets the background mode and the pen. forShape picks square ends and mitred corners for closed
// figures; open lines get round ends and joins.
void Canvas::applyPen(QPainter& p, bool forShape)
{
    // Hatch gaps and styled-pen gaps show the brush colour only under a solid
    // brush; set for a clear pen too, or a hatch keeps the last solid fill behind it.
    if (brush.Style == bsSolid) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(ToQColor(brush.BrushColor));
    } else {
        p.setBackgroundMode(Qt::TransparentMode);
    }
    if (!penVisible()) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen qp(ToQColor(pen.PenColor));
    // Widths of 0 and 1 both become a cosmetic pen, which stays one pixel wide under any world
    // transform; wider pens scale with it.
    const bool cosmetic = pen.Width <= 1;
    if (cosmetic) {
        qp.setWidth(0);
        qp.setCapStyle(Qt::SquareCap);
        qp.setJoinStyle(Qt::MiterJoin);
    } else {
        qp.setWidth(pen.Width);
        qp.setCapStyle(forShape ? Qt::SquareCap : Qt::RoundCap);
        qp.setJoinStyle(forShape ? Qt::MiterJoin : Qt::RoundJoin);
    }
    // Styled pens exist only one pixel wide; wider ones draw solid.
    if (cosmetic) {
        // Dash lengths are counted in pen widths, here pixels: psDash is 6 on and 2 off. Whether
        // the gaps are painted was settled by the background mode above.
        switch (pen.Style) {
        case psDash: qp.setDashPattern({6, 2}); break;
        case psDot: qp.setDashPattern({1, 1}); break;
        case psDashDot: qp.setDashPattern({3, 1, 1, 1}); break;
        case psDashDotDot: qp.setDashPattern({3, 1, 1, 1, 1, 1}); break;
        case psAlternate: qp.setDashPattern({1, 1}); break;
        default: break;
        }
    }
    p.setPen(qp);
}

// Sets just the fill. The gaps of a hatch follow the background mode, which applyPen or the caller
// has to set as well.
void Canvas::applyBrush(QPainter& p)
{
    Qt::BrushStyle s = Qt::SolidPattern;
    switch (brush.Style) {
    case bsSolid: s = Qt::SolidPattern; break;
    case bsClear: s = Qt::NoBrush; break;
    case bsHorizontal: s = Qt::HorPattern; break;
    case bsVertical: s = Qt::VerPattern; break;
    case bsFDiagonal: s = Qt::BDiagPattern; break; // "\" on screen: Qt names it by the other diagonal
    case bsBDiagonal: s = Qt::FDiagPattern; break;
    case bsCross: s = Qt::CrossPattern; break;
    case bsDiagCross: s = Qt::DiagCrossPattern; break;
    }
    p.setBrush(s == Qt::NoBrush ? QBrush() : QBrush(ToQColor(brush.BrushColor), s));
}

// A one-pixel line that leaves out its last point, as the platform's line
// drawing does: the line is drawn to the point one step before the end.
void Canvas::lineExclusive(QPainter& p, Point a, Point b)
{
    const int dx = b.X - a.X;
    const int dy = b.Y - a.Y;
    // Start and end in the same point: with the last point left out, nothing remains to draw.
    if (dx == 0 && dy == 0)
        return;
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    QPoint end;
    // The longer axis is shortened by one pixel and the other coordinate is interpolated there.
    // From (0,0) to (10,4) the new end is x = 9, t = 0.9, y = round(3.6) = 4, so the line runs to
    // (9,4).
    if (adx >= ady) {
        const int sx = dx > 0 ? 1 : -1;
        const int x = b.X - sx;
        const double t = static_cast<double>(x - a.X) / dx;
        end = QPoint(x, a.Y + static_cast<int>(std::lround(t * dy)));
    } else {
        const int sy = dy > 0 ? 1 : -1;
        const int y = b.Y - sy;
        const double t = static_cast<double>(y - a.Y) / dy;
        end = QPoint(a.X + static_cast<int>(std::lround(t * dx)), y);
    }
    // A line one step long shrinks to its start, which is drawn as a single point.
    if (end == a.ToQPoint())
        p.drawPoint(end);
    else
        p.drawLine(a.ToQPoint(), end);
}

void Canvas::LineTo(int x, int y)
{
    // The pen position moves even when the pen is invisible or no painter can be opened, so a
    // chain of LineTo calls keeps its geometry.
    const Point from = m_penPos;
    m_penPos = {x, y};
    if (!penVisible() || !Painter())
        return;
    QPainter& p = *m_painter;
    applyPen(p, false);
    applyMix(p, pen.Mode);
    // Leaving out the end point lets joined segments paint their common pixel once, which matters
    // for pmXor, where a second pass would erase it. Wide pens draw the full length with round
    // ends.
    if (pen.Width <= 1)
        lineExclusive(p, from, {x, y});
    else
        p.drawLine(from.ToQPoint(), QPoint(x, y));
}

// Works from the given points alone; the pen position is neither used nor moved.
void Canvas::Polyline(std::span<const Point> points)
{
    if (points.size() < 2 || !penVisible() || !Painter())
        return;
    QPainter& p = *m_painter;
    applyPen(p, false);
    applyMix(p, pen.Mode);
    // Thin lines go out segment by segment, each leaving its end to the next one, so the very last
    // point stays unpainted and a dash pattern starts anew at every corner. Wide pens need one
    // polyline to get their joins.
    if (pen.Width <= 1) {
        for (size_t i = 1; i < points.size(); ++i)
            lineExclusive(p, points[i - 1], points[i]);
    } else {
        QPolygon poly;
        for (const Point& pt : points)
            poly << pt.ToQPoint();
        p.drawPolyline(poly);
    }
}

void Canvas::Polygon(std::span<const Point> points)
{
    // Two points are enough: the closed figure is then a line there and back.
    if (points.size() < 2 || !Painter())
        return;
    QPainter& p = *m_painter;
    QPolygon poly;
    for (const Point& pt : points)
        poly << pt.ToQPoint();
    applyPen(p, true);
    applyBrush(p);
    applyMix(p, pen.Mode);
    if (pen.Mode == pmNop)
        return;
    // The painter closes the figure itself. With the odd-even rule, areas that the outline
    // encloses twice stay unfilled.
    p.drawPolygon(poly, Qt::OddEvenFill);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // Corners may come in any order. The right and bottom edges are exclusive, so Rectangle(0, 0,
    // 10, 10) covers pixels 0 to 9.
    const Rect r = Rect(x1, y1, x2, y2).Normalized();
    if (r.IsEmpty() || !Painter() || pen.Mode == pmNop)
        return;
    QPainter& p = *m_painter;
    const int w = penPixels();
    const bool pv = penVisible();
    // The outline is centred on the edge pixels (inside the rectangle for
    // psInsideFrame); the brush fills what the pen leaves inside, so that a
    // mix mode touches every pixel once.
    int inset = 0;
    if (pv && pen.Style == psInsideFrame)
        inset = w / 2;
    // The half pixel puts the outline on pixel centres. For a rectangle of 0 to 10 and no inset
    // this is (0.5, 0.5) with a size of 9 by 9, which a one-pixel pen paints as pixels 0 and 9.
    const QRectF edge(r.Left + inset + 0.5, r.Top + inset + 0.5, r.Width() - 1 - 2 * inset,
                      r.Height() - 1 - 2 * inset);
    if (brush.Style != bsClear) {
        QRect inner = r.ToQRect();
        if (pv) {
            // lo and hi are the pixels the pen takes at the near and the far sides. A pen of 3
            // without inset reaches from -1 to 1, so lo = 2 and hi = 2, and a 10-pixel rectangle
            // has 6 pixels left to fill, starting at 2.
            const int lo = inset + (w - w / 2);
            const int hi = inset + w / 2 + 1;
            inner = QRect(r.Left + lo, r.Top + lo, r.Width() - lo - hi, r.Height() - lo - hi);
        }
        // A wide pen can cover the whole rectangle, which leaves nothing for the brush.
        if (inner.width() > 0 && inner.height() > 0) {
            p.setPen(Qt::NoPen);
            applyBrush(p);
            // Called for its background mode alone. It also sets the pen, so the pen has to be
            // switched off again afterwards or the fill would get an outline of its own.
            applyPen(p, true); // background mode for hatches
            p.setPen(Qt::NoPen);
            applyMix(p, pen.Mode);
            p.drawRect(inner);
        }
    }
    if (pv) {
        applyPen(p, true);
        p.setBrush(Qt::NoBrush);
        applyMix(p, pen.Mode);
        // A rectangle one pixel wide or high has an edge of zero extent in that direction and is
        // drawn as a line between the corners.
        if (edge.width() <= 0 || edge.height() <= 0)
            p.drawLine(edge.topLeft(), edge.bottomRight());
        else
            p.drawRect(edge);
    }
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const Rect r = Rect(x1, y1, x2, y2).Normalized();
    if (r.IsEmpty() || !Painter() || pen.Mode == pmNop)
        return;
    QPainter& p = *m_painter;
    // For psInsideFrame the curve moves inwards by half the pen width, so that the outline stays
    // within the given bounds.
    const int inset = penVisible() && pen.Style == psInsideFrame ? penPixels() / 2 : 0;
    applyPen(p, true);
    applyBrush(p);
    applyMix(p, pen.Mode);
    // As in Rectangle, the curve runs through the centres of the outermost pixels: bounds of 0 to
    // 10 give a 9 by 9 ellipse at (0.5, 0.5).
    p.drawEllipse(QRectF(r.Left + inset + 0.5, r.Top + inset + 0.5, r.Width() - 1 - 2 * inset,
                         r.Height() - 1 - 2 * inset));
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    const Rect r = Rect(x1, y1, x2, y2).Normalized();
    if (r.IsEmpty() || !Painter() || pen.Mode == pmNop)
        return;
    QPainter& p = *m_painter;
    applyPen(p, true);
    applyBrush(p);
    applyMix(p, pen.Mode);
    const QRectF rf(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1);
    // The corner sizes are full widths of the corner ellipse, so they are halved into radii and
    // capped at half the side. A corner width of 20 on an 11-pixel rectangle gives min(10, 5) = 5.
    const double rx = std::min(std::abs(cornerWidth) / 2.0, rf.width() / 2);
    const double ry = std::min(std::abs(cornerHeight) / 2.0, rf.height() / 2);
    p.drawRoundedRect(rf, rx, ry, Qt::AbsoluteSize);
}

namespace {

// Angle in degrees (counter-clockwise, 0 = east, y axis down) of the radial
// from the centre of r through (x, y).
double radialAngle(const QRectF& r, int x, int y)
{
    const QPointF c = r.center();
    // The vertical difference is taken as centre minus point because y grows downwards: a point
    // straight above the centre gives +90 degrees. A point on the centre itself counts as angle 0.
    return qRadiansToDegrees(std::atan2(c.y() - y, x - c.x()));
}

} // namespace

namespace {

// The ellipse of an arc, chord or pie and the counter-clockwise sweep from
// the radial through (x3, y3) to the one through (x4, y4), in 1/16 degrees.
struct ArcGeometry {
    QRectF rect;
    int start16;
    int span16;
};

ArcGeometry arcGeometry(const Rect& r, int x3, int y3, int x4, int y4)
{
    const QRectF rf(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1);
    const double a1 = radialAngle(rf, x3, y3);
    double span = radialAngle(rf, x4, y4) - a1;
    // Keeps the sweep above 0 and at most 360 degrees. From 90 to 0 degrees the difference is -90,
    // which becomes 270, or 4320 sixteenths; two equal radials give the whole ellipse.
    if (span <= 0)
        span += 360;
    return {rf, qRound(a1 * 16), qRound(span * 16)};
}

} // namespace

// An open curve: the brush plays no part, and without a visible pen there is nothing to draw.
void Canvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const Rect r = Rect(x1, y1, x2, y2).Normalized();
    if (r.IsEmpty() || !penVisible() || !Painter())
        return;
    QPainter& p = *m_painter;
    const ArcGeometry g = arcGeometry(r, x3, y3, x4, y4);
    applyPen(p, false);
    applyMix(p, pen.Mode);
    p.drawArc(g.rect, g.start16, g.span16);
}

void Canvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const Rect r = Rect(x1, y1, x2, y2).Normalized();
    if (r.IsEmpty() || !Painter() || pen.Mode == pmNop)
        return;
    QPainter& p = *m_painter;
    const ArcGeometry g = arcGeometry(r, x3, y3, x4, y4);
    applyPen(p, true);
    applyBrush(p);
    applyMix(p, pen.Mode);
    // Same geometry as Arc, but closed by the straight line between the two ends and filled with
    // the brush.
    p.drawChord(g.rect, g.start16, g.span16);
}

void Canvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const Rect r = Rect(x1, y1, x2, y2).Normalized();
    if (r.IsEmpty() || !Painter() || pen.Mode == pmNop)
        return;
    QPainter& p = *m_painter;
    const ArcGeometry g = arcGeometry(r, x3, y3, x4, y4);
    applyPen(p, true);
    applyBrush(p);
    applyMix(p, pen.Mode);
    // Closed by the two radials to the centre instead of by a straight line.
    p.drawPie(g.rect, g.start16, g.span16);
}

// Fills with the brush alone; neither the pen nor its mix mode has any effect here, and a clear
// brush draws nothing.
void Canvas::FillRect(const Rect& rect)
{
    const Rect r = rect.Normalized();
    if (r.IsEmpty() || brush.Style == bsClear)
        return;
    // A solid fill of a plain image that no clip or transform touches is
    // written straight into its rows: the same pixels as the painter's
    // aliased opaque fill, without its per-call cost (bar codes fill one
    // rectangle per bar, a dot grid one per dot).
    // A clip of one rectangle (an area repaint) only narrows such a fill.
    if (brush.Style == bsSolid && (!m_clip || m_clip->rectCount() <= 1)) {
        // Stands for no clip. Half of INT_MAX keeps left plus width from overflowing in the limits
        // computed below.
        QRect clip(0, 0, INT_MAX / 2, INT_MAX / 2);
        QImage* img = nullptr;
        if (m_clip) {
            clip = m_clip->boundingRect();
            // DirectImage() declines while a clip is set, so the clip is lifted for that one call
            // and put back at once. It must be back before the painter path, which reads it. An
            // empty region has an empty bounding box, so nothing gets filled.
            const std::optional<QRegion> kept = std::exchange(m_clip, std::nullopt);
            img = DirectImage();
            m_clip = kept;
        } else {
            img = DirectImage();
        }
        if (img) {
            // Limits are half-open and cut to rectangle, image and clip. A fill of 0 to 100 on an
            // image 80 wide with a clip from 10, 20 wide, gives l = 10 and rr = 30.
            const int l = std::max({r.Left, 0, clip.left()}), t = std::max({r.Top, 0, clip.top()});
            const int rr = std::min({r.Right, img->width(), clip.left() + clip.width()});
            const int b = std::min({r.Bottom, img->height(), clip.top() + clip.height()});
            if (l >= rr || t >= b)
                return;
            // The top byte is forced to 0xFF because the images with an alpha channel would
            // otherwise read the fill as partly transparent.
            const QRgb px = ToQColor(brush.BrushColor).rgb() | 0xFF000000u;
            const qsizetype stride = img->bytesPerLine();
            uchar* row = img->bits() + stride * t + qsizetype(l) * qsizetype(sizeof(QRgb));
            // First row by doubling copies, the others copied from it: memcpy
            // is the fast path for wide fills, a scalar loop is not.
            const int w = rr - l;
            auto* first = reinterpret_cast<QRgb*>(row);
            first[0] = px;
            // The filled part is copied behind itself: for w = 10 it grows 1, 2, 4, 8, 10. n never
            // exceeds what is already filled, so source and target do not overlap, as memcpy
            // requires.
            for (int filled = 1; filled < w;) {
                const int n = std::min(filled, w - filled);
                std::memcpy(first + filled, first, size_t(n) * sizeof(QRgb));
                filled += n;
            }
            for (int y = t + 1; y < b; ++y) {
                row += stride;
                std::memcpy(row, first, size_t(w) * sizeof(QRgb));
            }
            return;
        }
    }
    // Reached for hatched brushes, clips of several rectangles, transforms and devices that are
    // not plain 32-bit images.
    if (!Painter())
        return;
    QPainter& p = *m_painter;
    p.setPen(Qt::NoPen);
    applyBrush(p);
    // The gaps of a hatch let the old picture through, unlike in Rectangle under a solid
    // background mode.
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawRect(r.ToQRect());
}

void Canvas::FrameRect(const Rect& rect)
{
    const Rect r = rect.Normalized();
    if (r.IsEmpty() || brush.Style == bsClear || !Painter())
        return;
    QPainter& p = *m_painter;
    p.setPen(Qt::NoPen);
    applyBrush(p);
    p.setBackgroundMode(Qt::TransparentMode);
    const int w = r.Width();
    const int h = r.Height();
    // The frame is four strips that share no pixel. For 5 by 3 these are two rows of 5 and two
    // side pieces of 1 by 1; a height of 1 or 2 needs no sides.
    p.drawRect(QRect(r.Left, r.Top, w, 1));
    if (h > 1)
        p.drawRect(QRect(r.Left, r.Bottom - 1, w, 1));
    if (h > 2) {
        p.drawRect(QRect(r.Left, r.Top + 1, 1, h - 2));
        if (w > 1)
            p.drawRect(QRect(r.Right - 1, r.Top + 1, 1, h - 2));
    }
}

void Canvas::InvertRect(const Rect& rect)
{
    const Rect r = rect.Normalized();
    if (r.IsEmpty() || !Painter())
        return;
    QPainter& p = *m_painter;
    // applyMix falls back to plain painting where raster operations are missing, and the fill
    // would then leave a black box. So the mode it actually set is checked before filling. The
    // colour does not matter, since the operation ignores its source.
    applyMix(p, pmNot);
    // Printers and PDF have no raster operations: nothing to invert there.
    if (p.compositionMode() == QPainter::RasterOp_NotDestination)
        p.fillRect(r.ToQRect(), Qt::black);
}

// ---- text -----------------------------------------------------------------

const CachedFont& Canvas::cachedFont(bool forText)
{
    // A font without a resolution takes the device's, and the value stays in the public font
    // afterwards.
    font.PixelsPerInch = font.PixelsPerInch > 0 ? font.PixelsPerInch : PixelsPerInchY();
    // Two slots, one for the plain font and one with text spacing. The held pointer keeps the
    // returned reference alive until the next call with the same forText, so a caller may use both
    // kinds side by side but must not keep a reference longer.
    std::shared_ptr<const CachedFont>& held = m_heldFont[forText ? 1 : 0];
    if (!forText) {
        held = CachedFontFor(font, m_device).Shared();
        return *held;
    }
    // The extra width is shared evenly by the break characters: 10 pixels over 4 breaks give 2.5
    // each. A zero count or zero extra turns justification off and also avoids the division.
    const double wordSpacing = m_breakCount > 0 && m_breakExtra != 0 ? static_cast<double>(m_breakExtra) / m_breakCount : 0;
    held = CachedFontFor(font, m_device, m_charExtra, wordSpacing).Shared();
    return *held;
}

QFont Canvas::qfont()
{
    return cachedFont(false).QtFont();
}

QFont Canvas::qfontForText()
{
    return cachedFont(true).QtFont();
}

// Measures one line with character spacing and justification included. The world transform and the
// font's escapement are left out; TextBounds takes them in.
Size Canvas::TextExtent(const QString& text)
{
    const CachedFont& cf = cachedFont(true);
    return {cf.Width(text), cf.Ascent() + cf.Descent()};
}

TextMetrics Canvas::GetTextMetrics()
{
    // Uses the font without extra spacing, so the metrics do not change with justification or
    // character spacing.
    const CachedFont& cf = cachedFont(false);
    TextMetrics tm;
    tm.Ascent = cf.Ascent();
    tm.Descent = cf.Descent();
    tm.Height = tm.Ascent + tm.Descent;
    // The part of the height beyond the font's nominal size: a height of 16 for a 13-pixel font
    // gives 3. Fonts that come out lower than their size give 0.
    tm.InternalLeading = std::max(0, tm.Height - cf.QtFont().pixelSize());
    tm.ExternalLeading = std::max(0, cf.Leading());
    tm.AveCharWidth = cf.AverageCharWidth();
    tm.MaxCharWidth = cf.MaxCharWidth();
    return tm;
}

// Nothing is recomputed here; the values enter the font the next time text is measured or drawn.
void Canvas::SetTextJustification(int breakExtra, int breakCount)
{
    m_breakExtra = breakExtra;
    m_breakCount = breakCount;
}

namespace {

// Offset of the text cell's top-left corner from the reference point, in the
// text's own (unturned) coordinates.
QPoint alignOffset(unsigned align, int width, int ascent, int height)
{
    int dx = 0;
    // On the platform TA_CENTER contains the bit of TA_RIGHT, so the full pattern must be compared
    // first; a plain bit test would take right-aligned text for centred.
    if ((align & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (align & TA_RIGHT)
        dx = -width;
    int dy = 0;
    // The same overlap exists between TA_BASELINE and TA_BOTTOM. With neither set, the reference
    // point is the top of the cell.
    if ((align & TA_BASELINE) == TA_BASELINE)
        dy = -ascent;
    else if (align & TA_BOTTOM)
        dy = -height;
    return {dx, dy};
}

} // namespace

Rect Canvas::TextBounds(int x, int y, const QString& text)
{
    const Size ext = TextExtent(text);
    const CachedFont& cf = cachedFont(true);
    // In update mode the text hangs on the pen position and x and y are ignored.
    const bool cp = m_textAlign & TA_UPDATECP;
    const QPoint ref = cp ? m_penPos.ToQPoint() : QPoint(x, y);
    const QPoint off = alignOffset(m_textAlign, ext.cx, cf.Ascent(), ext.cy);
    QTransform t;
    t.translate(ref.x(), ref.y());
    // Escapement counts tenths of a degree counter-clockwise, while a positive turn of QTransform
    // is clockwise on screen, hence the sign.
    t.rotate(-font.Escapement / 10.0);
    const QRectF cell(off.x(), off.y(), ext.cx, ext.cy);
    // The cell is first turned about the reference point, then taken through the world transform.
    // A borrowed painter's base transform is not included.
    const QRectF dev = (t * m_world).map(QPolygonF(cell)).boundingRect();
    // Rounded outwards, so the box covers every pixel the cell touches even in part.
    return {static_cast<int>(std::floor(dev.left())), static_cast<int>(std::floor(dev.top())),
            static_cast<int>(std::ceil(dev.right())), static_cast<int>(std::ceil(dev.bottom()))};
}

// Goes through up to three stages: fill the cell without a painter, write the glyphs without a
// painter, and let the painter do whatever is left. The pen position is updated in the end even if
// nothing could be drawn.
void Canvas::TextOut(int x, int y, const QString& text)
{
    const bool cp = m_textAlign & TA_UPDATECP;
    const Point ref = cp ? m_penPos : Point{x, y};
    const CachedFont& cf = cachedFont(true);
    const int width = cf.Width(text);
    const int height = cf.Ascent() + cf.Descent();
    // An opaque cell on an image that nothing turns, clips or transforms is
    // filled before the painter opens (straight into the rows).
    const bool cellFilled = brush.Style == bsSolid && font.Escapement == 0 && !text.isEmpty() && !m_painter &&
                            !m_clip && !m_baseClip && m_world.isIdentity() && m_baseTransform.isIdentity() && Image();
    if (cellFilled) {
        const QPoint off = alignOffset(m_textAlign, width, cf.Ascent(), height);
        // If the image cannot be written directly, this fill opens the painter itself. The glyph
        // shortcut below then sees m_painter and is passed over.
        FillRect({ref.X + off.x(), ref.Y + off.y(), ref.X + off.x() + width, ref.Y + off.y() + height});
    }
    // Glyphs that land alone on plain colours of such an image are written
    // from their remembered pixels without opening a painter at all.
    bool drawn = text.isEmpty();
    if (!drawn && !m_painter && font.Escapement == 0) {
        if (QImage* img = DirectImage()) {
            const QPoint off = alignOffset(m_textAlign, width, cf.Ascent(), height);
            // The glyph origin is the baseline, so the ascent is added to the top of the cell.
            // When the call reports false, the painter draws the text instead.
            drawn = cf.DrawOnImage(*img, QPoint(ref.X + off.x(), ref.Y + off.y() + cf.Ascent()), text,
                                   ToQColor(font.FontColor).rgb() | 0xFF000000u, freshPainterHints());
        }
    }
    if (!drawn && Painter()) {
        QPainter& p = *m_painter;
        const QPoint off = alignOffset(m_textAlign, width, cf.Ascent(), height);
        // Moving to the reference point before turning makes the text rotate about that point. The
        // next Painter() call discards both steps.
        p.translate(ref.X, ref.Y);
        if (font.Escapement != 0)
            p.rotate(-font.Escapement / 10.0);
        if (brush.Style == bsSolid && !cellFilled)
            p.fillRect(QRect(off.x(), off.y(), width, height), ToQColor(brush.BrushColor));
        p.setPen(ToQColor(font.FontColor));
        p.setBackgroundMode(Qt::TransparentMode);
        cf.Draw(p, QPoint(off.x(), off.y() + cf.Ascent()), text);
    }
    // The platform moves the pen to the end of the text; with UpdateCP that
    // is the position the next text starts from (along the turned baseline).
    if (cp) {
        // The advance runs along the turned baseline: a width of 50 at an escapement of 900 moves
        // the pen 50 pixels up. Right-aligned text moves it backwards and centred text not at all.
        const double a = qDegreesToRadians(font.Escapement / 10.0);
        int adv = width;
        if ((m_textAlign & TA_CENTER) == TA_CENTER)
            adv = 0;
        else if (m_textAlign & TA_RIGHT)
            adv = -width;
        m_penPos = {ref.X + static_cast<int>(std::lround(adv * std::cos(a))),
                    ref.Y - static_cast<int>(std::lround(adv * std::sin(a)))};
    } else {
        m_penPos = {x + width, y};
    }
}

// The characters of TextOutEach as one glyph run after all their cells are
// filled: the same pixels as cell, glyph, cell, glyph ... as long as no
// glyph reaches into a later character's cell. Only on an untransformed
// (whole-pixel shifted) image; false when it does not apply.
bool Canvas::drawCharsAsRun(const CachedFont& cf, std::span<const int> xs, int y, QStringView text)
{
    // Whatever returns false is decided before the first pixel is drawn, because the caller then
    // draws all the characters itself. Keep new checks above the fills.
    const QTransform t = m_world * m_baseTransform;
    if ((font.Style & (fsUnderline | fsStrikeOut)) || !Image() || t.type() > QTransform::TxTranslate ||
        t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || !cf.IsSimple(text))
        return false;
    const qsizetype n = text.size();
    const int height = cf.Ascent() + cf.Descent();
    const bool opaque = brush.Style == bsSolid;
    // Two parallel lists: the background cell of each character and the point on the baseline
    // where its glyph starts.
    QVarLengthArray<QRect, 16> cells(n);
    QVarLengthArray<QPoint, 16> origins(n);
    for (qsizetype i = 0; i < n; ++i) {
        const int width = cf.Width(text.mid(i, 1));
        const QPoint off = alignOffset(m_textAlign, width, cf.Ascent(), height);
        cells[i] = QRect(xs[size_t(i)] + off.x(), y + off.y(), width, height);
        origins[i] = QPoint(xs[size_t(i)] + off.x(), y + off.y() + cf.Ascent());
    }
    if (opaque) {
        for (qsizetype i = 0; i + 1 < n; ++i) {
            // Drawn one by one, a later cell would wipe the overhang of an earlier glyph; drawn as
            // a run, the overhang would stay. So ink reaching x = 12 over a later cell that starts
            // at 10 rules the run out. Without a fill the order makes no difference.
            const QRect ink = cf.InkBounds(text[i]).translated(origins[i]);
            for (qsizetype k = i + 1; k < n && !ink.isEmpty(); ++k)
                if (ink.intersects(cells[k]))
                    return false;
        }
        // Straight into the image while no painter is open, else as
        // TextOut fills them.
        const QColor background = ToQColor(brush.BrushColor);
        for (const QRect& c : cells) {
            // FillRect may open the painter, in which case the remaining cells go through the
            // other branch. The painter is fetched anew for each cell.
            if (!m_painter)
                FillRect(Rect::FromQRect(c));
            else if (QPainter* p = Painter())
                p->fillRect(c, background);
        }
    }
    // Without a painter there is nothing more to try, so the call still counts as handled.
    QPainter* p = Painter();
    if (!p)
        return true;
    p->setPen(ToQColor(font.FontColor));
    p->setBackgroundMode(Qt::TransparentMode);
    if (cf.DrawChars(*p, std::span<const QPoint>(origins.data(), size_t(n)), text))
        return true;
    // The painter cannot take glyph runs after all: the cells, filled
    // again, get their characters one by one.
    const QTransform base = p->transform();
    for (qsizetype i = 0; i < n; ++i) {
        p->setTransform(base);
        // The origin is put at the left end of the baseline but at the height of the cell's top,
        // so the fill starts at (0, 0) and the text at the ascent.
        p->translate(origins[i].x(), cells[i].top());
        if (opaque)
            p->fillRect(QRect(0, 0, cells[i].width(), height), ToQColor(brush.BrushColor));
        cf.Draw(*p, QPoint(0, cf.Ascent()), text.mid(i, 1));
    }
    return true;
}

void Canvas::TextOutEach(std::span<const int> xs, int y, QStringView text)
{
    // Surplus positions or characters are ignored; the shorter list decides.
    const qsizetype n = std::min(qsizetype(xs.size()), text.size());
    if (n == 0)
        return;
    // Turned text needs a rotation for each character, and in update mode each start depends on
    // the previous character's end. TextOut handles both cases.
    if ((m_textAlign & TA_UPDATECP) || font.Escapement != 0) {
        for (qsizetype i = 0; i < n; ++i)
            TextOut(xs[size_t(i)], y, text.mid(i, 1).toString());
        return;
    }
    const CachedFont& cf = cachedFont(true);
    const int height = cf.Ascent() + cf.Descent();
    if (drawCharsAsRun(cf, xs.first(size_t(n)), y, text.first(n))) {
        // Leaves the pen where a TextOut of the last character alone would have put it.
        m_penPos = {xs[size_t(n - 1)] + cf.Width(text.mid(n - 1, 1)), y};
        return;
    }
    if (QPainter* painter = Painter()) {
        QPainter& p = *painter;
        const QTransform base = p.transform();
        p.setPen(ToQColor(font.FontColor));
        p.setBackgroundMode(Qt::TransparentMode);
        const QColor background = ToQColor(brush.BrushColor);
        for (qsizetype i = 0; i < n; ++i) {
            const QStringView ch = text.mid(i, 1);
            const int width = cf.Width(ch);
            const QPoint off = alignOffset(m_textAlign, width, cf.Ascent(), height);
            // Back to the common transform each time, or the translations of the characters would
            // add up.
            p.setTransform(base);
            p.translate(xs[size_t(i)], y);
            if (brush.Style == bsSolid)
                p.fillRect(QRect(off.x(), off.y(), width, height), background);
            cf.Draw(p, QPoint(off.x(), off.y() + cf.Ascent()), ch);
        }
    }
    m_penPos = {xs[size_t(n - 1)] + cf.Width(text.mid(n - 1, 1)), y};
}

// Saves filling the character cells when the caller has already painted areas[i] in the brush
// colour behind character i. That colour is taken on trust and not checked; what is checked is
// whether leaving out the fills can change the picture.
void Canvas::TextOutEachOverFilled(std::span<const int> xs, int y, QStringView text, std::span<const Rect> areas)
{
    const qsizetype n = std::min(qsizetype(xs.size()), text.size());
    bool filled = n > 0 && brush.Style == bsSolid && qsizetype(areas.size()) >= n && !(m_textAlign & TA_UPDATECP)
                  && font.Escapement == 0;
    if (filled) {
        const CachedFont& cf = cachedFont(true);
        filled = cf.IsSimple(text.first(n));
        const int height = cf.Ascent() + cf.Descent();
        QVarLengthArray<QRect, 16> cells(n);
        for (qsizetype i = 0; filled && i < n; ++i) {
            const int width = cf.Width(text.mid(i, 1));
            const QPoint off = alignOffset(m_textAlign, width, cf.Ascent(), height);
            cells[i] = QRect(xs[size_t(i)] + off.x(), y + off.y(), width, height);
            // Every cell has to lie wholly within its own area; a single one that sticks out
            // brings back the normal filling for all.
            filled = areas[size_t(i)].Normalized().ToQRect().contains(cells[i]);
        }
        for (qsizetype i = 0; filled && i + 1 < n; ++i) {
            const QRect ink = cf.InkBounds(text[i]).translated(cells[i].left(), cells[i].top() + cf.Ascent());
            // Without the fills nothing would wipe a glyph's overhang from the cells that follow,
            // so such an overhang also brings the filling back.
            for (qsizetype k = i + 1; filled && k < n && !ink.isEmpty(); ++k)
                filled = !ink.intersects(cells[k]);
        }
    }
    const BrushStyle style = brush.Style;
    // A clear brush is how TextOutEach is told to skip the backgrounds. The style is public state
    // and is put back right after the call.
    if (filled)
        brush.Style = bsClear;
    TextOutEach(xs, y, text);
    brush.Style = style;
}

void Canvas::TextRect(const Rect& rect, int x, int y, const QString& text)
{
    const Rect r = rect.Normalized();
    if (!Painter())
        return;
    QPainter& p = *m_painter;
    // The entire rectangle is painted, not just the text cell. A hatched brush counts as solid in
    // its colour here.
    if (brush.Style != bsClear)
        p.fillRect(r.ToQRect(), ToQColor(brush.BrushColor));
    const CachedFont& cf = cachedFont(true);
    const int width = cf.Width(text);
    const int height = cf.Ascent() + cf.Descent();
    // x and y are the reference point even in update mode, and the pen position does not move.
    const QPoint off = alignOffset(m_textAlign & ~TA_UPDATECP, width, cf.Ascent(), height);
    // The clip is set before the translation and turn, since it is read in the transform current
    // at that moment. It narrows the canvas's own clip and goes away with the next Painter() call.
    p.setClipRect(r.ToQRect(), Qt::IntersectClip);
    p.translate(x, y);
    if (font.Escapement != 0)
        p.rotate(-font.Escapement / 10.0);
    p.setPen(ToQColor(font.FontColor));
    p.setBackgroundMode(Qt::TransparentMode);
    cf.Draw(p, QPoint(off.x(), off.y() + cf.Ascent()), text);
}

// Lays out text in a rectangle and returns the height used, or 0 if no painter can be opened. With
// DT_CALCRECT nothing is drawn and rect receives the needed size; without it rect is left alone.
int Canvas::DrawText(const QString& text, Rect& rect, unsigned format)
{
    const CachedFont& cf = cachedFont(true);
    const QFont& f = cf.QtFont();
    const QFontMetrics& fm = cf.Metrics();
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement applies to single lines only, as on the platform.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    // DT_SINGLELINE wins over DT_WORDBREAK when both are given.
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // Unless DT_NOPREFIX is given, an ampersand marks the next character as an access key and is
    // not shown itself.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;

    QString shown = text;
    // The shortened text is used for measuring as well, so DT_CALCRECT returns its size and not
    // that of the full text.
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE))
        shown = fm.elidedText(text, Qt::ElideRight, std::max(0, rect.Width()));

    const Rect r = rect.Normalized();
    // The wrapping width is the rectangle's own, at least 1. Text that does not wrap is measured
    // against 1 << 24 pixels, which in practice is no limit.
    const int calcWidth = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? std::max(1, r.Width()) : 1 << 24;
    const QRect needed = fm.boundingRect(QRect(r.Left, r.Top, calcWidth, 1 << 24), flags & ~(Qt::AlignVCenter | Qt::AlignBottom), shown);
    if (format & DT_CALCRECT) {
        // The rectangle grows from its left and top as passed in; just the size of the measured
        // box is used, not its position.
        rect.Right = rect.Left + needed.width();
        rect.Bottom = rect.Top + needed.height();
        return needed.height();
    }
    if (!Painter())
        return 0;
    QPainter& p = *m_painter;
    p.setFont(f);
    p.setPen(ToQColor(font.FontColor));
    p.setBackgroundMode(Qt::TransparentMode);
    QRect drawn;
    if (brush.Style == bsSolid) {
        const QRect where = fm.boundingRect(r.ToQRect(), flags, shown);
        // The background covers the box of the text, cut to the rectangle, and not the whole
        // rectangle as in TextRect.
        p.fillRect(where.intersected(r.ToQRect()), ToQColor(brush.BrushColor));
    }
    p.drawText(r.ToQRect(), flags, shown, &drawn);
    return drawn.height();
}

// ---- clipping and transforms ----------------------------------------------

void Canvas::SetClipRect(const Rect& deviceRect)
{
    // Taken as it stands, without the world transform, and it replaces any earlier clip.
    // IntersectClipRect and ExcludeClipRect by contrast map their rectangle through the transform
    // in force at the call.
    m_clip = QRegion(deviceRect.Normalized().ToQRect());
}

void Canvas::IntersectClipRect(const Rect& r)
{
    // The clip is kept after the mapping, so later changes of the world transform do not move it.
    // Under a rotation the mapped rectangle is its upright bounding box.
    const QRegion logical(m_world.mapRect(r.Normalized().ToQRect()));
    if (m_clip)
        m_clip = m_clip->intersected(logical);
    else
        m_clip = logical;
}

void Canvas::ExcludeClipRect(const Rect& r)
{
    const QRegion logical(m_world.mapRect(r.Normalized().ToQRect()));
    // Without a clip there is nothing to subtract from, so a square reaching 1 << 24 pixels in
    // every direction stands for an unlimited area.
    QRegion base = m_clip ? *m_clip : QRegion(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
    m_clip = base.subtracted(logical);
}

void Canvas::ResetClip()
{
    m_clip.reset();
}

Rect Canvas::ClipRect() const
{
    QRect box = m_device ? QRect(0, 0, m_device->width(), m_device->height()) : QRect();
    // If the device has no area, the clip's bounds are used alone.
    if (m_clip)
        box = box.isEmpty() ? m_clip->boundingRect() : box.intersected(m_clip->boundingRect());
    if (!m_world.isIdentity()) {
        bool invertible = false;
        const QTransform inv = m_world.inverted(&invertible);
        // The box is returned in world coordinates: a 200 by 100 device under a scale of 2 gives
        // 100 by 50. A transform that cannot be inverted leaves it in device pixels.
        if (invertible)
            box = inv.mapRect(box);
    }
    return Rect::FromQRect(box);
}

// Replaces the transform instead of adding to it. x becomes m11 * x + m21 * y + dx, and y becomes
// m12 * x + m22 * y + dy.
void Canvas::SetWorldTransform(double m11, double m12, double m21, double m22, double dx, double dy)
{
    m_world = QTransform(m11, m12, m21, m22, dx, dy);
}

void Canvas::SetWorldTransform(const QTransform& t)
{
    m_world = t;
}

void Canvas::ResetWorldTransform()
{
    m_world.reset();
}

// Returns the new level, counted from 1, which RestoreDC accepts to come back to exactly this
// state.
int Canvas::SaveDC()
{
    m_saved.push_back({pen, brush, font, copyMode, m_penPos, m_clip, m_world, m_textAlign, m_charExtra});
    return static_cast<int>(m_saved.size());
}

// A negative level counts back from the newest entry and a positive one names the level itself; 0
// or a level that does not exist returns false and changes nothing. With three saved states, -1
// restores the third, while 2 restores the second and drops the third too.
bool Canvas::RestoreDC(int level)
{
    if (m_saved.empty())
        return false;
    size_t index;
    if (level < 0) {
        // Widened before the sign changes, because the smallest int has no positive counterpart.
        const size_t back = static_cast<size_t>(-static_cast<long long>(level));
        if (back > m_saved.size())
            return false;
        index = m_saved.size() - back;
    } else {
        if (level == 0 || static_cast<size_t>(level) > m_saved.size())
            return false;
        index = static_cast<size_t>(level) - 1;
    }
    // Copied out first, since the resize destroys this entry along with those above it.
    const SavedState s = m_saved[index];
    m_saved.resize(index);
    pen = s.pen;
    brush = s.brush;
    font = s.font;
    copyMode = s.copyMode;
    m_penPos = s.penPos;
    m_clip = s.clip;
    m_world = s.world;
    m_textAlign = s.textAlign;
    m_charExtra = s.charExtra;
    return true;
}

// ---- pixels and bitmaps ---------------------------------------------------

Color Canvas::Pixel(int x, int y)
{
    // The painter is asked for although the pixel is read from the image: opening it runs the
    // begin hook before the read.
    if (!Image() || !Painter())
        return CLR_INVALID;
    QImage* img = Image();
    // The image is indexed by its own pixels, so the point goes through the same transforms as a
    // drawing would. Outside the image or the clip the result is CLR_INVALID.
    const QPoint d = (m_world * m_baseTransform).map(QPoint(x, y));
    if (!img->rect().contains(d))
        return CLR_INVALID;
    if (m_clip && !m_clip->contains(d))
        return CLR_INVALID;
    return FromQColor(QColor::fromRgb(img->pixel(d)));
}

void Canvas::SetPixel(int x, int y, Color c)
{
    if (!Painter())
        return;
    // A filled unit square and not a device pixel: under a world scale of 3 it covers 3 by 3
    // pixels. Pen mode and brush are ignored.
    m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

namespace {

// A black-and-white image as one bit per pixel (black 0, white 1: the table
// the PDF writer embeds as a 1-bit grey image); a null image when it holds
// any other colour or transparency.
QImage blackAndWhite(const QImage& image)
{
    // One-bit formats may pass even when their colour table carries alpha; other formats with an
    // alpha channel are turned down without looking at the pixels.
    if (image.hasAlphaChannel() && image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
        return {};
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage mono(rgb.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setDotsPerMeterX(image.dotsPerMeterX());
    mono.setDotsPerMeterY(image.dotsPerMeterY());
    const int w = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = mono.scanLine(y);
        // The new image's memory is not initialised. Clearing the row makes it black, so the loop
        // needs to set just the white bits.
        std::memset(out, 0, size_t(mono.bytesPerLine()));
        for (int x = 0; x < w; ++x) {
            const QRgb c = in[x] | 0xFF000000u;
            if (c == 0xFFFFFFFFu)
                out[x >> 3] |= uchar(0x80u >> (x & 7));
            else if (c != 0xFF000000u)
                return {};
        }
    }
    return mono;
}

// The black pixels of a one-bit image (black 0) as rectangles: runs along
// each row, a run that the next row repeats growing down. False when there
// would be more than limit of them.
bool blackRuns(const QImage& mono, std::vector<QRect>& out, size_t limit)
{
    out.clear();
    std::vector<QRect> open, next; // runs of the row above, still growing
    const int w = mono.width(), h = mono.height();
    auto bit = [](const uchar* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
    // The loop runs one step past the last row. That step finds no new runs, so every rectangle
    // still growing is moved to the output.
    for (int y = 0; y <= h; ++y) {
        next.clear();
        size_t k = 0; // open runs are in x order
        if (y < h) {
            const uchar* row = mono.constScanLine(y);
            for (int x = 0; x < w;) {
                if (bit(row, x)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < w && !bit(row, x))
                    ++x;
                // Open runs that begin further left can no longer be continued by this row and are
                // finished.
                while (k < open.size() && open[k].left() < start)
                    out.push_back(open[k++]);
                // Growing needs the same start and the same end; a run that differs in either
                // begins a new rectangle. A bar 3 wide and 40 rows high thus ends up as a single 3
                // by 40 rectangle.
                if (k < open.size() && open[k].left() == start && open[k].right() == x - 1) {
                    QRect grown = open[k++];
                    grown.setBottom(y);
                    next.push_back(grown);
                } else {
                    next.emplace_back(start, y, x - start, 1);
                }
            }
        }
        while (k < open.size())
            out.push_back(open[k++]);
        // Counts finished and growing rectangles together, which stops the work early on a busy
        // picture. out is then incomplete and not to be used.
        if (out.size() + next.size() > limit)
            return false;
        open.swap(next);
    }
    return true;
}

} // namespace

// On image targets the painter's own drawing. On vector devices (PDF, page
// printers) nothing is encoded lossily and nothing is smoothed unless asked:
// a black-and-white image (barcodes, their work bitmaps) goes out as filled
// rectangles, its black runs (or as one bit per pixel where those would be
// too many), anything else losslessly at its own resolution. Only a picture
// that was a JPEG file stays a JPEG.
void Canvas::drawOnDevice(QPainter& p, const QRect& target, const QImage& image)
{
    const QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() == QPaintEngine::Raster) {
        p.drawImage(target, image);
        return;
    }
    const bool photo = image.text(QString::fromLatin1(kSourceFormatKey)) == QLatin1String("jpeg");
    // Set in both directions on every call, because applyPainterState does not reset this hint and
    // a previous picture's choice would remain.
    p.setRenderHint(QPainter::LosslessImageRendering, !photo);
    if (!photo) {
        const QImage mono = blackAndWhite(image);
        if (!mono.isNull()) {
            std::vector<QRect> runs;
            // A symbol's runs are few; a picture's may be too many for a page.
            const size_t limit = size_t(std::clamp(mono.width() * mono.height() / 16, 64, 20000));
            // The limit is one rectangle per 16 pixels, held between 64 and 20000: 400 by 100
            // pixels allow 2500, while 20 by 20 would give 25 and is raised to 64.
            if (blackRuns(mono, runs, limit)) {
                // The rectangles are scaled in floating point, so bar widths keep their
                // proportions instead of being rounded to whole device units.
                const double sx = double(target.width()) / mono.width(), sy = double(target.height()) / mono.height();
                std::vector<QRectF> rects;
                rects.reserve(runs.size());
                for (const QRect& r : runs)
                    rects.emplace_back(target.left() + r.left() * sx, target.top() + r.top() * sy, r.width() * sx,
                                       r.height() * sy);
                // Pen and brush are changed for the rectangles, so the painter's state is put back
                // before returning.
                p.save();
                p.setPen(Qt::NoPen);
                p.fillRect(target, Qt::white); // what the image's white pixels cover
                p.setBrush(Qt::black);
                p.drawRects(rects.data(), int(rects.size()));
                p.restore();
                return;
            }
            p.drawImage(target, mono);
            return;
        }
    }
    p.drawImage(target, image);
}

// The common end of all image drawing. It tries a direct nearest-pixel stretch, then a direct row
// copy, and otherwise maps the copy mode to the painter. r must already be normalised; without
// stretch just its top-left corner counts.
void Canvas::drawImage(const Rect& r, const QImage& image, bool stretch, const QImage* mask)
{
    if (image.isNull() || r.IsEmpty())
        return;
    // An opaque image copied 1:1 (or one row repeated down the target) onto
    // a plain image that no painter, clip or transform touches: row copies
    // give the painter's pixels.
    const int tw = stretch ? r.Width() : image.width(), th = stretch ? r.Height() : image.height();
    const bool plainTarget = copyMode == cmSrcCopy && !mask && !m_painter && !m_beginHook && !m_clip &&
                             !m_baseClip && m_world.isIdentity() && m_baseTransform.isIdentity() && m_device &&
                             m_device->devType() == QInternal::Image;
    // A scaled copy picks the same pixels as the painter's unsmoothed stretch
    // (StretchDrawNearest declines what it cannot match).
    if (plainTarget && stretch && !smoothStretch && (tw != image.width() || th != image.height()) &&
        StretchDrawNearest(*static_cast<QImage*>(m_device), r.ToQRect(), image))
        return;
    // The size test admits a copy at 1:1, or one row repeated downwards at unchanged width, as for
    // a gradient strip. The source must be without alpha, since memcpy does not blend.
    if (copyMode == cmSrcCopy && !mask && image.format() == QImage::Format_RGB32 &&
        image.devicePixelRatio() == 1.0 && tw == image.width() && (th == image.height() || image.height() == 1) &&
        !m_painter && !m_beginHook && !m_clip && !m_baseClip && m_world.isIdentity() &&
        m_baseTransform.isIdentity() && m_device && m_device->devType() == QInternal::Image) {
        auto* img = static_cast<QImage*>(m_device);
        const QImage::Format f = img->format();
        if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
             f == QImage::Format_ARGB32_Premultiplied) && img->devicePixelRatio() == 1.0) {
            // Cut to the target. With r.Left = -5 the copy starts at column 0, and the source
            // pointer below skips the first 5 pixels of each row.
            const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
            const int rr = std::min(r.Left + tw, img->width()), b = std::min(r.Top + th, img->height());
            if (l >= rr || t >= b)
                return;
            const qsizetype stride = img->bytesPerLine();
            uchar* row = img->bits() + stride * t + qsizetype(l) * qsizetype(sizeof(QRgb));
            const uchar* srcBits = image.constBits() + qsizetype(l - r.Left) * qsizetype(sizeof(QRgb));
            // A stride of 0 makes every target row read the same single source row.
            const qsizetype srcStride = image.height() == 1 ? 0 : image.bytesPerLine();
            for (int y = t; y < b; ++y, row += stride)
                std::memcpy(row, srcBits + srcStride * (y - r.Top), size_t(rr - l) * sizeof(QRgb));
            return;
        }
    }
    if (!Painter())
        return;
    QPainter& p = *m_painter;
    const QRect target = stretch ? r.ToQRect() : QRect(r.Left, r.Top, image.width(), image.height());
    QPainter::CompositionMode cm = QPainter::CompositionMode_SourceOver;
    bool sourceless = false;
    QColor fill;
    // Modes marked sourceless do not look at the image's pixels: they fill or invert the area the
    // image would have covered.
    switch (copyMode) {
    case cmSrcCopy: break;
    case cmSrcInvert: cm = QPainter::RasterOp_SourceXorDestination; break;
    case cmSrcAnd: cm = QPainter::RasterOp_SourceAndDestination; break;
    case cmSrcPaint: cm = QPainter::RasterOp_SourceOrDestination; break;
    case cmSrcErase: cm = QPainter::RasterOp_SourceAndNotDestination; break;
    case cmNotSrcCopy: cm = QPainter::RasterOp_NotSource; break;
    case cmNotSrcErase: cm = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case cmMergePaint: cm = QPainter::RasterOp_NotSourceOrDestination; break;
    case cmDstInvert: sourceless = true; break;
    case cmBlackness: sourceless = true; fill = Qt::black; break;
    case cmWhiteness: sourceless = true; fill = Qt::white; break;
    case cmPatCopy: sourceless = true; fill = ToQColor(brush.BrushColor); break;
    case cmPatInvert:
        sourceless = true;
        fill = ToQColor(brush.BrushColor);
        cm = QPainter::RasterOp_SourceXorDestination;
        break;
    }
    if (copyMode == cmDstInvert) {
        // InvertRect prepares the painter again itself and does nothing where raster operations
        // are missing.
        InvertRect(Rect::FromQRect(target));
        return;
    }
    const bool rops = rasterOps(p);
    if (!rops && cm != QPainter::CompositionMode_SourceOver) {
        // Printers and PDF: approximate the raster operations that have a
        // plain equivalent; the rest draw the source.
        cm = QPainter::CompositionMode_SourceOver;
    }
    p.setCompositionMode(cm);
    if (sourceless) {
        p.fillRect(target, fill);
        return;
    }
    if (mask) {
        // The mask becomes the alpha channel, 0 for see-through and 255 for solid. It must have
        // the image's size.
        QImage masked = image.convertToFormat(QImage::Format_ARGB32);
        masked.setAlphaChannel(*mask);
        drawOnDevice(p, target, masked);
        return;
    }
    if (copyMode == cmNotSrcCopy && !rops) {
        // Without raster operations the inversion is done on a copy of the image, which is then
        // drawn normally.
        QImage inv = image.convertToFormat(QImage::Format_RGB32);
        inv.invertPixels();
        drawOnDevice(p, target, inv);
        return;
    }
    drawOnDevice(p, target, image);
}

void Canvas::Draw(int x, int y, const QImage& image)
{
    drawImage({x, y, x + image.width(), y + image.height()}, image, false, nullptr);
}

void Canvas::StretchDraw(const Rect& r, const QImage& image)
{
    // A rectangle with swapped edges is put in order, so the image is not mirrored.
    drawImage(r.Normalized(), image, true, nullptr);
}

namespace {

// Builds the alpha mask for a transparent bitmap: 0 where a pixel equals the key colour and 255
// elsewhere. It is built anew for each draw.
QImage transparencyMask(const Bitmap& bitmap)
{
    const QImage& img = bitmap.Image();
    const QRgb key = ToQColor(bitmap.EffectiveTransparentColor()).rgb() & 0x00FFFFFF;
    QImage mask(img.size(), QImage::Format_Alpha8);
    // Converting to 32 bits first lets one comparison serve all pixel formats. The top byte is
    // masked off on both sides, so just the colour counts.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = mask.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            dst[x] = (src[x] & 0x00FFFFFF) == key ? 0 : 255;
    }
    return mask;
}

} // namespace

void Canvas::Draw(int x, int y, const Bitmap& bitmap)
{
    const QImage& img = bitmap.Image();
    if (bitmap.Transparent) {
        const QImage mask = transparencyMask(bitmap);
        drawImage({x, y, x + img.width(), y + img.height()}, img, false, &mask);
    } else {
        drawImage({x, y, x + img.width(), y + img.height()}, img, false, nullptr);
    }
}

void Canvas::StretchDraw(const Rect& r, const Bitmap& bitmap)
{
    const QImage& img = bitmap.Image();
    if (bitmap.Transparent) {
        const QImage mask = transparencyMask(bitmap);
        drawImage(r.Normalized(), img, true, &mask);
    } else {
        drawImage(r.Normalized(), img, true, nullptr);
    }
}

// Copies pixels between canvases, or within one, stretched to dest and combined by this canvas's
// copy mode. The source must draw on an image; for other devices the call does nothing.
void Canvas::CopyRect(const Rect& dest, Canvas& source, const Rect& srcRect)
{
    if (!source.Painter() || !source.Image())
        return;
    // A copy first: source and destination may be the same image.
    const QImage part = source.Image()->copy(srcRect.Normalized().ToQRect());
    drawImage(dest.Normalized(), part, true, nullptr);
}

} // namespace plat
