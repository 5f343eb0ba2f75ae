// The terminal-block designer window on a real job: the editor contract,
// the block spin edits and their summaries, the order code over the stored
// paper, the label positions a one-row block refuses, the split buttons, the
// strip texts, zoom, the panel navigator, the text page, the label texts
// from the counters, the template rebuilt after every strip layout, and the
// block kept in the companion text.
#include "tests/shell/ShellTestSupport.h"

#include "designer/ui/DesignBoxWidget.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/PrnOpts.h"
#include "foundation/regutils.h"
#include "foundation/ui/Ribbon.h"
#include "panels/PanelCombos.h"
#include "panels/PanelViewController.h"
#include "panels/frmTerminalBlocks1.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

// Creates the picture folder on first use; mkpath also succeeds when the folder already exists, so
// tests can call this in any order.
QString shotPath(const QString& name)
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/panels-shots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Gives each test its own copy of the sample job, with stored paper settings, roll papers and
// panel job back at their starting state. SetUp opens no window, so a test can write registry
// values or change the paper first and then call open().
class TerminalBlockWindow : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Strips, rolls and materials stored by an earlier test would otherwise become the
        // starting paper of the next one.
        DeleteRegKeyTree(0, QStringLiteral("TerminalBlock"));
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        // Static, so the number runs on across the tests of one process and no two of them open
        // the same file.
        static int n = 0;
        file = CopyOfSampleJob(QStringLiteral("terminal-block/window %1.qzj").arg(++n));
        OpenJob(file);
        CurrentJob()->SetQzPartNum(part);
    }
    void TearDown() override
    {
        // The window goes before the resets below, because its roll and strip lists hold raw
        // pointers to entries of the paper list.
        w.reset();
        TPanelJob::InitJob();
        ThermalRollPapers().ResetToBuiltIn();
        ShellTest::TearDown();
    }
    // Makes, fills and shows the window. With newJob true the block starts from the defaults, with
    // false from the text kept in the panel job. A window still held in w is destroyed only after
    // the new one is built, so a test that reopens calls w.reset() first.
    TfrmTerminalBlock& open(bool newJob = true)
    {
        w = std::make_unique<TfrmTerminalBlock>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        // EXPECT, not ASSERT: the fatal form needs a function that returns void.
        EXPECT_TRUE(w->Execute(newJob));
        w->show();
        // Delivers the show events. The selection of the first pole comes later, on a delay, so a
        // test that depends on it has to wait longer.
        QApplication::processEvents();
        return *w;
    }
    // Plays a user's choice. setCurrentIndex alone does not send activated, so the signal is sent
    // by hand. An index of -1, which findData returns for an entry that is not there, fails here,
    // but the ASSERT leaves just this helper and not the calling test.
    static void choose(QComboBox* c, int i)
    {
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    QString lastPrompt() const { return prompts.isEmpty() ? QString() : prompts.last(); }
    // Values for the line (build, list, row) through its counter, as the
    // data entry gives them.
    void giveValues(int build, int list, int row, const QStringList& values)
    {
        // Build, list and row count from 1 here, while a label item's list and split index count
        // from 0: values given to (1, 1, 1) are read back through an item with build 1, list 0,
        // split 0.
        TCounter* c = TCounterSetHelper::GetCounterByBuildListRow(*CurrentJob()->CounterSet, build, list, row);
        ASSERT_NE(c, nullptr);
        // Takes the front wheel away until none is left, so the new wheel is the counter's single
        // source of values and no index goes stale during the loop.
        while (c->WheelCount() > 0)
            c->DestroyWheel(c->getWheel(0)->UserName());
        c->MakeNewWheel(QStringLiteral("W"))->Cogs = values;
        // Hands the changed counter to the window; the tests read the panel count and the strip
        // texts straight after this.
        w->FillOutputLayer(c);
    }

    // The order code set on every test's job. The tests expect it to give a 100 mm adhesive roll
    // with 12 mm strips.
    QString part = QStringLiteral("TB/G3-12/100TW");
    QString file;
    std::unique_ptr<TfrmTerminalBlock> w;
};

// Counts from 1, so ("T", 3) gives T1, T2, T3, and the value for label number n ends in n.
QStringList numbered(const QString& prefix, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << prefix + QString::number(i);
    return out;
}

