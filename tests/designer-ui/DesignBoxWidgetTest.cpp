// The design box widget driven by QTest events: drawing, selecting, moving,
// sizing and snapping with the mouse, the keyboard, dropped files.
#include "tests/designer-ui/WidgetTestSupport.h"

#include "designer/DesignBoxLine.h"
#include "designer/ui/DesignInplaceEdit.h"

#include <QMimeData>
#include <QUrl>

namespace {

// Turns a drag distance in screen pixels into thousandths of a millimetre on the page. No zoom
// enters into it, so it holds for drags at 100 %. At 96 dpi a pixel is 25.4 / 96 mm, so 4 px give
// 1058.
int32_t pxToMu(int32_t px)
{
    return DesignPixelsToMu(px);
}

} // namespace

// A click has no extent, so the item gets a default size: 10 mm from the corner, or 10 mm to
// either side of the press, hence 20 mm, with DrawFromCentre.
TEST_F(WidgetTest, ClickInDrawModeMakesTenMillimetreItem)
{
    struct Case {
        bool fromCentre;
        int32_t sizeMu;
    };
    for (const Case& c : {Case{false, 10000}, Case{true, 20000}}) {
        box->Items().ClearItems();
        box->MouseInteraction().DrawFromCentre = c.fromCentre;
        box->SetMode(TDesignBoxMode::dbmDraw);
        int drawn = 0;
        box->AfterDrawItem = [&](TDesignBox*, TDesignBoxBaseItem*) { ++drawn; };
        const QPoint p = at(30, 20);
        click(p);
        ASSERT_EQ(box->Items().Count(), 1) << c.fromCentre;
        EXPECT_EQ(drawn, 1);
        const TDesignBoxBaseItem* item = box->Items().Items(0);
        EXPECT_EQ(item->ClassName(), QStringLiteral("TDesignBoxItemRectangle"));
        EXPECT_EQ(item->WidthMu(), c.sizeMu);
        EXPECT_EQ(item->HeightMu(), c.sizeMu);
        // The press is the corner, or the centre with DrawFromCentre.
        const int32_t pressMu = DesignMMToMu(DesignPixelsToMM(96, float(p.x())));
        // Worked out from p.x() rather than from 30 mm because p holds whole pixels: pixel 113,
        // say, lies at 29898. From the centre, half of the 20000 width lies left of the press.
        const int32_t expected = c.fromCentre ? pressMu - 10000 : pressMu;
        EXPECT_EQ(item->muPos().x, expected);
    }
}

TEST_F(WidgetTest, DragInDrawModeMakesItemOfTheDraggedSizeAndLinesFollowTheDrag)
{
    box->SetMode(TDesignBoxMode::dbmDraw);
    drag(at(10, 10), at(40, 30));
    ASSERT_EQ(box->Items().Count(), 1);
    EXPECT_NEAR(box->Items().Items(0)->WidthMM(), 30, 0.3);
    EXPECT_NEAR(box->Items().Items(0)->HeightMM(), 20, 0.3);

    box->SetDrawClass(QStringLiteral("TDesignBoxItemLine"));
    // The drag runs 10 mm left and 20 mm down, so the line lies on the top-right to bottom-left
    // diagonal and must also remember that it was drawn leftwards.
    drag(at(60, 40), at(50, 60));
    ASSERT_EQ(box->Items().Count(), 2);
    auto* line = dynamic_cast<TDesignBoxItemLine*>(box->Items().Items(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Orientation(), TDesignLineOrientation::ldTopRightBottomLeft);
    EXPECT_EQ(line->HDrawDirection(), TDesignDirection::adLeft);

    // Less than a millimetre across makes no rectangle.
    box->SetDrawClass(QStringLiteral("TDesignBoxItemRectangle"));
    drag(at(70, 10), at(70.5, 30));
    EXPECT_EQ(box->Items().Count(), 2);
}

// A refusal parks the box in dbmCancelOperation, which absorbs the rest of the gesture. The
// release puts dbmDraw back, so the next press can draw without the mode being set again.
TEST_F(WidgetTest, RefusedDrawPressIsSwallowedUntilTheRelease)
{
    box->SetMode(TDesignBoxMode::dbmDraw);
    int refused = 0;
    box->BeforeDraw = [](TDesignBox*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t, bool& allow) {
        allow = false;
    };
    box->OnCannotDraw = [&](TDesignBox*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) { ++refused; };
    press(at(20, 20));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmCancelOperation);
    moveTo(at(40, 40));
    EXPECT_FALSE(box->Dragging());
    release(at(40, 40));
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmDraw);
    EXPECT_EQ(box->Items().Count(), 0);
}

