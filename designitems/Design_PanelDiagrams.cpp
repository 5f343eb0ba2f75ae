/*
 * Draws three connector pictures into a rectangle given by origin and size: a jack with seven
 * contacts, a round connector made of two discs, and a screw head. The jack is painted into an
 * image kept between calls and then stretched onto the canvas, while the other two paint on the
 * canvas directly. registerPanelDiagramClasses ties each class to the name under which a port asks
 * for its picture.
 */
#include "designitems/Design_PanelDiagrams.h"

#include "designer/DesignBoxItemSizable.h"
#include "designer/DesignBoxUnits.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The values follow the GDI layout with red in the low byte, so kGold reads as red 0xDA, green
// 0xA5 and blue 0x20.
constexpr plat::Color kSilver = 0xC0C0C0;
constexpr plat::Color kGrey = 0x808080;
constexpr plat::Color kSlateGrey = 0x998877;
constexpr plat::Color kGold = 0x20A5DA;
constexpr plat::Color kRJ45Caption = 0xFFFF00;
constexpr plat::Color kFibreCaption = 0xFFFFFF;
constexpr plat::Color kTerminalFill = 0xC9D6EB;
constexpr plat::Color kTerminalOutline = 0x6F83A3;
constexpr plat::Color kScrewFill = 0xF5F5F5;

int32_t trunc32(double v)
{
    return static_cast<int32_t>(std::trunc(v));
}