TEST_F(TerminalBlockWindow, ANewBlockShowsTheDesignersDefaultsAndTheOrderCodesStock)
{
    // Stored paper says 50 mm non-adhesive 9 mm strips; the order code wins.
    WriteRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("PaperSizeMu"), QStringLiteral("50000"));
    // Paper sizes are kept as text in micrometres, so 9000 is 9 mm.
    WriteRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("StripHeightMu"), QStringLiteral("9000"));
    WriteRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("MaterialCode"), QStringLiteral("K4"));
    open();
    EXPECT_EQ(w->sePolesPerRow->value(), 4);
    EXPECT_EQ(w->seRowsPerPanel->value(), 1);
    EXPECT_DOUBLE_EQ(w->sePoleWidth->value(), 6.20);
    EXPECT_DOUBLE_EQ(w->seSpacing->value(), 0.25);
    // 100 mm and 12 mm from the order code, not the 50 mm and 9 mm written above.
    EXPECT_EQ(w->LabelDesigner().RollHeightMu(), 100000);
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 12000);
    EXPECT_EQ(w->LabelDesigner().Material(), matAdhesive);
    EXPECT_EQ(w->cmbMaterial->currentIndex(), 1);
    EXPECT_EQ(w->ribbon->ActivePage(), w->pageBlockDesign);
    EXPECT_FALSE(w->TextPageVisible());
    // Poles per row times rows: 4 x 1.
    EXPECT_EQ(w->LayoutSummary(), QStringLiteral("4 Poles"));
    // The controls the window gives no behaviour are shown disabled.
    EXPECT_TRUE(w->btnClose->isEnabled());
    // The element type is spelled out because the controls are of different classes and a plain
    // braced list could not deduce a common one.
    for (QWidget* c : std::initializer_list<QWidget*>{w->btnHelp, w->btnSave, w->btnPrint,
                                                      w->btnAddBuild, w->btnBuild, w->cmbOffset, w->edSearch,
                                                      w->edFieldData, w->btnFieldColours})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w->actLongestText->isEnabled());
    EXPECT_FALSE(w->actCopyFields->isEnabled());
}

TEST_F(TerminalBlockWindow, ParamsAndTheTemplateRebuiltAfterEveryStripLayout)
{
    open();
    EXPECT_EQ(w->GetParams(), 0xF4);
    const int before = w->TemplateUpdateCount();
    w->LabelDesigner().AutoLayout();
    // One strip layout, exactly one rebuild. The pole edit below may lay the strips out more than
    // once, so there the count just has to grow.
    EXPECT_EQ(w->TemplateUpdateCount(), before + 1);
    w->sePolesPerRow->setValue(6);
    EXPECT_GT(w->TemplateUpdateCount(), before + 1);
    // The job's definition follows the poles.
    const TLabelDefinition* def = TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(
        *CurrentJob()->Labelset->LabelDefinitionSet, 0, 0);
    ASSERT_NE(def, nullptr);
    // The label is as wide as the pole it is stuck on.
    EXPECT_EQ(def->muWidth, w->BlockDesigner().PortWidthMu());
    bool immediate = false;
    int reports = 0;
    // Attached after the layouts above, so their rebuilds are not counted and the single report
    // expected below can come only from the accepted close.
    w->AfterMakeTemplate = [&](TfrmBaseBuildSettings*, const TViewFlags&, bool i) {
        immediate = i;
        ++reports;
    };
    w->CloseAccepted();
    // Differs from the 0xF4 seen on opening by the one bit 0x08.
    EXPECT_EQ(w->GetParams(), 0xFC);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(immediate);
}