TEST_F(WidgetTest, RubberBandSelectsOnlyWhenLargerThanFourPixels)
{
    auto* a = add(20, 20, 10, 10);
    auto* b = add(50, 20, 10, 10);
    struct Case {
        int w, h;
        bool selects;
    };
    for (const Case& c : {Case{5, 5, true}, Case{4, 10, false}, Case{10, 4, false}}) {
        // Selected anew each round so that the clearing by the press can be seen. a needs no
        // reset: the first round leaves it selected and the next press has to clear it.
        b->SetSelected(true);
        // From just left of a, over its left edge.
        const QPoint from = centreOf(a) - QPoint(a->RectPixels().Width() / 2 + 2, 0);
        // The start is two pixels left of a, so a band four wide still reaches into it. It is
        // refused for its size, not for missing the item.
        drag(from, from + QPoint(c.w, c.h));
        EXPECT_EQ(a->Selected(), c.selects) << c.w << "x" << c.h;
        EXPECT_FALSE(b->Selected()) << "the press on the empty page cleared the selection";
    }
}

TEST_F(WidgetTest, ShiftClickTogglesAndPlainClickKeepsTheSelection)
{
    auto* a = add(10, 10, 10, 10);
    auto* b = add(30, 10, 10, 10);
    click(centreOf(a));
    click(centreOf(b), Qt::ShiftModifier);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    click(centreOf(a)); // may be the start of a move: both stay
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    click(centreOf(a), Qt::ShiftModifier);
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    click(centreOf(a), Qt::ControlModifier);
    EXPECT_TRUE(a->Selected());
}

// With the left button this movement would drag the item; with the right one, selecting at the
// press is all that may happen.
TEST_F(WidgetTest, RightPressSelectsButNeverDrags)
{
    auto* a = add(10, 10, 10, 10);
    const TPoint before = a->muPos();
    int moves = 0;
    box->AfterMoveItems = [&](TDesignBox*, const TDesignBoxItemArray&) { ++moves; };
    press(centreOf(a), {}, Qt::RightButton);
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(box->Dragging());
    EXPECT_FALSE(box->Sizing());
    moveTo(centreOf(a) + QPoint(40, 25));
    release(centreOf(a) + QPoint(40, 25), {}, Qt::RightButton);
    EXPECT_EQ(a->muPos(), before);
    EXPECT_EQ(moves, 0);
}

// Covers a drag as short as three pixels and a selection whose first item is fixed. Judging by the
// first item alone whether anything moved would lose the report in the second case, which still
// lists both items.
TEST_F(WidgetTest, EveryCommittedOffsetRaisesAfterMoveItems)
{
    struct Case {
        const char* name;
        bool firstCanMove;
        int dx;
    };
    for (const Case& c : {Case{"3-pixel drag", true, 3}, Case{"first selected item fixed", false, 30}}) {
        box->Items().ClearItems();
        auto* first = add(10, 10, 10, 10);
        auto* second = add(30, 10, 10, 10);
        if (!c.firstCanMove) {
            TItemOptions o = first->Options();
            o.Exclude(TItemOption::canMove);
            first->SetOptions(o);
        }
        box->Items().SelectItems({first, second}, true);
        int moves = 0;
        TDesignBoxItemArray reported;
        box->AfterMoveItems = [&](TDesignBox*, const TDesignBoxItemArray& items) {
            ++moves;
            reported = items;
        };
        const TPoint firstBefore = first->muPos(), secondBefore = second->muPos();
        drag(centreOf(second), centreOf(second) + QPoint(c.dx, 0));
        EXPECT_EQ(moves, 1) << c.name;
        EXPECT_EQ(reported.size(), 2u) << c.name;
        EXPECT_EQ(second->muPos().x, secondBefore.x + pxToMu(c.dx)) << c.name;
        // The release has to fold the offset into muPos and reset it, or the same distance would
        // stay pending on top of the new position.
        EXPECT_EQ(second->DrawOffset(), TPoint{}) << c.name << ": nothing left pending";
        EXPECT_EQ(first->muPos().x, firstBefore.x + (c.firstCanMove ? pxToMu(c.dx) : 0)) << c.name;
    }
    // A click moves nothing and reports nothing.
    int moves = 0;
    // The handler set in the loop refers to locals of the loop body that are gone by now, so it
    // must be replaced before the next move can be reported.
    box->AfterMoveItems = [&](TDesignBox*, const TDesignBoxItemArray&) { ++moves; };
    click(centreOf(box->Items().Items(1)));
    EXPECT_EQ(moves, 0);
}

