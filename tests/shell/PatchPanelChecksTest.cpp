// The patch-panel designer's checks before its strips change: a panel-type
// or row-count change on high-density stock asks before it cuts label lines
// that hold data, and a refusal leaves the design as it was; and the
// start-up panel's "Please select...." prompt over the strip list.
#include "tests/shell/ShellTestSupport.h"

#include "designer/ui/DesignBoxWidget.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "foundation/regutils.h"
#include "panels/PanelViewController.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace shelltest;

namespace patchpanelchecks {

class PatchPanelChecks : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        DeleteRegKeyTree(0, QStringLiteral("Designer"));
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        static int n = 0;
        OpenJob(CopyOfSampleJob(QStringLiteral("patch-panel/checks %1.qzj").arg(++n)));
        CurrentJob()->SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        ASSERT_TRUE(w->Execute(true));
        w->show();
        ASSERT_TRUE(WaitFor([&] { return w->StartupPanelShown(); }));
    }
    void TearDown() override
    {
        w.reset();
        TPanelJob::InitJob();
        ShellTest::TearDown();
    }
    static void choose(QComboBox* c, int i)
    {
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    void chooseStrip(int32_t stripMu)
    {
        TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
        choose(w->cmbRollHeight2, w->cmbRollHeight2->findData(QVariant::fromValue<void*>(roll)));
        choose(w->cmbStripHeight2,
               w->cmbStripHeight2->findData(QVariant::fromValue<void*>(roll->FindLayoutByHeightMu(stripMu))));
        QTest::mouseClick(w->btnContinue, Qt::LeftButton);
        ASSERT_FALSE(w->StartupPanelShown());
    }
    // The design as a stored document would bring it: high-density fibre,
    // its strips laid out by the rows.
    void makeHighDensity()
    {
        w->LabelDesigner().SetLayoutType(PanelTypeSpecs[pnlFibreHiDen].LayoutType);
        w->PanelDesigner().SetPanelType(pnlFibreHiDen);
        w->LabelDesigner().SetAutoStripCount(true);
        w->PanelDesigner().SetStripHeightMu(w->LabelDesigner().StripHeightMu());
        ASSERT_EQ(w->LabelDesigner().StripHeightMu(), 25000);
    }
    // The lines per label of build 1 (list 0), with a text in the last.
    void dataInLines(int lines)
    {
        ASSERT_TRUE(w->ChangeSplitConfig(1, lines, false, 0, 0, true, true));
        w->SetSplitCountIndex(lines - 1);
        TSplitDataStream* s = w->DataStreams().GetSplitStream(0, 0, lines - 1);
        ASSERT_NE(s, nullptr);
        auto source = std::make_unique<TSourceList>();
        source->Add(QStringLiteral("last line"));
        s->AddList(-1, std::move(source));
        ASSERT_EQ(w->PanelDesigner().ActiveBuildConfig()->SplitCount(), lines);
    }

    std::unique_ptr<TfrmPatchPanel> w;
};

// Leaving high density puts the user's 9 mm strips back: with data in a
// line they cannot hold the user is asked; No keeps the high-density
// design, Yes changes the type and cuts the lines. (Yes is the dialog's
// OK button, No its Cancel.)
TEST_F(PatchPanelChecks, LeavingHighDensityAsksBeforeCuttingLines)
{
    chooseStrip(9000);
    makeHighDensity();
    const int lines = std::min(4, w->PanelDesigner().GetBuildMaxSplitCount());
    ASSERT_GE(lines, 3);
    dataInLines(lines);
    prompts.clear();
    answers = {plat::mrCancel};
    choose(w->cmbPanelType, 0);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Changing strip height from 25mm to 9mm"))) << prompts[0].toStdString();
    EXPECT_EQ(w->PanelDesigner().PanelType(), pnlFibreHiDen);
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 25000);
    EXPECT_TRUE(w->LabelDesigner().AutoStripCount());
    EXPECT_EQ(w->PanelDesigner().ActiveBuildConfig()->SplitCount(), lines);
    // The list offers no high-density type: it shows no choice.
    EXPECT_EQ(w->cmbPanelType->currentIndex(), -1);

    prompts.clear();
    answers = {plat::mrOk};
    choose(w->cmbPanelType, 0);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(w->PanelDesigner().PanelType(), pnlCopper);
    EXPECT_EQ(w->cmbPanelType->currentIndex(), 0);
    EXPECT_FALSE(w->LabelDesigner().AutoStripCount());
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 9000);
    EXPECT_EQ(w->LabelDesigner().RollHeightMu(), 50000);
    EXPECT_LT(w->PanelDesigner().ActiveBuildConfig()->SplitCount(), lines);
    EXPECT_LE(w->PanelDesigner().ActiveBuildConfig()->SplitCount(), w->PanelDesigner().GetBuildMaxSplitCount());
}

