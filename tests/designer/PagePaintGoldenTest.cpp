// The page layer (page, hatch, frame, background picture, grid, guides,
// alignment guides) at 100 % and 400 % against images rendered by the
// straightforward drawing the fast paths replace, and the drawing surface
// with its rulers against the same surface composed step by step.
// QV_WRITE_GOLDEN=1 rewrites the images in tests/fixtures/designer/paint.
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxItemSizable.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string_view>

namespace {

using P = TDesignBoxBackgroundPosition;

// Neighbouring columns differ in red and neighbouring rows in green, so a picture shifted or
// scaled wrongly by a single pixel changes the result. The masks keep each channel within a byte.
QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, ((x ^ y) * 5) & 255));
    return img;
}

void background(TDesignBox& box, P pos, QImage pic, TPoint at = {}, TSize size = {})
{
    auto& st = box.CanvasState();
    st.BackgroundPicture = std::move(pic);
    st.BackgroundPos = pos;
    st.BGPos = at;
    st.BGSize = size;
}

void grid(TDesignBox& box, TDesignBoxGridStyle style, TPenStyle line, double sizeMm, bool onTop)
{
    auto& g = box.GridOptions();
    g.SetVisible(true);
    g.SetStyle(style);
    g.SetLineStyle(line);
    g.SetSizeMm(sizeMm);
    g.SetOnTop(onTop);
}

// An item drawn with the canvas alone, so that these images follow the page
// layer and not the item classes.
class TPlainPaintItem : public TDesignBoxItemSizable {
public:
    using TDesignBoxItemSizable::TDesignBoxItemSizable;
    QString ClassName() const override { return QStringLiteral("TPlainPaintItem"); }
    void Paint(plat::Canvas& c) override
    {
        // A rectangle can have its edges the wrong way round; normalizing puts them in order, so
        // that the diagonal below runs from the bottom left to the top right.
        const TRect r = RectPixels().Normalized();
        c.pen = plat::Pen{clBlack, 3, plat::psSolid};
        c.brush = {fill, plat::bsSolid};
        c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        c.pen = plat::Pen{0x00008000, 1, plat::psSolid};
        c.MoveTo(r.Left, r.Bottom - 1);
        c.LineTo(r.Right, r.Top);
    }
    // Read at paint time, so a scene can still change it after AddItem has put the item in the
    // box. The bytes run blue, green, red, which makes this default a light red.
    TColor fill = 0x004040E0;
};

void someItems(TDesignBox& box)
{
    // The three items lie inside the 50 x 35 mm page and do not overlap: they cover 4-24 by 4-16,
    // 30-45 by 18-32 and 2-27 by 20-30 mm. Their opaque fills make it visible whether the grid and
    // guides are drawn below or above them.
    AddItem<TPlainPaintItem>(box, 4, 4, 20, 12);
    AddItem<TPlainPaintItem>(box, 30, 18, 15, 14)->fill = clWhite;
    AddItem<TPlainPaintItem>(box, 2, 20, 25, 10)->fill = 0x00C0C0C0;
}

// The setup fills both the box and the paint state, which carries things such as alignment guides
// that are not set on the box. The name becomes part of the reference file's name, so renaming a
// scene means renaming its images too.
struct Scene {
    const char* name;
    std::function<void(TDesignBox&, TDesignPaintState&)> setup;
};

