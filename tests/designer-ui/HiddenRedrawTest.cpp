// A design box that is not visible draws nothing at its redraws: its items
// are painted when it is next painted (shown, or grabbed while hidden), and
// what it then shows is what an immediate redraw of every item shows.
#include "tests/designer-ui/WidgetTestSupport.h"

namespace {

class HiddenRedrawTest : public WidgetTest {
protected:
    void TearDown() override
    {
        TDesignBoxWidget::SetDeferHiddenRedraws(true);
        WidgetTest::TearDown();
    }
    // Items over a page wider than the view, some out of view.
    void fill()
    {
        box->BeginUpdate();
        box->SetPageWidthMM(400);
        box->SetPageHeightMM(60);
        for (int i = 0; i < 30; ++i) {
            add(3.f + float(i) * 13.f, 5.f, 11.f, 20.f);
            auto* t = add<TDesignBoxItemText>(4.f + float(i) * 13.f, 30.f, 10.f, 6.f);
            t->SetText(QString::number(i + 1));
        }
        box->EndUpdateNoRedraw();
    }
    // Moves every item: a change the next paint must show.
    void change()
    {
        box->BeginUpdate();
        for (int i = 0; i < box->Items().Count(); ++i) {
            TDesignBoxBaseItem* item = box->Items().Items(i);
            item->SetTopMM(item->TopMM() + 2.0);
        }
        box->Endupdate(true);
    }
};

TEST_F(HiddenRedrawTest, AHiddenBoxDrawsWhenPaintedAndShowsWhatAnImmediateRedrawShows)
{
    fill();
    box->Redraw(true);
    box->hide();
    QCoreApplication::processEvents();

    // Off: every redraw of the hidden box draws at once.
    TDesignBoxWidget::SetDeferHiddenRedraws(false);
    int32_t before = box->SurfaceRenders();
    change();
    EXPECT_EQ(box->SurfaceRenders(), before + 1);
    const QImage immediate = box->grab().toImage();

    // On: redraws of the hidden box draw nothing until it is painted.
    TDesignBoxWidget::SetDeferHiddenRedraws(true);
    change();
    change();
    before = box->SurfaceRenders();
    box->Redraw(false);
    EXPECT_EQ(box->SurfaceRenders(), before);
    // Back where the plain path drew it: the same picture.
    box->BeginUpdate();
    for (int i = 0; i < box->Items().Count(); ++i) {
        TDesignBoxBaseItem* item = box->Items().Items(i);
        item->SetTopMM(item->TopMM() - 4.0);
    }
    box->Endupdate(true);
    EXPECT_EQ(box->SurfaceRenders(), before);
    const QImage deferred = box->grab().toImage();
    EXPECT_EQ(box->SurfaceRenders(), before + 1);
    EXPECT_EQ(deferred, immediate);

    // Shown again after a change: the first paint draws it, once.
    change();
    before = box->SurfaceRenders();
    box->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->SurfaceRenders(), before + 1);
    box->viewport()->repaint();
    EXPECT_EQ(box->SurfaceRenders(), before + 1);
}

} // namespace
