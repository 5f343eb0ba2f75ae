// The panel label items: names and defaults, cut-mark kinds and lengths,
// their keys in the design document (unknown names read as defaults) and
// the field item's cached painting and what it draws of the split's data.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "barcodes/BarData.h"
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxRegistry.h"
#include "panels/model/Design_LabelItems.h"
#include "platform/json/Json.h"
#include "platform/rtl/DateTime.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QImage>

#include <memory>

namespace {

// Items are created against this box. Those made as local variables are gone before it is; those
// passed to Items().Add belong to the box.
class LabelItems : public PanelsTest {
protected:
    TDesignBox box;
};

TEST_F(LabelItems, RegisteredClassesAndDescriptions)
{
    // The names are looked up as text, so their spelling counts, including the small i in
    // TTitleLabelitem. The caller owns the item it gets back.
    for (const char* n : {"TLabelBaseCutMark", "TLabelGroupCutMark", "TLabelJobCutMark", "TRollMargin", "TLabelMargin",
                          "TLabelGroupSpace", "TBaseLabelItem", "TLabelItem", "TTitleLabelitem", "TLabelFieldItem"}) {
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(QLatin1String(n), &box));
        ASSERT_TRUE(item) << n;
        EXPECT_EQ(item->ClassName(), QLatin1String(n));
    }
    // These classes can be constructed directly, as other tests do, but not by name.
    for (const char* n : {"TLabelCustomCutMark", "TLabelPanelCutMark", "TPanelBreak"})
        EXPECT_FALSE(IsDesignItemClassRegistered(QLatin1String(n))) << n;
    EXPECT_EQ(TTitleLabelitem(&box).GetDescription(), QStringLiteral("Label"));
    EXPECT_EQ(TLabelCustomCutMark(&box).GetDescription(), QStringLiteral("Base Cut Mark"));
    EXPECT_EQ(TLabelGroupSpace(&box).GetDescription(), QStringLiteral("Label Group Space"));
}

TEST_F(LabelItems, LabelSplitDownAndUserName)
{
    TLabelItem label(&box);
    // The row within a label counts from 1, so a 0 is raised to 1 and appears as Row1 in the name.
    // The build number also counts from 1, which is why build 1 has index 0 through the interface.
    label.SetSplitDown(0);
    label.SetBuildNumber(1);
    label.SetListIndex(0);
    label.SetLabelNumber(3);
    EXPECT_EQ(label.GetSplitDown(), 1);
    EXPECT_EQ(label.getUserName(), QStringLiteral("Build1 List0 Label3 Row1"));
    EXPECT_TRUE(label.Options().IsEmpty());
    const IPanelStripLabel& strip = label;
    EXPECT_EQ(strip.GetBuildIndex(), 0);
}

