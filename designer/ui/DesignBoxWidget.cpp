/*
 * Shows a TDesignBox in a Qt scroll area and passes it keys, wheel turns and dropped files.
 * RenderPage settles the zoom and the scroll ranges, then has the page painted into fBuffers;
 * paintEvent copies the part in view to the viewport and keeps the rulers in place. Three
 * coordinate systems meet here: the viewport, the surface (viewport plus scroll position) and the
 * page (surface minus PageOffset). fRendering stops redraws from nesting, and fPendingAreas limits
 * a redraw to the items that changed. Wheel turns only set targets, which two timers then work
 * towards.
 */
#include "designer/ui/DesignBoxWidget.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignInplaceEdit.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/Rtl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegion>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using TextOpt = TDesignBoxTextOption;

constexpr int SmoothIntervalMs = 30;
// Qt reports wheel turns in eighths of a degree, so a usual notch of 15 degrees gives 120.
constexpr int WheelNotch = 120;
constexpr int WheelScrollPx = 60;

int32_t roundI(double v)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int32_t(plat::RoundHalfEven(v));
}

// How far a bar can scroll; nothing for a bar that is switched off. The
// bars show and hide a little later than their ranges change, so the range
// is what counts, not the visibility.
int32_t scrollMax(const QScrollBar* bar, Qt::ScrollBarPolicy policy)
{
    return policy == Qt::ScrollBarAlwaysOff ? 0 : std::max(0, bar->maximum());
}

// The local files of a drop; empty when anything else is offered.
QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // One address that is not a local file rejects the whole drop, so callers can take an
        // empty list as a refusal.
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

TDesignBoxWidget::TDesignBoxWidget(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent has to cover all of it
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(AllowFileDragDrop());
    setAcceptDrops(AllowFileDragDrop());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // A user's scroll ends zooming to objects and takes the editor's text.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { scrollActionTriggered(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { scrollActionTriggered(); });
    FSmoothTimer.setInterval(SmoothIntervalMs);
    FSmoothZoomer.setInterval(SmoothIntervalMs);
    connect(&FSmoothTimer, &QTimer::timeout, this, [this] { DoSmoothScroll(); });
    connect(&FSmoothZoomer, &QTimer::timeout, this, [this] { DoSmoothZoom(); });
    // Setting the mode to itself applies the matching cursor to the new viewport.
    SetMode(Mode());
    Redraw(false);
}

TDesignBoxWidget::~TDesignBoxWidget()
{
    // The editor is a child widget that would outlive the model part of the box.
    SetInplaceEditor(nullptr);
    // Deleted only after the model has been told to let go of it, so that no pointer to a dead
    // editor is left there.
    delete fEditor;
    fEditor = nullptr;
}

// ---- control ----

void TDesignBoxWidget::SetMode(TDesignBoxMode m)
{
    TDesignBox::SetMode(m);
    switch (m) {
    case TDesignBoxMode::dbmSelect: viewport()->setCursor(Qt::ArrowCursor); break;
    case TDesignBoxMode::dbmDraw: viewport()->setCursor(Qt::CrossCursor); break;
    case TDesignBoxMode::dbmEditing: viewport()->setCursor(Qt::IBeamCursor); break;
    // This mode brings no cursor of its own; the one shown stays.
    case TDesignBoxMode::dbmCancelOperation: break;
    }
}

void TDesignBoxWidget::SetBorderStyle(TBorderStyle s)
{
    TDesignBox::SetBorderStyle(s);
    setFrameShape(s == TBorderStyle::bsSingle ? QFrame::Box : QFrame::NoFrame);
    Redraw(false);
}

void TDesignBoxWidget::SetAllowFileDragDrop(bool v)
{
    TDesignBox::SetAllowFileDragDrop(v);
    viewport()->setAcceptDrops(v);
    setAcceptDrops(v);
}

void TDesignBoxWidget::Redraw(bool aFullRedraw)
{
    // RenderPage reads this flag, so it is up just for the length of this call and a later redraw
    // starts without it.
    fFullRedraw = aFullRedraw;
    TDesignBox::Redraw(aFullRedraw);
    fFullRedraw = false;
}

