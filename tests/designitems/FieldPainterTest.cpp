// The job's fields printed through design items: the scale rules of pen
// widths and font sizes, a label drawn through its fields against the same
// items painted by the designer, and a page of every field kind.
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignFieldPainter.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Prints a label definition into an in-memory image through the installed field painter and checks
// the requested scale values or the resulting pixels. SetUp makes the fixture's job current and
// creates the definition; tests add fields to it with field or fixedText and then call printLabel,
// which fills the shared print record and runs def->Print. One test swaps in a painter that only
// records requests, and another paints design items straight onto a second image for comparison.
// Lengths are in micrometres, so the default label is 40 x 20 mm.
class FieldPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerFoundationClasses();
        registerDocumentClasses();
        registerDesignItemsClasses();
        // Fixes the screen at 96 pixels per inch, so the printing factors (600 / 96 = 6.25) and
        // the millimetre conversions expected below hold on any machine.
        SetScreenPixelsPerInch(96);
    }
    void SetUp() override
    {
        SetCurrentJob(&job);
        job.MakeNewTemplate(100000, 60000);
        def = job.MakeLabelDefinition(40000, 20000, 0, QStringLiteral("Label"));
    }
    void TearDown() override
    {
        // A test may have installed a painter that lives on its own stack and is gone by now, so
        // the design painter goes back in before another test prints.
        InstallDesignFieldPainter();
        // The job is a member of the fixture and dies with it, so the global current job must stop
        // pointing at it.
        SetCurrentJob(nullptr);
        InitPrnRec(PrnRec());
        PrnRec().Canvas = nullptr;
    }
    // The definition through its fields at dpi, on white (PrinterMode off:
    // the screen's view at zoom).
    QImage printLabel(int dpi, double zoom = 1.0, bool printerMode = false)
    {
        // Device pixels per micrometre, with 25400 micrometres to the inch. At 96 dpi and zoom 1
        // the 40000 x 20000 label becomes 151.18 x 75.59 pixels, rounded to an image of 151 x 76.
        const double k = zoom * dpi / 25400.0;
        QImage img(int(def->muWidth * k + 0.5), int(def->muHeight * k + 0.5), QImage::Format_RGB32);
        img.fill(Qt::white);
        plat::Canvas cv(&img);
        cv.font.PixelsPerInch = dpi;
        TPrnRec& pr = PrnRec();
        // The record is shared between calls, so it is initialised again before this call's values
        // go in and nothing carries over from the last view.
        InitPrnRec(pr);
        pr.Canvas = &cv;
        pr.ScaleX = pr.ScaleY = k;
        pr.DPI = dpi;
        pr.PrinterMode = printerMode;
        pr.ShowText = true;
        // Outlines stay off so that the pixels come from the fields themselves; the page test
        // counts everything that is not white.
        pr.ShowFieldOutline = false;
        pr.ShowLabelOutlines = false;
        pr.ListView = false;
        def->Print();
        cv.End();
        // The canvas is local to this function, so the shared record must let go of it before the
        // return.
        pr.Canvas = nullptr;
        return img;
    }
    template <class F>
    F* field(int32_t l, int32_t t, int32_t w, int32_t h)
    {
        // The static cast holds only because the class information passed in is that of F itself.
        return static_cast<F*>(def->MakeField(&F::staticClassInfo(), l, t, w, h, QString()));
    }
    TQzTextField* fixedText(int32_t l, int32_t t, int32_t w, int32_t h, const QString& text, int size)
    {
        auto* f = static_cast<TQzTextField*>(def->MakeTextField(l, t, w, h, QString()));
        plat::Font font;
        font.Name = QStringLiteral("Arial");
        font.SetSize(size);
        // With fitting off, the size passed in is the size that counts: 10 points must reach the
        // painter as 10 at factor 1.
        f->SetFitMe(false);
        f->SetFont(&font);
        f->SetFixedText(text);
        f->SetBorder(false);
        return f;
    }

    TJobSet job{nullptr};
    TLabelDefinition* def = nullptr;
};

