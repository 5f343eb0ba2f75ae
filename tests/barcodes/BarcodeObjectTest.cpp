/*
 * Exercises the linear barcode classes from creation to painted pixels, and the small symbol,
 * picture and date objects. CreateTyped finds a class by name in a process-wide registry, so
 * registerBarcodeClasses has to run first. PrepText turns text into an encoded pattern and sets
 * LastError, and Render lays out and paints symbol and caption on a canvas. The drawing tests then
 * compare the rectangles the object reports with dark pixels counted in the image.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "barcodes/FldObjData.h"
#include "barcodes/classEANBarCode.h"
#include "barcodes/SymbolsClass.h"
#include "platform/gdi/Canvas.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/PropertyAccess.h"

namespace {

QImage white(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Counts pixels darker than mid-grey, so faint antialiased edges do not count. QRect's bottom and
// right are inclusive, hence the <= in both loops, and the area must lie inside the image.
int darkPixels(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
}

TEST(BarcodeObject, TypeTablesAndFactory) {
    registerBarcodeClasses();
    EXPECT_EQ(TBarcode::BarCodeTypeCount(), 10);
    EXPECT_EQ(TBarcode::BarCodeName(9), QStringLiteral("GS1 Code 128"));
    // There are ten types, 0 to 9, and an index past the end gives an empty name instead of
    // failing.
    EXPECT_EQ(TBarcode::BarCodeName(10), QString());
    EXPECT_EQ(BarCodeListNames[8], QStringLiteral("Datamatrix (GS1)"));
    EXPECT_TRUE(BarCodeTypesOwnText.contains(bcCodeEAN8));
    EXPECT_FALSE(BarCodeTypesOwnText.contains(bcCode128));
    EXPECT_TRUE(BarCodeTypesHidden.contains(bcGS1Code128));

    auto gs1 = TBarcode::CreateTyped(bcGS1Code128);
    EXPECT_EQ(gs1->className(), QStringLiteral("TBarCode128GS1"));
    EXPECT_EQ(gs1->BarCodeType(), bcGS1Code128);
    // The GS1 variant derives from TBarCode128, so code that handles the plain class also takes
    // it.
    EXPECT_NE(dynamic_cast<TBarCode128*>(gs1.get()), nullptr);
    
    EXPECT_EQ(TBarcode::CreateTyped(bcCode39)->BarCodeType(), bcCode39);
    // Class names are matched without regard to case.
    EXPECT_NE(plat::FindClass(QStringLiteral("tbarcodeean13")), nullptr);
    EXPECT_EQ(TBarcode::CreateTyped(bcNone)->className(), QStringLiteral("TBarcode"));
    // Owned by the owner: freed with it.
    {
        TBarcode owner(nullptr);
        TBarcode* child = TBarcode::CreateTyped(&owner, bcCodeEAN8);
        EXPECT_EQ(child->owner(), &owner);
        EXPECT_EQ(owner.componentCount(), 1);
    }

    // Removing one class shows how the factory fails: it throws and names the class it could not
    // find.
    plat::UnRegisterClass<TBarCode25>();
    try {
        TBarcode::CreateTyped(bcCode25);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown barcode class - TBarCode25 - unable to create bar code"));
    }
    // The registry is shared by the whole test program, so the class must be put back for the
    // tests that follow.
    registerBarcodeClasses();
    EXPECT_NO_THROW(TBarcode::CreateTyped(bcCode25));
}

// The type lists draw each sample: one the symbology refuses shows the
// error cross instead of a symbol.
TEST(BarcodeObject, EverySampleTextIsAccepted) {
    registerBarcodeClasses();
    for (int t = bcCode128; t < BarCodeTypeCountValue; ++t) {
        if (t == bcGS1DataMatrix || t == bcGS1Code128)
            continue; // never listed: their data are element strings
        auto bc = TBarcode::CreateTyped(bcFontType(t));
        bc->PrepText(BarCodeSampleTexts[t], true, {});
        EXPECT_EQ(bc->LastError(), QString()) << BarCodeNames[t].toStdString();
    }
}

TEST(BarcodeObject, SettersRangesAndAssign) {
    TBarCode128 a;
    // Values outside 0 to 20 are ignored, not clamped: 21 and -1 both leave the default of 10,
    // while the limits 0 and 20 are taken.
    a.SetIndentPercent(21);
    EXPECT_EQ(a.IndentPercent(), 10);
    a.SetIndentPercent(-1);
    EXPECT_EQ(a.IndentPercent(), 10);
    a.SetIndentPercent(0);
    EXPECT_EQ(a.IndentPercent(), 0);
    a.SetIndentPercent(20);
    EXPECT_EQ(a.IndentPercent(), 20);
    // 12 lies beyond the ten known types, so the setter keeps the old one.
    a.SetBarCodeType(12);
    EXPECT_EQ(a.BarCodeType(), bcCode128);

    a.SetTextBelow(true);
    a.SetWideText(true);
    a.SetCaption(QStringLiteral("X"));
    TBarCode39 b;
    // Assign copies the type as well, so an object of class TBarCode39 reports bcCode128
    // afterwards.
    b.Assign(a);
    EXPECT_EQ(b.BarCodeType(), bcCode128);
    EXPECT_TRUE(b.TextBelow());
    EXPECT_TRUE(b.WideText());
    EXPECT_EQ(b.IndentPercent(), 20);
    EXPECT_EQ(b.Caption(), QStringLiteral("X"));

    TBarCodeEAN13 e;
    EXPECT_EQ(e.IndentPercent(), 2);
    EXPECT_TRUE(e.TextBelow());
    EXPECT_EQ(TBarCodeEAN8().IndentPercent(), 10);
    EXPECT_EQ(e.Alignment(), bcaCentre);
    // The property name is found in any case. An unknown enum name throws, while an integer out of
    // range reaches the setter and is silently ignored.
    plat::SetPropText(e, QStringLiteral("alignment"), QStringLiteral("bcaLeft"));
    EXPECT_EQ(plat::GetPropText(e, QStringLiteral("Alignment")), QStringLiteral("bcaLeft"));
    EXPECT_THROW(plat::SetPropText(e, QStringLiteral("Alignment"), QStringLiteral("middle")), plat::Exception);
    EXPECT_THROW(plat::SetPropText(e, QStringLiteral("NoSuch"), QStringLiteral("1")), plat::Exception);
    plat::SetPropText(e, QStringLiteral("IndentPercent"), QStringLiteral("5"));
    EXPECT_EQ(e.IndentPercent(), 5);
    plat::SetPropText(e, QStringLiteral("IndentPercent"), QStringLiteral("25")); // out of range: kept
    EXPECT_EQ(e.IndentPercent(), 5);
    // Assign through the persistent interface copies the settings.
    TBarCodeEAN8 f;
    f.assign(e);
    EXPECT_EQ(f.BarCodeType(), bcCodeEAN13);
    EXPECT_EQ(f.Alignment(), bcaLeft);
    EXPECT_EQ(f.IndentPercent(), 5);
}

TEST(BarcodeObject, BorderFromIndentPercent) {
    TBarCode128 bc;
    QImage img = white(340, 140);
    {
        // The inner scope destroys the canvas before the image's pixels are read.
        plat::Canvas c(&img);
        bc.Render(QStringLiteral("1"), c, {20, 20, 320, 120});
    }
    // dx = 30, dy = 10: a 10-pixel border on every side; the 46 modules get
    // whole pixels (280 / 46 = 6) centred in the bordered rectangle.
    const QRect s = bc.LastSymbolRect().ToQRect();
    EXPECT_EQ(s.top(), 30);
    EXPECT_EQ(s.height(), 80);
    // Start, one character and check symbol take 11 modules each and the stop takes 13, which
    // makes 46.
    EXPECT_EQ(s.width(), 46 * 6);
    // The 276 pixels sit in the 280 between x = 30 and x = 310, so centring may move the left edge
    // by a few pixels.
    EXPECT_GE(s.left(), 30);
    EXPECT_LE(s.left() + s.width(), 310);
    EXPECT_EQ(darkPixels(img, QRect(20, 20, 300, 10)), 0);
    EXPECT_GT(darkPixels(img, QRect(20, 30, 300, 80)), 0);
}

TEST(BarcodeObject, WideSymbolIsNeverClipped) {
    // A symbol with more modules than pixels keeps every module in the work
    // bitmap and is stretched into the rectangle.
    TBarCode128 bc;
    bc.SetIndentPercent(0);
    QString text;
    for (int i = 0; i < 16; ++i) text += QChar('A' + i);
    const QString enc = bc.PrepText(text, true, QString());
    // Start, 16 letters and check symbol make 18 x 11 = 198 modules, and the stop adds 13: 211
    // modules for 150 pixels.
    ASSERT_GT(bc.SymbolModules(enc), 150);
    QImage img = white(150, 40);
    {
        plat::Canvas c(&img);
        bc.Render(text, c, {0, 0, 150, 40});
    }
    EXPECT_EQ(bc.LastSymbolRect(), plat::Rect(0, 0, 150, 40));
    // GetRectUsed is in work bitmap pixels, here one for each module, while LastSymbolRect is in
    // canvas coordinates.
    EXPECT_EQ(bc.GetRectUsed().Width(), bc.SymbolModules(enc));
    // The stop pattern ends in a dark bar at the far right.
    EXPECT_LT(qGray(img.pixel(149, 20)), 128);
}

TEST(BarcodeObject, NothingDrawnForRefusedDataAndCaptionOnlyForText) {
    TBarCode128 bc;
    bc.SetTextBelow(true);
    QImage img = white(200, 80);
    plat::Canvas p(&img);
    // The tab makes Code 128 refuse the text, and then the caption is left out too, although
    // TextBelow is set.
    bc.Render(QStringLiteral("bad\ttext"), p, {0, 0, 200, 80});
    EXPECT_EQ(darkPixels(img, img.rect()), 0);

    // The base class has no symbol of its own, so only the caption can leave ink.
    TBarcode text;
    text.SetTextBelow(true);
    text.Render(QStringLiteral("ABC"), p, {0, 0, 200, 80});
    p.End();
    EXPECT_TRUE(text.RectUsedEmpty());
    // Only the caption, in the bottom fifth.
    EXPECT_EQ(darkPixels(img, QRect(0, 0, 200, 60)), 0);
    // A fifth of 80 pixels is 16, so the caption band starts at y = 64; counting from 60 leaves
    // some slack.
    EXPECT_GT(darkPixels(img, QRect(0, 60, 200, 20)), 0);
}

TEST(BarcodeObject, CaptionFitsTheBandAndTheWidth) {
    TBarCode39 bc;
    bc.SetTextBelow(true);
    // Wide text and a long caption are combined in a field only 60 pixels wide, the hardest case
    // for fitting the font.
    bc.SetWideText(true);
    QImage img = white(60, 100);
    {
        plat::Canvas c(&img);
        bc.Render(QStringLiteral("A VERY LONG CAPTION FOR A NARROW FIELD"), c, {0, 0, 60, 100});
    }
    // The caption never spills out of the rectangle.
    EXPECT_GT(darkPixels(img, QRect(0, 80, 60, 20)), 0);
}

TEST(BarcodeObject, DrawBarPatternDirections) {
    // Deriving from TBarcode gives access to the drawing position and direction that
    // DrawBarPattern works from.
    struct Probe : TBarcode {
        plat::Rect run(bcDirection d, int x, int y) {
            QImage img = white(40, 40);
            plat::Canvas p(&img);
            // The same probe serves four runs, so the extent of the previous one has to be cleared
            // first.
            ClearRectUsed();
            Dir = d;
            barPosX = x;
            barPosY = y;
            barLenH = 5;
            DrawBarPattern(0b011, p, 3, 0); // dark 2, light 1
            return GetRectUsed();
        }
    } probe;
    // Three modules run along x and the bar length of 5 along y. The light module counts towards
    // the used rectangle, and right and bottom are exclusive.
    EXPECT_EQ(probe.run(dirLeftRight, 0, 0), plat::Rect(0, 0, 3, 5));
    // Running backwards, the start pixel is included: x covers 20, 19 and 18, so the rectangle
    // goes from 18 to 21, and the bar rises from row 20 to row 16.
    EXPECT_EQ(probe.run(dirRightLeft, 20, 20), plat::Rect(18, 16, 21, 21));
    // Going up, the modules take rows 20 to 18 and the bar length extends to the right.
    EXPECT_EQ(probe.run(dirUp, 10, 20), plat::Rect(10, 18, 15, 21));
    // Going down, the modules take rows 0 to 2 and the bar length extends to the left, ending
    // before x = 10.
    EXPECT_EQ(probe.run(dirdown, 10, 0), plat::Rect(5, 0, 10, 3));
}

TEST(BarcodeObject, EanDrawsItsOwnDigitsAndErrors) {
    TBarCodeEAN13 bc;
    QImage img = white(300, 120);
    plat::Canvas p(&img);
    bc.Render(QStringLiteral("590123412345"), p, {0, 0, 300, 120});
    EXPECT_TRUE(bc.LastError().isEmpty());
    // The check digit is added to twelve digits: 17 + 3 x 22 = 83, and 7 more reach the next
    // multiple of ten.
    EXPECT_EQ(bc.Painter().PlainText(), QStringLiteral("5901234123457"));
    bc.Render(QStringLiteral("5901234123450"), p, {0, 0, 300, 120});
    p.End();
    EXPECT_TRUE(bc.LastError().contains(QLatin1String("check digit")));
    // With thirteen digits the last one is verified, and the message gives the expected 7 in place
    // of the 0.
    EXPECT_TRUE(bc.LastError().contains(QLatin1String("7")));
}

TEST(SymbolObjects, GlyphDefaultsCloneAndEquality) {
    TSymObject s;
    EXPECT_EQ(s.Name(), QStringLiteral("Wingdings"));
    EXPECT_EQ(s.Size(), 14);
    EXPECT_EQ(s.Symbol(), QChar('J'));
    EXPECT_EQ(s.Charset(), 2);
    EXPECT_EQ(s.SymType(), tagImp);
    auto c = s.Clone();
    // A clone does not keep tagImp but becomes tagSym. As the type takes part in eq, the fresh
    // clone differs from its source.
    EXPECT_EQ(c->SymType(), tagSym);
    EXPECT_FALSE(s.eq(*c));
    // Setting tagRep also ends up as tagSym, which makes the two objects equal again.
    s.SetSymType(tagRep);
    EXPECT_EQ(s.SymType(), tagSym);
    EXPECT_TRUE(s.eq(*c));
    s.SetBold(true);
    EXPECT_TRUE(s.GetStyle().bold);
    EXPECT_FALSE(s.eq(*c));
    TSymObject lower(QStringLiteral("wingdings"));
    // The type is set to that of the clone so that only the spelling of the font name differs,
    // which shows that eq is case-sensitive.
    lower.SetSymType(tagSym);
    EXPECT_FALSE(lower.eq(*c));
    // Unlike tagImp and tagRep, tagEsy is kept by the setter and by Clone.
    s.SetSymType(tagEsy);
    EXPECT_EQ(s.Clone()->SymType(), tagEsy);

    TPicObject pic;
    pic.SetFileName(QStringLiteral("logo.png"));
    EXPECT_EQ(pic.Clone()->FileName(), QStringLiteral("logo.png"));
    TDateObject date;
    date.SetDateForm(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(date.Clone()->DateForm(), QStringLiteral("dd/mm/yyyy"));
}

} // namespace