// Redraws just the given items. Their areas reach RenderPage through fPendingAreas, and a second
// pass repaints items whose newly painted bounds stick out of those areas. An empty list or an
// update in progress means no redraw at all.
void TDesignBoxWidget::RedrawItems(const TDesignBoxItemArray& items, bool aVisibleOnly)
{
    if (items.empty() || isUpdating())
        return;
    const QSize view = viewport()->size();
    const TPoint off = PageOffset();
    const int32_t sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    // The view in page pixels, the system of RectPixels: with a page offset of 20 and a scroll
    // position of 100, a view 400 pixels wide spans 80 to 480.
    const TRect inView{sx - off.x, sy - off.y, sx - off.x + view.width(), sy - off.y + view.height()};
    std::vector<TRect> areas;
    for (TDesignBoxBaseItem* item : items) {
        if (!item->Visible())
            continue;
        // Where it painted last and where it lies now, with room for the selection marks.
        TRect r = item->RectPixels();
        if (const auto found = fPaintedBounds.find(item); found != fPaintedBounds.end())
            r = UnionRect(r, found->second);
        const int32_t pad = 2 * SelectionStyle().PenWidth() + 12; // selection frame and grab handles
        r = {r.Left - pad, r.Top - pad, r.Right + pad, r.Bottom + pad};
        if (aVisibleOnly && (r.Right < inView.Left || r.Left > inView.Right || r.Bottom < inView.Top || r.Top > inView.Bottom))
            continue;
        areas.push_back(r);
    }
    if (areas.empty())
        return;
    // A copy is handed over, since RenderPage empties fPendingAreas and the check below still
    // needs the areas.
    fPendingAreas = areas;
    Redraw(false);
    // Cleared here as well in case no render took the areas up; they would otherwise restrict a
    // later, unrelated redraw.
    fPendingAreas.clear();
    // A text that painted past its areas (it grew) is painted again where it went.
    std::vector<TRect> missed;
    for (TDesignBoxBaseItem* item : items) {
        const auto found = fPaintedBounds.find(item);
        if (found == fPaintedBounds.end())
            continue;
        const TRect b = found->second;
        if (std::none_of(areas.begin(), areas.end(), [&](const TRect& a) {
                return b.Left >= a.Left && b.Top >= a.Top && b.Right <= a.Right && b.Bottom <= a.Bottom;
            }))
            missed.push_back(b);
    }
    if (!missed.empty()) {
        fPendingAreas = missed;
        Redraw(false);
        fPendingAreas.clear();
    }
}

TSize TDesignBoxWidget::BufferSize() const
{
    return fBuffers.Page.isNull() ? TSize{0, 0} : TSize{fBuffers.Page.width(), fBuffers.Page.height()};
}

int32_t TDesignBoxWidget::BufferSizeKb() const
{
    if (fBuffers.Page.isNull())
        return 0;
    const int depth = fBuffers.Page.depth();
    const int bits = (depth == 1 || depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32) ? depth : 1;
    // The 64-bit product keeps large surfaces from overflowing: 1920 by 1080 at 32 bits is 8294400
    // bytes, which gives 8100. A depth not listed above is counted as one bit per pixel.
    return int32_t(int64_t(fBuffers.Page.width()) * fBuffers.Page.height() * bits / 8 / 1024);
}

void TDesignBoxWidget::Invalidate()
{
    viewport()->update();
}

namespace {
// One switch for all boxes in the process, not a setting of a single widget.
bool g_deferHiddenRedraws = true;
} // namespace

void TDesignBoxWidget::SetDeferHiddenRedraws(bool on) { g_deferHiddenRedraws = on; }
bool TDesignBoxWidget::DeferHiddenRedraws() { return g_deferHiddenRedraws; }

// The order of steps matters. The zoom comes first because the scroll ranges depend on the page
// size at that zoom; the ranges come next because they can move the scroll positions; only then
// are the positions read and the page painted.
void TDesignBoxWidget::RenderPage()
{
    // Changing the zoom and the ranges below can set off scroll and resize events. Their handlers,
    // and any nested call, turn back while this flag is set.
    if (fRendering)
        return;
    fRendering = true;
    const int32_t before = ScalePercent();
    computeFitZoom();
    // Scroll bars that appear or go with the new ranges do so a moment
    // later; the viewport's resize then redraws for the new size.
    sizeSurface();
    if (g_deferHiddenRedraws && !isVisible() && !fPaintingHidden) {
        // Nobody sees a hidden box: its items are painted, in view only,
        // when it is next painted (shown, or grabbed while hidden).
        fSurfaceStale = true;
        // fSurfaceStale makes paintEvent ask for a redraw later, so the areas gathered for this
        // one are dropped.
        fPendingAreas.clear();
        fRendering = false;
        // The zoom has already changed although nothing was painted, so the handler is told here
        // too.
        if (ScalePercent() != before && AfterScale)
            AfterScale(this);
        return;
    }
    fSurfaceStale = false;
    ++fSurfaceRenders;
    const TPoint off = PageOffset();
    const TSize page = ZoomedPageSize(*this);
    const QSize view = viewport()->size();
    const int32_t sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    TDesignPaintState state;
    // With deferral off, a hidden box is rendered at once and in full.
    state.FullRedraw = fFullRedraw || (!isVisible() && !g_deferHiddenRedraws);
    state.VisibleArea = {sx - off.x, sy - off.y, sx - off.x + view.width(), sy - off.y + view.height()};
    state.AlignmentGuides = alignGuidesMu();
    state.PaintedBounds = &fPaintedBounds;
    // Areas only on a surface drawn for this zoom, page and rulers.
    if (!fFullRedraw && ScalePercent() == fRenderedScale && off == fRenderedOffset && page == fRenderedPage)
        state.Areas = std::move(fPendingAreas);
    fPendingAreas.clear();
    // The surface covers the viewport, so the rulers run along all of it.
    const int32_t margin =
        std::max({1, view.width() - off.x - page.cx, view.height() - off.y - page.cy});
    // The margin is the room the view has left beyond ruler and page, but at least 1. A view of
    // 800 by 600 with a 20 pixel ruler and a page of 500 by 700 leaves 280 across and -120 down,
    // so it is 280.
    RenderDesignSurface(*this, state, fBuffers, margin);
    // Only the areas repainted changed on the surface: the view shows them anew.
    QRegion changed;
    if (!state.Areas.empty()) {
        ++fAreaRedraws;
        // From page to viewport: add the page offset and take off the scroll position, so that
        // page x 50 with offset 20 and scroll position 30 lands at 40.
        for (const TRect& a : state.Areas)
            changed += QRect(a.Left + off.x - sx, a.Top + off.y - sy, a.Width(), a.Height());
    }
    // Kept for the next call, which may repaint single areas only if zoom, offset and page size
    // are still the same.
    fRenderedScale = ScalePercent();
    fRenderedOffset = off;
    fRenderedPage = page;
    RulerOptions().SetRulerSizePx(off.x, off.y);
    fRendering = false;
    if (changed.isEmpty())
        viewport()->update();
    else
        viewport()->update(changed);
    // Told last, with fRendering down again, so that a redraw asked for by the handler is not
    // turned away.
    if (ScalePercent() != before && AfterScale)
        AfterScale(this);
}

