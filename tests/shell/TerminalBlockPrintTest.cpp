// A terminal-block job printed through the main window into the capture
// spooler: the strips the designer's print preview shows are what the
// printer gets. The printer's page pictures are carved out of the DPL
// stream by an independent reader (dpl_pictures.py) and turned back, as
// the strips run along the roll with the page's height across the head;
// every pole label with a text has ink as wide as its whole text, and all
// ink lies inside a rectangle of the print preview, within a dot. The
// data-entry window's Print with the designer open gives the same pages.
#include "tests/shell/PanelShellTest.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/ThermalCaptureSupport.h"
#include "tests/shell/VirtualPrintClock.h"
#include "tests/support/TestSupport.h"

#include "designer/ui/DesignBoxWidget.h"
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/CntSetHelpers.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "platform/gdi/Font.h"
#include "panels/frmTerminalBlocks1.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/spooler/CaptureSpooler.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/ui/FormOptions.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "panels/PanelViewController.h"
#include "tests/support/ModalSupport.h"
#include "shell/MainJobCommands.h"
#include "shell/PrintStockHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace shelltest;

namespace {

// The capture spooler, the thermal printer and the main window's port must all be given this same
// name, or the pages would not arrive where the tests read them.
const QString kQueue = QStringLiteral("QvThermalBlock");

// Converts micrometres to dots at 300 dots per inch, with 25400 micrometres to the inch, rounded
// to the nearest dot. The 100000 high page gives 1181 dots and a 6200 wide pole 73.
int printDots(int32_t mu) { return int(std::lround(double(mu) * 300 / 25400)); }

// A dot counts as ink when it is darker than mid grey; a position outside the picture counts as
// blank, and its pixel is not read.
bool inked(const QImage& img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

// One item of the print preview in micrometres, with the text and font needed to check its print.
// The text is empty for items that are not label fields.
struct MuRect {
    int32_t x, y, w, h;
    QString text;
    plat::Font font;
    // Takes a position in dots. Both edges are converted from micrometres on their own, so
    // rounding errors do not add up, and both are inclusive: x 5000 and w 6200 give dots 59 to
    // 132, or 58 to 133 with a slack of 1.
    bool contains(int dx, int dy, int slack) const
    {
        return printDots(x) - slack <= dx && dx <= printDots(x + w) + slack && printDots(y) - slack <= dy &&
               dy <= printDots(y + h) + slack;
    }
};

// The captured stream's pages as dpl_pictures.py carves them, each turned
// back from across the print head to along the roll; empty with a failure
// when they are not that.
std::vector<QImage> printedPages(const QByteArray& stream)
{
    std::vector<QImage> pages = CarvedDplPages(stream);
    // The page height lies across the head, so after turning back each picture must be 1181 dots
    // high. One wrong page drops them all, and the callers stop on the empty result.
    for (const QImage& page : pages)
        if (page.height() != printDots(100000)) {
            ADD_FAILURE() << "a picture " << page.height() << " dots across the head";
            return {};
        }
    return pages;
}

// Prints a job file built here by hand, without the catalogue and New Job, into a spooler that
// keeps the bytes. The spooler, clock, hooks and panel job are shared by the whole process, so
// TearDown has to put them back.
class TerminalBlockPrint : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        // Stored designer settings, the roll papers and the panel job outlive a single test; they
        // are reset so that the block starts the same whatever ran before.
        DeleteRegKeyTree(0, QStringLiteral("TerminalBlock"));
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        spooler = std::make_shared<plat::CaptureSpooler>();
        spooler->addPrinter(kQueue);
        // The fixture keeps its own shared pointer as well, because the test reads the captured
        // documents from it.
        plat::setDefaultSpooler(spooler);
        ThermalPrinter::SetSpoolerPrinterName(kQueue);
        WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ThermalInitDelay"), QStringLiteral("0"));
        printClock.Install();
        // Clears the hooks first and then puts in a Log that does nothing, so that printing
        // records no stock use.
        PrintStockHooks() = {};
        PrintStockHooks().Log = [](int32_t, int32_t, const QString&, TMaterial&, int, int32_t) {};
        main->FPort = kQueue;
        // A job as the terminal-block stock makes it: one list, one text field.
        file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("terminal-block-print.qzj"));
        {
            // The inner block ends this job before the main window opens the file, so the test
            // works on what was saved. The brick refers to its label definition by name, so both
            // have to say "Build 1".
            TJobSet job(nullptr);
            job.MakeNewTemplate(100000, 100000);
            job.TemplateSet->SetQzPartNum(QStringLiteral("TB/G3-12/100TW"));
            job.TemplateSet->MakeCutTemplate(5000, 5000, 6200, 12000);
            job.TemplateSet->MakeUserTemplate(5000, 5000, 6200, 12000, 0, QStringLiteral("List1"));
            job.MakeLabelDefinition(6200, 12000, 0, QStringLiteral("Build 1"));
            job.MakeLabelBrick(5000, 5000, 6200, 12000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
            ASSERT_TRUE(job.SaveTofile(file));
        }
        OpenJob(file);
    }
    void TearDown() override
    {
        // The window is taken down first, while the clock and spooler it printed with are still in
        // place; only then are the process-wide settings put back.
        ShellTest::TearDown();
        printClock.Restore();
        plat::setDefaultSpooler(nullptr);
        ThermalPrinter::SetSpoolerPrinterName(QString());
        PrintStockHooks() = {};
        TPanelJob::InitJob();
    }

