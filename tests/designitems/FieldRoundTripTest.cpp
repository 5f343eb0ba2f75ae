// Every kind of job field shown as a workshop item and written back: the
// field that comes back equals the one shown, except for the values the
// copies deliberately recompute (named per case). Also the field font
// transfer object.
#include "designer/DesignBox.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "designitems/design_FontUtils.h"
#include "document/BarCodeField.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a text field shows on the canvas and gets back.
struct TextValues {
    QString font;
    int fontSize, fontStyle;
    plat::Color fontColour;
    int fitSize;
    bool fitMe, ownFont, clipped;
    QString alignment, fixedText;
    TTextLayout layout;
    int spacing, width, charRotation;
    plat::Color bg;
    TTextBackgroundStyle background;
    bool bgTransparent;
    plat::Pen pen;
    plat::BrushStyle brushStyle;
    plat::Color brushColour;
    // The font's size, the fit size and the given size are three separate values; the text test
    // lets only this one differ after the write-back.
    int givenSize;
    // Compares every member, so a new one takes part without further work here, provided valuesOf
    // fills it.
    bool operator==(const TextValues&) const = default;
};

TextValues valuesOf(TQzTextField& f)
{
    const plat::Font& font = f.GetFont();
    // Fills TextValues by position, so the order must follow the declaration. Neighbours of the
    // same type, such as spacing, width and charRotation, would swap without a compile error, and
    // a member added at the end without a value here would be equal on both sides whatever the
    // fields hold.
    return {font.Name,        font.Size(),       int(font.Style),  font.FontColor, f.GetFitSize(),  f.FitMe(),
            f.OwnFont(),      f.Clipped(),       f.Alignment(),    f.FixedText(),  f.Layout(),      f.CharSpacingPc(),
            f.CharWidthPc(),  f.CharRotation(),  f.BGColor(),      f.BackgroundType(), f.bgTransparent(), f.Pen(),
            f.Brush().Style, f.Brush().BrushColor, f.GivenSize()};
}

// Puts a recognisable value into each property that valuesOf reads, except the fixed text, which
// the caller sets. Spacing, width and character rotation get different numbers (120, 80, 90), so a
// mix-up between them shows.
void fillText(TQzTextField& f, bool fitMe, bool ownFont)
{
    plat::Font font;
    font.Name = QStringLiteral("Courier New");
    // A fitting text has 18 for all three sizes. Otherwise the font and given size are 14 while
    // the fit size stays 18, so taking one for the other is noticed.
    font.SetSize(fitMe ? 18 : 14);
    font.Style = plat::fsBold | plat::fsItalic;
    font.FontColor = plat::RGB(10, 20, 30);
    f.SetFont(&font);
    f.SetFitMe(fitMe);
    f.SetFitSize(18);
    f.SetOwnFont(ownFont);
    f.SetGivenSize(fitMe ? 18 : 14);
    f.SetClipped(false);
    f.SetAlignment(QStringLiteral("Right"));
    f.SetLayout(tlBottom);
    f.SetCharSpacingPc(120);
    f.SetCharWidthPc(80);
    f.SetCharRotation(90);
    f.SetBGColor(plat::RGB(200, 210, 220));
    f.SetBackgroundType(tbsFullRect);
    f.SetbgTransparent(false);
    f.SetPen(plat::Pen{plat::RGB(1, 2, 3), 2, plat::psDash, plat::pmCopy});
    f.SetBrush(plat::Brush{plat::RGB(200, 210, 220), plat::bsSolid});
    // The rotation is not part of TextValues; the text test checks it on the item's angle instead.
    f.SetRotation(180);
}

// Most tests here follow one path: fill a field called shown, bring its values to an item, bind
// the item to a new field called back, call toField and compare the two fields. The items are
// constructed with box, which as a fixture member outlives those made inside a test.
class FieldRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerDesignItemsClasses();
        // Pins the conversion between pixels and micrometres, on which the pen widths below
        // depend.
        SetScreenPixelsPerInch(96);
    }
    TDesignBox box;
    TJobInfo job{nullptr};
};

} // namespace

