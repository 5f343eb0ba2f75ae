/*
 * Renders the design page into memory images, writes them as BMP, JPEG or PNG, makes thumbnails
 * and paints the page for printing. The drawing runs through paintRenderedPage; picture exports
 * reach it through SaveAsBitmap(QImage&), printing calls it directly with printOnly set. BMP keeps
 * the box's current zoom, while JPEG, PNG and thumbnails go to 100 percent through RenderingZoom.
 * A null image means that the page was not rendered, which the stream and file exports turn into
 * an exception. fRenderScale is shared state that replaces the zoom for a rendering and goes back
 * to 0 afterwards.
 */
#include "designer/DesignBox.h"

#include "designer/DesignBoxItemSizable.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxUnits.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The page of a rendering: fill in the page style, a black frame for a
// single border, the background picture when the print options ask for it,
// and the items that paint themselves (unknown items are design-time
// placeholders and stay off renderings). printOnly leaves out what may not
// be printed.
void paintRenderedPage(TDesignBox& box, plat::Canvas& canvas, TSize size, bool printOnly)
{
    const plat::Rect page{0, 0, size.cx, size.cy};
    const TBrushStyle style = box.PageStyle();
    const bool hatched = style != TBrushStyle::bsSolid && style != TBrushStyle::bsClear;
    // A hatch brush paints only its lines, so white goes underneath first; the lines are black and
    // the page colour is not used.
    if (hatched) {
        canvas.brush = {clWhite, plat::bsSolid};
        canvas.FillRect(page);
    }
    // The cast hands on the number of the style, so both enums must number their styles alike.
    canvas.brush = {hatched ? clBlack : box.PageColor(), plat::BrushStyle(int(style))};
    if (style != TBrushStyle::bsClear)
        canvas.FillRect(page);
    if (box.PageBorder() == TBorderStyle::bsSingle) {
        canvas.brush = {clBlack, plat::bsSolid};
        canvas.FrameRect(page);
    }
    const QImage& picture = box.CanvasState().BackgroundPicture;
    if (box.PrintOptions().Contains(TDesignPrintOption::dpoBackgroundGraphics) && !picture.isNull()) {
        const TRect r = DesignBackgroundRect(box, size);
        canvas.StretchDraw(plat::Rect{r.Left, r.Top, r.Right, r.Bottom}, picture);
    }
    for (TDesignBoxBaseItem* item : box.Items()) {
        // The cast gives null for items not derived from TDesignBoxItemSizable, such as
        // TDesignBoxUnknownItem, and these are skipped. List order is paint order: later items
        // cover earlier ones.
        auto* s = dynamic_cast<TDesignBoxItemSizable*>(item);
        if (!s || !item->Visible() || (printOnly && !item->HasOption(TItemOption::canPrint)))
            continue;
        // The saved state is restored after a failed Paint too, so what one item sets on the
        // canvas does not reach the next.
        const int dc = canvas.SaveDC();
        try {
            s->Paint(canvas);
        } catch (const std::exception&) {
            // One broken item does not cost the whole rendering.
        }
        canvas.RestoreDC(dc);
    }
}

// Sets a zoom for one rendering and gives the box back its zoom and fit
// mode afterwards, also on failure. The box is not redrawn at the
// rendering's zoom; it redraws once at its own zoom at the end.
class RenderingZoom {
public:
    RenderingZoom(TDesignBox& box, double factor)
        : m_box(box), m_percent(box.ScalePercent()), m_fitWindow(box.FitToWindow()), m_fitWidth(box.FitToWidth()),
          m_zoomed(box.ZoomedToObjects())
    {
        m_box.BeginUpdate();
        m_box.SetScale(factor);
    }
    void set(double factor) { m_box.SetScale(factor); }
    ~RenderingZoom()
    {
        // The old scale returns while updates are still locked, and the lock ends before the fit
        // mode or Redraw at the end. Window fit wins over width fit. A box at 125 percent gets
        // 1.25 back.
        m_box.SetScale(m_percent / 100.0);
        m_box.EndUpdateNoRedraw();
        m_box.SetZoomedToObjects(m_zoomed);
        if (m_fitWindow)
            m_box.SetFitToWindow(true);
        else if (m_fitWidth)
            m_box.SetFitToWidth(true);
        else
            m_box.Redraw(false);
    }
    // A copy would restore the zoom and end the update twice.
    RenderingZoom(const RenderingZoom&) = delete;
    RenderingZoom& operator=(const RenderingZoom&) = delete;

private:
    TDesignBox& m_box;
    int32_t m_percent;
    bool m_fitWindow, m_fitWidth, m_zoomed;
};