    std::shared_ptr<plat::CaptureSpooler> spooler;
    VirtualPrintClock printClock;
    QString file;
};

TEST_F(TerminalBlockPrint, EveryPoleLabelsInkLiesInsideItsPreviewRectangle)
{
    // Three poles a row, two rows: ten lines make two panels, the second not full.
    std::vector<MuRect> rects;
    {
        // The designer is used here without a data-entry window around it, so the one callback
        // that matters is supplied below.
        TfrmTerminalBlock w(nullptr, nullptr, nullptr);
        // The data-entry window's answer to new data: the fields fit their widest text again.
        w.AfterFieldsChanged = [](TfrmBaseBuildSettings*, const std::vector<TQzBaseField*>& fields) {
            for (TQzBaseField* f : fields)
                if (dynamic_cast<TQzTextField*>(f))
                    TLabelDefinitionSetHelper::RefitField(*CurrentJob()->Labelset->LabelDefinitionSet, *f);
        };
        w.resize(1024, 740);
        ASSERT_TRUE(w.Execute(true));
        w.show();
        QApplication::processEvents();
        // Three poles on two rows make six labels a panel, so ten lines fill the first panel and
        // put four on the second.
        w.sePolesPerRow->setValue(3);
        w.seRowsPerPanel->setValue(2);
        TCounter* c = TCounterSetHelper::GetCounterByBuildListRow(*CurrentJob()->CounterSet, 1, 1, 1);
        ASSERT_NE(c, nullptr);
        // Takes the first wheel each time, since the count drops as wheels go; an index that moved
        // on would skip some.
        while (c->WheelCount() > 0)
            c->DestroyWheel(c->getWheel(0)->UserName());
        QStringList values;
        for (int i = 1; i <= 10; ++i)
            values << QStringLiteral("P%1").arg(i);
        // One wheel carries all ten values, P1 to P10, in place of typed data. The output layer
        // must be filled from it before the label items are read.
        c->MakeNewWheel(QStringLiteral("W"))->Cogs = values;
        w.FillOutputLayer(c);
        w.CloseAccepted();
        TDesignBoxWidget& box = w.LabelBox();
        for (int i = 0; i < box.Items().Count(); ++i) {
            TDesignBoxBaseItem* item = box.Items().Items(i);
            const auto* f = dynamic_cast<TLabelFieldItem*>(item);
            // Poles without a text are left out, so ink on one of them that no other item covers
            // counts as stray. Items that are not label fields stay in as places where ink may
            // lie.
            if (f && f->GetText().isEmpty())
                continue;
            plat::Font font;
            // Only the name and weight are copied; the size is not needed, as the widths are later
            // compared as ratios at one size.
            if (f) {
                font.Name = f->Font().Name();
                font.Style = f->Font().Style().Contains(TFontStyle::fsBold) ? plat::fsBold : 0u;
            }
            // Everything is copied by value because the designer and its items are gone at the end
            // of this block, before the printing starts.
            rects.push_back({item->muPos().x, item->muPos().y, item->WidthMu(), item->HeightMu(),
                             f ? f->GetText() : QString(), font});
        }
        w.ShowTab(1);
        // The scale changes the screen picture alone: the rectangles were taken in micrometres
        // before it.
        box.SetScale(4);
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(QV_BIN_DIR "/panels-shots"));
        w.grab().save(QStringLiteral(QV_BIN_DIR "/panels-shots/terminal-block-print-canvas.png"));
    }
    int texts = 0;
    for (const MuRect& r : rects)
        texts += r.text.isEmpty() ? 0 : 1;
    ASSERT_EQ(texts, 10);

    // Print the whole job: the pre-print question, then the options window's OK.
    answers = {plat::mrOk};
    const QByteArray stream = PrintWholeJobToCapture(*main, *spooler);
    ASSERT_FALSE(stream.isEmpty()) << prompts.join('|').toStdString();

    const std::vector<QImage> pictures = printedPages(stream);
    ASSERT_FALSE(pictures.empty());
    int width = 0;
    for (const QImage& pic : pictures)
        width += pic.width();
    // The pages are laid side by side in print order, each starting at the summed width of those
    // before it, so that dots can be compared with preview positions, which run on along the whole
    // roll.
    QImage roll(width, pictures.front().height(), QImage::Format_RGB32);
    // A new QImage has undefined contents, and leftover dark pixels would count as ink.
    roll.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is saved and read.
        QPainter painter(&roll);
        int x = 0;
        for (const QImage& pic : pictures) {
            painter.drawImage(x, 0, pic);
            x += pic.width();
        }
    }
    roll.save(QStringLiteral(QV_BIN_DIR "/panels-shots/terminal-block-printed-roll.png"));

    // The starting limits lie outside the picture on the opposite sides, so the first dot found in
    // a rectangle sets both its left and right end.
    std::vector<int> ink(rects.size(), 0), inkLeft(rects.size(), roll.width()), inkRight(rects.size(), -1);
    int stray = 0, strayX = -1, strayY = -1;
    for (int y = 0; y < roll.height(); ++y)
        for (int x = 0; x < roll.width(); ++x) {
            if (!inked(roll, x, y))
                continue;
            bool placed = false;
            // The search goes on after a hit: where rectangles overlap, or touch within the slack
            // of one dot, the dot counts for each of them.
            for (size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains(x, y, 1)) {
                    ++ink[i];
                    inkLeft[i] = std::min(inkLeft[i], x);
                    inkRight[i] = std::max(inkRight[i], x);
                    placed = true;
                }
            // The count goes up only for dots in no rectangle, and the position is kept for the
            // first of them, which is the topmost, as the rows are scanned from the top.
            if (!placed && stray++ == 0) {
                strayX = x;
                strayY = y;
            }
        }
    EXPECT_EQ(stray, 0) << "first at dot " << strayX << "," << strayY;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].text.isEmpty()) {
            EXPECT_GT(ink[i], 0) << rects[i].text.toStdString();
        }
    }

    // Every label's whole text is printed: at one printed size the ink of
    // each label is as wide against "P1"'s as its text's glyphs are, so a
    // lost last character ("P10" printed "P1") shows as a third too narrow.
    auto inkWidth = [](const plat::Font& font, const QString& text) {
        plat::Font big = font;
        // Measured at a large size so that rounding to whole units hardly affects the ratio.
        big.SetSize(200);
        return QFontMetricsF(plat::ToQFont(big)).tightBoundingRect(text).width();
    };
    int reference = -1;
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].text == QStringLiteral("P1"))
            reference = int(i);
    // Every width below is divided by that of P1, so the test stops unless P1 was found and has
    // ink.
    ASSERT_GE(reference, 0);
    ASSERT_GT(ink[size_t(reference)], 0);
    // Both end dots are inked, hence the 1 added: dots 60 to 79 are 20 wide.
    const double printedP1 = inkRight[size_t(reference)] - inkLeft[size_t(reference)] + 1;
    const double glyphsP1 = inkWidth(rects[size_t(reference)].font, QStringLiteral("P1"));
    for (size_t i = 0; i < rects.size(); ++i) {
        // A label without ink was already reported above, and its starting limits would give a
        // meaningless width.
        if (rects[i].text.isEmpty() || ink[i] == 0)
            continue;
        const double printed = (inkRight[i] - inkLeft[i] + 1) / printedP1;
        const double glyphs = inkWidth(rects[i].font, rects[i].text) / glyphsP1;
        // If P10's glyphs are 1.5 times as wide as P1's but only "P1" came out, the printed ratio
        // is 1.0 and misses by 0.5, well over the 0.1 allowed for dot rounding.
        EXPECT_NEAR(printed, glyphs, 0.1) << rects[i].text.toStdString() << ": " << inkRight[i] - inkLeft[i] + 1
                                          << " dots wide against " << printedP1 << " for P1";
    }
}