// The distance counts from the press, not from the last move: the second move adds a single pixel,
// yet it takes the total from 80 to 81 and past the limit.
TEST_F(WidgetTest, DragOfUnmovableSelectionReportsTheAttemptAfterEightyPixels)
{
    auto* a = add(10, 10, 10, 10);
    TItemOptions o = a->Options();
    o.Exclude(TItemOption::canMove);
    a->SetOptions(o);
    int attempts = 0;
    box->OnMoveAttempt = [&](TDesignBox*) { ++attempts; };
    press(centreOf(a));
    moveTo(centreOf(a) + QPoint(80, 0));
    EXPECT_EQ(attempts, 0);
    moveTo(centreOf(a) + QPoint(81, 0));
    EXPECT_EQ(attempts, 1);
    release(centreOf(a) + QPoint(81, 0));
    EXPECT_EQ(a->muPos(), (TPoint{10000, 10000}));
}

// The aspect is kept when the lock and Ctrl differ, so Ctrl frees a locked item and holds an
// unlocked one.
TEST_F(WidgetTest, SizingFromTheHandleAndCtrlFlipsTheAspectLock)
{
    struct Case {
        bool locked;
        bool ctrl;
        bool keepsAspect;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false},
                         Case{false, true, true}}) {
        box->Items().ClearItems();
        auto* r = add(10, 10, 20, 10);
        r->SetLockAspect(c.locked);
        box->Items().SelectItems({r}, true);
        box->Redraw(false); // the handles are where the last paint put them
        int sized = 0;
        box->AfterSizeItems = [&](TDesignBox*, const TDesignBoxItemArray&) { ++sized; };
        const TRect px = r->RectPixels();
        const QPoint corner(px.Right, px.Bottom);
        const Qt::KeyboardModifiers mods = c.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        press(corner);
        ASSERT_TRUE(box->Sizing());
        // Ten millimetres down: a kept aspect widens the item as well.
        const QPoint to = corner + QPoint(0, DesignMMToPixels(10));
        // Ctrl comes with the move and the release but not with the press, so the flip has to
        // follow the key while sizing.
        moveTo(to, mods);
        release(to, mods);
        EXPECT_EQ(sized, 1);
        EXPECT_NEAR(r->HeightMM(), 20, 0.3) << c.locked << c.ctrl;
        // The item starts at 20 x 10 mm. Ten more in height make 20, and the 2:1 aspect then asks
        // for a width of 40. One pixel of height becomes two of width, hence the doubled
        // tolerance.
        EXPECT_NEAR(r->WidthMM(), c.keepsAspect ? 40 : 20, 0.6) << c.locked << c.ctrl;
        EXPECT_EQ(r->muPos(), (TPoint{10000, 10000}));
    }
}

