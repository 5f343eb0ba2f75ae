// Canvas option objects, document properties, printer metrics and custom properties.
#include "designer/DesignBox.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "tests/designer/DesignerTestSupport.h"

#include <gtest/gtest.h>

namespace {
// The label printer gives no vertical resolution.
using FakePrinters = TFakeDesignPrinters;

// Installs a fake printer source for each test and removes it afterwards, so later tests do not
// depend on it. GoogleTest builds a new fixture object per test, which means a changed current
// printer does not carry over either.
class PrinterMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { SetDesignPrinterSource(printers); }
    void TearDown() override { SetDesignPrinterSource(nullptr); }
    std::shared_ptr<FakePrinters> printers = std::make_shared<FakePrinters>(0, 0);
};
} // namespace

// The values matter beyond new boxes. The selection style and the defaults leave most unchanged
// values out of their JSON, so a changed default would also change what an already saved document
// means when it is read.
TEST(DesignOptions, Defaults)
{
    TDesignBox box;
    EXPECT_FALSE(box.GridOptions().Visible());
    EXPECT_DOUBLE_EQ(box.GridOptions().SizeMm(), 5.0);
    EXPECT_EQ(box.GridOptions().Color(), 0x00F7E1CE);
    EXPECT_EQ(box.GridOptions().Style(), TDesignBoxGridStyle::dbgsBoth);
    EXPECT_TRUE(box.RulerOptions().Visible());
    EXPECT_EQ(box.RulerOptions().Units(), QStringLiteral("mm"));
    EXPECT_EQ(box.RulerOptions().BackgroundColor(), clWhite);
    EXPECT_TRUE(box.MouseInteraction().DragSelect);
    EXPECT_EQ(box.MouseInteraction().LivePropColor, 0x008FBC8F);
    EXPECT_EQ(box.SelectionStyle().Color(), clHotLight);
    EXPECT_EQ(box.SelectionStyle().GrabHandleNoSize(), TDesignSelectionGrabHandleStyle::ghsNone);
    EXPECT_TRUE(box.Guides().SnapToGuides());
    EXPECT_DOUBLE_EQ(box.Guides().SnapProximityMM(), 2.5);
    EXPECT_EQ(box.AlignmentGuideOptions().Colour, 0x008B3D48);
    EXPECT_EQ(box.AlignmentGuideOptions().Style, TPenStyle::psDash);
    EXPECT_EQ(box.AlignmentGuideOptions().ThresholdMu, 250);
    EXPECT_EQ(box.Background().Position(), TDesignBoxBackgroundPosition::bgStretch);
    EXPECT_EQ(box.Background().BackgroundColorTo(), clNone);
    EXPECT_EQ(box.Defaults().TextAutoSize, TDesignTextAutoSize::tasFont);
    EXPECT_EQ(box.Defaults().PolygonSides, 5);
    EXPECT_EQ(box.Defaults().PasteTextBoxClass, QStringLiteral("TDesignBoxItemTextBox"));
    EXPECT_TRUE(box.WorkArea().Active());
    EXPECT_FALSE(box.PageOptions().StretchWidth);
}

TEST(DesignOptions, GridVisibilityNeedsAPitch)
{
    TDesignBox box;
    box.GridOptions().SetVisible(true);
    EXPECT_TRUE(box.GridOptions().Visible());
    // Visible() combines the flag with the pitch. The flag is still set here, but a grid without a
    // pitch reports itself as hidden.
    box.GridOptions().SetSizeMm(0);
    EXPECT_FALSE(box.GridOptions().Visible());

    plat::JsonObject doc;
    doc.add(QStringLiteral("gridSizeMM"), 2.5);
    box.GridOptions().LoadFromJson(doc);
    EXPECT_DOUBLE_EQ(box.GridOptions().SizeMm(), 2.5);
    // The setter accepts 0 but reading does not: a stored pitch of 0 is replaced by a positive
    // one.
    doc.set(QStringLiteral("gridSizeMM"), 0);
    box.GridOptions().LoadFromJson(doc);
    EXPECT_GT(box.GridOptions().SizeMm(), 0); // no later snap divides by zero
}

