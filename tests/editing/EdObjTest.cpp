// The brick selection: handles, selected flags, the rubber bands of a move
// and a stretch on the record's canvas, the arrangement deltas applied
// through the job, and the three arrangement dialogs driven by keyboard.
#include "tests/editing/EditingTestSupport.h"

#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/AlignDialogs.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"

#include <QRadioButton>
#include <QTest>

using namespace edtest;

namespace {

// Gives the selection a 400 x 300 image to draw on, through a canvas placed in the shared PrnRec()
// record. At the scale set here one pixel is 1000 micrometres, so the first brick of MakeLabelJob,
// 50000 x 30000 at 10000,10000, covers pixels 10,10 to 60,40. The pixel numbers in the tests
// follow from that.
class EdObjTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        view.resize(400, 300);
        image = QImage(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<plat::Canvas>(&image);
        TPrnRec& rec = PrnRec();
        rec.X1 = rec.Y1 = 0;
        rec.ScaleX = rec.ScaleY = 0.001; // 1 pixel = 1 mm
        // Starts out as a default rectangle; the test of the label edges puts a real one here to
        // limit a move.
        rec.LabClipRect = plat::Rect();
        // The record takes a bare pointer while the fixture keeps ownership, so TearDown has to
        // unset it.
        rec.Canvas = canvas.get();
    }
    void TearDown() override
    {
        // The record lets go of the canvas before the canvas is destroyed. The base class comes
        // last, as it deletes the current job and resets the record.
        PrnRec().Canvas = nullptr;
        canvas.reset();
        EditingTest::TearDown();
    }
    // A label definition with fields of the given lefts (micrometres).
    std::vector<TQzBaseField*> fields(TJobSet& job, std::initializer_list<int32_t> lefts, int32_t width = 5000)
    {
        // Found by its user name, so the job passed in has to hold a definition called "Build 1",
        // as those of MakeLabelJob do.
        TLabelDefinition* d = job.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
        std::vector<TQzBaseField*> out;
        // The fields share top 1000 and height 3000 and are returned in the order of the lefts, so
        // a test can tell them apart by index.
        for (int32_t l : lefts)
            out.push_back(d->MakeTextField(l, 1000, width, 3000, QString()));
        return out;
    }
    QImage snapshot()
    {
        // Ends the drawing on the canvas before the image is read. The copy keeps its pixels when
        // later bands are drawn on the same image.
        canvas->End();
        return image.copy();
    }
    QWidget view;
    QImage image;
    // Declared after the image it paints on, so it is also destroyed before it.
    std::unique_ptr<plat::Canvas> canvas;
};

