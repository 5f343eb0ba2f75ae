// The patch-panel designer end to end on the real main window: New Job on
// a catalogue template of patch-panel stock opens the data entry with the
// designer in it under its start-up panel; the stock is chosen, a panel
// designed and 60 lines typed; the job's template follows the strips; the
// job is saved, closed and opened again, and F6 shows the same design,
// builds and data, read from the companion file beside the job.
#include "tests/shell/PanelShellTest.h"

#include "printing/options/ThermalOptions.h"

#include "designer/ui/DesignBoxWidget.h"
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "editing/OpenFileDialog.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "panels/PanelViewController.h"
#include "panels/frmPatchPanel1.h"
#include "panels/frmShader.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "printing/options/ThermalOptions.h"
#include "shell/Browser.h"
#include "shell/EditDetails.h"
#include "shell/MainJobCommands.h"
#include "foundation/ui/ImageMenu.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace shelltest;

namespace {

// Both tests share one catalogue template and the static helpers here. A design is reduced to a
// list of strings, so that what was set up before saving can be compared in one step with what the
// reopened designer reports.
class PatchPanelEndToEndTest : public PanelCatalogueTest {
protected:
    void SetUp() override
    {
        SetUpCatalogue(QStringLiteral("patch-panel-end-to-end"), QStringLiteral("Patch panel"),
                       [](TTemplateSet& ts) {
                           // Sizes are in micrometres: 100000 by 50000 is 100 by 50 mm. The height
                           // has to agree with the 50000 roll that both tests pick on the start-up
                           // panel.
                           ts.SetPaperMuWidth(100000);
                           ts.SetPaperMuHeight(50000);
                           ts.SetApplication(QStringLiteral("Patch Panels"));
                           ts.SetTemplateName(QStringLiteral("Patch panel 50mm"));
                           ts.SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
                           // The stock's printer settings.
                           ts.SetDarkness(23);
                           // These values travel from the template into the new job. The second
                           // test looks for the darkness of 23 in the job and then expects the
                           // whole set of settings unchanged after saving, reopening and a visit
                           // to the designer.
                           ts.SetDelay(4000);
                           ts.SetCutPos(90);
                           // The cut template and the user template of a list get the same
                           // rectangle, 20 by 9 mm, so the list lies exactly on its die-cut label.
                           // The second pair starts at 30000, which leaves a gap of 5000 after the
                           // first one ends at 25000.
                           ts.MakeCutTemplate(5000, 5000, 20000, 9000);
                           // A port list and a title list, as the panel stock's templates have.
                           ts.MakeUserTemplate(5000, 5000, 20000, 9000, 0, QStringLiteral("List1"));
                           ts.MakeCutTemplate(30000, 5000, 20000, 9000);
                           ts.MakeUserTemplate(30000, 5000, 20000, 9000, 0, QStringLiteral("List2"));
                       },
                       {QStringLiteral("PatchPanel"), QStringLiteral("Designer")});
    }
    // Qt emits activated when a user picks an entry but not from setCurrentIndex, so the signal is
    // emitted by hand to reach handlers that listen for a user's choice.
    static void choose(QComboBox* c, int i)
    {
        // findText and findData give -1 for an entry that is not offered. The failed assertion
        // leaves this helper but not its caller, which carries on with the old choice, so later
        // failures may follow from this one.
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static void chooseText(QComboBox* c, const QString& text) { choose(c, c->findText(text)); }
    // The combo boxes hold their objects as void pointers, and the variant must have the same type
    // to match. The comparison is by address, so the caller has to pass the very object from the
    // roll list, not an equal copy.
    static void chooseData(QComboBox* c, void* data) { choose(c, c->findData(QVariant::fromValue(data))); }

    // What a design is, in words the test compares.
    static QStringList designOf(TfrmPatchPanel& ed)
    {
        TBasePanelDesigner& d = ed.PanelDesigner();
        TPanelLabelDesigner& l = ed.LabelDesigner();
        // The positions matter: the first test compares against a literal list and takes the port
        // width from index 4. A value added in the middle shifts both.
        return {QString::number(d.UserRowsPerPanel()), QString::number(d.UserGroupsPerRow()),
                QString::number(d.UserPortsPerGroup()), QString::number(int(d.PortsAndTitles())),
                QString::number(d.PortWidthMu()), QString::number(l.RollHeightMu()),
                QString::number(l.StripHeightMu()), QString::number(ed.BuildCount())};
    }
};

QStringList portLines(int n)
{
    QStringList out;
    // The number is padded to two digits: 1 gives P01 and 60 gives P60. The same function supplies
    // the typed text and the expected data, so the two cannot drift apart.
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

TEST_F(PatchPanelEndToEndTest, NewJobDesignTypeSaveCloseOpenAndEditAgain)
{
    // The handlers for the tile browser and for the data entry are set up before the command runs,
    // because New Job works through modal windows and the test gets control back after they close.
    ChooseTileWhenShown(QStringLiteral("Patch panel"));
    QStringList design;
    // An assertion that fails inside the handler leaves just the handler. This flag and the design
    // list carry the outcome outside, where the test itself can stop.
    bool hosted = false;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
        hosted = ed != nullptr;
        if (!ed) {
            ADD_FAILURE() << "not the patch-panel designer";
            // The dialog is closed even on failure, since an open modal window would keep the New
            // Job command from returning.
            w.reject();
            return;
        }
        // The window state is cleared first, because a maximized window would not keep the size
        // given next.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        ASSERT_TRUE(WaitFor([&] { return ed->StartupPanelShown() && ed->Shader(); }));
        TfrmShader* shade = ed->Shader();
        // The shade is a child of the dialog, and the points below are mapped to the dialog but
        // used as the shade's own coordinates. That holds while the shade starts at the dialog's
        // top left corner.
        EXPECT_EQ(shade->parentWidget(), &w);
        EXPECT_TRUE(shade->isVisible());
        // The start-up panel shows through; a click on the shade reaches nothing.
        const QPoint startupCentre = ed->pnlStartup->mapTo(&w, ed->pnlStartup->rect().center());
        // A widget neither paints nor takes the mouse outside its mask, so a point missing from
        // the mask belongs to whatever lies beneath, here the start-up panel.
        EXPECT_FALSE(shade->mask().contains(startupCentre));
        const int page = ed->pagesRibbon->currentIndex();
        // The click goes to the shade at the spot where a page button lies under it. An unchanged
        // page shows that it was not passed on, and the counter shows that the shade did receive
        // it. The count has a lower bound because one click is a press and a release.
        QTest::mouseClick(shade, Qt::LeftButton, {}, ed->pageButtons[3]->mapTo(&w, QPoint(5, 5)));
        EXPECT_EQ(ed->pagesRibbon->currentIndex(), page);
        EXPECT_GE(shade->MouseEventsSwallowed(), 1);
        w.grab().save(shotPath(QStringLiteral("startup-over-shade.png")));

        // The roll comes before the strip height, because a strip layout belongs to its roll and
        // is looked up on it.
        chooseData(ed->cmbRollHeight2, ThermalRollPapers().FindByHeightMu(50000));
        chooseData(ed->cmbStripHeight2, ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(9000));
        EXPECT_TRUE(ed->btnContinue->isEnabled());
        // Continue takes away both the start-up panel and the shade, so the shade pointer fetched
        // above must not be used from here on.
        QTest::mouseClick(ed->btnContinue, Qt::LeftButton);
        EXPECT_FALSE(ed->StartupPanelShown());
        EXPECT_EQ(ed->Shader(), nullptr);

        // A 2 x 2 x 12 copper panel with titles.
        ed->ShowSettingsPage(1);
        chooseText(ed->cmbRowCount, QStringLiteral("2"));
        chooseText(ed->cmbPortsPerGroup, QStringLiteral("12"));
        chooseText(ed->cmbGroupCount, QStringLiteral("2"));
        ed->ShowSettingsPage(2);
        // The enum value serves as the index, which works as long as the combo box lists its
        // entries in the order of the enum. The next line checks that the right one was set.
        choose(ed->cmbPortTitle, int(ptPortsAndTitles));
        EXPECT_EQ(ed->PanelDesigner().PortsAndTitles(), ptPortsAndTitles);
        // 2 rows of 2 groups of 12 ports are 48. The 60 lines typed below therefore fill one panel
        // and 12 ports of another, which is why two panels are awaited.
        EXPECT_EQ(ed->PanelDesigner().TotalUserPortsPerPanel(), 48);

        // 60 lines into the port list's line.
        ed->SelectPanelSplit(&ed->PanelDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
        QApplication::processEvents();
        ASSERT_TRUE(typeIntoCurrentLine(w, portLines(60)));
        // Typed text does not reach the split stream at once, so the count is polled. The stream
        // is fetched anew on each try and may still be null.
        ASSERT_TRUE(WaitFor([&] {
            TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
            return s && s->Count() == 60;
        }));
        ASSERT_TRUE(WaitFor([&] { return ed->PanelDesigner().PanelCount() == 2; }));

        // The template: "Build 1 List1" as high as a strip.
        ed->UpdateTemplate();
        // Build and list count from 0 here, while the names shown to the user count from 1: build
        // 0, list 0 is "Build 1 List1".
        const TLabelDefinition* def = TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(
            *CurrentJob()->Labelset->LabelDefinitionSet, 0, 0);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->UserName(), QStringLiteral("Build 1 List1"));
        const TDesignerBuildConfig* ports = ed->PanelDesigner().GetBuildConfig(0, 0);
        ASSERT_NE(ports, nullptr);
        // Ports and titles share the strip: the port label takes its part of it.
        EXPECT_EQ(def->muHeight, ports->ActualSplitHeightMu() * ports->SplitCount());
        EXPECT_LT(def->muHeight, ed->LabelDesigner().StripHeightMu());
        EXPECT_EQ(def->muWidth, ports->PortWidthMu());

        for (int p = 0; p < 5; ++p) {
            // The names are indexed by the page number, so their order must follow the pages of
            // the ribbon.
            static const char* names[] = {"page-favourites.png", "page-panel-design.png", "page-label-design.png",
                                          "page-data-entry.png", "page-settings.png"};
            ed->ShowSettingsPage(p);
            QApplication::processEvents();
            w.grab().save(shotPath(QString::fromLatin1(names[p])));
        }
        ed->ShowSettingsPage(2);
        ed->ShowDesignPage(1);
        QApplication::processEvents();
        w.grab().save(shotPath(QStringLiteral("print-preview.png")));
        ed->ShowDesignPage(0);
        // The design is copied to strings while the dialog is open, after the visits to the other
        // pages, so any change those made would be part of it.
        design = designOf(*ed);
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(hosted);
    ASSERT_FALSE(design.isEmpty());
    // The port width is compared with itself, so it is left open here; the other values are fixed.
    // The first "1" is ports with titles, the last one the single build.
    EXPECT_EQ(design, (QStringList{"2", "2", "12", "1", design[4], "50000", "9000", "1"}));

    // Save As (the job has no name yet), close, open, F6.
    const QString file = QDir(root).filePath(QStringLiteral("rack.qzj"));
    saveAs(file);
    ASSERT_EQ(main->JobFullFileName(), file);
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("rack.qzpp"))));
    // Prompts from earlier steps are dropped, so that the check after closing sees just what
    // closing asked. A job that was just saved must close without a question.
    prompts.clear();
    run("actFileClose");
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    // With no template left in memory, the design and data found after reopening must come from
    // the files.
    ASSERT_FALSE(CurrentJob()->TemplateExists());
    OpenJob(file);