// Works out the zoom for the fit modes. Width goes before window, and window before the list of
// objects; with none of them on, the zoom stays as set.
void TDesignBoxWidget::computeFitZoom()
{
    const bool fitObjects = ZoomedToObjects() && ZoomToList().Count() > 0;
    if (!FitToWidth() && !FitToWindow() && !fitObjects)
        return;
    const TPoint off = PageOffset();
    const int32_t border = frameWidth();
    const int32_t barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool vBar = verticalScrollBar()->isVisible();
    const bool hBar = horizontalScrollBar()->isVisible();
    const int32_t cw = viewport()->width(), ch = viewport()->height();
    const double pw = DesignMMToPixels(PageWidthMM()), ph = DesignMMToPixels(PageHeightMM());
    int32_t percent = ScalePercent();
    // A room of 820 with a border of 1 and a ruler of 18 leaves 800, so an extent of 1000 gives 80
    // percent. The result is cut, not rounded, since rounding up would make the page larger than
    // its room.
    auto fit = [border](int32_t room, int32_t ruler, double extent) {
        return int32_t(std::trunc((room - 2 * border - ruler) / extent * 100));
    };
    if (FitToWidth()) {
        if (pw > 0)
            percent = fit(vBar ? cw : cw + barW, off.x, pw);
    } else if (FitToWindow()) {
        if (pw > 0 && ph > 0)
            percent = std::min(fit(vBar ? cw + barW : cw, off.x, pw), fit(hBar ? ch + barW : ch, off.y, ph));
    } else {
        // A list of no extent leaves the zoom as it is.
        const TRect r = ZoomToList().UnscaledBoundsRect();
        const int32_t w = vBar ? cw - barW : cw, h = hBar ? ch - barW : ch;
        if (r.Width() > 0 && r.Height() > 0) {
            const double f = std::min(double(w - 2 * border - off.x) / r.Width(),
                                      double(h - 2 * border - off.y) / r.Height());
            percent = int32_t(std::trunc(f * 100));
        }
    }
    // The update block keeps the zoom change from asking for a redraw of its own; RenderPage,
    // which calls this, goes on to paint at the new zoom. The clamp also catches the negative
    // percentage that comes out when border and ruler exceed the viewport.
    BeginUpdate();
    SetScalePercent(std::clamp(percent, MinScalePercent, MaxScalePercent));
    EndUpdateNoRedraw();
}

void TDesignBoxWidget::sizeSurface()
{
    const TPoint off = PageOffset();
    const TSize page = ZoomedPageSize(*this);
    const QSize view = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setPageStep(std::max(1, view.width()));
    v->setPageStep(std::max(1, view.height()));
    // The range covers one pixel more than ruler and page: an offset of 20, a page of 1000 and a
    // view of 800 give 0 to 221. A shrinking range can move the bar, which scrollContentsBy
    // ignores during a render.
    h->setRange(0, std::max(0, off.x + page.cx + 1 - view.width()));
    v->setRange(0, std::max(0, off.y + page.cy + 1 - view.height()));
}

void TDesignBoxWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!isUpdating() && !fRendering)
        Redraw(false);
}

void TDesignBoxWidget::scrollContentsBy(int, int)
{
    if (fRendering)
        return;
    // A scroll moves the view away from the editor: its text is kept and it
    // goes, editing mode stays until Enter, Esc or a press.
    if (fEditor && fEditor->isVisible()) {
        ApplyEditorText(false);
        fEditor->Hide();
        SetEditorHint({});
    }
    // Whoever sets both bars raises this flag and redraws once afterwards, instead of once per
    // bar.
    if (!fHoldScrollRedraw)
        Redraw(false);
}