TEST(DesignOptions, RulerUnitsFollowMeasurementSystem)
{
    TDesignBox box;
    auto& r = box.RulerOptions();
    // Choosing a system through the setter also replaces the unit text, here "mm" with "in".
    r.SetMeasurementSystem(TDesignMeasurementSystem::dbImperial);
    EXPECT_EQ(r.Units(), QStringLiteral("in"));
    plat::JsonObject doc;
    doc.add(QStringLiteral("rulerUnits"), QStringLiteral("mm."));
    doc.add(QStringLiteral("measurementSystem"), QStringLiteral("dbMetricCent"));
    // Both keys are present and the text must survive, so reading the system must not overwrite
    // the units the way the setter does.
    r.LoadFromJson(doc);
    EXPECT_EQ(r.MeasurementSystem(), TDesignMeasurementSystem::dbMetricCent);
    EXPECT_EQ(r.Units(), QStringLiteral("mm.")); // reading keeps the stored text
}

TEST(DesignOptions, DefaultSelectionStyleWritesOnlyInactiveColor)
{
    TDesignSelectionStyle s;
    plat::JsonObject o;
    s.SaveToJson(o);
    // Values equal to the default are left out, except inactiveColor, which is written even when
    // unchanged. Comparing the whole string also fixes the key order.
    EXPECT_EQ(o.toJsonString(), QStringLiteral(R"({"inactiveColor":"clBlack"})"));

    s.SetColor(clRed);
    s.SetPenWidth(2);
    s.SetGrabHandleCanSize(TDesignSelectionGrabHandleStyle::ghsCircle);
    plat::JsonObject all;
    s.SaveToJson(all);
    EXPECT_EQ(all.toJsonString(),
              QStringLiteral(R"({"color":"clRed","inactiveColor":"clBlack","penWidth":2,"grabHandleCanSize":"ghsCircle"})"));
    int notified = 0;
    TDesignSelectionStyle t;
    t.fInternalOnChange = [&](TDesignSelectionStyle*) { ++notified; };
    t.LoadFromJson(all);
    EXPECT_TRUE(t.SameValues(s));
    // Four keys are read but only three calls arrive, one each for colour, pen width and grab
    // handle. Reading inactiveColor does not notify.
    EXPECT_EQ(notified, 3);
}

TEST(DesignOptions, DefaultsJsonAndOlderAutoSizeKeys)
{
    TDesignBoxDefaults d;
    plat::JsonObject o;
    d.SaveToJson(o);
    // The "defaults" object is written even when it has nothing to hold.
    EXPECT_EQ(o.toJsonString(), QStringLiteral(R"({"defaults":{}})"));

    // Two older flags stand in for textAutoSize when that key is missing. autoSizeFrame alone
    // gives tasFrame, autoSizeFont set to false gives tasNone, and no key at all gives tasFont. In
    // the last case textAutoSize wins although autoSizeFont is true.
    struct Case { const char* json; TDesignTextAutoSize expect; } cases[] = {
        {R"({"defaults":{"autoSizeFont":false,"autoSizeFrame":true}})", TDesignTextAutoSize::tasFrame},
        {R"({"defaults":{}})", TDesignTextAutoSize::tasFont},
        {R"({"defaults":{"autoSizeFont":false}})", TDesignTextAutoSize::tasNone},
        {R"({"defaults":{"textAutoSize":"tasStretch","autoSizeFont":true}})", TDesignTextAutoSize::tasStretch},
    };
    for (auto c : cases) {
        TDesignBoxDefaults x;
        // Starting from tasNone proves that the tasFont of the empty case is set by reading and is
        // not just left over from the constructor.
        x.TextAutoSize = TDesignTextAutoSize::tasNone;
        x.LoadFromJson(plat::JsonObject::parse(QString::fromLatin1(c.json)));
        EXPECT_EQ(x.TextAutoSize, c.expect) << c.json;
    }
    TDesignBoxDefaults clamp;
    // Out-of-range numbers are raised to the lowest allowed value without an error: 0 sides become
    // MinPolygonSides and a length of -4 becomes 0.
    clamp.LoadFromJson(plat::JsonObject::parse(QStringLiteral(R"({"defaults":{"polygonSides":0,"editorMaxLength":-4}})")));
    EXPECT_EQ(clamp.PolygonSides, TDesignBoxDefaults::MinPolygonSides);
    EXPECT_EQ(clamp.EditorMaxLength, 0);

    d.RectRadiusMu = 500;
    d.TextAlignment = TAlignment::taLeftJustify;
    d.PasteTextClass = QStringLiteral("TOther");
    TDesignBoxDefaults copy;
    copy.Assign(d);
    EXPECT_EQ(copy.RectRadiusMu, 500);
    EXPECT_EQ(copy.TextAlignment, TAlignment::taLeftJustify);
    // Assign leaves the paste classes out, so the copy keeps its own default and not "TOther".
    EXPECT_EQ(copy.PasteTextClass, QStringLiteral("TDesignBoxItemText")); // not copied
}

