// The page view: sizes and scales, coalesced redraws, the gestures that
// make, move and select bricks, and screenshots of a job page.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "shell/MainJobCommands.h"
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "foundation/ui/Ui.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QLabel>

using namespace shelltest;

namespace {

// Acts on the page as a user would and checks what is selected, drawn or changed. Positions are
// worked out in mu, the document's unit, and turned into page pixels with ScaleX and ScaleY, so a
// test waits for the redraw after changing zoom, paper or mode before it aims at anything. Redraws
// run from a timer, and RedrawCount tells how many really took place. Presses, moves and releases
// must come in that order, as one gesture is carried across the three calls.
class MainPageViewTest : public ShellTest {};

// The first label brick's centre in page pixels.
QPoint labelCentre(TformMain& m)
{
    TBrick* b = CurrentJob()->Labelset->GetLabelBrick_IJ(0, 0);
    // Half the size is added in mu before scaling: left 10000 and width 50000 at 0.004 pixels per
    // mu give 35000 * 0.004 = 140. The point is good only for the scale in force at the call.
    return {int((b->muLeft() + b->GetmuWidth() / 2) * m.ScaleX), int((b->muTop() + b->GetmuHeight() / 2) * m.ScaleY)};
}

} // namespace

TEST_F(MainPageViewTest, PageBitmapFollowsPaperAndZoom)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/page job.qzj")));
    const int w100 = main->PageBitmap().width();
    EXPECT_EQ(w100, MuToDevicePixels(CurrentJob()->PapermuWidth()));
    // The scale is taken from the real bitmap width, rounding included, so that a mu position
    // meets the pixel drawn for it.
    EXPECT_DOUBLE_EQ(main->ScaleX, double(w100) / CurrentJob()->PapermuWidth());
    SaveShot(QStringLiteral("shell-page-100.png"));

    // Moving the slider only requests the redraw; bitmap and scale are read after it has happened.
    main->tbViewScale->setValue(400);
    ASSERT_TRUE(WaitForRedraw());
    // One pixel of play, because the width at 400 is rounded for itself and need not be exactly
    // four times the rounded width at 100.
    EXPECT_NEAR(main->PageBitmap().width(), 4 * w100, 1);
    // Much tighter than the width: on paper 210000 mu wide a single pixel would shift the scale by
    // about 0.0000048, far more than allowed here.
    EXPECT_NEAR(main->ScaleX, 4 * double(w100) / CurrentJob()->PapermuWidth(), 1e-9);
    SaveShot(QStringLiteral("shell-page-400.png"));

    // No paper: no scale and nothing under the mouse.
    CurrentJob()->SetPapermuWidth(0);
    ASSERT_TRUE(WaitForRedraw());
    // Exactly 0, since a scale worked out by dividing by this width would not be a usable number;
    // ItemAt has to cope with it too.
    EXPECT_EQ(main->ScaleX, 0);
    EXPECT_EQ(main->ScaleY, 0);
    EXPECT_EQ(main->ItemAt(10, 10), nullptr);
}

// Counts real redraws: fifty requests in a row must end in one, and a request made during a print
// must be kept, not lost.
TEST_F(MainPageViewTest, BurstOfRequestsDrawsOnce)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/burst.qzj")));
    const int before = main->RedrawCount;
    for (int i = 0; i < 50; ++i)
        main->RefreshImage();
    ASSERT_TRUE(WaitFor([&] { return main->RedrawCount > before; }));
    // Goes on running events after the first redraw, so that a second one still queued would be
    // counted.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    WaitFor([&] { return !main->tmrRefresh->isActive(); });
    EXPECT_EQ(main->RedrawCount, before + 1);

    // While a print runs the page waits and is drawn once it ended.
    bool printing = true;
    MainHooks().PagePrinterPrinting = [&] { return printing; };
    main->RefreshImage();
    // The condition is never true, so this is a plain wait of 100 ms in which a redraw could
    // wrongly happen.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(main->RedrawCount, before + 1);
    // No new request is made after this; the one held back during the print has to be carried out
    // by itself.
    printing = false;
    ASSERT_TRUE(WaitFor([&] { return main->RedrawCount == before + 2; }));
}

