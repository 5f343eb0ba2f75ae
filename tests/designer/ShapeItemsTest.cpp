// Geometry of the drawn items: grab handles, pen insets and zoom, shapes,
// lines, pictures, pen and brush JSON, and clamping of stored counts.
#include "designer/DesignBox.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "platform/gdi/Canvas.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// As pairs of integers, a whole outline compares in one EXPECT_EQ and prints readably when it
// differs.
std::vector<std::pair<int, int>> xy(const std::vector<plat::Point>& pts)
{
    std::vector<std::pair<int, int>> out;
    for (auto& p : pts)
        out.push_back({p.X, p.Y});
    return out;
}

// Bounds in Mu that give exactly the pixel rectangle at 100 %.
void setPixelBounds(TDesignBoxBaseItem& item, int l, int t, int w, int h)
{
    // At 100 % a pixel is about 264.6 Mu (300 pixels are 79375 Mu), so rounding to whole Mu is far
    // too small to move an edge to another pixel.
    item.SetMuBounds(DesignPixelsToMu(l), DesignPixelsToMu(t), DesignPixelsToMu(w), DesignPixelsToMu(h));
}

} // namespace

TEST(FilledShape, AngleKeepsSignedRemainderAndJsonKeepsStoredValue)
{
    TDesignBoxItemRectangle r(nullptr);
    // The setter keeps the remainder of a division by 360 with its sign: 370 becomes 10, while -30
    // stays -30 and is not turned into 330.
    r.SetAngle(370);
    EXPECT_EQ(r.Angle(), 10);
    r.SetAngle(-30);
    EXPECT_EQ(r.Angle(), -30);
    plat::JsonObject json = r.asJsonObject();
    // Loading does not go through that reduction: a stored 400 comes back as 400.
    json.set(QStringLiteral("angle"), 400);
    TDesignBoxItemRectangle s(nullptr);
    s.LoadFromJson(json);
    EXPECT_EQ(s.Angle(), 400);
    // Without "angle" the value is taken from "rotation". The first key has to go, or the 15 could
    // not be told from a value read under "angle".
    json.remove(QStringLiteral("angle"));
    json.set(QStringLiteral("rotation"), 15);
    s.LoadFromJson(json);
    EXPECT_EQ(s.Angle(), 15);
}

TEST(FilledShape, PenAndBrushJsonFallBackToDefaults)
{
    TDesignBoxItemEllipse e(nullptr);
    plat::JsonObject json = e.asJsonObject();
    plat::JsonObject pen;
    // Numbers may arrive as strings: "255" is read as the colour 255. The style "x" is no number
    // and gives the solid pen, and the missing width gives 1.
    pen.set(QStringLiteral("color"), QStringLiteral("255"));
    pen.set(QStringLiteral("style"), QStringLiteral("x"));
    json.set(QStringLiteral("pen"), pen);
    plat::JsonObject brush;
    brush.set(QStringLiteral("style"), QStringLiteral("1"));
    json.set(QStringLiteral("brush"), brush);
    // An unreadable number falls back to the default width of 2, not to 0.
    json.set(QStringLiteral("unscaledPenWidth"), QStringLiteral("abc"));
    TDesignBoxItemEllipse f(nullptr);
    f.LoadFromJson(json);
    EXPECT_EQ(f.Pen().Width(), 1);
    EXPECT_EQ(f.Pen().Color(), TColor(255));
    EXPECT_EQ(f.Pen().Style(), TPenStyle::psSolid);
    EXPECT_EQ(f.Brush().Style(), TBrushStyle::bsClear);
    EXPECT_EQ(f.UnscaledPenWidth(), 2);
}

TEST(FilledShape, RectPixelsKeepsWidePensInside)
{
    struct Case { int pen; int inset; };
    // The inset is half the pen width in whole pixels: 1 gives 0, 3 gives 1 and 4 gives 2. The
    // outer half of a wide pen thus stays within the item's bounds.
    for (Case c : {Case{1, 0}, Case{3, 1}, Case{4, 2}}) {
        TDesignBoxItemRectangle r(nullptr);
        setPixelBounds(r, 10, 10, 100, 50);
        // The qualified call skips the filled shape's override and returns the rectangle without
        // the pen inset, as the base line to measure from.
        const TRect plain = static_cast<TDesignBoxItemSizable&>(r).TDesignBoxItemSizable::RectPixels();
        r.Pen().SetWidth(c.pen);
        const TRect inset = r.RectPixels();
        EXPECT_EQ(inset.Left - plain.Left, c.inset) << c.pen;
        EXPECT_EQ(plain.Bottom - inset.Bottom, c.inset) << c.pen;
    }
}

