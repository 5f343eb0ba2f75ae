/*
 * Draws a complete label job into images and checks pixels, then streams the job's templates and
 * labels and reads them back. SetUp builds the job: a sheet of 24 cut templates, two alternative
 * layouts of label areas, and two builds whose fields show counters. render fills the shared print
 * record and the document hooks for one view, resolution and page, then prints into a new image.
 * Expected positions are computed with the same scale and rounding, so edges can be compared to
 * the exact pixel. The stream test needs no drawing and compares bytes, links and the tree of
 * nodes.
 */
#include "DocumentTestSupport.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Rtl.h"
#include "platform/vcl/ComponentStream.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>

namespace {

using qvdoc::DocumentTest;

// The sheet: A4, 3 x 8 die-cut labels.
constexpr int32_t kLeft = 7200, kTop = 12900, kCutW = 63500, kCutH = 33900, kPitchX = 66000, kInset = 3000;
// The last cut ends at 7200 + 2 * 66000 + 63500 = 202700 across and 12900 + 8 * 33900 = 284100
// down, inside the 210000 x 297000 page. Columns have a gap of 2500; rows touch, since the row
// step is the cut height itself.
constexpr int kAcross = 3, kDown = 8;

// Page draws with pre-printing. Template and List both set ListView and differ only in the answer
// of the TemplateMode hook.
enum class View { Page, Template, List };

const char* viewName(View v)
{
    switch (v) {
    case View::Page: return "page";
    case View::Template: return "template";
    case View::List: return "list";
    }
    return "?";
}

class JobDrawingTest : public DocumentTest {
protected:
    void SetUp() override
    {
        SetCurrentJob(&job);
        job.MakeNewTemplate(210000, 297000);
        TTemplateSet* ts = job.TemplateSet;
        // All 24 cut templates share this one definition, which is why the stream test expects a
        // reference count of 24.
        logo = ts->MakePrePrintLabelDefinition(kCutW, kCutH, QStringLiteral("Logo"));
        field(logo, 2000, 2000, 20000, 8000, QString());
        for (int r = 0; r < kDown; ++r)
            for (int c = 0; c < kAcross; ++c)
                ts->MakeCutTemplate(kLeft + c * kPitchX, kTop + r * kCutH, kCutW, kCutH)->SetLabelDefinition(logo);
        // Option 1: one label area in each cut template.
        for (int i = 0; i < kAcross * kDown; ++i)
            ts->MakeUserTemplate(cutLeft(i) + kInset, cutTop(i) + kInset, kCutW - 2 * kInset, kCutH - 2 * kInset, 0,
                                 QStringLiteral("List1"));
        // Option 2: two label areas side by side.
        ts->MakeNewUTLS(QStringLiteral("Two Up"));
        // (63500 - 3 * 3000) / 2 = 27250. The second area starts 2 * 3000 + 27250 = 33250 into the
        // cut and ends at 60500, which leaves the same 3000 at the right edge.
        const int32_t half = (kCutW - 3 * kInset) / 2;
        for (int i = 0; i < kAcross * kDown; ++i) {
            ts->MakeUserTemplate(cutLeft(i) + kInset, cutTop(i) + kInset, half, kCutH - 2 * kInset, 0,
                                 QStringLiteral("List1"));
            ts->MakeUserTemplate(cutLeft(i) + 2 * kInset + half, cutTop(i) + kInset, half, kCutH - 2 * kInset, 0,
                                 QStringLiteral("List2"))
                ->SetRotation(90);
        }
        // New user templates went into the layout made last. Going back to the first one makes
        // getUTL(0) in the drawing test return the list with one area in each cut.
        ts->MakeCurrentUTLS(0);

        // Two builds bound to definitions with fields showing their counters.
        qvdoc::MakeCounter(job, QStringLiteral("Build 1"), 30);
        // The counts decide the pages: 30 values on the 20 labels of the first build need two
        // pages, the second filled by half.
        qvdoc::MakeCounter(job, QStringLiteral("Build 2"), 10);
        build(QStringLiteral("Build 1"), 20);
        job.Labelset->MakeNewLLS(QString());
        build(QStringLiteral("Build 2"), 12);
        // The second build went into a label list set of its own; the first set must be current
        // again for the tests to find and draw "Build 1".
        job.Labelset->MakeCurrentLLS(0);
        job.SetAltered(false);
    }

