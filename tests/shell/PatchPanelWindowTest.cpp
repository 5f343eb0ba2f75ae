// The patch-panel designer window on a real panel job: the editor contract
// (parameters, line index, modified flag), the deferred template rebuild,
// the device and strip controls with their refusals, the data-entry map,
// favourites and zoom, and a stored design that is no JSON object.
#include "tests/shell/ShellTestSupport.h"

#include "barcodes/BarData.h"
#include "barcodes/SymbolsClass.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/Design_PanelItems.h"
#include "panels/model/Design_LabelItems.h"
#include "document/BarCodeField.h"
#include "document/DataStreams.h"
#include "panels/model/Design_PanelStorage.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "panels/PanelCombos.h"
#include "panels/PanelViewController.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPatchPanel1.h"
#include "panels/frmShader.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Format.h"
#include "tests/support/ModalSupport.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

using namespace shelltest;

namespace {

// Drives a live TfrmPatchPanel through mouse events, combo signals and direct calls, then checks
// the designers, both canvases, the job's template and the collected prompts. Each test gets
// cleared registry trees and its own copy of the sample job, then builds the window itself or
// through open(). The drag helpers work on the first port of the panel canvas, and tests look
// items up again after a reshape instead of keeping old pointers. The job must be open and carry
// its part number before a window is built on it, and the window must be gone before the job is
// torn down.
class PatchPanelWindow : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Settings left in these two trees by an earlier test would change the defaults the window
        // starts with, so both go before any window exists.
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        DeleteRegKeyTree(0, QStringLiteral("Designer"));
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        // The counter lives as long as the process, so successive tests work on "window 1.qzj",
        // "window 2.qzj" and so on and never share a saved job.
        static int n = 0;
        file = CopyOfSampleJob(QStringLiteral("patch-panel/window %1.qzj").arg(++n));
        OpenJob(file);
        // Set on the job before any window is built. A test that needs another part number changes
        // `part` and sets it on the job again before making its window.
        CurrentJob()->SetQzPartNum(part);
    }
    void TearDown() override
    {
        // The window goes first, while the job it works on is still there; only then are the panel
        // data and the shell torn down.
        w.reset();
        TPanelJob::InitJob();
        ShellTest::TearDown();
    }
    // The window on the job, its design chosen on the start-up panel:
    // 50 mm roll, the strip layout of `stripMu`.
    TfrmPatchPanel& open(int32_t stripMu = 9000)
    {
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        // Execute(true) is the call that leads to the start-up panel awaited below. saveAndReopen
        // passes false and expects to be asked nothing.
        EXPECT_TRUE(w->Execute(true));
        w->show();
        EXPECT_TRUE(WaitFor([&] { return w->StartupPanelShown(); }));
        chooseStrip(stripMu);
        return *w;
    }
    // Roll and strip are found by pointer, so the layout must come from the very 50 mm roll (50000
    // mu) chosen one step earlier. A failed ASSERT leaves only this helper; the calling test runs
    // on.
    void chooseStrip(int32_t stripMu)
    {
        chooseByData(w->cmbRollHeight2, ThermalRollPapers().FindByHeightMu(50000));
        TQzPaperLayout* l = ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(stripMu);
        ASSERT_NE(l, nullptr);
        chooseByData(w->cmbStripHeight2, l);
        QTest::mouseClick(w->btnContinue, Qt::LeftButton);
        ASSERT_FALSE(w->StartupPanelShown());
    }
    // Selects the entry whose stored pointer is `data`. setCurrentIndex does not emit activated,
    // which Qt keeps for choices made by the user, so the helper emits it by hand to reach the
    // window's handlers.
    static void chooseByData(QComboBox* c, void* data)
    {
        const int i = c->findData(QVariant::fromValue(data));
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // The same for an entry known by its text. The text has to match in full, and a missing entry
    // fails the test with the text that was looked for.
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Gives an empty string when nothing was asked, so a comparison with an expected prompt fails
    // cleanly instead of reading past an empty list.
    QString lastPrompt() const { return prompts.isEmpty() ? QString() : prompts.last(); }
    // Takes the first port in item order, or null when the canvas has none. Call it again after a
    // resize, a move or a reopening rather than keeping the earlier pointer.
    TBasePanelPort* firstPort() const
    {
        for (TDesignBoxBaseItem* i : w->PanelBox().Items())
            if (auto* p = dynamic_cast<TBasePanelPort*>(i))
                return p;
        return nullptr;
    }
    // Drags the first port's lower right handle `mm` to the right.
    void widenFirstPort(int mm)
    {
        TDesignBoxWidget& box = w->PanelBox();
        TBasePanelPort* port = firstPort();
        ASSERT_NE(port, nullptr);
        // The port has to be selected before the redraw, so that the press on its corner meets a
        // sizing handle and not the port's body.
        box.Items().SelectItems({port}, true);
        box.Redraw(false); // the handles are where the last paint put them
        const TRect px = port->RectPixels().Normalized();
        const TPoint off = box.PageOffset();
        // Item pixels count from the page. Adding the page offset and taking off the scroll
        // positions turns them into viewport coordinates, which the mouse events need.
        const QPoint corner(px.Right + off.x - box.horizontalScrollBar()->value(),
                            px.Bottom + off.y - box.verticalScrollBar()->value());
        QTest::mousePress(box.viewport(), Qt::LeftButton, {}, corner);
        // Proves that the press caught a handle; otherwise the rest of the drag would move the
        // port or do nothing, and the later width checks would mislead.
        ASSERT_TRUE(box.Sizing());
        // Only x changes, so the drag alters the width and leaves the height alone.
        const QPoint to = corner + QPoint(DesignMMToPixels(mm), 0);
        QTest::mouseEvent(QTest::MouseMove, box.viewport(), Qt::NoButton, {}, to);
        QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, to);
        // Lets queued work run before the caller reads widths and positions.
        QApplication::processEvents();
    }

    // Drags the first port by its middle `mm` to the right.
    void dragFirstPort(int mm)
    {
        TDesignBoxWidget& box = w->PanelBox();
        TBasePanelPort* port = firstPort();
        ASSERT_NE(port, nullptr);
        box.Redraw(false);
        const TRect px = port->RectPixels().Normalized();
        const TPoint off = box.PageOffset();
        // The middle of the port is away from the handles on its edge, so this press starts a move
        // and not a resize.
        const QPoint middle((px.Left + px.Right) / 2 + off.x - box.horizontalScrollBar()->value(),
                            (px.Top + px.Bottom) / 2 + off.y - box.verticalScrollBar()->value());
        QTest::mousePress(box.viewport(), Qt::LeftButton, {}, middle);
        const QPoint to = middle + QPoint(DesignMMToPixels(mm), 0);
        // The move arrives in four parts, as from a real mouse: a way of 40 pixels is sent as 10,
        // 20, 30 and 40, and the last part ends exactly on `to`.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseEvent(QTest::MouseMove, box.viewport(), Qt::LeftButton, {},
                              middle + (to - middle) * step / 4);
        QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    // The strip label of a port of build 1, by label number.
    TLabelItem* stripLabel(int32_t labelNumber) const
    {
        // The build number counts from 1 and the list index from 0, so this asks for the first
        // list of the first build. The result is null when no such label is on the strips.
        for (TDesignBoxBaseItem* i : w->LabelBox().Items())
            if (auto* l = dynamic_cast<TLabelItem*>(i);
                l && l->GetBuildNumber() == 1 && l->GetListIndex() == 0 && l->GetLabelNumber() == labelNumber)
                return l;
        return nullptr;
    }
    // Closes the window, saving its settings with the job, and opens it again.
    void saveAndReopen()
    {
        // The order matters: the settings go to the job while the window still exists, the old
        // window is destroyed, and only then is the new one built to read them back.
        w->SaveSettings();
        w.reset();
        // Prompts from before the reopening are dropped, so the check at the end sees only what
        // opening itself asked.
        prompts.clear();
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        ASSERT_TRUE(w->Execute(false));
        w->show();
        // Gives delayed work time to run, so a question that comes a little after the show is
        // caught as well.
        QTest::qWait(300);
        EXPECT_TRUE(prompts.isEmpty()) << "opening asks nothing: " << prompts.join('|').toStdString();
    }

    QString part = QStringLiteral("PP/K4-06/50X2TW");
    QString file;
    // Owns the window under test. Assigning a new one destroys the old one only after the new one
    // is built, hence the explicit reset() where two must not exist together.
    std::unique_ptr<TfrmPatchPanel> w;
};