void writeImage(const QImage& image, QIODevice& device, const char* format, int quality = -1)
{
    QImageWriter writer(&device, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        throw plat::EStreamError(QStringLiteral("The picture could not be written: %1").arg(writer.errorString()));
}

// Writes through a temporary file that replaces the old one only when the
// whole picture was written.
void saveFile(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw plat::EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // If write throws, commit is not reached and QSaveFile discards the temporary file, so an
    // existing file stays as it was.
    write(file);
    if (!file.commit())
        throw plat::EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// A white page; none for a size that is not rendered (see MaxRenderPixels).
QImage pageBitmap(int32_t w, int32_t h)
{
    // Multiplied in 64 bits: 50000 by 50000 is 2.5 billion, more than an int32_t holds.
    if (w <= 0 || h <= 0 || int64_t(w) * h > TDesignBox::MaxRenderPixels)
        return {};
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and a page with clear style paints no background of its
    // own.
    img.fill(Qt::white);
    return img;
}

} // namespace

void TDesignBox::SaveAsBitmap(QImage& bitmap)
{
    const int32_t w = PageWidthPx(), h = PageHeightPx();
    // A page too large to hold in memory leaves the bitmap as it is; the
    // exports report that.
    if (w <= 0 || h <= 0 || int64_t(w) * h > MaxRenderPixels)
        return;
    // A bitmap of the right size is painted over without being cleared; under a clear page style
    // its old pixels remain visible.
    if (bitmap.width() != w || bitmap.height() != h || bitmap.isNull())
        bitmap = pageBitmap(w, h);
    if (bitmap.isNull())
        return;
    plat::Canvas canvas(&bitmap);
    canvas.SetClipRect({0, 0, w, h});
    paintRenderedPage(*this, canvas, {w, h}, false);
    canvas.End();
}

void TDesignBox::SaveAsBitmap(QImage& bitmap, const TRectF& clip)
{
    const int32_t w = int32_t(plat::RoundHalfEven(DesignMMToPixels(ScaleFactor() * clip.Width())));
    const int32_t h = int32_t(plat::RoundHalfEven(DesignMMToPixels(ScaleFactor() * clip.Height())));
    if (w < 1 || h < 1)
        return;
    QImage whole;
    SaveAsBitmap(whole);
    QImage part(w, h, QImage::Format_RGB32);
    // Parts of the block beyond the page have no source pixels and keep this colour, as does the
    // whole block when the page was not rendered.
    part.fill(plat::ToQColor(FPageColor));
    if (!whole.isNull()) {
        // The block's origin at the zoom, like its size.
        const int32_t x = DesignMMToPixels(ScaleFactor() * clip.Left);
        const int32_t y = DesignMMToPixels(ScaleFactor() * clip.Top);
        QPainter p(&part);
        p.drawImage(QPoint(0, 0), whole, QRect(x, y, w, h));
    }
    bitmap = part;
}

void TDesignBox::SaveAsBitmap(QIODevice& stream)
{
    QImage bitmap;
    SaveAsBitmap(bitmap);
    if (bitmap.isNull())
        throw plat::EStreamError(QStringLiteral("The page is too large to save as a picture."));
    writeImage(bitmap, stream, "bmp");
}

void TDesignBox::SaveAsBitmap(const QString& fileName)
{
    // Rendered before the file is opened, so a page that is too large leaves the disk untouched.
    QImage bitmap;
    SaveAsBitmap(bitmap);
    if (bitmap.isNull())
        throw plat::EStreamError(QStringLiteral("The page is too large to save as a picture."));
    saveFile(fileName, [&](QIODevice& f) { writeImage(bitmap, f, "bmp"); });
}

void TDesignBox::SaveAsJpeg(QIODevice& stream, int32_t quality, bool grayscale)
{
    QImage bitmap;
    {
        RenderingZoom zoom(*this, 1.0);
        const int32_t longer = std::max(PageWidthPx(), PageHeightPx());
        if (longer > MaxJpegSidePx) {
            // The zoom moves in whole percents and may end a little over the limit; up to a
            // twentieth above it is accepted.
            zoom.set(double(MaxJpegSidePx) / longer);
            // Below the smallest whole percent the limit is kept with the
            // exact factor instead.
            if (std::max(PageWidthPx(), PageHeightPx()) > MaxJpegSidePx + MaxJpegSidePx / 20)
                fRenderScale = double(MaxJpegSidePx) / longer;
        }
        // The exact factor is cleared on both ways out, before the destructor of zoom puts the old
        // scale back.
        try {
            SaveAsBitmap(bitmap);
        } catch (...) {
            fRenderScale = 0;
            throw;
        }
        fRenderScale = 0;
    }
    if (bitmap.isNull())
        throw plat::EStreamError(QStringLiteral("The page is too large to save as a picture."));
    if (grayscale)
        bitmap = bitmap.convertToFormat(QImage::Format_Grayscale8);
    // A seekable stream is written from its start, wherever it stood; a sequential one cannot
    // seek.
    if (!stream.isSequential())
        stream.seek(0);
    writeImage(bitmap, stream, "jpeg", std::clamp(quality, 1, 100));
}

void TDesignBox::SaveAsJpeg(const QString& fileName, int32_t quality, bool grayscale)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means that a failed rendering does not open the file.
    SaveAsJpeg(buffer, quality, grayscale);
    saveFile(fileName, [&](QIODevice& f) {
        if (f.write(buffer.data()) != buffer.data().size())
            throw plat::EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, f.errorString()));
    });
}