// What the fields hand to the painter.
class RecordingPainter : public IFieldPainter {
public:
    bool RenderTextItem(TQzTextField&, const TTextItemRequest& q, plat::Canvas&) override
    {
        fontSize = q.FontSize;
        return true;
    }
    bool RenderBarCode(TQzBarCodeField&, plat::Canvas&) override { return true; }
    bool RenderGraphic(TQzGraphicField&, const TGraphicItemRequest&, plat::Canvas&) override { return true; }
    bool DrawShape(TQzBaseShapeField&, const TShapeItemRequest& q, plat::Canvas&) override
    {
        factor = q.Factor;
        return true;
    }
    // Both start at a value no view expects, so a painter that is never called fails the
    // comparison. They are not reset between views, but neighbouring views expect different
    // values, so a stale one fails too.
    int fontSize = -1;
    double factor = -1;
};

TEST_F(FieldPainterTest, FactorsScalePensAndFontsNeverBelowOne)
{
    // f = ScaleY * 1000 * 25.4 / DPI on screen, d = DPI / screen ppi printing.
    const struct {
        // On screen the dpi cancels out and the factor is just the zoom: ScaleY is zoom * dpi /
        // 25400, times 25400 / dpi. When printing, 203 dpi gives 203 / 96 = 2.11, and 10 points
        // become 21.1, rounded to 21.
        bool printerMode;
        int dpi;
        double zoom;
        double factor;
        int font10pt;
    } views[] = {
        {false, 96, 1.0, 1.0, 10},
        {false, 96, 2.0, 2.0, 20},
        {true, 600, 1.0, 6.25, 62}, // Round(62.5) is 62: halves go to even
        {true, 203, 1.0, 203 / 96.0, 21},
    };
    RecordingPainter rec;
    // One text and one shape are enough, and no more should be added: the recorder keeps only the
    // latest font size and factor.
    fixedText(1000, 1000, 20000, 5000, QStringLiteral("A"), 10);
    field<TQzRectangleField>(22000, 1000, 10000, 5000);
    for (const auto& v : views) {
        SCOPED_TRACE(v.dpi * v.zoom);
        SetFieldPainter(&rec);
        printLabel(v.dpi, v.zoom, v.printerMode);
        EXPECT_DOUBLE_EQ(rec.factor, v.factor);
        EXPECT_EQ(rec.fontSize, v.font10pt);
    }

    // Only solid pens scale: width 2 at 6.25 is 12.5 and gives 12, while a dashed pen of 3 stays
    // 3. A solid pen of 1 at 0.3 would vanish, so it is held at 1.
    const struct {
        plat::PenStyle style;
        int width;
        double factor;
        int expected;
    } pens[] = {
        {plat::psSolid, 1, 1.0, 1},  {plat::psSolid, 1, 2.0, 2}, {plat::psDot, 1, 2.0, 1},
        {plat::psSolid, 2, 6.25, 12}, {plat::psDash, 3, 6.25, 3}, {plat::psSolid, 1, 0.3, 1},
    };
    for (const auto& p : pens) {
        SCOPED_TRACE(p.factor);
        TDesignRectangleField item(nullptr);
        ApplyFieldShapeStyle(item, plat::Pen{plat::clBlack, p.width, p.style}, plat::Brush{}, p.factor, 30);
        EXPECT_EQ(item.Pen().Width(), p.expected);
        // On a fresh item the static mark is set exactly when the style is not solid.
        EXPECT_EQ(item.StaticPenWidth(), p.style != plat::psSolid);
        EXPECT_EQ(item.Angle(), 30);
    }
    // A solid pen keeps a static mark the item already had.
    TDesignBoxItemLine line(nullptr);
    line.SetStaticPenWidth(true);
    ApplyFieldShapeStyle(line, plat::Pen{plat::clBlack, 2, plat::psSolid}, plat::Brush{}, 4.0, 0);
    // Scaled by 4.0 the width would be 8; the mark set beforehand keeps it at 2.
    EXPECT_EQ(line.Pen().Width(), 2);
}