TEST_F(EdObjTest, HandlesCentreOnTheItemsCornersAndEdges)
{
    TSingleSelectedBox box(&view);
    // Right and bottom lie one past the last pixel: the item covers columns 100 to 129 and rows 50
    // to 59. The middle handles round down, (100 + 129) / 2 = 114 and (50 + 59) / 2 = 54.
    box.SetCOORDS(100, 50, 130, 60);
    // Handles count row by row: 1 to 3 along the top, 4 and 5 at the sides, 6 to 8 along the
    // bottom. The stretch tests use the same numbers as corners.
    const int xs[8] = {100, 114, 129, 100, 129, 100, 114, 129};
    const int ys[8] = {50, 50, 50, 54, 54, 59, 59, 59};
    for (int n = 1; n <= 8; ++n) {
        const QRect g = box.Handle(n)->geometry();
        EXPECT_EQ(g.center(), QPoint(xs[n - 1], ys[n - 1])) << "handle " << n;
        EXPECT_EQ(g.size(), QSize(5, 5));
        EXPECT_EQ(box.Handle(n)->objectName(), QStringLiteral("TSSSquare%1").arg(n));
    }
    EXPECT_EQ(box.Handle(2)->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(box.Handle(8)->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(EdObjTest, OneItemShowsHandlesSeveralAreMarkedInTheModel)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    TBrick* a = job->TemplateSet->CutTemplateList->GetBrick(0);
    TBrick* b = job->TemplateSet->CutTemplateList->GetBrick(1);
    TSelectedBricks s(&view);
    // A single item gets the handles and its Selected flag stays false; Selectedby is set all the
    // same, so that is the field that tells whether a brick belongs to a selection.
    s.Add({a, nullptr}, true);
    EXPECT_TRUE(s.SingleSelectedBox.IsShown());
    EXPECT_FALSE(a->Selected);
    EXPECT_EQ(a->Selectedby, &s);
    // The second item switches the display: the box goes away and both bricks get the flag,
    // including the one that was added without it.
    s.Add({b, nullptr}, true);
    s.Add({b, nullptr}, true); // twice: ignored
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_FALSE(s.SingleSelectedBox.IsShown());
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);
    // Back to one item, the display switches again: the remaining brick loses its flag and the box
    // returns, now placed on that brick.
    s.Remove({a, nullptr});
    EXPECT_FALSE(a->Selected);
    EXPECT_FALSE(b->Selected);
    EXPECT_EQ(a->Selectedby, nullptr);
    EXPECT_TRUE(s.SingleSelectedBox.IsShown());
    // The handles sit on the remaining brick.
    EXPECT_EQ(s.SingleSelectedBox.Handle(1)->geometry().center(), QPoint(70, 10));

    // Hiding the selection leaves its contents alone. The item can be replaced meanwhile, and
    // showing it again brings the handles back for the new one.
    s.SetVisible(false);
    EXPECT_FALSE(s.SingleSelectedBox.IsShown());
    s.Replacewith({a, nullptr});
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(b->Selectedby, nullptr);
    s.SetVisible(true);
    EXPECT_TRUE(s.SingleSelectedBox.IsShown());
    // Emptying the selection also clears the back pointer in the brick.
    s.ClearNOReDraw();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(a->Selectedby, nullptr);
}

TEST_F(EdObjTest, RubberBandsLeaveThePictureAsItWas)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    // A picture under the bands.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    // With varied pixels underneath, a band that is not fully undone changes the picture, which a
    // plain white page could hide.
    const QImage picture = image.copy();
    TSelectedBricks s(&view);
    TBrick* brick = job->TemplateSet->CutTemplateList->GetBrick(0);
    s.Add({brick, nullptr}, false);

    // Corner 8 is the bottom right, and the drag starts on it at 60,40. The two moves that follow
    // must each take away the previous band before drawing the next.
    s.StartXORStretch(8, 60, 40, false);
    EXPECT_NE(snapshot(), picture) << "the band shows";
    s.XORStretch(90, 70);
    s.XORStretch(75, 55);
    s.EndXORStretch();
    EXPECT_EQ(snapshot(), picture) << "the stretch band is gone without a trace";
    // The last position counts: right is 60 + (75 - 60) = 75 and bottom is 40 + (55 - 40) = 55,
    // while the top left stays at 10,10.
    EXPECT_EQ(s.GetStretchRect(), plat::Rect(10, 10, 75, 55));

    s.StartXORMove(20, 20);
    s.XORMove(25, 30);
    s.XORMove(40, 41);
    s.endXORMove();
    EXPECT_EQ(snapshot(), picture);
    // The distance runs from the start to the last position and is not a sum of steps: 40 - 20 =
    // 20 across and 41 - 20 = 21 down.
    EXPECT_EQ(s.GetDX(), 20);
    EXPECT_EQ(s.GetDY(), 21);
}

