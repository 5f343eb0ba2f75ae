// The terminal-block designer end to end on the real main window: New Job
// on a catalogue template of terminal-block stock opens the data entry with
// the designer in it, on the stock of the order code; a two-row block is
// designed and its lines typed; the job is saved, closed and opened again,
// and F6 shows the same block and data. Saving again keeps the template of
// the first save (the block read back lays the same strips out).
#include "tests/shell/PanelShellTest.h"

#include "designer/ui/DesignBoxWidget.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"
#include "foundation/ui/Ribbon.h"
#include "panels/PanelViewController.h"
#include "panels/frmTerminalBlocks1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "shell/Browser.h"
#include "shell/EditDetails.h"
#include "shell/MainJobCommands.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Each test drives the modal data entry from a handler registered in advance. The handler copies
// what it sees into local variables of the test, and these are checked once the window has closed.
class TerminalBlockEndToEndTest : public PanelCatalogueTest {
protected:
    void SetUp() override
    {
        // The lambda fills the one template of the catalogue. Lengths are in micrometres, so the
        // paper is 100 mm by 100 mm and the cut label is 6.2 mm wide and 12 mm high; the first
        // test expects these numbers back from the designer when it opens.
        SetUpCatalogue(QStringLiteral("terminal-block-end-to-end"), QStringLiteral("Terminal block"),
                       [](TTemplateSet& ts) {
                           ts.SetPaperMuWidth(100000);
                           ts.SetPaperMuHeight(100000);
                           ts.SetApplication(QStringLiteral("Terminal Blocks"));
                           ts.SetTemplateName(QStringLiteral("Terminal block 100mm"));
                           ts.SetQzPartNum(QStringLiteral("TB/G3-12/100TW"));
                           ts.MakeCutTemplate(5000, 5000, 6200, 12000);
                           ts.MakeUserTemplate(5000, 5000, 6200, 12000, 0, QStringLiteral("List1"));
                       },
                       {QStringLiteral("TerminalBlock")});
        // Stored paper the order code must win over.
        WriteRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("PaperSizeMu"), QStringLiteral("50000"));
        // Each stored value differs from the stock's, so a wrong source shows up: 9000 here
        // against the 12000 expected as strip height, and 50000 above against the 100000 expected
        // as roll height.
        WriteRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("StripHeightMu"), QStringLiteral("9000"));
        WriteRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("MaterialCode"), QStringLiteral("K4"));
    }
    // The block in words the test compares.
    static QStringList blockOf(TfrmTerminalBlock& ed)
    {
        // The order matters to the callers: entry 0 is the poles per row, 1 the rows per panel, 2
        // and 3 the pole width and spacing, 4 and 5 the roll and strip height, 6 the material.
        // Both tests check for seven entries before they index the list.
        TTerminalBlockDesigner& d = ed.BlockDesigner();
        TPanelLabelDesigner& l = ed.LabelDesigner();
        return {QString::number(d.UserPortsPerRow()), QString::number(d.UserRowsPerPanel()),
                QString::number(d.PortWidthMu()),     QString::number(d.HorzPortSpacingMu()),
                QString::number(l.RollHeightMu()),    QString::number(l.StripHeightMu()),
                QString::number(int(l.Material()))};
    }
    // qv-job's dump of the saved job: its template, definitions and fields.
    QString templateDump(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral(QV_BIN_DIR "/qv-job"), {QStringLiteral("dump"), file, QStringLiteral("--flags"),
                                                       QStringLiteral("5")});
        // A dump that takes longer than two minutes or ends with an exit code other than 0 is
        // reported with the tool's error output. The empty string returned then is what the caller
        // asserts against.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            ADD_FAILURE() << p.readAllStandardError().toStdString();
            return {};
        }
        // The tool prints the path of the dump file, not the dump itself; trimming takes off the
        // line end, which would otherwise become part of the file name.
        QFile dumped(QString::fromUtf8(p.readAllStandardOutput().trimmed()));
        if (!dumped.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no dump file";
            return {};
        }
        // Nodes are named by their addresses, which differ from run to run.
        QString all = QString::fromUtf8(dumped.readAll());
        // Matches a whole word of exactly eight digits or capitals A to F, so "00A1B2C3" becomes
        // "#". Without this, two dumps of the same template would differ in their node names and
        // the last comparison of the first test would fail.
        static const QRegularExpression address(QStringLiteral("\\b[0-9A-F]{8}\\b"));
        all.replace(address, QStringLiteral("#"));
        return all;
    }
};