TEST(FilledShape, PenWidthFollowsZoomUnlessStatic)
{
    struct Case { int percent; int pen; bool statik; int drawn; };
    // Worked widths: 3 at 50 % is 1.5 and draws as 2; 1 at 25 % is 0.25 but is held at 1 so the
    // line stays visible; 2 at 300 % is 6, or 2 when the width is static.
    for (Case c : {Case{50, 3, false, 2}, Case{25, 1, false, 1}, Case{300, 2, false, 6}, Case{300, 2, true, 2}}) {
        TDesignBox box;
        box.SetScalePercent(c.percent);
        auto* r = AddItem<TDesignBoxItemRectangle>(box, 1, 1, 10, 10);
        r->Pen().SetWidth(c.pen);
        r->SetStaticPenWidth(c.statik);
        QImage img(200, 200, QImage::Format_RGB32);
        plat::Canvas canvas(&img);
        // Calls the filled shape's own Paint, which sets up the pen, without the rectangle's
        // drawing on top, and then reads the width left on the canvas.
        r->TDesignBoxItemFilledShape::Paint(canvas);
        EXPECT_EQ(canvas.pen.Width, c.drawn) << c.percent << " " << c.pen;
    }
}

// Grab handles grow with the screen's resolution; the windows are laid out at 96.
TEST(SizableItem, HandlesScaleWithTheScreen)
{
    TDesignBox box;
    // Half the handle is 4 pixels at 96 dpi and grows in proportion: 4 * 144 / 96 = 6 and 4 * 192
    // / 96 = 8.
    for (const auto& [dpi, half] : {std::pair{96, 4}, std::pair{144, 6}, std::pair{192, 8}}) {
        ScopedScreenDpi screen(dpi);
        TDesignBoxItemRectangle item(&box);
        EXPECT_EQ(item.HandleHalfSize(), half) << dpi;
    }
    // An item without a box still needs a usable handle size and gets the one for 96 dpi.
    EXPECT_EQ(TDesignBoxItemRectangle(nullptr).HandleHalfSize(), 4);
    QObject form;
    EXPECT_EQ(FormPixelsPerInch(&form), 96);
    // The resolution is read from a property set on the object at run time. A form that lacks it,
    // and a null form, count as 96.
    form.setProperty("PixelsPerInch", 120);
    EXPECT_EQ(FormPixelsPerInch(&form), 120);
    EXPECT_EQ(FormPixelsPerInch(nullptr), 96);
    // A bitmap copied into a rectangle fills it.
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(Qt::red);
    plat::Canvas canvas(&target);
    // The 2 by 2 source is enlarged to 10 by 10. One sample inside and one outside show that the
    // rectangle is filled and its surroundings are left alone.
    StretchBitmapToCanvas(canvas, TRect{5, 5, 15, 15}, source);
    EXPECT_EQ(target.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::white));
}