TEST_F(PatchPanelWindow, ParamsModifiedFlagAndLineIndex)
{
    w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
    ASSERT_TRUE(w->Execute(true));
    w->show();
    ASSERT_TRUE(WaitFor([&] { return w->StartupPanelShown(); }));
    // Under the start-up panel nothing counts as changed, a strip height or not.
    ASSERT_GT(w->LabelDesigner().StripHeightMu(), 0);
    EXPECT_FALSE(w->GetConfigModified());
    // The flags add up bit by bit: 0xF4 with immediate update on (0x08) is 0xFC, and build colours
    // (0x100) make it 0x1FC.
    EXPECT_EQ(w->GetParams(), 0xF4);
    w->findChild<QToolButton*>(QStringLiteral("tglImmediateUpdate"))->setChecked(true);
    EXPECT_EQ(w->GetParams(), 0xFC);
    w->actUseBuildColours->setChecked(true);
    EXPECT_EQ(w->GetParams(), 0x1FC);
    // The action writes its state to the registry at once, without a save. The default passed here
    // is false, so true can only come from the stored value.
    EXPECT_TRUE(ReadRegBool(QStringLiteral("Designer"), QStringLiteral("useBuildColours"), false));
    chooseStrip(9000);
    EXPECT_TRUE(w->GetConfigModified());

    w->PanelDesigner().SetPortsAndTitles(ptPortsAndTitles);
    // With ports and titles together, index 0 under first argument 0 is raised to 1, while 2 stays
    // 2 and first argument 1 keeps its 0. With ports alone, the 0 is left as it is.
    EXPECT_EQ(w->ValidateLineIndex(0, 0), 1);
    EXPECT_EQ(w->ValidateLineIndex(1, 0), 0);
    EXPECT_EQ(w->ValidateLineIndex(0, 2), 2);
    w->PanelDesigner().SetPortsAndTitles(ptPorts);
    EXPECT_EQ(w->ValidateLineIndex(0, 0), 0);
}

TEST_F(PatchPanelWindow, TheShadeCoversTheHostButTheStartupPanel)
{
    w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
    w->resize(1000, 700);
    ASSERT_TRUE(w->Execute(true));
    w->show();
    ASSERT_TRUE(WaitFor([&] { return w->StartupPanelShown() && w->Shader(); }));
    TfrmShader* shade = w->Shader();
    EXPECT_EQ(shade->geometry(), w->rect());
    EXPECT_EQ(shade->ShadeColour(), QColor(47, 79, 79, 162));
    EXPECT_EQ(shade->focusPolicy(), Qt::NoFocus);
    const QRect startup(w->pnlStartup->pos(), w->pnlStartup->size());
    // The shade's mask has a hole where the start-up panel lies, so the panel stays visible and
    // usable while the rest of the window is covered.
    EXPECT_FALSE(shade->mask().contains(startup.center()));
    EXPECT_TRUE(shade->mask().contains(QPoint(5, 5)));
    // A click on the shade reaches nothing beneath it.
    const int before = w->pagesRibbon->currentIndex();
    QWidget* under = w->pageButtons[0];
    const QPoint at = under->mapTo(w.get(), under->rect().center());
    // QTest delivers a click straight to the widget it is given, so this lookup is what proves
    // that the shade, and not the page button, lies on top at that point.
    EXPECT_EQ(w->childAt(at), shade);
    // The point is in window coordinates. It serves for the shade too, because the shade's
    // geometry equals the window's rect and so starts at 0, 0.
    QTest::mouseClick(shade, Qt::LeftButton, {}, at);
    EXPECT_EQ(w->pagesRibbon->currentIndex(), before);
    // Press and release together count as one swallowed click.
    EXPECT_EQ(shade->MouseEventsSwallowed(), 1);
    // It follows a resize.
    w->resize(900, 650);
    QApplication::processEvents();
    EXPECT_EQ(shade->geometry(), w->rect());
    // The picture is for looking at; its content is not checked.
    w->grab().save(QStringLiteral(QV_BIN_DIR "/panels-shots/patch-panel-startup.png"));
    chooseStrip(9000);
    EXPECT_EQ(w->Shader(), nullptr);
}