TEST_F(TerminalBlockEndToEndTest, NewJobBlockSaveCloseOpenAndSaveAgain)
{
    // Registered before New Job is run, because that command does not return until its modal
    // windows have closed.
    ChooseTileWhenShown(QStringLiteral("Terminal block"));
    QStringList opened, block;
    // X01 to X24: one line for each pole of the block designed below, 12 poles on each of 2 rows.
    // The number is padded to two digits.
    const QStringList lines = [] {
        QStringList out;
        for (int i = 1; i <= 24; ++i)
            out << QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }();
    // This only registers the handler; it runs inside the modal loop that New Job starts further
    // down. An ASSERT in it leaves just the handler, so the test body has to check again that the
    // lists were filled.
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmTerminalBlock*>(w.Editor());
        // With another editor in the window the handler must still close it, or the modal loop
        // would go on and the command would not return.
        if (!ed) {
            ADD_FAILURE() << "not the terminal-block designer";
            w.reject();
            return;
        }
        // A maximised window would not take the size set next; the normal state comes first so
        // that the pictures have a fixed size.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        QTest::qWait(150);
        // Read before anything is edited, so it holds what the stock alone gave the designer.
        opened = blockOf(*ed);
        // The spin boxes show in millimetres what the model holds in micrometres: 6200 has to read
        // 6.20 and 250 has to read 0.25. Appending them to the same list checks model and controls
        // in one comparison.
        opened << QString::number(ed->sePolesPerRow->value()) << QString::number(ed->seRowsPerPanel->value())
               << QString::number(ed->sePoleWidth->value(), 'f', 2) << QString::number(ed->seSpacing->value(), 'f', 2);

        ed->ribbon->SetActivePage(ed->pageBlockDesign);
        ed->seRowsPerPanel->setValue(2);
        ed->sePolesPerRow->setValue(12);
        QApplication::processEvents();
        // The split is selected before typing, as the lines go to whatever is current; the wait
        // below looks for them in split stream 0, 0, 0.
        ed->SelectPanelSplit(&ed->BlockDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
        QApplication::processEvents();
        ASSERT_TRUE(typeIntoCurrentLine(w, lines));
        // Typing reaches the data stream through events, so the count is polled. A stream that
        // does not exist yet counts as not ready, and is not dereferenced.
        ASSERT_TRUE(WaitFor([&] {
            TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
            return s && s->Count() == 24;
        }));
        QApplication::processEvents();
        // The pictures are for looking at; no check reads them.
        w.grab().save(shotPath(QStringLiteral("terminal-block-design.png")));
        ed->ribbon->SetActivePage(ed->pageLabelDesign);
        QApplication::processEvents();
        w.grab().save(shotPath(QStringLiteral("terminal-block-label-design.png")));
        // The other pages of the ribbon, for a look.
        for (plat::TRibbonPage* page : {ed->pageDataInput, ed->pageBuild, ed->pageFindView, ed->pageOptions}) {
            ed->ribbon->SetActivePage(page);
            QApplication::processEvents();
            w.grab().save(shotPath(QStringLiteral("terminal-block-%1.png").arg(page->objectName())));
        }
        ed->ribbon->SetActivePage(ed->pageLabelDesign);
        QApplication::processEvents();
        ed->ShowTab(1);
        QApplication::processEvents();
        w.grab().save(shotPath(QStringLiteral("terminal-block-print-preview.png")));
        ed->ShowTab(0);
        // Taken last, after every page of the ribbon and the preview have been shown, so it is the
        // block as the designer leaves it and the one the reopened job is compared with.
        block = blockOf(*ed);
        // The data entry's own bar is hidden: the designer's Close ends it.
        EXPECT_FALSE(w.btnFinish->isVisible());
        QTest::mouseClick(ed->btnClose, Qt::LeftButton);
    });
    // Runs the tile choice and the handler above within its modal loops; the lists are filled when
    // it returns.
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    ASSERT_FALSE(opened.isEmpty());
    // 4 poles, 1 row, 6.20 mm poles 0.25 mm apart, on the order code's stock.
    EXPECT_EQ(opened, (QStringList{"4", "1", "6200", "250", "100000", "12000", QString::number(int(matAdhesive)),
                                   "4", "1", "6.20", "0.25"}));
    // Stops here if the handler left early, since the next lines index the list.
    ASSERT_EQ(block.size(), 7);
    EXPECT_EQ(block[0], QStringLiteral("12"));
    EXPECT_EQ(block[1], QStringLiteral("2"));

    const QString file = QDir(root).filePath(QStringLiteral("block.qzj"));
    saveAs(file);
    ASSERT_EQ(main->JobFullFileName(), file);
    // The panel data is kept in a second file beside the job, with the same base name.
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("block.qzpp"))));
    const QString firstTemplate = templateDump(file);
    // An empty dump has to stop the test: two failed dumps would compare equal at the end.
    ASSERT_FALSE(firstTemplate.isEmpty());
    // Forgets the questions asked so far, so that the check below sees only those of Close Job. A
    // job just saved has to close without one.
    prompts.clear();
    run("actFileClose");
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    OpenJob(file);

    QStringList reopened, data;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmTerminalBlock*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the terminal-block designer";
            w.reject();
            return;
        }
        QTest::qWait(200);
        reopened = blockOf(*ed);
        // Without a stream the list stays empty, and the comparison with the typed lines fails
        // instead of the handler crashing.
        if (TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0))
            for (int i = 0; i < s->Count(); ++i)
                data << s->GetString(i);
        QTest::mouseClick(ed->btnClose, Qt::LeftButton);
    });
    pressF6();
    EXPECT_EQ(reopened, block);
    EXPECT_EQ(data, lines);
    // The designer changed nothing, so Save is not offered; saved all the
    // same, the job keeps the template of the first save.
    EXPECT_FALSE(CurrentJob()->GetAltered());
    // Marks the job as changed by hand, which makes Save write the file again from what was read
    // back.
    CurrentJob()->SetAltered(true);
    run("actFileSave");
    EXPECT_EQ(templateDump(file), firstTemplate);
}

