/*
 * Does the colour arithmetic and the painting of combo items, badges, messages, error glows and
 * splitters. Colours are changed by splitting them into hue, luminance and saturation, altering
 * these and joining them again; an integer form on a 0-240 scale serves the luminance steps, a
 * floating-point form serves AdjustColorBrightness. The resize, dither and blur routines first
 * force 24-bit pixels because they address three bytes per pixel. Painters work on the caller's
 * canvas and leave pen, brush or font settings changed. The line colours are the state kept
 * between calls: SetColourCoding fills the list and getLineColour reads it.
 */
#include "foundation/classGraphicUtils.h"

#include "platform/rtl/Rtl.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

// 240 divides evenly by 12, so a sixth of the hue circle is exactly 40 and the rounding term for
// it exactly 20.
constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;
// Comes to 160, which is also the hue of pure blue. A grey is therefore recognised by saturation
// 0, not by its hue.
constexpr int HUE_UNDEFINED = HLSMAX * 2 / 3;

// One list for the whole process, starting with a single colour. ColourCoding returns a reference
// to it, so a later SetColourCoding shows through references already held.
std::vector<TColor>& codingList()
{
    static std::vector<TColor> list{RGB(106, 90, 205)};
    return list;
}

// Level of one channel between n1 (low) and n2 (high): it rises over the first sixth of the
// circle, holds n2 up to the half, falls until two thirds and then stays at n1. With n1 = 0, n2 =
// 240 and hue 20 it gives (240 * 20 + 20) / 40 = 120. The hue is wrapped only once, so it may lie
// at most one turn outside the circle.
int hueToRGB(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
    if (hue < HLSMAX / 6)
        return n1 + (((n2 - n1) * hue + (HLSMAX / 12)) / (HLSMAX / 6));
    if (hue < HLSMAX / 2)
        return n2;
    if (hue < (HLSMAX * 2) / 3)
        return n1 + (((n2 - n1) * (((HLSMAX * 2) / 3) - hue) + (HLSMAX / 12)) / (HLSMAX / 6));
    return n1;
}

