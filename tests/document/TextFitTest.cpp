/*
 * Checks the font size chosen for text fields so that their text fills the box, and the search for
 * the widest and narrowest counter text of a job. Each test calls onCanvas first, which puts a
 * canvas and its resolution into the shared PrnRec, and fitsAt later measures with that same
 * resolution. Counters are then built from wheels and fields are bound to them by name. A fitted
 * size is checked from both sides: the text fits at that size and no longer fits one size up.
 */
#include "DocumentTestSupport.h"

#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Font.h"

#include <QFontMetrics>
#include <QImage>

namespace {

using qvdoc::DocumentTest;

// A job whose definition holds text fields, drawn on an image of `dpi`.
class TextFitTest : public DocumentTest {
protected:
    void SetUp() override
    {
        job.MakeNewTemplate(210000, 297000);
        SetCurrentJob(&job);
        def = job.Labelset->MakeLabelDefinition(60000, 30000, 0, QStringLiteral("Build 1"));
    }
    void onCanvas(int dpi)
    {
        image = QImage(2000, 2000, QImage::Format_RGB32);
        // Qt counts resolution in dots per metre: 96 dpi gives 96 / 0.0254 + 0.5, cut to 3780.
        image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        canvas = std::make_unique<plat::Canvas>(&image);
        canvas->font.PixelsPerInch = dpi;
        PrnRec().Canvas = canvas.get();
        PrnRec().DPI = dpi;
    }
    TQzTextField* textField(const QString& counter, int32_t w, int32_t h)
    {
        auto* f = dynamic_cast<TQzTextField*>(def->MakeTextField(0, 0, w, h, QString()));
        f->SetCounterName(counter);
        return f;
    }
    // Each string makes one wheel and its commas part the values, so {"00,1", "AB,C"} is a wheel
    // with 00 and 1 followed by a wheel with AB and C.
    TCounter* counter(const QString& name, std::initializer_list<const char*> wheels)
    {
        TCounter* c = job.CounterSet->MakeNewCounter(name);
        for (const char* w : wheels)
            c->MakeNewWheel(QString())->SetCommaText(QString::fromLatin1(w));
        return c;
    }
    // The text at that size measured apart from the canvas.
    bool fitsAt(const TQzTextField& f, const QString& text, int size) const
    {
        plat::Font font;
        font.PixelsPerInch = PrnRec().DPI;
        font.Assign(f.GetFont());
        // Set after Assign, so that the size under test replaces the one taken over from the
        // field.
        font.SetSize(size);
        const QFontMetrics fm(plat::ToQFont(font, const_cast<QImage*>(&image)));
        return fm.horizontalAdvance(text) <= MuToDevicePixels(f.muWidth()) &&
               fm.height() <= MuToDevicePixels(f.muHeight());
    }
    TJobSet job{nullptr};
    TLabelDefinition* def = nullptr;
    QImage image;
    std::unique_ptr<plat::Canvas> canvas;
};

TEST_F(TextFitTest, FittedTextFitsAndOneSizeLargerDoesNot)
{
    // The textField helper relies on this cast, so it is settled on a throwaway field before the
    // cases start.
    ASSERT_NE(dynamic_cast<TQzTextField*>(def->MakeTextField(0, 0, 1, 1, QString())), nullptr);
    counter(QStringLiteral("Build 1"), {"00,1", "AB,C"});
    // The boxes are chosen so that either side can be the limit: 8000 x 30000 is narrow and high,
    // 60000 x 3000 is wide and low (3 mm, about 35 pixels at 300 dpi).
    struct Case {
        int dpi;
        int32_t w, h;
    } cases[] = {{96, 30000, 10000}, {300, 30000, 10000}, {96, 8000, 30000}, {300, 60000, 3000}};
    for (const Case& c : cases) {
        onCanvas(c.dpi);
        TQzTextField* f = textField(QStringLiteral("Build 1"), c.w, c.h);
        TLabelDefinitionHelper::FitTextField(*def, *f);
        const int size = f->ActualFitSize();
        // 2 is the smallest size fitting gives, even to a text that is still too large there, so
        // only a larger result shows a real fit.
        ASSERT_GT(size, 2) << c.dpi;
        // The widest value of each wheel, first wheel first.
        EXPECT_TRUE(fitsAt(*f, QStringLiteral("00AB"), size)) << c.dpi << " " << size;
        EXPECT_FALSE(fitsAt(*f, QStringLiteral("00AB"), size + 1)) << c.dpi << " " << size;
    }
}

TEST_F(TextFitTest, FixedTextsFitToo)
{
    onCanvas(96);
    TQzTextField* fixed = textField(QString(), 20000, 10000);
    fixed->SetFixedText(QStringLiteral("Serial"));
    // The case is applied before measuring: "Serial" is shown, and therefore sized, as the wider
    // "SERIAL".
    fixed->SetTextCase(ttcUpper);
    TLabelDefinitionHelper::FitTextField(*def, *fixed);
    // Sized by its own text, not left at the largest size.
    EXPECT_TRUE(fitsAt(*fixed, QStringLiteral("SERIAL"), fixed->ActualFitSize()));
    EXPECT_FALSE(fitsAt(*fixed, QStringLiteral("SERIAL"), fixed->ActualFitSize() + 1));
    // Nothing to show: left as it is.
    TQzTextField* none = textField(QStringLiteral("No such counter"), 20000, 10000);
    // 17 is a marker that fitting would hardly arrive at by itself; finding it again shows that
    // the field was passed over.
    none->SetFitSize(17);
    TLabelDefinitionHelper::FitTextField(*def, *none);
    EXPECT_EQ(none->ActualFitSize(), 17);
    // Too small for size 2: 2.
    counter(QStringLiteral("Build 1"), {"WWWWWWWWWW"});
    // 300 x 300 is 0.3 mm square, about one pixel at 96 dpi, so no size can hold ten W's.
    TQzTextField* tiny = textField(QStringLiteral("Build 1"), 300, 300);
    TLabelDefinitionHelper::FitTextField(*def, *tiny);
    EXPECT_EQ(tiny->ActualFitSize(), 2);
}

TEST_F(TextFitTest, FitAllSkipsBarcodesAndRefitsOnFontChange)
{
    onCanvas(96);
    counter(QStringLiteral("Build 1"), {"1,22,333"});
    TQzTextField* wide = textField(QStringLiteral("Build 1"), 40000, 20000);
    TQzTextField* narrow = textField(QStringLiteral("Build 1"), 10000, 20000);
    TQzBaseField* bc = def->MakeBarCodeField(0, 0, 40000, 20000, QString(), 0);
    // A barcode field is a TQzTextField too and is bound to the same counter, so neither its type
    // nor a missing text explains why its size stays 5.
    auto* barcode = dynamic_cast<TQzTextField*>(bc);
    ASSERT_NE(barcode, nullptr);
    barcode->SetCounterName(QStringLiteral("Build 1"));
    barcode->SetFitSize(5);
    // New fields go to the front: narrow, then wide are fitted in field order.
    const int32_t last = TJobSetQueries::FitAllText(job);
    EXPECT_EQ(barcode->ActualFitSize(), 5);
    EXPECT_GT(wide->ActualFitSize(), narrow->ActualFitSize());
    // The return value is the size given to the field fitted last, so the expectation looks up
    // which of the two ends the list.
    EXPECT_EQ(last, def->FieldSet->FieldList.back() == wide ? wide->ActualFitSize() : narrow->ActualFitSize());

    // A new definition font refits the fields that fit their text.
    const int before = narrow->ActualFitSize();
    // Zero stands out from any fitted size, so a positive value after SetFont can only come from a
    // new fit.
    narrow->SetFitSize(0);
    plat::Font bigger;
    bigger.Name = QStringLiteral("Courier New");
    def->SetFont(&bigger);
    EXPECT_GT(narrow->ActualFitSize(), 0);
    (void)before;
}

TEST_F(TextFitTest, WidestAndNarrowestFields)
{
    onCanvas(96);
    counter(QStringLiteral("Build 1"), {"i,ii"});
    counter(QStringLiteral("Build 1 Row 2"), {"WWWW,W"});
    TQzTextField* a = textField(QStringLiteral("Build 1"), 20000, 10000);
    TQzTextField* b = textField(QStringLiteral("Build 1 Row 2"), 20000, 10000);
    // Equal sizes leave the text as the only difference in width: WWWW is the widest value of both
    // counters and i the narrowest.
    a->SetFitSize(20);
    b->SetFitSize(20);
    const int saved = canvas->font.Height;
    TQzBaseField* field = nullptr;
    QString text;
    ASSERT_TRUE(TLabelDefinitionSetHelper::GetWidestField(*job.Labelset->LabelDefinitionSet, -1, *canvas, field, text));
    EXPECT_EQ(field, b);
    EXPECT_EQ(text, QStringLiteral("WWWW"));
    ASSERT_TRUE(TLabelDefinitionSetHelper::GetNarrowestField(*job.Labelset->LabelDefinitionSet, 0, *canvas, field, text));
    EXPECT_EQ(field, a);
    EXPECT_EQ(text, QStringLiteral("i"));
    EXPECT_EQ(canvas->font.Height, saved);
    // The fixture makes a single definition, so index 4 finds nothing, while -1 and 0 both reached
    // its fields.
    EXPECT_FALSE(TLabelDefinitionSetHelper::GetWidestField(*job.Labelset->LabelDefinitionSet, 4, *canvas, field, text));

    // Fixed texts only: nothing to measure.
    a->SetFixedText(QStringLiteral("x"));
    // When nothing is found the outputs are cleared as well, so a caller cannot carry on with the
    // field or text of an earlier search.
    b->SetFixedText(QStringLiteral("y"));
    EXPECT_FALSE(TLabelDefinitionSetHelper::GetWidestField(*job.Labelset->LabelDefinitionSet, -1, *canvas, field, text));
    EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