TEST_F(FieldPainterTest, LineWidthInMillimetresAndTurnedPictureFrames)
{
    TDesignBoxItemLine line(nullptr);
    EXPECT_DOUBLE_EQ(line.PenWidthMM(), DesignPixelsToMu(line.Pen().Width()) / 1000.0); // the pen's until set
    line.SetPenWidthMM(0.8);
    EXPECT_EQ(line.Pen().Width(), 3); // 0.8 mm at 96 pixels per inch
    TDesignBoxItemLine copy(nullptr);
    line.AssignTo(copy);
    // The millimetre value must travel by itself. Worked back from the pen's 3 whole pixels it
    // would be about 0.794 mm instead of 0.8.
    EXPECT_DOUBLE_EQ(copy.PenWidthMM(), 0.8);
    line.SetPenWidthMM(0.01);
    // 0.01 mm is about 0.04 pixels, which is raised to the minimum of one.
    EXPECT_EQ(line.Pen().Width(), 1);

    // The rotated-image switch: a quarter turn swaps the frame about its centre.
    QImage pic(40, 20, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    // The frame starts 20 mm wide and 10 mm high. Only a quarter turn with the switch on swaps the
    // two; a half turn, or a quarter turn with the switch off, leaves 20 x 10.
    const struct {
        bool resize;
        int angle;
        double w, h;
    } turns[] = {{true, 90, 10, 20}, {true, 180, 20, 10}, {true, 270, 10, 20}, {false, 90, 20, 10}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.angle);
        TDesignBox box;
        auto* g = new TDesignGraphicFixed(&box);
        box.Items().Add(g, TRectF{10, 10, 30, 20});
        g->SetGraphic(pic);
        // Set before the angle, so that the switch is already in force when the turn happens.
        g->SetResizeRotated(t.resize);
        g->SetAngle(t.angle);
        EXPECT_NEAR(g->WidthMM(), t.w, 0.01);
        EXPECT_NEAR(g->HeightMM(), t.h, 0.01);
        // The frame runs from 10 to 30 mm, so its centre is at 20. After a swap to 10 mm wide, the
        // left edge has to move to 15.
        EXPECT_NEAR(g->LeftMM() + g->WidthMM() / 2, 20, 0.01);
    }
}

// Pixels of a that b does not have within one pixel, and the other way round.
int differingPixels(const QImage& a, const QImage& b)
{
    // Looks for exactly the same colour in the 3 x 3 block around a point. Positions outside the
    // image are skipped, so a corner has four candidates.
    auto near = [](const QImage& img, int x, int y, QRgb c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < img.width() && ny < img.height() && img.pixel(nx, ny) == c)
                    return true;
            }
        return false;
    };
    int n = 0;
    // Both images are read at a's coordinates, so b must be at least as large. A point counts when
    // either image's colour is missing near it in the other: an edge shifted by one pixel passes,
    // a line drawn in only one image does not.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && (!near(b, x, y, a.pixel(x, y)) || !near(a, x, y, b.pixel(x, y))))
                ++n;
    return n;
}