TEST_F(TerminalBlockWindow, SpinEditsShapeTheBlockWithinTheirRanges)
{
    open();
    // The limits are doubles so that one table serves the whole-number and the decimal edits.
    struct Range {
        QAbstractSpinBox* box;
        double lo, hi;
    };
    for (const Range& r : {Range{w->sePolesPerRow, 1, 128}, Range{w->seRowsPerPanel, 1, 6},
                           Range{w->sePoleWidth, 2.0, 50.0}, Range{w->seSpacing, 0.0, 20.0}}) {
        // The common base class has no minimum, maximum or value, so the box is cast to its real
        // type before it is checked.
        if (auto* i = qobject_cast<QSpinBox*>(r.box)) {
            EXPECT_EQ(i->minimum(), r.lo);
            EXPECT_EQ(i->maximum(), r.hi);
            // Five past the top must be cut back to the limit: 133 poles become 128, 11 rows
            // become 6. The loop leaves the block at those sizes, so the steps below set both
            // edits again.
            i->setValue(int(r.hi) + 5);
            EXPECT_EQ(i->value(), int(r.hi));
        } else {
            auto* d = qobject_cast<QDoubleSpinBox*>(r.box);
            EXPECT_DOUBLE_EQ(d->minimum(), r.lo);
            EXPECT_DOUBLE_EQ(d->maximum(), r.hi);
            EXPECT_EQ(d->decimals(), 2);
        }
        EXPECT_TRUE(r.box->font().bold());
    }
    w->sePolesPerRow->setValue(12);
    w->seRowsPerPanel->setValue(2);
    EXPECT_EQ(w->BlockDesigner().UserPortsPerRow(), 12);
    EXPECT_EQ(w->BlockDesigner().UserGroupsPerRow(), 1);
    // 12 poles x 2 rows.
    EXPECT_EQ(w->LayoutSummary(), QStringLiteral("24 Poles"));
    w->sePolesPerRow->setValue(4);
    w->seRowsPerPanel->setValue(1);
    EXPECT_EQ(w->LayoutSummary(), QStringLiteral("4 Poles"));

    w->sePoleWidth->setValue(5.5);
    // The edit is in millimetres and the block in micrometres, so 5.5 becomes 5500. The one width
    // edit sets the height as well, which keeps the pole square.
    EXPECT_EQ(w->BlockDesigner().PortWidthMu(), 5500);
    EXPECT_EQ(w->BlockDesigner().PortHeightMu(), 5500);
    w->seSpacing->setValue(1.5);
    // The single spacing edit drives the gap between poles and the gap between groups together.
    EXPECT_EQ(w->BlockDesigner().HorzPortSpacingMu(), 1500);
    EXPECT_EQ(w->BlockDesigner().HorzGroupSpacingMu(), 1500);
    EXPECT_EQ(w->DimensionsSummary(), QStringLiteral("%1mm x %2mm")
                                          .arg(w->PanelBox().PageWidthMM())
                                          .arg(w->PanelBox().PageHeightMM()));
    // A picture for looking at; the test checks nothing in it.
    w->PaintBox1->grab().save(shotPath(QStringLiteral("terminal-block-dimensions.png")));
}

TEST_F(TerminalBlockWindow, ARowOfOneRefusesInsideAndOutsideLabels)
{
    open();
    // The cast reaches RowGreyed, which a plain combo box lacks. The row numbers double as
    // TPanelLabelPosition values, which is why indexes and positions are compared directly below.
    auto* combo = static_cast<panelcombos::TDisplayCombo*>(w->cmbLabelPos);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_TRUE(combo->RowGreyed(2));
    EXPECT_TRUE(combo->RowGreyed(3));
    EXPECT_FALSE(combo->RowGreyed(1));
    const TPanelLabelPosition before = w->BlockDesigner().LabelPosition();
    // choose() sends the signal even for a greyed row, so this tests the handler's own refusal:
    // one prompt, the block's position unchanged, and the list put back on the old row.
    for (int i : {2, 3}) {
        prompts.clear();
        choose(combo, i);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], QStringLiteral("Labels \"%1\" are only available when the panel has more than 1 row")
                                  .arg(i == 2 ? QStringLiteral("Inside Rows") : QStringLiteral("Outside Rows")));
        EXPECT_EQ(w->BlockDesigner().LabelPosition(), before);
        EXPECT_EQ(combo->currentIndex(), int(before));
    }
    // With a second row the same choice goes through without a prompt.
    w->seRowsPerPanel->setValue(2);
    EXPECT_FALSE(combo->RowGreyed(2));
    prompts.clear();
    choose(combo, 2);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(w->BlockDesigner().LabelPosition(), TPanelLabelPosition(2));
}