TEST(DesignOptions, GuideProximityAndList)
{
    TDesignBoxGuide g;
    g.SetPositionMM(10);
    // A rectangle from 8 mm to 20 mm (pixels at 96 dpi, 1 px = 0.2646 mm).
    const TRect r{0, 30, 10, 76}; // 7.94 .. 20.11 mm
    // The result is the signed distance from the nearer edge, guide minus edge. The guide at 10 mm
    // is 2.06 mm past the top edge and 10.11 mm before the bottom one, so the top edge is used.
    EXPECT_NEAR(g.getProximityTo(r, 1.0), 10 - 7.9375, 1e-3);
    const TRect nearBottom{0, 0, 10, 40}; // 0 .. 10.58 mm
    // Here the bottom edge is nearer and lies beyond the guide, so the result is negative, about
    // -0.58. Callers that compare it with a threshold need the absolute value.
    EXPECT_NEAR(g.getProximityTo(nearBottom, 1.0), 10 - 10.5833, 1e-3);
    g.Orientation = TDesignOrientation::doVert;
    // A vertical guide is measured against left and right. The scale of 2 is applied to the guide,
    // 10 mm becoming 20, while the rectangle's pixels are converted as they are: 76 pixels are
    // 20.11 mm, so the result is about -0.11.
    EXPECT_NEAR(g.getProximityTo(TRect{30, 0, 76, 0}, 2.0), 20 - 20.1083, 1e-3);

    TDesignBox box;
    auto& guides = box.Guides();
    guides.AddGuide(TDesignOrientation::doHorz, 12.3456, TPenStyle::psDot, clRed, 2);
    guides.AddGuide(TDesignOrientation::doVert, 40, TPenStyle::psSolid, clBlack, 1);
    EXPECT_EQ(guides.Count(), 2);
    // The position is cut to whole mu: 12.3456 mm is 12345.6 and becomes 12345.
    EXPECT_EQ(guides.Items(0)->PositionMu(), 12345);
    // Two guides have the indices 0 and 1, so 2 is the first invalid one and raises an exception
    // instead of returning null.
    EXPECT_THROW(guides.Items(2), plat::Exception);
    guides.Remove(guides.Items(0));
    EXPECT_EQ(guides.Count(), 1);

    TDesignBox other;
    other.Guides().SetOnTop(true);
    // Only settings such as OnTop are taken over. The source has no guides, yet the one here
    // stays.
    guides.Assign(other.Guides());
    EXPECT_TRUE(guides.OnTop());
    EXPECT_EQ(guides.Count(), 1); // the lines are not copied
}

