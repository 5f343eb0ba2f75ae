// The drawing-style interface: each call adds one item placed in millimetres.
#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "tests/designer/DesignerTestSupport.h"

#include <gtest/gtest.h>

// Items are made through the surface and then read back from the item and from the box's list,
// which shows that each call both sizes its item and adds it on top.
TEST(DesignCanvasInterface, ShapesLinesAndPicturesArePlacedInMillimetres)
{
    TDesignBox box;
    TDesignBoxCanvas c(&box);
    auto* e = c.Ellipse(0, 0, 20, 10);
    EXPECT_FLOAT_EQ(float(e->WidthMM()), 20);
    EXPECT_FLOAT_EQ(float(e->HeightMM()), 10);
    EXPECT_FLOAT_EQ(float(e->LeftMM()), 0);
    auto* r = c.Rectangle(5, 5, 15, 25, 2);
    // The roundness is passed as 2 mm and stored in thousandths, hence 2000.
    EXPECT_EQ(r->RoundnessMu(), 2000);
    auto* l = c.Line({10, 10}, {0, 0});
    EXPECT_EQ(box.Items().Count(), 3);
    EXPECT_EQ(box.Items().Items(2), l);
    QImage img(96, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The callback chooses the class of the new item, while Draw places it and gives it the
    // picture. At 96 dpi, 96 x 48 px come to 25.4 x 12.7 mm.
    auto* p = c.Draw([](TDesignBox* b) -> TDesignBoxItemBaseGraphic* { return new TDesignBoxItemPicture(b); }, 1, 2, img);
    EXPECT_NEAR(p->WidthMM(), 25.4, 0.01);
    EXPECT_NEAR(p->HeightMM(), 12.7, 0.01);
}

TEST(DesignCanvasInterface, TextItemsAndMeasuring)
{
    TDesignBox box;
    TDesignBoxCanvas c(&box);
    c.SetFontSizeMM(4.2333);
    // 4.2333 mm is a sixth of an inch, and at 72 points to the inch that is 12 points.
    EXPECT_EQ(c.Font().Size(), 12);
    // Empty text is replaced by one blank, so the item still has a width that can be seen and
    // clicked.
    auto* blank = c.TextOut(10, 20, QString());
    EXPECT_EQ(blank->GetText(), QStringLiteral(" "));
    EXPECT_NEAR(blank->WidthMM(), c.TextWidth(QStringLiteral(" ")), 0.01);
    const TPointF at100 = c.TextExtent(QStringLiteral("Label"));
    // Measuring is done in millimetres of the page, so zooming to 300 percent must not change the
    // result. Otherwise a text would be sized differently depending on the zoom it was added at.
    box.SetScalePercent(300);
    const TPointF at300 = c.TextExtent(QStringLiteral("Label"));
    EXPECT_EQ(at100, at300);
    TRectF rect{0, 0, 40, 100};
    // With tfCalcRect the rectangle is passed in as a limit and comes back fitted: its bottom
    // moves up from 100 to the height the wrapped text needs.
    auto* tb = c.TextRect(rect, QStringLiteral("one two three four five six seven"), TTextFormat{TTextFormats::tfCalcRect});
    ASSERT_NE(tb, nullptr);
    EXPECT_GT(rect.Bottom, rect.Top);
    EXPECT_LT(rect.Bottom, 100);
}

// What the caller set on the surface is what its new items draw with.
TEST(DesignCanvasInterface, NewItemsTakeTheSurfaceStyle)
{
    // The lookups by class name below depend on this registration; for a name that is not
    // registered, Add returns null.
    registerDesignerDrawingClasses();
    TDesignBox box;
    TDesignBoxCanvas& c = box.Canvas();
    c.Pen().SetColor(clRed);
    c.Pen().SetStyle(TPenStyle::psClear);
    c.Pen().SetWidth(3);
    c.Brush().SetColor(plat::clBlue);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    std::vector<TDesignBoxItemFilledShape*> shapes{
        c.Rectangle(0, 0, 10, 10), c.Ellipse(0, 0, 10, 10),
        static_cast<TDesignBoxItemFilledShape*>(
            c.Shape([](TDesignBox* b) -> TDesignBoxItemSizable* { return new TDesignBoxItemStar(b); }, {0, 0, 5, 5}))};
    // Made by name through the item list and not by a call on the surface, this ellipse must take
    // the same pen and brush, so the style is handed over for both ways of adding.
    shapes.push_back(dynamic_cast<TDesignBoxItemFilledShape*>(
        box.Items().Add(QStringLiteral("TDesignBoxItemEllipse"), TRectF{0, 0, 4, 4})));
    for (TDesignBoxItemFilledShape* s : shapes) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Pen().Color(), clRed) << s->ClassName().toStdString();
        EXPECT_EQ(s->Pen().Style(), TPenStyle::psClear) << s->ClassName().toStdString();
        EXPECT_EQ(s->Pen().Width(), 3);
        EXPECT_EQ(s->Brush().Color(), plat::clBlue);
        EXPECT_EQ(s->Brush().Style(), TBrushStyle::bsClear);
    }
    auto* line = dynamic_cast<TDesignBoxItemLine*>(box.Items().Add(QStringLiteral("TDesignBoxItemLineEx"), TRectF{0, 0, 4, 4}));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Pen().Color(), clRed);
    // Text starts in the surface's font, the one TextOut measured it in.
    c.Font().SetName(QStringLiteral("Courier New"));
    // 8.4667 mm is a third of an inch, or 24 points. This differs from the default of 12, so an
    // item that ignored the surface's font would be noticed.
    c.SetFontSizeMM(8.4667);
    auto* t = c.TextOut(1, 1, QStringLiteral("Wide words"));
    EXPECT_EQ(t->Font().Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(t->Font().Size(), c.Font().Size());
    EXPECT_NEAR(t->WidthMM(), c.TextWidth(QStringLiteral("Wide words")), 0.01);
    auto* named = dynamic_cast<TDesignBoxItemBaseText*>(box.Items().Add(QStringLiteral("TDesignBoxItemTextBox"), TRectF{0, 0, 9, 9}));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Font().Name(), QStringLiteral("Courier New"));
    // A second box, whose surface nobody touched, shows that the settings above belong to one box
    // and are not shared.
    TDesignBox fresh;
    EXPECT_EQ(TDesignBoxItemText(&fresh).Font().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(TDesignBoxItemText(&fresh).Font().Size(), 12);
}
