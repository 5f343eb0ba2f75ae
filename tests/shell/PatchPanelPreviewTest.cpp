// The main window's page view after the patch-panel designer closes: the
// picture it shows is the job's page as drawn afresh, and what the strips
// print keeps every character of each port label.
#include "tests/shell/PanelShellTest.h"

#include "document/JobSet.h"

#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "panels/PanelViewController.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "shell/MainJobCommands.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

// Both tests share this fixture: SetUp registers one tile with one template behind it, and
// designPanel drives New Job through that tile until the designer has closed. Each test then looks
// at what is left, either the main window's picture or the saved job.
class PatchPanelPreviewTest : public PanelCatalogueTest {
protected:
    void SetUp() override
    {
        SetUpCatalogue(QStringLiteral("patch-panel-preview"), QStringLiteral("Patch panel"),
                       [](TTemplateSet& ts) {
                           // The height set on the next line, 50000, is the same figure
                           // designPanel later looks up among the roll papers.
                           ts.SetPaperMuWidth(100000);
                           ts.SetPaperMuHeight(50000);
                           ts.SetApplication(QStringLiteral("Patch Panels"));
                           ts.SetTemplateName(QStringLiteral("Patch panel 50mm"));
                           ts.SetQzPartNum(QStringLiteral("PP/K4-25/50X2TW"));
                           ts.MakeCutTemplate(5000, 5000, 20000, 9000);
                           ts.MakeUserTemplate(5000, 5000, 20000, 9000, 0, QStringLiteral("List1"));
                       },
                       {QStringLiteral("PatchPanel"), QStringLiteral("Designer")});
    }
    // Picks an entry as a user would. QComboBox sends activated only for user actions, so
    // setCurrentIndex alone would leave slots on that signal uncalled, hence the explicit emit. A
    // failed search gives -1 and stops here, before it could clear the selection; the assertion
    // leaves only this helper, so the caller runs on.
    static void choose(QComboBox* c, int i)
    {
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static void chooseText(QComboBox* c, const QString& text) { choose(c, c->findText(text)); }
    // The match is by pointer value, so the argument has to be the very object the combo stores,
    // not an equal copy.
    static void chooseData(QComboBox* c, void* data) { choose(c, c->findData(QVariant::fromValue(data))); }

    // A new panel job of 24 ports in two rows, its first row's labels typed
    // (in the font named, when one is), closed by the designer's own Close.
    void designPanel(const QStringList& lines, const QString& font = QString())
    {
        ChooseTileWhenShown(QStringLiteral("Patch panel"));
        bool hosted = false;
        // The handler is set up before actFileNew runs, because the dialog it drives opens from
        // that action. It writes hosted by reference, which stays false if the handler never runs.
        qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
            hosted = ed != nullptr;
            if (!ed) {
                ADD_FAILURE() << "not the patch-panel designer";
                w.reject();
                return;
            }
            w.setWindowState(Qt::WindowNoState);
            w.resize(1024, 740);
            // Stock can only be picked while the startup panel is up, and Continue comes after
            // both the roll and its strip layout are chosen.
            ASSERT_TRUE(WaitFor([&] { return ed->StartupPanelShown(); }));
            chooseData(ed->cmbRollHeight2, ThermalRollPapers().FindByHeightMu(50000));
            chooseData(ed->cmbStripHeight2,
                       ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(25000));
            QTest::mouseClick(ed->btnContinue, Qt::LeftButton);
            ed->ShowSettingsPage(1);
            chooseText(ed->cmbRowCount, QStringLiteral("2"));
            chooseText(ed->cmbGroupCount, QStringLiteral("2"));
            chooseText(ed->cmbPortsPerGroup, QStringLiteral("6"));
            // 2 rows of 2 groups of 6 ports make 24, so one row holds 12, the number of labels
            // rowLines supplies.
            ASSERT_EQ(ed->PanelDesigner().TotalUserPortsPerPanel(), 24);
            // Typing goes to whichever line is current, so the split is selected and its events
            // handled first.
            ed->SelectPanelSplit(&ed->PanelDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
            QApplication::processEvents();
            ASSERT_TRUE(typeIntoCurrentLine(w, lines));
            if (!font.isEmpty()) {
                if (ed->cmbFont->findText(font) < 0)
                    ed->cmbFont->addItem(font);
                choose(ed->cmbFont, ed->cmbFont->findText(font));
            }
            QTest::qWait(300);
            auto* close = ed->findChild<QToolButton*>(QStringLiteral("btnClose"));
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        });
        run("actFileNew");
        // A still open dialog would cover the main window that the tests go on to use.
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(hosted);
    }
};

QStringList rowLines()
{
    QStringList out;
    // Zero padding to two digits gives A-01 up to A-12, all four characters long and free of
    // spaces, so each can be read back as a single word.
    for (int i = 1; i <= 12; ++i)
        out << QStringLiteral("A-%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

TEST_F(PatchPanelPreviewTest, ThePageViewShowsThePageAfterTheDesignerCloses)
{
    designPanel(rowLines());
    // A fatal assertion inside designPanel returns from that helper only, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;
    // Whatever the closing asked for has run.
    QTest::qWait(800);
    // A deep copy keeps these pixels apart from the redraw below, which goes through the same
    // PageImage.
    const QImage shown = main->PageImage()->copy();
    ASSERT_FALSE(shown.isNull());
    main->PutImagePaperOnPanel();
    main->PageInformationUpdate();
    const QImage fresh = *main->PageImage();
    // The loops run over the fresh picture's bounds and read both images, so equal sizes must be
    // certain first.
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of " << fresh.width() * fresh.height() << " pixels";
    // The count above is a non-fatal check, so both pictures are written even when pixels differ.
    fresh.save(shotPath(QStringLiteral("main-after-close.png")));
    shown.save(shotPath(QStringLiteral("main-after-close-shown.png")));
}

// The job as saved, drawn by qv-job render at the printers' resolutions and
// read back by pdftotext: every port label whole. The labels fill their
// width: the screen's hinted glyphs of the fixed-pitch face are narrower
// than the printers' ones.
TEST_F(PatchPanelPreviewTest, EveryPortLabelPrintsWhole)
{
    designPanel(rowLines(), QStringLiteral("Courier New"));
    if (HasFatalFailure())
        return;
    const QString file = QDir(root).filePath(QStringLiteral("panel.qzj"));
    saveAs(file);
    for (int dpi : {96, 203, 300, 600}) {
        const QString pdf = QDir(root).filePath(QStringLiteral("panel-%1.pdf").arg(dpi));
        QProcess render;
        render.start(QStringLiteral(QV_BIN_DIR "/qv-job"),
                     {QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("all"),
                      QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("--out"), pdf});
        // This is false both on a timeout after 60 seconds and when the program could not start;
        // the exit code means something only once it has finished.
        ASSERT_TRUE(render.waitForFinished(60000));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        // Splitting on any whitespace also drops line ends and the form feeds between pages. A
        // label cut short or broken in two would show up as a different word.
        const QStringList words =
            QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                  Qt::SkipEmptyParts);
        // The whole list is compared, so order and count matter too: exactly 12 words, with no
        // text from the second row's untyped ports. A mismatch does not end the loop, so the
        // remaining resolutions are still tried.
        EXPECT_EQ(words, rowLines()) << dpi << " dpi";
    }
}

} // namespace