// More rows on high density make the strips lower (5 rows: 19 mm, which is
// no layout of the roll table): asked first, and kept on No.
TEST_F(PatchPanelChecks, MoreRowsOnHighDensityAskBeforeLowerStrips)
{
    chooseStrip(9000);
    makeHighDensity();
    const int lines = w->PanelDesigner().GetBuildMaxSplitCount();
    dataInLines(lines);
    prompts.clear();
    answers = {plat::mrCancel};
    choose(w->cmbRowCount, w->cmbRowCount->findText(QStringLiteral("5")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Changing strip height from 25mm to 19mm"))) << prompts[0].toStdString();
    EXPECT_EQ(w->PanelDesigner().UserRowsPerPanel(), 1);
    EXPECT_EQ(w->cmbRowCount->currentText(), QStringLiteral("1"));
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 25000);

    prompts.clear();
    answers = {plat::mrOk};
    choose(w->cmbRowCount, w->cmbRowCount->findText(QStringLiteral("5")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(w->PanelDesigner().UserRowsPerPanel(), 5);
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 19000);
    EXPECT_EQ(w->LabelDesigner().StripCount(), 5);
    EXPECT_EQ(w->PanelDesigner().StripHeightMu(), 19000);
    EXPECT_LT(w->PanelDesigner().ActiveBuildConfig()->SplitCount(), lines);

    // Copper stock is not asked about its rows.
    answers = {plat::mrOk};
    choose(w->cmbPanelType, 0);
    ASSERT_EQ(w->PanelDesigner().PanelType(), pnlCopper);
    prompts.clear();
    choose(w->cmbRowCount, w->cmbRowCount->findText(QStringLiteral("2")));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_EQ(w->PanelDesigner().UserRowsPerPanel(), 2);
    EXPECT_EQ(w->LabelDesigner().StripHeightMu(), 9000);
}

// "Please select...." stands in the strip list while it has no choice: it
// hides while the list is open or typed on, comes back when the list closes
// without a choice, and a click on it opens the list.
TEST_F(PatchPanelChecks, ThePleaseSelectPromptFollowsTheStripList)
{
    QLabel* prompt = w->lblPleaseSelect;
    QComboBox* strips = w->cmbStripHeight2;
    EXPECT_EQ(prompt->text(), QStringLiteral("Please select...."));
    EXPECT_EQ(prompt->parentWidget(), strips);
    TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
    choose(w->cmbRollHeight2, w->cmbRollHeight2->findData(QVariant::fromValue<void*>(roll)));
    ASSERT_EQ(strips->currentIndex(), -1);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(w->btnContinue->isEnabled());
    w->grab().save(QStringLiteral(QV_BIN_DIR "/panels-shots/startup-please-select.png"));

    QTest::mouseClick(prompt, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return strips->view()->isVisible(); }));
    EXPECT_FALSE(prompt->isVisible());
    strips->hidePopup();
    ASSERT_TRUE(WaitFor([&] { return !strips->view()->isVisible(); }));
    EXPECT_TRUE(prompt->isVisible());

    QTest::keyRelease(strips, Qt::Key_Down);
    EXPECT_FALSE(prompt->isVisible());
    strips->showPopup();
    strips->hidePopup();
    ASSERT_TRUE(WaitFor([&] { return prompt->isVisible(); }));

    // A strip chosen: no prompt after the list closes, and Continue.
    strips->showPopup();
    choose(strips, 0);
    strips->hidePopup();
    QApplication::processEvents();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(w->btnContinue->isEnabled());
}

} // namespace patchpanelchecks
