/*
 * Draws a warning triangle and a block arrow scaled to the given rectangle. Each DrawTo rejects a
 * null canvas or an empty rectangle first, then works out its points in whole pixels and paints
 * with its own pen and brush. A ToolsGuard on the stack gives the caller's tools back on return.
 * The arrow also keeps its direction and head ratio between calls.
 */
#include "panels/symbols/classDiagrams.h"

#include <cmath>

void TBaseSymbol::DrawTo(plat::Canvas*, const plat::Rect&, plat::Color, plat::Color) {}

namespace {

// Halves go to the even neighbour: 22.5 gives 22 and 23.5 gives 24.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v)); // default rounding mode: halves to even
}

// Keeps the canvas tools of the caller.
struct ToolsGuard {
    plat::Canvas* c;
    plat::Pen pen;
    plat::Brush brush;
    explicit ToolsGuard(plat::Canvas* canvas) : c(canvas), pen(canvas->pen), brush(canvas->brush) {}
    ~ToolsGuard()
    {
        c->pen = pen;
        c->brush = brush;
    }
};

} // namespace

void TWarningSymbol::DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor,
                            plat::Color aBGColor)
{
    if (!aCanvas || aClipRect.IsEmpty())
        return;
    // Must follow the null test, since the guard reads the canvas at once.
    ToolsGuard guard(aCanvas);
    // The triangle fills a square at the top left; in a longer rectangle the rest shows only
    // background.
    const int side = std::min(aClipRect.Width(), aClipRect.Height());
    const int left = aClipRect.Left, top = aClipRect.Top;
    const int right = left + side, bottom = top + side;
    aCanvas->pen.Style = plat::psClear;
    aCanvas->brush.Style = plat::bsSolid;
    aCanvas->brush.BrushColor = aBGColor;
    aCanvas->FillRect(aClipRect);
    aCanvas->brush.BrushColor = aFGColor;
    const int centre = left + side / 2;
    const plat::Point tri[3] = {{centre, top}, {right, bottom}, {left, bottom}};
    aCanvas->Polygon(tri);
    // The mark is laid out in tenths of the side. A side of 50 gives u = 5: a bar 10 wide from 15
    // to 35 and a dot from 40 to 45. At a side of 5 or less u is 0 and the mark vanishes.
    const int u = roundHalfEven(side * 0.1);
    aCanvas->brush.BrushColor = aBGColor;
    aCanvas->FillRect(plat::Rect(centre - u, top + 3 * u, centre + u, top + 7 * u));
    aCanvas->FillRect(plat::Rect(centre - u, top + 8 * u, centre + u, top + 9 * u));
}

void TArrowSymbol::DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor,
                          plat::Color aBGColor, symbols::TArrowDirection aDirection)
{
    // The direction is stored, so later calls without one repeat it.
    fDirection = aDirection;
    DrawTo(aCanvas, aClipRect, aFGColor, aBGColor);
}

void TArrowSymbol::DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor,
                          plat::Color aBGColor)
{
    const int w = aClipRect.Width(), h = aClipRect.Height();
    if (!aCanvas || w <= 0 || h <= 0)
        return;
    // Recomputed on every draw, which replaces the initial 25. A 100 by 50 rectangle gives 50;
    // pointing right with a stem of 45, e is (50 - 22) / 2 = 14 and f is 50.
    fHeadRatio = int(std::trunc(double(h) / w * 100));
    int e, f;
    if (fDirection == arRight || fDirection == arLeft) {
        e = (h - roundHalfEven(h * fStemRatio / 100.0)) / 2;
        f = roundHalfEven(w * fHeadRatio / 100.0);
    } else {
        // Truncates once at the end instead of rounding the stem first: a width of 50 gives 13,
        // where the sideways formula gives 14 for the same height.
        e = int(std::trunc((w - (w * fStemRatio / 100.0)) / 2));
        f = roundHalfEven(h * fHeadRatio / 100.0);
    }
    std::vector<plat::Point> p;
    switch (fDirection) {
    case arUp:
        p = {{e, h - 1}, {e, f}, {0, f}, {w / 2, 0}, {w - 1, f}, {w - e, f}, {w - e, h - 1}, {e, h - 1}};
        break;
    case arRight:
        p = {{0, e}, {w - f, e}, {w - f, 0}, {w - 1, h / 2}, {w - f, h - 1}, {w - f, h - e}, {0, h - e}, {0, e}};
        break;
    case arDown:
        p = {{e, 0}, {e, h - f}, {0, h - f}, {w / 2, h - 1}, {w - 1, h - f}, {w - e, h - f}, {w - e, 0}, {e, 0}};
        break;
    case arLeft:
        p = {{w - 1, e}, {f, e}, {f, 0}, {0, h / 2}, {f, h - 1}, {f, h - e}, {w - 1, h - e}, {w - 1, e}};
        break;
    }
    // The outlines above are built around a zero origin, so one shift places any direction.
    for (auto& pt : p) {
        pt.X += aClipRect.Left;
        pt.Y += aClipRect.Top;
    }
    ToolsGuard guard(aCanvas);
    aCanvas->pen = plat::Pen{aFGColor, 1, plat::psSolid, plat::pmCopy};
    aCanvas->brush = plat::Brush{aBGColor, plat::bsSolid};
    aCanvas->Polygon(p);
}