TEST_F(TerminalBlockEndToEndTest, AOneRowBlockSavedOnCloseReopensAsItWasAndUnchanged)
{
    // A person's round trip: 12 poles on one row, typed, saved by answering
    // Yes on Close Job, opened again and its designer opened and closed.
    ChooseTileWhenShown(QStringLiteral("Terminal block"));
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("T%1").arg(i);
    QStringList block, reopened, data;
    QString navigator, reopenedNavigator;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmTerminalBlock*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the terminal-block designer";
            w.reject();
            return;
        }
        QTest::qWait(150);
        ed->ribbon->SetActivePage(ed->pageBlockDesign);
        // Only the poles are set; the rows stay at the 1 the designer opened with, which is
        // checked after the window has closed.
        ed->sePolesPerRow->setValue(12);
        QApplication::processEvents();
        ed->SelectPanelSplit(&ed->BlockDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
        QApplication::processEvents();
        ASSERT_TRUE(typeIntoCurrentLine(w, lines));
        ASSERT_TRUE(WaitFor([&] {
            TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
            return s && s->Count() == 12;
        }));
        QApplication::processEvents();
        block = blockOf(*ed);
        // Twelve lines fill the one row of 12 poles exactly, so there is one panel and the label
        // reads "Panel 1 of 1". The same text is expected after reopening.
        navigator = ed->lblNavigator->text();
        QTest::mouseClick(ed->btnClose, Qt::LeftButton);
    });
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    ASSERT_EQ(block.size(), 7);
    EXPECT_EQ(block[0], QStringLiteral("12"));
    EXPECT_EQ(block[1], QStringLiteral("1"));
    EXPECT_EQ(navigator, QStringLiteral("Panel 1 of 1"));

    const QString file = QDir(root).filePath(QStringLiteral("one row.qzj"));
    // A file left by an earlier run would satisfy the existence check below without any save.
    QFile::remove(file);
    answers = {plat::mrYes};
    // Close Job blocks in one modal window after another, so a timer that fires inside their event
    // loops answers each as it appears. It must be started before the command and stopped after
    // it.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The cast gives null when no modal window is up or another one is, and the tick then does
        // nothing here. The dialog's accept is protected, so it is called by name through the
        // meta-object.
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            d->selectFile(file);
            QMetaObject::invokeMethod(d, "accept");
        } else if (auto* notes = dynamic_cast<TFormEditDetails*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(notes->btnSkip, Qt::LeftButton);
        }
    });
    timer.start();
    run("actFileClose");
    timer.stop();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("one row.qzpp"))));
    OpenJob(file);
    // The baseline for the later check: if the job were already altered on opening, that check
    // would say nothing about the designer.
    ASSERT_FALSE(CurrentJob()->GetAltered());

    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmTerminalBlock*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the terminal-block designer";
            w.reject();
            return;
        }
        QTest::qWait(200);
        reopened = blockOf(*ed);
        reopenedNavigator = ed->lblNavigator->text();
        if (TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0))
            for (int i = 0; i < s->Count(); ++i)
                data << s->GetString(i);
        QTest::mouseClick(ed->btnClose, Qt::LeftButton);
    });
    pressF6();
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(reopened, block);
    EXPECT_EQ(reopenedNavigator, QStringLiteral("Panel 1 of 1"));
    EXPECT_EQ(data, lines);
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "opening and closing the designer changes nothing";
    // Prompts from the save are dropped first, so an empty list afterwards means that this second
    // close asked nothing.
    prompts.clear();
    run("actFileClose");
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

} // namespace
