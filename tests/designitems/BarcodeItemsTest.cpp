// Barcode items: symbols drawn by the items decode with an independent
// reader, type changes carry the options the way users expect, the
// symbology properties reach the job field, and the JSON round trip.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "designer/DesignBox.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "document/BarCodeField.h"
#include "platform/json/Json.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Decoded {
    bool ok = false;
    std::string text;
};

// Reads one symbol of the given format only, so a readable symbol of another type also counts as a
// failure.
Decoded decode(const QImage& image, ZXing::BarcodeFormat format)
{
    // One byte per pixel, as the Lum format below expects. The view does not own the pixels, so
    // this image has to stay alive until the read is done.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The line length is passed explicitly because QImage pads each scan line to a multiple of
    // four bytes; 479 pixels, for example, take 480 bytes.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    // Makes the reader check the Code 39 check character too, instead of taking it as plain data.
    hints.setValidateCode39CheckSum(true);
    const auto r = ZXing::ReadBarcode(view, hints);
    return {r.isValid(), r.text()};
}

// The item drawn without a design box at a device resolution, the way the
// job's fields print through it.
QImage drawItem(TDesignBarCode& item, int dpi, int marginPx = 20)
{
    // The scale is relative to 96 dpi: 96 gives 1, 300 gives 3.125.
    const double scale = dpi / 96.0;
    // Millimetres to whole device pixels: 60 mm at 203 dpi is 479.5, rounded to 480.
    const int w = int(std::lround(item.WidthMM() * dpi / 25.4)), h = int(std::lround(item.HeightMM() * dpi / 25.4));
    // The margin lies outside the item's rectangle on all four sides. It gives the reader white
    // surroundings and lets a test see anything drawn beyond the rectangle.
    QImage img(w + 2 * marginPx, h + 2 * marginPx, QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::Canvas canvas(&img);
    item.RenderTo(canvas, TRect{marginPx, marginPx, marginPx + w, marginPx + h}, scale);
    // The canvas paints on img, so it is ended before the image is returned.
    canvas.End();
    return img;
}

class BarcodeItems : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the tests themselves need not register the
    // classes.
    static void SetUpTestSuite() { registerDesignItemsClasses(); }
};

} // namespace

TEST_F(BarcodeItems, EveryTypeDecodesAt203And300Dpi)
{
    // Sizes are in millimetres. The expected text differs from the input where the symbology
    // changes it: the EAN types gain their check digit, so 590123412345 reads as 5901234123457 and
    // 9638507 as 96385074, and the GS1 types lose the brackets around their identifiers.
    struct Case {
        bcFontType type;
        const char* text;
        const char* expected;
        ZXing::BarcodeFormat format;
        double w, h;
    } cases[] = {
        {bcCode128, "Rack 7/B-12", "Rack 7/B-12", ZXing::BarcodeFormat::Code128, 60, 15},
        {bcCode25, "123456", "123456", ZXing::BarcodeFormat::ITF, 60, 15},
        {bcCode39, "CODE-39", "CODE-39", ZXing::BarcodeFormat::Code39, 70, 15},
        {bcCodeEAN13, "590123412345", "5901234123457", ZXing::BarcodeFormat::EAN13, 50, 20},
        {bcCodeEAN8, "9638507", "96385074", ZXing::BarcodeFormat::EAN8, 40, 20},
        {bcCode2D, "https://example.com/rack/7", "https://example.com/rack/7", ZXing::BarcodeFormat::QRCode, 25, 25},
        {bcDataMatrix, "Patch A-17", "Patch A-17", ZXing::BarcodeFormat::DataMatrix, 20, 20},
        {bcGS1DataMatrix, "(01)09506000134352(10)AB12", "0109506000134352" "10AB12",
         ZXing::BarcodeFormat::DataMatrix, 20, 20},
        {bcGS1Code128, "(01)09506000134352(17)201225", "0109506000134352" "17201225",
         ZXing::BarcodeFormat::Code128, 80, 15},
    };
    // Both resolutions are tried because modules fall on different whole pixels in each.
    for (int dpi : {203, 300})
        for (const Case& c : cases) {
            // A fresh item for each case, so no option is carried over by a type change.
            TDesignBarCodeFixed item(nullptr);
            item.SetBarcodeType(c.type);
            // Bounds are in thousandths of a millimetre: 60 mm becomes 60000.
            item.SetMuBounds(0, 0, int32_t(c.w * 1000), int32_t(c.h * 1000));
            item.SetText(QString::fromLatin1(c.text));
            const QImage img = drawItem(item, dpi);
            const Decoded d = decode(img, c.format);
            EXPECT_TRUE(d.ok) << c.text << " at " << dpi;
            EXPECT_EQ(d.text, c.expected) << c.text << " at " << dpi;
            if (dpi == 300 && c.type == bcCode2D)
                img.save(QStringLiteral(QV_BIN_DIR "/designitems-barcode-qr-300dpi.png"));
        }
}