TEST_F(FieldRoundTrip, TextFields)
{
    struct Case {
        const char* name;
        std::function<TDesignBoxItemBaseText*(TDesignBox*)> make;
        // data chooses between a counter name and a fixed text as the content; the other two go to
        // fillText. The header case is the one that has fitting and own font on together.
        bool data, fitMe, ownFont;
    } cases[] = {
        {"data, fitting", [](TDesignBox* b) { return new TDesignTextField(b); }, true, true, false},
        {"data, own font", [](TDesignBox* b) { return new TDesignTextField(b); }, true, false, true},
        {"fixed, fitting", [](TDesignBox* b) { return new TDesignFixedText(b); }, false, true, false},
        {"fixed, own font", [](TDesignBox* b) { return new TDesignFixedText(b); }, false, false, true},
        {"header", [](TDesignBox* b) { return new TDesignHeaderText(b); }, false, true, true},
    };
    for (const Case& c : cases) {
        TQzTextField shown(nullptr);
        fillText(shown, c.fitMe, c.ownFont);
        if (c.data)
            shown.SetCounterName(QStringLiteral("Cable"));
        else
            shown.SetFixedText(QStringLiteral("Rack 7"));
        std::unique_ptr<TDesignBoxItemBaseText> item(c.make(&box));
        // Copies the field's look onto the item without binding the two. The content, or the
        // fitting of a data field, is set separately afterwards.
        ApplyTextFieldToItem(item.get(), &job, &shown);
        auto* q = dynamic_cast<IQzDesignText*>(item.get());
        // The data cases call through this pointer next, so the test stops here if the item lacks
        // the interface.
        ASSERT_NE(q, nullptr);
        if (c.data)
            q->SetSizeToMax(shown.FitMe()); // as the bridge shows a data field's fitting
        else
            item->SetText(shown.FixedText());
        // The half turn set in fillText.
        EXPECT_EQ(item->Angle(), 180) << c.name;

        // Starts as a default field. Apart from the counter name and own-font flag given here,
        // whatever matches shown later was either written by toField or equals the default.
        TQzTextField back(nullptr);
        if (c.data)
            back.SetCounterName(QStringLiteral("Cable"));
        // The own-font flag of a bound item is its job field's.
        back.SetOwnFont(shown.OwnFont());
        // Written back twice: a second write-back changes nothing more.
        for (int pass = 0; pass < 2; ++pass) {
            // toField writes into the bound field, so the binding has to come first.
            dynamic_cast<IFieldObject*>(item.get())->SetBaseField(&back);
            dynamic_cast<IFieldObject*>(item.get())->toField();
            // Built anew in each pass from shown, never from back, so a value that drifts on the
            // second write is caught instead of becoming the new expectation.
            TextValues expected = valuesOf(shown);
            // Recomputed: the given size is the size the item shows.
            expected.givenSize = item->Font().Size();
            EXPECT_EQ(valuesOf(back), expected) << c.name << " pass " << pass;
        }
        EXPECT_EQ(back.FitMe(), c.fitMe) << c.name; // a data field keeps its fitting
    }
}

