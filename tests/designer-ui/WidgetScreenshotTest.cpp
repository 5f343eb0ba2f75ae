// Screenshots of the design box widget in the states a user sees while
// working (build/bin/designer-shots/), each with a check of what it shows.
#include "tests/designer-ui/WidgetTestSupport.h"

#include "designer/ui/DesignInplaceEdit.h"

#include <QPixmap>

namespace {



} // namespace

class ScreenshotTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        box->RulerOptions().SetVisible(true);
        box->SetBorderStyle(TBorderStyle::bsSingle);
        box->GridOptions().SetVisible(true);
        box->SetPageWidthMM(120);
        box->SetPageHeightMM(80);
        box->resize(560, 400);
        QCoreApplication::processEvents();
    }
    TDesignBoxItemRectangle* shape(float l, float t, float w, float h, TColor fill)
    {
        auto* r = add(l, t, w, h);
        r->Brush().SetColor(fill);
        return r;
    }
    QImage shot(const QString& name)
    {
        QCoreApplication::processEvents();
        const QImage img = box->grab().toImage();
        EXPECT_TRUE(img.save(shotPath(name)));
        return img;
    }
    // Viewport pixel to the grabbed widget's pixel.
    QPoint inShot(QPoint viewportPos) const { return box->viewport()->mapTo(box.get(), viewportPos); }
};

TEST_F(ScreenshotTest, SelectedItemsShowTheirHandles)
{
    auto* a = shape(10, 10, 30, 20, 0x0080C0F0);
    auto* b = shape(55, 15, 25, 25, 0x00A0E0A0);
    shape(20, 45, 40, 15, 0x00D0D0F0);
    box->Items().SelectItems({a, b}, true);
    const QImage img = shot(QStringLiteral("canvas-handles.png"));
    // A solid grab handle at the bottom-right corner of each selected item.
    for (const TDesignBoxBaseItem* i : {static_cast<TDesignBoxBaseItem*>(a), static_cast<TDesignBoxBaseItem*>(b)}) {
        const TRect r = i->RectPixels();
        const TPoint off = box->PageOffset();
        const QPoint corner = inShot(QPoint(r.Right + off.x, r.Bottom + off.y));
        // The selection colour is the system's hot-tracking colour, a strong one.
        EXPECT_EQ(img.pixelColor(corner), QGuiApplication::palette().color(QPalette::Link));
        EXPECT_NE(img.pixelColor(corner), QGuiApplication::palette().color(QPalette::Window));
    }
}

TEST_F(ScreenshotTest, RubberBandWhileDragging)
{
    shape(10, 10, 30, 20, 0x0080C0F0);
    shape(55, 15, 25, 25, 0x00A0E0A0);
    const QPoint from = at(5, 5), to = at(60, 35);
    press(from);
    moveTo(to);
    ASSERT_TRUE(box->Dragging());
    const QImage img = shot(QStringLiteral("canvas-rubber-band.png"));
    // The dotted frame runs along the band's top edge.
    int dark = 0;
    for (int x = from.x() + 2; x < to.x() - 2; ++x)
        dark += img.pixelColor(inShot(QPoint(x, from.y()))).lightness() < 60 ? 1 : 0;
    EXPECT_GT(dark, (to.x() - from.x()) / 4);
    release(to);
    EXPECT_EQ(box->SelCount(), 2);
}

TEST_F(ScreenshotTest, GuidesAndAlignmentGuidesMidDrag)
{
    box->Guides().AddGuide(TDesignOrientation::doHorz, 60, TPenStyle::psSolid, 0x00FF8000, 1);
    shape(10, 10, 30, 20, 0x0080C0F0);
    auto* moving = shape(60, 40, 30, 15, 0x00A0E0A0);
    const QPoint start = centreOf(moving);
    press(start);
    // Left edge to 10 mm, level with the other item's left edge.
    moveTo(start - QPoint(box->ScaleFactor() * DesignMMToPixelsF(50) + 0.5, 0));
    ASSERT_FALSE(box->AlignGuides().empty());
    const QImage img = shot(QStringLiteral("canvas-guides.png"));
    const TPoint off = box->PageOffset();
    const int x = int(DesignMuToPixels(10000) * box->ScaleFactor()) + off.x;
    // The dashed alignment line runs down the page at the shared left edge.
    int coloured = 0;
    for (int y = off.y + 2; y < off.y + box->PageHeightPx() - 2; ++y)
        coloured += img.pixelColor(inShot(QPoint(x, y))) == plat::ToQColor(box->AlignmentGuideOptions().Colour) ? 1 : 0;
    EXPECT_GT(coloured, 20);
    release(start);
}

TEST_F(ScreenshotTest, EditorWithItsHint)
{
    auto* t = add<TDesignBoxItemText>(15, 20, 50, 12);
    t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    t->SetText(QStringLiteral("Patch panel"));
    shape(75, 20, 25, 25, 0x00A0E0A0);
    box->Items().SelectItems({t}, true);
    box->EditItem(t);
    QTest::keyClicks(box->Editor(), QStringLiteral(" A-01 to A-24"));
    ASSERT_FALSE(box->EditorHint().isEmpty());
    const QImage img = shot(QStringLiteral("canvas-editor.png"));
    const QRect hint = box->EditorHint();
    int inked = 0;
    for (int y = hint.top(); y <= hint.bottom(); ++y)
        for (int x = hint.left(); x <= hint.right(); ++x)
            inked += img.pixelColor(inShot(QPoint(x, y))).lightness() < 128 ? 1 : 0;
    EXPECT_GT(inked, 20) << "the hint is written under the editor";
    EXPECT_EQ(t->GetText(), QStringLiteral("Patch panel A-01 to A-24"));
}