// Falls back to 96 when there is no application object, no screen or no positive reading, so
// drawing into images also works without a display.
int screenDpi()
{
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const int dpi = s ? qRound(s->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

// Hue in degrees from 0 to 360, the other two from 0 to 1. These values must not be mixed with the
// 0-240 integers of ColorRGBToHLS.
struct Hsl {
    double h = 0, s = 0, l = 0;
};

Hsl toHsl(TColor c)
{
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double d = mx - mn;
    Hsl out;
    out.l = (mx + mn) / 2;
    // Greys leave here with hue and saturation 0, as the divisions below would divide by zero.
    if (d == 0)
        return out;
    out.s = out.l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
    // Reds leaning to blue come out negative: RGB(255, 0, 128) gives about -30 degrees, stored as
    // about 330.
    if (h < 0)
        h += 360;
    out.h = h;
    return out;
}

TColor fromHsl(const Hsl& v)
{
    if (v.s == 0) {
        const int c = static_cast<int>(RoundHalfEven(v.l * 255));
        return RGB(c, c, c);
    }
    // q and p are the highest and lowest channel levels, and f picks the level between them for a
    // position on the hue circle. Red, green and blue read the same curve a third of a turn apart.
    // Hue 0, saturation 1, lightness 0.5 gives q = 1 and p = 0, hence RGB(255, 0, 0).
    const double q = v.l < 0.5 ? v.l * (1 + v.s) : v.l + v.s - v.l * v.s;
    const double p = 2 * v.l - q;
    auto f = [&](double t) {
        while (t < 0)
            t += 1;
        while (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    const double h = v.h / 360;
    auto ch = [](double x) { return static_cast<int>(RoundHalfEven(std::clamp(x, 0.0, 1.0) * 255)); };
    return RGB(ch(f(h + 1.0 / 3)), ch(f(h)), ch(f(h - 1.0 / 3)));
}

} // namespace

// A fixed table apart from the list getLineColour normally reads. To put these colours to use they
// must be passed to SetColourCoding; getLineColour itself takes just the first one, when its list
// is empty.
const std::vector<TColor>& TGraphicUtils::DefaultColourCoding()
{
    static const std::vector<TColor> table{RGB(244, 164, 96),  RGB(86, 169, 207),  RGB(152, 251, 152),
                                           RGB(255, 182, 193), RGB(250, 250, 210), RGB(175, 238, 238),
                                           RGB(65, 105, 225),  RGB(255, 255, 194)};
    return table;
}

void TGraphicUtils::GetRGB(TColor aColor, int& R, int& G, int& B)
{
    const TColor c = ColorToRGB(aColor);
    R = GetRValue(c);
    G = GetGValue(c);
    B = GetBValue(c);
}

// Reads the channels as they are, without ColorToRGB, so callers convert first, as adjustLuminance
// does. RGB(200, 100, 50) gives L = 60255 / 510 = 118, S = 36125 / 250 = 144 and, with red the
// largest, H = 40 - 27 = 13.
void TGraphicUtils::ColorRGBToHLS(TColor rgb, int& H, int& L, int& S)
{
    const int R = GetRValue(rgb), G = GetGValue(rgb), B = GetBValue(rgb);
    const int cMax = std::max({R, G, B});
    const int cMin = std::min({R, G, B});
    L = (((cMax + cMin) * HLSMAX) + RGBMAX) / (2 * RGBMAX);
    // Equal channels would make d zero below, and black would also make cMax + cMin zero.
    if (cMax == cMin) {
        S = 0;
        H = HUE_UNDEFINED;
        return;
    }
    if (L <= HLSMAX / 2)
        S = (((cMax - cMin) * HLSMAX) + ((cMax + cMin) / 2)) / (cMax + cMin);
    else
        S = (((cMax - cMin) * HLSMAX) + ((2 * RGBMAX - cMax - cMin) / 2)) / (2 * RGBMAX - cMax - cMin);
    const int d = cMax - cMin;
    const int Rd = (((cMax - R) * (HLSMAX / 6)) + (d / 2)) / d;
    const int Gd = (((cMax - G) * (HLSMAX / 6)) + (d / 2)) / d;
    const int Bd = (((cMax - B) * (HLSMAX / 6)) + (d / 2)) / d;
    if (R == cMax)
        H = Bd - Gd;
    else if (G == cMax)
        H = (HLSMAX / 3) + Rd - Bd;
    else
        H = ((2 * HLSMAX) / 3) + Gd - Rd;
    // With red largest and more blue than green the difference is negative: RGB(255, 0, 128) gives
    // 20 - 40 = -20, which becomes 220.
    if (H < 0)
        H += HLSMAX;
    if (H > HLSMAX)
        H -= HLSMAX;
}

// Integer rounding means a round trip need not return the same colour: 13, 118, 144, taken from
// RGB(200, 100, 50), comes back as RGB(201, 99, 50).
TColor TGraphicUtils::ColorHLSToRGB(int H, int L, int S)
{
    int R, G, B;
    if (S == 0) {
        // The hue is ignored for greys, and the division truncates: L = 120 gives 127.
        R = G = B = (L * RGBMAX) / HLSMAX;
    } else {
        int m2;
        if (L <= HLSMAX / 2)
            m2 = (L * (HLSMAX + S) + (HLSMAX / 2)) / HLSMAX;
        else
            m2 = L + S - ((L * S) + (HLSMAX / 2)) / HLSMAX;
        // L is the mean of the low and the high level, so the low one follows from m2.
        const int m1 = 2 * L - m2;
        R = (hueToRGB(m1, m2, H + (HLSMAX / 3)) * RGBMAX + (HLSMAX / 2)) / HLSMAX;
        G = (hueToRGB(m1, m2, H) * RGBMAX + (HLSMAX / 2)) / HLSMAX;
        B = (hueToRGB(m1, m2, H - (HLSMAX / 3)) * RGBMAX + (HLSMAX / 2)) / HLSMAX;
    }
    // Channels beyond a byte wrap, as the colour constructor takes bytes.
    return RGB(R & 0xFF, G & 0xFF, B & 0xFF);
}

// The outputs come in the order hue, luminance, saturation, on the 0-240 scale.
void TGraphicUtils::GetHSL(TColor aColor, int& H, int& L, int& S)
{
    ColorRGBToHLS(aColor, H, L, S);
}

// Weighted sum of the plain channel values without gamma correction. The weights add up to 1, so
// the result runs from 0 to 255; pure red gives about 54.2.
long double TGraphicUtils::GetLuminance(TColor aColor)
{
    int R, G, B;
    GetRGB(aColor, R, G, B);
    return 0.2126L * R + 0.7152L * G + 0.0722L * B;
}

// The comparison is strict, so a delta of 0 is false even for two equal colours.
bool TGraphicUtils::SameLuminance(TColor aColorA, TColor aColorB, double aDelta)
{
    return std::fabs(static_cast<double>(GetLuminance(aColorA) - GetLuminance(aColorB))) < aDelta;
}

// Judges by the channel sum, where up to 525 of 765 counts as dark. Four vivid greens and cyans
// would fall under that limit and are excepted by value. Strong green with little blue gets the
// lower limit 275, so RGB(100, 220, 0) with sum 320 is not dark. PaintMessage picks its text
// colour by this.
bool TGraphicUtils::isColorDark(TColor aColor)
{
    const TColor c = ColorToRGB(aColor);
    if (c == RGB(0, 255, 255) || c == RGB(0, 255, 0) || c == RGB(0, 255, 127) || c == RGB(0, 250, 154))
        return false;
    const int R = GetRValue(c), G = GetGValue(c), B = GetBValue(c);
    if (G > 200 && B < 64)
        return R + G + B <= 275;
    return R + G + B <= 525;
}

// aPercent is a factor: 1.0 keeps the luminance, 1.5 raises it by half. The argument's type
// selects the overload, so a plain 1 adds one step in the int version below, while 1.0 lands here.
TColor TGraphicUtils::adjustLuminance(TColor aColor, double aPercent)
{
    int H, L, S;
    ColorRGBToHLS(ColorToRGB(aColor), H, L, S);
    L = static_cast<int>(RoundHalfEven(L * aPercent)) & 0xFFFF; // a 16-bit luminance, not limited
    return ColorHLSToRGB(H, L, S);
}

TColor TGraphicUtils::adjustLuminance(TColor aColor, int aDelta)
{
    int H, L, S;
    ColorRGBToHLS(ColorToRGB(aColor), H, L, S);
    L = std::clamp(L + aDelta, 0, HLSMAX);
    return ColorHLSToRGB(H, L, S);
}

TColor TGraphicUtils::AdjustColorBrightness(TColor Color, double Percentage)
{
    Hsl v = toHsl(ColorToRGB(Color));
    v.l = std::clamp(v.l + Percentage / 100, 0.0, 1.0);
    if (Percentage < 0)
        v.s = v.s + (-Percentage) / 200;
    else
        v.s = v.s - Percentage / 300;
    v.s = std::clamp(v.s, 0.0, 1.0);
    return fromHsl(v);
}

// Inverts each channel rather than turning the hue, so a middle grey of 128 becomes 127 and hardly
// differs.
TColor TGraphicUtils::complimentaryColor(TColor aColor)
{
    const TColor c = ColorToRGB(aColor);
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

// Lighter and darker variants by a luminance step on the 0-240 scale, kept
// within the scale.
TColor TGraphicUtils::highlightColor(TColor aColor, int Luma)
{
    // The int result of std::abs selects the clamped step overload, and a negative Luma still
    // lightens.
    return adjustLuminance(ColorToRGB(aColor), std::abs(Luma));
}

TColor TGraphicUtils::shadowColor(TColor aColor, int Luma)
{
    return adjustLuminance(ColorToRGB(aColor), -std::abs(Luma));
}

// Brightens each channel by a fraction of itself, and a larger soft means a weaker effect: soft 2
// turns 100 into 125. Zero doubles the value and -1 triples it. A channel that would pass 240
// keeps its old value, so 200 stays 200 while its neighbours may still change.
TColor TGraphicUtils::SoftColour(TColor aColour, int soft)
{
    const TColor c = ColorToRGB(aColour);
    auto ch = [soft](int v) {
        const int n = soft >= 0 ? v + (v >> soft) : v + (v << -soft);
        return n > 240 ? v : n;
    };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// aLumAdj is a factor, with 1.0 for no change in luminance. The list is cleared before the
// argument is read, so the argument must not be the reference returned by ColourCoding.
void TGraphicUtils::SetColourCoding(const std::vector<TColor>& aColourCoding, double aLumAdj)
{
    std::vector<TColor>& list = codingList();
    list.clear();
    for (TColor c : aColourCoding)
        list.push_back(adjustLuminance(c, aLumAdj));
}

const std::vector<TColor>& TGraphicUtils::ColourCoding()
{
    return codingList();
}

// Colours repeat every eight indices even when the list is longer, and a negative index counts by
// its distance from 0. With three colours, index 10 becomes 2 and takes the third, while index 7
// wraps to 7 % 3 = 1.
TColor TGraphicUtils::getLineColour(int index)
{
    const std::vector<TColor>& list = codingList();
    if (list.empty())
        return DefaultColourCoding().front();
    // Callers fill eight colours; a shorter list wraps over what it has
    // rather than reading past its end.
    const size_t i = static_cast<size_t>(std::abs(index % 8));
    return list[i < list.size() ? i : i % list.size()];
}

// Truncates toward zero: 5 pixels at 120 dpi are 6.25 and become 6.
int TGraphicUtils::DPIScale(int px)
{
    return static_cast<int>(px / 96.0 * screenDpi());
}

// Bilinear scaling to the size Dst already has, in 16.16 fixed point. Src is converted to 24 bits
// too, so the caller's source bitmap may change its format. Empty sizes leave the pixels of Dst
// alone.
void TGraphicUtils::SmoothResize(Bitmap& Src, Bitmap& Dst)
{
    Src.SetPixelFormat(pf24bit);
    Dst.SetPixelFormat(pf24bit);
    const int sw = Src.Width(), sh = Src.Height(), dw = Dst.Width(), dh = Dst.Height();
    if (sw == dw && sh == dh) {
        Dst = Src;
        return;
    }
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // Step through the source per target pixel. Using sw - 1 keeps the right-hand neighbour inside
    // the row: 3 pixels to 4 gives 32768, half a pixel, so x = 3 reads midway between columns 1
    // and 2.
    const int xs = MulDiv(sw - 1, 65536, dw);
    const int ys = MulDiv(sh - 1, 65536, dh);
    for (int y = 0; y < dh; ++y) {
        const int64_t sy = static_cast<int64_t>(y) * ys;
        const int row1 = static_cast<int>(sy >> 16);
        const int row2 = row1 + 1 < sh ? row1 + 1 : row1;
        // The two row weights add up to 65537, one more than the unit.
        const int wUp = 65536 - static_cast<int>(sy & 0xFFFF);
        const int wLo = static_cast<int>(sy & 0xFFFF) + 1;
        const uint8_t* up = Src.ScanLine(std::min(row1, sh - 1));
        const uint8_t* lo = Src.ScanLine(std::min(row2, sh - 1));
        uint8_t* out = Dst.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            const int64_t sx = static_cast<int64_t>(x) * xs;
            const int c1 = std::min(static_cast<int>(sx >> 16), sw - 1);
            const int c2 = c1 + 1 < sw ? c1 + 1 : c1;
            const int fx = static_cast<int>(sx & 0xFFFF);
            // Splits each row weight between the left and right column; taking the left share as
            // the remainder keeps the total at exactly 65537 despite rounding. A uniform area thus
            // keeps its value: 255 * 65537 >> 16 is 255.
            const int64_t urp = MulDiv(fx, wUp, 65536);
            const int64_t lrp = MulDiv(fx, wLo, 65536);
            const int64_t ulp = wUp - urp;
            const int64_t llp = wLo - lrp;
            for (int ch = 0; ch < 3; ++ch) {
                const int64_t v = ulp * up[c1 * 3 + ch] + urp * up[c2 * 3 + ch] + llp * lo[c1 * 3 + ch]
                    + lrp * lo[c2 * 3 + ch];
                out[x * 3 + ch] = static_cast<uint8_t>(std::min<int64_t>(255, v >> 16));
            }
        }
    }
}

void TGraphicUtils::CropBitmap(Bitmap& aBitmap, int X, int Y, int W, int H)
{
    if (W <= 0 || H <= 0)
        return;
    const QImage part = aBitmap.Image().copy(X, Y, W, H); // outside parts come out black, as a copy of nothing
    // The format is noted before Assign replaces the content and is set again afterwards, so the
    // caller gets back the format it had.
    const PixelFormat f = aBitmap.GetPixelFormat();
    aBitmap.Assign(part);
    aBitmap.SetPixelFormat(f);
}

// Turns the bitmap into pure black and white in place. Each pixel's rounding error goes only to
// pixels not yet visited, which is why the scan must run left to right and top to bottom. Grey 100
// becomes 0 with error 100, spread as +44 right, +19, +31 and +6 below. Errors that would fall
// outside the bitmap are dropped.
void TGraphicUtils::FloydSteinbergDither(Bitmap& bitmap)
{
    bitmap.SetPixelFormat(pf24bit);
    const int w = bitmap.Width(), h = bitmap.Height();
    auto add = [&](int x, int y, int err, int weight) {
        if (x < 0 || x >= w || y < 0 || y >= h)
            return;
        uint8_t* p = bitmap.ScanLine(y) + x * 3;
        const int delta = static_cast<int>(RoundHalfEven(weight / 16.0 * err));
        // Without the limit a bright pixel would wrap round to a dark one.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::clamp(p[c] + delta, 0, 255));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bitmap.ScanLine(y) + x * 3;
            const int grey = (p[0] + p[1] + p[2]) / 3;
            const int v = grey > 128 ? 255 : 0;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
            const int err = grey - v;
            add(x + 1, y, err, 7);
            add(x - 1, y + 1, err, 3);
            add(x, y + 1, err, 5);
            add(x + 1, y + 1, err, 1);
        }
    }
}

// Blurs with triangular weights, first along the rows into buf, then down the columns back into
// the bitmap. Two passes cost 2 * (2k + 1) reads per channel instead of (2k + 1) squared. Radius
// is limited to 1 to 99.
void TGraphicUtils::Blur(Bitmap& bitmap, double Radius)
{
    bitmap.SetPixelFormat(pf24bit);
    const double r = std::clamp(Radius, 1.0, 99.0);
    int k = static_cast<int>(r + 1);
    // For a whole radius the outermost weight would be 0, so it is left out. Radius 4 gives k = 4
    // and weights 1 2 3 4 5 4 3 2 1, divided by 25; radius 2.5 keeps k = 3 with 0.5 at the ends.
    if (std::floor(r + 1) == r + 1)
        k -= 1;
    std::vector<double> weights;
    double sum = 0;
    for (int i = -k; i <= k; ++i) {
        const double wgt = r + 1 - std::abs(i);
        weights.push_back(wgt);
        sum += wgt;
    }
    for (double& wgt : weights)
        wgt /= sum;
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w == 0 || h == 0)
        return;
    // Holds unrounded values so that rounding happens once, after the second pass. It also lets
    // that pass overwrite the rows it no longer reads from.
    std::vector<double> buf(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double acc = 0;
                for (int i = -k; i <= k; ++i) {
                    // Past the border the edge pixel is repeated, so the weights still add up to 1
                    // and edges do not darken.
                    const int xx = std::clamp(x + i, 0, w - 1);
                    acc += weights[static_cast<size_t>(i + k)] * row[xx * 3 + c];
                }
                buf[(static_cast<size_t>(y) * w + x) * 3 + c] = acc;
            }
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double acc = 0;
                for (int i = -k; i <= k; ++i) {
                    const int yy = std::clamp(y + i, 0, h - 1);
                    acc += weights[static_cast<size_t>(i + k)] * buf[(static_cast<size_t>(yy) * w + x) * 3 + c];
                }
                row[x * 3 + c] = static_cast<uint8_t>(std::clamp<int64_t>(RoundHalfEven(acc), 0, 255));
            }
    }
}