TEST_F(FieldRoundTrip, BarcodeFields)
{
    // Each case sets only a few properties, yet all ten are compared for every type. The ones a
    // case leaves alone must therefore come back with their defaults, not with something the item
    // made up.
    struct Case {
        bcFontType type;
        std::function<void(TQzBarCodeField&)> set;
    } cases[] = {
        {bcCode128, [](TQzBarCodeField& f) {
             f.BarCode()->SetIndentPercent(7);
             f.BarCode()->SetTextBelow(true);
             f.BarCode()->SetWideText(true);
             f.BarCode()->SetCaption(QStringLiteral("CAP"));
         }},
        {bcCode2D, [](TQzBarCodeField& f) {
             f.SetBarCode2DEC(ecoQ);
             f.SetBarCode2DEN(2);
             f.SetBarCodeAlignment(bcaLeft);
             f.SetBarCodeIndent(4);
         }},
        {bcDataMatrix, [](TQzBarCodeField& f) {
             f.SetBarCodeShape(shape_Rectangle);
             f.SetPixelMode(pmDotPeen);
             f.SetBarCodeAlignment(bcaRight);
         }},
    };
    // Every type goes through both the fixed item and the data item, six runs in all.
    for (bool fixed : {true, false})
        for (const Case& c : cases) {
            TQzBarCodeField shown(nullptr);
            shown.SetBarCodeType(c.type);
            c.set(shown);
            std::unique_ptr<TDesignBarCode> item(fixed ? static_cast<TDesignBarCode*>(new TDesignBarCodeFixed(&box))
                                                       : new TDesignBarCodeField(&box));
            item->SetBaseField(&shown);
            // The type is given by hand to the item and to both fields, so the comparison covers
            // the settings that fromField and toField carry and not the type itself.
            item->SetBarcodeType(c.type);
            item->fromField();
            TQzBarCodeField back(nullptr);
            back.SetBarCodeType(c.type);
            // The item now changes from the field it was read from to the one it writes. Binding
            // alone must leave the item's values as they are; if it read them again, the defaults
            // of back would replace them.
            item->SetBaseField(&back);
            item->toField();
            const TBarcode& a = *shown.BarCode();
            const TBarcode& b = *back.BarCode();
            EXPECT_EQ(b.IndentPercent(), a.IndentPercent()) << c.type;
            EXPECT_EQ(b.TextBelow(), a.TextBelow()) << c.type;
            EXPECT_EQ(b.WideText(), a.WideText()) << c.type;
            EXPECT_EQ(b.Caption(), a.Caption()) << c.type;
            EXPECT_EQ(back.BarCode2DEC(), shown.BarCode2DEC()) << c.type;
            EXPECT_EQ(back.BarCode2DEN(), shown.BarCode2DEN()) << c.type;
            EXPECT_EQ(back.BarCodeAlignment(), shown.BarCodeAlignment()) << c.type;
            EXPECT_EQ(back.PixelMode(), shown.PixelMode()) << c.type;
            EXPECT_EQ(back.BarCodeShape(), shown.BarCodeShape()) << c.type;
            EXPECT_EQ(back.BarCodeSize(), shown.BarCodeSize()) << c.type;
        }
}

TEST_F(FieldRoundTrip, GraphicFields)
{
    for (bool fixed : {true, false}) {
        TQzGraphicField shown(nullptr);
        shown.SetLockAspect(false);
        shown.SetStretch(false);
        shown.Center = true;
        std::unique_ptr<TDesignBoxItemBaseGraphic> item(fixed ? static_cast<TDesignBoxItemBaseGraphic*>(
                                                                    new TDesignGraphicFixed(&box))
                                                              : new TDesignGraphicField(&box));
        // As the bridge shows a picture field.
        item->SetLockAspect(shown.LockAspect());
        item->SetStretch(shown.Stretch());
        item->SetCentre(shown.Center);
        TQzGraphicField back(nullptr);
        auto* fo = dynamic_cast<IFieldObject*>(item.get());
        fo->SetBaseField(&back);
        fo->toField();
        EXPECT_EQ(back.LockAspect(), shown.LockAspect()) << fixed;
        // Lock aspect is compared for both items, stretch and centre only for the fixed picture.
        if (fixed) {
            EXPECT_EQ(back.Stretch(), shown.Stretch());
            EXPECT_EQ(back.Center, shown.Center);
        }
        fo->SetBaseField(&shown);
        // No toField follows: setting the angle must reach the bound field at once.
        item->SetAngle(90);
        EXPECT_EQ(shown.Rotation(), 90);
    }
}