TEST_F(PatchPanelWindow, AnUpdateAskedForWhilePrintingRunsOnceLater)
{
    open();
    bool printing = true;
    // The query captures the local flag by reference, so setting `printing` to false further down
    // is all it takes to end the pretended print run.
    w->PrintingQuery = [&] { return printing; };
    const int before = w->TemplateUpdateCount();
    QElapsedTimer clock;
    clock.start();
    // Neither request may rebuild now. Both are counted as pending, and they are expected to end
    // in a single rebuild.
    w->UpdateTemplate();
    w->UpdateTemplate();
    EXPECT_EQ(w->TemplateUpdateCount(), before);
    EXPECT_EQ(w->PendingTemplateUpdates(), 2);
    // Stays in the printing state long enough for a retry to come round and find that it still has
    // to wait.
    QTest::qWait(250);
    EXPECT_EQ(w->TemplateUpdateCount(), before);
    printing = false;
    ASSERT_TRUE(WaitFor([&] { return w->TemplateUpdateCount() > before; }));
    EXPECT_GE(clock.elapsed(), 100);
    // Waits once more after the first rebuild, so a second one from the other request would show:
    // the count must be `before` + 1, not `before` + 2.
    QTest::qWait(250);
    EXPECT_EQ(w->TemplateUpdateCount(), before + 1);
    EXPECT_EQ(w->PendingTemplateUpdates(), 0);
}

TEST_F(PatchPanelWindow, AFlukeJobAsksForTheLinkwareImportOnceAfterTheFirstShow)
{
    // The window is built on the job's part number, so both the member and the open job are
    // changed before the window exists.
    part = QStringLiteral("PP/K4-06/50X2TW FLUKE");
    CurrentJob()->SetQzPartNum(part);
    QStringList requests;
    w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
    w->OnActionRequest = [&](TfrmBaseBuildSettings*, const QString& a) { requests << a; };
    ASSERT_TRUE(w->Execute(true));
    QElapsedTimer clock;
    clock.start();
    w->show();
    // Checked before the event loop runs again: the request must not be made from within show()
    // but come later, by the clock not before 90 ms.
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); }));
    EXPECT_GE(clock.elapsed(), 90);
    // A second show is where a repeated request would appear. After 300 ms the list must still
    // hold the single entry.
    w->hide();
    w->show();
    QTest::qWait(300);
    EXPECT_EQ(requests, QStringList{QStringLiteral("actSegImpLinkwareLiveLabels")});
}

TEST_F(PatchPanelWindow, PortWidthStepsAndTypedValues)
{
    open();
    TBasePanelDesigner& d = w->PanelDesigner();
    // The step depends on the width: 30.75 mm goes up by 0.25 to 31 mm, then by 0.5 to 31.5 mm.
    // Going down takes the same stops in reverse, 31 and then 30.75.
    d.SetPortWidthMM(30.75);
    w->StepPortWidth(true);
    EXPECT_EQ(d.PortWidthMu(), 31000);
    w->StepPortWidth(true);
    EXPECT_EQ(d.PortWidthMu(), 31500);
    w->StepPortWidth(false);
    EXPECT_EQ(d.PortWidthMu(), 31000);
    w->StepPortWidth(false);
    EXPECT_EQ(d.PortWidthMu(), 30750);
    // The first step down reaches the lower limit, 2250 to 2000 mu, and the second one changes
    // nothing.
    d.SetPortWidthMM(2.25);
    w->StepPortWidth(false);
    w->StepPortWidth(false);
    EXPECT_EQ(d.PortWidthMu(), 2000);

    // The rows build on each other. "1.2" is raised to 2 mm and "100" cut to 90 mm; "x" is no
    // number, so the 12.5 mm of the row before it stays and is shown again. Moving the last row
    // would change what it has to expect.
    const struct {
        const char* typed;
        int32_t mu;
        const char* shown;
    } cases[] = {{"1.2", 2000, "2"}, {"100", 90000, "90"}, {"12.5", 12500, "12.5"}, {"x", 12500, "12.5"}};
    for (const auto& c : cases) {
        w->txtPortWidth->setText(QString::fromLatin1(c.typed));
        // setText does not emit textEdited, so the signal is raised by hand. It starts the edit
        // timer, and the typed value is taken only when that runs out.
        emit w->txtPortWidth->textEdited(w->txtPortWidth->text());
        EXPECT_TRUE(w->EditTimer.isActive());
        QTest::qWait(500);
        EXPECT_NE(w->txtPortWidth->text(), QString::fromLatin1(c.shown) + QStringLiteral("-")); // still typed
        ASSERT_TRUE(WaitFor([&] { return !w->EditTimer.isActive(); }));
        EXPECT_EQ(d.PortWidthMu(), c.mu) << c.typed;
        EXPECT_EQ(w->txtPortWidth->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(PatchPanelWindow, SpacingSpinButtonsCaptionsAndThePanelLayoutCount)
{
    open();
    // Twelve ports in each of two groups give both spacings something to act on, so all four
    // buttons are enabled, and they make up the 24 ports the caption is checked for.
    choose(w->cmbPortsPerGroup, QStringLiteral("12"));
    choose(w->cmbGroupCount, QStringLiteral("2"));
    TBasePanelDesigner& d = w->PanelDesigner();
    const struct {
        QToolButton* button;
        bool group;
        int32_t delta;
    } cases[] = {{w->btnPortSpacingUp, false, 250}, {w->btnPortSpacingDown, false, -250},
                 {w->btnGroupSpacingUp, true, 250}, {w->btnGroupSpacingDown, true, -250}};
    // Each click changes one spacing by 250 mu. Every up is followed by its down, so both spacings
    // end where they began.
    for (const auto& c : cases) {
        ASSERT_TRUE(c.button->isEnabled());
        const int32_t before = c.group ? d.HorzGroupSpacingMu() : d.HorzPortSpacingMu();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(c.group ? d.HorzGroupSpacingMu() : d.HorzPortSpacingMu(), before + c.delta);
    }
    // Not below nothing.
    d.SetHorzPortSpacingMM(0);
    // Starts from a spacing of 0, where another step down would give -250 mu; the value has to
    // stay at 0.
    QTest::mouseClick(w->btnPortSpacingDown, Qt::LeftButton);
    EXPECT_EQ(d.HorzPortSpacingMu(), 0);
    EXPECT_TRUE(w->lblPanelLayout->text().contains(QStringLiteral("Panel Layout")));
    EXPECT_TRUE(w->lblPanelLayout->text().contains(QStringLiteral("24 Ports")));
    EXPECT_EQ(w->lblPortTitleBuild->text(), QStringLiteral("Ports/Titles for Build 1"));
    EXPECT_EQ(w->lblTitlesBuild->text(), QStringLiteral("Titles for Build 1"));
    EXPECT_EQ(w->lblSplitBuild->text(), QStringLiteral("Split Configuration for Build 1"));
    // One port per group: no spacing between ports to set.
    choose(w->cmbPortsPerGroup, QStringLiteral("1"));
    EXPECT_FALSE(w->btnPortSpacingUp->isEnabled());
    // The strip layout's adjustment beside the margin's.
    EXPECT_EQ(w->lblStripAdjustTitle->text(), QStringLiteral("Fine Tune for 9.00mm strip"));
    EXPECT_EQ(w->lblStripAdjust->text(), QStringLiteral("0.00mm"));
}

TEST_F(PatchPanelWindow, FilledLabelsTakeTheFontOfTheirLinesField)
{
    open();
    // The helper's list and row arguments count from 1, while the items below report the same list
    // as ListIndex() 0.
    auto* field = dynamic_cast<TQzTextField*>(
        TLabelDefinitionSetHelper::GetFieldByBuildListRow(*CurrentJob()->Labelset->LabelDefinitionSet, 1, 1, 1));
    ASSERT_NE(field, nullptr);
    plat::Font f = field->GetFont();
    // GetFont hands the font over by value here, so the new name reaches the field only through
    // SetFont, and the canvas only through the refresh that follows.
    f.Name = QStringLiteral("Courier New");
    field->SetFont(&f);
    w->RefreshLabelItems();
    // Counted so that the test fails when no item matches, instead of passing with a loop that
    // checked nothing.
    int filled = 0;
    for (TDesignBoxBaseItem* i : w->LabelBox().Items())
        if (auto* item = dynamic_cast<TLabelFieldItem*>(i); item && item->BuildNumber() == 1 && item->ListIndex() == 0) {
            ++filled;
            EXPECT_EQ(item->Font().Name(), QStringLiteral("Courier New"));
            EXPECT_EQ(item->TextAutoSize(), TDesignTextAutoSize::tasNone);
        }
    EXPECT_GT(filled, 0);
}

TEST_F(PatchPanelWindow, GroupsFollowPortsAndRefusedChoicesKeepTheDesign)
{
    open();
    choose(w->cmbPortsPerGroup, QStringLiteral("24"));
    // The group list is cut so that ports times groups stay within 48: 24 ports per group leave 2
    // choices, and 1 port per group leaves 48.
    EXPECT_EQ(w->cmbGroupCount->count(), 2);
    EXPECT_EQ(w->cmbGroupCount->itemText(1), QStringLiteral("2"));
    choose(w->cmbPortsPerGroup, QStringLiteral("1"));
    EXPECT_EQ(w->cmbGroupCount->count(), 48);

    // "Inside Rows" on a one-row panel.
    choose(w->cmbRowCount, QStringLiteral("1"));
    const TPanelLabelPosition before = w->PanelDesigner().LabelPosition();
    choose(w->cmbLabelPos, w->cmbLabelPos->itemText(2));
    EXPECT_EQ(lastPrompt(), QStringLiteral("Labels \"Inside Rows\" are only available when the panel has more than 1 row"));
    EXPECT_EQ(w->PanelDesigner().LabelPosition(), before);
    // A refusal has to put the combo back as well as keep the design. The comparison works because
    // the entries stand in the order of the enum values.
    EXPECT_EQ(w->cmbLabelPos->currentIndex(), int(before));
}

TEST_F(PatchPanelWindow, PortsAndTitlesNeedTheMinimumStrip)
{
    open(6000);
    // The minimum is asked from the paper list for the material in use. The assertion after it
    // makes sure that the 6 mm strip really is too low, so the refusal is met for the right
    // reason.
    const int32_t minMu = ThermalRollPapers().GetMinHeightForTitle(w->PanelDesigner().Material());
    ASSERT_GT(minMu, 6000);
    const QString id = w->PanelDesigner().UniqueID();
    choose(w->cmbPortTitle, QStringLiteral("Ports and Titles"));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("does not support port and title rows together")));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("Min height required")));
    EXPECT_EQ(w->PanelDesigner().PortsAndTitles(), ptPorts);
    EXPECT_EQ(w->cmbPortTitle->currentIndex(), 0);
    // The id taken before the choice must still be there after the refusal, along with the ports
    // setting and the combo's first entry.
    EXPECT_EQ(w->PanelDesigner().UniqueID(), id);
}