    QStringList reopened;
    QStringList data;
    // It starts as false, so the test also fails when the handler below does not get that far.
    bool savedUnchanged = false;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the patch-panel designer";
            w.reject();
            return;
        }
        // That something does not appear cannot be polled for, so the event loop runs for a fixed
        // time in which a start-up panel could show.
        QTest::qWait(200);
        EXPECT_FALSE(ed->StartupPanelShown());
        reopened = designOf(*ed);
        // A missing stream leaves the data empty, which then fails the comparison with the 60
        // lines instead of crashing here.
        if (TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0))
            for (int i = 0; i < s->Count(); ++i)
                data << s->GetString(i);
        // Save…, then close: the template rebuilt at closing is the one saved.
        ed->actFileSaveAs->trigger();
        savedUnchanged = !CurrentJob()->GetAltered();
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    pressF6();
    EXPECT_EQ(reopened, design);
    EXPECT_EQ(data, portLines(60));
    EXPECT_TRUE(savedUnchanged);
    // The flag was read inside the designer right after saving; this check comes after Finish,
    // when the template has been rebuilt once more. The rebuild must not mark the job as altered.
    EXPECT_FALSE(CurrentJob()->GetAltered());
    prompts.clear();
    run("actFileClose");
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

// The job's thermal settings in words the test compares.
QStringList thermalOf(const TJobSet& job)
{
    // Without a template set or its thermal options the list is empty, and the test asserts that
    // it is not before reading the first entry.
    const TThermalOptions* o = job.TemplateSet ? job.TemplateSet->ThermOpts() : nullptr;
    if (!o)
        return {};
    return {QString::number(o->Darkness()), QString::number(o->Delay()),     QString::number(o->CutPos()),
            QString::number(o->CutFreq()),  QString::number(o->Cutter()),    QString::number(o->DoublePrint()),
            QString::number(o->RollBack()), QString::number(o->OffsetX()),   QString::number(o->OffsetY()),
            QString::number(o->Rotated()),  QString::number(o->Feed()),      QString::number(int(o->Sensor()))};
}

