#pragma once
// Value types of the drawing layer: points, rectangles with exclusive
// right/bottom edges, and colours held the way the program stores them
// (0x00BBGGRR, negative-free; system colours have the top byte 0xFF).
#include <QColor>
#include <QPoint>
#include <QRect>
#include <cstdint>

namespace plat {

struct Point {
    int X = 0;
    int Y = 0;
    constexpr Point() = default;
    constexpr Point(int x, int y) : X(x), Y(y) {}
    constexpr bool operator==(const Point&) const = default;
    QPoint ToQPoint() const { return {X, Y}; }
};

struct Size {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const Size&) const = default;
};

// A rectangle as the drawing calls take it: Right and Bottom are the first
// column and row outside. Width() is Right - Left.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    constexpr bool operator==(const Rect&) const = default;
    // Rect with its corners ordered (Left <= Right, Top <= Bottom).
    constexpr Rect Normalized() const
    {
        return {Left < Right ? Left : Right, Top < Bottom ? Top : Bottom, Left < Right ? Right : Left,
                Top < Bottom ? Bottom : Top};
    }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static Rect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

// Intersection; empty (all 0) when the rectangles do not overlap.
Rect IntersectRect(const Rect& a, const Rect& b);
// Smallest rectangle holding both; an empty operand is ignored.
Rect UnionRect(const Rect& a, const Rect& b);
Rect OffsetRect(const Rect& r, int dx, int dy);
Rect InflateRect(const Rect& r, int dx, int dy);

// Colour value: 0x00BBGGRR for plain colours. Values with the top byte 0xFF
// name a system colour (index in the low byte) resolved through the
// application palette; clNone and clDefault are the two markers.
using Color = uint32_t;

constexpr Color RGB(int r, int g, int b)
{
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr Color clBlack = 0x000000;
constexpr Color clMaroon = 0x000080;
constexpr Color clGreen = 0x008000;
constexpr Color clOlive = 0x008080;
constexpr Color clNavy = 0x800000;
constexpr Color clPurple = 0x800080;
constexpr Color clTeal = 0x808000;
constexpr Color clGray = 0x808080;
constexpr Color clSilver = 0xC0C0C0;
constexpr Color clRed = 0x0000FF;
constexpr Color clLime = 0x00FF00;
constexpr Color clYellow = 0x00FFFF;
constexpr Color clBlue = 0xFF0000;
constexpr Color clFuchsia = 0xFF00FF;
constexpr Color clAqua = 0xFFFF00;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clMoneyGreen = 0xC0DCC0;
constexpr Color clSkyBlue = 0xF0CAA6;
constexpr Color clCream = 0xF0FBFF;
constexpr Color clMedGray = 0xA4A0A0;
constexpr Color clLtGray = 0xC0C0C0;
constexpr Color clDkGray = 0x808080;

constexpr Color clSystemColor = 0xFF000000;
constexpr Color clScrollBar = clSystemColor | 0;
constexpr Color clBackground = clSystemColor | 1;
constexpr Color clActiveCaption = clSystemColor | 2;
constexpr Color clInactiveCaption = clSystemColor | 3;
constexpr Color clMenu = clSystemColor | 4;
constexpr Color clWindow = clSystemColor | 5;
constexpr Color clWindowFrame = clSystemColor | 6;
constexpr Color clMenuText = clSystemColor | 7;
constexpr Color clWindowText = clSystemColor | 8;
constexpr Color clCaptionText = clSystemColor | 9;
constexpr Color clHighlight = clSystemColor | 13;
constexpr Color clHighlightText = clSystemColor | 14;
constexpr Color clBtnFace = clSystemColor | 15;
constexpr Color clBtnShadow = clSystemColor | 16;
constexpr Color clGrayText = clSystemColor | 17;
constexpr Color clBtnText = clSystemColor | 18;
constexpr Color clBtnHighlight = clSystemColor | 20;
constexpr Color cl3DDkShadow = clSystemColor | 21;
constexpr Color cl3DLight = clSystemColor | 22;
constexpr Color clInfoText = clSystemColor | 23;
constexpr Color clInfoBk = clSystemColor | 24;
constexpr Color clNone = 0x1FFFFFFF;
constexpr Color clDefault = 0x20000000;

constexpr bool IsSystemColor(Color c) { return (c & 0xFF000000u) == clSystemColor; }

// Plain 0x00BBGGRR value of any colour (system colours through the
// application palette; clNone and clDefault give black).
Color ColorToRGB(Color c);
QColor ToQColor(Color c);
Color FromQColor(const QColor& c);

} // namespace plat