TEST_F(EdObjTest, StretchFromEdgeHandlesAndWithTheAspectKept)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    TSelectedBricks s(&view);
    s.Add({job->TemplateSet->CutTemplateList->GetBrick(0), nullptr}, false); // pixels 10,10 - 60,40
    // The pointer moves both ways in these drags, so an edge handle has to ignore the direction it
    // does not control. In the last row the width grows by 50 to 100; at 5:3 that needs a height
    // of 60, so the bottom comes to 70 although the pointer stopped at 42.
    const struct {
        int corner;
        bool aspect;
        QPoint from, to;
        plat::Rect result;
    } cases[] = {
        {7, false, {35, 40}, {90, 60}, {10, 10, 60, 60}},  // bottom middle: height only
        {2, false, {35, 10}, {90, 0}, {10, 0, 60, 40}},    // top middle
        {5, false, {60, 25}, {80, 90}, {10, 10, 80, 40}},  // middle right: width only
        {4, false, {10, 25}, {0, 90}, {0, 10, 60, 40}},    // middle left
        {8, true, {60, 40}, {110, 42}, {10, 10, 110, 70}}, // 50 x 30 kept at 5:3
    };
    // A stretch just records a rectangle and leaves the brick as it is, so each row starts again
    // from 10,10 to 60,40.
    for (const auto& c : cases) {
        s.StartXORStretch(c.corner, c.from.x(), c.from.y(), c.aspect);
        s.XORStretch(c.to.x(), c.to.y());
        s.EndXORStretch();
        EXPECT_EQ(s.GetStretchRect(), c.result) << "corner " << c.corner;
    }
    // Two items cannot be stretched.
    s.Add({job->TemplateSet->CutTemplateList->GetBrick(1), nullptr}, false);
    // The refusal arrives as a message dialog, which the fixture answers and records in prompts;
    // no stretch is left running.
    s.StartXORStretch(8, 0, 0, false);
    EXPECT_FALSE(s.XORStretching);
    EXPECT_EQ(prompts.last(), QStringLiteral("Error: can only stretch one item, 0 or >1 are selected."));
}

TEST_F(EdObjTest, MovedFieldStopsAtTheLabelEdges)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    const std::vector<TQzBaseField*> f = fields(*job, {10000}); // pixels 10..15
    // The label area in pixels. The field covers 10 to 15 across, so it can go 10 to the left and
    // 50 - 15 = 35 to the right.
    PrnRec().LabClipRect = plat::Rect(0, 0, 50, 30);
    TSelectedBricks s(&view);
    s.Add({nullptr, f[0]}, false);
    s.StartXORMove(20, 10);
    // Asks for -20 and gets -10. The next move asks for +70 from the start and gets 35, so a move
    // that was cut short does not shift the ones after it.
    s.XORMove(0, 10);
    EXPECT_EQ(s.GetDX(), -10) << "left edge at 0";
    s.XORMove(90, 10);
    EXPECT_EQ(s.GetDX(), 35) << "right edge at the clip rectangle";
    s.endXORMove();
    // An empty selection refuses to start a move and says so in a dialog.
    s.Clear();
    s.StartXORMove(1, 1);
    EXPECT_FALSE(s.XORMoving);
    EXPECT_EQ(prompts.last(), QStringLiteral("Error: can't move items because none are selected."));
}