TEST_F(BarcodeItems, DrawnWithoutABoxLandsInItsDeviceRectangle)
{
    // 600 dpi, as the job's printing draws the field's rectangle.
    TDesignBarCodeFixed item(nullptr);
    item.SetBarcodeType(bcCode128);
    // Sets a position far from the origin; drawItem passes its own rectangle, and only the 40 x 12
    // mm size may count.
    item.SetMuBounds(5000, 7000, 40000, 12000); // its own place must not matter
    item.SetText(QStringLiteral("ABC123"));
    const QImage img = drawItem(item, 600, 50);
    // The same rounding as in drawItem: 945 x 283 pixels.
    const int w = int(std::lround(40 * 600 / 25.4)), h = int(std::lround(12 * 600 / 25.4));
    // The bounds start inverted, so the first dark pixel sets all four. If there is none, maxX
    // stays -1 and the assertion below stops the test.
    int minX = img.width(), minY = img.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GE(minX, 50);
    EXPECT_GE(minY, 50);
    // The rectangle ends before pixel 50 + 945 = 995, so 994 is the last column that may be dark.
    EXPECT_LT(maxX, 50 + w);
    EXPECT_LT(maxY, 50 + h);
    EXPECT_GT(maxX - minX, w / 2); // it fills the rectangle, not a corner of it
    EXPECT_TRUE(decode(img, ZXing::BarcodeFormat::Code128).ok);
}

// A type change replaces the properties with those of another class, so Properties() is asked for
// again after each change instead of keeping the pointer.
TEST_F(BarcodeItems, TypeChangesCarryCaptionQuietZoneAndTextFlags)
{
    TDesignBarCodeFixed item(nullptr);
    item.SetBarcodeType(bcCode128);
    // The text type's plain properties carry nothing over: Code 128 defaults.
    EXPECT_EQ(item.Properties()->QuietZone(), 10);
    EXPECT_EQ(item.Properties()->ClassName(), QStringLiteral("TCode128Props"));
    item.Properties()->SetCaption(QStringLiteral("ABC"));
    // Differs from the default of 10, so finding 7 after the change proves it was carried over.
    item.Properties()->SetQuietZone(7);
    item.SetBarcodeType(bcCode2D);
    EXPECT_EQ(item.Properties()->ClassName(), QStringLiteral("TQRCodeProps"));
    EXPECT_EQ(item.Properties()->Caption(), QStringLiteral("ABC"));
    EXPECT_EQ(item.Properties()->QuietZone(), 7);

    // Going to an EAN type switches the text below on, even when it was off, and drops wide text.
    // Leaving an EAN type switches the text below off. Between Code 39 and Code 128 both flags are
    // kept.
    struct Case {
        bcFontType from, to;
        bool textBelow, wideText;
        bool expectBelow, expectWide;
    } cases[] = {
        {bcCode39, bcCodeEAN13, true, true, true, false},
        {bcCode39, bcCodeEAN8, false, true, true, false},
        {bcCodeEAN8, bcCode128, true, false, false, false},
        {bcCodeEAN13, bcCode39, true, true, false, false},
        {bcCode39, bcCode128, true, true, true, true},
    };
    for (const Case& c : cases) {
        TDesignBarCodeFixed b(nullptr);
        b.SetBarcodeType(c.from);
        // Set after the first type change and before the second, so only the change from c.from to
        // c.to is measured.
        b.Properties()->SetTextBelow(c.textBelow);
        b.Properties()->SetWideText(c.wideText);
        b.SetBarcodeType(c.to);
        EXPECT_EQ(b.Properties()->TextBelow(), c.expectBelow) << c.from << "->" << c.to;
        EXPECT_EQ(b.Properties()->WideText(), c.expectWide) << c.from << "->" << c.to;
    }
}

