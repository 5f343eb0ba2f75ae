// Text item base: per-character drawing, colour coding, clipping, auto-size
// rules and the stored keys; the drawing-surface calls for linked text.
#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxText.h"
#include "platform/json/Json.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh box with one text item of 40 by 10 mm and a white image to paint on. The
// item is a borrowed pointer; the fixture does not delete it.
struct TextFixture : ::testing::Test {
    TDesignBox box;
    QImage image{400, 200, QImage::Format_RGB32};
    TDesignBoxItemText* item = nullptr;

    void SetUp() override
    {
        image.fill(Qt::white);
        item = AddItem<TDesignBoxItemText>(box, 2, 2, 40, 10);
        // Without auto-size, neither the font nor the frame adapts to the text, so a test gets
        // exactly the sizes it sets.
        item->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    }
    QImage paint()
    {
        // Starts from white each time, so two results can be compared pixel by pixel. The returned
        // QImage keeps its content when the next call fills the member again.
        image.fill(Qt::white);
        plat::Canvas c(&image);
        item->Paint(c);
        return image;
    }
    // Describes the last paint, so call paint() first. Pieces are joined by a bar and underlined
    // ones get a leading underscore: "a8b" with the 8 underlined reads "a|_8|b".
    QString pieces() const
    {
        QStringList out;
        for (const auto& p : item->LastPieces())
            out << (p.underlined ? QStringLiteral("_") + p.text : p.text);
        return out.join(QLatin1Char('|'));
    }
};

} // namespace