TEST_F(TerminalBlockWindow, SplitButtonsFollowTheCodes)
{
    open();
    struct Case {
        const char* codes;
        QStringList names;
    };
    // In the codes, 10 makes no button but lets the next code through, while 99 ends the list, so
    // the 13 behind it is dropped.
    for (const Case& c : {Case{"11,12,13", {"btnSplit111", "btnSplit122", "btnSplit133"}},
                          Case{"11,10,13", {"btnSplit111", "btnSplit133"}},
                          Case{"11,99,13", {"btnSplit111"}}}) {
        w->InitSplitButtons(QString::fromLatin1(c.codes), QString());
        QStringList names;
        for (TAdvSplitToolbarButton* b : w->SplitButtons())
            names << b->objectName();
        EXPECT_EQ(names, c.names) << c.codes;
        // Counts the real child widgets, so buttons left over from the round before would show up
        // even though SplitButtons() no longer lists them.
        EXPECT_EQ(w->pnlSplitButtons->findChildren<TAdvSplitToolbarButton*>().size(), qsizetype(c.names.size()));
    }
    EXPECT_TRUE(w->statusBar->currentMessage().startsWith(QStringLiteral("InitSplitButtons: ")));
    // Two lines per label.
    w->InitSplitButtons(QStringLiteral("11,12"), QString());
    // Fetched after InitSplitButtons, since each call builds the buttons anew and a pointer from
    // an earlier round would be stale.
    TAdvSplitToolbarButton* two = w->SplitButtons().at(1);
    EXPECT_TRUE(w->SplitButtons().at(0)->isChecked());
    // The second button means two lines per label; pressing it has to release the first, as one
    // button is down at a time.
    QTest::mouseClick(two, Qt::LeftButton);
    EXPECT_EQ(w->GetSplitDown(), 2);
    EXPECT_TRUE(two->isChecked());
    EXPECT_FALSE(w->SplitButtons().at(0)->isChecked());
}

TEST_F(TerminalBlockWindow, StripTexts)
{
    // Needs no window. The two layouts differ in the sign of the adjustment: -500 micrometres
    // reads as -0.50mm, and +500 must carry a written plus sign.
    TQzPaperLayout minus(12000, 5, 1000, 1000, 0, -500);
    TQzPaperLayout plus(12000, 5, 1000, 1000, 0, 500);
    minus.SetStripAdjustMu(-500);
    plus.SetStripAdjustMu(500);
    EXPECT_TRUE(TerminalBlockStripText(minus, unitMM).endsWith(QStringLiteral("(5 across)-0.50mm")))
        << TerminalBlockStripText(minus, unitMM).toStdString();
    EXPECT_TRUE(TerminalBlockStripText(plus, unitMM).endsWith(QStringLiteral("(5 across)+0.50mm")));
}

TEST_F(TerminalBlockWindow, ZoomLimitsAndTheScaleList)
{
    open();
    TDesignBoxWidget& box = w->PanelBox();
    // Fitting is turned off so that the view works at the percentages set below.
    box.SetFitToWindow(false);
    box.SetScalePercent(500);
    prompts.clear();
    w->ZoomIn();
    EXPECT_EQ(lastPrompt(), QStringLiteral("The designer is already at the maximum zoom level"));
    EXPECT_EQ(box.ScalePercent(), 500);
    // The two ends behave differently: at 500 zooming in raises a prompt, at 20 zooming out does
    // nothing and says nothing.
    box.SetScalePercent(20);
    prompts.clear();
    w->ZoomOut();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(box.ScalePercent(), 20);

    w->ScaleListTyped(QStringLiteral("150%"));
    EXPECT_EQ(box.ScalePercent(), 150);
    EXPECT_EQ(w->btnScale->text(), QStringLiteral("150%"));
    // Text that is not a number leaves the scale at the 150 typed before.
    w->ScaleListTyped(QStringLiteral("abc"));
    EXPECT_EQ(box.ScalePercent(), 150);
    // The fit-to-width entry carries -1 as its data in place of a percentage.
    const int fitWidth = w->cmbScale->findData(-1);
    ASSERT_GE(fitWidth, 0);
    choose(w->cmbScale, fitWidth);
    EXPECT_TRUE(box.FitToWidth());
    EXPECT_TRUE(w->actFitToWidth->isChecked());

    // Zoomed to a strip label: it comes into view, 10 pixels in.
    QList<int> zooms;
    w->AfterZoomChange = [&](TfrmBaseBuildSettings*, int z) { zooms << z; };
    TDesignBoxWidget& strips = w->LabelBox();
    TLabelFieldItem* last = nullptr;
    // Keeps the last label field; the cast passes over items of other kinds. The last one is the
    // likeliest to need scrolling.
    for (int i = 0; i < strips.Items().Count(); ++i)
        if (auto* f = dynamic_cast<TLabelFieldItem*>(strips.Items().Items(i)))
            last = f;
    ASSERT_NE(last, nullptr);
    strips.SetScalePercent(100);
    strips.ZoomToObjects({last});
    QApplication::processEvents();
    ASSERT_FALSE(zooms.isEmpty());
    EXPECT_EQ(zooms.last(), strips.ScalePercent());
    const TRect r = strips.ZoomToList().BoundsRect();
    // The target is clamped to the scroll bar's range: a left edge at 300 asks for 290, but a bar
    // that ends at 200 stops at 200.
    EXPECT_EQ(strips.horizontalScrollBar()->value(),
              std::clamp(r.Left - 10, strips.horizontalScrollBar()->minimum(), strips.horizontalScrollBar()->maximum()));

    // The print preview's zoom on the scale button, no navigator there.
    w->LabelBox().SetScale(0.75);
    w->actLabelPreview->trigger();
    EXPECT_EQ(w->btnScale->text(), QStringLiteral("75%"));
    EXPECT_FALSE(w->pnlNavigator->isVisibleTo(w.get()));
}