TEST(SizableItem, HandleHitAreaAroundCorners)
{
    TDesignBoxItemRectangle r(nullptr);
    setPixelBounds(r, 50, 50, 100, 100);
    // A pen of width 1 has an inset of 0, so the handles sit on the bounds set above.
    r.Pen().SetWidth(1);
    r.SetSelected(true);
    QImage img(300, 300, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    // The handles are painted before their rectangles are read and hit-tested below; the canvas
    // serves no other purpose here.
    r.PaintSelection(canvas);
    const TRect h = r.DragHandles()[size_t(TDragHandlePos::dhBottomRight)];
    const int cx = (h.Left + h.Right) / 2, cy = (h.Top + h.Bottom) / 2;
    // The hit area is larger than the handle and lopsided: from the centre it reaches 8 pixels up
    // and left, but 5 right and down. The next checks pin the first miss at 6 and at 9.
    EXPECT_TRUE(r.SelectHandleAtPos(cx - 8, cy - 8));
    EXPECT_EQ(r.SelectedHandle(), TDragHandlePos::dhBottomRight);
    EXPECT_TRUE(r.SelectHandleAtPos(cx + 5, cy + 5));
    EXPECT_FALSE(r.SelectHandleAtPos(cx + 6, cy));
    EXPECT_FALSE(r.SelectHandleAtPos(cx - 9, cy));
    const TRect tl = r.DragHandles()[size_t(TDragHandlePos::dhTopLeft)];
    EXPECT_TRUE(r.SelectHandleAtPos(tl.Left, tl.Top));
    EXPECT_EQ(r.SelectedHandle(), TDragHandlePos::dhTopLeft);
}

TEST(SizableItem, DraggingPastTheOppositeCornerFlipsAndNormalises)
{
    TDesignBox box;
    auto* r = AddItem<TDesignBoxItemRectangle>(box, 20, 20, 10, 10);
    // The corner moves from 30 mm to 10 mm, past the fixed corner at 20 mm, which leaves a box
    // from 10 to 20 mm. As 20 mm are 75.6 pixels, the whole-pixel offset is wrong by at most 0.16
    // mm, inside the tolerance of 0.2.
    const int px20 = DesignMMToPixels(20);
    // 20 mm rounds to whole pixels, so the result is within a pixel of 10 mm.
    r->SetSizeOffset({-px20, -px20}, TDragHandlePos::dhBottomRight);
    // Read before the commit, because CommitSizeOffset turns both directions round while it makes
    // the size positive again.
    const TDesignDirection h0 = r->HDrawDirection(), v0 = r->VDrawDirection();
    r->CommitSizeOffset();
    EXPECT_NEAR(r->WidthMM(), 10, 0.2);
    EXPECT_NEAR(r->HeightMM(), 10, 0.2);
    EXPECT_NEAR(r->LeftMM(), 10, 0.2);
    EXPECT_NEAR(r->TopMM(), 10, 0.2);
    EXPECT_EQ(r->HDrawDirection(), OppositeDirection(h0));
    EXPECT_EQ(r->VDrawDirection(), OppositeDirection(v0));
}

TEST(Shapes, ArrowOutlineMatchesRatios)
{
    TDesignBoxItemArrow a(nullptr);
    EXPECT_EQ(a.Direction(), TDesignDirection::adRight);
    // The outline runs on the last pixels inside the rectangle, 99 and 49, not on 100 and 50. The
    // stem edges lie evenly about the middle, 14 from the top and 36 = 50 - 14, and the first
    // point is repeated at the end to close the shape.
    const auto pts = xy(TDesignBoxItemArrow::Outline({0, 0, 100, 50}, a.Direction(), a.StemRatio(), a.HeadRatio()));
    const std::vector<std::pair<int, int>> want{{0, 14}, {67, 14}, {67, 0}, {99, 25}, {67, 49}, {67, 36}, {0, 36}, {0, 14}};
    EXPECT_EQ(pts, want);
    // Ratios are held within 1 to 100, so 150 becomes 100 and 0 becomes 1.
    a.SetStemRatio(150);
    a.SetHeadRatio(0);
    EXPECT_EQ(a.StemRatio(), 100);
    EXPECT_EQ(a.HeadRatio(), 1);
}

TEST(Shapes, StarPolygonAndGridGeometry)
{
    // The outer radius is half the shorter side, 30, around the centre (50, 30), and 38 % of it is
    // the inner radius of 11.4. Outer and inner vertices alternate, ten for five points. The
    // lowest inner one is at 30 + 11.4 = 41.4, drawn at 41.
    const auto star = xy(TDesignBoxItemStar::Outline({0, 0, 100, 60}, 5, 38, 0));
    ASSERT_EQ(star.size(), 10u);
    EXPECT_EQ(star[0], std::make_pair(50, 0));  // outer radius 30 up from the centre
    EXPECT_EQ(star[1], std::make_pair(57, 21)); // inner radius 11.4 at -54 degrees
    EXPECT_EQ(star[5], std::make_pair(50, 41)); // inner vertex straight below the centre

    TDesignBoxItemPolygon p(nullptr);
    // The setter limits the sides to 3 to 25; fewer than three would enclose no area.
    p.Setsides(2);
    EXPECT_EQ(p.sides(), 3);
    p.Setsides(30);
    EXPECT_EQ(p.sides(), 25);
    // With radius 50 each corner lies 50 * cos 45 = 35.4 from the centre on both axes, hence 15
    // and 85. The order starts at the top right and runs through the top left to the bottom.
    const auto sq = xy(TDesignBoxItemPolygon::Outline({0, 0, 100, 100}, 4, false, 0));
    const std::vector<std::pair<int, int>> corners{{85, 15}, {15, 15}, {15, 85}, {85, 85}};
    EXPECT_EQ(sq, corners);

    // Three cells need four lines, both borders included. Positions are cut down to whole pixels:
    // 66.67 becomes 66, while the last line is exactly on 100.
    EXPECT_EQ(TDesignBoxItemGrid::LinePositions(0, 100, 3), (std::vector<int32_t>{0, 33, 66, 100}));
}

TEST(Shapes, TriangleWithConstrainedRotationStaysInside)
{
    const TRect r{0, 0, 100, 100};
    // With the constraint on, the turned triangle has to fit the rectangle, so each vertex is
    // checked and not just the extreme one.
    for (const auto& p : TDesignBoxItemTriangle::Outline(r, 45, true)) {
        EXPECT_GE(p.X, 0);
        EXPECT_LE(p.X, 100);
        EXPECT_GE(p.Y, 0);
        EXPECT_LE(p.Y, 100);
    }
    const auto free = TDesignBoxItemTriangle::Outline(r, 45, false);
    // A corner 50 across and 50 down from the centre is 70.7 away from it, so turning can carry it
    // down to 120.7 at most: below the rectangle, yet under 130.
    EXPECT_LT(free[1].Y, 100 + 30);
    EXPECT_GT(free[1].Y, 100); // the turned corner leaves the rectangle
}

TEST(Shapes, DividerOrientationFromDrawnRectangle)
{
    struct Case { float w, h; TDesignOrientation want; };
    // The longer side decides the orientation; the square case fixes the tie as horizontal.
    for (Case c : {Case{20, 5, TDesignOrientation::doHorz}, Case{10, 10, TDesignOrientation::doHorz},
                   Case{5, 20, TDesignOrientation::doVert}}) {
        TDesignBox box;
        auto* d = AddItem<TDesignBoxItemDivider>(box, 0, 0, c.w, c.h);
        d->ApplyDrawOrientation();
        EXPECT_EQ(d->Orientation(), c.want) << c.w << "x" << c.h;
    }
    TDesignBox box;
    auto* a = AddItem<TDesignBoxItemArrow>(box, 0, 0, 10, 10);
    // The frame is square and was drawn to the left and down, so neither side is longer; the
    // vertical direction wins.
    a->SetDrawDirection(TDesignDirection::adLeft, TDesignDirection::adDown);
    a->ApplyDrawDirection();
    EXPECT_EQ(a->Direction(), TDesignDirection::adDown);
}

TEST(Shapes, StoredCountsAreClampedSoPaintingNeverDividesByZero)
{
    TDesignBox box;
    auto* g = AddItem<TDesignBoxItemGrid>(box, 1, 1, 20, 20);
    auto* s = AddItem<TDesignBoxItemStar>(box, 25, 1, 20, 20);
    auto* p = AddItem<TDesignBoxItemPolygon>(box, 50, 1, 20, 20);
    // Changing the stored objects gets past the setters, so the limits have to be applied by
    // LoadFromJson as well. Zero and negative counts come out as 1, and 1000 sides as 25.
    plat::JsonObject gj = g->asJsonObject(), sj = s->asJsonObject(), pj = p->asJsonObject();
    gj.set(QStringLiteral("rows"), 0);
    gj.set(QStringLiteral("columns"), -4);
    sj.set(QStringLiteral("starPoints"), 0);
    pj.set(QStringLiteral("sides"), 1000);
    g->LoadFromJson(gj);
    s->LoadFromJson(sj);
    p->LoadFromJson(pj);
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_EQ(g->Columns(), 1);
    EXPECT_EQ(s->Points(), 1);
    EXPECT_EQ(p->sides(), 25);
    // Painting with the corrected counts is the real check: a count of zero would make the cell
    // size or the vertex angle a division by zero.
    TDesignPaintState state;
    const QImage img = RenderDesignPage(box, state);
    EXPECT_EQ(state.FailedItems, 0);
    EXPECT_FALSE(img.isNull());
}

TEST(Shapes, RoundTripThroughJsonAndRegistry)
{
    // Has to run before LoadFromJson, which creates the items from their class names and so needs
    // the classes registered.
    registerDesignerDrawingClasses();
    TDesignBox box;
    auto* r = AddItem<TDesignBoxItemRectangle>(box, 1, 2, 30, 20);
    // A roundness left at its default is not written; it is stored once it has been set.
    EXPECT_FALSE(r->asJsonObject().contains(QStringLiteral("roundnessMu")));
    r->SetRoundnessMm(2.5);
    auto* c = AddItem<TDesignBoxItemCapsule>(box, 1, 30, 30, 10);
    c->SetDrawMethod(TDesignSideArcDrawMethod::saArc);
    auto* st = AddItem<TDesignBoxItemStar>(box, 40, 2, 20, 20);
    st->SetPoints(7);
    const QString text = box.asJson();
    TDesignBox copy;
    copy.LoadFromJson(text);
    // The count is asserted first because the casts below index the items, and the order in the
    // copy has to match the order they were added.
    ASSERT_EQ(copy.Items().Count(), 3);
    auto* r2 = dynamic_cast<TDesignBoxItemRectangle*>(copy.Items().Items(0));
    auto* c2 = dynamic_cast<TDesignBoxItemCapsule*>(copy.Items().Items(1));
    auto* s2 = dynamic_cast<TDesignBoxItemStar*>(copy.Items().Items(2));
    ASSERT_TRUE(r2 && c2 && s2);
    // One millimetre is 1000 Mu, so 2.5 mm are stored as the whole number 2500 and return without
    // loss.
    EXPECT_EQ(r2->RoundnessMu(), 2500);
    EXPECT_EQ(c2->DrawMethod(), TDesignSideArcDrawMethod::saArc);
    EXPECT_EQ(s2->Points(), 7);
    EXPECT_EQ(TDesignBoxItemCapsule::SineOutline({0, 0, 100, 40}, 20).size(), 84u);
    EXPECT_EQ(TDesignBoxItemCapsule::ArcOutline({0, 0, 100, 40}, 20).size(), 124u);
}

TEST(LineItem, HitToleranceAndOrientation)
{
    TDesignBoxItemLine line(nullptr);
    // The line has no height, so its rectangle alone could hardly be hit with a mouse. The
    // tolerance around it makes it selectable: 14 pixels away still hits, 15 does not.
    setPixelBounds(line, 20, 100, 200, 0);
    const TRect r = line.RectPixels();
    const int y = r.Top, x = (r.Left + r.Right) / 2;
    EXPECT_TRUE(line.PointInRgn(x, y - 14));
    EXPECT_FALSE(line.PointInRgn(x, y - 15));

    TDesignBoxItemLine vert(nullptr);
    setPixelBounds(vert, 100, 20, 0, 200);
    const TRect v = vert.RectPixels();
    EXPECT_TRUE(vert.PointInRgn(v.Left + 10, (v.Top + v.Bottom) / 2));

    TDesignBoxItemLine drawn(nullptr);
    // The orientation follows from how the two end points lie to each other: x grows while y
    // shrinks, so the line rises to the right.
    drawn.SetOrigins({0, 100}, {100, 0});
    EXPECT_EQ(drawn.Orientation(), TDesignLineOrientation::ldTopRightBottomLeft);
    drawn.SetOrigins({0, 0}, {100, 100});
    EXPECT_EQ(drawn.Orientation(), TDesignLineOrientation::ldTopLeftBottomRight);

    const plat::JsonObject json = TDesignBoxItemLine(nullptr).asJsonObject();
    // An angle of -1 stands for a line without an angle of its own and is written as such. The two
    // end handles are stored instead of an orientation.
    EXPECT_EQ(json.getInt(QStringLiteral("angle")), -1);
    EXPECT_TRUE(json.contains(QStringLiteral("dhlStart")));
    EXPECT_TRUE(json.contains(QStringLiteral("dhlEnd")));
    EXPECT_FALSE(json.contains(QStringLiteral("orientation")));
}

TEST(LineItem, AngledEndPointsAndRubberBand)
{
    // At 90 degrees the line goes through the centre, x = 50, over the full height. Which end
    // comes first is left open, so the y values are compared by minimum and maximum.
    auto v = TDesignBoxItemLine::AngledEndPoints({0, 0, 100, 60}, 90);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->first.X, 50);
    EXPECT_EQ(v->second.X, 50);
    EXPECT_EQ(std::min(v->first.Y, v->second.Y), 0);
    EXPECT_EQ(std::max(v->first.Y, v->second.Y), 60);
    // In a square, 45 degrees is the diagonal from top left to bottom right: angles turn clockwise
    // on the screen, where y grows downwards.
    auto d = TDesignBoxItemLine::AngledEndPoints({0, 0, 80, 80}, 45);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, plat::Point(0, 0));
    EXPECT_EQ(d->second, plat::Point(80, 80));

    TDesignBoxItemLine line(nullptr);
    setPixelBounds(line, 0, 0, 400, 400);
    // The first band contains (200, 200), a point on the diagonal. The second lies within the
    // line's bounding box but away from the line, so testing the bounds alone would select it
    // wrongly.
    EXPECT_TRUE(line.RectsIntersect({190, 150, 210, 250}));
    EXPECT_FALSE(line.RectsIntersect({300, 0, 390, 50}));

    TDesignBoxItemLine fresh(nullptr);
    // Activating the angle does not invent one; it stays at -1 until an angle is set.
    fresh.SetAngleActive(true);
    EXPECT_EQ(fresh.Angle(), -1);
}