// Qt emits actionTriggered before the bar's value changes, so the new place is read from
// sliderPosition. Making it the target and stopping the timer keeps an earlier wheel turn from
// pulling the view back.
void TDesignBoxWidget::scrollActionTriggered()
{
    SetZoomedToObjects(false);
    FTargetX = horizontalScrollBar()->sliderPosition();
    FTargetY = verticalScrollBar()->sliderPosition();
    FSmoothTimer.stop();
}

TPoint TDesignBoxWidget::surfacePos(const QPointF& viewportPos) const
{
    // Floor instead of a plain cast keeps positions left of or above the view on their side: -0.5
    // becomes -1, not 0.
    return {int32_t(std::floor(viewportPos.x())) + horizontalScrollBar()->value(),
            int32_t(std::floor(viewportPos.y())) + verticalScrollBar()->value()};
}

TPoint TDesignBoxWidget::toPage(TPoint surface) const
{
    const TPoint off = PageOffset();
    return {surface.x - off.x, surface.y - off.y};
}

TPoint TDesignBoxWidget::unscaled(TPoint page) const
{
    // Leads back to pixels at 100 percent: at zoom 2, page x 300 becomes 150. A zoom of zero is
    // taken as 1, which avoids dividing by it.
    const double z = ScaleFactor() > 0 ? ScaleFactor() : 1.0;
    return {RoundHalfUp(page.x / z), RoundHalfUp(page.y / z)};
}

// ---- painting ----

void TDesignBoxWidget::paintEvent(QPaintEvent*)
{
    // RenderPage paints a hidden box only while fPaintingHidden is set. During an update no redraw
    // is asked for, and the view shows the surface as it was or, without one, the background.
    if ((fBuffers.Surface.isNull() || fSurfaceStale) && !isUpdating()) {
        // Also when painted while hidden (grab): what it shows is drawn now.
        fPaintingHidden = true;
        Redraw(!isVisible());
        fPaintingHidden = false;
    }
    QPainter p(viewport());
    const QSize view = viewport()->size();
    const QImage& surface = fBuffers.Surface;
    const int32_t sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    // The background only where the (opaque) surface leaves the view open.
    const QRect covered = surface.isNull() ? QRect() : QRect(QPoint(0, 0), view) & QRect(QPoint(-sx, -sy), surface.size());
    if (covered != QRect(QPoint(0, 0), view)) {
        const QBrush brush = DesignBackgroundBrush(*this, QPoint(-sx, -sy), surface.isNull() ? view : surface.size());
        for (const QRect& r : QRegion(QRect(QPoint(0, 0), view)).subtracted(covered))
            p.fillRect(r, brush);
    }
    if (!surface.isNull()) {
        p.drawImage(QPoint(0, 0), surface, QRect(sx, sy, view.width(), view.height()));
        if (RulerOptions().Visible()) {
            // The rulers stay in view: the top one scrolls sideways only, the left one up and down only.
            const TPoint off = PageOffset();
            // Each strip is copied with one scroll position left out, so it stays put in that
            // direction. With an offset of 20 and sx at 100, surface column 120 is drawn at 20, in
            // line with the page below it.
            p.drawImage(QPoint(off.x, 0), surface, QRect(sx + off.x, 0, view.width() - off.x, off.y));
            p.drawImage(QPoint(0, off.y), surface, QRect(0, sy + off.y, off.x, view.height() - off.y));
            // The corner follows neither bar and covers whatever part of the scrolled page was
            // drawn there.
            p.drawImage(QPoint(0, 0), surface, QRect(0, 0, off.x, off.y));
        }
    }
    paintDragFeedback(p);
    if (fEditor && fEditor->isVisible() && !fHintRect.isEmpty()) {
        QFont f(plat::ResolveFontFamily(QStringLiteral("Arial")));
        f.setPointSize(7);
        p.setFont(f);
        p.setPen(QColor(72, 70, 68));
        p.drawText(fHintRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, TDesignInplaceEdit::HintText());
    }
}

// ---- zoom and scrolling ----

void TDesignBoxWidget::scrollSurfaceRectIntoView(const QRect& target)
{
    const QRect view(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                     viewport()->height());
    // A target that shows even in part counts as in view, and nothing moves.
    if (view.intersects(target))
        return;
    int32_t x = view.x(), y = view.y();
    // Scrolls by the least distance that brings the target in. QRect::right() is the last pixel
    // inside, hence the + 1: for a view 400 wide at 0 and a target from 500 to 549, x becomes 150
    // and the view ends at 549.
    if (target.right() < view.left())
        x = target.left();
    else if (target.left() > view.right())
        x = target.right() - view.width() + 1;
    if (target.bottom() < view.top())
        y = target.top();
    else if (target.top() > view.bottom())
        y = target.bottom() - view.height() + 1;
    // The smooth scroll's targets move along; a timer still running would otherwise carry the view
    // back.
    FTargetX = std::clamp(x, 0, horizontalScrollBar()->maximum());
    FTargetY = std::clamp(y, 0, verticalScrollBar()->maximum());
    fHoldScrollRedraw = true;
    horizontalScrollBar()->setValue(FTargetX);
    verticalScrollBar()->setValue(FTargetY);
    fHoldScrollRedraw = false;
    Redraw(false);
}

