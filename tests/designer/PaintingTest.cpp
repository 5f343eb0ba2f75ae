// Page painting: rulers, grid, justified text, a failing item, and the
// offscreen screenshot of one item of every kind at 100 % and 300 %.
#include "designer/DesignBox.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QDir>

#include <cstdlib>

#include <gtest/gtest.h>

TEST(Rulers, FormatHalves)
{
    // Values go to the nearest half: 2.74 is 5.48 halves, which rounds to 5 and prints as 2½. The
    // tie at -0.25 goes to 0 without a minus sign, and half a unit is written without a leading 0.
    struct Case { double v; const char16_t* want; };
    for (Case c : {Case{-0.3, u"-½"}, Case{-0.25, u"0"}, Case{3, u"3"}, Case{2.74, u"2½"}, Case{0.5, u"½"}})
        EXPECT_EQ(FormatHalves(c.v), QString::fromUtf16(c.want)) << c.v;
}

TEST(Rulers, TickPositionsAndLabels)
{
    // Drops the unlabelled ticks between the major ones, so that a test can name just the labels
    // it expects, in ruler order.
    auto labels = [](TDesignMeasurementSystem s, double z, int len) {
        QStringList out;
        for (const auto& t : RulerTicks(s, z, len))
            if (!t.Label.isEmpty())
                out << t.Label;
        return out;
    };
    // At zoom 1 the metric ticks are 2 mm apart and the zero position has none, so index 0 is 2 mm
    // and index 4 is 10 mm, the first long, labelled tick.
    const auto ticks = RulerTicks(TDesignMeasurementSystem::dbMetric, 1.0, 500);
    ASSERT_GE(ticks.size(), 5u);
    EXPECT_EQ(ticks[0].Position, RoundEven(DesignMMToPixelsF(2)));
    EXPECT_EQ(ticks[0].Length, 4);
    EXPECT_EQ(ticks[4].Position, RoundEven(DesignMMToPixelsF(10)));
    EXPECT_EQ(ticks[4].Length, 8);
    EXPECT_EQ(ticks[4].Label, QStringLiteral("10"));
    // Twice the zoom halves the distance between labels to 5 mm. The centimetre ruler marks the
    // same places in its own unit, so 5 mm reads ½ and 15 mm reads 1½.
    EXPECT_EQ(labels(TDesignMeasurementSystem::dbMetric, 2.0, 200).mid(0, 2), (QStringList{"5", "10"}));
    EXPECT_EQ(labels(TDesignMeasurementSystem::dbMetricCent, 2.0, 200).mid(0, 3),
              (QStringList{QStringLiteral("½"), "1", QStringLiteral("1½")}));
    EXPECT_EQ(RulerMajorInterval(TDesignMeasurementSystem::dbMetric, 0.2), 40);
}

TEST(Grid, StepBelowOnePixelIsSkipped)
{
    // A step of 0 would never advance past the start, so it has to give an empty list instead of a
    // loop. With a usable step the end is included, as 25 is below.
    EXPECT_TRUE(GridLinePositions(0, 0, 1000).empty());
    EXPECT_EQ(GridLinePositions(5, 10, 25), (std::vector<int32_t>{5, 15, 25}));
    TDesignBox box;
    box.SetPageWidthMM(100);
    box.SetPageHeightMM(50);
    // At 96 dpi a 0.1 mm grid step is about 0.38 pixel, and a tenth of that at 10 %. The page must
    // still render with such a grid switched on.
    box.SetScalePercent(10);
    box.GridOptions().SetVisible(true);
    box.GridOptions().SetSizeMm(0.1);
    TDesignPaintState state;
    EXPECT_FALSE(RenderDesignPage(box, state).isNull());
}