TEST_F(BarcodeItems, EanItemsEditDigitsOnly)
{
    struct {
        bcFontType type;
        TDesignEditorOption option;
    } cases[] = {{bcCodeEAN13, TDesignEditorOption::edoNumbersOnly},
                 {bcCodeEAN8, TDesignEditorOption::edoNumbersOnly},
                 {bcCode128, TDesignEditorOption::edoAllChars},
                 {bcCode2D, TDesignEditorOption::edoAllChars},
                 {bcNone, TDesignEditorOption::edoAllChars}};
    // One item goes through all the types, so the step from EAN-8 to Code 128 also shows that the
    // digits-only limit is lifted again.
    TDesignBarCodeFixed item(nullptr);
    for (const auto& c : cases) {
        item.SetBarcodeType(c.type);
        EXPECT_EQ(item.EditorOption(), c.option) << c.type;
    }
}

TEST_F(BarcodeItems, QuietZoneIsClampedSoStoredShownAndDrawnAgree)
{
    // Declared before the item, so it is destroyed after the item that refers to it.
    TQzBarCodeField field(nullptr);
    TDesignBarCodeFixed item(nullptr);
    item.SetBaseField(&field);
    item.SetBarcodeType(bcCode128);
    // The range is 0 to 20: 25 is cut to 20, -3 is raised to 0, and 12 and the limit 20 itself
    // stay as they are.
    struct {
        int set, stored;
    } cases[] = {{25, 20}, {-3, 0}, {12, 12}, {20, 20}};
    for (const auto& c : cases) {
        item.Properties()->SetQuietZone(c.set);
        EXPECT_EQ(item.Properties()->QuietZone(), c.stored) << c.set;
        // The field must receive the clamped value, not the one passed in.
        EXPECT_EQ(field.BarCode()->IndentPercent(), c.stored) << c.set;
    }
    // Read back from a document: clamped as well.
    plat::JsonObject props;
    // Loading is a second way in, so 99 has to end at 20 as well.
    props.set(QStringLiteral("quietZone"), 99);
    item.Properties()->LoadFromJson(props);
    EXPECT_EQ(item.Properties()->QuietZone(), 20);
}

// Shape and fixed size exclude each other: setting one puts the other back to automatic, and the
// last one set wins.
TEST_F(BarcodeItems, DataMatrixShapeAndSizeRules)
{
    TDesignBarCodeFixed item(nullptr);
    item.SetBarcodeType(bcDataMatrix);
    auto* dm = dynamic_cast<TDataMatrixProps*>(item.Properties());
    ASSERT_NE(dm, nullptr);
    // A fixed size is chosen first, so that the shape set next has something to reset.
    dm->SetSize(TECC200Size(3));
    EXPECT_EQ(dm->Shape(), shape_auto);
    dm->SetShape(shape_Square);
    EXPECT_EQ(dm->Size(), ecc200_autosize);
    dm->SetShape(shape_Rectangle);
    // The same rule the other way round: the size undoes the rectangle chosen just before.
    dm->SetSize(TECC200Size(2));
    EXPECT_EQ(dm->Shape(), shape_auto);

    // Shape and size are not kept in the design: without a job field a
    // reloaded item comes back automatic, with one it takes the field's.
    dm->SetShape(shape_Square);
    // Saved while the shape is square, so an automatic shape after loading can only mean that it
    // was not restored from the JSON.
    plat::JsonObject json;
    item.SaveToJson(json);
    TDesignBarCodeFixed loaded(nullptr);
    loaded.LoadFromJson(json);
    auto* ldm = dynamic_cast<TDataMatrixProps*>(loaded.Properties());
    ASSERT_NE(ldm, nullptr);
    EXPECT_EQ(ldm->Shape(), shape_auto);
    EXPECT_EQ(ldm->Size(), ecc200_autosize);

    TQzBarCodeField field(nullptr);
    field.SetBarCodeType(bcDataMatrix);
    field.SetBarCodeShape(shape_Square);
    TDesignBarCodeFixed bound(nullptr);
    // The field is attached before loading, so its shape is there to be taken when the properties
    // are read.
    bound.SetBaseField(&field);
    bound.LoadFromJson(json);
    // The square comes from the field: the same JSON gave an automatic shape above.
    EXPECT_EQ(dynamic_cast<TDataMatrixProps*>(bound.Properties())->Shape(), shape_Square);
}