TEST(DesignOptions, GuidesJsonReplacesList)
{
    TDesignBox box;
    box.Guides().AddGuide(TDesignOrientation::doVert, 5, TPenStyle::psSolid, clBlack, 1);
    plat::JsonObject doc;
    box.Guides().SaveToJson(doc);
    EXPECT_EQ(doc.toJsonString(),
              QStringLiteral(R"({"guides":{"visible":true,"onTop":false,"snapToGuides":true,"items":[)"
                             R"({"positionMu":5000,"lineColour":"clBlack","lineWidthPx":1,"lineStyle":"psSolid","orientation":"doVert"}]}})"));
    TDesignBox other;
    other.Guides().AddGuide(TDesignOrientation::doHorz, 1, TPenStyle::psSolid, clBlack, 1);
    other.Guides().AddGuide(TDesignOrientation::doHorz, 2, TPenStyle::psSolid, clBlack, 1);
    other.Guides().LoadFromJson(plat::JsonObject());
    EXPECT_EQ(other.Guides().Count(), 2); // no "guides": kept
    // When "guides" is present the list is replaced and not extended: two old lines and one read
    // line give a count of 1.
    other.Guides().LoadFromJson(doc);
    // ASSERT_EQ ends the test on a mismatch, so Items(0) below is not reached with an empty list.
    ASSERT_EQ(other.Guides().Count(), 1);
    EXPECT_EQ(other.Guides().Items(0)->Orientation, TDesignOrientation::doVert);
}

TEST(DesignOptions, AlignGuideBackgroundAndPageJson)
{
    TDesignBox box;
    plat::JsonObject doc;
    box.AlignmentGuideOptions().SaveToJson(doc);
    // Unlike the selection style, this object is written in full even when all values are
    // defaults. The colour appears as a $ and hexadecimal digits, whereas clBlack elsewhere is
    // written by name.
    EXPECT_EQ(doc.toJsonString(),
              QStringLiteral(R"({"alignmentGuideOptions":{"active":true,"colour":"$008B3D48","style":"psDash","widthPx":1,"thresholdMu":250,"permalign":false}})"));

    plat::JsonObject bg;
    box.Background().SetLeftMM(2);
    box.Background().SetPosition(TDesignBoxBackgroundPosition::bgDesigned);
    box.Background().SaveToJson(bg);
    EXPECT_EQ(bg.toJsonString(),
              QStringLiteral(R"({"imageData":"","filename":"","position":"bgDesigned","leftMu":2000,"topMu":0,)"
                             R"("widthMu":0,"heightMu":0,"gradient":"dgNone","backgroundColorTo":"clNone"})"));
    TDesignBox other;
    other.Background().LoadFromJson(bg);
    EXPECT_EQ(other.Background().Position(), TDesignBoxBackgroundPosition::bgDesigned);
    EXPECT_DOUBLE_EQ(other.Background().LeftMM(), 2);
    // Reading the background also updates the canvas state of its box: 2 mm is 7.56 pixels at 96
    // dpi, rounded to 8.
    EXPECT_EQ(other.CanvasState().BGPos.x, 8);

    plat::JsonObject po;
    box.PageOptions().StretchHeight = true;
    box.PageOptions().SaveToJson(po);
    // All three page flags are written, including those that are false.
    EXPECT_EQ(po.toJsonString(), QStringLiteral(R"({"keepOriginalSize":false,"stretchWidth":false,"stretchHeight":true})"));
}

TEST(DesignOptions, BadColourTextEndsReading)
{
    TDesignBox box;
    // Colour text that cannot be converted is not replaced by a default here. The exception
    // reaches the caller, who must expect a partly read document.
    EXPECT_THROW(box.RulerOptions().LoadFromJson(
                     plat::JsonObject::parse(QStringLiteral(R"({"rulerForegroundColor":"purplish"})"))),
                 plat::EConvertError);
}