TEST_F(PatchPanelEndToEndTest, SavedOnCloseTheDesignDataAndPrinterSettingsComeBack)
{
    // A new job designed, closed with Yes to "save?", opened again: the
    // companion is written, and the design, data and darkness come back.
    ChooseTileWhenShown(QStringLiteral("Patch panel"));
    QStringList design;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the patch-panel designer";
            w.reject();
            return;
        }
        ASSERT_TRUE(WaitFor([&] { return ed->StartupPanelShown(); }));
        chooseData(ed->cmbRollHeight2, ThermalRollPapers().FindByHeightMu(50000));
        chooseData(ed->cmbStripHeight2, ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(9000));
        QTest::mouseClick(ed->btnContinue, Qt::LeftButton);
        ed->ShowSettingsPage(1);
        chooseText(ed->cmbPortsPerGroup, QStringLiteral("24"));
        chooseText(ed->cmbGroupCount, QStringLiteral("2"));
        ed->ShowSettingsPage(2);
        // Entry 1 makes the design start one strip later. The offset is not part of designOf, so
        // it is appended as the last string on both sides of the comparison.
        choose(ed->cmbStartAtStrip, 1);
        ed->SelectPanelSplit(&ed->PanelDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
        QApplication::processEvents();
        ASSERT_TRUE(typeIntoCurrentLine(w, portLines(48)));
        ASSERT_TRUE(WaitFor([&] {
            TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
            return s && s->Count() == 48;
        }));
        design = designOf(*ed) << QString::number(ed->LabelDesigner().OffsetStripCount());
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    ASSERT_FALSE(design.isEmpty());
    EXPECT_EQ(design.last(), QStringLiteral("1"));
    const QStringList thermal = thermalOf(*CurrentJob());
    ASSERT_FALSE(thermal.isEmpty());
    EXPECT_EQ(thermal[0], QStringLiteral("23"));

    const QString file = QDir(root).filePath(QStringLiteral("asked.qzj"));
    // Leftovers of an earlier run are removed, so the existence checks below can pass only if this
    // close wrote the files.
    QFile::remove(file);
    QFile::remove(QDir(root).filePath(QStringLiteral("asked.qzpp")));
    answers = {plat::mrYes};
    QTimer timer;
    // Closing the job opens modal dialogs one after another. The timer fires inside their event
    // loops and deals with whichever is active.
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            d->selectFile(file);
            // The accept slot of QFileDialog is protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        } else if (auto* notes = dynamic_cast<TFormEditDetails*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(notes->btnSkip, Qt::LeftButton);
        }
    });
    timer.start();
    run("actFileClose");
    // Stopped before the job is opened again, so that it does not answer dialogs of the later
    // steps.
    timer.stop();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("asked.qzpp"))));
    OpenJob(file);
    EXPECT_EQ(thermalOf(*CurrentJob()), thermal) << "as saved";

    QStringList reopened, data;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the patch-panel designer";
            w.reject();
            return;
        }
        QTest::qWait(200);
        EXPECT_FALSE(ed->StartupPanelShown());
        reopened = designOf(*ed) << QString::number(ed->LabelDesigner().OffsetStripCount());
        if (TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0))
            for (int i = 0; i < s->Count(); ++i)
                data << s->GetString(i);
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    pressF6();
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(reopened, design);
    EXPECT_EQ(data, portLines(48));
    // Finishing the designer without a change must leave both the printer settings and the altered
    // flag alone.
    EXPECT_EQ(thermalOf(*CurrentJob()), thermal) << "after the designer";
    EXPECT_FALSE(CurrentJob()->GetAltered());
}

} // namespace