TEST_F(TerminalBlockWindow, ThreePanelsAndTheNavigator)
{
    open();
    giveValues(1, 1, 1, numbered(QStringLiteral("T"), 4));
    // Four values fill the four poles of one panel, so there is nothing to step through and the
    // navigator stays hidden.
    EXPECT_EQ(w->BlockDesigner().PanelCount(), 1);
    EXPECT_FALSE(w->pnlNavigator->isVisibleTo(w.get()));
    EXPECT_FALSE(w->grpPanelView->isVisibleTo(w.get()));
    // 4 poles a panel: 12 lines make three panels.
    giveValues(1, 1, 1, numbered(QStringLiteral("T"), 12));
    ASSERT_EQ(w->BlockDesigner().PanelCount(), 3);
    // The index is set on the designer directly, past the navigator's actions, so the navigator is
    // refreshed by hand on the next line.
    w->BlockDesigner().SetPanelIndex(0);
    w->UpdatePanelNavigator();
    EXPECT_TRUE(w->pnlNavigator->isVisibleTo(w.get()));
    EXPECT_EQ(w->lblNavigator->text(), QStringLiteral("Panel 1 of 3"));
    EXPECT_EQ(w->grpPanelView->Caption(), QStringLiteral("Panel 1 of 3"));
    EXPECT_FALSE(w->actPrevPanel->isEnabled());
    EXPECT_TRUE(w->actNextPanel->isEnabled());
    w->actNextPanel->trigger();
    w->actNextPanel->trigger();
    EXPECT_EQ(w->lblNavigator->text(), QStringLiteral("Panel 3 of 3"));
    EXPECT_FALSE(w->actNextPanel->isEnabled());
    // A disabled action ignores trigger(), so the index stays at 2, the last of three counted from
    // 0.
    w->actNextPanel->trigger();
    EXPECT_EQ(w->BlockDesigner().PanelIndex(), 2);
}