TEST_F(WidgetTest, GridSnapPutsTheDraggedCornerOnTheGrid)
{
    for (bool snap : {false, true}) {
        box->Items().ClearItems();
        box->GridOptions().SetSizeMm(5);
        box->GridOptions().SetSnapToGrid(snap);
        auto* r = add(2, 2, 10, 10);
        // Without the snap, 13 pixels are 3.44 mm and take the top from 2 to 5.44 mm, too far from
        // the line at 5 to pass the check below.
        drag(centreOf(r), centreOf(r) + QPoint(31, 13));
        const double left = r->LeftMM(), top = r->TopMM();
        if (snap) {
            // Within a pixel of a grid line.
            EXPECT_NEAR(left, 5 * std::round(left / 5), 0.27) << left;
            EXPECT_NEAR(top, 5 * std::round(top / 5), 0.27) << top;
        } else {
            EXPECT_EQ(r->muPos().x, 2000 + pxToMu(31));
            EXPECT_EQ(r->muPos().y, 2000 + pxToMu(13));
        }
    }
}

TEST_F(WidgetTest, GuidesSnapAndAlignmentGuidesShowWhileDragging)
{
    auto* fixed = add(10, 40, 20, 10);
    auto* moving = add(50, 10, 20, 10);
    box->Guides().AddGuide(TDesignOrientation::doVert, 80, TPenStyle::psSolid, clRed, 1);
    // Left edges level with the fixed item: a vertical alignment line at x = 10 mm.
    const QPoint start = centreOf(moving);
    press(start);
    moveTo(start - QPoint(int(std::lround(DesignMMToPixelsF(40))), 0));
    bool lineAtLeft = false;
    // Has to be read before the release, which empties the list. A vertical line is held as its x
    // with a y of 0; the 300 leaves room for a pixel of rounding.
    for (const TPoint& g : box->AlignGuides())
        lineAtLeft = lineAtLeft || (g.y == 0 && std::abs(g.x - 10000) <= 300);
    EXPECT_TRUE(lineAtLeft);
    release(start - QPoint(int(std::lround(DesignMMToPixelsF(40))), 0));
    EXPECT_TRUE(box->AlignGuides().empty()) << "cleared at the release";
    EXPECT_NEAR(moving->LeftMM(), 10, 0.3);
    (void)fixed;

    // Within 2.5 mm of the guide the right edge lands on it.
    const QPoint again = centreOf(moving);
    // The item now spans 10 to 30 mm across. The drag takes its right edge to about 78.5, which
    // would miss the tolerance around 80 if the guide did not pull it.
    drag(again, again + QPoint(int(std::lround(DesignMMToPixelsF(48.5))), 0));
    EXPECT_NEAR(moving->RightMM(), 80, 0.3);
}

// The numbers match a Ctrl step of four screen pixels (1 mm is 3.78 at 96 dpi) and a Shift step of
// one, divided by the zoom. Four pixels are 1058 at 100 %, and two page pixels, 529, at 200 %. At
// 500 % a Shift step is 0.2 of a page pixel, which rounds to no move.
TEST_F(WidgetTest, CtrlArrowNudgesByOneMillimetreAtTheZoom)
{
    struct Case {
        int percent;
        Qt::KeyboardModifiers mods;
        int32_t movedMu;
    };
    for (const Case& c : {Case{100, Qt::ControlModifier, 1058}, Case{200, Qt::ControlModifier, 529},
                         Case{100, Qt::ShiftModifier, 265}, Case{500, Qt::ShiftModifier, 0}}) {
        box->Items().ClearItems();
        box->SetScale(c.percent / 100.0);
        auto* a = add(10, 10, 10, 10);
        box->Items().SelectItems({a}, true);
        int moves = 0;
        box->AfterMoveItems = [&](TDesignBox*, const TDesignBoxItemArray&) { ++moves; };
        QTest::keyClick(box.get(), Qt::Key_Right, c.mods);
        EXPECT_EQ(a->muPos().x - 10000, c.movedMu) << c.percent;
        EXPECT_EQ(moves, c.movedMu != 0 ? 1 : 0) << c.percent << ": only a real move is reported";
        QTest::keyClick(box.get(), Qt::Key_Down, c.mods);
        EXPECT_EQ(a->muPos().y - 10000, c.movedMu) << c.percent;
    }
}