TEST_F(EdObjTest, ArrangementDeltas)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    TLabelDefinition* d = job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    // Positions are in micrometres on a label 50000 wide, and "first" means the item added first,
    // not the leftmost. Equal spacing divides the distance between the outer lefts: 25000 / 2 =
    // 12500. For 0, 0, 1, 2 the step 2 / 3 rounds to 1, which moves the last item to 3. Block
    // moves keep the gaps: items reaching from 1000 to 8000 shift by 42000 to end at 50000, and a
    // block 12000 wide is centred at (50000 - 12000) / 2 = 19000.
    const struct {
        const char* what;
        std::vector<int32_t> lefts, widths;
        void (TSelectedBricks::*op)();
        std::vector<int32_t> wantLefts, wantWidths;
    } cases[] = {
        {"space equally", {0, 10000, 25000}, {3000, 3000, 3000}, &TSelectedBricks::HSpaceEqually,
         {0, 12500, 25000}, {3000, 3000, 3000}},
        {"space equally rounds the step", {0, 0, 1, 2}, {100, 100, 100, 100}, &TSelectedBricks::HSpaceEqually,
         {0, 1, 2, 3}, {100, 100, 100, 100}},
        {"space equally of one item", {7000}, {3000}, &TSelectedBricks::HSpaceEqually, {7000}, {3000}},
        {"align lefts on the first", {9000, 2000, 15000}, {3000, 3000, 3000}, &TSelectedBricks::AlignLefts,
         {9000, 9000, 9000}, {3000, 3000, 3000}},
        {"align right sides", {9000, 2000}, {3000, 5000}, &TSelectedBricks::AlignRightS, {9000, 7000}, {3000, 5000}},
        {"to the right edge as a block", {1000, 5000}, {3000, 3000}, &TSelectedBricks::AlignToRightEdge,
         {43000, 47000}, {3000, 3000}},
        {"to the left edge as a block", {4000, 9000}, {3000, 3000}, &TSelectedBricks::AlignToLeftEdge,
         {0, 5000}, {3000, 3000}},
        {"centre in label", {0, 10000}, {2000, 2000}, &TSelectedBricks::HCentreInWindow, {19000, 29000},
         {2000, 2000}},
        {"shrink to smallest", {0, 10000, 20000}, {4000, 2000, 2000}, &TSelectedBricks::SizeWSmallest,
         {0, 10000, 20000}, {2000, 2000, 2000}},
        {"expand to largest", {0, 10000}, {4000, 6000}, &TSelectedBricks::SizeWLargest, {0, 10000}, {6000, 6000}},
        {"equal first", {0, 10000}, {4000, 6000}, &TSelectedBricks::SizeWFirst, {0, 10000}, {4000, 4000}},
    };
    for (const auto& c : cases) {
        std::vector<TQzBaseField*> made;
        TSelectedBricks s(&view);
        // The items are added in table order, which makes the first row entry the reference for
        // the operations that need one.
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            made.push_back(d->MakeTextField(c.lefts[i], 1000, c.widths[i], 3000, QString()));
            s.Add({nullptr, made.back()}, false);
        }
        (s.*c.op)();
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->muLeft(), c.wantLefts[i]) << c.what << " #" << i;
            EXPECT_EQ(made[i]->muWidth(), c.wantWidths[i]) << c.what << " #" << i;
        }
        // The selection gives up the fields before they are destroyed. Destroying them keeps the
        // shared definition the same for each row.
        s.ClearNOReDraw();
        for (TQzBaseField* f : made)
            job->DestroyField(f);
    }
}

TEST_F(EdObjTest, MoveAndStretchThroughTheSelectionSurviveSaveAndReload)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    TLabelDefinition* d = job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    // Left 20000, top 1000, 5000 x 3000 large: pixels 20,1 to 25,4.
    TQzBaseField* field = d->FieldSet ? fields(*job, {20000})[0] : nullptr;
    ASSERT_TRUE(field);
    TSelectedBricks s(&view);
    s.Add({nullptr, field}, false);
    // A stretch from the bottom-right handle, applied as the view does.
    s.StartXORStretch(8, 25, 4, false);
    s.XORStretch(28, 6);
    s.EndXORStretch();
    const plat::Rect r = s.GetStretchRect();
    const TMuRect old = TSelectedBricks::ItemRect({nullptr, field});
    // One delta for one selected item, in the order of FBrickList. The entries are differences,
    // not new sizes: 8 pixels give 8000 - 5000 = 3000 in width and 5 pixels give 5000 - 3000 =
    // 2000 in height.
    s.FDeltaList.assign(1, TDeltaBrick{});
    s.FDeltaList[0].dMuWidth = int32_t(r.Width() / PrnRec().ScaleX) - (old.Right - old.Left);
    s.FDeltaList[0].dMuHeight = int32_t(r.Height() / PrnRec().ScaleY) - (old.Bottom - old.Top);
    ASSERT_TRUE(job->ResizeItems(s.FBrickList, s.FDeltaList));
    // Then a move of 30 pixels left.
    s.StartXORMove(26, 3);
    s.XORMove(23, 3);
    s.endXORMove();
    // Starts from zeros again, as the size differences of the stretch would otherwise be added a
    // second time.
    s.FDeltaList.assign(1, TDeltaBrick{});
    // The pointer went from 26 to 23, so the difference is -3000 and the left edge moves from
    // 20000 to 17000.
    s.FDeltaList[0].dMuLeft = int32_t(s.GetDX() / PrnRec().ScaleX);
    ASSERT_TRUE(job->ResizeItems(s.FBrickList, s.FDeltaList));
    EXPECT_EQ(field->muLeft(), 17000);
    EXPECT_EQ(field->muWidth(), 8000);
    EXPECT_EQ(field->muHeight(), 5000);

    const QString file = WriteJob(*job, path(QStringLiteral("moved.qzj")));
    // The field goes with the old job when the file is opened.
    const QString name = field->UserName();
    // The selection is emptied while the field still exists, since opening the file replaces the
    // job that owns it.
    s.ClearNOReDraw();
    // With the mark cleared, the old job has no unsaved changes when the new one is opened.
    job->SetAltered(false);
    ASSERT_TRUE(OpenJobFile(file));
    TLabelDefinition* again = CurrentJob()->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(again);
    TQzBaseField* back = again->GetFieldByUserName(name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->muLeft(), 17000);
    EXPECT_EQ(back->muWidth(), 8000);
    EXPECT_EQ(back->muHeight(), 5000);
}