TEST_F(PatchPanelWindow, StripListTexts)
{
    // The strip adjustment decides the end of the text: -2000 mu reads "-2.00mm", 750 mu reads
    // "+0.75mm" with its sign written out, and 0 adds nothing.
    TQzPaperLayout minus(12000, 4, 1000, 1000, 0, -2000);
    TQzPaperLayout plus(12000, 4, 1000, 1000, 0, 750);
    TQzPaperLayout none(12000, 4, 1000, 1000, 0, 0);
    minus.SetStripAdjustMu(-2000);
    plus.SetStripAdjustMu(750);
    none.SetStripAdjustMu(0);
    EXPECT_EQ(PatchPanelStripText(minus, unitMM), QStringLiteral("12mm Strips (4 across) -2.00mm"));
    EXPECT_EQ(PatchPanelStripText(plus, unitMM), QStringLiteral("12mm Strips (4 across) +0.75mm"));
    EXPECT_EQ(PatchPanelStripText(none, unitMM), QStringLiteral("12mm Strips (4 across)"));
}

TEST_F(PatchPanelWindow, ZoomStopsAtItsLimits)
{
    open();
    TDesignBoxWidget& box = w->PanelBox();
    // 20 and 500 percent are the ends of the range. At either one, a further step has to tell the
    // user and leave the scale as it is.
    box.SetScalePercent(20);
    w->ZoomOut();
    EXPECT_EQ(lastPrompt(), QStringLiteral("The designer is already at the minimum zoom level"));
    EXPECT_EQ(box.ScalePercent(), 20);
    box.SetScalePercent(500);
    w->ZoomIn();
    EXPECT_EQ(lastPrompt(), QStringLiteral("The designer is already at the maximum zoom level"));
    EXPECT_EQ(box.ScalePercent(), 500);
    // A zoom from anywhere (the wheel, the scale dialog) shows in the button.
    box.SetScale(0.7);
    EXPECT_EQ(w->btnScale->text(), QStringLiteral("70%"));
    box.SetScalePercent(100);
    // The two limit prompts are still in the list and would make the check after this zoom fail.
    prompts.clear();
    w->ZoomIn();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_GT(box.ScalePercent(), 100);
    EXPECT_EQ(w->btnScale->text(), QStringLiteral("%1%").arg(box.ScalePercent()));
}

