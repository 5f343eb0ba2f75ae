// A drag repaints only the areas the moved items leave and reach (and the
// alignment guides); the surface must hold what a whole repaint gives.
#include "tests/designer-ui/WidgetTestSupport.h"

#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxUnits.h"

#include <QPainter>

#include <utility>

namespace {

QImage symbolPicture()
{
    QImage img(40, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int x = 2; x < 38; x += 3)
        p.fillRect(x, 2, 1 + x % 2, 12, Qt::black);
    return img;
}

class DragRepaintTest : public WidgetTest {
protected:
    // The page as a whole repaint of the box paints it now.
    QImage wholePage()
    {
        TDesignPaintState st;
        const double z = box->ScaleFactor();
        for (const TPoint& g : box->AlignGuides())
            st.AlignmentGuides.push_back({RoundHalfUp(g.x / z), RoundHalfUp(g.y / z)});
        return RenderDesignPage(*box, st);
    }
    QImage shownPage()
    {
        const TPoint off = box->PageOffset();
        const TSize page = ZoomedPageSize(*box);
        return box->RenderBuffers().Surface.copy(off.x, off.y, page.cx, page.cy);
    }
};

TEST_F(DragRepaintTest, EveryMoveShowsWhatAWholeRepaintPaints)
{
    // Solid, clear and hatched pages (the hatch keeps to the device origin),
    // alignment guides dashed, solid two pixels wide and dotted (an area
    // pass draws a guide across the area only).
    const std::pair<TBrushStyle, std::pair<TPenStyle, int32_t>> cases[] = {
        {TBrushStyle::bsSolid, {TPenStyle::psDash, 1}},
        {TBrushStyle::bsClear, {TPenStyle::psSolid, 2}},
        {TBrushStyle::bsCross, {TPenStyle::psDot, 1}}};
    for (const auto& [style, guide] : cases) {
        SCOPED_TRACE(testing::Message() << "page style " << int(style) << ", guide style " << int(guide.first));
        box->Items().ClearItems();
        box->SetPageStyle(style);
        box->AlignmentGuideOptions().Style = guide.first;
        box->AlignmentGuideOptions().WidthPx = guide.second;
        const int32_t areasBefore = box->AreaRedraws();
        box->resize(1000, 700);
        box->SetPageWidthMM(120);
        box->SetPageHeightMM(80);
        box->GridOptions().SetVisible(true);
        box->MouseInteraction().ShowLiveProps = false;
        const QImage symbol = symbolPicture();
        box->BeginUpdate();
        std::vector<TDesignBoxBaseItem*> dragged;
        for (int label = 0; label < 12; ++label) {
            const float lx = 3.f + float(label % 4) * 29.f, ly = 3.f + float(label / 4) * 25.f;
            add(lx, ly, 27.f, 22.f);
            auto* t = add<TDesignBoxItemText>(lx + 1.f, ly + 1.f, 14.f, 5.f);
            // One text far wider than its frame: its paint reaches beyond it.
            t->SetText(label == 5 ? QStringLiteral("Patch panel A-12 port 07 overflowing") : QString::number(label + 1));
            t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
            auto* pic = add<TDesignBoxItemPicture>(lx + 1.f, ly + 8.f, 25.f, 8.f);
            pic->SetGraphic(symbol);
            auto* e = add<TDesignBoxItemEllipse>(lx + 18.f, ly + 1.f, 7.f, 5.f);
            if (label == 2)
                e->SetAngle(30);
            if (label == 1 || label == 5 || label == 6)
                dragged.push_back(label == 6 ? static_cast<TDesignBoxBaseItem*>(e) : t);
            if (label == 9)
                dragged.push_back(pic);
            // Lines along both diagonals, at an angle, thick and dashed.
            auto* line = add<TDesignBoxItemLine>(lx + 1.f, ly + 17.f, 25.f, 4.f);
            if (label % 3 == 1)
                line->SetOrientation(TDesignLineOrientation::ldTopRightBottomLeft);
            if (label % 3 == 2) {
                line->SetAngleActive(true);
                line->SetAngle(20);
            }
            if (label == 3 || label == 8) {
                line->Pen().SetWidth(label == 3 ? 5 : 1);
                if (label == 8)
                    line->Pen().SetStyle(TPenStyle::psDash);
            }
            if (label == 4 || label == 8)
                dragged.push_back(line);
        }
        // Over everything: a frame the dragged items pass under.
        add(40.f, 20.f, 30.f, 30.f);
        box->EndUpdateNoRedraw();
        box->SetScalePercent(200);
        box->Redraw(true);
        QCoreApplication::processEvents();

        int moves = 0, guided = 0;
        for (TDesignBoxBaseItem* item : dragged) {
            box->Items().SelectItems({item}, true);
            box->Redraw(false);
            const QPoint start = centreOf(item);
            press(start);
            ASSERT_TRUE(box->Dragging());
            // Odd moves, then one label pitch across and down (its edges meet
            // the next label's: alignment guides) and one pixel on.
            const int pitchX = int(std::lround(DesignMMToPixelsF(29) * 2)), pitchY = int(std::lround(DesignMMToPixelsF(25) * 2));
            std::vector<QPoint> to;
            for (int step = 1; step <= 9; ++step)
                to.push_back(start + QPoint(step * 23 - 60, (step * 37) % 90 - 40));
            for (const QPoint d : {QPoint(pitchX, 0), QPoint(pitchX + 1, 1), QPoint(0, pitchY), QPoint(3, pitchY + 2)})
                to.push_back(start + d);
            for (size_t step = 0; step < to.size(); ++step) {
                moveTo(to[step]);
                ++moves;
                guided += box->AlignGuides().empty() ? 0 : 1;
                const QImage shown = shownPage(), whole = wholePage();
                ASSERT_EQ(shown.size(), whole.size());
                ASSERT_TRUE(shown == whole) << item->ClassName().toStdString() << " move " << step;
            }
            release(to.back());
        }
        // All but the first move of each drag kept to their areas, some
        // with alignment guides.
        EXPECT_GE(box->AreaRedraws() - areasBefore, moves - 2 * int(dragged.size()));
        EXPECT_GT(guided, 2);
    }
}

// Redrawing some items (a text that changed, the focus that colours the
// selection marks) repaints only where they lie, and shows what a whole
// repaint shows.
TEST_F(DragRepaintTest, RedrawingItemsKeepsToTheirAreas)
{
    auto* left = add(5, 5, 20, 10);
    auto* text = add<TDesignBoxItemText>(40, 5, 30, 10);
    text->SetText(QStringLiteral("Short"));
    box->Redraw(false);
    const int32_t areas = box->AreaRedraws();
    text->BeginUpdate();
    text->SetText(QStringLiteral("A longer text"));
    text->EndUpdate();
    box->RedrawItems({text}, true);
    EXPECT_EQ(box->AreaRedraws(), areas + 1);
    EXPECT_TRUE(shownPage() == wholePage());
    left->SetSelected(true);
    box->RedrawFocus(false);
    EXPECT_EQ(box->AreaRedraws(), areas + 2);
    EXPECT_TRUE(shownPage() == wholePage());
    // The buffer it paints into.
    const TSize size = box->BufferSize();
    EXPECT_EQ(size.cx, box->RenderBuffers().Page.width());
    EXPECT_EQ(box->BufferSizeKb(), int32_t(int64_t(size.cx) * size.cy * box->RenderBuffers().Page.depth() / 8 / 1024));
    EXPECT_EQ(TDesignBox().BufferSize(), (TSize{0, 0}));
}

} // namespace
