/*
 * Does the rectangle arithmetic of the drawing layer and turns stored colour values into plain RGB
 * or QColor. Colour conversion runs through ColorToRGB, which settles the two markers first, then
 * looks system indexes up in the palette. Nothing is cached, so a changed palette takes effect at
 * the next conversion.
 */
#include "platform/gdi/Graphics.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace plat {

Rect IntersectRect(const Rect& a, const Rect& b)
{
    // Rectangles apart give inverted edges: {0,0,10,10} with {20,0,30,10} yields Left 20 and Right
    // 10, which IsEmpty catches.
    Rect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty())
        return {};
    return r;
}

Rect UnionRect(const Rect& a, const Rect& b)
{
    // Without this, an empty {0,0,0,0} would stretch {50,50,60,60} to {0,0,60,60}.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

Rect OffsetRect(const Rect& r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

Rect InflateRect(const Rect& r, int dx, int dy)
{
    // Negative amounts shrink and may invert the edges: width 4 with dx -3 ends at width -2, which
    // counts as empty.
    return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}

namespace {

QColor systemColor(int index)
{
    const QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 0: return pal.color(QPalette::Button);
    case 1: return pal.color(QPalette::Window);
    case 2: return pal.color(QPalette::Active, QPalette::Highlight);
    case 3: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case 4: return pal.color(QPalette::Window);
    case 5: return pal.color(QPalette::Base);
    case 6: return pal.color(QPalette::Shadow);
    case 7: return pal.color(QPalette::WindowText);
    case 8: return pal.color(QPalette::Text);
    case 9: return pal.color(QPalette::HighlightedText);
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);
    case 16: return pal.color(QPalette::Dark);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);
    case 21: return pal.color(QPalette::Shadow);
    case 22: return pal.color(QPalette::Midlight);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 26: return pal.color(QPalette::Link); // hot-tracked items: the selection colour of designs
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

Color ColorToRGB(Color c)
{
    // Must come before the masking below, which would turn clNone (0x1FFFFFFF) into white.
    if (c == clNone || c == clDefault)
        return clBlack;
    if (IsSystemColor(c))
        return FromQColor(systemColor(static_cast<int>(c & 0xFF)));
    return c & 0x00FFFFFF;
}

QColor ToQColor(Color c)
{
    const Color v = ColorToRGB(c);
    return QColor(GetRValue(v), GetGValue(v), GetBValue(v));
}

Color FromQColor(const QColor& c)
{
    // Alpha is dropped, since the stored value has no place for it.
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace plat