// A New Job of terminal-block stock printed twice: with the data-entry
// window's Print while the designer is open, and from the main window once
// it is closed. The printer gets the same pages both times.
class TerminalBlockJobPrint : public PanelCatalogueTest {
protected:
    void SetUp() override
    {
        SetUpCatalogue(QStringLiteral("terminal-block-job-print"), QStringLiteral("Terminal block"),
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
        // Set after the catalogue, because the port is written into the main window, which must
        // exist by then.
        spooler = std::make_shared<plat::CaptureSpooler>();
        spooler->addPrinter(kQueue);
        plat::setDefaultSpooler(spooler);
        ThermalPrinter::SetSpoolerPrinterName(kQueue);
        WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ThermalInitDelay"), QStringLiteral("0"));
        printClock.Install();
        PrintStockHooks() = {};
        PrintStockHooks().Log = [](int32_t, int32_t, const QString&, TMaterial&, int, int32_t) {};
        main->FPort = kQueue;
    }
    void TearDown() override
    {
        PanelCatalogueTest::TearDown();
        printClock.Restore();
        plat::setDefaultSpooler(nullptr);
        ThermalPrinter::SetSpoolerPrinterName(QString());
        PrintStockHooks() = {};
    }
    // OK on the print options once they show.
    static void confirmPrintOptions()
    {
        // Allocated on the heap because this function returns before the options window shows. The
        // timer polls from inside that window's event loop and deletes itself when done, so it has
        // to be armed again for each print.
        auto* options = new QTimer;
        options->setInterval(5);
        QObject::connect(options, &QTimer::timeout, [options] {
            if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
                // Stopped before OK is pressed, so that no further tick can press it again;
                // deleteLater is used because the timer is still running its own slot.
                options->stop();
                options->deleteLater();
                o->edCopies->setText(QStringLiteral("1"));
                o->btnOKClick();
            }
        });
        options->start();
    }
    // Joins the captured documents in order and then empties the spooler, so each call returns
    // only what was printed since the last one.
    QByteArray printed()
    {
        QByteArray all;
        for (const auto& d : spooler->documents())
            all += d.bytes();
        spooler->clear();
        return all;
    }