TEST(JustifiedText, CarriedGapsAndDistributedLetters)
{
    // Four letters have three gaps of 3.33 pixels. Carrying the fraction puts the gap ends at 3, 7
    // and 10, hence 3, 4, 3: the sum stays exactly 10. A single letter has no gap, so its list is
    // empty.
    EXPECT_EQ(SpacedGaps(10, 4), (std::vector<int32_t>{3, 4, 3}));
    EXPECT_EQ(SpacedGaps(100, 5), (std::vector<int32_t>{25, 25, 25, 25}));
    EXPECT_TRUE(SpacedGaps(10, 1).empty());
}

TEST(JustifiedText, LinesBreakAndJustifyAllButParagraphEnds)
{
    QImage img(400, 200, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    canvas.font.SetSize(10);
    // The rectangle is measured from the text itself, so the first three words fit and "delta"
    // does not, whichever font the machine supplies. The 5 spare pixels are too few for another
    // word.
    const int w = canvas.TextWidth(QStringLiteral("alpha beta gamma"));
    const TRect r{0, 0, w + 5, 100};
    const auto lines = BreakIntoLines(canvas, QStringLiteral("alpha beta gamma delta epsilon\nzeta"), r, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].FText, QStringLiteral("alpha beta gamma"));
    EXPECT_TRUE(lines[0].FJustifyThisLine);
    // Two break characters for three words: the blank at which the line was broken is neither
    // counted nor kept in FText.
    EXPECT_EQ(lines[0].FNumBreakChars, 2);
    EXPECT_EQ(lines[1].FText, QStringLiteral("delta epsilon"));
    EXPECT_TRUE(lines[1].FIsTrailingLine);
    EXPECT_FALSE(lines[1].FJustifyThisLine);
    EXPECT_TRUE(lines[2].FIsTrailingLine);
    // The last argument asks for the end of a paragraph to be justified too; with false, as above,
    // such a line keeps its natural width.
    const auto all = BreakIntoLines(canvas, QStringLiteral("alpha beta gamma delta"), r, true);
    EXPECT_TRUE(all.back().FJustifyThisLine);
    TRect fit = r;
    // joFitHeight writes the needed height back into the rectangle, here two lines, so the call
    // gets a copy and r stays as it was.
    DrawJustifiedText(canvas, QStringLiteral("alpha beta gamma delta"), fit, joFitHeight);
    EXPECT_EQ(fit.Height(), 2 * canvas.TextHeight(QStringLiteral("X")));
}