// Paints a blurred red frame round a control and the message beneath it. A control at 10, 10 to
// 110, 30 gets a 114 by 34 bitmap drawn at 3, 3, whose inner plate in the form's colour spans 11,
// 10 to 109, 30. That plate covers what formCanvas held there.
void TGraphicUtils::PaintError(Canvas& formCanvas, TColor formColor, plat::Size formSize, const Rect& ControlRect,
                               const plat::Font& font, const QString& Msg)
{
    const Rect R = InflateRect(ControlRect, 3, 3);
    Bitmap glow(R.Width() + 8, R.Height() + 8, pf24bit);
    Canvas& g = glow.Canvas();
    g.brush.BrushColor = formColor;
    g.FillRect({0, 0, glow.Width(), glow.Height()});
    g.brush.BrushColor = RGB(255, 0, 0);
    g.FillRect({4, 4, glow.Width() - 4, glow.Height() - 4});
    Blur(glow, 4);
    Canvas& g2 = glow.Canvas();
    g2.pen.PenColor = formColor;
    g2.pen.Width = 1;
    g2.brush.BrushColor = formColor;
    g2.brush.Style = bsSolid;
    g2.RoundRect(8, 7, glow.Width() - 8, glow.Height() - 7, 1, 1);
    formCanvas.copyMode = cmSrcCopy;
    formCanvas.Draw(R.Left - 4, R.Top - 4, glow);
    // The font is assigned first, since assigning it later would replace the red.
    formCanvas.font = font;
    formCanvas.font.FontColor = clRed;
    formCanvas.brush.Style = bsClear;
    Rect area{ControlRect.Left, ControlRect.Bottom + 4, formSize.cx - 4, formSize.cy};
    formCanvas.TextRect(area, area.Left, area.Top, Msg);
}