    std::shared_ptr<plat::CaptureSpooler> spooler;
    VirtualPrintClock printClock;
};

TEST_F(TerminalBlockJobPrint, TheDesignersPrintAndTheMainWindowsGiveTheSamePages)
{
    ChooseTileWhenShown(QStringLiteral("Terminal block"));
    // Filled inside the modal handler and decoded after the window has closed, where an ASSERT
    // ends the test itself.
    QByteArray fromDesigner;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmTerminalBlock*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the terminal-block designer";
            w.reject();
            return;
        }
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        QTest::qWait(150);
        ed->sePolesPerRow->setValue(3);
        ed->seRowsPerPanel->setValue(2);
        QApplication::processEvents();
        ed->SelectPanelSplit(&ed->BlockDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
        QApplication::processEvents();
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << QStringLiteral("P%1").arg(i);
        ASSERT_TRUE(typeIntoCurrentLine(w, lines));
        ASSERT_TRUE(WaitFor([&] {
            TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
            return s && s->Count() == 10;
        }));
        answers = {plat::mrOk};
        // Has to come before the click, which does not return until the options window has been
        // answered.
        confirmPrintOptions();
        QTest::mouseClick(w.btnPrint, Qt::LeftButton);
        // Taken right after the designer's print, so that the main window's later print starts
        // with an empty spooler.
        fromDesigner = printed();
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    run("actFileNew");
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
    const std::vector<QImage> designer = printedPages(fromDesigner);
    ASSERT_FALSE(designer.empty()) << prompts.join('|').toStdString();

    answers = {plat::mrOk};
    // The first timer deleted itself after its one answer, so the second print needs its own.
    confirmPrintOptions();
    run("actFilePrint");
    const std::vector<QImage> mainWindow = printedPages(printed());
    // The loop indexes both lists by the designer's count, so the counts must agree first.
    ASSERT_EQ(mainWindow.size(), designer.size());
    designer.front().save(shotPath(QStringLiteral("terminal-block-designer-print-page1.png")));
    for (size_t i = 0; i < designer.size(); ++i) {
        // Equal sizes are required before the dots are compared, as the loops run over the
        // designer's page and read the same position in the other.
        ASSERT_EQ(mainWindow[i].size(), designer[i].size()) << "page " << i + 1;
        int differ = 0, inked = 0;
        for (int y = 0; y < designer[i].height(); ++y)
            for (int x = 0; x < designer[i].width(); ++x) {
                const bool a = qGray(designer[i].pixel(x, y)) < 128, b = qGray(mainWindow[i].pixel(x, y)) < 128;
                inked += a ? 1 : 0;
                differ += a != b ? 1 : 0;
            }
        // Two blank pages would also be equal, so each page must have ink; counting the designer's
        // side is enough, since the next check requires no differing dot.
        EXPECT_GT(inked, 0) << "page " << i + 1;
        EXPECT_EQ(differ, 0) << "page " << i + 1;
    }
}

} // namespace