TEST_F(BarcodeItems, OptionsReachTheJobField)
{
    TQzBarCodeField field(nullptr);
    TDesignBarCodeFixed item(nullptr);
    item.SetBaseField(&field);
    item.SetBarcodeType(bcCode2D);
    EXPECT_EQ(field.GetBarCodeType(), bcCode2D); // the field takes the item's type
    auto* qr = dynamic_cast<TQRCodeProps*>(item.Properties());
    ASSERT_NE(qr, nullptr);
    // Cleared after the setup, because the flag checked below must come from the error correction
    // change alone.
    field.Altered = false;
    qr->SetErrorCorrection(ecoH);
    EXPECT_EQ(field.BarCode2DEC(), ecoH);
    EXPECT_TRUE(field.Altered);
    item.SetText(QStringLiteral("ABC-1"));
    // One call to SetText must reach both the field and the caption in the item's properties.
    EXPECT_EQ(field.FixedText(), QStringLiteral("ABC-1"));
    EXPECT_EQ(item.Properties()->Caption(), QStringLiteral("ABC-1"));
    item.SetAngle(90);
    EXPECT_EQ(field.Rotation(), 90);
}

TEST_F(BarcodeItems, JsonKeysAndMissingKeysKeepValues)
{
    TDesignBarCodeFixed item(nullptr);
    item.SetBarcodeType(bcCode2D);
    // Switched on here so that the partial load at the end has a flag to lose.
    item.Properties()->SetTextBelow(true);
    dynamic_cast<TQRCodeProps*>(item.Properties())->SetErrorCorrection(ecoQ);
    plat::JsonObject json;
    item.SaveToJson(json);
    // Enumerations are stored by name, not by number, so the names are part of the document
    // format.
    EXPECT_EQ(json.getString(QStringLiteral("barCodeType")), QStringLiteral("bcCode2D"));
    const plat::JsonObject* p = json.getObject(QStringLiteral("properties"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getString(QStringLiteral("errorCorrection")), QStringLiteral("ecoQ"));
    // Alignment and pixel mode were not set above, so this also shows that defaults are written
    // out.
    EXPECT_EQ(p->getString(QStringLiteral("alignment")), QStringLiteral("bcaCentre"));
    EXPECT_EQ(p->getString(QStringLiteral("pixelMode")), QStringLiteral("pmStandard"));

    // "properties" without "textBelow" keeps the flag.
    plat::JsonObject partial;
    // Holds a single key: loading must change the quiet zone to 4 and leave the other properties
    // alone.
    partial.set(QStringLiteral("quietZone"), 4);
    item.Properties()->LoadFromJson(partial);
    EXPECT_TRUE(item.Properties()->TextBelow());
    EXPECT_EQ(item.Properties()->QuietZone(), 4);
}

TEST_F(BarcodeItems, EmptyTextDrawsAFaintSymbolWithTheHint)
{
    TDesignBarCodeFixed item(nullptr);
    item.SetBarcodeType(bcCode128);
    item.SetMuBounds(0, 0, 50000, 15000);
    item.SetTextHint(QStringLiteral("Type here"));
    // At 96 dpi the scale is 1, and without a margin each pixel counted belongs to the item.
    const QImage img = drawItem(item, 96, 0);
    // Three separate grey bands: exactly 245 for the faint symbol, below 60 for dark ink, and 99
    // to 157 for the hint. White falls in none of them.
    int faint = 0, dark = 0, hint = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (c == qRgb(245, 245, 245))
                ++faint;
            else if (qGray(c) < 60)
                ++dark;
            else if (qAbs(qGray(c) - 128) < 30)
                ++hint;
        }
    EXPECT_GT(faint, 100);
    EXPECT_GT(hint, 10);
    // No dark pixel is allowed, so the placeholder cannot pass for a real symbol.
    EXPECT_EQ(dark, 0);
}