    // Index i runs along a row first. For i = 7 the column is 7 % 3 = 1 and the row 7 / 3 = 2,
    // giving left 73200 and top 80700.
    static int32_t cutLeft(int i) { return kLeft + (i % kAcross) * kPitchX; }
    static int32_t cutTop(int i) { return kTop + (i / kAcross) * kCutH; }
    static TQzBaseField* field(TLabelDefinition* d, int32_t l, int32_t t, int32_t w, int32_t h, const QString& counter)
    {
        TQzBaseField* f = d->MakeField(&TQzBaseField::staticClassInfo(), l, t, w, h, QString());
        f->SetCounterName(counter);
        return f;
    }
    void build(const QString& name, int labels)
    {
        // The label has the size of the inset area of a cut, 57500 x 27900, so the bricks placed
        // below fit the user templates of the first layout exactly.
        const int32_t w = kCutW - 2 * kInset, h = kCutH - 2 * kInset;
        TLabelDefinition* d = job.MakeLabelDefinition(w, h, 0, name);
        field(d, 1000, 1000, w - 2000, h / 2, name);
        field(d, 1000, h / 2 + 500, w / 2, h / 2 - 1500, name);
        for (int i = 0; i < labels; ++i)
            job.MakeLabelBrick(cutLeft(i) + kInset, cutTop(i) + kInset, w, h, 0, name, name);
    }

    // Document units are thousandths of a millimetre, 25400 to the inch.
    static double scaleOf(int dpi) { return dpi / 25400.0; }
    // Must round as the drawing code does, halves to even, or the corner checks would be a pixel
    // off. The page width at 96 dpi is 210000 * 96 / 25400 = 793.7, so 794 pixels.
    static int dev(int32_t mu, int dpi) { return int(plat::RoundHalfEven(mu * scaleOf(dpi))); }

    QImage render(View view, int dpi, int page, int pages)
    {
        QImage img(dev(210000, dpi), dev(297000, dpi), QImage::Format_RGB32);
        img.fill(Qt::white);
        plat::Canvas cv(&img);
        cv.font.PixelsPerInch = dpi;
        TPrnRec& pr = PrnRec();
        // The record is shared between calls, so it is reset before the settings of this render go
        // in; a later reset would wipe them.
        InitPrnRec(pr);
        pr.Canvas = &cv;
        pr.ScaleX = pr.ScaleY = scaleOf(dpi);
        pr.DPI = dpi;
        pr.PageNumber = page;
        pr.LastPage = pages;
        pr.ShowText = true;
        pr.ShowLabels = true;
        pr.ShowFieldOutline = true;
        pr.ShowTemplates = true;
        pr.ShowPrePrinting = view == View::Page;
        pr.ShowPrePrintOutlines = view == View::Page;
        pr.ListView = view != View::Page;
        // The view is copied into the hook, so the hook's answer does not depend on the parameter
        // after this call returns.
        DocumentHooks().TemplateMode = [view] { return view == View::Template; };
        // The page image of the label editor: field outlines in grey.
        DocumentHooks().IsLabelEditorCanvas = [&cv](const plat::Canvas* c) { return c == &cv; };
        EXPECT_TRUE(job.Print(pr));
        cv.End();
        // The canvas is a local of this function while the record lives on, so the pointer must
        // not stay behind.
        pr.Canvas = nullptr;
        return img;
    }

