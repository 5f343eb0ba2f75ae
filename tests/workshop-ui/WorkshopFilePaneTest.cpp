// The designer's file pane: which command closes it, the RFID panels by job
// kind, switch and print run, the roll's tag read from the reader
// simulator, and the pane shown by the window's File button.
#include "foundation/ui/Ribbon.h"
#include "printing/Material.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"
#include "tests/printing/RFIDTestSupport.h"
#include "tests/workshop-ui/WorkshopHostFixture.h"
#include "workshop/frameRibbonBackstagePane.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Which RFID panels show: tag information, printing notice, no-tag notice.
std::tuple<bool, bool, bool> panels(const TframeRibbonBackstagePane& p)
{
    // isVisibleTo asks whether a panel would show once the pane itself does, so the answer depends
    // on the panel's own state and not on whether the pane is on screen.
    return {p.pnlRFIDInfo->isVisibleTo(&p), p.pnlPrinting->isVisibleTo(&p), p.pnlNoTag->isVisibleTo(&p)};
}

// Holds a stand-alone pane with no designer window around it. The pane's callbacks only record
// what was asked for, so a test reads the effect of a click from saves, closes and prints.
class FilePaneTest : public RFIDTest {
protected:
    void SetUp() override
    {
        RFIDTest::SetUp();
        sim->insertCard(TestCardId);
        writer = makeReader();
        RecreateRFIDUtils();
        pane.resize(900, 560);
        pane.onSave = [this](QObject*, int kind) { saves.push_back(kind); };
        pane.onBackStageClose = [this](QObject*) { ++closes; };
        pane.OnPrintJob = [this](QObject*) { ++prints; };
    }
    void TearDown() override
    {
        // Cleared before the clean-up below, so that it runs with no print run marked even when a
        // test ended early.
        PrintBusy = false;
        // The test's own reader is released first and the base fixture is taken down last, as it
        // was set up first.
        writer.reset();
        FreeRFIDUtils();
        RFIDTest::TearDown();
    }
    // A box of one 1000-label roll with `remaining` labels left.
    void writeRoll(int remaining)
    {
        TRFIDTagData r;
        r.SetOrderCode(QStringLiteral("QZ-ORD-1701"));
        r.SetBatchCode(QStringLiteral("B0042"));
        r.SetSoftware(QStringLiteral("QZ1701"));
        r.SetQuantity(1000);
        r.SetnVertical(2);
        r.SetnHorizontal(2);
        r.SetBuffer(0);
        r.SetWastage(2);
        // The second argument is the number of labels used, not left: writeRoll(20) passes 1000 -
        // 20 = 980.
        r.Box().PutRollInBox(1000, 1000 - remaining);
        r.CalcAbsQty(1);
        // A failed assertion leaves only this helper, so the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(r.DoWriteData(writer.get()));
    }
    TframeRibbonBackstagePane pane;
    std::unique_ptr<TRFIDDuAPIReader> writer;
    std::vector<int> saves;
    int closes = 0, prints = 0;
};

TEST_F(FilePaneTest, SaveClosesThePanePicturesLeaveItOpen)
{
    // Each row gives the save kind and the number of close and print calls that one click must
    // cause. Only the two picture exports, kinds 3 and 4, expect no close.
    struct Case {
        QAbstractButton* button;
        int kind; // -1: no save
        int closes, prints;
    } cases[] = {{pane.btnSave, 1, 1, 0},        {pane.btnSaveAs, 0, 1, 0}, {pane.btnExportDesign, 2, 1, 0},
                 {pane.btnJPEG, 3, 0, 0},        {pane.btnPNG, 4, 0, 0},    {pane.btnPrint, -1, 1, 1},
                 {pane.btnClose, -1, 1, 0},      {pane.btnBack, -1, 1, 0}};
    pane.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        saves.clear();
        // Reset for each button, so the counts below belong to a single click.
        closes = prints = 0;
        QTest::mouseClick(c.button, Qt::LeftButton);
        // Comparing whole vectors also catches a save reported twice, or one from a button that
        // should not save.
        EXPECT_EQ(saves, c.kind < 0 ? std::vector<int>{} : std::vector<int>{c.kind});
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(prints, c.prints);
    }
}

