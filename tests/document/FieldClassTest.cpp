/*
 * Drives the field classes through a job built in memory and checks what they hand on, draw, store
 * and stream. The fixture makes a current job with one label and a counter, points the shared
 * print record at a canvas over an image, and installs a painter that writes down requests instead
 * of drawing. A test sets values in that record, makes a field, prints it, and then reads either
 * the painter's lists or the pixels. The print record, painter hook, feature switches and class
 * registry are shared by the process, so what a test changes there has to be put back.
 */
#include "DocumentTestSupport.h"

#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/FieldPainter.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <functional>

namespace {

using qvdoc::DocumentTest;

// What the fields hand to the painter.
class RecordingPainter : public IFieldPainter {
public:
    QStringList texts;    // text items: "T:text" or "S:symbol"
    QStringList caches;   // barcode items: cached texts joined by "|", then " data=" and " text="
    QList<QSize> pictures;
    QList<int> shapes;
    TShapeItemRequest lastShape;

    bool RenderTextItem(TQzTextField&, const TTextItemRequest& r, plat::Canvas&) override
    {
        // The brackets keep the prefix choice apart from the text: + binds tighter than <<, so one
        // string such as "T:c1" is appended, not two.
        texts << (r.Symbol ? QStringLiteral("S:") : QStringLiteral("T:")) + r.Text;
        return true;
    }
    bool RenderBarCode(TQzBarCodeField& f, plat::Canvas&) override
    {
        // An entry without text still adds its empty string. A symbol between two texts therefore
        // shows as "c1||a1", and one at the end as a trailing bar.
        QStringList t;
        for (const TRenderEntry& e : f.TextCache())
            t << e.Text;
        caches << t.join(QLatin1Char('|')) + QStringLiteral(" data=") + f.GetBarCodeData() + QStringLiteral(" text=")
                      + f.GetText() + (f.UsesFixedItem() ? QStringLiteral(" fixed") : QString());
        return true;
    }
    bool RenderGraphic(TQzGraphicField&, const TGraphicItemRequest& r, plat::Canvas&) override
    {
        // The picture is used without a null check. A field whose picture does not load must stop
        // before it gets here, which PictureFieldsNameTheirPicture checks.
        pictures << QSize(r.Picture->Width(), r.Picture->Height());
        return true;
    }
    bool DrawShape(TQzBaseShapeField&, const TShapeItemRequest& r, plat::Canvas&) override
    {
        shapes << r.kind;
        // Holds the latest request alone, so a test has to read it before the next shape prints.
        lastShape = r;
        return true;
    }
};

// Turns a render list into short strings that compare and print well. Text is what remains after
// picture, symbol and date, so an entry with none of them and no text gives "T:", as the negative
// value case expects.
QStringList describe(const TRenderList& list)
{
    QStringList out;
    for (const TRenderEntry& e : list) {
        if (e.Picture)
            out << QStringLiteral("P:") + e.Picture->FileName();
        else if (e.Symbol)
            out << QStringLiteral("S:") + QString(e.Symbol->Symbol());
        else if (e.Date)
            out << QStringLiteral("D");
        else
            out << QStringLiteral("T:") + e.Text;
    }
    return out;
}

struct Box {
    // The starting values lose against the first matching pixel: a single hit at (3, 5) gives left
    // 3, top 5, right 3, bottom 5. Without a hit right stays -1, which no real column can be, and
    // empty() relies on that. The edges of an empty box mean nothing and must not be compared.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Pixels matching a test, as a bounding box.
Box boxOf(const QImage& img, const std::function<bool(QRgb)>& test)
{
    // The right and bottom edges are the last matching pixels themselves, not one past them.
    // Comparisons with a QRect therefore use its two-point constructor, which counts both corners
    // as inside.
    Box b;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (test(img.pixel(x, y))) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// The limits leave room for blended edge pixels. Red needs more than 200 and dark less than 80 in
// the red channel, so no pixel can count as both.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isDark(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }

// Gives each test a fresh job, label and painter. The counter "Mix" has 2 * 1 * 2 = 4 values,
// numbered 0 to 3, with wheel A turning fastest.
class FieldClassTest : public DocumentTest {
protected:
    void SetUp() override
    {
        SetCurrentJob(&job);
        job.MakeNewTemplate(210000, 297000);
        def = job.Labelset->MakeLabelDefinition(60000, 30000, 0, QStringLiteral("Build 1"));
        // Wheels A (text), B (symbol), C (text).
        TCounter* mix = job.CounterSet->MakeNewCounter(QStringLiteral("Mix"));
        mix->MakeNewWheel(QStringLiteral("A"))->SetCommaText(QStringLiteral("a1,a2"));
        TSymObject sym(QStringLiteral("Wingdings"));
        sym.SetSymbol(QLatin1Char('J'));
        mix->MakeNewWheel(QStringLiteral("B"))->SetSymObj(&sym);
        mix->MakeNewWheel(QStringLiteral("C"))->SetCommaText(QStringLiteral("c1,c2"));
        SetFieldPainter(&painter);
        PrnRec().Canvas = &canvas;
    }
    void TearDown() override
    {
        // The painter is a member and goes away with the fixture, so the hook must let go of it
        // first.
        SetFieldPainter(nullptr);
        // Runs after a failed ASSERT too, which leaves a test early and would otherwise carry the
        // switch into the next one.
        SetFeatures({swBarcode}, fmRemove);
        DocumentTest::TearDown();
    }
    TQzTextField* text(const QString& counter = {}, const QString& wheel = {})
    {
        auto* f = dynamic_cast<TQzTextField*>(def->MakeTextField(1000, 1000, 30000, 10000, QString()));
        f->SetCounterName(counter);
        f->SetWheelName(wheel);
        return f;
    }
    TQzBarCodeField* barcode(bcFontType type, const QString& counter = {}, const QString& wheel = {})
    {
        // The type travels as a plain int through the label's maker. As in text(), the cast needs
        // the real barcode class to be registered.
        auto* f = dynamic_cast<TQzBarCodeField*>(def->MakeBarCodeField(1000, 1000, 30000, 10000, QString(), int(type)));
        f->SetCounterName(counter);
        f->SetWheelName(wheel);
        return f;
    }
    // A picture of the job's pool: a red square.
    void poolPicture(const QString& name, int size)
    {
        plat::Bitmap bmp(size, size, plat::pf24bit);
        bmp.Canvas().brush.BrushColor = plat::clRed;
        bmp.Canvas().FillRect({0, 0, size, size});
        job.GraphicPool->AddNamedImage(name, bmp);
    }
    // A counter of a text wheel and, after it, a picture wheel: the picture
    // leads its render list.
    void pictureCounter(const QString& name, const QString& digits, const QString& picture)
    {
        // Wheels are listed last to first, so the picture wheel has to be made second to come out
        // in front.
        TCounter* c = job.CounterSet->MakeNewCounter(name);
        c->MakeNewWheel(QStringLiteral("Digits"))->SetCommaText(digits);
        TPicObject pic;
        pic.SetFileName(picture);
        c->MakeNewWheel(QStringLiteral("Picture"))->SetImgObj(&pic);
    }

    TJobSet job{nullptr};
    TLabelDefinition* def = nullptr;
    RecordingPainter painter;
    // Must stay above the canvas: members are built in the order they are declared, and the canvas
    // takes the address of this image. At a scale of 0.01 it covers 40000 by 40000 mu.
    QImage image{400, 400, QImage::Format_RGB32};
    plat::Canvas canvas{&image};
};

TEST_F(FieldClassTest, RenderListsFollowFixedTextsAndWheels)
{
    const struct {
        const char* name;
        QString counter, wheel, fixed;
        // The counter position is value / repeat in whole numbers: value 3 with repeat 2 gives
        // position 1, so wheel A shows a2 and wheel C is still at c1. For a fixed text maxValue is
        // the last value that shows it, and -1 sets no limit.
        int maxValue, value, repeat;
        QStringList expected;
    } cases[] = {
        {"wheels last to first", "Mix", "", "", -1, 0, 1, {"T:c1", "S:J", "T:a1"}},
        {"first wheel turns fastest", "Mix", "", "", -1, 1, 1, {"T:c1", "S:J", "T:a2"}},
        {"repeat divides the value", "Mix", "", "", -1, 3, 2, {"T:c1", "S:J", "T:a2"}},
        {"one symbol wheel", "Mix", "B", "", -1, 0, 1, {"S:J"}},
        {"one text wheel", "Mix", "C", "", -1, 0, 1, {"T:c1"}},
        {"counter unknown", "None", "", "", -1, 0, 1, {}},
        {"value beyond the counter", "Mix", "", "", -1, 4, 1, {}},
        {"negative value", "Mix", "", "", -1, -1, 1, {"T:"}},
        {"fixed text up to its value", "", "", "Fix", 2, 2, 1, {"T:Fix"}},
        {"fixed text past its value", "", "", "Fix", 2, 3, 1, {}},
        {"fixed text always", "", "", "Fix", -1, 99, 1, {"T:Fix"}},
        {"zero repeat counts as one", "Mix", "", "", -1, 1, 0, {"T:c1", "S:J", "T:a2"}},
    };
    for (const auto& c : cases) {
        TQzTextField* f = text(c.counter, c.wheel);
        f->SetFixedText(c.fixed);
        f->SetMAXValue(c.maxValue);
        // The value and repeat are not arguments of BuildRenderList; it takes them from the shared
        // print record, so they have to be set before the call.
        PrnRec().Value = c.value;
        PrnRec().RepeatValue = c.repeat;
        EXPECT_EQ(describe(f->BuildRenderList()), c.expected) << c.name;
    }
    // The last case went in with a repeat of 0, so reading 1 here shows that building the list
    // also corrects the shared record. With another case at the end this check would prove
    // nothing.
    EXPECT_EQ(PrnRec().RepeatValue, 1);
}

TEST_F(FieldClassTest, PrintingHandsTheFrontEntryOrTheJoinedTextsToThePainter)
{
    // With this switch on, a plain barcode joins its texts into one entry; the end of the test
    // turns it off and looks at the same barcode again.
    SetFeatures({swBarcode}, fmAdd);
    TGS1BuildData gs1;
    gs1.Add(std::make_unique<TGS1DataItem>(QStringLiteral("01"), QStringLiteral("09506000134352")));
    // The list has two items, as many as wheel C has values.
    job.CounterSet->GetCounterByUserName(QStringLiteral("Mix"))->GetWheelByUserName(QStringLiteral("C"))
        ->AttachGS1Data({&gs1, &gs1});

    text(QStringLiteral("Mix"))->Print();
    text(QStringLiteral("Mix"), QStringLiteral("B"))->Print();
    EXPECT_EQ(painter.texts, (QStringList{"T:c1", "S:J"})); // the front entry only

    // The first three barcodes show how texts and data part ways. Code 128 joins the texts to
    // "c1a1" and leaves the symbol as an empty entry; the GS1 type keeps three entries and reports
    // the front text alone. The data is the GS1 text of wheel C in all three.
    barcode(bcCode128, QStringLiteral("Mix"))->Print();
    barcode(bcGS1DataMatrix, QStringLiteral("Mix"))->Print();
    barcode(bcGS1DataMatrix, QStringLiteral("Mix"), QStringLiteral("C"))->Print();
    // Without a counter the fixed text serves as cache, data and text alike, and the field reports
    // a fixed item.
    TQzBarCodeField* fixed = barcode(bcCode128);
    fixed->SetFixedText(QStringLiteral("HELLO"));
    fixed->Print();
    const QString gs1Text = gs1.BarCodeData();
    // An empty GS1 text would make the comparison below pass for fields that found no GS1 data at
    // all.
    ASSERT_FALSE(gs1Text.isEmpty());
    EXPECT_EQ(painter.caches,
              (QStringList{"c1a1| data=" + gs1Text + " text=c1a1", "c1||a1 data=" + gs1Text + " text=c1",
                           "c1 data=" + gs1Text + " text=c1", "HELLO data=HELLO text=HELLO fixed"}));

    // Without the switch a plain barcode keeps its entries apart too.
    SetFeatures({swBarcode}, fmRemove);
    painter.caches.clear();
    barcode(bcCode128, QStringLiteral("Mix"))->Print();
    // Cuts at the first space to compare the joined entries and leave data and text aside.
    // value(0) gives an empty string when nothing was painted, so that case fails here instead of
    // reading past the list.
    EXPECT_EQ(painter.caches.value(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("c1||a1"));
}

TEST_F(FieldClassTest, MarksUnderlineAndSlashDigits)
{
    const struct {
        const char* text;
        bool u6, u8, u9, zero;
        const char* drawn;   // the characters drawn
        const char* underlined; // 'u' under each underlined one
    } cases[] = {
        {"808", false, true, false, true, "8\u00D88", "u.u"},
        {"6890", true, false, true, false, "6890", "u.u."},
        {"6890", false, false, false, true, "689\u00D8", "...."},
        {"0a", false, false, false, false, "0a", ".."},
    };
    // Each digit has its own switch. With 6 and 9 marked, "6890" gives "u.u.": the 8 between them
    // stays plain, and the 0 is neither underlined nor slashed.
    for (const auto& c : cases) {
        QString drawn, under;
        for (QChar ch : QString::fromUtf8(c.text)) {
            const TMarkedChar m = MarkCharacter(ch, c.u6, c.u8, c.u9, c.zero);
            drawn += m.Char;
            under += m.Underline ? QLatin1Char('u') : QLatin1Char('.');
        }
        // The slashed zero takes two bytes in UTF-8; read as Latin-1 it would become two
        // characters and never match.
        EXPECT_EQ(drawn, QString::fromUtf8(c.drawn)) << c.text;
        EXPECT_EQ(under, QString::fromLatin1(c.underlined)) << c.text;
    }
}

TEST_F(FieldClassTest, AlignmentTextsAndPropertyTexts)
{
    TQzTextField* f = text();
    const struct {
        const char* set;
        // Known words match in any case and are stored in one spelling, and an empty text means
        // centre. A single letter does for "c", and for "r" further down. An unknown word is kept,
        // but in lower case.
        const char* stored;
    } cases[] = {{"", "Centre"}, {"RIGHT", "Right"}, {"left", "Left"}, {"Middle", "middle"}, {"c", "Centre"}};
    for (const auto& c : cases) {
        f->SetAlignment(QString::fromLatin1(c.set));
        EXPECT_EQ(f->Alignment(), QString::fromLatin1(c.stored)) << c.set;
    }
    f->SetAlignment(QStringLiteral("Left"));
    f->SetFixedText(QStringLiteral("a,b"));
    // The property text counts from one while the field counts from zero: 4 is listed as 5, and
    // the text 3 sets 2. Code that moves a value between the two has to shift it by one.
    f->SetMAXValue(4);
    // The angle is reduced by whole turns and keeps its sign: -450 becomes -90, not 270.
    f->SetCharRotation(-450);
    QStringList props;
    f->GetProperties(props);
    // Stops here on a wrong count, since mid(8) below relies on the five texts checked being the
    // last of 13. The comma in the fixed text is escaped as "\," because commas part the pieces of
    // a property text.
    ASSERT_EQ(props.size(), 13);
    EXPECT_EQ(props.mid(8), (QStringList{"Alignment,PT_SPECIAL,Left,NONE", "Font,PT_FONT," + f->GetFont().Name + ",NONE",
                                         "FixedText,PT_STRING,a\\,b,NONE", "MAXValue,PT_INTEGER,5,NONE",
                                         "CharRotation,PT_INTEGER,-90,NONE"}));
    // The name is written in capitals on purpose: property names are matched in any case. An
    // unknown name is answered with false, not with an exception.
    EXPECT_TRUE(f->SetProperty(QStringLiteral("MAXVALUE,PT_INTEGER,3,NONE")));
    EXPECT_EQ(f->MAXValue(), 2);
    EXPECT_TRUE(f->SetProperty(QStringLiteral("Alignment,PT_SPECIAL,r,NONE")));
    EXPECT_EQ(f->Alignment(), QStringLiteral("Right"));
    EXPECT_FALSE(f->SetProperty(QStringLiteral("Nonsense,PT_INTEGER,3,NONE")));
}

TEST_F(FieldClassTest, BarcodeSettingsFollowTheirClass)
{
    TQzBarCodeField* f = barcode(bcCode128);
    EXPECT_EQ(f->GetBarCodeType(), bcCode128);
    EXPECT_EQ(f->BarCodeIndent(), 10);
    EXPECT_EQ(f->BarCodeAlignment(), bcaCentre);
    EXPECT_FALSE(f->BarCodeText());
    // Settings a class does not take read as the defaults.
    f->SetBarCodeShape(shape_Square);
    f->SetBarCodeSize(ecc200_12x12);
    f->SetBarCode2DEC(ecoH);
    // A value out of range leaves the old one in place: the indent stays 10 and is not cut down to
    // 20.
    f->SetBarCodeIndent(25); // outside 0..20: ignored
    EXPECT_EQ(f->BarCodeShape(), shape_auto);
    EXPECT_EQ(f->BarCodeSize(), ecc200_autosize);
    EXPECT_EQ(f->BarCode2DEC(), ecoL);
    EXPECT_EQ(f->BarCodeIndent(), 10);

    f->SetBarCodeType(bcDataMatrix);
    f->SetBarCodeShape(shape_Square);
    EXPECT_EQ(f->BarCodeShape(), shape_Square);
    f->SetBarCodeSize(ecc200_12x12);
    EXPECT_EQ(f->BarCodeSize(), ecc200_12x12);
    // The same type again through the property text resets the settings.
    EXPECT_TRUE(f->SetProperty(QStringLiteral("BarCodeType,PT_INTEGER,7,NONE")));
    EXPECT_EQ(f->BarCodeSize(), ecc200_autosize);

    // An EAN-13 saved without text below and with indent 10 reads back so.
    TQzBarCodeField ean(nullptr);
    ean.SetBarCodeType(bcCodeEAN13);
    ean.SetBarCodeText(false);
    ean.SetBarCodeIndent(10);
    TQzBarCodeField back(nullptr);
    // Reads into an existing field that starts with its own defaults, so text and indent must
    // survive the type being set during the read.
    plat::ReadComponent(plat::WriteComponent(ean), back);
    EXPECT_EQ(back.GetBarCodeType(), bcCodeEAN13);
    EXPECT_FALSE(back.BarCodeText());
    EXPECT_EQ(back.BarCodeIndent(), 10);
}

// A type that cannot be made must leave the field as it was. The pointer comparison shows that the
// barcode object itself survives, not a copy with the same settings.
TEST_F(FieldClassTest, AnUnknownBarcodeTypeKeepsTheOldBarcode)
{
    TQzBarCodeField* f = barcode(bcCode39);
    f->SetBarCodeIndent(4);
    TBarcode* old = f->BarCode();
    EXPECT_THROW(f->SetBarCodeType(42), plat::Exception);
    // The property route reports a bad type by returning false, where the direct setter throws.
    EXPECT_FALSE(f->SetProperty(QStringLiteral("BarCodeType,PT_INTEGER,-1,NONE")));
    // A type whose class is not registered.
    plat::UnRegisterClass(*plat::FindClass(QStringLiteral("TBarCodeEAN13")));
    EXPECT_THROW(f->SetBarCodeType(bcCodeEAN13), plat::Exception);
    // The registry is shared with the other tests, and some need this class. EXPECT_THROW does not
    // leave the test when it fails, so this line is reached either way.
    plat::RegisterClass(TBarCodeEAN13::staticClassInfo());
    EXPECT_EQ(f->BarCode(), old);
    EXPECT_EQ(f->GetBarCodeType(), bcCode39);
    EXPECT_EQ(f->BarCodeIndent(), 4);
}

TEST_F(FieldClassTest, FieldsStreamTheirPropertiesInOrderAndReadBackUnchanged)
{
    // Lists the property names in stream order, as the independent reader sees them, so a mistake
    // shared by writer and reader here would still show. The parts of the font are left out.
    auto names = [](const QByteArray& bytes) {
        QString error;
        const QJsonObject record = qvdoc::ReadNodeRecord(bytes, false, &error);
        // Must be an EXPECT: the ASSERT macros return without a value, which a lambda that returns
        // a list cannot do.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList out;
        for (const QJsonValue& p : record.value(QStringLiteral("props")).toArray())
            if (!p.toArray().at(0).toString().startsWith(QLatin1String("Font.")))
                out << p.toArray().at(0).toString();
        return out;
    };
    const QStringList base{"muLeft", "muTop", "muWidth", "muHeight", "Json"};
    const QStringList textProps{"FitSize", "GivenSize", "Alignment", "BGColor", "bgTransparent", "MAXValue", "TextCase"};
    TQzTextField t(nullptr);
    EXPECT_EQ(names(plat::WriteComponent(t)), base + textProps);
    TQzBarCodeField b(nullptr);
    // The type stands before the settings that depend on it. Setting a type can reset them, so
    // values applied ahead of it could be lost on reading.
    const QStringList barcodeProps{"BarCodeType", "BarCodeText", "BarCodeIndent", "PixelMode"};
    EXPECT_EQ(names(plat::WriteComponent(b)), base + textProps + barcodeProps);
    TQzLineField l(nullptr);
    const QStringList lineProps{"muLineWidth", "muLineLength"};
    EXPECT_EQ(names(plat::WriteComponent(l)), base + lineProps);
    TQzGraphicField g(nullptr);
    EXPECT_EQ(names(plat::WriteComponent(g)), base);
    EXPECT_EQ(g.GetJson(), QStringLiteral("{\"lockAspect\":true}"));
    // These go through the registry by name, as a read does, and are held by the base component
    // type, hence the cast. They have no JSON of their own and give an empty object, unlike the
    // graphic field above.
    for (const char* cls : {"TQzBaseField", "TQzShapeField", "TQzLineField"}) {
        std::unique_ptr<plat::Component> c(plat::FindClass(QString::fromLatin1(cls))->create(nullptr));
        EXPECT_EQ(dynamic_cast<TQzBaseField*>(c.get())->GetJson(), QStringLiteral("{}")) << cls;
    }

    // Every class with values off its defaults: read back and written again,
    // the record is the same.
    t.SetFixedText(QStringLiteral("Fixed"));
    t.SetCharRotation(90);
    t.SetbgTransparent(false);
    t.SetFitMe(false);
    t.SetLayout(tlBottom);
    t.SetTextCase(ttcUpper);
    plat::Font courier;
    courier.Name = QStringLiteral("Courier New");
    t.SetFont(&courier);
    b.SetBarCodeType(bcCode2D);
    b.SetBarCode2DEC(ecoQ);
    b.SetBarCodeAlignment(bcaLeft);
    l.SetLineClipped(false);
    l.SetStyle(plat::psDot);
    g.SetStretch(false);
    g.SetLockAspect(false);
    TQzShapeField s(nullptr);
    s.SetShapeElipse(false);
    TQzStarField star(nullptr);
    star.Points = 7;
    TQzDividerField divider(nullptr);
    divider.SetColour(plat::Color(0x123456));
    // The element type has to be spelled out, because pointers to different classes give the
    // compiler no common type to deduce.
    for (TQzBaseField* f : std::initializer_list<TQzBaseField*>{&t, &b, &l, &g, &s, &star, &divider}) {
        const QByteArray bytes = plat::WriteComponent(*f);
        // Makes the object from the class name in the record, so this also checks that the name
        // written leads back to a class that can be created.
        std::unique_ptr<plat::Component> back = plat::ReadNewComponent(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(plat::WriteComponent(*back), bytes) << f->classInfo().name().toStdString();
        // Setting properties while reading must not count as an edit, or a job just opened would
        // look changed.
        EXPECT_FALSE(dynamic_cast<TQzBaseField*>(back.get())->Altered);
    }
    TQzLineField lineBack(nullptr);
    plat::ReadComponent(plat::WriteComponent(TQzLineField(nullptr)), lineBack);
    EXPECT_TRUE(lineBack.LineClipped());
}

TEST_F(FieldClassTest, LegacyShapeAndLineGeometry)
{
    // At 0.01 pixels per mu the shape is 90 by 60 pixels, and the corner comes out as 20 by 20.
    PrnRec().ScaleX = PrnRec().ScaleY = 0.01;
    TQzShapeField shape(nullptr);
    shape.SetmuWidth(9000);
    shape.SetmuHeight(6000);
    EXPECT_EQ(shape.CornerSize(), (plat::Size{20, 20}));

    const struct {
        int rotation;
        int32_t left, top, width, height;
    } cases[] = {{90, 15000, 5000, 0, 10000}, {0, 10000, 10000, 10000, 0}, {45, 11464, 6464, 7072, 7072}};
    // The line turns about its centre, here (15000, 10000), with a half length of 5000. At 45
    // degrees the half length gives about 3536 on both axes: left 15000 - 3536 = 11464, top 10000
    // - 3536 = 6464, and sides of 2 * 3536 = 7072. At 90 degrees the width drops to 0 and the top
    // moves up to 5000.
    for (const auto& c : cases) {
        TQzLineField line(nullptr);
        line.SetmuLeft(10000);
        line.SetmuTop(10000);
        line.SetmuWidth(10000);
        line.SetmuHeight(0);
        line.SetRotation(c.rotation);
        // Cleared after the setters, so the check below covers the listing alone: asking for the
        // properties must not mark the field as changed.
        line.Altered = false;
        QStringList props;
        line.GetProperties(props);
        EXPECT_EQ((QList<int32_t>{line.muLeft(), line.muTop(), line.muWidth(), line.muHeight()}),
                  (QList<int32_t>{c.left, c.top, c.width, c.height}))
            << c.rotation;
        EXPECT_FALSE(line.Altered);
        EXPECT_TRUE(props.contains(QStringLiteral("muHeight,PT_INTEGER,%1,NONE").arg(c.height)));
    }
}

// Legacy lines and shapes draw on the canvas; a hidden line is drawn in
// white, and without ShowLines the shape draws nothing.
TEST_F(FieldClassTest, LegacyLinesAndShapesDrawOnTheCanvas)
{
    TPrnRec& pr = PrnRec();
    pr.ScaleX = pr.ScaleY = 0.01;
    auto* line = dynamic_cast<TQzLineField*>(def->MakeLineField(5000, 10000, 20000, 0, QString()));
    auto* shape = dynamic_cast<TQzShapeField*>(def->MakeShapeField(5000, 20000, 20000, 10000, QString()));
    // The makers return a more general type, so a wrong class shows up as null here and ends the
    // test before the pointers are used.
    ASSERT_TRUE(line && shape);
    line->SetLineColor(plat::clRed);
    shape->SetShapeColor(plat::clRed);
    shape->SetShapeElipse(false);
    const struct {
        // A line that must not show is painted over in white, while a shape is left out. MaxY
        // affects the line alone: in the last case the shape is still red.
        const char* name;
        bool showLines;
        int maxY;
        bool lineRed, lineWhite, shapeRed;
    } cases[] = {{"shown", true, 0, true, false, true},
                 {"lines off", false, 0, false, true, false},
                 {"below the last page", true, 1, false, true, true}};
    for (const auto& c : cases) {
        // Grey, not white, so that a line drawn in white can be told from one that was not drawn.
        image.fill(Qt::gray);
        pr.ShowLines = c.showLines;
        pr.MaxY = c.maxY;
        // Moves the label down by 1000 mu, 10 pixels: the line lands in row (10000 + 1000) * 0.01
        // = 110 and the shape starts at row 210. The two cut-outs below depend on these numbers.
        pr.Y1 = 1000;
        pr.PageNumber = pr.LastPage = 0;
        line->Print();
        shape->Print();
        // Drawing is ended before the image is read, here and in the other pixel tests. The next
        // Print may draw on the same canvas again.
        canvas.End();
        const QImage lineRow = image.copy(0, 110, 400, 1), shapeArea = image.copy(0, 200, 400, 110);
        EXPECT_EQ(!boxOf(lineRow, isRed).empty(), c.lineRed) << c.name;
        EXPECT_EQ(!boxOf(lineRow, [](QRgb p) { return p == qRgb(255, 255, 255); }).empty(), c.lineWhite) << c.name;
        EXPECT_EQ(!boxOf(shapeArea, isRed).empty(), c.shapeRed) << c.name;
    }
    // The line runs through the centre of its rectangle, 100 px long.
    pr.ShowLines = true;
    pr.MaxY = 0;
    image.fill(Qt::gray);
    line->Print();
    canvas.End();
    // The rectangle spans columns 50 to 250, so its centre is 150, and 50 pixels to either side
    // give 100 and 200. The line's length is thus not the width of the rectangle.
    const Box b = boxOf(image, isRed);
    EXPECT_NEAR(b.left, 100, 2);
    EXPECT_NEAR(b.right, 200, 2);
    EXPECT_NEAR((b.top + b.bottom) / 2, 110, 1);
}

TEST_F(FieldClassTest, ShapeValuesAndTheirJson)
{
    TQzStarField star(nullptr);
    const struct {
        int set, stored;
    } deltas[] = {{150, 100}, {0, 1}, {-5, 1}, {50, 50}, {100, 100}};
    // The delta is held within 1 to 100: 150 becomes 100, while 0 and -5 become 1.
    for (const auto& d : deltas) {
        star.SetDelta(d.set);
        EXPECT_EQ(star.Delta(), d.stored) << d.set;
    }
    TQzStarField fresh(nullptr);
    EXPECT_EQ(fresh.GetJson(), QStringLiteral("{\"brush\":{\"color\":16777215,\"style\":\"0\"},\"pen\":{\"color\":0,"
                                              "\"style\":\"0\",\"width\":\"1\",\"widthMu\":\"0\"},"
                                              "\"starPoints\":5,\"starDelta\":38}"));
    const struct {
        const char* json;
        int points, delta;
    } stars[] = {{R"({"starDelta":10})", 5, 38}, {R"({"starPoints":8,"starDelta":500})", 8, 100},
                 {R"({"starPoints":6})", 6, 38}, {"not json", 5, 38}, {"[1,2]", 5, 38}};
    for (const auto& s : stars) {
        TQzStarField f(nullptr);
        f.SetJson(QString::fromLatin1(s.json));
        EXPECT_EQ(f.Points, s.points) << s.json;
        EXPECT_EQ(f.Delta(), s.delta) << s.json;
    }
    TQzArrowField arrow(nullptr);
    // The head ratio plays the same part for arrows. Without it stem and direction are ignored and
    // the defaults stay; with it all three are taken, whether the number comes as "60" or as 10.
    arrow.SetJson(QStringLiteral(R"({"stemRatio":10,"direction":"adUp"})"));
    EXPECT_EQ((QList<int>{arrow.HeadRatio, arrow.StemRatio, arrow.Direction}), (QList<int>{45, 33, adRight}));
    arrow.SetJson(QStringLiteral(R"({"headRatio":"60","stemRatio":10,"direction":"adLeft"})"));
    EXPECT_EQ((QList<int>{arrow.HeadRatio, arrow.StemRatio, arrow.Direction}), (QList<int>{60, 10, adLeft}));

    // Pens: widthMu sets the pixel width at the screen's resolution.
    TQzRectangleField rect(nullptr);
    // The width of 9 differs from the result on purpose, to show that widthMu wins: 2540 / 25400
    // inch * 96 = 9.6, rounded to 10. The colour 255 is red because the lowest byte holds red.
    rect.SetJson(QStringLiteral(R"({"pen":{"color":255,"style":"2","width":"9","widthMu":"2540"},"cornerRadiusMu":700})"));
    EXPECT_EQ(rect.Pen().PenColor, plat::clRed);
    EXPECT_EQ(rect.Pen().Style, plat::psDot);
    EXPECT_EQ(rect.Pen().Width, 10); // 2540 mu at 96 pixels per inch
    EXPECT_EQ(rect.PenWidthMu(), 2540);
    EXPECT_EQ(rect.CornerRadiusMu, 700);
    TQzDividerField divider(nullptr);
    divider.SetColour(plat::clRed);
    EXPECT_TRUE(divider.GetJson().contains(QStringLiteral("\"color\":\"clRed\"")));
    // A colour is written by name where it has one, and the hex form with a dollar sign is read as
    // well.
    divider.SetJson(QStringLiteral(R"({"color":"$00123456","orientation":"doVert"})"));
    EXPECT_EQ(divider.Colour(), plat::Color(0x123456));
    EXPECT_EQ(divider.Orientation, doVert);

    // Drawing hands the own values over, millimetres at the view factor.
    PrnRec().DPI = 254;
    // At 254 dpi one pixel is 100 mu, a scale of 0.01, so 0.02 gives the factor 2. The corner
    // radius of 700 mu is 0.7 mm and reaches the painter as 1.4.
    PrnRec().ScaleX = PrnRec().ScaleY = 0.02; // twice the size at 254 dpi
    rect.Print();
    ASSERT_EQ(painter.shapes, (QList<int>{TShapeItemRequest::Rectangle}));
    EXPECT_DOUBLE_EQ(painter.lastShape.RoundnessMm, 1.4);
    EXPECT_DOUBLE_EQ(painter.lastShape.Factor, 2.0);
}

TEST_F(FieldClassTest, FieldClassesAreFoundByNameAndSizesReachTheSymbol)
{
    for (const char* name : {"TQzBaseField", "TQzTextField", "TQzBarCodeField", "TQzGraphicField", "TQzShapeField",
                             "TQzLineField", "TQzRectangleField", "TQzEllipseField", "TQzTriangleField",
                             "TQzPolygonField", "TQzArrowField", "TQzStarField", "TQzDividerField", "TQzLineFieldEx",
                             "TQzGridField", "TQzThunderboltField", "TQzElectricGroundField", "tqztextbox"}) {
        const plat::ClassInfo* c = plat::FindClass(QString::fromLatin1(name));
        EXPECT_TRUE(c && c->canCreate()) << name;
    }
    // This class only serves as a base for the shapes and must not be found by name, so a record
    // cannot ask for one.
    EXPECT_EQ(plat::FindClass(QStringLiteral("TQzBaseShapeField")), nullptr);

    // The size in use reaches the counter's symbol: the fitted one while
    // fitting, the given one otherwise.
    TQzTextField* f = text(QStringLiteral("Mix"));
    TSymObject* sym = f->getSymbol();
    ASSERT_TRUE(sym);
    f->SetFitSize(33);
    EXPECT_EQ(sym->Size(), 33);
    // Fitting is still on, so the given size is stored but does not reach the symbol, which stays
    // at 33. The same 12 set again with fitting off does reach it.
    f->SetGivenSize(12);
    EXPECT_EQ(sym->Size(), 33);
    f->SetFitMe(false);
    f->SetGivenSize(12);
    EXPECT_EQ(sym->Size(), 12);
    EXPECT_EQ(f->GetFitSize(), f->GetFont().Size()); // no font of its own: the font's size
}

TEST_F(FieldClassTest, FieldsDescribeThemselves)
{
    TQzBaseField* t = text();
    TQzBaseField* b = barcode(bcCode2D);
    TQzBaseField* s = def->MakeField(&TQzStarField::staticClassInfo(), 0, 0, 1000, 1000, QStringLiteral("Star"));
    TQzBaseField* l = def->MakeLineField(0, 0, 1000, 1000, QStringLiteral("Line"));
    // The description comes from the counter name alone; no such counter exists in this job. The
    // number after "Row" becomes the field and the one after "List" the stream.
    TQzBaseField* data = text(QStringLiteral("Build 1 List 2 Row 4"));
    EXPECT_EQ((QStringList{TNamedControlHelper::Description(*t), TNamedControlHelper::Description(*b),
                           TNamedControlHelper::Description(*s), TNamedControlHelper::Description(*l),
                           TNamedControlHelper::Description(*data)}),
              (QStringList{"Text field", QString::fromUtf8("QR Code\u00AE ") + b->UserName(), "Shape", "Line1",
                           "Data field 4 (stream 2)"}));
}

TEST_F(FieldClassTest, PictureFieldsNameTheirPicture)
{
    poolPicture(QStringLiteral("Logo"), 40);
    TQzBaseField* made = def->MakeGraphicField(0, 0, 10000, 10000, QString());
    auto* g = dynamic_cast<TQzGraphicField*>(made);
    ASSERT_TRUE(g);
    // The return value tells whether the field has a picture name, not whether anything was drawn:
    // the name that does not load also gives 1, yet the painter sees one picture in total.
    EXPECT_EQ(g->Print(), 0); // no name
    g->SetCounterName(QStringLiteral("Logo")); // no such counter: the name itself
    EXPECT_EQ(g->PictureName(), QStringLiteral("Logo"));
    EXPECT_EQ(g->Print(), 1);
    g->SetCounterName(QStringLiteral("Nowhere"));
    EXPECT_EQ(g->Print(), 1); // a picture that does not load draws nothing
    EXPECT_EQ(painter.pictures, (QList<QSize>{QSize(40, 40)}));
}

// A text led by a picture draws all entries through its layout bitmap; turned
// by 90 degrees the line runs downwards. An entry whose picture is missing
// draws nothing.
TEST_F(FieldClassTest, ATextLedByAPictureDrawsThroughItsLayout)
{
    poolPicture(QStringLiteral("Logo"), 40);
    pictureCounter(QStringLiteral("Pic"), QStringLiteral("808"), QStringLiteral("Logo"));
    pictureCounter(QStringLiteral("Missing"), QStringLiteral("808"), QStringLiteral("NoSuchPicture"));

    TPrnRec& pr = PrnRec();
    pr.DPI = 254;
    pr.ScaleX = pr.ScaleY = 0.01; // 1 px = 100 mu
    // Slashed zeros and underlined eights are on, so the text 808 takes the layout through both
    // marks.
    pr.SubZero = pr.Underline8 = true;
    plat::Font font;
    font.Name = QStringLiteral("Arial");
    // At 254 dpi 20 points are about 71 pixels (20 / 72 * 254), which leaves room in the field's
    // 100 pixels with fitting off.
    font.SetSize(20);

    const struct {
        const char* name;
        const char* counter;
        int rotation, charRotation;
        // The turned case swaps width and height, as its line needs the long side downwards.
        int32_t width, height;
        bool red;
    } cases[] = {{"picture-led", "Pic", 0, 0, 30000, 10000, true},
                 {"picture-led-turned", "Pic", 90, 0, 10000, 30000, true},
                 {"picture-led-characters-turned", "Pic", 0, 90, 30000, 13000, true},
                 {"picture-missing", "Missing", 0, 0, 30000, 10000, false}};
    for (const auto& cs : cases) {
        image.fill(Qt::white);
        TQzTextField* f = text(QString::fromLatin1(cs.counter));
        f->SetmuLeft(5000);
        f->SetmuTop(5000);
        f->SetmuWidth(cs.width);
        f->SetmuHeight(cs.height);
        f->SetRotation(cs.rotation);
        f->SetCharRotation(cs.charRotation);
        f->SetFitMe(false);
        f->SetFont(&font);
        f->SetAlignment(QStringLiteral("Left"));
        // A missing picture still leads the list. The entry is built from the name, and whether it
        // loads matters only when drawing.
        EXPECT_EQ(describe(f->BuildRenderList()).value(0).left(1), QStringLiteral("P")) << cs.name;
        f->Print();
        canvas.End();
        // The picture is for looking at; the result of save is not checked, so a failed write does
        // not fail the test.
        image.save(QDir(qvdoc::ShotsDir()).filePath(QStringLiteral("field-%1.png").arg(QLatin1String(cs.name))));
        EXPECT_TRUE(painter.texts.isEmpty()) << cs.name; // not the text item path
        const Box red = boxOf(image, isRed), dark = boxOf(image, isDark);
        ASSERT_FALSE(dark.empty()) << cs.name;
        EXPECT_EQ(!red.empty(), cs.red) << cs.name;
        // Everything stays inside the field.
        const QRect field(50, 50, cs.width / 100, cs.height / 100);
        EXPECT_TRUE(field.contains(QRect(QPoint(dark.left, dark.top), QPoint(dark.right, dark.bottom)))) << cs.name;
        // Without red pixels the red box is empty, and its edges would compare as if they were
        // positions.
        if (!cs.red)
            continue;
        if (cs.charRotation != 0)
            continue;
        if (cs.rotation == 0)
            EXPECT_LE(red.right, dark.left) << cs.name;
        else
            EXPECT_LE(red.bottom, dark.top) << cs.name; // turned clockwise: the line runs down
    }
}

TEST_F(FieldClassTest, DigitColoursPaintEachDigit)
{
    poolPicture(QStringLiteral("Logo"), 10);
    pictureCounter(QStringLiteral("Pic"), QStringLiteral("45"), QStringLiteral("Logo"));
    // Type 0 colours digit by digit and type 1, further down, the text as a whole; both need the
    // colour coding switched on.
    job.JobInfo->FColourCoded = true;
    job.JobInfo->FColourType = 0;
    PrnRec().DPI = 254;
    PrnRec().ScaleX = PrnRec().ScaleY = 0.01;
    image.fill(Qt::white);
    TQzTextField* f = text(QStringLiteral("Pic"));
    f->SetFitMe(false);
    plat::Font font;
    font.SetSize(20);
    f->SetFont(&font);
    f->Print();
    canvas.End();
    const TDigitColours& four = DigitColours(4), &five = DigitColours(5);
    // The two types order their channels differently: a plat colour keeps red in the lowest byte,
    // a QRgb keeps blue there. 0x17FFFF is therefore red 255, green 255, blue 23.
    auto colour = [](plat::Color c) { return qRgb(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)); };
    EXPECT_EQ(four.Background, plat::Color(0x17FFFF));
    EXPECT_FALSE(boxOf(image, [&](QRgb p) { return p == colour(four.Background); }).empty());
    EXPECT_FALSE(boxOf(image, [&](QRgb p) { return p == colour(five.Background); }).empty());

    // Whole-text colours fill the field and draw the text in the foreground.
    job.JobInfo->FColourType = 1;
    job.JobInfo->FColourBG = plat::clBlue;
    job.JobInfo->FColourFG = plat::clYellow;
    image.fill(Qt::white);
    f->Print();
    canvas.End();
    image.save(QDir(qvdoc::ShotsDir()).filePath(QStringLiteral("field-whole-text-colours.png")));
    const Box blue = boxOf(image, [](QRgb p) { return p == qRgb(0, 0, 255); });
    // The pixel edges are read after Print, which works them out. PX2 and PY2 lie one past the
    // last pixel, so the fill has to match the field exactly, with neither a gap nor an overrun.
    const QRect field(f->PX1, f->PY1, f->PX2 - f->PX1, f->PY2 - f->PY1);
    EXPECT_EQ(QRect(QPoint(blue.left, blue.top), QPoint(blue.right, blue.bottom)), field);
    EXPECT_FALSE(boxOf(image, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60; }).empty());
}

} // namespace