QRgb toQRgb(plat::Color c)
{
    return qRgb(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

} // namespace

TRect TRJ45Diagram::Draw(plat::Canvas& canvas, TPoint origin, TSize size, double scale, const QString& caption,
                         bool drawCaption)
{
    const int32_t W = size.cx, H = size.cy;
    const TRect result{origin.x, origin.y, origin.x + W, origin.y + H};
    // An image without width or height cannot be painted on, so an empty size leaves before the
    // cache is touched.
    if (W <= 0 || H <= 0)
        return result;
    // Height and caption count too: a bitmap kept for another height would be stretched out of shape.
    if (!fCache || fCache->width() != W || fCache->height() != H || fCachedCaption != caption ||
        fCachedDrawCaption != drawCaption) {
        fCache = std::make_unique<QImage>(W, H, QImage::Format_RGB32);
        fCache->fill(toQRgb(kSilver));
        fCachedCaption = caption;
        fCachedDrawCaption = drawCaption;
        plat::Canvas bmp(fCache.get());
        const int32_t mx = trunc32(W * 0.1), my = trunc32(H * 0.1);
        // A tenth stays free on each side, and the body is at most one and a half times as wide as
        // it is high. For 300 by 100 pixels, w starts at 240 and h is 80, then w drops to 120.
        int32_t w = W - 2 * mx;
        const int32_t h = H - 2 * my;
        if (w > RoundEven(h * 1.5))
            w = RoundEven(h * 1.5);
        const int32_t a = trunc32(w * 0.2240394309398454), b = trunc32(w * 0.1400246443374034);
        const int32_t m = trunc32(h * 0.7301784973017850), o = trunc32(h * 0.8823854988238550);
        const int32_t ox = W / 2 - w / 2, oy = H / 2 - h / 2;
        fBody = {ox, oy, ox + w, oy + h};
        // Runs clockwise from the top left and steps in twice towards the bottom; with w at 120
        // and h at 80, a is 26, b is 16, m is 58 and o is 70.
        std::array<plat::Point, 13> outline{{{0, 0}, {w, 0}, {w, m}, {w - a, m}, {w - a, o}, {w - a - b, o},
                                             {w - a - b, h}, {a + b, h}, {a + b, o}, {a, o}, {a, m}, {0, m}, {0, 0}}};
        for (auto& p : outline) {
            p.X += ox;
            p.Y += oy;
        }
        bmp.pen = plat::Pen{kGrey, 2, plat::psSolid};
        bmp.brush = plat::Brush{kSlateGrey, plat::bsSolid};
        bmp.Polygon(outline);
        const double cw = w / 15.0, ch = h / 5.0;
        bmp.pen = plat::Pen{kGold, 1, plat::psSolid};
        bmp.brush = plat::Brush{kGold, plat::bsSolid};
        // Of 15 equal columns the odd ones take a contact, which leaves columns 0 and 14 free at
        // the edges. With w at 120 a column is 8 pixels wide, and the contacts start 8, 24 and so
        // on up to 104 pixels from the body's left.
        for (int i = 1; i <= 13; i += 2) {
            const int32_t x = ox + RoundEven(i * cw), y = oy + RoundEven(ch / 2);
            bmp.Rectangle(x, y, x + RoundEven(cw), y + RoundEven(ch));
        }
        if (drawCaption) {
            const plat::Rect r(ox, RoundEven(oy + ch), W - ox, h);
            bmp.brush = plat::Brush{kSlateGrey, plat::bsSolid};
            bmp.font = plat::Font{};
            bmp.font.Name = QStringLiteral("Arial");
            bmp.font.Style = plat::fsBold;
            bmp.font.PixelsPerInch = ScreenPixelsPerInch();
            bmp.font.SetSize(std::max(1, RoundEven(9 * scale)));
            bmp.font.FontColor = kRJ45Caption;
            const plat::Size extent = bmp.TextExtent(caption);
            bmp.TextOut(r.Left + (r.Right - r.Left - extent.cx) / 2, r.Top + (r.Bottom - r.Top - extent.cy) / 2,
                        caption);
        }
        // Painting on the image has to be finished before StretchDraw reads it.
        bmp.End();
    }
    canvas.StretchDraw(toPlatRect(result), *fCache);
    return result;
}

TRect TFibreDiagram::Draw(plat::Canvas& canvas, TPoint origin, TSize size, double, const QString& caption,
                          bool drawCaption)
{
    const int32_t W = size.cx, H = size.cy;
    canvas.brush = plat::Brush{kSilver, plat::bsSolid};
    canvas.FillRect(plat::Rect(origin.x, origin.y, origin.x + W, origin.y + H));
    // Two pixels stay free at each end of the shorter side: 60 by 40 gives a diameter of 36,
    // placed 12 from the left and 2 from the top. At four pixels or less only the silver ground is
    // drawn.
    const int32_t d = std::min(W, H) - 4;
    if (d <= 0)
        return {};
    const int32_t left = origin.x + (W - d) / 2, top = origin.y + (H - d) / 2;
    canvas.pen = plat::Pen{kGrey, static_cast<int>(std::ceil(d / 400.0)), plat::psSolid};
    canvas.brush = plat::Brush{kSlateGrey, plat::bsSolid};
    canvas.Ellipse(left, top, left + d, top + d);
    const int32_t k = RoundEven(d * 0.2);
    canvas.brush = plat::Brush{kGold, plat::bsSolid};
    canvas.Ellipse(left + k, top + k, left + d - k, top + d - k);
    if (drawCaption) {
        canvas.brush.Style = plat::bsClear; // transparent text background
        canvas.font.FontColor = kFibreCaption;
        canvas.font.Height = -(d / 2);
        const plat::Size extent = canvas.TextExtent(caption);
        canvas.TextOut(origin.x + (W - extent.cx) / 2, origin.y + (H - extent.cy) / 2, caption);
        // The canvas is the caller's, so the text colour goes back to that of a fresh Font and the
        // brush to solid.
        canvas.font.FontColor = plat::Font{}.FontColor;
        canvas.brush.Style = plat::bsSolid;
    }
    return {};
}

TRect TTerminalPoleDiagram::Draw(plat::Canvas& canvas, TPoint origin, TSize size, double, const QString&, bool)
{
    const int32_t W = size.cx, H = size.cy;
    canvas.pen = plat::Pen{kTerminalOutline, 1, plat::psSolid};
    canvas.brush = plat::Brush{kTerminalFill, plat::bsSolid};
    canvas.Rectangle(origin.x, origin.y, origin.x + W, origin.y + H);
    const int32_t s = std::min(W, H);
    if (s <= 0)
        return {};
    TRect sq{origin.x + s / 8, origin.y + s / 8, origin.x + s - s / 8, origin.y + s - s / 8};
    canvas.pen = plat::Pen{plat::clBlack, 1, plat::psSolid};
    canvas.brush = plat::Brush{kScrewFill, plat::bsSolid};
    canvas.Ellipse(sq.Left, sq.Top, sq.Right, sq.Bottom);
    const int32_t cx = (sq.Left + sq.Right) / 2, cy = (sq.Top + sq.Bottom) / 2;
    const int32_t rx = (sq.Right - sq.Left) / 2, ry = (sq.Bottom - sq.Top) / 2;
    const double r2 = std::sqrt(2.0);
    canvas.pen = plat::Pen{plat::clBlack, 3, plat::psSolid};
    // Dividing the radius by the root of two puts both ends of the slot on the circle at 45
    // degrees; a centre of 20 and a radius of 15 give a line from 9 to 31.
    canvas.MoveTo(RoundEven(cx - rx / r2), RoundEven(cy - ry / r2));
    canvas.LineTo(RoundEven(cx + rx / r2), RoundEven(cy + ry / r2));
    return {};
}

// DrawConnector creates pictures by class name, so this has to run before the first port is
// painted.
void registerPanelDiagramClasses()
{
    RegisterDiagramClass(QStringLiteral("TRJ45Diagram"), [] { return std::make_unique<TRJ45Diagram>(); });
    RegisterDiagramClass(QStringLiteral("TFibreDiagram"), [] { return std::make_unique<TFibreDiagram>(); });
    RegisterDiagramClass(QStringLiteral("TTerminalPoleDiagram"),
                         [] { return std::make_unique<TTerminalPoleDiagram>(); });
}