namespace {

// An item whose paint fails.
class TFailingItem : public TDesignBoxItemSizable {
public:
    using TDesignBoxItemSizable::TDesignBoxItemSizable;
    // The exception leaves Paint unhandled, so the page painter has to catch it, count the item in
    // FailedItems and go on.
    void Paint(plat::Canvas&) override { throw std::runtime_error("broken"); }
};

// Positions and sizes are in millimetres, so the same page serves each zoom. Keep the items apart:
// the screenshot test samples the centre of the red ones, and an item laid over such a centre
// would make it fail.
void fillPage(TDesignBox& box)
{
    box.SetPageWidthMM(120);
    box.SetPageHeightMM(100);
    box.GridOptions().SetVisible(true);
    box.Guides().AddGuide(TDesignOrientation::doVert, 60, TPenStyle::psDash, 0x00C08000, 1);
    // Colours are stored blue, green, red from the high byte down, so this is red 224, green 64,
    // blue 64. The value is also the mark by which the screenshot test picks the items to check,
    // so change it in both places.
    auto red = [](TDesignBoxItemFilledShape* s) { s->Brush().SetColor(0x004040E0); };
    red(AddItem<TDesignBoxItemEllipse>(box, 5, 5, 20, 12));
    auto* rr = AddItem<TDesignBoxItemRectangle>(box, 30, 5, 20, 12);
    rr->SetRoundnessMm(2);
    red(rr);
    red(AddItem<TDesignBoxItemCapsule>(box, 55, 5, 25, 12));
    AddItem<TDesignBoxItemGrid>(box, 85, 5, 25, 12);
    AddItem<TDesignBoxItemArrow>(box, 5, 22, 20, 12);
    red(AddItem<TDesignBoxItemTriangle>(box, 30, 22, 20, 12));
    red(AddItem<TDesignBoxItemPolygon>(box, 55, 22, 12, 12));
    AddItem<TDesignBoxItemDivider>(box, 72, 22, 4, 12);
    red(AddItem<TDesignBoxItemStar>(box, 85, 22, 14, 14));
    AddItem<TDesignBoxItemLine>(box, 5, 40, 20, 10);
    auto* t = AddItem<TDesignBoxItemText>(box, 30, 40, 25, 10);
    t->SetText(QStringLiteral("Text"));
    auto* tb = AddItem<TDesignBoxItemTextBox>(box, 60, 40, 50, 18);
    tb->Font().SetSize(8);
    // Full justification stretches lines that have a successor in the paragraph, so the sentence
    // is made too long for one line of the box.
    tb->SetJustification(TDesignTextJustification::jFull);
    tb->SetText(QStringLiteral("Justified text fills each line to the right edge of the box."));
    auto* pic = AddItem<TDesignBoxItemPicture>(box, 5, 55, 20, 15);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(0, 160, 0));
    pic->SetGraphic(img);
    AddItem<TDesignBoxItemThunderbolt>(box, 30, 55, 10, 20);
    AddItem<TDesignBoxItemGroundSymbol>(box, 45, 55, 10, 20);
    AddItem<TDesignBoxUnknownItem>(box, 85, 62, 20, 10);
    auto* sel = AddItem<TDesignBoxItemRectangle>(box, 60, 62, 20, 10);
    sel->SetSelected(true);
    // The text kinds the other rows do not show.
    auto* when = AddItem<TDesignBoxItemDateTime>(box, 5, 80, 25, 8);
    when->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    auto* code = AddItem<TDesignBoxBaseBarCodeText>(box, 35, 78, 25, 16);
    code->SetPlaceHolderText(QStringLiteral("Code"));
    code->SetShowPlaceholder(true);
    auto* ohms = AddItem<TDesignBoxItemText>(box, 65, 80, 20, 8);
    // Colour coding is switched on before the mod is set, because switching it off removes
    // tmResistorCoding from the item.
    ohms->SetText(QStringLiteral("470"));
    ohms->SetColourCoded(true);
    ohms->SetTextMods(TDesignTextMods{TDesignTextMod::tmResistorCoding});
    auto* linked = AddItem<TDesignBoxItemVirtualTextGraphic>(box, 90, 80, 20, 8);
    // The callback does the drawing for this item. It gets the target rectangle as a TRect, while
    // FillRect takes a plat::Rect, hence the field by field copy.
    linked->SetOnPaint([](TDesignBoxBaseItem*, plat::Canvas& c, const TRect& r) {
        c.brush = {0x00F0CAA6, plat::bsSolid};
        c.FillRect(plat::Rect{r.Left, r.Top, r.Right, r.Bottom});
    });
}

} // namespace

TEST(PagePainting, FailingItemLeavesTheRestOfThePage)
{
    TDesignBox box;
    // The failing item is added ahead of the rectangle, so a painter that gave up at the exception
    // would leave the rectangle's pixels unpainted.
    AddItem<TFailingItem>(box, 1, 1, 10, 10);
    auto* r = AddItem<TDesignBoxItemRectangle>(box, 20, 1, 10, 10);
    r->Brush().SetColor(clRed);
    TDesignPaintState state;
    const QImage img = RenderDesignPage(box, state);
    EXPECT_EQ(state.FailedItems, 1);
    const TRect p = r->RectPixels();
    // The centre is clear of the pen. RenderDesignPage puts the page at the image's origin, so
    // RectPixels needs no offset here.
    EXPECT_EQ(img.pixelColor((p.Left + p.Right) / 2, (p.Top + p.Bottom) / 2), QColor(Qt::red));
}