// The list is built on the first call and lives until the program ends, so references to its
// scenes stay valid. A new scene needs a reference image at both 100 and 400 %, or the comparison
// stops at it.
const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> all = {
        {"plain", [](TDesignBox&, TDesignPaintState&) {}},
        {"coloured-no-frame",
         [](TDesignBox& b, TDesignPaintState&) {
             b.SetPageColor(0x00D0F0E0);
             b.SetPageBorder(TBorderStyle::bsNone);
         }},
        {"hatch",
         [](TDesignBox& b, TDesignPaintState&) {
             b.SetPageColor(0x000000FF);
             b.SetPageStyle(TBrushStyle::bsDiagCross);
         }},
        {"clear",
         [](TDesignBox& b, TDesignPaintState&) {
             b.SetPageStyle(TBrushStyle::bsClear);
             b.Guides().AddGuide(TDesignOrientation::doHorz, 10, TPenStyle::psSolid, 0x00FF0000, 1);
         }},
        {"lines-guides",
         [](TDesignBox& b, TDesignPaintState& s) {
             grid(b, TDesignBoxGridStyle::dbgsBoth, TPenStyle::psSolid, 5, false);
             auto& g = b.GridOptions();
             // The four offsets differ, so a mix-up between two sides of the page shows in the
             // image.
             g.SetOffsetLeftMM(2);
             g.SetOffsetTopMM(3);
             g.SetOffsetRightMM(1);
             g.SetOffsetBottomMM(4);
             auto& gd = b.Guides();
             gd.AddGuide(TDesignOrientation::doVert, 12.5, TPenStyle::psDash, 0x00C08000, 1);
             gd.AddGuide(TDesignOrientation::doHorz, 20, TPenStyle::psDot, 0x000080C0, 3);
             gd.AddGuide(TDesignOrientation::doVert, 50, TPenStyle::psSolid, 0x00008000, 2);
             gd.AddGuide(TDesignOrientation::doHorz, 0, TPenStyle::psDashDotDot, 0x00800080, 1);
             someItems(b);
             // These positions are in Mu, unlike the millimetres given to AddGuide: 30 mm is
             // passed as 30000.
             s.AlignmentGuides = {{DesignMMToMu(30), 0}, {0, DesignMMToMu(7)}, {DesignMMToMu(9), DesignMMToMu(25)}};
         }},
        {"dotted-lines-on-top",
         [](TDesignBox& b, TDesignPaintState&) {
             // At 96 dpi 2.5 mm is 9.45 pixels, so the lines cannot be evenly spaced in whole
             // pixels. Stepping by a rounded distance of 9 would drift by almost half a pixel per
             // line, more than four pixels after ten lines.
             grid(b, TDesignBoxGridStyle::dbgsVert, TPenStyle::psDot, 2.5, true);
             b.GridOptions().SetColor(0x00404040);
             b.Guides().SetOnTop(true);
             b.Guides().AddGuide(TDesignOrientation::doVert, 10, TPenStyle::psDashDot, 0x000000C0, 1);
             someItems(b);
         }},
        {"dashed-rows",
         [](TDesignBox& b, TDesignPaintState&) {
             grid(b, TDesignBoxGridStyle::dbgsHorz, TPenStyle::psDashDot, 3, false);
             b.GridOptions().SetOffsetBottomMM(5);
         }},
        {"dots",
         [](TDesignBox& b, TDesignPaintState&) {
             grid(b, TDesignBoxGridStyle::dbgsDots, TPenStyle::psSolid, 5, false);
         }},
        {"dots-offset-on-top",
         [](TDesignBox& b, TDesignPaintState&) {
             grid(b, TDesignBoxGridStyle::dbgsDots, TPenStyle::psSolid, 2.5, true);
             auto& g = b.GridOptions();
             g.SetColor(0x00FF0000);
             g.SetOffsetLeftMM(3);
             g.SetOffsetTopMM(1.5);
             g.SetOffsetRightMM(4);
             g.SetOffsetBottomMM(2);
             someItems(b);
         }},
        {"hatch-dashed-grid",
         [](TDesignBox& b, TDesignPaintState&) {
             b.SetPageStyle(TBrushStyle::bsCross);
             grid(b, TDesignBoxGridStyle::dbgsBoth, TPenStyle::psDash, 4, false);
             b.GridOptions().SetOffsetLeftMM(1);
             b.GridOptions().SetOffsetBottomMM(2);
             b.Guides().AddGuide(TDesignOrientation::doHorz, 11, TPenStyle::psDot, 0x00008000, 1);
         }},
        {"bg-dotted-grid-on-top",
         [](TDesignBox& b, TDesignPaintState&) {
             background(b, P::bgStretch, testPicture(37, 23));
             grid(b, TDesignBoxGridStyle::dbgsBoth, TPenStyle::psDot, 3, true);
             b.SetPageBorder(TBorderStyle::bsNone);
             someItems(b);
         }},
        {"fdiag-dashdotdot-columns",
         [](TDesignBox& b, TDesignPaintState&) {
             b.SetPageStyle(TBrushStyle::bsFDiagonal);
             b.SetPageColor(0x00FF00FF);
             grid(b, TDesignBoxGridStyle::dbgsVert, TPenStyle::psDashDotDot, 2, false);
         }},
        {"bg-stretch", [](TDesignBox& b, TDesignPaintState&) { background(b, P::bgStretch, testPicture(37, 23)); }},
        {"bg-prop", [](TDesignBox& b, TDesignPaintState&) { background(b, P::bgStretchProp, testPicture(300, 90)); }},
        {"bg-centre-large",
         [](TDesignBox& b, TDesignPaintState&) {
             // The picture is larger than the page at both zooms: 50 x 35 mm is about 189 x 132
             // pixels at 100 % and 756 x 529 at 400 %.
             background(b, P::bgCentre, testPicture(900, 700));
             grid(b, TDesignBoxGridStyle::dbgsBoth, TPenStyle::psSolid, 10, false);
         }},
        {"bg-bottom-right", [](TDesignBox& b, TDesignPaintState&) { background(b, P::bgBottomRight, testPicture(41, 29)); }},
        {"bg-designed",
         [](TDesignBox& b, TDesignPaintState&) {
             // The negative left position and a size of 90 x 31, which does not keep the 2:1 shape
             // of the picture, make this scene depend on both values being applied as given.
             background(b, P::bgDesigned, testPicture(20, 10), {-7, 13}, {90, 31});
             b.SetPageStyle(TBrushStyle::bsHorizontal);
         }},
    };
    return all;
}

