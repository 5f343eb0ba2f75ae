// The picture gallery and the page thumbnails: the flowing layout, the
// visible range and the render queue as arithmetic; the gallery's keys,
// wheel and clicks; the thumbnails window rendering pages lazily on a
// sample job; the go-to-page dialog confirming a double-clicked page.
#include "designer/ui/DesignBoxWidget.h"
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "editing/EditingShell.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "tests/support/ModalSupport.h"
#include "tests/workshop-ui/WorkshopHostFixture.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/FlowImageGallery.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmGotoPage.h"
#include "workshop/frmWorkshop.h"
#include "workshop/frmWorkshopThumbnails.h"
#include "workshop/model/WorkshopGallery.h"
#include "workshop/model/WorkshopSettings.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

using namespace workshop;

namespace {

QString galleryShotDir()
{
    const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
    QDir().mkpath(dir);
    return dir;
}

TFlowLayoutParams cells144()
{
    TFlowLayoutParams p; // 128 + 2 x 8 = 144 wide
    p.CaptionHeight = 16;
    return p;
}

TEST(FlowGalleryLayout, RowsFillGreedilyAndCentre)
{
    const TFlowLayout l = FlowLayoutCells(cells144(), 10, 500);
    ASSERT_EQ(l.Cells.size(), 10u);
    // 3 x 144 + 2 x 12 = 456 fits 500, four do not.
    for (int i : {0, 3, 6})
        EXPECT_EQ(l.Cells[size_t(i)].left(), 22) << i;
    EXPECT_EQ(l.Cells[1].left(), 22 + 156);
    EXPECT_EQ(l.Cells[9].left(), 178);
    EXPECT_EQ(l.Cells[3].top(), l.CellHeight + 12);
    EXPECT_EQ(l.ContentHeight, 4 * l.CellHeight + 3 * 12);
    EXPECT_EQ(l.ContentWidth, 456);
    // Narrower than a cell: one per row at x = 0, content as wide as a cell.
    const TFlowLayout narrow = FlowLayoutCells(cells144(), 3, 100);
    for (const QRect& r : narrow.Cells)
        EXPECT_EQ(r.left(), 0);
    EXPECT_EQ(narrow.ContentWidth, 144);
    EXPECT_EQ(FlowLayoutCells(cells144(), 0, 500).ContentHeight, 0);
}

TEST(FlowGalleryLayout, VisibleRangeAndPictureFit)
{
    const TFlowLayout l = FlowLayoutCells(cells144(), 10, 500);
    int first = -1, last = -1;
    // A view over the second and third rows.
    EXPECT_TRUE(FlowVisibleRange(l.Cells, QRect(0, l.CellHeight + 20, 500, l.CellHeight + 10), first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 8);
    EXPECT_FALSE(FlowVisibleRange(l.Cells, QRect(0, 5000, 500, 100), first, last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    // Never enlarged; centred; halves to even; no size fills the box.
    EXPECT_EQ(FitPictureRect(QRect(10, 10, 128, 96), QSize(40, 20)), QRect(54, 48, 40, 20));
    EXPECT_EQ(FitPictureRect(QRect(0, 0, 100, 100), QSize(400, 200)), QRect(0, 25, 100, 50));
    EXPECT_EQ(FitPictureRect(QRect(0, 0, 100, 100), QSize(0, 5)), QRect(0, 0, 100, 100));
    EXPECT_EQ(FitPageSize(794, 1123, 150), QSize(106, 150));
}

TEST(ThumbnailQueue, MiddleFirstWithoutCachedPages)
{
    // Pages 40..45 in view, three either side: 37..48, middle 42.
    const std::vector<int32_t> q = ThumbnailQueue(37, 48, 100, nullptr);
    ASSERT_EQ(q.size(), 12u);
    EXPECT_EQ(q[0], 42);
    EXPECT_EQ((std::set<int32_t>{q[1], q[2]}), (std::set<int32_t>{41, 43}));
    EXPECT_EQ((std::set<int32_t>(q.begin(), q.end())).size(), 12u);
    EXPECT_EQ(*std::min_element(q.begin(), q.end()), 37);
    EXPECT_EQ(*std::max_element(q.begin(), q.end()), 48);
    // The end of a 5-page job: clamped to 0..4, minus the cached pages.
    const std::vector<int32_t> end = ThumbnailQueue(0, 7, 5, [](int32_t p) { return p == 3 || p == 4; });
    EXPECT_EQ((std::set<int32_t>(end.begin(), end.end())), (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(ThumbnailQueue(-3, 3, 0, nullptr).empty());
    EXPECT_EQ(ThumbnailCaption(4, 0, 0), QStringLiteral("Page 5 (build 1)"));
    EXPECT_EQ(ThumbnailCaption(0, 0, 2), QStringLiteral("Page 1 (builds 1-3)"));
}

// A gallery of ten 144-pixel cells in a 500-pixel client.
class FlowGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.resize(500, 200);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        for (int i = 0; i < 10; ++i)
            g.AddItem(QStringLiteral("Item %1").arg(i));
        g.OnItemDblClick = [this](TFlowImageGallery*, int index, const TFlowImageItem&, Qt::KeyboardModifiers, int,
                                  int) { dbl = index; };
        QApplication::processEvents();
    }
    TFlowImageGallery g;
    int dbl = -1;
};

TEST_F(FlowGalleryTest, KeysMoveTheFocusByRowAndStopAtTheEnds)
{
    // The bar narrows the client; cells still three per row.
    EXPECT_TRUE(g.verticalScrollBar()->isVisible());
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Home);
    EXPECT_EQ(g.FocusedIndex(), 0);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&g, &left);
    EXPECT_TRUE(left.isAccepted());
    EXPECT_EQ(g.FocusedIndex(), 0);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.FocusedIndex(), 0);
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.FocusedIndex(), 4);
    // Down into the last row of one item, centred: the nearest centre wins.
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.FocusedIndex(), 9);
    EXPECT_GT(g.ScrollY(), 0);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&g, &right);
    EXPECT_TRUE(right.isAccepted());
    EXPECT_EQ(g.FocusedIndex(), 9);
    g.SetFocusedIndex(10);
    EXPECT_EQ(g.FocusedIndex(), 9);
}