TEST_F(FilePaneTest, TheRollsTagShowsOnThermalJobsOnly)
{
    writeRoll(20);
    pane.isThermal = true;
    pane.show();
    // Panels are read only after updateControls, which is called again after each change of job
    // kind, print run, card or switch.
    pane.updateControls();
    EXPECT_EQ(panels(pane), std::make_tuple(true, false, false));
    EXPECT_EQ(pane.lblRemaining->text(), QStringLiteral("20.00 labels"));
    EXPECT_EQ(pane.lblQuantity->text(), QStringLiteral("1,000.00 labels"));
    EXPECT_EQ(pane.lblOrderCode->text(), QStringLiteral("QZ-ORD-1701"));
    EXPECT_EQ(pane.lblBatchCode->text(), QStringLiteral("B0042"));
    EXPECT_EQ(pane.lblRFIDHeader->text(), QStringLiteral("RFID Tag Information"));
    pane.grab().save(wstest::ShotPath(QStringLiteral("file-pane-thermal-tag")));
    // During a print run only the printing notice.
    PrintBusy = true;
    // The job is still thermal and the card still lies on the reader, so the print run must take
    // precedence over the tag.
    pane.updateControls();
    EXPECT_EQ(panels(pane), std::make_tuple(false, true, false));
    EXPECT_EQ(pane.lblPrintingTitle->text(), QStringLiteral("Printing in Progress"));
    PrintBusy = false;
    // A page-printer job shows none of the three.
    pane.isThermal = false;
    pane.updateControls();
    EXPECT_EQ(panels(pane), std::make_tuple(false, false, false));
    // No card on the reader: the no-tag notice on a thermal job.
    sim->removeCard();
    // Thermal again, because a page-printer job would hide the notice whatever the reader holds.
    pane.isThermal = true;
    pane.updateControls();
    EXPECT_EQ(panels(pane), std::make_tuple(false, false, true));
    // The switch off: nothing.
    setFeature(featRFID, false);
    // The no-tag notice was showing just before, so this proves that the switch hides it too.
    pane.updateControls();
    EXPECT_EQ(panels(pane), std::make_tuple(false, false, false));
}

using WorkshopFilePaneWindowTest = wstest::HostedDesignerTest;

TEST_F(WorkshopFilePaneWindowTest, FileButtonLaysThePaneOverTheClientArea)
{
    open(250);
    QToolButton* file = ed->Ribbon1->FileButton();
    QTest::mouseClick(file, Qt::LeftButton);
    TframeRibbonBackstagePane* pane = ed->Backstage();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->parentWidget(), ed->pnlClient);
    // A child's geometry is in its parent's coordinates, so equality with the parent's rect means
    // the pane starts at 0,0 and fills it.
    EXPECT_EQ(pane->geometry(), ed->pnlClient->rect());
    EXPECT_FALSE(pane->isThermal);
    EXPECT_EQ(panels(*pane), std::make_tuple(false, false, false));
    EXPECT_EQ(pane->Header(), ed->lblRibbonHeader->text());
    window->grab().save(wstest::ShotPath(QStringLiteral("file-pane-page-printer")));
    QTest::mouseClick(pane->btnClose, Qt::LeftButton);
    EXPECT_FALSE(pane->isVisible());
    // The File button toggles: this click reopens the pane closed by its own button, and the next
    // one closes it.
    QTest::mouseClick(file, Qt::LeftButton);
    EXPECT_TRUE(pane->isVisible());
    QTest::mouseClick(file, Qt::LeftButton);
    EXPECT_FALSE(pane->isVisible());
}

} // namespace