TEST_F(LabelItems, CutMarksShowWhenEveryKindIsActive)
{
    TLabelGroupCutMark group(&box);
    group.SetActiveCutMarks({cmGroup, cmPanel});
    EXPECT_EQ(group.GetActivePenStyle(), cpsDot);
    TLabelJobCutMark job(&box);
    job.SetActiveCutMarks({cmJobStart});
    EXPECT_EQ(job.GetActivePenStyle(), cpsClear);
    EXPECT_EQ(job.GetCutMarkKind(), pckJob);
    EXPECT_EQ(TLabelPanelCutMark(&box).CutMarkKinds(), (TCutMarks{cmPanel}));
    // The length is a tenth of the height, kept between 5 and 30 pixels times the scale. So 40
    // gives 5 and not 4, 400 stops at 30, and 20 at scale 2 is raised to 10.
    struct Case {
        int32_t height;
        double scale;
        int32_t length;
    } cases[] = {{60, 1, 6}, {40, 1, 5}, {400, 1, 30}, {120, 2, 12}, {20, 2, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(TLabelBaseCutMark::MarkLengthPx(c.height, c.scale), c.length) << c.height << " " << c.scale;
    EXPECT_EQ(TLabelBaseCutMark::BarWidthPx(0.35, 1), 2);
    EXPECT_EQ(TLabelBaseCutMark::BarWidthPx(3, 1), 5);
}

TEST_F(LabelItems, CutMarkBarsAreDrawnAtOneAndTwoThirds)
{
    box.SetPageWidthMM(20);
    box.SetPageHeightMM(20);
    auto* mark = new TLabelGroupCutMark(&box);
    // The box takes ownership of the mark. 15.875 / 25.4 * 96 is exactly 60, so a third and two
    // thirds of the height fall on the whole pixel rows 20 and 40.
    box.Items().Add(mark, TRectF{5, 0, 7, 15.875}); // 60 pixels tall at 96 dpi
    // A solid pen leaves no gaps in which a sampled pixel could happen to be light.
    mark->SetCutMarkPenStyle(cpsSolid);
    TDesignPaintState state;
    const QImage page = RenderDesignPage(box, state);
    const TRect r = mark->RectPixels();
    ASSERT_EQ(r.Height(), 60);
    const int cx = r.Left + r.Width() / 2;
    const auto dark = [&](int y) { return qGray(page.pixel(cx, y)) < 128; };
    EXPECT_TRUE(dark(r.Top + 20));
    EXPECT_TRUE(dark(r.Top + 40));
    // Rows 30 and 5 lie at least 10 pixels from a bar's position, so they stay light unless the
    // mark is drawn as one continuous line.
    EXPECT_FALSE(dark(r.Top + 30));
    EXPECT_FALSE(dark(r.Top + 5));
}

TEST_F(LabelItems, DocumentKeysAndUnknownNames)
{
    TLabelItem label(&box);
    label.SetMaterial(matAdhesive);
    label.SetOutlineStyle(TPenStyle::psDash);
    label.SetBuildNumber(2);
    plat::JsonObject json;
    label.SaveToJson(json);
    EXPECT_EQ(json.getString(QStringLiteral("fixing")), QStringLiteral("matAdhesive"));
    EXPECT_EQ(json.getString(QStringLiteral("outlineStyle")), QStringLiteral("psDash"));
    EXPECT_TRUE(json.getString(QStringLiteral("labelColor")).startsWith(QLatin1Char('$'))
                || json.getString(QStringLiteral("labelColor")).startsWith(QLatin1String("cl")));
    // Names that match no value must be read as defaults instead of failing the load or leaving
    // the old value in place.
    json.set(QStringLiteral("fixing"), QStringLiteral("matGlue"));
    json.set(QStringLiteral("outlineStyle"), QStringLiteral("psWavy"));
    json.set(QStringLiteral("itemAlignment"), QStringLiteral("ciaSideways"));
    TLabelItem back(&box);
    // Starting from the other material shows that loading really assigned the default; on a new
    // item, matNonAdhesive could simply have been left over.
    back.SetMaterial(matAdhesive);
    back.LoadFromJson(json);
    EXPECT_EQ(back.Material(), matNonAdhesive);
    EXPECT_EQ(back.OutlineStyle(), TPenStyle::psClear);
    EXPECT_EQ(back.itemAlignment(), ciaAsDesigned);
    EXPECT_EQ(back.GetBuildNumber(), 2);

    TRollMargin margin(&box);
    margin.SetLaterality(latRight);
    plat::JsonObject m;
    margin.SaveToJson(m);
    EXPECT_EQ(m.getString(QStringLiteral("laterality")), QStringLiteral("latRight"));
    m.set(QStringLiteral("laterality"), QStringLiteral("latMiddle"));
    margin.LoadFromJson(m);
    EXPECT_EQ(margin.Laterality(), latLeft);

    TLabelGroupCutMark cut(&box);
    plat::JsonObject c;
    cut.SaveToJson(c);
    EXPECT_EQ(c.getString(QStringLiteral("cutMarkPenStyle")), QStringLiteral("cpsDashDot"));
    c.set(QStringLiteral("cutMarkPenStyle"), QStringLiteral("cpsZigZag"));
    // The style is changed before loading for the same reason: cpsDashDot afterwards can only come
    // from handling the unknown name.
    cut.SetCutMarkPenStyle(cpsDot);
    cut.LoadFromJson(c);
    EXPECT_EQ(cut.GetActivePenStyle(), cpsDashDot);

    TLabelFieldItem field(&box);
    // The list and split indexes in the document are not taken over: the field keeps build 1, list
    // 0 and split 0.
    field.LoadFromJson(plat::JsonObject::parse(QByteArray(R"({"obj":"TLabelFieldItem","listIndex":4,"splitIndex":3})")));
    EXPECT_EQ(field.BuildNumber(), 1);
    EXPECT_EQ(field.ListIndex(), 0);
    EXPECT_EQ(field.SplitIndex(), 0);
}

TEST_F(LabelItems, FieldItemPaintsFromItsCacheAndInvalidates)
{
    box.SetPageWidthMM(40);
    box.SetPageHeightMM(10);
    auto* f = new TLabelFieldItem(&box);
    box.Items().Add(f, TRectF{0, 0, 40, 10});
    f->SetText(QStringLiteral("HELLO"));
    f->Brush().SetColor(clWhite);
    TDesignPaintState state;
    const QImage first = RenderDesignPage(box, state);
    EXPECT_TRUE(f->HasBuffer());
    // Changing the text must drop the cached picture at once. If the buffer survived, the second
    // rendering would repeat HELLO and the two images would be equal.
    f->SetText(QStringLiteral("A"));
    EXPECT_FALSE(f->HasBuffer());
    const QImage second = RenderDesignPage(box, state);
    EXPECT_NE(first, second);
    EXPECT_EQ(TLabelFieldItem::PaintErrorText(7), QStringLiteral("Err:7"));
    TPanelBreak brk(&box);
    // A page number of 0 is kept as it is, unlike the label's row, which is raised to 1.
    brk.SetPageNumber(0);
    EXPECT_EQ(brk.PageNumber(), 0);
}

// A field item of 60 x 12 mm drawn alone on its page: with objects, a
// barcode, or the plain text.
QImage drawField(const QString& text, std::span<const TSourceObject> objects, TBarcode* barcode = nullptr,
                 const QString& data = QString())
{
    // Each call draws on its own box of fixed size, font and background, so two results can be
    // compared pixel by pixel and differ only through the arguments.
    TDesignBox box;
    box.SetPageWidthMM(60);
    box.SetPageHeightMM(12);
    auto* f = new TLabelFieldItem(&box);
    box.Items().Add(f, TRectF{0, 0, 60, 12});
    f->Brush().SetColor(clWhite);
    f->Font().SetSize(10);
    f->SetText(text);
    f->SetDataString(data);
    // The objects and the barcode stay the property of the caller. They have to live until the
    // page is rendered, which happens before this function returns.
    f->SetDataObjects(objects);
    f->SetBarcode(barcode);
    TDesignPaintState state;
    return RenderDesignPage(box, state);
}

std::string decodeCode128(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view refers to the pixels of `gray` without copying them, so that image must exist until
    // the reading is done. The line length is passed along because Qt pads image rows to a
    // multiple of four bytes.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const auto r = ZXing::ReadBarcode(view, hints);
    // An empty text stands for no readable symbol, which lets a test check that there is no
    // barcode.
    return r.isValid() ? r.text() : std::string();
}

TEST_F(LabelItems, FieldItemDrawsTheObjectsOfItsEntry)
{
    // A date object shows the date in its format, not the format.
    TDateObject date;
    date.SetDateForm(QStringLiteral("yyyy"));
    const TSourceObject dateOnly[] = {TSourceObject::of(&date)};
    const QString year = plat::FormatDateTime(QStringLiteral("yyyy"), plat::Now());
    EXPECT_EQ(drawField(QStringLiteral("yyyy"), dateOnly), drawField(year, {}));
    // Guards the comparison above: the same text without the date object must look different,
    // otherwise two blank pages would also have counted as equal.
    EXPECT_NE(drawField(QStringLiteral("yyyy"), dateOnly), drawField(QStringLiteral("yyyy"), {}));

    // A symbol in its own size beside a text: not the text's font.
    TTextObject port(QStringLiteral("P1"));
    TSymObject sym;
    sym.SetSymbol(QLatin1Char('#'));
    // 24 against the field's font size of 10, so a symbol drawn in the text's font would be
    // visibly smaller.
    sym.SetSize(24);
    const TSourceObject withSymbol[] = {TSourceObject::of(&port), TSourceObject::of(&sym)};
    const QImage composite = drawField(QStringLiteral("P1#"), withSymbol);
    EXPECT_NE(composite, drawField(QStringLiteral("P1#"), {}));
    const TSourceObject textOnly[] = {TSourceObject::of(&port)};
    EXPECT_NE(composite, drawField(QStringLiteral("P1"), textOnly));
    // A lone text object is the plain text.
    EXPECT_EQ(drawField(QStringLiteral("P1"), textOnly), drawField(QStringLiteral("P1"), {}));
}

TEST_F(LabelItems, FieldItemDrawsItsBarcode)
{
    std::unique_ptr<TBarcode> code128 = TBarcode::CreateTyped(bcCode128);
    EXPECT_EQ(decodeCode128(drawField(QStringLiteral("PORT12"), {}, code128.get())), "PORT12");
    // The same text without a barcode must not decode, which shows that the result above was read
    // from the bars.
    EXPECT_EQ(decodeCode128(drawField(QStringLiteral("PORT12"), {})), "");
    // A GS1 symbol encodes the data behind the text.
    std::unique_ptr<TBarcode> gs1 = TBarcode::CreateTyped(bcGS1Code128);
    // The text shown is shortened and does not hold the number, so finding it in the result proves
    // that the data string was encoded. The search is for a part of the result, because the reader
    // may add the identifier around the number.
    const std::string decoded =
        decodeCode128(drawField(QStringLiteral("(01)..."), {}, gs1.get(), QStringLiteral("(01)09501101530003")));
    EXPECT_NE(decoded.find("09501101530003"), std::string::npos) << decoded;
}

} // namespace