QImage renderScene(const Scene& sc, int percent)
{
    TDesignBox box;
    box.SetPageWidthMM(50);
    box.SetPageHeightMM(35);
    TDesignPaintState state;
    sc.setup(box, state);
    // The zoom is set after the setup, which describes the page in millimetres, so one scene
    // serves both percentages.
    box.SetScalePercent(percent);
    return RenderDesignPage(box, state).convertToFormat(QImage::Format_RGB32);
}

QString goldenPath(const Scene& sc, int percent)
{
    // QV_SOURCE_DIR must be a string literal, since it is joined to the rest of the path at
    // compile time. The scene "hatch" at 400 % gives page-hatch-400.png.
    return QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/designer/paint/page-%1-%2.png")
        .arg(QString::fromLatin1(sc.name))
        .arg(percent);
}

// Number of differing pixels; the first one in *where.
int64_t differences(const QImage& a, const QImage& b, QPoint* where)
{
    // Images of different size count as a failure through -1, which is never a valid count. The
    // position is not written then, so the caller's message shows its starting value of 0, 0.
    if (a.size() != b.size())
        return -1;
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y) {
        // The cast reads four bytes per pixel, so both images must be in a 32-bit format; this is
        // why the callers convert what they load to RGB32.
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The top byte is forced to 0xFF on both sides because RGB32 does not use it for colour.
        // The counter is stepped only on a mismatch, so the position is stored once, for the
        // topmost and then leftmost difference.
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] | 0xFF000000u) != (rb[x] | 0xFF000000u) && n++ == 0)
                *where = {x, y};
    }
    return n;
}

} // namespace

TEST(PagePaintPixels, PageLayerMatchesReferenceImages)
{
    // An unset variable or text that is not a number reads as 0, so a value such as "yes" still
    // compares instead of writing.
    const bool write = qEnvironmentVariableIntValue("QV_WRITE_GOLDEN") != 0;
    const QString failDir = QStringLiteral(QV_BIN_DIR "/designer-paint-diff");
    for (const Scene& sc : scenes())
        for (int percent : {100, 400}) {
            const QImage got = renderScene(sc, percent);
            const QString path = goldenPath(sc, percent);
            if (write) {
                QDir().mkpath(QFileInfo(path).path());
                ASSERT_TRUE(got.save(path)) << path.toStdString();
                // In write mode nothing is compared, so the new images have to be looked at before
                // they are kept.
                continue;
            }
            const QImage want = QImage(path).convertToFormat(QImage::Format_RGB32);
            // A missing or unreadable file loads as a null image and ends the whole test here,
            // while a pixel difference below is recorded and the remaining scenes still run.
            ASSERT_FALSE(want.isNull()) << path.toStdString();
            QPoint at;
            const int64_t n = differences(got, want, &at);
            // The rendered image is saved only on a difference, under names such as hatch-400.png,
            // to be held against the reference.
            if (n != 0) {
                QDir().mkpath(failDir);
                got.save(QStringLiteral("%1/%2-%3.png").arg(failDir, QString::fromLatin1(sc.name)).arg(percent));
            }
            EXPECT_EQ(n, 0) << sc.name << " at " << percent << " %: first difference at " << at.x() << ", "
                            << at.y();
        }
}