TEST_F(PatchPanelWindow, AStoredDesignThatIsNoObjectIsIgnored)
{
    // The first three are valid JSON of another kind, an array, a string and a number; the last
    // cannot be parsed at all. Each must leave an automatic design with a single build.
    for (const char* text : {"[1, 2, 3]", "\"a text\"", "42", "{not json"}) {
        TPanelJob::SetJobJson(QString::fromLatin1(text));
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        // Starts as false, so an Execute that throws also fails the check on `ok`.
        bool ok = false;
        EXPECT_NO_THROW(ok = w->Execute(false)) << text;
        EXPECT_TRUE(ok) << text;
        EXPECT_EQ(w->PanelDesigner().Status(), dsAuto) << text;
        EXPECT_EQ(w->BuildCount(), 1) << text;
        // Destroys this round's window before the next text is stored and the next window is
        // built.
        w.reset();
    }
}

// Adds one new list to the stream, one entry per text, and hands its ownership over. Index -1 puts
// it after the lists already there, so a second call adds a further list and does not replace the
// first.
void giveData(TSplitDataStream* s, const QStringList& texts)
{
    ASSERT_NE(s, nullptr);
    auto source = std::make_unique<TSourceList>();
    for (const QString& t : texts)
        source->Add(t);
    s->AddList(-1, std::move(source));
}

// The colour in the middle of a map cell.
QColor cellColour(QTableWidget& grid, int row, int column)
{
    const QImage img = grid.viewport()->grab().toImage();
    const QRect r = grid.visualItemRect(grid.item(row, column));
    // The pixel is taken 6 to the right of and 4 below the cell's top left corner. Widget
    // coordinates are used as image pixels, which fits a device pixel ratio of 1, and the cell has
    // to be scrolled into view.
    return img.pixelColor(r.left() + 6, r.top() + 4);
}

int rowOf(QTableWidget& grid, const QString& startsWith, int column = 1)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.item(r, column) && grid.item(r, column)->text().startsWith(startsWith))
            return r;
    return -1;
}

TEST_F(PatchPanelWindow, MapClicksAndFills)
{
    open();
    ASSERT_TRUE(w->ChangeSplitConfig(1, 2, false, 0, 0, true, true));
    w->RefreshDataEntryMap();
    QTableWidget& grid = *w->grdDataEntryMap;
    // The map's page has to be shown and its events processed before cell colours can be read from
    // a grab.
    w->ShowSettingsPage(3);
    QApplication::processEvents();
    const int line1 = rowOf(grid, QStringLiteral("Port Line 1")), line2 = rowOf(grid, QStringLiteral("Port Line 2"));
    ASSERT_GE(line1, 0);
    ASSERT_GE(line2, 0);
    // The label-design link: the "Label Design" page and line 1 of build 1.
    w->SelectPanelSplit(&w->PanelDesigner(), &w->LabelDesigner(), &w->ViewController(), 1, 0, 1, false);
    grid.cellClicked(grid.rowCount() - 1, 1);
    EXPECT_EQ(w->pagesRibbon->currentIndex(), 2);
    EXPECT_EQ(w->CurrentSplitIndex(), 0);
    // A line's block makes it current.
    w->ShowSettingsPage(3);
    // Signals are raised directly with row and column, so the handlers are tested without
    // depending on where a cell lies on the screen.
    emit grid.cellClicked(line2, 1);
    EXPECT_EQ(w->CurrentSplitIndex(), 1);
    emit grid.cellClicked(0, 1);
    EXPECT_EQ(w->CurrentSplitIndex(), 0);
    // Without build colours only the active line is filled; with them every line.
    QApplication::processEvents();
    EXPECT_EQ(cellColour(grid, line1, 1), w->getBuildColour(0));
    EXPECT_EQ(cellColour(grid, line2, 1), QColor(Qt::white));
    w->actUseBuildColours->setChecked(true);
    // The map must repaint before the grab, or the colours from before the switch would be read.
    QApplication::processEvents();
    EXPECT_EQ(cellColour(grid, line1, 1), w->getBuildColour(0));
    EXPECT_EQ(cellColour(grid, line2, 1), w->getBuildColour(1));
    w->grab().save(QStringLiteral(QV_BIN_DIR "/panels-shots/patch-panel-map-colours.png"));
}

// The label items of build 1, port list, line 1, on both canvases.
std::vector<TLabelFieldItem*> lineOneItems(TDesignBoxWidget& box)
{
    std::vector<TLabelFieldItem*> r;
    for (TDesignBoxBaseItem* i : box.Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->BuildNumber() == 1 && f->ListIndex() == 0
                                                          && f->SplitIndex() == 0 && f->LabelNumber() >= 1)
            r.push_back(f);
    return r;
}

TEST_F(PatchPanelWindow, PortLabelsCarryTheSymbolsAndBarcodeOfTheirLine)
{
    open();
    TSplitDataStream* s = w->DataStreams().GetSplitStream(0, 0, 0);
    ASSERT_NE(s, nullptr);
    TSymObject sym;
    sym.SetSymbol(QLatin1Char('#'));
    s->Clear();
    s->BeginUpdate();
    // Two texts give data to labels 1 and 2 only. The mark list added next has a single entry, and
    // both labels are expected to carry it as their second data object.
    giveData(s, {QStringLiteral("P1"), QStringLiteral("P2")});
    auto mark = std::make_unique<TSourceList>();
    mark->Add(QStringLiteral("#"), TSourceObject::of(&sym));
    s->AddList(-1, std::move(mark));
    s->EndUpdate();
    // The sample's field of line 1 is a barcode: the labels draw its symbol.
    TLabelDefinitionSet& defs = *CurrentJob()->Labelset->LabelDefinitionSet;
    auto* bc = dynamic_cast<TQzBarCodeField*>(TLabelDefinitionSetHelper::GetFieldByBuildListRow(defs, 1, 1, 1));
    ASSERT_NE(bc, nullptr);
    w->UpdateUI();
    // Checks both canvases, with -1 standing for a label without a barcode. The assertions leave
    // only the lambda, so a failure here does not end the test.
    const auto expectLabels = [&](int barcodeType) {
        for (TDesignBoxWidget* box : {&w->PanelBox(), &w->LabelBox()}) {
            const std::vector<TLabelFieldItem*> items = lineOneItems(*box);
            ASSERT_FALSE(items.empty());
            for (TLabelFieldItem* f : items) {
                EXPECT_EQ(f->Barcode() ? int(f->Barcode()->BarCodeType()) : -1, barcodeType);
                // Labels after the second have no text of their own, so for them only the barcode
                // type is compared.
                if (f->LabelNumber() > 2)
                    continue;
                ASSERT_EQ(f->DataObjects().size(), 2u) << f->LabelNumber();
                EXPECT_EQ(f->DataObjects()[1].as<TSymObject>(), &sym);
            }
        }
    };
    expectLabels(int(bc->GetBarCodeType()));
    // Made a text field, the labels draw the text and its symbol.
    for (int i = 0; i < defs.NumOfLabelDefinitions(); ++i) {
        TLabelDefinition* d = defs.GetLabelDefinition(i);
        const auto& fields = d->FieldSet->FieldList;
        // The conversion is a method of the label definition, so the one whose field list holds
        // this field is searched for first. The loop ends right after it, and `bc` is not used
        // again.
        if (std::find(fields.begin(), fields.end(), bc) != fields.end()) {
            ASSERT_NE(d->MakeBarCodeIntoTextField(bc), nullptr);
            break;
        }
    }
    w->UpdateUI();
    expectLabels(-1);
}