TEST_F(TerminalBlockWindow, LabelTextsComeFromTheCounterOncePerLayout)
{
    open();
    giveValues(1, 1, 1, numbered(QStringLiteral("T"), 3));
    // Belongs to no box; it just carries the build, list, split and label numbers that
    // GetSplitData looks up.
    TLabelFieldItem item(nullptr);
    item.SetBuildNumber(1);
    item.SetListIndex(0);
    item.SetSplitIndex(0);
    TTextLayout layout = TTextLayout::tlCenter;
    TAlignment alignment = TAlignment::taLeftJustify;
    TDesignFont font;
    // A dummy value that is never dereferenced. It and the "x" below are there so that the null
    // and the empty string expected afterwards prove the call wrote them.
    void* object = reinterpret_cast<void*>(1);
    QString data = QStringLiteral("x"), text = QStringLiteral("kept");
    item.SetLabelNumber(3);
    EXPECT_TRUE(w->GetSplitData(nullptr, &item, layout, alignment, font, object, data, text));
    EXPECT_EQ(text, QStringLiteral("T3"));
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(data.isEmpty());
    // Three values were given, so label 4 has none: the call returns false and leaves the caller's
    // text alone.
    item.SetLabelNumber(4);
    text = QStringLiteral("kept");
    EXPECT_FALSE(w->GetSplitData(nullptr, &item, layout, alignment, font, object, data, text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    // The strips show the values.
    QStringList shown;
    for (int i = 0; i < w->LabelBox().Items().Count(); ++i)
        if (auto* f = dynamic_cast<TLabelFieldItem*>(w->LabelBox().Items().Items(i)); f && !f->GetText().isEmpty())
            shown << f->GetText();
    // Sorted so the order of the items on the strips does not matter. Text sorting suits these
    // single digits; T10 would come before T2.
    shown.sort();
    EXPECT_EQ(shown, numbered(QStringLiteral("T"), 3));
}

// The texts found for a layout belong to the job they were found in: once
// another job is current, its own lines answer, not pointers into the last.
TEST_F(TerminalBlockWindow, LabelTextsFollowTheCurrentJob)
{
    open();
    giveValues(1, 1, 1, numbered(QStringLiteral("T"), 3));
    TLabelFieldItem item(nullptr);
    item.SetBuildNumber(1);
    item.SetListIndex(0);
    item.SetSplitIndex(0);
    item.SetLabelNumber(3);
    TTextLayout layout = TTextLayout::tlCenter;
    TAlignment alignment = TAlignment::taLeftJustify;
    TDesignFont font;
    void* object = nullptr;
    QString data, text;
    // This first lookup matters: it makes the window find its texts in the first job, which the
    // later lookup must not reuse.
    ASSERT_TRUE(w->GetSplitData(nullptr, &item, layout, alignment, font, object, data, text));
    ASSERT_EQ(text, QStringLiteral("T3"));

    TJobSet* first = CurrentJob();
    // Built by hand with the same order code and one label of 6.2 x 12 mm, matching the default
    // pole width and the strip height.
    auto second = std::make_unique<TJobSet>(nullptr);
    second->MakeNewTemplate(100000, 100000);
    second->TemplateSet->SetQzPartNum(part);
    second->TemplateSet->MakeCutTemplate(5000, 5000, 6200, 12000);
    second->TemplateSet->MakeUserTemplate(5000, 5000, 6200, 12000, 0, QStringLiteral("List1"));
    second->MakeLabelDefinition(6200, 12000, 0, QStringLiteral("Build 1"));
    second->MakeLabelBrick(5000, 5000, 6200, 12000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    // The current job is passed as a raw pointer and second keeps ownership, so the first job must
    // be current again before second is destroyed.
    SetCurrentJob(second.get());
    {
        // This window sets up the second job's counters and is gone by the end of the block, so
        // the question below goes to w alone.
        TfrmTerminalBlock other(nullptr, nullptr, nullptr);
        ASSERT_TRUE(other.Execute(true));
        TCounter* c = TCounterSetHelper::GetCounterByBuildListRow(*second->CounterSet, 1, 1, 1);
        ASSERT_NE(c, nullptr);
        while (c->WheelCount() > 0)
            c->DestroyWheel(c->getWheel(0)->UserName());
        // Unlike giveValues, this does not tell w about the new values; w has to notice the change
        // of job by itself.
        c->MakeNewWheel(QStringLiteral("W"))->Cogs = numbered(QStringLiteral("U"), 3);
    }
    const bool found = w->GetSplitData(nullptr, &item, layout, alignment, font, object, data, text);
    SetCurrentJob(first);
    EXPECT_TRUE(found);
    EXPECT_EQ(text, QStringLiteral("U3"));
}

TEST_F(TerminalBlockWindow, SelectingALabelFieldShowsTheTextPage)
{
    open();
    // Lets the delayed selection of the first pole pass, so that it cannot interfere with the
    // click below.
    QTest::qWait(150);
    TLabelFieldItem* field = nullptr;
    for (int i = 0; i < w->PanelBox().Items().Count() && !field; ++i)
        field = dynamic_cast<TLabelFieldItem*>(w->PanelBox().Items().Items(i));
    ASSERT_NE(field, nullptr);
    TDesignBoxWidget& box = w->PanelBox();
    const TRect r = field->RectPixels().Normalized();
    const TPoint off = box.PageOffset();
    // From page pixels to viewport pixels: add the page offset, take off the scroll position. A
    // field from 40 to 80 with offset 10 and scroll 20 is clicked at 60 + 10 - 20 = 50.
    const QPoint centre((r.Left + r.Right) / 2 + off.x - box.horizontalScrollBar()->value(),
                        (r.Top + r.Bottom) / 2 + off.y - box.verticalScrollBar()->value());
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(w->TextPageVisible());
    EXPECT_EQ(w->ribbon->PageCaption(w->pageText), QStringLiteral("Text Properties"));
    // The text page shows the line's field.
    ASSERT_NE(w->CurrentField(), nullptr);
    EXPECT_EQ(w->cmbFontName->currentText(), w->CurrentField()->GetFont().Name);
    EXPECT_GT(w->seFontSize->value(), 0.25);
    w->ribbon->SetActivePage(w->pageText);
    QApplication::processEvents();
    w->grab().save(shotPath(QStringLiteral("terminal-block-text-page.png")));
    // A click near the corner, off the label fields, ends the selection and the text page goes
    // with it.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(w->TextPageVisible());
}

TEST_F(TerminalBlockWindow, TheBlockIsKeptInTheCompanionText)
{
    open();
    w->sePolesPerRow->setValue(12);
    w->seRowsPerPanel->setValue(2);
    w->sePoleWidth->setValue(5.5);
    // Writes the block into the panel job's text, which JobJson then returns and the reopened
    // window reads.
    w->SaveSettings();
    const QString stored = TPanelJob::JobJson();
    ASSERT_FALSE(stored.isEmpty());
    w.reset();
    open(false);
    EXPECT_EQ(w->BlockDesigner().UserPortsPerRow(), 12);
    EXPECT_EQ(w->BlockDesigner().UserRowsPerPanel(), 2);
    EXPECT_EQ(w->BlockDesigner().PortWidthMu(), 5500);
    EXPECT_EQ(w->sePolesPerRow->value(), 12);
    EXPECT_EQ(w->LayoutSummary(), QStringLiteral("24 Poles"));
    w.reset();
    // What is no terminal-block document is ignored.
    for (const char* text : {"[1, 2]", "{not json", "{\"panel\": {\"PanelType\": \"pnlCopper\"}}"}) {
        // An array, broken JSON and an object of another panel type. Each replaces the saved text,
        // so the 4 poles expected are the default and not the 12 stored above.
        TPanelJob::SetJobJson(QString::fromLatin1(text));
        open(false);
        EXPECT_EQ(w->BlockDesigner().UserPortsPerRow(), 4) << text;
        w.reset();
    }
}

} // namespace

namespace {

TEST_F(TerminalBlockWindow, DataEntryActionsCarryTheirCommandsTags)
{
    open();
    QList<QPair<QObject*, int>> raised;
    w->OnDataEntryAction = [&](QObject* sender, int tag, bool&, const QString&) { raised << qMakePair(sender, tag); };
    // In the same order as DataEntryActions(); the numbers have gaps, so a tag cannot be worked
    // out from its position.
    const std::vector<int> tags{8, 9, 10, 11, 13, 16, 17, 18, 19, 31};
    const std::vector<QAction*> actions = w->DataEntryActions();
    // Fatal, because the loops below index both lists together.
    ASSERT_EQ(actions.size(), tags.size());
    for (size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->property("Tag").toInt(), tags[i]) << actions[i]->objectName().toStdString();
        actions[i]->trigger();
    }
    ASSERT_EQ(raised.size(), qsizetype(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(raised[qsizetype(i)].first, actions[i]);
        EXPECT_EQ(raised[qsizetype(i)].second, tags[i]);
    }
    QList<bool> shown;
    w->ToggleDataEntry = [&](TfrmBaseBuildSettings*, bool on) { shown << on; };
    w->actDataEntry->trigger();
    w->actDataEntry->trigger();
    // Data entry starts out shown, so the first trigger hides it and the second brings it back.
    EXPECT_EQ(shown, (QList<bool>{false, true}));
}

TEST_F(TerminalBlockWindow, UnitsMaterialAndRollLists)
{
    // Written before the window opens, so that it starts in millimetres and the first switch is a
    // real change to inches.
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("Units"), QStringLiteral("millimeters"));
    open();
    // The main window takes the program's unit from the editor.
    w->AfterUnitsChanged = [](TfrmBaseBuildSettings*, int kind) { UnitsCode() = uint8_t(kind); };
    ASSERT_TRUE(w->tglUnits->isChecked());
    EXPECT_TRUE(w->lblMillimeters->font().bold());
    w->tglUnits->setChecked(false);
    EXPECT_EQ(w->MeasurementUnit(), unitInch);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units")), QStringLiteral("inches"));
    EXPECT_TRUE(w->lblInches->font().bold());
    EXPECT_FALSE(w->lblMillimeters->font().bold());
    for (TAdvSplitToolbarButton* b : w->SplitButtons())
        EXPECT_EQ(b->UnitString(), QStringLiteral("in"));
    w->tglUnits->setChecked(true);
    EXPECT_EQ(w->MeasurementUnit(), unitMM);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units")), QStringLiteral("millimeters"));

    // Material: the code is kept for the next block.
    choose(w->cmbMaterial, 0);
    EXPECT_EQ(w->LabelDesigner().Material(), matNonAdhesive);
    EXPECT_EQ(w->BlockDesigner().Material(), matNonAdhesive);
    EXPECT_EQ(w->ViewController().SavedMaterialCode(), QStringLiteral("K4"));

    // Another roll: its strip layouts fill the list.
    TQzPaperSize* narrow = ThermalRollPapers().FindByHeightMu(50000);
    ASSERT_NE(narrow, nullptr);
    // List entries carry the paper's address as void* in a QVariant, so the search value must be
    // wrapped the same way to match.
    choose(w->cmbRollWidth, w->cmbRollWidth->findData(QVariant::fromValue<void*>(narrow)));
    EXPECT_EQ(w->LabelDesigner().RollHeightMu(), 50000);
    ASSERT_EQ(w->cmbStripHeight->count(), narrow->Layouts().Count());
    for (int i = 0; i < w->cmbStripHeight->count(); ++i)
        EXPECT_EQ(static_cast<TQzPaperLayout*>(w->cmbStripHeight->itemData(i).value<void*>())->PaperSize(), narrow);
    // A strip height of that roll.
    TQzPaperLayout* nine = narrow->FindLayoutByHeightMu(9000);
    ASSERT_NE(nine, nullptr);
    const int before = w->TemplateUpdateCount();
    choose(w->cmbStripHeight, w->cmbStripHeight->findData(QVariant::fromValue<void*>(nine)));
    // One choice has to reach both designers, strips and block, and rebuild the template.
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 9000);
    EXPECT_EQ(w->BlockDesigner().StripHeightMu(), 9000);
    EXPECT_GT(w->TemplateUpdateCount(), before);
    // The split buttons follow the strip: one line per label or more.
    ASSERT_FALSE(w->SplitButtons().empty());
    EXPECT_EQ(w->SplitButtons().front()->HeightMu(), 9000);
}

} // namespace