TEST(PagePainting, ScreenshotOfEveryItemKind)
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/designer-shots");
    QDir().mkpath(dir);
    for (int percent : {100, 300}) {
        TDesignBox box;
        fillPage(box);
        // The zoom is set after the items were placed; RectPixels below is therefore read at the
        // new scale and matches the rendered image.
        box.SetScalePercent(percent);
        TDesignPaintState state;
        const QImage img = RenderDesignSurface(box, state);
        EXPECT_EQ(state.FailedItems, 0);
        ASSERT_TRUE(img.save(QStringLiteral("%1/page-%2.png").arg(dir).arg(percent)));
        // Every filled item shows its fill at its centre.
        for (int i = 0; i < box.Items().Count(); ++i) {
            auto* s = dynamic_cast<TDesignBoxItemFilledShape*>(box.Items().Items(i));
            // Items that are not filled shapes come out of the cast as null, and shapes left in
            // another colour have no known fill to compare with.
            if (!s || s->Brush().Color() != 0x004040E0)
                continue;
            const TRect r = s->RectPixels();
            // RectPixels counts from the page's corner, but this image includes the surroundings
            // of the page, so the sample moves 28 pixels right and 22 down.
            const QColor c = img.pixelColor(28 + (r.Left + r.Right) / 2, 22 + (r.Top + r.Bottom) / 2);
            EXPECT_EQ(c, plat::ToQColor(0x004040E0)) << s->ClassName().toStdString() << " at " << percent;
        }
    }
}

// The surface around the page: plain, or a gradient from the background
// colour to the second colour (without one, the background colour made
// darker), top to bottom unless horizontal.
TEST(SurfacePainting, BackgroundColourOrGradient)
{
    // Each case states along which direction the colour may vary; the other direction has to stay
    // even, which catches a gradient that runs the wrong way.
    const struct Case {
        const char* what;
        TDesignGradient gradient;
        TColor to;
        bool changesDown, changesAcross;
    } cases[] = {
        {"plain", TDesignGradient::dgNone, plat::RGB(128, 128, 128), false, false},
        {"vertical to grey", TDesignGradient::dgVertical, plat::RGB(128, 128, 128), true, false},
        {"horizontal to grey", TDesignGradient::dgHorizontal, plat::RGB(128, 128, 128), false, true},
        {"vertical without a second colour", TDesignGradient::dgVertical, clNone, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDesignBox box;
        box.SetPageWidthMM(20);
        box.SetPageHeightMM(20);
        box.SetBackgroundColor(plat::RGB(0, 255, 255));
        box.Background().SetGradient(c.gradient);
        box.Background().SetBackgroundColorTo(c.to);
        // With the rulers hidden the samples one pixel below the top edge hit the background.
        box.RulerOptions().SetVisible(false);
        TDesignPaintState state;
        // The 200 is the width of the strip beside the page. The sample column x counts back from
        // the right edge by the same 200, so the two numbers must change together.
        const QImage img = RenderDesignSurface(box, state, 200);
        // Beside the page at the top, below that, and at the far top right.
        const int x = img.width() - 200 + 2;
        const QColor top = img.pixelColor(x, 1), bottom = img.pixelColor(x, img.height() - 2),
                     right = img.pixelColor(img.width() - 2, 1);
        // Sums the differences of the three channels and ignores up to 30, so small steps do not
        // count as a change. Cyan against the grey gives 128 + 127 + 127 = 382.
        const auto apart = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30;
        };
        EXPECT_EQ(apart(bottom, top), c.changesDown);
        EXPECT_EQ(apart(right, top), c.changesAcross);
        // In a horizontal gradient x already lies some way along the run, so the pure background
        // colour can be expected at the top just in the other cases.
        if (!c.changesAcross) {
            EXPECT_FALSE(apart(top, QColor(0, 255, 255)));
        }
        if (c.to == clNone)
            EXPECT_LT(bottom.lightness(), top.lightness());
        else if (c.changesDown) {
            // The sample sits just above the lower edge, where the gradient is almost but not
            // quite finished, hence a small tolerance around 128.
            EXPECT_LT(std::abs(bottom.red() - 128) + std::abs(bottom.green() - 128), 12);
        }
    }
}