void TGraphicUtils::DrawMessage(Canvas& aCanvas, const Rect& clipRect, const QString& aMsg, const QImage& picture)
{
    const Rect area = clipRect;
    aCanvas.brush.BrushColor = clWhite;
    aCanvas.brush.Style = bsSolid;
    aCanvas.pen.PenColor = clBlack;
    aCanvas.font.FontColor = clBlack;
    const int tw = aCanvas.TextWidth(aMsg);
    const int th = aCanvas.TextHeight(aMsg);
    const int pw = picture.isNull() ? 0 : picture.width();
    const int ph = picture.isNull() ? 0 : picture.height();
    // Text and picture are centred as a pair: the text moves right by half the picture's width,
    // the picture left by half plus a gap of 8. In a width of 200 with 80 of text and a picture of
    // 32, the picture covers 36 to 68 and the text starts at 76. Without a picture the text is
    // simply centred.
    aCanvas.TextOut(area.Left + (area.Width() - tw) / 2 + pw / 2, area.Top + (area.Height() - th) / 2, aMsg);
    if (pw > 0 && ph > 0)
        aCanvas.Draw(area.Left + (area.Width() - tw) / 2 - pw / 2 - 8, area.Top + (area.Height() - ph) / 2, picture);
}

void TGraphicUtils::DrawMessage(Canvas& aCanvas, const QString& aMsg, const QImage& picture)
{
    DrawMessage(aCanvas, aCanvas.ClipRect(), aMsg, picture);
}