TEST_F(FieldPainterTest, LabelThroughItsFieldsMatchesTheDesigner)
{
    auto* rect = field<TQzRectangleField>(2000, 2000, 15000, 8000);
    rect->SetPen(plat::Pen{plat::RGB(20, 40, 160), 2, plat::psSolid});
    rect->SetBrush(plat::Brush{plat::RGB(255, 220, 100), plat::bsSolid});
    rect->CornerRadiusMu = 2000;
    auto* star = field<TQzStarField>(20000, 2000, 10000, 8000);
    star->SetPen(plat::Pen{plat::RGB(150, 0, 0), 1, plat::psSolid});
    star->SetBrush(plat::Brush{plat::RGB(120, 200, 120), plat::bsSolid});
    TQzTextField* text = fixedText(2000, 12000, 25000, 6000, QStringLiteral("AB12"), 12);
    const QImage printed = printLabel(96);

    // The items at the fields' device rectangles: the same size in pixels.
    auto mmRect = [](const TQzBaseField* f) {
        // Starting from the field's whole device pixels gives the item the same rounding as the
        // field. Straight from micrometres, 2 mm would be 7.56 pixels.
        const plat::Rect d = f->DevRect();
        auto mm = [](int32_t px) { return float(DesignPixelsToMu(px) / 1000.0); };
        return TRectF{mm(d.Left), mm(d.Top), mm(d.Right), mm(d.Bottom)};
    };
    TDesignBox box;
    box.SetPageWidthMM(40);
    box.SetPageHeightMM(20);
    box.BeginUpdate();
    auto* r = new TDesignRectangleField(&box);
    box.Items().Add(r, mmRect(rect));
    auto* s = new TDesignStarField(&box);
    box.Items().Add(s, mmRect(star));
    auto* t = new TDesignFixedText(&box);
    box.Items().Add(t, mmRect(text));
    box.Endupdate(false);
    for (auto [item, f] : {std::pair<TDesignBoxBaseItem*, TQzBaseField*>{r, rect}, {s, star}}) {
        // The field is bound first because fromField reads from it. The style call brings pen and
        // brush; fromField brings the shape's own values, such as the corner radius.
        dynamic_cast<IFieldObject*>(item)->SetBaseField(f);
        ApplyShapeFieldStyle(item, f);
        dynamic_cast<IShapeObject*>(item)->fromField();
    }
    ApplyTextFieldToItem(t, job.Info(), text);
    t->SetText(QStringLiteral("AB12"));
    QImage designed(printed.size(), QImage::Format_RGB32);
    designed.fill(Qt::white);
    {
        plat::Canvas cv(&designed);
        for (TDesignBoxBaseItem* item : {static_cast<TDesignBoxBaseItem*>(r), static_cast<TDesignBoxBaseItem*>(s),
                                         static_cast<TDesignBoxBaseItem*>(t)})
            ASSERT_TRUE(PaintDesignItem(item, cv));
        cv.End();
    }
    // Saved before the comparisons, so both pictures are there to look at when one fails.
    printed.save(QStringLiteral(QV_BIN_DIR "/designitems-label-printed.png"));
    designed.save(QStringLiteral(QV_BIN_DIR "/designitems-label-designed.png"));
    // Both drew something, and the same: also the text over the shapes, whose
    // clipping buffer must take the pixels where the item lands.
    EXPECT_NE(printed.pixel(5 * 96 / 25, 6 * 96 / 25), qRgb(255, 255, 255));
    // Two blank images would match as well, which is why a point inside the rectangle is tested
    // first; in whole numbers it is (19, 23).
    EXPECT_EQ(differingPixels(printed, designed), 0);
}

