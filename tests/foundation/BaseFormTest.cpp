/*
 * Checks window placement, panel layout and button images using real but mostly unshown widgets.
 * Layout tests give panels a size, alignment, tab order and tag first, then call one layout
 * routine and compare the resulting positions with sums worked out by hand. Tab order decides the
 * stacking sequence and a tag of 1 marks a panel whose children are stacked, so both must be set
 * before the routine runs. The image tests cover scaling by screen density and a scoped change of
 * a button's look.
 */
#include "foundation/ui/BaseForm.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/Utils.h"

#include <gtest/gtest.h>

using plat::Panel;

TEST(BaseForm, PlacementOnShow)
{
    const QSize screen(1000, 700);
    // On the first show the size is not limited, so a window larger than the screen gets a
    // negative origin: (1000 - 1200) / 2 = -100 and (700 - 800) / 2 = -50.
    EXPECT_EQ(TBaseForm::PlaceOnShow(QRect(0, 0, 1200, 800), screen, true), QRect(-100, -50, 1200, 800));
    // Moved off screen later: limited, placed from the size before the limit.
    EXPECT_EQ(TBaseForm::PlaceOnShow(QRect(2000, -50, 1200, 800), screen, false), QRect(-100, -50, 1000, 700));
    EXPECT_EQ(TBaseForm::PlaceOnShow(QRect(-97, 10, 100, 100), screen, false), QRect(-97, 10, 100, 100)); // +w = 3
    // One pixel further left leaves 2 pixels on screen, which counts as lost, so the window is
    // centred: (1000 - 100) / 2 = 450 and (700 - 100) / 2 = 300.
    EXPECT_EQ(TBaseForm::PlaceOnShow(QRect(-98, 10, 100, 100), screen, false), QRect(450, 300, 100, 100));
}