void TDesignBoxWidget::ScrollIntoView(const TDesignBoxBaseItem* item)
{
    if (!item)
        return;
    const TRect r = item->RectPixels().Normalized();
    const TPoint off = PageOffset();
    // A width or height of zero is raised to one pixel, so that a flat item still gives a
    // rectangle to test against the view.
    scrollSurfaceRectIntoView(QRect(r.Left + off.x, r.Top + off.y, std::max(1, r.Width()), std::max(1, r.Height())));
}

void TDesignBoxWidget::ScrollIntoView(const TDesignBoxGuide* guide)
{
    if (!guide)
        return;
    const double z = ScaleFactor();
    const TPoint off = PageOffset();
    // A guide becomes a strip one pixel thick and as long as the page. If the page already shows
    // along the guide's direction, the view moves only across it.
    if (guide->Orientation == TDesignOrientation::doVert)
        scrollSurfaceRectIntoView(QRect(off.x + roundI(z * guide->PositionPx()), off.y, 1, PageHeightPx()));
    else
        scrollSurfaceRectIntoView(QRect(off.x, off.y + RoundHalfUp(z * guide->PositionPx()), PageWidthPx(), 1));
}

void TDesignBoxWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // The sideways delta stands in when there is no vertical one, as with a tilted wheel.
    const int delta = d.y() != 0 ? d.y() : d.x();
    const Qt::KeyboardModifiers mods = event->modifiers();
    event->accept();
    // Without Ctrl and Alt the wheel scrolls, Ctrl zooms even with Alt held, and Alt alone does
    // nothing. The event is accepted in each case.
    if (!(mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        const int32_t maxX = scrollMax(horizontalScrollBar(), horizontalScrollBarPolicy());
        const int32_t maxY = scrollMax(verticalScrollBar(), verticalScrollBarPolicy());
        // 60 pixels per notch; a fine-grained wheel moves by its share of one.
        const int32_t step = -WheelScrollPx * delta / WheelNotch;
        // The step is added to the target, not to the bar's position, so quick turns add up: two
        // notches down put the target 120 pixels further on.
        if (mods & Qt::ShiftModifier)
            FTargetX = std::clamp(FTargetX + step, 0, std::max(0, maxX));
        else
            FTargetY = std::clamp(FTargetY + step, 0, std::max(0, maxY));
        if (maxX > 0 || maxY > 0)
            FSmoothTimer.start();
    } else if (mods & Qt::ControlModifier) {
        // Counted from the zoom shown, not from the target. Turns arriving before the timer fires
        // restart it and together make one step, such as 100 to 110 percent. The two limits below
        // are 500 and 10 percent.
        const double percent = ScaleFactor() * 100;
        if (delta > 0)
            FTargetScale = std::min((percent + 10) / 100, 5.0);
        else if (delta < 0)
            FTargetScale = std::max((percent - 10) / 100, 0.1);
        if (delta != 0)
            FSmoothZoomer.start();
    }
}

void TDesignBoxWidget::DoSmoothScroll()
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int32_t maxX = scrollMax(h, horizontalScrollBarPolicy());
    const int32_t maxY = scrollMax(v, verticalScrollBarPolicy());
    if (maxX > 0 || maxY > 0) {
        // Each tick covers 30 percent of the way left, so the movement slows down towards its end:
        // 60 pixels to go give steps of 18, 13 and 9.
        const int32_t dx = roundI((FTargetX - h->value()) * 0.3);
        const int32_t dy = roundI((FTargetY - v->value()) * 0.3);
        if (dx != 0 || dy != 0) {
            const int32_t oldX = h->value(), oldY = v->value();
            fHoldScrollRedraw = true; // one redraw for both bars
            h->setValue(oldX + dx);
            v->setValue(oldY + dy);
            fHoldScrollRedraw = false;
            // Neither bar moved, as happens when a target lies beyond its range. The targets fall
            // back to the bars and the timer stops; it would otherwise go on without effect.
            if (h->value() == oldX && v->value() == oldY) {
                FTargetX = oldX;
                FTargetY = oldY;
                FSmoothTimer.stop();
            } else {
                Redraw(false);
            }
            return;
        }
        // Both steps round to zero once no more than one pixel is left either way; the bars are
        // then set right on their targets.
        fHoldScrollRedraw = true;
        h->setValue(FTargetX);
        v->setValue(FTargetY);
        fHoldScrollRedraw = false;
    }
    FSmoothTimer.stop();
    Redraw(false);
}

void TDesignBoxWidget::DoSmoothZoom()
{
    // The timer repeats by nature; stopping it here makes it act once for a burst of wheel turns.
    FSmoothZoomer.stop();
    SetScale(FTargetScale);
}

// ---- in-place editing ----