TEST(LineItem, AngledLinePaintNeverStopsThePage)
{
    TDesignBox box;
    auto* l = AddItem<TDesignBoxItemLine>(box, 5, 5, 20, 10);
    // The diagonal of a 20 by 10 frame has 26.6 degrees, so 33 is an angle for which the end
    // points must be worked out anew. The rectangle behind it shows that the page was painted to
    // the end.
    l->SetAngle(33);
    auto* after = AddItem<TDesignBoxItemRectangle>(box, 40, 5, 10, 10);
    after->Brush().SetColor(clRed);
    TDesignPaintState state;
    const QImage img = RenderDesignPage(box, state);
    EXPECT_EQ(state.FailedItems, 0);
    const TRect r = after->RectPixels();
    EXPECT_EQ(img.pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), QColor(Qt::red));
}

TEST(Pictures, RotationSizesAndOriginal)
{
    QImage bmp(100, 50, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    QImage r90 = bmp;
    // RotateBitmap changes its argument, so each turn works on a copy. A quarter turn swaps the
    // sides; 45 degrees needs (100 + 50) * 0.7071 = 106 pixels both ways to hold the turned
    // corners.
    RotateBitmap(r90, 90, clWhite);
    EXPECT_EQ(r90.size(), QSize(50, 100));
    QImage r45 = bmp;
    RotateBitmap(r45, 45, clWhite);
    EXPECT_EQ(r45.size(), QSize(106, 106));

    TDesignBoxItemPicture pic(nullptr);
    QImage src(400, 100, QImage::Format_RGB32);
    src.fill(Qt::green);
    pic.SetGraphic(src);
    pic.SetAngle(90);
    EXPECT_EQ(pic.Picture().size(), QSize(100, 400));
    pic.SetAngle(450);
    EXPECT_EQ(pic.Angle(), 90);
    // Back at 0 the picture equals the source pixel for pixel, which holds because each turn
    // starts from the kept original and not from the picture turned last.
    pic.SetAngle(0);
    EXPECT_EQ(pic.Picture(), src);
}

TEST(Pictures, ProportionalPlacement)
{
    TDesignBoxItemPicture pic(nullptr);
    QImage src(400, 100, QImage::Format_RGB32);
    src.fill(Qt::green);
    pic.SetGraphic(src);
    const TRect r{0, 0, 200, 200};
    // The 400 by 100 picture is scaled in proportion to the width of 200, which gives a height of
    // 50 at the top. Centred, it moves down by (200 - 50) / 2 = 75; stretched, it gives up its
    // proportions and fills the rectangle.
    EXPECT_EQ(pic.PictureRect(r), (TRect{0, 0, 200, 50}));
    pic.SetCentre(true);
    EXPECT_EQ(pic.PictureRect(r).Top, 75);
    pic.SetStretch(true);
    EXPECT_EQ(pic.PictureRect(r), r);
}

TEST(Pictures, SavingRefusesEmptyNamesAndWrongExtensions)
{
    QTemporaryDir dir;
    TDesignBoxItemPicture pic(nullptr);
    QImage src(10, 10, QImage::Format_RGB32);
    src.fill(Qt::red);
    // The format given here is what the file extension is checked against when saving, so ".jpg"
    // is refused for this picture.
    pic.SetGraphic(src, QStringLiteral("png"));
    EXPECT_THROW(pic.SaveToFile(QString(), true), plat::Exception);
    const QString wrong = dir.filePath(QStringLiteral("pic.jpg"));
    EXPECT_THROW(pic.SaveToFile(wrong, true), plat::Exception);
    // The refusal has to come before the file is opened, or an empty file would be left behind.
    EXPECT_FALSE(QFile::exists(wrong));
    const QString good = dir.filePath(QStringLiteral("sub/pic.png"));
    // The folder "sub" does not exist yet, so saving has to create it. Afterwards the item takes
    // over the new file name.
    pic.SaveToFile(good, true);
    EXPECT_EQ(QImage(good).size(), QSize(10, 10));
    EXPECT_EQ(pic.FileName(), good);
}

TEST(Pictures, JsonKeepsPictureAndOriginal)
{
    TDesignBoxItemPicture pic(nullptr);
    QImage src(40, 20, QImage::Format_RGB32);
    src.fill(Qt::yellow);
    pic.SetGraphic(src);
    pic.SetAngle(90);
    const plat::JsonObject json = pic.asJsonObject();
    ASSERT_NE(json.getObject(QStringLiteral("img")), nullptr);
    TDesignBoxItemPicture back(nullptr);
    back.LoadFromJson(json);
    // Both the turned picture and the unturned original are restored. Without the original, a
    // later change of the angle would start from the turned one.
    EXPECT_EQ(back.Picture().size(), QSize(20, 40));
    EXPECT_EQ(back.Original().size(), QSize(40, 20));
    EXPECT_EQ(back.Angle(), 90);
}

// Loading a picture: a readable one sizes the item, a damaged one raises an
// error and leaves the item as it was, a missing file does nothing.
TEST(Pictures, LoadingRaisesOnDamagedData)
{
    QTemporaryDir dir;
    QImage src(300, 150, QImage::Format_RGB32);
    src.fill(Qt::cyan);
    const QString good = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(src.save(good));
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Starts with the signature of a PNG file but has no image behind it, so the failure comes
    // from reading the content and not from the file name.
    bad.write("\x89PNG\r\n\x1a\n not the rest of a picture");
    bad.close();

    TDesignBoxItemPicture pic(nullptr);
    pic.LoadFromFile(good, false);
    ASSERT_TRUE(pic.HasGraphic());
    // At 96 dpi, 300 pixels are 79.375 mm. Half of that is 39687.5 Mu, and the half unit is
    // dropped.
    EXPECT_EQ(pic.muSize(), (TSize{79375, 39687}));
    EXPECT_EQ(pic.Format(), QStringLiteral("png"));
    EXPECT_THROW(pic.LoadFromFile(bad.fileName(), false), plat::EStreamError);
    // Picture and size are compared again because a failed load must not replace one of them
    // before it notices the damage.
    EXPECT_EQ(pic.Picture().size(), QSize(300, 150));
    EXPECT_EQ(pic.muSize(), (TSize{79375, 39687}));
    pic.LoadFromFile(dir.filePath(QStringLiteral("gone.png")), false);
    EXPECT_TRUE(pic.HasGraphic());

    // Base64 in and out, in lines of 76 characters.
    const QString text = pic.GraphicAsBase64();
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).first().size(), 76);
    TDesignBoxItemPicture back(nullptr);
    back.GraphicFromBase64(text);
    EXPECT_EQ(back.Picture().size(), QSize(300, 150));
    EXPECT_FALSE(TDesignBoxItemPicture(nullptr).HasGraphic());
}

TEST(Shapes, EveryDrawingClassIsCreatedByItsName)
{
    registerDesignerDrawingClasses();
    TDesignBox box;
    for (const char* name : {"TDesignBoxItemEllipse", "TDesignBoxItemStar", "TDesignBoxItemLineEx",
                             "TDesignBoxItemTextBox", "TDesignBoxItemVirtualText", "TDesignBoxItemGroundSymbol"}) {
        // The caller owns the created item although the box was passed to it, so it is held in a
        // unique_ptr. The box is declared earlier and therefore outlives it.
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(QString::fromLatin1(name), &box));
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->ClassName(), QString::fromLatin1(name));
    }
}