TEST_F(PrinterMetricsTest, A4At600Dpi)
{
    // The screen resolution has to be fixed first, because the pixel results below are converted
    // from the printer's 600 dpi to it.
    SetScreenPixelsPerInch(96);
    TDesignPrinterMetrics m;
    EXPECT_EQ(m.PrinterIndex(), 0);
    // The Prn values are in printer pixels, and multiplying by 96 / 600 gives the screen values:
    // 100 becomes 16, and 137 becomes 21.92, rounded to 22.
    EXPECT_EQ(m.PrnLeft(), 100);
    EXPECT_EQ(m.PrnTop(), 100);
    EXPECT_EQ(m.PrnRight(), 100);
    EXPECT_EQ(m.PrnBottom(), 137);
    EXPECT_EQ(m.PrintableWidth(), 762);
    EXPECT_EQ(m.PrintableHeight(), 1085); // 6779 * 96 / 600 = 1084.64
    EXPECT_EQ(m.LeftMargin(), 16);
    EXPECT_EQ(m.BottomMargin(), 22);
    // Millimetres come straight from printer pixels, 4760 * 25.4 / 600 = 201.5067. Going back from
    // the rounded 762 screen pixels would give 201.61.
    EXPECT_NEAR(m.PrintableWidthMM(), 201.5067, 1e-3);
    EXPECT_NEAR(m.BottomMarginMM(), 5.7997, 1e-3);
    EXPECT_EQ(m.PageWidth(), 4760);

    // LeftMargin keeps reporting the printer's own margin after this call; 50 mm would be 189
    // pixels.
    m.SetLeftMarginMM(50);
    EXPECT_EQ(m.LeftMargin(), 16);

    const auto r = m.MarginRectangles({0, 0}, 1.0);
    // The page is the printable area plus the margins on both sides, 794 by 1123 pixels, which
    // matches A4 at 96 dpi. The printable rectangle is the same area moved in by the left and top
    // margins.
    EXPECT_EQ(r.page, (TRect{0, 0, 16 + 762 + 16, 16 + 1085 + 22}));
    EXPECT_EQ(r.printable, (TRect{16, 16, 778, 1101}));

    plat::JsonObject o;
    m.SaveToJsonObject(o);
    EXPECT_EQ(o.keyAt(0), QStringLiteral("PrinterIndex"));
    EXPECT_EQ(o.getInt(QStringLiteral("PrintableWidth")), 762);
    EXPECT_EQ(o.count(), 13);
}