TEST_F(PatchPanelWindow, AddBuildNeedsDataAndStopsAtTwenty)
{
    open();
    // The sample job's build holds data: a second build comes, an empty one.
    w->AddBuildClicked();
    ASSERT_EQ(w->BuildCount(), 2);
    prompts.clear();
    w->AddBuildClicked();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Please add data to the current build before adding another"));
    EXPECT_EQ(w->BuildCount(), 2);
    // Each round fills the newest build and adds the next: b = 2 fills stream index 1 and brings
    // the third build, and b = 19 brings the twentieth.
    for (int b = 2; b < 20; ++b) {
        giveData(w->DataStreams().GetSplitStream(b - 1, 0, 0), {QStringLiteral("B%1").arg(b)});
        w->AddBuildClicked();
        ASSERT_EQ(w->BuildCount(), b + 1) << lastPrompt().toStdString();
    }
    // Twenty builds take one column each, after a leading column 0.
    EXPECT_EQ(w->grdDataEntryMap->columnCount(), 21);
    // The last build gets data too; otherwise the refusal would be the one about missing data and
    // not the one about the limit.
    giveData(w->DataStreams().GetSplitStream(19, 0, 0), {QStringLiteral("B20")});
    prompts.clear();
    w->AddBuildClicked();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Limit of 20 builds per job reached"));
    EXPECT_EQ(w->BuildCount(), 20);
}

TEST_F(PatchPanelWindow, AnOffsetTheTitlesDoNotAllowComesBackRaised)
{
    open();
    choose(w->cmbPortTitle, QStringLiteral("Ports and Titles"));
    ASSERT_EQ(w->PanelDesigner().PortsAndTitles(), ptPortsAndTitles);
    w->AddBuildClicked();
    giveData(w->DataStreams().GetSplitStream(1, 0, 0), {QStringLiteral("B2")});
    w->AddBuildClicked();
    ASSERT_EQ(w->BuildCount(), 3);
    w->RefreshDataEntryMap();
    QTableWidget& grid = *w->grdDataEntryMap;
    // The offsets stand in the last row but one of the map, with build 3 in column 3, while the
    // streams and the designer know that build by index 2.
    const int offsetRow = grid.rowCount() - 2;
    ASSERT_NE(w->PanelDesigner().GetBuildConfig(2, 0), nullptr);
    ASSERT_EQ(w->PanelDesigner().GetBuildConfig(2, 0)->TitleLabelSpan(), titlePerGroup);
    // With one title per group, the next port is too small an offset. It is raised to the next
    // group, and the stream, the build's configuration and the map cell must all show the raised
    // value.
    w->OffsetChanged(3, int(nextPort));
    EXPECT_EQ(w->DataStreams().Build(2)->OffsetType, nextGroup);
    EXPECT_EQ(w->PanelDesigner().GetBuildConfig(2, 0)->OffsetType(), nextGroup);
    ASSERT_NE(grid.item(offsetRow, 3), nullptr);
    EXPECT_EQ(grid.item(offsetRow, 3)->text(), w->cmbOffsetInplace->itemText(int(nextGroup)));
    // An offset larger than the titles need is taken as chosen.
    w->OffsetChanged(3, int(nextPanel));
    EXPECT_EQ(w->DataStreams().Build(2)->OffsetType, nextPanel);
    EXPECT_EQ(grid.item(offsetRow, 3)->text(), w->cmbOffsetInplace->itemText(int(nextPanel)));
}