void TGraphicUtils::PaintSplitter(Canvas& canvas, plat::Size size, int /*linestyle*/)
{
    canvas.brush.BrushColor = clBtnFace;
    canvas.brush.Style = bsSolid;
    canvas.FillRect({0, 0, size.cx, size.cy});
    canvas.pen.PenColor = clBtnShadow;
    canvas.pen.Width = 1;
    canvas.pen.Style = plat::psDash;
    canvas.pen.Mode = pmCopy;
    canvas.brush.Style = bsClear;
    // The line follows the longer side; a square counts as horizontal.
    if (size.cx >= size.cy) {
        canvas.MoveTo(0, size.cy / 2);
        canvas.LineTo(size.cx, size.cy / 2);
    } else {
        canvas.MoveTo(size.cx / 2, 0);
        canvas.LineTo(size.cx / 2, size.cy);
    }
    // Set back so that the next user of this canvas does not draw dashed lines.
    canvas.pen.Style = plat::psSolid;
}

namespace {

// Writes prefix, text and suffix one after another, each centred vertically by its own height. The
// returned cx is the right edge, including rect.Left, not a width: left 10 with pieces of 20, 50
// and 15 gives 99. cy is the tallest piece.
Size drawComboText(Canvas& canvas, const TComboItemStyle& combo, const Rect& rect, const QString& text,
                   const QString& suffix, const QString& prefix, FontStyles style, bool disabled, TColor fontColor)
{
    canvas.font = combo.Font;
    canvas.brush.Style = bsClear;
    int x = rect.Left + 4;
    int tallest = 0;
    auto write = [&](const QString& s, TColor colour, FontStyles st) {
        canvas.font.Style = st;
        canvas.font.FontColor = colour;
        const Size ext = canvas.TextExtent(s);
        canvas.TextOut(x, rect.Top + (rect.Height() - ext.cy) / 2, s);
        x += ext.cx;
        tallest = std::max(tallest, ext.cy);
        return ext.cx;
    };
    int extra = 0;
    if (!prefix.isEmpty())
        extra += write(prefix + QLatin1Char(' '), combo.Enabled ? RGB(0, 0, 128) : clGrayText, 0);
    const int textWidth = write(text, disabled ? TGraphicUtils::DisabledTextColor : fontColor, style);
    if (!suffix.isEmpty())
        extra += write(QLatin1Char(' ') + suffix, combo.Enabled ? RGB(0, 0, 139) : clGrayText, 0);
    canvas.font.Style = combo.Font.Style;
    return {rect.Left + textWidth + 4 + extra, tallest};
}

} // namespace