TEST_F(FieldRoundTrip, ShapeFields)
{
    // cls is the name the item is created by, and make builds the job field that belongs to it.
    // set and values work on the properties only that shape has.
    struct Case {
        const char* cls;
        std::function<TQzBaseShapeField*()> make;
        std::function<void(TQzBaseShapeField&)> set;
        // Writes the shape's own values as one string, so that types with different members can
        // share a single comparison. Ellipse and triangle return an empty one and are judged by
        // pen, brush and rotation alone.
        std::function<QString(TQzBaseShapeField&)> values;
    } cases[] = {
        {"TDesignRectangleField", [] { return new TQzRectangleField(nullptr); },
         [](TQzBaseShapeField& f) { static_cast<TQzRectangleField&>(f).CornerRadiusMu = 1500; },
         [](TQzBaseShapeField& f) { return QString::number(static_cast<TQzRectangleField&>(f).CornerRadiusMu); }},
        {"TDesignEllipseField", [] { return new TQzEllipseField(nullptr); }, [](TQzBaseShapeField&) {},
         [](TQzBaseShapeField&) { return QString(); }},
        {"TDesignTriangleField", [] { return new TQzTriangleField(nullptr); }, [](TQzBaseShapeField&) {},
         [](TQzBaseShapeField&) { return QString(); }},
        {"TDesignPolygonField", [] { return new TQzPolygonField(nullptr); },
         [](TQzBaseShapeField& f) {
             static_cast<TQzPolygonField&>(f).Sides = 7;
             f.StretchToBorder = true;
         },
         [](TQzBaseShapeField& f) {
             return QStringLiteral("%1 %2").arg(static_cast<TQzPolygonField&>(f).Sides).arg(f.StretchToBorder);
         }},
        {"TDesignLineField", [] { return new TQzLineFieldEx(nullptr); },
         [](TQzBaseShapeField& f) {
             // 750 micrometres is 2.83 pixels at 96 per inch. A trip through a whole-pixel pen
             // width would return about 794, so the thickness has to travel on its own.
             static_cast<TQzLineFieldEx&>(f).LinePenWidthMu = 750;
             static_cast<TQzLineFieldEx&>(f).Orientation = ldTopRightBottomLeft;
         },
         [](TQzBaseShapeField& f) {
             auto& l = static_cast<TQzLineFieldEx&>(f);
             return QStringLiteral("%1 %2").arg(l.LinePenWidthMu).arg(int(l.Orientation));
         }},
        {"TDesignDividerField", [] { return new TQzDividerField(nullptr); },
         [](TQzBaseShapeField& f) {
             auto& d = static_cast<TQzDividerField&>(f);
             d.Orientation = doVert;
             d.DividerWidthMu = 1200;
         },
         [](TQzBaseShapeField& f) {
             auto& d = static_cast<TQzDividerField&>(f);
             // The colour is included although this case does not set it, so it too must be the
             // same on both sides.
             return QStringLiteral("%1 %2 %3").arg(int(d.Orientation)).arg(d.DividerWidthMu).arg(d.Colour());
         }},
        {"TDesignArrowField", [] { return new TQzArrowField(nullptr); },
         [](TQzBaseShapeField& f) {
             auto& a = static_cast<TQzArrowField&>(f);
             // The two ratios differ, so exchanging stem and head would be noticed; rows and
             // columns of the grid differ for the same reason.
             a.StemRatio = 30;
             a.HeadRatio = 60;
             a.Direction = adDown;
         },
         [](TQzBaseShapeField& f) {
             auto& a = static_cast<TQzArrowField&>(f);
             return QStringLiteral("%1 %2 %3").arg(a.StemRatio).arg(a.HeadRatio).arg(int(a.Direction));
         }},
        {"TDesignStarField", [] { return new TQzStarField(nullptr); },
         [](TQzBaseShapeField& f) {
             static_cast<TQzStarField&>(f).Points = 7;
             static_cast<TQzStarField&>(f).SetDelta(55);
         },
         [](TQzBaseShapeField& f) {
             auto& s = static_cast<TQzStarField&>(f);
             return QStringLiteral("%1 %2").arg(s.Points).arg(s.Delta());
         }},
        {"TDesignGridField", [] { return new TQzGridField(nullptr); },
         [](TQzBaseShapeField& f) {
             static_cast<TQzGridField&>(f).Rows = 3;
             static_cast<TQzGridField&>(f).Columns = 4;
         },
         [](TQzBaseShapeField& f) {
             return QStringLiteral("%1 %2").arg(static_cast<TQzGridField&>(f).Rows).arg(static_cast<TQzGridField&>(f).Columns);
         }},
        {"TDesignThunderboltField", [] { return new TQzThunderboltField(nullptr); },
         [](TQzBaseShapeField& f) { static_cast<TQzThunderboltField&>(f).ShowPointer = true; },
         [](TQzBaseShapeField& f) { return QString::number(static_cast<TQzThunderboltField&>(f).ShowPointer); }},
        {"TDesignElectricalGroundField", [] { return new TQzElectricGroundField(nullptr); },
         [](TQzBaseShapeField& f) { static_cast<TQzElectricGroundField&>(f).FourBars = true; },
         [](TQzBaseShapeField& f) { return QString::number(static_cast<TQzElectricGroundField&>(f).FourBars); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TQzBaseShapeField> shown(c.make());
        shown->SetPen(plat::Pen{plat::RGB(5, 6, 7), 3, plat::psDot, plat::pmCopy});
        shown->SetBrush(plat::Brush{plat::RGB(40, 50, 60), plat::bsCross});
        // Arrow, divider and line hold their direction in a property of their own, so they get no
        // rotation. The names are wrapped in std::string because comparing the bare pointers would
        // compare addresses, not text.
        const bool turns = std::string(c.cls) != "TDesignArrowField" && std::string(c.cls) != "TDesignDividerField" &&
                           std::string(c.cls) != "TDesignLineField";
        if (turns)
            shown->SetRotation(45);
        c.set(*shown);
        // Found by name, so the classes must have been registered first, which SetUpTestSuite
        // does. The assertion after it keeps an unknown name from being used as a null item.
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(QLatin1String(c.cls), &box));
        ASSERT_NE(item, nullptr) << c.cls;
        auto* fo = dynamic_cast<IFieldObject*>(item.get());
        fo->SetBaseField(shown.get());
        // As the bridge shows a shape field: style, angle, then its own values.
        ApplyShapeFieldStyle(item.get(), shown.get());
        // The cast gives null for items that are not filled shapes, and those are skipped. The
        // comparison of brush and rotation further down is limited to filled shapes in the same
        // way.
        if (auto* fs = dynamic_cast<TDesignBoxItemFilledShape*>(item.get()); fs && turns)
            fs->SetAngle(shown->Rotation());
        dynamic_cast<IShapeObject*>(item.get())->fromField();

        std::unique_ptr<TQzBaseShapeField> back(c.make());
        // From here shown serves only as the reference; whatever toField writes comes from the
        // item.
        fo->SetBaseField(back.get());
        fo->toField();
        EXPECT_EQ(c.values(*back), c.values(*shown)) << c.cls;
        if (dynamic_cast<TDesignBoxItemFilledShape*>(item.get())) {
            EXPECT_EQ(back->Brush(), shown->Brush()) << c.cls;
            EXPECT_EQ(back->Rotation(), shown->Rotation()) << c.cls;
        }
        if (std::string(c.cls) != "TDesignLineField") // its pen width is the line's thickness
            EXPECT_EQ(back->Pen(), shown->Pen()) << c.cls;
        else
            EXPECT_EQ(back->Pen().PenColor, shown->Pen().PenColor);
    }
}

TEST_F(FieldRoundTrip, LegacyRectangleAndEllipse)
{
    for (bool rect : {true, false}) {
        TQzShapeField shown(nullptr);
        shown.SetShapeRectAngle(rect);
        // The two flags are set as opposites, so the field is exactly one of rectangle and
        // ellipse.
        shown.SetShapeElipse(!rect);
        shown.SetShapeColor(plat::RGB(90, 80, 70));
        // A width of exactly two pixels, about 529 micrometres. The item's pen holds whole pixels,
        // so a width between two pixel steps would not come back equal.
        shown.SetmuShapeLineWidth(DesignPixelsToMu(2, 96));
        std::unique_ptr<TDesignBoxItemFilledShape> item(rect ? static_cast<TDesignBoxItemFilledShape*>(
                                                                   new TDesignRectangleField(&box))
                                                             : new TDesignEllipseField(&box));
        // The test converts the width to pixels and sets it itself, before ApplyLegacyShape is
        // called.
        item->Pen().SetWidth(DesignMuToPixels(shown.muShapeLineWidth()));
        ApplyLegacyShape(item.get(), &shown);
        TQzShapeField back(nullptr);
        dynamic_cast<IFieldObject*>(item.get())->SetBaseField(&back);
        dynamic_cast<IFieldObject*>(item.get())->toField();
        EXPECT_EQ(back.ShapeColor(), shown.ShapeColor()) << rect;
        EXPECT_EQ(back.muShapeLineWidth(), shown.muShapeLineWidth()) << rect;
    }
}

TEST_F(FieldRoundTrip, RectangleRoundnessTruncatesToMicrometres)
{
    TQzRectangleField f(nullptr);
    TDesignRectangleField item(&box);
    item.SetBaseField(&f);
    item.SetRoundnessMm(1.2345);
    item.toField();
    // 1.2345 mm is 1234.5 micrometres; the half is dropped.
    EXPECT_EQ(f.CornerRadiusMu, 1234);
    f.CornerRadiusMu = 1500;
    // Changing the field does not count as updating the item: the new 1500 micrometres are read
    // here and become 1.5 mm.
    item.fromField();
    EXPECT_DOUBLE_EQ(item.RoundnessMm(), 1.5);
}

TEST_F(FieldRoundTrip, FieldFontInfo)
{
    struct Case {
        const char* name;
        // The first three are what the field is given, the two below what must come back. They
        // differ only in the last case, where stretching wins and fitting is switched off.
        bool fitMe, stretch, ownFont;
        bool expectFit, expectStretch;
    } cases[] = {
        {"fitting", true, false, false, true, false},
        {"own font", false, false, true, false, false},
        {"stretched", false, true, false, false, true},
        {"both: stretch only", true, true, false, false, true},
    };
    for (const Case& c : cases) {
        TQzTextField shown(nullptr);
        fillText(shown, c.fitMe, c.ownFont);
        // fillText leaves this flag alone, so it is set here.
        shown.StretchToBorder = c.stretch;
        TFieldFontInfo info;
        // No design item takes part: the transfer object reads one field and writes another, and
        // should carry the font and layout values by itself.
        info.fromField(shown);
        TQzTextField back(nullptr);
        info.toField(back);
        EXPECT_TRUE(TQzFontUtils::isFontEqual(back.GetFont(), shown.GetFont())) << c.name;
        // Compared with the case's expectation and not with shown, because with both flags on the
        // field comes back without fitting.
        EXPECT_EQ(back.FitMe(), c.expectFit) << c.name;
        EXPECT_EQ(back.StretchToBorder, c.expectStretch) << c.name;
        EXPECT_EQ(back.OwnFont(), shown.OwnFont()) << c.name;
        EXPECT_EQ(back.GivenSize(), shown.GivenSize()) << c.name;
        EXPECT_EQ(back.Alignment(), shown.Alignment()) << c.name;
        EXPECT_EQ(back.Layout(), shown.Layout()) << c.name;
        // Recomputed: the fit size written is the size in use.
        EXPECT_EQ(back.ActualFitSize(), info.GetFitSize()) << c.name;
    }
}