TEST_F(EdObjTest, DialogsDrivenByKeyboard)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    const std::vector<TQzBaseField*> f = fields(*job, {1000, 8000});
    TSelectedBricks s(&view);
    s.Add({nullptr, f[0]}, false);
    // One item: align in the label, right side and bottom.
    WhenModal<TFormALIGNINWINDOW>([](TFormALIGNINWINDOW& d) {
        EXPECT_TRUE(d.RadioButtonHNOCHANGE->isChecked());
        EXPECT_TRUE(d.RadioButtonVNOCHANGE->isChecked());
        SaveShot(d, QStringLiteral("editing-align-in-label.png"));
        d.RadioButtonHRIGHT->setFocus();
        QTest::keyClick(d.RadioButtonHRIGHT, Qt::Key_Space);
        d.RadioButtonVBOTTOM->setFocus();
        QTest::keyClick(d.RadioButtonVBOTTOM, Qt::Key_Space);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    EXPECT_TRUE(ExecuteAlign(s));
    // The right and bottom edges meet those of the 50000 x 30000 label, which puts the field at
    // 45000,27000.
    EXPECT_EQ(f[0]->muLeft(), 50000 - 5000);
    EXPECT_EQ(f[0]->muTop(), 30000 - 3000);

    // Two items: align tops on the first; the dialog opens with "No change".
    s.Add({nullptr, f[1]}, false);
    // Two items bring up the other dialog. The field added first is the reference, so the second
    // takes its top, 27000, and keeps its left because the horizontal choice stays at "No change".
    WhenModal<TFormAlign>([](TFormAlign& d) {
        EXPECT_TRUE(d.rbHNoChange->isChecked());
        EXPECT_EQ(d.rbHCentreInWindow->text(), QStringLiteral("Centre in label"));
        d.rbVTops->setChecked(true);
        SaveShot(d, QStringLiteral("editing-align.png"));
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecuteAlign(s));
    EXPECT_EQ(f[1]->muTop(), 27000);
    EXPECT_EQ(f[1]->muLeft(), 8000);

    WhenModal<TFormSIZE>([](TFormSIZE& d) {
        d.RadioButtonWLARGEST->setChecked(true);
        SaveShot(d, QStringLiteral("editing-size.png"));
        // Escape closes the dialog with a choice already made; ExecuteSize returns false and the
        // size stays.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecuteSize(s)) << "cancelled";
    EXPECT_EQ(f[1]->muWidth(), 5000);
}

} // namespace