void TDesignBox::SaveAsPNG(QIODevice& stream, bool transparent)
{
    QImage bitmap;
    {
        RenderingZoom zoom(*this, 1.0);
        bitmap = pageBitmap(DesignMMToPixels(FPageSizeMM.cx), DesignMMToPixels(FPageSizeMM.cy));
        SaveAsBitmap(bitmap);
    }
    if (bitmap.isNull())
        throw plat::EStreamError(QStringLiteral("The page is too large to save as a picture."));
    if (transparent) {
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
        // The bottom left pixel gives the transparent colour, and every pixel equal to it, inside
        // items too, becomes 0, which is alpha 0. RGB32 has no alpha, hence the conversion first.
        const QRgb key = bitmap.pixel(0, bitmap.height() - 1);
        for (int y = 0; y < bitmap.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
            for (int x = 0; x < bitmap.width(); ++x)
                if (row[x] == key)
                    row[x] = 0;
        }
    }
    writeImage(bitmap, stream, "png");
}

void TDesignBox::SaveAsPNG(const QString& fileName, bool transparent)
{
    saveFile(fileName, [&](QIODevice& f) { SaveAsPNG(f, transparent); });
}

QImage TDesignBox::getThumbnail()
{
    QImage bitmap;
    {
        RenderingZoom zoom(*this, 1.0);
        bitmap = pageBitmap(DesignMMToPixels(FPageSizeMM.cx), DesignMMToPixels(FPageSizeMM.cy));
        SaveAsBitmap(bitmap);
    }
    if (bitmap.isNull() || bitmap.height() == 0)
        return {};
    const double r = double(bitmap.width()) / bitmap.height();
    // The longer side gets ThumbnailSidePx: a page of 800 by 400 has r = 2 and ends half as high
    // as wide. A square page takes the second branch with both sides full.
    const QSize size = r > 1 ? QSize(ThumbnailSidePx, RoundHalfUp(ThumbnailSidePx / r))
                             : QSize(RoundHalfUp(ThumbnailSidePx * r), ThumbnailSidePx);
    return bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QByteArray TDesignBox::ThumbnailPng()
{
    const QImage thumbnail = getThumbnail();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnail.isNull())
        QImageWriter(&buffer, "png").write(thumbnail);
    return png;
}

void TDesignBox::PaintPrintedPage(plat::Canvas& canvas, double factor)
{
    BeginUpdate();
    // Printing sets the exact factor without SetScale, so zoom and fit mode stay untouched and no
    // redraw is needed afterwards.
    fRenderScale = factor;
    try {
        // lround takes halves away from zero: 794 pixels at 100 percent times a factor of 6.25 are
        // 4962.5 and become 4963.
        const TSize size{int32_t(std::lround(factor * DesignMMToPixels(FPageSizeMM.cx))),
                         int32_t(std::lround(factor * DesignMMToPixels(FPageSizeMM.cy)))};
        paintRenderedPage(*this, canvas, size, true);
    } catch (...) {
        fRenderScale = 0;
        EndUpdateNoRedraw();
        throw;
    }
    fRenderScale = 0;
    EndUpdateNoRedraw();
}