TDesignBoxItemBaseText* TDesignBoxWidget::ActiveTextItem()
{
    TDesignBoxItemArray selected = getSelectedItemsArray();
    // The search below takes the first editable text, so turning the list round makes that the
    // last one.
    if (TextOptions().Contains(TextOpt::doActiveEditorIsLastSelected))
        std::reverse(selected.begin(), selected.end());
    for (TDesignBoxBaseItem* item : selected)
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item); t && t->HasOption(TItemOption::canEdit))
            return t;
    return nullptr;
}

void TDesignBoxWidget::ShowEditor(TDesignBoxItemBaseText* item)
{
    // An armed item may have gone with a load or a clear, which tell no one.
    if (item && Items().IndexOf(item) < 0)
        return;
    // The base is called directly, so the viewport's cursor stays as it is. The mode is entered
    // before the checks below, so the box can be in editing mode without an editor on screen.
    TDesignBox::SetMode(TDesignBoxMode::dbmEditing);
    if (!TextOptions().Contains(TextOpt::doInplaceEditing) || !item)
        return;
    if (!fEditor) {
        fEditor = new TDesignInplaceEdit(this);
        SetInplaceEditor(fEditor);
    }
    fEditor->AttachItem(item);
    fEditor->UpdateContents();
    fEditor->setPlaceholderText(QStringLiteral("Type here..."));
    const bool barcode = dynamic_cast<TDesignBoxBaseBarCodeText*>(item) != nullptr;
    // A barcode text is edited in the box's own font, one size larger. Other texts use their own
    // font, at the size from FitSize where the font size adapts.
    TDesignFont font = barcode ? Font() : item->Font();
    if (barcode)
        font.SetSize(font.Size() + 1);
    else if (item->TextAutoSize() == TDesignTextAutoSize::tasFont)
        font.SetSize(item->FitSize());
    // The font has to be set before placeEditor runs, which centres the editor by its line height.
    fEditor->ApplyFont(font);
    fEditor->setValidator(item->EditorOption() == TDesignEditorOption::edoNumbersOnly
                              ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), fEditor)
                              : nullptr);
    const int32_t maxLength = Defaults().EditorMaxLength;
    // A limit of zero or less sets no bound of its own; such texts, and all barcodes, get 32767
    // characters.
    fEditor->setMaxLength(barcode || maxLength <= 0 ? 32767 : maxLength);
    if (TextOptions().Contains(TextOpt::doInplaceEditingReplaceText))
        fEditor->selectAll();
    else
        fEditor->Deselect();
    for (TDesignBoxBaseItem* other : getSelectedItemsArray())
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(other); t && t != item)
            t->SaveOriginalText();
    placeEditor(item);
    fEditor->SetFocus();
    fEditor->UpdateWidthAndHint();
}

void TDesignBoxWidget::placeEditor(TDesignBoxItemBaseText* item)
{
    TRect r = item->RectPixels().Normalized();
    const int32_t line = fEditor->LineHeight();
    // The editor is one line high and centred in the item: in 50 pixels, a line of 20 starts 15
    // further down. A line taller than the item starts above it.
    r.Top += (r.Height() - line) / 2;
    r.Bottom = r.Top + line;
    // The offset leads from page to surface, and the scroll positions taken off below lead on to
    // the viewport.
    const TPoint off = PageOffset();
    r.Offset(off.x, off.y);
    r.Right += 1;
    r.Bottom += 1;
    r.Offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QRect place(r.Left, r.Top, r.Width(), r.Height());
    // Brings negative angles into 0 to 359, so that -90 counts as 270; the % operator alone would
    // keep the sign. Quarter turns then swap width and height while the top left corner stays.
    const int32_t angle = ((item->Angle() % 360) + 360) % 360;
    if (angle == 90 || angle == 270)
        place.setSize(place.size().transposed());
    fEditor->Move(place);
}

void TDesignBoxWidget::EditItem(TDesignBoxBaseItem* aItem)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(aItem);
    if (!t || !t->HasOption(TItemOption::canEdit))
        return;
    // The replace option is lifted for this one call, so that ShowEditor leaves the text
    // unselected and the first key typed does not overwrite it. The caller's options come back
    // afterwards.
    const TDesignBoxTextOptions saved = TextOptions();
    TDesignBoxTextOptions once = saved;
    once.Exclude(TextOpt::doInplaceEditingReplaceText);
    SetTextOptions(once);
    ShowEditor(t);
    SetTextOptions(saved);
}

void TDesignBoxWidget::HideEditor(bool aRevert)
{
    // Read before the base closes the editor, so that the item is known however the base leaves
    // it.
    TDesignBoxItemBaseText* edited = fEditor ? fEditor->DesignItem() : nullptr;
    TDesignBox::HideEditor(aRevert);
    SetEditorHint({});
    if (edited && fEditor) {
        fEditor->ShowItem();
        // A closed editor holds no item: a later close (after ShowEditor
        // without in-place editing) must not write its old text anywhere.
        fEditor->AttachItem(nullptr);
    }
    Redraw(false);
}

void TDesignBoxWidget::SetEditorHint(const QRect& rect)
{
    if (rect == fHintRect)
        return;
    fHintRect = rect;
    viewport()->update();
}