TEST_F(FlowGalleryTest, WheelScrollsOneStepAndDoubleClickNamesTheItem)
{
    std::vector<std::pair<int, int>> ranges;
    g.OnViewportChanged = [&](TFlowImageGallery*, int a, int b) { ranges.emplace_back(a, b); };
    QWheelEvent wheel(QPointF(100, 100), g.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -1), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &wheel);
    // At least 24 pixels for the smallest notch.
    EXPECT_EQ(g.ScrollY(), std::max(24, (96 + 12) / 2));
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back().first, 0);
    g.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QRect cell = g.ItemScreenRect(4);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(dbl, 4);
    EXPECT_EQ(g.FocusedIndex(), 4);
    EXPECT_EQ(g.ItemAtPoint(QPoint(2, 2)), -1);
    g.grab().save(galleryShotDir() + QStringLiteral("/gallery.png"));
}

TEST(FlowGalleryCentred, HitTestsUseTheCentredOffset)
{
    TFlowImageGallery g;
    g.resize(500, 600);
    g.SetVerticalCenter(true);
    g.AddItem(QStringLiteral("only"));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const int off = g.VerticalOffset();
    EXPECT_EQ(off, (g.viewport()->height() - g.Layout().ContentHeight) / 2);
    EXPECT_EQ(g.ItemAtPoint(QPoint(250, off + 5)), 0);
    EXPECT_EQ(g.ItemAtPoint(QPoint(250, off - 5)), -1);
    // AutoHeight: no bar, no centring.
    g.SetAutoHeight(true);
    EXPECT_EQ(g.VerticalOffset(), 0);
}

class ThumbnailsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { jobtool::InitJobTool(); }
    void SetUp() override
    {
        wstest::MakeDesignerJob(job, 250);
        // As the go-to-page dialog sets them: white labels with outlines.
        settings.LabelColouring = false;
        settings.LabelColour = plat::clWhite;
    }
    void TearDown() override { SetCurrentJob(nullptr); }
    TJobSet job{nullptr};
    TWorkshopSettings settings;
};