TEST_F(TextFixture, PiecesFollowCharacterModifications)
{
    // Plain neighbours stay together in one piece, while each underlined digit gets its own, even
    // when 6 and 9 are adjacent. A slashed zero is swapped for another character within its piece
    // and splits nothing.
    struct Case {
        const char* text;
        TDesignCharMods mods;
        const char* expected;
    } cases[] = {
        {"1828", TDesignCharMods{TDesignCharMod::cmUnderline8}, "1|_8|2|_8"},
        {"a8b", TDesignCharMods{TDesignCharMod::cmUnderline8}, "a|_8|b"},
        {"ab69cd", TDesignCharMods{TDesignCharMod::cmUnderline6, TDesignCharMod::cmUnderline9}, "ab|_6|_9|cd"},
        {"plain text", TDesignCharMods{}, "plain text"},
        {"101", TDesignCharMods{TDesignCharMod::cmSlashZero}, "1\u00D81"},
        {"   ", TDesignCharMods{TDesignCharMod::cmSlashZero}, "   "},
    };
    for (const auto& c : cases) {
        item->SetText(QString::fromUtf8(c.text));
        item->SetCharMods(c.mods);
        paint();
        EXPECT_EQ(pieces(), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(TextFixture, CharAngleDrawsEveryCharacterAlone)
{
    item->SetText(QStringLiteral("ab1"));
    item->SetCharAngle(45);
    paint();
    EXPECT_EQ(pieces(), QStringLiteral("a|b|1"));
    // The canvas font counts in tenths of a degree, so 45 becomes 450. Turned characters are
    // placed one by one, hence one piece for each.
    EXPECT_EQ(item->LastFont().Escapement, 450);
}

TEST_F(TextFixture, HintIsGreyAndNeverUnderlined)
{
    item->SetTextHint(QStringLiteral("Name"));
    // The item has no text, so the hint is drawn in its place. The underline set on the font must
    // not reach it, and its colour is the light grey of the hint, not the font's.
    item->Font().SetStyle(TFontStyles{TFontStyle::fsUnderline});
    paint();
    ASSERT_EQ(item->LastPieces().size(), 1u);
    EXPECT_EQ(item->LastPieces()[0].text, QStringLiteral("Name"));
    EXPECT_FALSE(item->LastPieces()[0].underlined);
    EXPECT_EQ(item->LastPieces()[0].colour, TColor(0x00D3D3D3));
}

TEST_F(TextFixture, UpperCaseIsDrawnButNotStored)
{
    item->SetText(QStringLiteral("abc"));
    item->SetTextCase(TDesignTextCase::tcUpper);
    paint();
    EXPECT_EQ(pieces(), QStringLiteral("ABC"));
    // The case is applied while drawing; the stored text keeps the spelling the user typed.
    EXPECT_EQ(item->GetText(), QStringLiteral("abc"));
}

TEST_F(TextFixture, ResistorCodingColoursEachDigit)
{
    item->SetText(QStringLiteral("470"));
    item->SetColourCoded(true);
    item->SetTextMods(TDesignTextMods{TDesignTextMod::tmResistorCoding});
    paint();
    const auto& p = item->LastPieces();
    ASSERT_EQ(p.size(), 3u);
    // Each digit gets its own cell: 4 is yellow, 7 violet and 0 black. The text colour follows the
    // cell, black on the light one and white on the dark ones.
    const TColor yellow = 0x0017FFFF, violet = 0x00660066, black = 0, white = 0x00FFFFFF;
    EXPECT_EQ(p[0].background, yellow);
    EXPECT_EQ(p[0].colour, black);
    EXPECT_EQ(p[1].background, violet);
    EXPECT_EQ(p[1].colour, white);
    EXPECT_EQ(p[2].background, black);
    EXPECT_EQ(p[2].colour, white);
    // The yellow cell is really painted.
    bool sawYellow = false;
    // The colour value has its bytes in the order blue, green, red, so 0x0017FFFF has to appear in
    // the image as red 255, green 255, blue 23.
    for (int y = 0; y < image.height() && !sawYellow; ++y)
        for (int x = 0; x < image.width() && !sawYellow; ++x)
            sawYellow = image.pixel(x, y) == qRgb(255, 255, 23);
    EXPECT_TRUE(sawYellow);

    // Switching colour coding off drops the resistor mod.
    item->SetColourCoded(false);
    EXPECT_FALSE(item->TextMods().Contains(TDesignTextMod::tmResistorCoding));
}

TEST_F(TextFixture, ColourSchemeFillsTheRectangle)
{
    item->SetText(QStringLiteral("X"));
    item->SetColourCoded(true);
    item->SetColourScheme(2);
    item->SetColourSchemeBG(0x000000FF);
    item->SetColourSchemeFG(0x00FFFFFF);
    paint();
    const TRect r = item->RectPixels().Normalized();
    // One pixel inside the corner is away from the centred letter, so red there means that the
    // whole rectangle was filled and not just the text's cell.
    EXPECT_EQ(image.pixel(r.Left + 1, r.Top + 1), qRgb(255, 0, 0));
    EXPECT_EQ(item->LastPieces().at(0).colour, TColor(0x00FFFFFF));

    // Turns the scheme into ordinary properties: its two colours go to the brush and the font, and
    // the background style becomes the full rectangle, so the look no longer depends on the
    // scheme.
    item->FixColourSchemeColours();
    EXPECT_EQ(item->TextBackgroundStyle(), TTextBackgroundStyle::tbsFullRect);
    EXPECT_EQ(item->Brush().Color(), TColor(0x000000FF));
    EXPECT_EQ(item->Font().Color(), TColor(0x00FFFFFF));
}

TEST_F(TextFixture, NormalWidthAndSpacingDrawLikeZero)
{
    item->SetText(QStringLiteral("Width 100"));
    const QImage plain = paint();
    // Width and spacing are percentages with 100 as normal, and the unset value has to draw the
    // same. The 300 below proves that the spacing has an effect at all.
    item->SetCharWidth(100);
    item->SetCharSpacing(100);
    EXPECT_EQ(paint(), plain);
    item->SetCharSpacing(300);
    EXPECT_NE(paint(), plain);
}

TEST_F(TextFixture, OverflowAlignsLeftForThisPaintOnly)
{
    item->SetText(QStringLiteral("a text far wider than the small frame it sits in"));
    item->SetTextMods(TDesignTextMods{TDesignTextMod::tmAlignLeftOnOverflow});
    paint();
    // The overflow changes the alignment used for drawing, while the property keeps its centred
    // value; otherwise a shorter text would stay on the left later.
    EXPECT_EQ(item->ActiveAlignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(item->Alignment(), TAlignment::taCenter);
}

TEST_F(TextFixture, ClippedTextStaysInsideItsRectangle)
{
    item->SetText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    item->Font().SetSize(20);
    item->SetClipped(true);
    paint();
    const TRect r = item->RectPixels().Normalized();
    bool inside = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Right and bottom are the first pixels outside the rectangle, so they are excluded.
            // The flag below guards against a clip that passes by drawing nothing.
            const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            if (!in)
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            else
                inside |= image.pixel(x, y) != qRgb(255, 255, 255);
        }
    EXPECT_TRUE(inside);
    // Whole characters that fit are drawn as they are; only a text that
    // still overflows (here higher than the frame) goes through the buffer.
    EXPECT_TRUE(item->ClipBuffer().isNull());
    // A size of 200 points is some 267 pixels high, against a frame of 10 mm or 38 pixels, so
    // leaving out characters cannot make the text fit.
    item->Font().SetSize(200);
    image.fill(Qt::white);
    paint();
    const QImage& buf = item->ClipBuffer();
    ASSERT_FALSE(buf.isNull());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)) {
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
}

// A clipped field keeps the characters its own glyphs fit, at every zoom of
// the box and on every printer: a 6.2 mm field at 9 pt bold holds "P10"
// (5.7 mm) whole and ends "P1000" (7.6 mm) after the same "P10".
TEST_F(TextFixture, ClippedTextKeepsWhatFitsAtEveryZoomAndResolution)
{
    // The frame is given in Mu: 6200 is the 6.2 mm width on which the two texts are judged.
    item->SetMuBounds(2000, 2000, 6200, 10000);
    item->Font().SetName(QStringLiteral("Arial"));
    item->Font().SetStyle(TFontStyles{TFontStyle::fsBold});
    item->SetClipped(true);
    const int points = 9;
    for (const char* text : {"P10", "P1000"}) {
        item->SetText(QString::fromLatin1(text));
        for (int percent : {100, 200, 400}) {
            box.SetScalePercent(percent);
            QImage big(400, 200, QImage::Format_RGB32);
            big.fill(Qt::white);
            plat::Canvas c(&big);
            // The size is set again in each pass because the printer loop further down leaves its
            // scaled size on the same font, which the second text would inherit.
            item->Font().SetSize(points);
            item->Paint(c);
            EXPECT_EQ(pieces(), QStringLiteral("P10")) << text << " at " << percent << " %";
        }
        // Undoes the last zoom of 400 %, so that the printer passes depend on the rectangle and
        // font handed to them and not on the box.
        box.SetScalePercent(100);
        // A printer: the field's rectangle in the printer's dots, the font
        // scaled to them, as the field painter asks.
        for (int dpi : {203, 300, 600}) {
            QImage page(400, 300, QImage::Format_RGB32);
            page.fill(Qt::white);
            plat::Canvas c(&page);
            // Scales the size from the screen's 96 dpi to the printer: 9 points become 19 at 203
            // dpi, 28 at 300 and 56 at 600.
            item->Font().SetSize(int(std::lround(points * dpi / 96.0)));
            // Millimetres to printer dots: at 300 dpi the field is 73 by 118. At 600 dpi it is 146
            // by 236, which still fits the 400 by 300 page with its offset of 10.
            const int w = int(std::lround(6.2 / 25.4 * dpi)), h = int(std::lround(10 / 25.4 * dpi));
            item->RenderTo(c, TRect{10, 10, 10 + w, 10 + h}, 1.0);
            EXPECT_EQ(pieces(), QStringLiteral("P10")) << text << " at " << dpi << " dpi";
        }
    }
}

// A text the designer fits to its field (by the screen's hinted widths)
// keeps every character when clipping measures it unhinted.
TEST_F(TextFixture, AFittedTextKeepsItsLastCharacterWhenClipped)
{
    item->SetMuBounds(2000, 2000, 50000, 25000);
    item->Font().SetName(QStringLiteral("Arial"));
    item->Font().SetStyle(TFontStyles{TFontStyle::fsBold});
    item->SetClipped(true);
    // The font is now chosen so that the text just fills the field. That leaves hardly any spare
    // width, so the slightest difference between two ways of measuring would cost the last
    // character.
    item->SetTextAutoSize(TDesignTextAutoSize::tasFont);
    for (const char* text : {"AS-1", "AS-22", "CAB-001", "W", "P10"}) {
        item->SetText(QString::fromLatin1(text));
        QImage big(400, 200, QImage::Format_RGB32);
        big.fill(Qt::white);
        plat::Canvas c(&big);
        item->Paint(c);
        EXPECT_EQ(pieces(), QString::fromLatin1(text)) << text;
    }
}

TEST_F(TextFixture, RotationTurnsTheCanvasFont)
{
    item->SetText(QStringLiteral("R"));
    item->SetAngle(90);
    plat::Canvas c(&image);
    item->Paint(c);
    // The item turns clockwise, the canvas font counts anticlockwise in tenths of a degree: 3600 -
    // 900 = 2700.
    EXPECT_EQ(c.font.Orientation, 2700);
}

TEST_F(TextFixture, SettersNormaliseAndFrameModeFixesTheSize)
{
    item->SetCharAngle(370);
    EXPECT_EQ(item->CharAngle(), 10);
    // The remainder keeps its sign, so -370 becomes -10 and not 350.
    item->SetCharAngle(-370);
    EXPECT_EQ(item->CharAngle(), -10);

    item->SetTextAutoSize(TDesignTextAutoSize::tasFrame);
    const double w = item->WidthMM();
    // In frame mode the size follows from the text, so a width set from outside has no effect.
    item->SetWidthMM(w + 10);
    EXPECT_DOUBLE_EQ(item->WidthMM(), w);
    TItemOptions opts = item->Options();
    // Allowing the user to size the item contradicts a frame fitted to its text, so including
    // canSize switches the mode to tasNone.
    opts.Include(TItemOption::canSize);
    item->SetOptions(opts);
    EXPECT_EQ(item->TextAutoSize(), TDesignTextAutoSize::tasNone);

    item->SetRoundnessMM(1.5);
    EXPECT_DOUBLE_EQ(item->RoundnessMM(), 1.5);
    // A point is 25.4 / 72 mm, so 4.2333 mm are 12 points.
    item->SetFontSizeMM(4.2333);
    EXPECT_EQ(item->Font().Size(), 12);
}

TEST(TextItemJson, NewKeysRoundTripAndDefaultsStayOut)
{
    TDesignBox box;
    TDesignBoxItemText a(&box);
    plat::JsonObject plain;
    a.SaveToJson(plain);
    // These keys are left out while their values are defaults; the font size, checked below, is
    // written even for an untouched item.
    for (const char* key : {"roundnessMu", "textHintColour", "colourCoded", "colourScheme", "colourSchemeBG",
                            "colourSchemeFG"})
        EXPECT_EQ(plain.find(QString::fromLatin1(key)), nullptr) << key;
    EXPECT_NE(plain.find(QStringLiteral("fontSizeMu")), nullptr);

    a.SetText(QStringLiteral("x"));
    a.SetRoundnessMM(2);
    a.SetTextHintColour(0x00123456);
    a.SetColourCoded(true);
    a.SetColourScheme(3);
    a.SetColourSchemeBG(0x00FF0000);
    a.SetColourSchemeFG(0x0000FF00);
    a.SetCharMods(TDesignCharMods{TDesignCharMod::cmSlashZero});
    plat::JsonObject j;
    a.SaveToJson(j);
    TDesignBoxItemText b(&box);
    b.LoadFromJson(j);
    EXPECT_DOUBLE_EQ(b.RoundnessMM(), 2);
    EXPECT_EQ(b.TextHintColour(), TColor(0x00123456));
    EXPECT_TRUE(b.ColourCoded());
    EXPECT_EQ(b.ColourScheme(), 3);
    EXPECT_EQ(b.ColourSchemeBG(), TColor(0x00FF0000));
    EXPECT_EQ(b.ColourSchemeFG(), TColor(0x0000FF00));
    EXPECT_TRUE(b.CharMods().Contains(TDesignCharMod::cmSlashZero));

    TDesignBoxItemText copy(&box);
    // AssignTo copies from the object it is called on into its argument; the new properties have
    // to be carried here as well as in the JSON.
    a.AssignTo(copy);
    EXPECT_EQ(copy.ColourScheme(), 3);
    EXPECT_DOUBLE_EQ(copy.RoundnessMM(), 2);
}

TEST(TextItemJson, AutoSizeLoadingRules)
{
    TDesignBox box;
    // A stored tasClip loads as no auto-size plus clipping, and tmClipToRect sets clipping beside
    // another mode. With the separate keys, autoSizeFrame selects the frame mode; without it the
    // mode is tasFont even though autoSizeFont is false.
    struct Case {
        const char* json;
        TDesignTextAutoSize mode;
        bool clipped;
    } cases[] = {
        {R"({"textAutoSize":"tasClip"})", TDesignTextAutoSize::tasNone, true},
        {R"({"textAutoSize":"tasStretch","textMods":["tmClipToRect"]})", TDesignTextAutoSize::tasStretch, true},
        {R"({"autoSizeFont":false,"autoSizeFrame":true})", TDesignTextAutoSize::tasFrame, false},
        {R"({"autoSizeFont":false,"clipText":true})", TDesignTextAutoSize::tasFont, true},
    };
    for (const auto& c : cases) {
        TDesignBoxItemText t(&box);
        // The parsed value is a temporary that lives until the end of this statement, so the
        // object inside it may be used for the load but not kept.
        t.LoadFromJson(*plat::JsonValue::parse(QString::fromUtf8(c.json)).toObject());
        EXPECT_EQ(t.TextAutoSize(), c.mode) << c.json;
        EXPECT_EQ(t.Clipped(), c.clipped) << c.json;
    }
}

TEST(VirtualTextCanvas, TextComesFromAndGoesBackToTheCaller)
{
    TDesignBox box;
    TDesignBoxCanvas c(&box);
    // Both callbacks hold this string by reference, so it must outlive their use by the items. The
    // item asks for its text through get and hands edits back through set.
    QString source = QStringLiteral("Linked value");
    auto get = [&](TDesignBoxItemBaseText*, QString& t) { t = source; };
    auto set = [&](TDesignBoxItemBaseText*, const QString& t) { source = t; };
    auto cls = [](TDesignBox* b) { return new TDesignBoxItemVirtualText(b); };
    // The canvas passes its current brush on to the items it creates, so the colour has to be set
    // before the call.
    c.Brush().SetColor(0x00FF00FF);
    auto* v = c.VirtualTextOut(cls, 5, 6, get, set);
    ASSERT_EQ(box.Items().Count(), 1);
    EXPECT_TRUE(v->isLinked());
    EXPECT_EQ(v->GetText(), QStringLiteral("Linked value"));
    EXPECT_NEAR(v->LeftMM(), 5, 0.01);
    EXPECT_NEAR(v->WidthMM(), c.TextWidth(QStringLiteral("Linked value")), 0.05);
    EXPECT_EQ(v->Brush().Color(), TColor(0x00FF00FF));
    v->SetText(QStringLiteral("typed"));
    EXPECT_EQ(source, QStringLiteral("typed"));
    plat::JsonObject j;
    v->SaveToJson(j);
    // The text of a linked item belongs to the caller and is not stored with the design.
    EXPECT_EQ(j.find(QStringLiteral("text")), nullptr);

    TRectF r{10, 10, 50, 30};
    // The flags choose the alignment and the layout. Without tfCalcRect the item keeps the given
    // rectangle, 50 - 10 = 40 mm wide.
    auto* boxed = c.VirtualTextRect(cls, r, get, set, TTextFormat{TTextFormats::tfRight, TTextFormats::tfBottom});
    EXPECT_EQ(boxed->Alignment(), TAlignment::taRightJustify);
    EXPECT_EQ(boxed->Layout(), TTextLayout::tlBottom);
    EXPECT_EQ(boxed->TextAutoSize(), TDesignTextAutoSize::tasNone);
    EXPECT_NEAR(boxed->WidthMM(), 40, 0.01);

    // No flags: centred both ways, whatever the design defaults say.
    box.Defaults().TextAlignment = TAlignment::taLeftJustify;
    TRectF r2{0, 0, 30, 10};
    auto* centred = c.VirtualTextRect(cls, r2, get, set, TTextFormat{});
    EXPECT_EQ(centred->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(centred->Layout(), TTextLayout::tlCenter);

    TRectF r3{0, 40, 80, 60};
    // With tfCalcRect the rectangle is also a result: its width shrinks from 80 mm to that of the
    // text, which by now is "typed", while the left edge stays.
    auto* fitted = c.VirtualTextRect(cls, r3, get, set, TTextFormat{TTextFormats::tfCalcRect});
    EXPECT_EQ(fitted->TextAutoSize(), TDesignTextAutoSize::tasFrame);
    EXPECT_NEAR(r3.Left, 0, 0.01);
    EXPECT_NEAR(r3.Right - r3.Left, c.TextWidth(source), 0.2);
    // Each of the four calls added an item of its own to the box.
    EXPECT_EQ(box.Items().Count(), 4);
}