TEST_F(PrinterMetricsTest, PrinterIndexAndNotifications)
{
    TDesignPrinterMetrics m;
    int changes = 0;
    m.OnChangePrinter = [&](TDesignPrinterMetrics*) { ++changes; };
    // Selecting the printer that is already active does not notify.
    m.SetPrinterIndex(0);
    EXPECT_EQ(changes, 0);
    // An index outside the list is refused before anything is changed, so the metrics still
    // describe printer 0 afterwards.
    EXPECT_THROW(m.SetPrinterIndex(-1), plat::Exception);
    EXPECT_THROW(m.SetPrinterIndex(2), plat::Exception);
    EXPECT_EQ(m.PrintableWidth(), 762); // unchanged after the errors
    m.SetShowMargins(true);
    // Repeating the same value is silent, which is why two calls count as one change.
    m.SetShowMargins(true);
    EXPECT_EQ(changes, 1);
    m.SetPrinterIndex(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(m.Orientation(), TPrinterOrientation::poLandscape);
    // The usual conversion divides by the printer's resolution, so a vertical resolution of 0
    // needs its own case.
    EXPECT_EQ(m.PrintableHeight(), 0); // a resolution of 0 gives 0 screen pixels
    EXPECT_EQ(printers->current, 0);   // the system's printer is selected again

    // The index may also be stored as text. A printer that does not exist still raises an
    // exception on loading and is not swapped for another one.
    const auto asText = plat::JsonObject::parse(QStringLiteral(R"({"PrinterIndex":"0"})"));
    m.LoadFromJsonObject(&asText);
    EXPECT_EQ(m.PrinterIndex(), 0);
    const auto missing = plat::JsonObject::parse(QStringLiteral(R"({"PrinterIndex":7})"));
    EXPECT_THROW(m.LoadFromJsonObject(&missing), plat::Exception);
}

TEST(DesignDocumentProperties, JsonForms)
{
    TDesignDocumentProperties p;
    plat::JsonObject parent;
    p.SaveToJson(parent);
    EXPECT_EQ(parent.toJsonString(),
              QStringLiteral(R"({"DesignDocumentProperties":{"Version":"","TemplateID":"","Description":""}})"));
    p.Description = QStringLiteral("keep");
    // Blank text counts as nothing to read: no error, and the properties stay as they were.
    p.LoadFromJson(QStringLiteral("   "));
    EXPECT_EQ(p.Description, QStringLiteral("keep"));
    try {
        p.LoadFromJson(QStringLiteral("[1]"));
        // FAIL() is reached only when no exception came. It returns from the test and does not
        // throw, so the catch block cannot swallow it.
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid JSON: root must be an object."));
    }
    try {
        // Text that cannot be parsed and valid JSON with a root other than an object, such as
        // "[1]", have different messages.
        p.LoadFromJson(QStringLiteral("{\"Version\":"));
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid JSON: parse failed."));
    }
    // A number is accepted and stored as text, and the missing Description keeps its value.
    p.LoadFromJson(QStringLiteral(R"({"Version":3})"));
    EXPECT_EQ(p.Version, QStringLiteral("3"));
    EXPECT_EQ(p.Description, QStringLiteral("keep"));
    TDesignDocumentProperties q;
    // The parent was saved before any text was set. Reading it finds the nested object that
    // SaveToJson wrote and yields an empty Version.
    q.LoadFromJsonParent(&parent);
    EXPECT_TRUE(q.Version.isEmpty());
}

TEST(DesignCustomProperties, NamesIgnoreCase)
{
    TDesignBoxCustomProperties c;
    c.AddOrSet(QStringLiteral("Colour"), QStringLiteral("red"));
    EXPECT_EQ(c.GetItem(QStringLiteral("COLOUR")), QStringLiteral("red"));
    // Names are stored in lower case, so the spelling "Colour" is lost.
    EXPECT_EQ(c.Names(), QStringList{QStringLiteral("colour")});
    QString v;
    EXPECT_TRUE(c.TryGet(QStringLiteral("colour"), v));
    EXPECT_EQ(c.GetValue(QStringLiteral("size"), QStringLiteral("n/a")), QStringLiteral("n/a"));
    EXPECT_TRUE(c.Remove(QStringLiteral("colour")));
    EXPECT_FALSE(c.Remove(QStringLiteral("colour")));
    // v still holds "red" from the earlier lookup. A failed TryGet clears it, so a caller does not
    // go on with an old value.
    EXPECT_FALSE(c.TryGet(QStringLiteral("colour"), v));
    EXPECT_TRUE(v.isEmpty());
    EXPECT_THROW(c.AddOrSet(QString(), QStringLiteral("x")), plat::Exception);

    // "A" and "a" are two keys in the JSON but one name here, and the later one wins with "two".
    // The null is skipped, while the nested object is kept as a name with empty text, so two
    // entries remain.
    const auto obj = plat::JsonObject::parse(QStringLiteral(R"({"A":1,"b":null,"c":{"x":1},"a":"two"})"));
    c.AddOrSet(QStringLiteral("old"), QStringLiteral("gone"));
    // With true the existing entries are dropped first, which is why "old" does not show up in the
    // count.
    c.LoadFromJsonObject(&obj, true);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetItem(QStringLiteral("a")), QStringLiteral("two"));
    EXPECT_EQ(c.GetItem(QStringLiteral("c")), QString());
    EXPECT_TRUE(c.Contains(QStringLiteral("C")));
    EXPECT_EQ(c.AsJsonObject().toJsonString(), QStringLiteral(R"({"a":"two","c":""})"));

    const auto bad = plat::JsonObject::parse(QStringLiteral(R"({"k":"v","":"x","z":"1"})"));
    TDesignBoxCustomProperties d;
    // Entries are stored one by one and not undone on an error: "k" is in, the empty name throws,
    // and "z" is never reached.
    EXPECT_THROW(d.LoadFromJsonObject(&bad, false), plat::Exception);
    EXPECT_EQ(d.Count(), 1); // what came before the empty name stays
}