TEST_F(WidgetTest, TabWalksTheItemsAndWrapsAndStaysInTheBox)
{
    auto* a = add(10, 10, 5, 5);
    // Placed between a and b so that a forward step from a has to skip it.
    auto* hidden = add(20, 10, 5, 5);
    auto* b = add(30, 10, 5, 5);
    auto* c = add(40, 10, 5, 5);
    hidden->SetVisible(false);
    std::vector<TDesignBoxBaseItem*> announced;
    box->OnSelectItem = [&](TDesignBox*, TDesignBoxBaseItem* i) { announced.push_back(i); };
    box->Items().SelectItems({a}, true);
    QTest::keyClick(box.get(), Qt::Key_Tab);
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
    // By default Qt uses Tab to pass the focus to the next widget, so the box has to take the key
    // for itself.
    EXPECT_TRUE(box->hasFocus());
    box->Items().SelectItems({a}, true);
    QTest::keyClick(box.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(c->Selected()) << "Shift-Tab from the first wraps to the last";
    // SelectItems called from code announces nothing: the list holds just the two selections made
    // with the keys.
    EXPECT_EQ(announced, (std::vector<TDesignBoxBaseItem*>{b, c}));
    // With two selected, Tab does nothing.
    box->Items().SelectItems({a, b}, true);
    QTest::keyClick(box.get(), Qt::Key_Tab);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(c->Selected());
}

TEST_F(WidgetTest, DroppedFilesArriveWithThePagePosition)
{
    QStringList single, all;
    QPoint where;
    // Called once for each file, so the paths are appended. OnDropFiles gets them as one list, and
    // the two must agree in content and order.
    box->OnDropFile = [&](TDesignBox*, int32_t x, int32_t y, const QString& f) {
        single << f;
        where = {x, y};
    };
    box->OnDropFiles = [&](TDesignBox*, int32_t, int32_t, const QStringList& f) { all = f; };
    // Paths of any length: the old 260-character limit is gone.
    const QString longPath = QStringLiteral("/tmp/") + QString(300, QLatin1Char('a')) + QStringLiteral(".png");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(longPath), QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg"))});
    // The events are built by hand and sent straight to the surface, so no platform drag has to
    // run. In a real drag, Qt delivers the drop after an accepted enter.
    QDragEnterEvent enter(at(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at(20, 10)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface(), &drop);
    EXPECT_EQ(single, (QStringList{longPath, QStringLiteral("/tmp/b.jpg")}));
    EXPECT_EQ(all, single);
    EXPECT_EQ(where, at(20, 10)) << "no rulers, no scrolling: viewport and page pixels agree";

    box->SetAllowFileDragDrop(false);
    single.clear();
    QDropEvent refused(QPointF(at(20, 10)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface(), &refused);
    EXPECT_TRUE(single.isEmpty());
}

TEST_F(WidgetTest, EditsWithTheMouseAndKeysSurviveSaveAndReload)
{
    auto* a = add(10, 10, 20, 10);
    auto* t = add<TDesignBoxItemText>(10, 40, 40, 10);
    t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    drag(centreOf(a), centreOf(a) + QPoint(40, 20));
    // The drag left a selected, which is why the arrow key moves it and not t.
    QTest::keyClick(box.get(), Qt::Key_Right, Qt::ControlModifier);
    box->Items().SelectItems({t}, true);
    box->EditItem(t);
    QTest::keyClicks(box->Editor(), QStringLiteral("Rack 4"));
    QTest::keyClick(box->Editor(), Qt::Key_Return);
    const TPoint moved = a->muPos();
    // 40 px are 10583 and the nudge adds 1058, so x ends at 21641. The 20 px down are 5292, so y
    // ends at 15292.
    EXPECT_EQ(moved, (TPoint{10000 + pxToMu(40) + 1058, 10000 + pxToMu(20)}));

    TDesignBox reloaded;
    reloaded.LoadFromJson(box->asJson());
    ASSERT_EQ(reloaded.Items().Count(), 2);
    EXPECT_EQ(reloaded.Items().Items(0)->muPos(), moved);
    // Items have to come back in the order they were added and with their own class, so index 1 is
    // the text again.
    auto* text = dynamic_cast<TDesignBoxItemText*>(reloaded.Items().Items(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), QStringLiteral("Rack 4"));
}