namespace {

TEST_F(TerminalBlockWindow, TheFirstShowingMakesTheFirstPoleCurrentAfterItsWait)
{
    // Does not use open(), because the handler and the cleared pole index must be in place before
    // the window is shown.
    w = std::make_unique<TfrmTerminalBlock>(nullptr, nullptr, nullptr);
    QList<int> fieldChanges;
    w->OnFieldChanged = [&](TfrmBaseBuildSettings*, int split, int, int) { fieldChanges << split; };
    ASSERT_TRUE(w->Execute(true));
    w->SetCurrentSplitIndex(-1);
    QElapsedTimer clock;
    clock.start();
    w->show();
    QApplication::processEvents();
    // One round of events is not enough: the selection comes on a timer, and at least 90 ms are
    // expected to pass before it.
    EXPECT_EQ(w->CurrentSplitIndex(), -1);
    ASSERT_TRUE(WaitFor([&] { return w->CurrentSplitIndex() == 0; }));
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_NE(w->CurrentBaseField(), nullptr);
    EXPECT_FALSE(fieldChanges.isEmpty());
    // Later showings only lay the block out again.
    w->hide();
    w->SetCurrentSplitIndex(-1);
    w->show();
    // Well past the 90 ms checked above, so a second selection would have shown up by now.
    QTest::qWait(200);
    EXPECT_EQ(w->CurrentSplitIndex(), -1);
}

TEST_F(TerminalBlockWindow, AStripHeightThatWouldLoseLinesIsRefusedAndTheListStays)
{
    open();
    TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(100000);
    ASSERT_NE(roll, nullptr);
    // Three lines a label on 12 mm strips, the third line holding data.
    w->InitSplitButtons(QStringLiteral("11,12,13"), QString());
    QTest::mouseClick(w->SplitButtons().at(2), Qt::LeftButton);
    ASSERT_EQ(w->GetSplitDown(), 3);
    // Row 3 is the third line of the label, the one a lower strip would have no room for.
    giveValues(1, 1, 3, {QStringLiteral("third")});
    TQzPaperLayout* four = roll->FindLayoutByHeightMu(4000);
    ASSERT_NE(four, nullptr);
    prompts.clear();
    // Answers No to the question the window asks before it drops lines.
    answers = {plat::mrNo};
    choose(w->cmbStripHeight, w->cmbStripHeight->findData(QVariant::fromValue<void*>(four)));
    EXPECT_FALSE(prompts.isEmpty());
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 12000);
    // Checks that the list went back too, since choose() had already moved it to the 4 mm entry.
    auto* shown = static_cast<TQzPaperLayout*>(w->cmbStripHeight->currentData().value<void*>());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->stripHeightMu(), 12000);
    EXPECT_EQ(w->GetSplitDown(), 3);
}

} // namespace