TEST_F(PatchPanelWindow, AFavouriteAddedTwiceOffersRemovalAndApplyingOverDataAsks)
{
    open();
    // Favourites are kept in a file, so the emptied list is saved as well; the count of 1 below
    // depends on starting from none.
    w->Favourites().Clear();
    w->Favourites().SaveToFile();
    // Has to be set up before AddToFavourites, since that call does not return until its name
    // dialog is closed.
    qvtest::WhenModal<TdlgStringValue>([](TdlgStringValue& d) {
        d.SetStringValue(QStringLiteral("Rack copper"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w->AddToFavourites();
    ASSERT_EQ(w->Favourites().Count(), 1);
    EXPECT_EQ(w->Favourites().Name(0), QStringLiteral("Rack copper"));
    EXPECT_EQ(w->actAddtoFavourites->text(), QStringLiteral("Unfavourite"));
    prompts.clear();
    w->AddToFavourites(); // No (the default)
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Remove the panel & label design"))) << prompts[0].toStdString();
    EXPECT_EQ(w->Favourites().Count(), 1);
    // Supplies the reply to the next question, so this time the removal goes through.
    answers = {plat::mrOk};
    w->AddToFavourites();
    EXPECT_EQ(w->Favourites().Count(), 0);
    EXPECT_EQ(w->actAddtoFavourites->text(), QStringLiteral("Add to Favourites"));

    // A favourite of 2 lines over a changed build with data in line 3.
    plat::JsonObject twoLines = w->ConfigurationJson({savePanelConfig});
    // The favourite's configuration was taken before this change. The build now has three lines,
    // and the data given to index 2 sits in the one line that a two-line design has no place for.
    ASSERT_TRUE(w->ChangeSplitConfig(1, 3, false, 0, 0, true, true));
    w->SetSplitCountIndex(2);
    giveData(w->DataStreams().GetSplitStream(0, 0, 2), {QStringLiteral("third")});
    plat::JsonObject* panel = twoLines.getObject(QStringLiteral("panel"));
    ASSERT_NE(panel, nullptr);
    // The line count is written in the panel object and again in each build's configuration, so
    // both have to say 2 for the favourite to be consistent.
    panel->set(QStringLiteral("SplitCount"), 2);
    if (plat::JsonArray* builds = panel->getArray(QStringLiteral("buildConfigs")))
        for (int i = 0; i < builds->count(); ++i)
            if (plat::JsonObject* b = const_cast<plat::JsonValue&>(builds->at(i)).toObject())
                b->set(QStringLiteral("SplitCount"), 2);
    prompts.clear();
    const QString before = w->PanelDesigner().UniqueID();
    w->ApplyFavourite(twoLines, QStringLiteral("Two lines"), true);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("SOME LABEL DATA WILL BE LOST"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("\"Two lines\""))) << prompts[0].toStdString();
    // The question is not answered with a yes here, so the design must be the same as before.
    EXPECT_EQ(w->PanelDesigner().UniqueID(), before);
}

TEST_F(PatchPanelWindow, StartAtStripMovesTheLabelsAndRebuildsTheTemplate)
{
    open();
    ASSERT_GE(w->cmbStartAtStrip->count(), 2);
    const auto topOfLabels = [&] {
        // Stays at INT32_MAX when the canvas has no labels, which the assertion on `before`
        // catches before any comparison is made.
        int32_t top = INT32_MAX;
        for (TDesignBoxBaseItem* i : w->LabelBox().Items())
            if (dynamic_cast<TLabelItem*>(i))
                top = std::min(top, i->muPos().y);
        return top;
    };
    const int32_t before = topOfLabels();
    ASSERT_NE(before, INT32_MAX);
    const int updates = w->TemplateUpdateCount();
    // The entries count from the first strip, so index 1 leaves one strip free and the offset
    // becomes 1.
    w->cmbStartAtStrip->setCurrentIndex(1);
    emit w->cmbStartAtStrip->activated(1);
    EXPECT_EQ(w->LabelDesigner().OffsetStripCount(), 1);
    EXPECT_GT(topOfLabels(), before) << "the labels start one strip further";
    EXPECT_GT(w->TemplateUpdateCount(), updates);
}

TEST_F(PatchPanelWindow, PortsAreSizedAndMovedOnThePanelPreview)
{
    open();
    TBasePanelPort* port = firstPort();
    ASSERT_NE(port, nullptr);
    for (TItemOption o : {TItemOption::canSize, TItemOption::canMove, TItemOption::canDelete, TItemOption::canSelect})
        EXPECT_TRUE(port->HasOption(o)) << int(o);
    EXPECT_NEAR(port->PortHeightMM(), w->PanelDesigner().PortHeightMM(), 0.001);
    const int32_t widthBefore = port->WidthMu();
    widenFirstPort(4);
    port = firstPort();
    ASSERT_NE(port, nullptr);
    // The mouse moves in whole pixels, so the width after a 4 mm drag is not known exactly and
    // only more than 2 mm is asked for. The reopened port is then compared with the width really
    // reached.
    EXPECT_GT(port->WidthMu(), widthBefore + 2000);
    EXPECT_EQ(w->PanelDesigner().Status(), dsCustom) << "a customised layout";

    // Saved with the job and opened again, the port keeps its size.
    const int32_t widened = port->WidthMu();
    saveAndReopen();
    port = firstPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->WidthMu(), widened);
    EXPECT_EQ(w->PanelDesigner().Status(), dsCustom);
}

TEST_F(PatchPanelWindow, AResizedPortReachesItsStripLabelAndTheTemplateAndIsKept)
{
    open();
    TBasePanelPort* port = firstPort();
    ASSERT_NE(port, nullptr);
    ASSERT_NE(dynamic_cast<TPanelPort*>(port), nullptr);
    // The label number ties a port on the panel canvas to its label on the strips. The label after
    // it is needed too, to see that it makes room.
    const int32_t labelNumber = dynamic_cast<TPanelPort*>(port)->GetLabelNumber();
    ASSERT_NE(stripLabel(labelNumber), nullptr);
    ASSERT_NE(stripLabel(labelNumber + 1), nullptr);
    const int32_t before = port->WidthMu();
    EXPECT_EQ(stripLabel(labelNumber)->WidthMu(), before);
    const int32_t nextLeft = stripLabel(labelNumber + 1)->muPos().x;
    // The job's printed labels where the strips put them.
    const auto templateWidthAt = [&](int32_t left) {
        // Searches all template lists for the first label at this left edge and gives its width,
        // or -1 when there is none. Only the left edge is compared, not the height on the page.
        const TUserTemplateListSet* lists = CurrentJob()->TemplateSet->GetUserTemplateListSet();
        for (int l = 0; l < lists->GetCount(); ++l)
            for (int i = 0; i < lists->getUTL(l)->Count(); ++i)
                if (const TUserTemplate* t = lists->getUTL(l)->GetUserTemplate(i); t && t->muLeft() == left)
                    return t->GetmuWidth();
        return -1;
    };
    ASSERT_NE(CurrentJob()->TemplateSet, nullptr);
    const int32_t labelLeft = stripLabel(labelNumber)->muPos().x;
    EXPECT_EQ(templateWidthAt(labelLeft), before);
    const int updates = w->TemplateUpdateCount();

    widenFirstPort(4);
    port = firstPort();
    ASSERT_NE(port, nullptr);
    // The label behind the port has to shift by the same amount the port grew: a port 4000 mu
    // wider moves its left edge from `nextLeft` to `nextLeft` + 4000.
    const int32_t widened = port->WidthMu(), delta = widened - before;
    ASSERT_GT(delta, 2000);
    // The port's recorded width, its strip label and what follows it on the
    // strip, and the job's template all take the new width.
    const TPanelItemInfo* info = w->PanelDesigner().GetAbsolutePort(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->WidthMu(), widened);
    ASSERT_NE(stripLabel(labelNumber), nullptr);
    EXPECT_EQ(stripLabel(labelNumber)->WidthMu(), widened);
    EXPECT_EQ(stripLabel(labelNumber + 1)->muPos().x, nextLeft + delta);
    EXPECT_GT(w->TemplateUpdateCount(), updates);
    ASSERT_NE(CurrentJob()->TemplateSet, nullptr);
    EXPECT_EQ(templateWidthAt(labelLeft), widened);
    // At the neighbour's new place the template must hold the neighbour's own width: it was
    // shifted, not stretched.
    EXPECT_EQ(templateWidthAt(nextLeft + delta), stripLabel(labelNumber + 1)->WidthMu());
    EXPECT_TRUE(prompts.isEmpty()) << "a reshape asks nothing: " << prompts.join('|').toStdString();

    // Saved and opened again, the strips are laid out with it.
    saveAndReopen();
    ASSERT_NE(w->PanelDesigner().GetAbsolutePort(0), nullptr);
    EXPECT_EQ(w->PanelDesigner().GetAbsolutePort(0)->WidthMu(), widened);
    ASSERT_NE(stripLabel(labelNumber), nullptr);
    EXPECT_EQ(stripLabel(labelNumber)->WidthMu(), widened);

    // The panel read back is reshaped further like a new one.
    const int32_t again = firstPort()->WidthMu();
    // A panel read back from the job must pass a new width on to its record and strip label just
    // as a freshly made one does.
    widenFirstPort(3);
    ASSERT_NE(firstPort(), nullptr);
    EXPECT_GT(firstPort()->WidthMu(), again + 1500);
    EXPECT_EQ(w->PanelDesigner().GetAbsolutePort(0)->WidthMu(), firstPort()->WidthMu());
    EXPECT_EQ(stripLabel(labelNumber)->WidthMu(), firstPort()->WidthMu());
}

TEST_F(PatchPanelWindow, AMovedPortTakesItsSplitsAlongAndIsKept)
{
    open();
    TBasePanelPort* port = firstPort();
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(w->PanelDesigner().Status(), dsAuto);
    const auto splitsOf = [&](const TBasePanelPort* p) {
        std::vector<TPoint> at;
        // Collects the positions of the label fields whose parent is this port. They are kept as
        // values in item order, so they can be compared one by one after the drag, whatever
        // becomes of the items.
        for (TDesignBoxBaseItem* i : w->PanelBox().Items())
            if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->ParentID() == p->QzID())
                at.push_back(f->muPos());
        return at;
    };
    const TPoint from = port->muPos();
    const std::vector<TPoint> splits = splitsOf(port);
    ASSERT_FALSE(splits.empty());

    dragFirstPort(3);
    port = firstPort();
    ASSERT_NE(port, nullptr);
    const int32_t dx = port->muPos().x - from.x;
    ASSERT_GT(dx, 1500) << "the drag moved the port";
    EXPECT_EQ(w->PanelDesigner().Status(), dsCustom) << "a moved port makes the panel hand-made";
    const std::vector<TPoint> moved = splitsOf(port);
    // The number of splits has to agree before the loop below uses the same index in both lists.
    ASSERT_EQ(moved.size(), splits.size());
    for (size_t k = 0; k < moved.size(); ++k) {
        EXPECT_EQ(moved[k].x, splits[k].x + dx);
        // The height is compared with the port's own shift and not with zero, so the check holds
        // even if the drag moves the port a little up or down.
        EXPECT_EQ(moved[k].y, splits[k].y + port->muPos().y - from.y);
    }

    saveAndReopen();
    ASSERT_NE(firstPort(), nullptr);
    EXPECT_EQ(firstPort()->muPos().x, from.x + dx);
    EXPECT_EQ(w->PanelDesigner().Status(), dsCustom);
}

TEST_F(PatchPanelWindow, TheWindowMenuAndF10)
{
    open();
    QStringList items;
    // Separators are left out, but the order counts, because the whole list is compared. text()
    // returns the raw string, where "&&" stands for one visible ampersand.
    for (QAction* a : w->mnuPanel->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"Close Menu", "Panel Preview", "Label Preview", "Print Labels…", "Favourites",
                                  "Panel Design", "Label Design", "Data Entry", "Settings && Units",
                                  "Manage Favourites…", "Add to Favourites", "Save job as…", "Print job…",
                                  "Reset Font", "Tutorial video…"}));
    // "Label Preview" shows the print preview and is checked with it.
    for (QAction* a : w->mnuPanel->actions())
        if (a->text() == QStringLiteral("Label Preview")) {
            a->trigger();
            EXPECT_TRUE(a->isChecked());
        }
    EXPECT_EQ(w->pagesDesigner->currentIndex(), 1);

    // F10's release clicks the menu button.
    w->btnMenu->setProperty("Tag", 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
    // The release is sent straight to the window without a press before it, so it is the release
    // alone that opens the menu.
    QApplication::sendEvent(w.get(), &release);
    EXPECT_EQ(w->btnMenu->property("Tag").toInt(), 1);
    ASSERT_TRUE(WaitFor([&] { return w->mnuPanel->isVisible(); }));
    // Closes the popup so that it is not left open when the window is destroyed.
    w->mnuPanel->hide();
}