TEST(PagePaintPixels, RepaintIntoAKeptBufferGivesTheSamePage)
{
    // A buffer kept from the paint of another page, at the same size or
    // another zoom, ends up holding exactly what a fresh buffer would.
    auto named = [](const char* name) -> const Scene& {
        for (const Scene& sc : scenes())
            if (std::string_view(sc.name) == name)
                return sc;
        // A misspelt scene name fails the test at once instead of skipping the step.
        throw std::logic_error(name);
    };
    // Declared outside the loop on purpose: each step paints over what the previous one left. The
    // zooms make the buffer stay the same size, shrink and grow again, and "clear" follows busier
    // pages whose leftovers would show.
    QImage buffer;
    const std::pair<const char*, int> steps[] = {
        {"lines-guides", 400}, {"clear", 400}, {"dots-offset-on-top", 100}, {"clear", 100},
        {"hatch", 100},        {"bg-prop", 400},
    };
    for (const auto& [name, percent] : steps) {
        const Scene& sc = named(name);
        TDesignBox box;
        box.SetPageWidthMM(50);
        box.SetPageHeightMM(35);
        TDesignPaintState st;
        sc.setup(box, st);
        box.SetScalePercent(percent);
        RenderDesignPage(box, st, buffer);
        QPoint at;
        const QImage want = QImage(goldenPath(sc, percent)).convertToFormat(QImage::Format_RGB32);
        // The buffer is compared without conversion, so RenderDesignPage has to leave it in a
        // 32-bit format.
        EXPECT_EQ(differences(buffer, want, &at), 0) << name << " at " << percent;
    }
}

TEST(PagePaintPixels, SurfaceIsThePageBufferWithRulersAround)
{
    struct Case { TDesignMeasurementSystem system; bool units; bool rulers; TBrushStyle page; };
    const Case cases[] = {
        {TDesignMeasurementSystem::dbMetric, true, true, TBrushStyle::bsSolid},
        {TDesignMeasurementSystem::dbMetricCent, false, true, TBrushStyle::bsCross},
        {TDesignMeasurementSystem::dbImperial, true, true, TBrushStyle::bsClear},
        {TDesignMeasurementSystem::dbMetric, false, false, TBrushStyle::bsSolid},
    };
    // Shared by all cases and both zooms, so the kept buffers also have to cope with a changed
    // page size and with rulers switched off after they were on.
    TDesignRenderBuffers buffers;
    for (const Case& c : cases)
        for (int percent : {100, 400}) {
            TDesignBox box;
            box.SetPageWidthMM(50);
            box.SetPageHeightMM(35);
            box.SetBackgroundColor(0x00705030);
            box.SetPageStyle(c.page);
            grid(box, TDesignBoxGridStyle::dbgsBoth, TPenStyle::psDot, 5, false);
            auto& ro = box.RulerOptions();
            ro.SetVisible(c.rulers);
            ro.SetMeasurementSystem(c.system);
            ro.SetShowUnits(c.units);
            ro.SetBackgroundColor(0x00E0F0F0);
            box.SetScalePercent(percent);

            // Composed step by step: background, page buffer, rulers.
            TDesignPaintState st;
            const QImage page = RenderDesignPage(box, st);
            // With rulers the page starts 28 pixels from the left and 22 from the top, otherwise
            // at the corner. A further 20 pixels follow on the right and at the bottom, so a page
            // buffer 189 pixels wide gives 28 + 189 + 20 = 237, or 209 without rulers. These
            // numbers must follow the layout of RenderDesignSurface.
            const TPoint off = c.rulers ? TPoint{28, 22} : TPoint{};
            const TSize surface{off.x + page.width() + 20, off.y + page.height() + 20};
            QImage want(surface.cx, surface.cy, QImage::Format_RGB32);
            want.fill(plat::ToQColor(box.BackgroundColor()));
            {
                plat::Canvas canvas(&want);
                canvas.Painter()->drawImage(off.x, off.y, page);
                if (c.rulers)
                    PaintRulers(box, canvas, off, surface);
                // Painting has to be finished before the image is read by the comparisons below.
                canvas.End();
            }
            // Each render gets its own fresh state, so the second one cannot profit from anything
            // the first left behind; what it reuses is the shared buffers.
            TDesignPaintState s1, s2;
            QPoint at;
            EXPECT_EQ(differences(RenderDesignSurface(box, s1), want, &at), 0) << percent << " %";
            EXPECT_EQ(differences(RenderDesignSurface(box, s2, buffers), want, &at), 0)
                << percent << " % into kept buffers, at " << at.x() << ", " << at.y();
        }
}