// Covers a click on a label in job mode, then a press, move and release on one pixel in template
// mode, which must count as a click and not as a move.
TEST_F(MainPageViewTest, ClickSelectsAndSubPixelDragChangesNothing)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/drag.qzj")));
    const QPoint c = labelCentre(*main);
    TBrick* label = main->ItemAt(c.x(), c.y());
    ASSERT_NE(label, nullptr);
    Press(c.x(), c.y());
    Release(c.x(), c.y());
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 1);
    EXPECT_EQ(main->SelectedBricks()->BrickList().front().brick, label);

    // Template mode: a press on the selected cut template starts a move; a
    // move that ends on the same pixel leaves the job and the page alone.
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->SetTemplateMode(true);
    main->UpdateMenus();
    ASSERT_TRUE(WaitForRedraw());
    const QPoint top(3, 3);
    Press(top.x(), top.y());
    Release(top.x(), top.y());
    // Cleared after the clicks that prepare the scene, so a set flag at the end can only come from
    // what follows.
    CurrentJob()->SetAltered(false);
    TBrick* ct = CurrentJob()->TemplateSet->GetCutTemplateList()->GetCutTemplate(0);
    // 2000 mu, or 2 mm, inside the corner, which keeps the point on the template after rounding
    // down to a pixel.
    const QPoint inCt(int((ct->muLeft() + 2000) * main->ScaleX), int((ct->muTop() + 2000) * main->ScaleY));
    // This first click only selects. The press further down then falls on a template already
    // selected, which is what starts a move.
    Press(inCt.x(), inCt.y());
    Release(inCt.x(), inCt.y());
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 1);
    const int32_t left = ct->muLeft();
    // The press itself brings the commands up to date (and the page with
    // them); the gesture adds nothing.
    Press(inCt.x(), inCt.y());
    WaitFor([&] { return !main->tmrRefresh->isActive(); });
    // Taken once the redraw caused by the press is done, so the count below is that of the move
    // and release alone.
    const int redraws = main->RedrawCount;
    Move(inCt.x(), inCt.y());
    Release(inCt.x(), inCt.y());
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(ct->muLeft(), left);
    EXPECT_FALSE(CurrentJob()->GetAltered());
    EXPECT_EQ(main->RedrawCount, redraws);
}

// A Ctrl band too small to be meant as a size makes a cut template of the default size, 30000 by
// 10000 mu, with a user template inside it.
TEST_F(MainPageViewTest, CtrlBandInTemplateModeMakesDefaultCutTemplate)
{
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    TJobSet* job = CurrentJob();
    job->MakeNewTemplate(210000, 297000);
    main->SetTemplateMode(true);
    main->UpdateMenus();
    ASSERT_TRUE(WaitForRedraw());
    // 0.5 mm at this scale: two pixels.
    const int x = 100, y = 100;
    // Adding 0.5 before the cut to int rounds to the nearest pixel: at about 0.0038 pixels per mu,
    // 1.9 + 0.5 becomes 2.
    const int dx = int(500 * main->ScaleX + 0.5);
    Press(x, y, Qt::ControlModifier);
    EXPECT_TRUE(main->MakingCutTemplate);
    Move(x + dx, y + dx, Qt::ControlModifier);
    Release(x + dx, y + dx, Qt::ControlModifier);
    EXPECT_FALSE(main->MakingCutTemplate);
    TCutTemplateList* cts = job->TemplateSet->GetCutTemplateList();
    ASSERT_EQ(cts->NumOfCutTemplates(), 1);
    TBrick* ct = cts->GetCutTemplate(0);
    EXPECT_EQ(ct->GetmuWidth(), 30000);
    EXPECT_EQ(ct->GetmuHeight(), 10000);
    // The user template inside it is what stays selected.
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 1);
    TBrick* ut = main->SelectedBricks()->BrickList().front().brick;
    ASSERT_NE(dynamic_cast<TUserTemplate*>(ut), nullptr);
    // The user template is set in by 500 mu on each side, hence 30000 - 2 * 500 = 29000 wide and
    // 10000 - 2 * 500 = 9000 high.
    EXPECT_EQ(ut->muLeft(), ct->muLeft() + 500);
    EXPECT_EQ(ut->GetmuWidth(), 29000);
    EXPECT_EQ(ut->GetmuHeight(), 9000);
}