TEST(BaseForm, FirstShowCentresOnceAndSetsFont)
{
    TBaseForm f;
    f.resize(300, 200);
    f.show();
    const QRect screen = plat::ScreenRect();
    EXPECT_EQ(f.pos(), QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
    EXPECT_FALSE(f.FirstTime);
    EXPECT_EQ(f.font().pointSize(), 9);
    f.hide();
    // A position chosen after the first show must survive hiding and showing again; centring each
    // time would undo the move.
    f.move(10, 10);
    f.show();
    EXPECT_EQ(f.pos(), QPoint(10, 10));
}

TEST(BaseForm, ActionButtonsSpacedEvenly)
{
    TBaseForm f;
    auto* pnl = new Panel(&f);
    pnl->resize(420, 50);
    auto* a = new plat::Button("&A", pnl);
    a->setGeometry(200, 8, 80, 30);
    auto* b = new plat::Button("&B", pnl);
    b->setGeometry(10, 6, 100, 32);
    auto* hidden = new plat::Button("&C", pnl);
    hidden->hide();
    auto* blank = new plat::Button("", pnl);
    blank->setGeometry(0, 0, 10, 10);
    // The hidden button and the one without a caption take no part. The other two get the larger
    // width and height, 100 by 32, and the gap is (420 - 2 * 100) / 3 = 73, so the second starts
    // at 73 + 100 + 73 = 246.
    f.SpaceActionButtonsInPanel(pnl);
    EXPECT_EQ(b->geometry(), QRect(73, 6, 100, 32)); // leftmost first
    EXPECT_EQ(a->geometry(), QRect(246, 6, 100, 32));
    EXPECT_EQ(pnl->height(), 32 + 10);
    EXPECT_EQ(blank->geometry(), QRect(0, 0, 10, 10));

    auto* empty = new Panel(&f);
    empty->resize(100, 80);
    f.SpaceActionButtonsInPanel(empty);
    // With no buttons to place, the panel's earlier height of 80 is given up for a small scaled
    // one.
    EXPECT_EQ(empty->height(), ScaleForDpi(10) - 1);
}

TEST(BaseForm, StackingSizesWindowFromPanels)
{
    TBaseForm f;
    f.resize(300, 500);
    auto* top = new Panel(&f);
    top->resize(300, 40);
    plat::SetTabOrder(top, 0);
    plat::SetAlign(top, plat::alTop);
    auto* stack = new Panel(&f);
    plat::SetTag(stack, 1);
    plat::SetTabOrder(stack, 1);
    plat::SetAlign(stack, plat::alTop);
    auto* a = new Panel(stack);
    a->resize(300, 30);
    plat::SetTabOrder(a, 0);
    auto* b = new Panel(stack);
    b->resize(300, 20);
    plat::SetTabOrder(b, 1);
    auto* emptied = new Panel(&f);
    plat::SetTag(emptied, 1);
    plat::SetTabOrder(emptied, 2);
    plat::SetAlign(emptied, plat::alTop);
    emptied->resize(300, 70);
    auto* gone = new Panel(emptied);
    gone->hide();
    f.SetFormHeightFromPanels();
    EXPECT_EQ(stack->y(), 40);
    EXPECT_EQ(b->y(), 30);
    // One more than its children's 30 + 20, although the window height below counts this panel as
    // 50.
    EXPECT_EQ(stack->height(), 51);
    // Its one child is hidden, so the panel collapses from 70 to nothing.
    EXPECT_EQ(emptied->height(), 0);
    // 40 + 50 + (emptied: its height 0 + 1)
    EXPECT_EQ(f.height(), 40 + 50 + 1);

    // Bottom-aligned stacking panels keep their height.
    TBaseForm g;
    auto* bottom = new Panel(&g);
    plat::SetTag(bottom, 1);
    plat::SetAlign(bottom, plat::alBottom);
    bottom->resize(100, 60);
    auto* inner = new Panel(bottom);
    inner->resize(100, 20);
    g.SetFormHeightFromPanels();
    EXPECT_EQ(bottom->height(), 60);
    // The window is sized from the bottom panel's content, 20, not from the 60 that the panel
    // keeps.
    EXPECT_EQ(g.height(), 20);
}

TEST(BaseForm, LabelledRows)
{
    TBaseForm f;
    auto* base = new Panel(&f);
    auto* edit = new Panel(base);
    edit->resize(100, 24);
    plat::SetTabOrder(edit, 0);
    auto* lbl = new plat::Label("Name", base);
    lbl->resize(40, 16);
    // This link ties the label to its control; the layout uses it to put the two on one row.
    lbl->SetFocusControl(edit);
    auto* tall = new Panel(base);
    tall->resize(100, 10);
    plat::SetTabOrder(tall, 1);
    auto* lbl2 = new plat::Label("Big", base);
    lbl2->resize(40, 20);
    lbl2->SetFocusControl(tall);
    // A row is as tall as the taller of label and control, plus the gap of 4. The second row
    // therefore starts at 4 + 24 + 4 = 32.
    EXPECT_EQ(f.FixPanelLayout(base, 4), (24 + 4) + (20 + 4));
    EXPECT_EQ(edit->y(), 4);
    EXPECT_EQ(lbl->y(), 4 + 4); // (24 - 16 + 1) div 2
    EXPECT_EQ(lbl2->y(), 32);
    EXPECT_EQ(tall->y(), 32 + 4); // label taller by 10: (10 - 20 + 1) halved is -4
}

TEST(ButtonImages, ListsAndHighDpiRedraw)
{
    TdmButtonImages& dm = dmButtonImages();
    EXPECT_EQ(dm.ilButtons.Count(), 270);
    EXPECT_EQ(dm.ilDButtons.Count(), 134);
    EXPECT_EQ(dm.ilButtons.Width(), 24); // 96 dpi: untouched
    EXPECT_FALSE(dm.ButtonIcon(34, 169).isNull());

    // A 24 pixel image at 144 dpi needs 24 * 144 / 96 = 36 pixels, and at 168 dpi 42. The two
    // cases reach their size differently, which the corner pixel below reveals.
    for (const auto& [ppi, side, stretched] : std::vector<std::tuple<int, int, bool>>{{144, 36, false}, {168, 42, true}}) {
        TImageList list;
        QImage square(24, 24, QImage::Format_ARGB32);
        square.fill(Qt::black);
        list.Add(square);
        TdmButtonImages::ResizeImageListImagesforHighDPI(list, ppi);
        EXPECT_EQ(list.Width(), side);
        const QImage img = list.Image(0);
        ASSERT_EQ(img.width(), side);
        // Centred: the corner stays transparent; stretched: covered.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)) > 0, stretched) << ppi;
        EXPECT_GT(qAlpha(img.pixel(side / 2, side / 2)), 0);
    }
}

TEST(ButtonImages, ChangerPutsButtonBack)
{
    plat::Button b("&Old");
    b.SetModalResult(plat::mrCancel);
    b.SetImageIndex(-1);
    TBtnImageChanger::SetButtonGlyph(&b, -1);
    EXPECT_EQ(b.DisabledImageIndex(), -1); // untouched for -1
    {
        // The new look lasts as long as this object: its destructor restores caption, image and
        // modal result, hence the inner block. The button must outlive it.
        TBtnImageChanger c(&b, 34, "&New", plat::mrOk);
        EXPECT_EQ(b.text(), "&New");
        EXPECT_EQ(b.ImageIndex(), 34);
        EXPECT_EQ(b.DisabledImageIndex(), 169);
        EXPECT_EQ(b.GetModalResult(), plat::mrOk);
        EXPECT_EQ(b.height(), ScaleForDpi(32));
    }
    EXPECT_EQ(b.text(), "&Old");
    EXPECT_EQ(b.ImageIndex(), -1);
    EXPECT_EQ(b.GetModalResult(), plat::mrCancel);
}
