// Zoom, fit modes, the wheel and its timers, scrolling into view.
#include "tests/designer-ui/WidgetTestSupport.h"

#include <QWheelEvent>

namespace {

// Sends one wheel event without a pixel delta, so the angle counts: 120 is one notch, and a
// negative delta scrolls down. sendEvent returns after the handling, so callers can check the
// result at once.
void wheel(QWidget* target, int delta, Qt::KeyboardModifiers mods)
{
    const QPointF pos(10, 10);
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

TEST(DesignBoxZoom, SetScaleRoundsToWholePercentWithinLimits)
{
    TDesignBox box;
    int scaled = 0;
    box.AfterScale = [&](TDesignBox*) { ++scaled; };
    struct Case {
        double scale;
        int32_t percent;
        int events;
    };
    // The cases share one box and their order matters: an event is due when the rounded and
    // limited percent differs from the one before. 5.2 is limited to 500, where 7.0 already left
    // the box, so it raises none.
    for (const Case& c : {Case{1.234, 123, 1}, Case{0.05, 10, 1}, Case{1.0, 100, 1}, Case{1.0, 100, 0},
                         Case{7.0, 500, 1}, Case{5.2, 500, 0}}) {
        scaled = 0;
        box.SetScale(c.scale);
        EXPECT_EQ(box.ScalePercent(), c.percent) << c.scale;
        EXPECT_EQ(scaled, c.events) << c.scale;
    }
    box.SetFitToWidth(true);
    box.SetScale(2.0);
    EXPECT_FALSE(box.FitToWidth()) << "a set zoom ends the fit mode";
}

TEST(DesignBoxZoom, FitModesExcludeEachOther)
{
    TDesignBox box;
    box.ZoomToObjects({}); // nothing to zoom to
    EXPECT_FALSE(box.ZoomedToObjects());
    auto* a = AddItem(box, 0, 0, 10, 10);
    TDesignBox other;
    auto* foreign = AddItem(other, 0, 0, 10, 10);
    // An item of another box is dropped from the list without stopping the zoom to the remaining
    // one.
    box.ZoomToObjects({a, foreign});
    EXPECT_TRUE(box.ZoomedToObjects());
    EXPECT_EQ(box.ZoomToList().Count(), 1) << "only items of this box";
    box.SetFitToWindow(true);
    EXPECT_FALSE(box.ZoomedToObjects());
    box.SetFitToWidth(true);
    EXPECT_FALSE(box.FitToWindow());
    EXPECT_TRUE(box.FitToWidth());
}

TEST_F(WidgetTest, FitToWidthFillsTheClientWidth)
{
    box->SetPageWidthMM(100); // 378 pixels at 96 dpi
    box->SetPageHeightMM(60);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Adds what the frame and the scroll bar take, so that the viewport itself is 756 wide, twice
    // the 378 pixels of the page. The bar is forced on because its coming and going would change
    // that width.
    box->resize(756 + (box->width() - box->viewport()->width()), 400);
    QCoreApplication::processEvents();
    ASSERT_EQ(box->viewport()->width(), 756);
    int scaled = 0;
    box->AfterScale = [&](TDesignBox*) { ++scaled; };
    box->SetFitToWidth(true);
    EXPECT_EQ(box->ScalePercent(), 200);
    EXPECT_EQ(scaled, 1);

    // Fit to window takes the smaller of width and height.
    box->SetFitToWindow(true);
    // The 60 mm page height is 227 pixels, and a view at most 400 high allows about 176 %, so the
    // height decides.
    EXPECT_LT(box->ScalePercent(), 200);
    EXPECT_FALSE(box->FitToWidth());

    // Zoomed to one 10 mm item, the item fills the window; a scroll by the user ends the mode.
    auto* a = add(10, 10, 10, 10);
    box->ZoomToObjects({a});
    EXPECT_EQ(box->ScalePercent(), 500);
    // triggerAction acts like a user's click on the bar and emits actionTriggered, which setValue
    // does not.
    box->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FALSE(box->ZoomedToObjects());
}

TEST_F(WidgetTest, CtrlWheelZoomsOnceByTenPointsWithinLimits)
{
    struct Case {
        int startPercent;
        int delta;
        int wheels;
        int percent;
        int events;
    };
    // Three notches before the timer fires still make one step of ten points. From 15 a step down
    // would give 5 and stops at the limit of 10; at 500 a step up changes nothing and raises no
    // event.
    for (const Case& c : {Case{100, 120, 3, 110, 1}, Case{500, 120, 1, 500, 0}, Case{15, -120, 1, 10, 1},
                         Case{100, -120, 1, 90, 1}}) {
        box->SetScale(c.startPercent / 100.0);
        int scaled = 0;
        box->AfterScale = [&](TDesignBox*) { ++scaled; };
        for (int i = 0; i < c.wheels; ++i)
            wheel(surface(), c.delta, Qt::ControlModifier);
        EXPECT_TRUE(box->SmoothZoomer().isActive());
        // Called directly in place of the timer, so the test need not wait.
        box->DoSmoothZoom();
        EXPECT_FALSE(box->SmoothZoomer().isActive());
        EXPECT_EQ(box->ScalePercent(), c.percent) << c.startPercent << " " << c.delta;
        EXPECT_EQ(scaled, c.events) << c.startPercent << " " << c.delta;
        // The handler refers to the local counter, and the SetScale of the next round would call
        // it after that is gone.
        box->AfterScale = nullptr;
    }
}

TEST_F(WidgetTest, WheelScrollsSmoothlyTowardsItsTarget)
{
    // The whole page in view: nothing to scroll, no timer.
    wheel(surface(), -120, {});
    EXPECT_FALSE(box->SmoothTimer().isActive());

    box->SetPageHeightMM(600);
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
    wheel(surface(), -120, {});
    wheel(surface(), -120, {});
    // Two notches add up to one target, 60 pixels each, though the bar has not moved yet.
    EXPECT_EQ(box->ScrollTarget().y, 120);
    EXPECT_TRUE(box->SmoothTimer().isActive());
    std::vector<int> positions;
    // The ticks are run by hand; the bound of 40 keeps a scroll that never arrives from hanging
    // the test.
    while (box->SmoothTimer().isActive() && positions.size() < 40) {
        box->DoSmoothScroll();
        positions.push_back(box->verticalScrollBar()->value());
    }
    EXPECT_FALSE(box->SmoothTimer().isActive());
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions[0], 36) << "30 % of the way in the first tick";
    EXPECT_EQ(positions.back(), 120);
    // Upwards past the top stops at 0.
    for (int i = 0; i < 5; ++i)
        wheel(surface(), 120, {});
    EXPECT_EQ(box->ScrollTarget().y, 0);
}

TEST_F(WidgetTest, ScrollIntoViewMovesOnlyForItemsOutOfView)
{
    box->SetPageWidthMM(400);
    box->SetPageHeightMM(400);
    auto* partly = add(160, 10, 20, 10); // straddles the right edge of a 640-pixel view
    auto* far = add(300, 300, 10, 10);
    // The item spans about 605 to 680 pixels, so part of it shows, and that is enough for no
    // scrolling.
    box->ScrollIntoView(partly);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    box->ScrollIntoView(far);
    const TRect r = far->RectPixels();
    // The scroll is the shortest that shows the whole item: its right and bottom edges end up on
    // those of the view.
    EXPECT_EQ(box->horizontalScrollBar()->value(), r.Right - box->viewport()->width());
    EXPECT_EQ(box->verticalScrollBar()->value(), r.Bottom - box->viewport()->height());
    const QRect view(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value(),
                     box->viewport()->width(), box->viewport()->height());
    EXPECT_TRUE(view.intersects(QRect(r.Left, r.Top, r.Width(), r.Height())));
}