TEST_F(MainPageViewTest, RubberBandSelectsWhatItHolds)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/band.qzj")));
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->SetTemplateMode(true);
    main->UpdateMenus();
    ASSERT_TRUE(WaitForRedraw());
    // From outside the page's cut templates over the whole page.
    Press(1, 1);
    Move(main->PageBitmap().width() - 2, main->PageBitmap().height() - 2);
    Release(main->PageBitmap().width() - 2, main->PageBitmap().height() - 2);
    // The band spans nearly the whole bitmap, so the expected number is simply that of all cut
    // templates in the job.
    const int n = CurrentJob()->TemplateSet->GetCutTemplateList()->NumOfCutTemplates();
    EXPECT_EQ(main->SelectedBricks()->GetCount(), n);
    EXPECT_EQ(main->StatusPanels[1]->text(), QString::number(n) + QStringLiteral(" CutTemplates Selected"));
}

TEST_F(MainPageViewTest, RightClickMenuExceptInVuvizerodMode)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/menu.qzj")));
    for (bool vuvizerod : {false, true}) {
        SCOPED_TRACE(vuvizerod);
        SetFeatures(TFeatureSet{swVuvizerod}, vuvizerod ? fmAdd : fmRemove);
        bool shown = false;
        // Set before the press, so it can look at the menu and close it even if the menu keeps the
        // press waiting in its own event loop.
        QTimer::singleShot(50, [&] {
            shown = main->pmPaper->isVisible();
            main->pmPaper->close();
        });
        Press(20, 20, Qt::NoModifier, Qt::RightButton);
        Release(20, 20, Qt::NoModifier, Qt::RightButton);
        // Longer than the 50 ms of the timer, which writes to a local variable and must have fired
        // before the loop turn ends.
        WaitFor([] { return false; }, 150);
        main->pmPaper->close();
        EXPECT_EQ(shown, !vuvizerod);
        EXPECT_FALSE(main->RightButtonDown);
    }
}

TEST_F(MainPageViewTest, WheelScrollsAndCtrlWheelZooms)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/wheel.qzj")));
    // Low enough that the page does not fit, otherwise the scroll bar would have no range to move
    // in.
    main->resize(900, 500);
    ASSERT_TRUE(WaitForRedraw());
    main->FormMouseWheel(-480, Qt::NoModifier);
    // A quarter of the wheel delta is scrolled: 480 / 4 = 120, downwards for a negative delta.
    EXPECT_EQ(main->ScrollBoxMainEdit->verticalScrollBar()->value(), 120);
    EXPECT_EQ(main->FSaveVPos, 120);
    main->FormMouseWheel(4800, Qt::NoModifier);
    // 4800 / 4 = 1200 would go far past the top, so the bar stops at 0.
    EXPECT_EQ(main->ScrollBoxMainEdit->verticalScrollBar()->value(), 0);
    main->FormMouseWheel(120, Qt::ControlModifier);
    EXPECT_EQ(main->tbViewScale->value(), 160);
    // A real wheel over the page goes the same way, not the scroll box's.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(main->ScrollBoxMainEdit->viewport(), &wheel);
    // 240 / 4 = 60 shows that the event took the window's own path; the scroll box's usual step
    // would be added or differ.
    EXPECT_EQ(main->ScrollBoxMainEdit->verticalScrollBar()->value(), 60);
}