TEST_F(FieldPainterTest, EveryFieldKindOnAPage)
{
    // Colour coding of the job, a turned text, a picture and every shape.
    job.Info()->FColourCoded = true;
    job.Info()->FColourType = 0;
    // Makes room for the grid that place fills: the sixth column ends at 2 + 5 * 15.5 + 14 = 93.5
    // mm.
    def->muWidth = 96000;
    def->muHeight = 56000;
    const plat::Pen pen{plat::RGB(30, 30, 120), 2, plat::psSolid};
    const plat::Brush brush{plat::RGB(250, 200, 90), plat::bsSolid};
    int i = 0;
    // Moves a field to the next cell of a grid six wide, so the size it was made with does not
    // matter. The eighth field (i = 7) lands in column 1, row 1, at 17.5 and 15.5 mm. Afterwards i
    // is the number of fields placed, which the check at the end relies on.
    auto place = [&](TQzBaseField* f) {
        f->SetmuLeft(2000 + (i % 6) * 15500);
        f->SetmuTop(2000 + (i / 6) * 13500);
        f->SetmuWidth(14000);
        f->SetmuHeight(12000);
        if (auto* s = dynamic_cast<TQzBaseShapeField*>(f)) {
            s->SetPen(pen);
            s->SetBrush(brush);
        }
        ++i;
        return f;
    };
    place(field<TQzRectangleField>(0, 0, 1, 1));
    place(field<TQzEllipseField>(0, 0, 1, 1));
    place(field<TQzTriangleField>(0, 0, 1, 1));
    place(field<TQzPolygonField>(0, 0, 1, 1));
    place(field<TQzArrowField>(0, 0, 1, 1));
    place(field<TQzStarField>(0, 0, 1, 1));
    auto* divider = static_cast<TQzDividerField*>(place(field<TQzDividerField>(0, 0, 1, 1)));
    divider->DividerWidthMu = 1500;
    auto* line = static_cast<TQzLineFieldEx*>(place(field<TQzLineFieldEx>(0, 0, 1, 1)));
    line->LinePenWidthMu = 800;
    auto* grid = static_cast<TQzGridField*>(place(field<TQzGridField>(0, 0, 1, 1)));
    grid->Rows = 3;
    grid->Columns = 4;
    place(field<TQzThunderboltField>(0, 0, 1, 1));
    place(field<TQzElectricGroundField>(0, 0, 1, 1));
    static_cast<TQzTextBox*>(place(field<TQzTextBox>(0, 0, 1, 1)))->Text = QStringLiteral("Text box words wrap");
    TQzTextField* turned = fixedText(0, 0, 1, 1, QStringLiteral("T90"), 10);
    place(turned)->SetRotation(90);
    // Digit colours of the job's colour coding.
    TCounter* c = job.CounterSet->MakeNewCounter(QStringLiteral("Digits"));
    c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("0123456789"));
    auto* digits = static_cast<TQzTextField*>(place(def->MakeTextField(0, 0, 1, 1, QString())));
    digits->SetCounterName(QStringLiteral("Digits"));
    digits->SetFitMe(false);
    digits->SetGivenSize(9);
    QImage pic(60, 40, QImage::Format_RGB32);
    pic.fill(qRgb(70, 130, 180));
    // A white diagonal from (0, 0) to (59, 39) makes the turned copy distinguishable from the
    // upright one.
    for (int x = 0; x < 60; ++x)
        pic.setPixel(x, x * 40 / 60, qRgb(255, 255, 255));
    plat::Bitmap bmp;
    bmp.Assign(pic);
    job.GraphicPool->AddNamedImage(QStringLiteral("stripe"), bmp);
    auto* graphic = static_cast<TQzGraphicField*>(place(def->MakeGraphicField(0, 0, 1, 1, QString())));
    graphic->SetCounterName(QStringLiteral("stripe"));
    auto* graphic90 = static_cast<TQzGraphicField*>(place(def->MakeGraphicField(0, 0, 1, 1, QString())));
    graphic90->SetCounterName(QStringLiteral("stripe"));
    graphic90->SetRotation(90);
    auto* code = static_cast<TQzBaseField*>(place(def->MakeBarCodeField(0, 0, 1, 1, QString(), bcCode2D)));
    static_cast<TQzTextField*>(code)->SetFixedText(QStringLiteral("QV"));

    const int dpi = 203;
    const QImage img = printLabel(dpi, 1.0, true);
    img.save(QStringLiteral(QV_BIN_DIR "/designitems-every-field-kind.png"));
    // Every field drew inside its own cell.
    for (int k = 0; k < i; ++k) {
        SCOPED_TRACE(k);
        // Must repeat the grid arithmetic of place. At 203 dpi the first cell starts at pixel 15
        // and measures 111 x 95.
        const int x0 = int((2000 + (k % 6) * 15500) * dpi / 25400.0), y0 = int((2000 + (k / 6) * 13500) * dpi / 25400.0);
        const int w = int(14000 * dpi / 25400.0), h = int(12000 * dpi / 25400.0);
        int inked = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                inked += img.pixel(x, y) != qRgb(255, 255, 255);
        // A low bar out of 10545 pixels: it shows that something was drawn in the cell, not that
        // it is the right drawing.
        EXPECT_GT(inked, 20);
    }
}

} // namespace