    // The four 5 x 5 selection squares inside a device rectangle.
    static void expectCorners(const QImage& img, int x1, int y1, int x2, int y2, const char* what)
    {
        const QRgb grey = qRgb(128, 128, 128);
        // The squares lie one pixel inside the rectangle, whose right and bottom edges are
        // exclusive. For x from 5 to 25 they cover pixels 6 to 10 and 20 to 24. The mask in the
        // comparisons drops the top byte, which holds no colour.
        const struct {
            int left, top;
        } squares[] = {{x1 + 1, y1 + 1}, {x2 - 5, y1 + 1}, {x2 - 5, y2 - 5}, {x1 + 1, y2 - 5}};
        for (const auto& s : squares)
            for (int y = s.top; y < s.top + 5; ++y)
                for (int x = s.left; x < s.left + 5; ++x)
                    ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, grey & 0xFFFFFF) << what << " at " << x << "," << y;
        // Nothing beyond the squares: the pixel diagonally inside is not theirs.
        EXPECT_NE(img.pixel(x1 + 6, y1 + 6) & 0xFFFFFF, grey & 0xFFFFFF) << what;
    }

    TJobSet job{nullptr};
    TLabelDefinition* logo = nullptr;
};

TEST_F(JobDrawingTest, EveryPageDrawsInEveryViewWithTheSelectionCornersInPlace)
{
    const int pages = job.PageCount(true);
    ASSERT_EQ(pages, 2); // 30 values on 20 labels
    TLabelBrick* selectedLabel = job.GetLabelListByUserName(QStringLiteral("Build 1"))->GetLabelBrick(15);
    TCutTemplate* selectedCut = job.GetCutTemplateList()->GetCutTemplate(7);
    TUserTemplate* selectedUser = job.GetUserTemplateListset()->getUTL(0)->GetUserTemplate(22);
    // Set before the loop, so that all the pictures are drawn with the same three items selected.
    selectedLabel->Selected = selectedCut->Selected = selectedUser->Selected = true;

    for (int dpi : {96, 300}) {
        for (View view : {View::Page, View::Template, View::List}) {
            for (int page = 0; page < pages; ++page) {
                if (dpi == 300 && view == View::List)
                    continue; // the list view's layout does not depend on the resolution
                const QImage img = render(view, dpi, page, pages);
                const QString name = QStringLiteral("%1-%2dpi-page%3.png").arg(QLatin1String(viewName(view))).arg(dpi).arg(page + 1);
                // Large pictures cost time to encode: the first page stands for the others.
                if (dpi == 96 || page == 0) {
                    ASSERT_TRUE(img.save(QDir(qvdoc::ShotsDir()).filePath(name), "PNG", 90)) << name.toStdString();
                }
                // Label 15 is drawn on the first page only, because the second has values for ten
                // labels.
                if (view == View::Page && page == 0) {
                    // Label brick: the label's edges at the moved origin.
                    expectCorners(img, dev(selectedLabel->FmuLeft, dpi), dev(selectedLabel->FmuTop, dpi),
                                  dev(selectedLabel->GetmuRight(), dpi), dev(selectedLabel->GetmuBottom(), dpi), "label");
                    // Cut template with its pre-print definition.
                    expectCorners(img, dev(selectedCut->FmuLeft, dpi), dev(selectedCut->FmuTop, dpi),
                                  dev(selectedCut->GetmuRight(), dpi), dev(selectedCut->GetmuBottom(), dpi), "cut");
                }
                // User templates do not depend on counter values, so their corners are expected on
                // both pages.
                if (view == View::Template)
                    expectCorners(img, dev(selectedUser->FmuLeft, dpi), dev(selectedUser->FmuTop, dpi),
                                  dev(selectedUser->GetmuRight(), dpi), dev(selectedUser->GetmuBottom(), dpi), "user");
            }
        }
    }
    // The second page shows the ten values left: labels 0 ... 9 only. A
    // label drawn has its (dotted, grey) outline down its left edge.
    const QImage second = render(View::Page, 96, 1, pages);
    // Counts grey pixels instead of asking for a solid line, because the outline is dotted. The
    // pre-print field ends 10000 below the cut's top; the scan starts 10000 below the label's top,
    // which is itself 3000 lower, so the field's own outline cannot be counted.
    auto greyDownLeftEdge = [&](const TBrick* b) {
        int n = 0;
        // Below the pre-print field of the cut template around it.
        for (int y = dev(b->FmuTop + 10000, 96); y < dev(b->GetmuBottom(), 96) - 1; ++y)
            n += (second.pixel(dev(b->FmuLeft, 96), y) & 0xFFFFFF) == (qRgb(128, 128, 128) & 0xFFFFFF);
        return n;
    };
    TLabelList* list = job.GetLabelListByUserName(QStringLiteral("Build 1"));
    // Labels 9 and 10 sit on either side of the limit: nine is the last of the ten values left,
    // ten has none.
    EXPECT_GT(greyDownLeftEdge(list->GetLabelBrick(9)), 5);
    EXPECT_EQ(greyDownLeftEdge(list->GetLabelBrick(10)), 0);
}