std::vector<TPoint> TDesignBoxWidget::alignGuidesMu() const
{
    const double z = ScaleFactor();
    std::vector<TPoint> mu;
    // Several items align along one line: it is painted once, where it was
    // painted last (its dash gaps cover the guides it crosses).
    for (auto g = fAlignGuides.rbegin(); g != fAlignGuides.rend(); ++g)
        if (const TPoint p{RoundHalfUp(g->x / z), RoundHalfUp(g->y / z)}; std::find(mu.begin(), mu.end(), p) == mu.end())
            mu.push_back(p);
    // The guides were collected from the end, so the order is turned round again: A, B, A ends up
    // as B, A.
    std::reverse(mu.begin(), mu.end());
    return mu;
}

// These members point to items without owning them. One left in place after a removal would be
// used by a later key press or repaint, so each new member of this kind needs its reset here.
void TDesignBoxWidget::forgetItem(const TDesignBoxBaseItem* item)
{
    fPaintedBounds.erase(item);
    if (fPrimaryDragItem == item)
        fPrimaryDragItem = nullptr;
    if (FTextToEdit == item)
        FTextToEdit = nullptr;
    if (fLastSelectedText == item)
        fLastSelectedText = nullptr;
}

void TDesignBoxWidget::ItemDeselected(TDesignBoxBaseItem* item)
{
    TDesignBox::ItemDeselected(item);
    // fLastSelectedText is kept on purpose of the Enter key, which can still open that text after
    // it was deselected.
    if (FTextToEdit == item)
        FTextToEdit = nullptr;
}

void TDesignBoxWidget::ItemRemoved(TDesignBoxBaseItem* item)
{
    TDesignBox::ItemRemoved(item);
    forgetItem(item);
}

void TDesignBoxWidget::ReleaseEditor()
{
    TDesignBox::ReleaseEditor();
    SetEditorHint({});
}

// ---- keyboard ----

bool TDesignBoxWidget::tabToNextItem(bool backwards)
{
    const TDesignBoxItemArray items = Items().asArray();
    const int32_t n = int32_t(items.size());
    int32_t current = -1;
    // With several items selected, the last in list order is the starting point.
    for (int32_t k = 0; k < n; ++k)
        if (items[size_t(k)]->Selected())
            current = k;
    if (current < 0)
        return false;
    // The n - 1 steps visit each other item once and wrap round the ends. Adding n keeps the
    // remainder from being negative: backwards from 0 in a list of 4, (-1 % 4 + 4) % 4 is 3.
    for (int32_t step = 1; step < n; ++step) {
        const int32_t k = ((current + (backwards ? -step : step)) % n + n) % n;
        TDesignBoxBaseItem* item = items[size_t(k)];
        if (!item->HasOption(TItemOption::canSelect) || !item->Visible())
            continue;
        // Deselecting and selecting form one update, so the box is redrawn once, after
        // OnSelectItem has been called.
        BeginUpdate();
        Items().DeselectAll();
        item->SetSelected(true);
        EndUpdateNoRedraw();
        if (OnSelectItem)
            OnSelectItem(this, item);
        Redraw(false);
        return true;
    }
    return false;
}

// Returns true when the key is used up, and keyPressEvent then leaves DesignKeyPress out. In
// editing mode the built-in keys are skipped and only OnKeyDown is asked.
bool TDesignBoxWidget::DesignKeyDown(int key, Qt::KeyboardModifiers mods)
{
    bool consumed = false;
    if (key == Qt::Key_F2 && !EditorMode()) {
        if (TDesignBoxItemBaseText* t = ActiveTextItem()) {
            EditItem(t);
            consumed = true;
        }
    } else if (!EditorMode()) {
        const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
        const int32_t selectedBefore = SelCount();
        // Pixels at 100 %, read by the items as pixels at the zoom: a press
        // moves by the step divided by the zoom, in whole pixels.
        const double stepMM = ctrl ? 1.0 : shift ? 0.25 : GridOptions().SizeMm();
        const int32_t step = DesignMMToPixels(stepMM);
        TPoint offset;
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Under WantTabs the key is used up even when no other item can be selected, so it
            // does not travel on.
            if (WantTabs()) {
                if (SelCount() == 1 && Items().Count() > 1)
                    tabToNextItem(key == Qt::Key_Backtab || shift);
                consumed = true;
            }
            break;
        case Qt::Key_Left: offset = {-step, 0}; break;
        case Qt::Key_Up: offset = {0, -step}; break;
        case Qt::Key_Right: offset = {step, 0}; break;
        case Qt::Key_Down: offset = {0, step}; break;
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            // Ctrl has to be the only one of these modifiers, so Ctrl+Shift+C and the like are not
            // taken for clipboard keys.
            if (ClipboardOptions().Contains(TDesignBoxClipboardOption::coClipboadKeys)
                && (mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
                       == Qt::ControlModifier) {
                if (key == Qt::Key_C)
                    Copy();
                else if (key == Qt::Key_V)
                    Paste();
                else
                    Cut();
                consumed = true;
            }
            break;
        default: break;
        }
        // A step that comes to zero pixels leaves the offset empty, and the arrow key then counts
        // as unused.
        if (!(offset == TPoint{}) && selectedBefore > 0) {
            TDesignBoxItemArray moved;
            for (TDesignBoxBaseItem* item : getSelectedItemsArray()) {
                if (!item->HasOption(TItemOption::canMove))
                    continue;
                // Comparing the position before and after keeps items that did not really move out
                // of the list given to AfterMoveItems.
                const TPoint before = item->muPos();
                item->SetDrawOffset(offset);
                item->CommitDrawOffset();
                if (!(item->muPos() == before))
                    moved.push_back(item);
            }
            if (!moved.empty() && AfterMoveItems)
                AfterMoveItems(this, moved);
            UpdateDynamicPageSize();
            Redraw(false);
            DoChange();
            consumed = true;
        }
        // Reports a selection that this key emptied, as cutting the selected items can.
        if (selectedBefore > 0 && SelCount() == 0 && OnDeselectItems)
            OnDeselectItems(this);
    }
    if (!consumed && OnKeyDown) {
        int k = key;
        // The handler marks the key as used by setting it to 0.
        OnKeyDown(this, k, mods);
        consumed = k == 0;
    }
    return consumed;
}