Size TGraphicUtils::DrawComboItem(Canvas& canvas, const TComboItemStyle& combo, int /*index*/, const Rect& rect,
                                  const QString& text, const QString& aSuffixText, const QString& aPrefixText,
                                  FontStyles aTextStyle)
{
    canvas.brush.BrushColor = combo.Color;
    canvas.brush.Style = bsSolid;
    canvas.FillRect(rect);
    return drawComboText(canvas, combo, rect, text, aSuffixText, aPrefixText, aTextStyle, !combo.Enabled,
                         combo.Font.FontColor);
}

// clDefault for either colour means the combo's own. A row listed in DisableRows is greyed through
// a copy of the style, so the caller's combo stays enabled for the other rows.
Size TGraphicUtils::DrawComboItemEx(Canvas& canvas, const TComboItemStyle& combo, int index, const Rect& rect,
                                    const QString& text, const std::vector<int>& DisableRows, TColor aFontColor,
                                    TColor aBGColor, const QString& aSuffixText, const QString& aPrefixText,
                                    FontStyles aTextStyle)
{
    canvas.brush.BrushColor = aBGColor == clDefault ? combo.Color : aBGColor;
    canvas.brush.Style = bsSolid;
    canvas.FillRect(rect);
    const bool disabledRow = std::find(DisableRows.begin(), DisableRows.end(), index) != DisableRows.end();
    TComboItemStyle c = combo;
    if (disabledRow)
        c.Enabled = false; // the prefix greys too
    return drawComboText(canvas, c, rect, text, aSuffixText, aPrefixText, aTextStyle, !combo.Enabled || disabledRow,
                         aFontColor == clDefault ? combo.Font.FontColor : aFontColor);
}