TEST_F(ThumbnailsTest, ViewportQueuesTheNearPagesMiddleFirst)
{
    TfrmWorkshopThumbnails t;
    t.Init(&job, 100, &settings, 100);
    ASSERT_EQ(t.Gallery()->Count(), 100);
    EXPECT_EQ(t.Gallery()->Item(0).Caption, QStringLiteral("Page 1 (build 1)"));
    const int generation = t.Generation();
    t.HandleViewportChanged(40, 45);
    EXPECT_EQ(t.Generation(), generation + 1);
    ASSERT_EQ(t.Pending().size(), 12u);
    EXPECT_EQ(t.Pending().front(), 42);
    EXPECT_TRUE(t.Debounce().isActive());
    EXPECT_EQ(t.Debounce().interval(), 80);
    TfrmWorkshopThumbnails none;
    none.Init(&job, 0, &settings, 100);
    EXPECT_TRUE(none.Pending().empty());
    none.ProcessPending();
    EXPECT_EQ(none.Gallery()->Count(), 0);
}

TEST_F(ThumbnailsTest, PagesRenderOnTheTimerOnceEach)
{
    TfrmWorkshopThumbnails t;
    t.resize(520, 420);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    t.Init(&job, 3, &settings, 100);
    // The page's item box: A4 fitted into 150 pixels.
    EXPECT_EQ(t.Gallery()->ItemHeight(), 150);
    EXPECT_EQ(t.ZoomBar()->value(), t.Gallery()->ItemWidth());
    EXPECT_FALSE(t.IsCached(0));
    for (int i = 0; i < 100 && !(t.IsCached(0) && t.IsCached(1) && t.IsCached(2)); ++i)
        QTest::qWait(20);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(t.IsCached(p)) << p;
    const QImage pic = t.Gallery()->Item(0).Picture;
    ASSERT_FALSE(pic.isNull());
    // The page's labels and fields are drawn: dark pixels on the white page.
    int dark = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            dark += qGray(pic.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
    // Page 3 (index 2) holds labels 201..250: its first text is "201".
    t.internalLoadTemplate(2);
    bool found = false;
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetDataFields(t.HiddenDesignBox(), false))
        if (auto* text = dynamic_cast<TDesignBoxItemBaseText*>(i))
            found = found || t.GetFieldDataText(text) == QStringLiteral("201");
    EXPECT_TRUE(found);
    // The zoom bar makes square cells; "+" adds its page size.
    t.ZoomBar()->setValue(120);
    EXPECT_EQ(t.Gallery()->ItemWidth(), 120);
    EXPECT_EQ(t.Gallery()->ItemHeight(), 120);
    QTest::mouseClick(t.btnZoomIn, Qt::LeftButton);
    EXPECT_EQ(t.Gallery()->ItemWidth(), 122);
    t.grab().save(galleryShotDir() + QStringLiteral("/thumbnails.png"));
}

using GotoPageThumbnailsTest = wstest::HostedDesignerTest;

TEST_F(GotoPageThumbnailsTest, DoubleClickingAThumbnailGoesToItsPage)
{
    open(450);
    ASSERT_EQ(ed->PageCountShown(), 5);
    bool seen = false;
    qvtest::WhenModal<TfrmGotoPage>([&](TfrmGotoPage& d) {
        seen = true;
        TFlowImageGallery* g = d.Thumbnails->Gallery();
        EXPECT_EQ(g->Count(), 5);
        EXPECT_EQ(g->FocusedIndex(), 0);
        // The first page is centred, which leaves the view at the top.
        EXPECT_EQ(g->ScrollY(), 0);
        for (int i = 0; i < 100 && !d.Thumbnails->IsCached(2); ++i)
            QTest::qWait(20);
        d.grab().save(galleryShotDir() + QStringLiteral("/go-to-page-thumbnails.png"));
        // Page 3 (index 2): one click only sets the number.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->ItemScreenRect(1).center());
        EXPECT_EQ(d.PageNumber(), 2);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->ItemScreenRect(2).center());
    });
    ed->ShowGotoPage();
    EXPECT_TRUE(seen);
    EXPECT_EQ(ed->PageIndex(), 2);
}

} // namespace