TEST_F(MainPageViewTest, DoubleClickOpensTheEditorAndEatsTheNextPress)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/double.qzj")));
    int opened = 0;
    // Stands in for the editor, so the double click is counted and no window opens.
    main->SetCommandHandler(QStringLiteral("actEditDavivUredozer"), [&] { ++opened; });
    const QPoint c = labelCentre(*main);
    main->PanelPAPERDblClick();
    EXPECT_EQ(opened, 1);
    // The flag lasts for exactly one press, which is the one that clears it below.
    EXPECT_TRUE(main->bDClickProtect);
    // The press that belongs to the double click selects nothing and starts
    // no gesture; the one after it does.
    Press(c.x(), c.y());
    EXPECT_FALSE(main->bDClickProtect);
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
    EXPECT_FALSE(main->LeftButtonDown);
    Press(c.x(), c.y());
    Release(c.x(), c.y());
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 1);
}

TEST_F(MainPageViewTest, DragsAreTakenOnlyOverLabelsAndDropNothing)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("view/dragdrop.qzj")));
    plat::Panel pad, other;
    // The object name is what sets this panel apart: at the same point the unnamed one is accepted
    // and this one refused.
    pad.setObjectName(QStringLiteral("PanelDragPad"));
    QLabel notAPanel;
    EXPECT_FALSE(main->PanelPAPERDragOver(&notAPanel, labelCentre(*main).x(), labelCentre(*main).y()));
    const QPoint c = labelCentre(*main);
    EXPECT_TRUE(main->PanelPAPERDragOver(&other, c.x(), c.y()));
    EXPECT_FALSE(main->PanelPAPERDragOver(&pad, c.x(), c.y()));
    EXPECT_FALSE(main->PanelPAPERDragOver(nullptr, c.x(), c.y()));
    EXPECT_FALSE(main->PanelPAPERDragOver(&other, 1, 1)); // between the labels
    CurrentJob()->SetAltered(false);
    // A drop is answered with a message alone, and the job must stay unaltered.
    main->PanelPAPERDragDrop();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("Attempt to call legacy preview image drag/drop operation"));
    EXPECT_FALSE(CurrentJob()->GetAltered());
}

// With the field editor open in template mode, a click on another template
// or a Shift-move over more moves the editor along: it never edits the one
// the user left.
TEST_F(MainPageViewTest, TheFieldEditorFollowsTheSelection)
{
    QDir().mkpath(QDir(qvtest::sandboxDir()).filePath(QStringLiteral("view")));
    OpenJob(ThreeTemplateJob(QDir(qvtest::sandboxDir()).filePath(QStringLiteral("view/three.qzj"))));
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->SetTemplateMode(true);
    main->UpdateMenus();
    ASSERT_TRUE(WaitForRedraw());
    // The three templates lie 60000 mu apart with their centres at 35000, 95000 and 155000, all at
    // a height of 20000.
    auto centre = [&](int i) {
        return QPoint(int((35000 + i * 60000) * main->ScaleX), int(20000 * main->ScaleY));
    };
    auto click = [&](int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(centre(i).x(), centre(i).y(), mods);
        Release(centre(i).x(), centre(i).y(), mods);
    };
    click(0);
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 1);
    TBrick* first = main->SelectedBricks()->BrickList().front().brick;
    // Puts the real handler behind actEditProperties; without it the trigger below would open no
    // editor.
    InstallMainJobCommands(*main);
    QAction* properties = main->Action(QStringLiteral("actEditProperties"));
    ASSERT_TRUE(properties);
    properties->trigger();
    TfrmFieldEdit* editor = frmFieldEditIfMade();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_EQ(editor->Field().brick, first);

    click(1);
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 1);
    TBrick* second = main->SelectedBricks()->BrickList().front().brick;
    // Without this the next check could pass with an editor that never moved on.
    ASSERT_NE(second, first);
    EXPECT_EQ(editor->Field().brick, second);

    // Shift-move from free paper onto the third adds it: two selected, the
    // editor shows none.
    const int freeY = int(60000 * main->ScaleY);
    Press(centre(1).x(), freeY, Qt::ShiftModifier);
    Move(centre(2).x(), centre(2).y(), Qt::ShiftModifier);
    Release(centre(2).x(), centre(2).y(), Qt::ShiftModifier);
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 2);
    // An empty field is the rule for more than one selected template, so that no edit can land on
    // just one of them.
    EXPECT_TRUE(editor->Field().isNull());
    editor->hide();
}