TEST_F(BarcodeItems, SymbolIsEncodedAgainOnlyWhenItChanges)
{
    TDesignBox box;
    auto* item = new TDesignBarCodeFixed(&box);
    box.Items().Add(item, TRectF{5, 5, 30, 30});
    item->SetBarcodeType(bcCode2D);
    item->SetText(QStringLiteral("A"));
    QImage img(400, 400, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    item->Paint(canvas);
    // The count after the first paint is the base; how many encodings the setup needed does not
    // matter.
    const int first = item->RenderCount();
    item->SetLeftMM(8); // moved: same symbol
    item->Paint(canvas);
    EXPECT_EQ(item->RenderCount(), first);
    // Each change runs on the state the previous one left, so the order matters: the type comes
    // last, after the quiet zone was set on the QR properties.
    struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"text", [&] { item->SetText(QStringLiteral("B")); }},
        {"data", [&] { item->SetBarCodeData(QStringLiteral("B2")); }},
        {"option", [&] { item->Properties()->SetQuietZone(3); }},
        {"size", [&] { item->SetWidthMM(40); }},
        {"type", [&] { item->SetBarcodeType(bcDataMatrix); }},
    };
    for (const auto& c : changes) {
        // Read anew for each change. Exactly one more is expected: the same count would mean a
        // stale symbol, two more a wasted encoding.
        const int before = item->RenderCount();
        c.change();
        item->Paint(canvas);
        EXPECT_EQ(item->RenderCount(), before + 1) << c.what;
    }
}

// The Data Matrix dark-area control thins the modules only of fields below
// its height threshold: a 30 mm field at 300 dpi draws the same pixels with
// the control on or off, a 10 mm one does not. Both still decode.
TEST_F(BarcodeItems, DataMatrixDarkAreaControlFollowsTheFieldsHeight)
{
    auto draw = [](bool reduce, double mm) {
        TDesignBarCodeFixed item(nullptr);
        item.SetBarcodeType(bcDataMatrix);
        auto* dm = dynamic_cast<TDataMatrixProps*>(item.Properties());
        // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded
        // here and the if below avoids the null pointer.
        EXPECT_TRUE(dm);
        if (dm) {
            dm->SetPixelReductionActive(reduce);
            dm->SetPixelReduction(2);
            // 20000 is 20 mm, which lies between the two heights tested, 30 mm and 10 mm.
            dm->SetPixelReductionThresholdMu(20000);
        }
        // A square field, since the one value gives both width and height in thousandths of a
        // millimetre.
        item.SetMuBounds(0, 0, int32_t(mm * 1000), int32_t(mm * 1000));
        item.SetText(QStringLiteral("A17")); // 10 x 10 modules: blocks large enough to thin
        return drawItem(item, 300);
    };
    // Adds one for each pixel that differs. It walks the size of the first image, so both must be
    // equally large; the callers assert that first.
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const QImage tallOn = draw(true, 30), tallOff = draw(false, 30);
    ASSERT_EQ(tallOn.size(), tallOff.size());
    // Above the threshold the control must have no effect at all, so not one pixel may differ.
    EXPECT_EQ(differing(tallOn, tallOff), 0);
    const QImage smallOn = draw(true, 10), smallOff = draw(false, 10);
    ASSERT_EQ(smallOn.size(), smallOff.size());
    // 10 mm is below the threshold, so some pixels must change; how many is left open.
    EXPECT_GT(differing(smallOn, smallOff), 0);
    // Only the images with the control on are decoded: thinning must leave the small symbol
    // readable.
    EXPECT_TRUE(decode(smallOn, ZXing::BarcodeFormat::DataMatrix).ok);
    EXPECT_TRUE(decode(tallOn, ZXing::BarcodeFormat::DataMatrix).ok);
}