// A 16-pixel sample line stands left of the text. As in drawComboText, the returned cx includes
// rect.Left.
Size TGraphicUtils::DrawPenStyleComboItem(Canvas& canvas, const TComboItemStyle& combo, int /*index*/,
                                          const Rect& rect, const QString& text, PenStyle aPenStyle)
{
    canvas.brush.BrushColor = combo.Color;
    canvas.brush.Style = bsSolid;
    canvas.FillRect(rect);
    canvas.font = combo.Font;
    const int mid = rect.Top + rect.Height() / 2;
    canvas.pen.Style = aPenStyle;
    canvas.pen.Width = 1;
    canvas.pen.Mode = pmCopy;
    canvas.pen.PenColor = combo.Font.FontColor;
    canvas.MoveTo(rect.Left + 2, mid);
    canvas.LineTo(rect.Left + 18, mid);
    canvas.pen.Style = plat::psSolid;
    canvas.brush.Style = bsClear;
    canvas.font.FontColor = combo.Enabled ? combo.Font.FontColor : DisabledTextColor;
    const Size ext = canvas.TextExtent(text);
    canvas.TextOut(rect.Left + 22, rect.Top + (rect.Height() - ext.cy) / 2, text);
    return {rect.Left + 22 + ext.cx + 4, ext.cy};
}

Size TGraphicUtils::DrawBrushStyleComboItem(Canvas& canvas, const TComboItemStyle& combo, int /*index*/,
                                            const Rect& rect, const QString& text, BrushStyle aBrushStyle)
{
    canvas.brush.BrushColor = clWhite;
    canvas.brush.Style = bsSolid;
    canvas.FillRect(rect);
    // The sample: a small framed square in the item's brush style.
    canvas.pen.Style = plat::psSolid;
    canvas.pen.Width = 1;
    canvas.pen.Mode = pmCopy;
    canvas.pen.PenColor = combo.Font.FontColor;
    canvas.brush.Style = aBrushStyle;
    canvas.brush.BrushColor = combo.Font.FontColor;
    canvas.Rectangle(rect.Left + 2, rect.Top + 2, rect.Left + 18, rect.Bottom - 2);
    canvas.font = combo.Font;
    canvas.brush.Style = bsClear;
    canvas.font.FontColor = combo.Enabled ? combo.Font.FontColor : DisabledTextColor;
    const Size ext = canvas.TextExtent(text);
    canvas.TextOut(rect.Left + 22, rect.Top + (rect.Height() - ext.cy) / 2, text);
    return {rect.Left + 22 + ext.cx + 4, ext.cy};
}