TEST_F(PatchPanelWindow, TheTitlesListSaysHowWideItsTitlesAre)
{
    open();
    const auto shown = [&](int i) {
        // The combo draws a longer text than it stores: DisplayText gives what the user sees,
        // itemText the plain entry, and the checks below compare the two.
        auto* c = static_cast<panelcombos::TDisplayCombo*>(w->cmbTitles);
        return c->DisplayText(c->itemText(i), i);
    };
    // Without titles the list says when it is of use.
    EXPECT_FALSE(w->cmbTitles->isEnabled());
    EXPECT_EQ(shown(0), QStringLiteral("Available when Titles are selected"));
    choose(w->cmbPortTitle, QStringLiteral("Titles Only"));
    ASSERT_TRUE(w->cmbTitles->isEnabled());
    const TBasePanelDesigner& d = w->PanelDesigner();
    // The width is kept in mu and shown in millimetres with two decimals, so 123450 mu would read
    // " (123.45mm wide title)". The first entry uses the width of a group, the second that of a
    // row.
    EXPECT_EQ(shown(0), w->cmbTitles->itemText(0)
                            + plat::Format(QStringLiteral(" (%0.2fmm wide title)"), d.GroupWidthMu() / 1000.0));
    EXPECT_EQ(shown(1), w->cmbTitles->itemText(1)
                            + plat::Format(QStringLiteral(" (%0.2fmm wide title)"), d.RowWidthMu() / 1000.0));
    EXPECT_GT(w->cmbTitles->view()->minimumWidth(), 100);
    // A one-row panel greys the inside and outside rows.
    auto* pos = static_cast<panelcombos::TDisplayCombo*>(w->cmbLabelPos);
    // RowGreyed is a callback held by the combo, so it has to be set before it can be called.
    ASSERT_TRUE(pos->RowGreyed);
    EXPECT_EQ(d.UserRowsPerPanel(), 1);
    EXPECT_FALSE(pos->RowGreyed(0));
    EXPECT_TRUE(pos->RowGreyed(2));
    EXPECT_TRUE(pos->RowGreyed(3));
}

} // namespace