bool TDesignBoxWidget::DesignKeyPress(int key, const QString& text)
{
    if (key == Qt::Key_Escape) {
        // Outside editing mode Esc is left unused, so keyPressEvent ignores it and the parent
        // widget can act on it.
        if (!EditorMode())
            return false;
        HideEditor(true);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter closes an open editor and keeps its text. Otherwise it opens one, trying the armed
        // text, then the last selected one, then whatever ActiveTextItem finds. It is used up even
        // when there is no text to edit.
        if (EditorMode())
            HideEditor(false);
        else if (FTextToEdit)
            ShowEditor(FTextToEdit);
        else if (fLastSelectedText)
            ShowEditor(fLastSelectedText);
        else if (TDesignBoxItemBaseText* t = ActiveTextItem())
            ShowEditor(t);
        return true;
    }
    // Control keys can bring text too, such as code 3 for Ctrl+C, so codes below 32 and code 127
    // are ruled out.
    const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0) != QChar(0x7F);
    if (printable && !EditorMode() && OnKeyPress)
        OnKeyPress(this, key, text);
    // Backspace is let through although it is not printable, so it can open the editor as well.
    if (EditorMode() || (!printable && key != Qt::Key_Backspace))
        return false;
    const auto opts = TextOptions();
    if (!opts.Contains(TextOpt::doInplaceEditing) || !opts.Contains(TextOpt::doImmediateEditor))
        return false;
    TDesignBoxItemBaseText* t = ActiveTextItem();
    if (!t)
        return false;
    ShowEditor(t);
    // The key that opened the editor is sent on to it; the first character typed would be lost
    // otherwise.
    if (fEditor && fEditor->isVisible()) {
        QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(fEditor, &typed);
    }
    return true;
}

void TDesignBoxWidget::keyPressEvent(QKeyEvent* event)
{
    // DesignKeyPress sees only the keys that DesignKeyDown left over. An ignored event goes on to
    // the parent widget.
    if (DesignKeyDown(event->key(), event->modifiers()) || DesignKeyPress(event->key(), event->text()))
        event->accept();
    else
        event->ignore();
}

void TDesignBoxWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (OnKeyUp) {
        int k = event->key();
        // Unlike on key down, a change the handler makes to k has no effect here.
        OnKeyUp(this, k, event->modifiers());
    }
    event->accept();
}

bool TDesignBoxWidget::focusNextPrevChild(bool next)
{
    // Under WantTabs the Tab key reaches the key handling instead of leaving the box.
    return WantTabs() ? false : QAbstractScrollArea::focusNextPrevChild(next);
}

void TDesignBoxWidget::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    CanvasState().HasFocus = true;
    // The focus changes only the colour of the selection marks.
    if (!isUpdating())
        RedrawFocus(false);
}

void TDesignBoxWidget::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    CanvasState().HasFocus = false;
    // While fMouseDownButton is zero or more, the focus flag changes but the redraw is left out.
    if (fMouseDownButton < 0 && !isUpdating())
        Redraw(false);
}

// ---- dropped files ----

void TDesignBoxWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (AllowFileDragDrop() && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignBoxWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on entry and on the drop itself, so the cursor shown during the drag
    // matches what dropEvent will do.
    if (AllowFileDragDrop() && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignBoxWidget::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (!AllowFileDragDrop() || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Handlers get page pixels at the current zoom, not divided by it. The values are negative for
    // a drop on the rulers of an unscrolled page.
    const TPoint at = toPage(surfacePos(event->position()));
    for (const QString& file : files)
        if (OnDropFile)
            OnDropFile(this, at.x, at.y, file);
    // Called once with the whole list, after OnDropFile has run for the single files.
    if (OnDropFiles)
        OnDropFiles(this, at.x, at.y, files);
}