void TGraphicUtils::DrawBadge(QImage& image, const QString& text, TColor colour, FontStyles style, int points,
                              const QString& fontName, int opacity)
{
    if (image.isNull() || text.isEmpty())
        return;
    // Band and text are drawn opaque on a separate layer, so the opacity applies once to both and
    // the image does not show more strongly through one than the other.
    QImage overlay(image.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    {
        QPainter p(&overlay);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        plat::Font f;
        f.Name = fontName;
        f.PixelsPerInch = screenDpi();
        f.SetSize(points);
        f.Style = style;
        const QFont qf = ToQFont(f);
        p.setFont(qf);
        const QFontMetrics fm(qf);
        const int h = overlay.height();
        // The band is as high as the font but covers at least the lower half and leaves the top
        // row free. In 16 rows, a font height of 12 starts it at 4, a height of 5 at 8 and a
        // height of 20 at 1.
        int top = std::min(h / 2, static_cast<int>(RoundHalfEven(h - fm.height())));
        top = std::max(top, 1);
        p.fillRect(QRect(0, top, overlay.width(), h - top), ToQColor(colour));
        p.setPen(Qt::white);
        p.drawText(QRect(0, top, overlay.width(), h - top), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    QPainter p(&image);
    p.setOpacity(std::clamp(opacity, 0, 255) / 255.0);
    p.drawImage(0, 0, overlay);
}

void TGraphicUtils::BadgeBitmap(Bitmap& aBitmap, const QString& badgeText, TColor BadgeColor)
{
    if (aBitmap.Empty() || badgeText.isEmpty())
        return;
    // The work image has no alpha channel, so transparent parts of the bitmap show the menu
    // colour.
    QImage work(aBitmap.Width(), aBitmap.Height(), QImage::Format_RGB32);
    work.fill(ToQColor(clMenu));
    {
        // The block ends this painter before DrawBadge opens its own, as Qt allows one active
        // painter per image.
        QPainter p(&work);
        p.drawImage(0, 0, aBitmap.Image());
    }
    DrawBadge(work, badgeText, BadgeColor, fsBold, 8, QStringLiteral("Arial Narrow"), 179);
    const PixelFormat f = aBitmap.GetPixelFormat();
    aBitmap.Assign(work);
    aBitmap.SetPixelFormat(f);
}

void TInfoMessagePainter::PaintMessage(Canvas& canvas, plat::Size clientSize, const QString& aMsg, TColor aMsgColor,
                                       TInfoMessageVPos VPos, int scrollBarWidth)
{
    canvas.font.Name = QStringLiteral("Arial");
    canvas.font.SetSize(12);
    canvas.font.Style = 0;
    const int room = clientSize.cx - scrollBarWidth;
    int size = 12;
    // Shrinks step by step from 12 to 7 until the text and 10 pixels on either side fit. If 7 is
    // still too wide, the narrow face at size 10 is used without another check. The scroll bar
    // counts only here; the box is centred on the full client width.
    while (room < canvas.TextWidth(aMsg) + 20 && size > 7) {
        --size;
        canvas.font.SetSize(size);
    }
    if (room < canvas.TextWidth(aMsg) + 20) {
        canvas.font.Name = QStringLiteral("Arial Narrow");
        canvas.font.SetSize(10);
    }
    canvas.font.Style = fsBold;
    // Measured again in bold, so that the box matches the text as drawn: 100 wide in a client
    // width of 400 gives 140 to 260, with the text at 150.
    const int tw = canvas.TextWidth(aMsg);
    const int th = canvas.TextHeight(aMsg);
    const double x = (tw + 20) / 2.0;
    const int left = static_cast<int>(RoundHalfEven(clientSize.cx / 2.0 - x));
    const int right = static_cast<int>(RoundHalfEven(clientSize.cx / 2.0 + x));
    int top = 40;
    if (VPos == vpBottom)
        top = clientSize.cy - th - 60;
    else if (VPos == vpCentre)
        top = clientSize.cy / 2 - (th + 20) / 2;
    // The box is always 40 high. At the bottom, a text height of 20 in a client height of 300 puts
    // it at 220 to 260.
    const int bottom = top + 40;
    canvas.brush.BrushColor = aMsgColor;
    canvas.brush.Style = bsSolid;
    canvas.pen.PenColor = aMsgColor;
    canvas.pen.Style = plat::psSolid;
    canvas.pen.Mode = pmCopy;
    canvas.RoundRect(left, top, right, bottom, 15, 15);
    canvas.font.FontColor = TGraphicUtils::isColorDark(aMsgColor) ? clWhite : clBlack;
    canvas.brush.Style = bsClear;
    canvas.TextOut(left + 10, top + 10, aMsg);
}