TEST_F(JobDrawingTest, TemplateAndLabelSetStreamAndReadBackToTheSameBytes)
{
    const QByteArray templateBytes = plat::WriteComponent(*job.TemplateSet);
    const QByteArray labelBytes = plat::WriteComponent(*job.Labelset);

    // A second job without any content of its own, so what it writes afterwards can only come from
    // the bytes read.
    TJobSet other(nullptr);
    plat::ReadComponent(templateBytes, *other.TemplateSet);
    plat::ReadComponent(labelBytes, *other.Labelset);
    // Writing again must give identical bytes, which catches a property lost, changed or reordered
    // on the way in.
    EXPECT_EQ(plat::WriteComponent(*other.TemplateSet), templateBytes);
    EXPECT_EQ(plat::WriteComponent(*other.Labelset), labelBytes);
    EXPECT_FALSE(other.TemplateSet->GetAltered());
    EXPECT_FALSE(other.Labelset->GetAltered());
    EXPECT_EQ(other.TemplateSet->NumofUTLS(), 2);
    EXPECT_TRUE(other.TemplateSet->CutTemplateListLocked());
    EXPECT_EQ(other.Labelset->NumOfLLS(), 2);
    // The link from a cut template must lead to the definition inside the job just read. The
    // definition made as "Logo" is found under the user name "Logo1".
    EXPECT_EQ(other.GetCutTemplateList()->GetCutTemplate(23)->LabelDefinition(),
              other.TemplateSet->GetPrePrintLabelDefinitionBYUserName(QStringLiteral("Logo1")));
    EXPECT_EQ(other.TemplateSet->GetPrePrintLabelDefinitionBYUserName(QStringLiteral("Logo1"))->ReferenceCount(), 24);
    // The second list of this layout was made with a rotation of 90; only the first entry of the
    // comma-separated text is looked at.
    EXPECT_EQ(other.TemplateSet->GetUTLSBYUserName(QStringLiteral("Two Up"))->getUTL(1)->GetRotations().left(3),
              QStringLiteral("90,"));

    // The independent reader sees the same tree.
    QString error;
    const QJsonObject t = qvdoc::ReadNodeRecord(templateBytes, false, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList children;
    for (const QJsonValue& c : t.value(QStringLiteral("children")).toArray())
        children << c.toObject().value(QStringLiteral("class")).toString();
    // The lists are compared as a whole, so the order of the children counts as well as their
    // classes.
    EXPECT_EQ(children, (QStringList{QStringLiteral("TCutTemplateList"), QStringLiteral("TUTLSSet"),
                                     QStringLiteral("TLabelDefinitionSet"), QStringLiteral("TUserTemplateListSet")}));
    const QJsonObject l = qvdoc::ReadNodeRecord(labelBytes, false, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(l.value(QStringLiteral("class")).toString(), QStringLiteral("TLabelset"));
    // One definition set and the two label list sets.
    EXPECT_EQ(l.value(QStringLiteral("children")).toArray().size(), 3);
}

} // namespace
