// A patch-panel job made through New Job on the main window. Printed from
// its designer into a captured thermal queue, the printer's pictures (carved
// out of the DPL stream by an independent reader) put every label's ink
// inside the rectangle the print preview gives that label and the cut marks
// where the design puts them, and the saved job drawn by qv-job render is
// the printer's first page. On a 1024 x 768 screen every page of the
// designer fits.
#include "tests/shell/PatchPanelJobSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/PanelDesignerInterfaces.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "foundation/regutils.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/spooler/CaptureSpooler.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/ui/FormOptions.h"
#include "shell/Browser.h"
#include "shell/EditDetails.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "shell/PrintStockHooks.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace shelltest;

namespace patchpaneljob {

// The capture spooler, the thermal printer and the main window's port are all given this name.
// They must agree, or the print would not land among the captured documents.
const QString kQueue = QStringLiteral("QvPanelThermal");

QString shot(const QString& name)
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/panels-shots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The exit code stays -1 when the program did not start, ran out of time or crashed, so a
// comparison with 0 covers every way to fail.
struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Closing the input gives the program an end of file, so it cannot sit waiting for something
    // to read.
    p.closeWriteChannel();
    ToolRun r;
    // False means either that the program did not start or that two minutes passed. The output is
    // left empty in that case.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Micrometres to the printer's 300 dpi dots.
int dots(int32_t mu) { return int(std::lround(double(mu) * 300 / 25400)); }

// A position outside the image counts as blank. The search among neighbouring dots further down
// relies on this at the edges. Dark means a grey value below 128.
bool inked(const QImage& img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

// One rectangle of the print preview, in micrometres of its page.
struct Box {
    // Strip labels have names starting with "label"; the test uses that prefix to tell them from
    // cut marks.
    QString what;
    int32_t x, y, w, h;
    bool printsInk;
    // Both edges are converted to dots, not the width, so boxes that touch in micrometres also
    // touch in dots. The far edge is exclusive. With y 5000, h 9000 and a slack of 1 the edges are
    // 59 and 165, and rows 58 to 165 are accepted.
    bool contains(int px, int py, int slack) const
    {
        return dots(x) - slack <= px && px < dots(x + w) + slack && dots(y) - slack <= py && py < dots(y + h) + slack;
    }
};

// The lines typed into the port list.
QStringList portLines(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// Emits activated by hand because setCurrentIndex does not. An index of -1, an entry not found,
// fails here but lets the caller go on.
void choose(QComboBox* c, int i)
{
    ASSERT_GE(i, 0);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The fixture lets the real main window print into memory: a capture spooler takes the place of
// the system's, and a simulated clock that of the print code's time. What it replaces is
// process-wide, so TearDown has to put it back for the tests that follow.
class PatchPanelJob : public ShellTest {
protected:
    void SetUp() override
    {
        root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("patch-panel-print"));
        // The catalogue and its environment variables come before the base class sets up the
        // shell, so the data folders already point to the sandbox by then.
        ASSERT_TRUE(WritePatchPanelCatalogue(root));
        ShellTest::SetUp();
        // Stored settings, the roll list and the panel job are reset, so that nothing left by an
        // earlier test decides what the designer starts with.
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        DeleteRegKeyTree(0, QStringLiteral("Designer"));
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        // Reports no modifier keys, whatever is held down on the machine that runs the test.
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        InstallMainJobCommands(*main);
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        // The global is a plain pointer to the browser owned by the fixture, so it must be cleared
        // before that browser is destroyed.
        FormBrowser = browser.get();
        spooler = std::make_shared<plat::CaptureSpooler>();
        spooler->addPrinter(kQueue);
        plat::setDefaultSpooler(spooler);
        ThermalPrinter::SetSpoolerPrinterName(kQueue);
        main->FPort = kQueue;
        WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ThermalInitDelay"), QStringLiteral("0"));
        // The two services are kept so that TearDown can restore them. Their replacements capture
        // the fixture and must not outlive it.
        keptTick = PrintServices().TickCount;
        keptPump = PrintServices().ProcessMessages;
        PrintServices().TickCount = [this] { return clock; };
        // Time passes only when the print code processes messages, and by at least 1 ms, so a loop
        // that waits with 0 still comes to an end. Waiting 500 ms in steps of 50 takes ten calls
        // and hardly any real time.
        PrintServices().ProcessMessages = [this](int ms) {
            clock += std::max(ms, 1);
            QApplication::processEvents();
        };
        PrintStockHooks() = {};
        PrintCommandHooks() = {};
    }
    void TearDown() override
    {
        // The reverse of the set-up: first the global pointer, then the browser it points to, then
        // the base class, and after that the services, the spooler and the hooks.
        FormBrowser = nullptr;
        browser.reset();
        SetDataEntryKeyboardQuery(nullptr);
        TPanelJob::InitJob();
        ShellTest::TearDown();
        PrintServices().TickCount = keptTick;
        PrintServices().ProcessMessages = keptPump;
        plat::setDefaultSpooler(nullptr);
        ThermalPrinter::SetSpoolerPrinterName(QString());
        PrintStockHooks() = {};
        PrintCommandHooks() = {};
        ForgetPatchPanelCatalogue();
    }

    // The rectangles of the print preview: every strip label (ink where it
    // holds a text) and every cut mark shown.
    static std::vector<Box> previewBoxes(TfrmPatchPanel& ed)
    {
        std::vector<Box> boxes;
        TDesignBox& box = ed.LabelBox();
        for (TDesignBoxBaseItem* item : box.Items()) {
            if (!item->Visible())
                continue;
            const TRect r = item->BoundsRectMu();
            if (auto* label = dynamic_cast<TLabelItem*>(item)) {
                // A label's text sits in separate field items. They are matched by build, list and
                // label number, and a single field with text is enough for the label to be
                // expected to print.
                bool text = false;
                for (TDesignBoxBaseItem* other : box.Items())
                    if (auto* f = dynamic_cast<TLabelFieldItem*>(other))
                        text = text || (f->BuildNumber() == label->GetBuildNumber() &&
                                        f->ListIndex() == label->GetListIndex() &&
                                        f->LabelNumber() == label->GetLabelNumber() && !f->GetText().isEmpty());
                boxes.push_back({QStringLiteral("label %1").arg(label->GetLabelNumber()), r.Left, r.Top,
                                 r.Right - r.Left, r.Bottom - r.Top, text});
            } else if (auto* mark = dynamic_cast<TLabelBaseCutMark*>(item)) {
                // A mark of kind pckCustom or with a clear pen is shown in the preview but
                // expected to leave no ink. It is listed all the same, so that ink in its place is
                // noticed.
                boxes.push_back({mark->GetDescription(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                                 mark->GetCutMarkKind() != pckCustom && mark->GetActivePenStyle() != cpsClear});
            }
        }
        return boxes;
    }

    QByteArray thermalBytes() const
    {
        // The documents are joined in the order they were spooled, so a print split into several
        // jobs reads as one stream.
        QByteArray all;
        for (const auto& d : spooler->documents())
            all += d.bytes();
        return all;
    }

    // The captured stream's pictures as the independent reader carves them,
    // turned back and laid one after the other along the roll; a null image
    // and the reason when they are not that.
    QImage printedRoll(int rollDots, QString* error) const
    {
        // The counter gives each call a folder of its own, so the pictures of a second print do
        // not mix with those of the first.
        static int n = 0;
        const QString dir = root + QStringLiteral("/pictures-%1").arg(++n);
        QDir().mkpath(dir);
        const QString dpl = dir + QStringLiteral("/job.dpl");
        QFile f(dpl);
        // The comma in the return below first stores the reason and then yields the null image. An
        // empty capture ends here too, since writing it gives 0 bytes.
        if (!f.open(QIODevice::WriteOnly) || f.write(thermalBytes()) <= 0)
            return *error = QStringLiteral("nothing printed"), QImage();
        // Closing flushes the data to disk before another process reads it.
        f.close();
        // The script gets the stream and the folder for its pictures. It answers with a JSON array
        // whose entries name a picture file each.
        const ToolRun r = runTool(QStringLiteral("python3"),
                                  {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), dpl, dir});
        if (r.exitCode != 0)
            return *error = QString::fromUtf8(r.err), QImage();
        std::vector<QImage> pictures;
        int width = 0;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array()) {
            // The strips run along the roll: each picture is its page turned
            // a quarter to the left, across the print head.
            const QImage turned(v.toObject().value(QStringLiteral("file")).toString());
            // Before turning, a picture's width runs across the roll: 591 dots for 50 mm. A file
            // that could not be loaded has a width of 0 and is reported here as well.
            if (turned.width() != rollDots)
                return *error = QStringLiteral("a picture %1 dots across").arg(turned.width()), QImage();
            // The quarter turn swaps the sides, so the width added next is the picture's length
            // along the roll.
            pictures.push_back(turned.transformed(QTransform().rotate(90)));
            width += pictures.back().width();
        }
        // Output that is not a JSON array also ends up here, because parsing it gives an empty
        // array.
        if (pictures.empty())
            return *error = QStringLiteral("no pictures"), QImage();
        QImage roll(width, rollDots, QImage::Format_RGB32);
        roll.fill(Qt::white);
        QPainter painter(&roll);
        int x = 0;
        for (const QImage& p : pictures) {
            painter.drawImage(x, 0, p);
            x += p.width();
        }
        return roll;
    }

    // OK on the print options once they show.
    static void confirmPrintOptions()
    {
        // The timer is on the heap because it has to outlive this call: the options window opens
        // later, during the print.
        auto* options = new QTimer;
        options->setInterval(5);
        QObject::connect(options, &QTimer::timeout, [options] {
            if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
                // Stopped before the click, so that no further tick can press OK again while the
                // window closes.
                options->stop();
                options->deleteLater();
                o->btnOKClick();
            }
        });
        options->start();
    }

    QString root;
    std::unique_ptr<TFormBrowser> browser;
    std::shared_ptr<plat::CaptureSpooler> spooler;
    // Simulated milliseconds, moved on by the ProcessMessages replacement and read through
    // TickCount.
    int64_t clock = 0;
    std::function<int64_t()> keptTick;
    std::function<void(int)> keptPump;
};

TEST_F(PatchPanelJob, TheStripsPrintWhereThePrintPreviewShowsThem)
{
    ChoosePatchPanelTile();
    // Filled inside the dialog and used after it has closed, so the boxes hold copies and no
    // pointers to the preview's items.
    std::vector<Box> boxes;
    TSize pageMu{0, 0};
    int printedPages = 0;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the patch-panel designer";
            w.reject();
            return;
        }
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        ASSERT_TRUE(WaitFor([&] { return ed->StartupPanelShown(); }));
        TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
        ASSERT_NE(roll, nullptr);
        choose(ed->cmbRollHeight2, ed->cmbRollHeight2->findData(QVariant::fromValue<void*>(roll)));
        choose(ed->cmbStripHeight2,
               ed->cmbStripHeight2->findData(QVariant::fromValue<void*>(roll->FindLayoutByHeightMu(9000))));
        QTest::mouseClick(ed->btnContinue, Qt::LeftButton);
        ASSERT_FALSE(ed->StartupPanelShown());

        // Two rows of two groups of six copper ports; every cut mark.
        ed->ShowSettingsPage(1);
        choose(ed->cmbRowCount, ed->cmbRowCount->findText(QStringLiteral("2")));
        choose(ed->cmbPortsPerGroup, ed->cmbPortsPerGroup->findText(QStringLiteral("6")));
        choose(ed->cmbGroupCount, ed->cmbGroupCount->findText(QStringLiteral("2")));
        // Triggering a checkable action toggles it, so marks that are already on must be left
        // alone.
        for (QAction* a : {ed->actGroupMarks, ed->actPanelMarks, ed->actTrailingMarks})
            if (!a->isChecked())
                a->trigger();
        // 2 rows of 2 groups of 6 ports are 24. The 30 lines below need a second panel, of which 6
        // ports are filled.
        ASSERT_EQ(ed->PanelDesigner().TotalUserPortsPerPanel(), 24);

        // 30 lines: one full panel and half of the next.
        ed->SelectPanelSplit(&ed->PanelDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
        QApplication::processEvents();
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_NE(line, nullptr);
        auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
        w.activateWindow();
        memo->setFocus();
        const QStringList lines = portLines(30);
        for (int i = 0; i < lines.size(); ++i) {
            // Return goes between the lines only; one after the last would add an empty entry to
            // the 30.
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
        w.RunBufferTimer();
        ASSERT_TRUE(WaitFor([&] {
            TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
            return s && s->Count() == 30 && ed->PanelDesigner().PanelCount() == 2;
        }));
        // Design page 1 is the print preview. It is shown before its items are read, so the boxes
        // describe what the user sees just before printing.
        ed->ShowDesignPage(1);
        QApplication::processEvents();
        w.grab().save(shot(QStringLiteral("print-job-preview.png")));
        boxes = previewBoxes(*ed);
        pageMu = ed->LabelBox().GetPageSizeMu();

        // "Print Labels…": the main window's print, its question and options;
        // lines printed, as the program's settings have it by default.
        main->Action(QStringLiteral("actSetShowLines"))->setChecked(true);
        // Called directly because setChecked does not emit the triggered signal that a click on
        // the menu would.
        main->ViewToggled(QStringLiteral("actSetShowLines"));
        answers = {plat::mrOk};
        // Set up before the print is triggered, since printing stops at the modal options window
        // until someone confirms it.
        confirmPrintOptions();
        ed->actPrintLabels->trigger();
        printedPages = int(spooler->documents().size());
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
    // The prompts are added to the message, because a question with an unexpected answer is a
    // likely reason for an empty queue.
    ASSERT_GT(printedPages, 0) << prompts.join('|').toStdString();
    ASSERT_FALSE(boxes.empty());

    // The printer's pictures, one after the other along the roll.
    QString error;
    const QImage strip = printedRoll(dots(pageMu.cy), &error);
    ASSERT_FALSE(strip.isNull()) << error.toStdString();
    strip.save(shot(QStringLiteral("print-job-roll.png")));
    // The length may fall one dot short of the preview's page, which is what rounding to whole
    // dots can cost.
    EXPECT_GE(strip.width(), dots(pageMu.cx) - 1);

    // Every inked dot lies in a rectangle of the preview (one dot of slack;
    // a cut mark's before the label it overlaps); every label with a text
    // and every cut mark shown has ink, a mark's centred on its own column.
    std::vector<int> ink(boxes.size(), 0);
    // Sums the x positions of the inked dots per box; divided by the number of dots this gives the
    // mean column of a mark.
    std::vector<double> columns(boxes.size(), 0);
    std::vector<size_t> order;
    // The first pass collects the cut marks and the second the labels, which gives the marks
    // precedence in the search below.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t b = 0; b < boxes.size(); ++b)
            if (boxes[b].what.startsWith(QStringLiteral("label")) == (pass == 1))
                order.push_back(b);
    int stray = 0;
    QString firstStray;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            if (!inked(strip, x, y))
                continue;
            bool placed = false;
            // The search stops at the first box that fits, so a dot is counted once. Where a mark
            // crosses a label, its dots go to the mark and do not make an empty label look
            // printed.
            for (size_t b : order)
                if (boxes[b].contains(x, y, 1)) {
                    ++ink[b];
                    columns[b] += x;
                    placed = true;
                    break;
                }
            // All stray dots are counted, but just the first position is kept for the message.
            if (!placed && stray++ == 0)
                firstStray = QStringLiteral("%1,%2").arg(x).arg(y);
        }
    EXPECT_EQ(stray, 0) << "first at " << firstStray.toStdString();
    int labels = 0, marks = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
        const Box& m = boxes[b];
        // This works in both directions: a box expected to print must have ink, and one without
        // text or with an invisible mark must have none.
        EXPECT_EQ(ink[b] > 0, m.printsInk)
            << m.what.toStdString() << " at " << m.x << "," << m.y << " " << m.w << "x" << m.h << ": " << ink[b] << " dots";
        if (m.what.startsWith(QStringLiteral("label"))) {
            labels += m.printsInk ? 1 : 0;
        } else if (ink[b] > 0) {
            ++marks;
            // The expected centre allows for the exclusive right edge. A mark from dot 100 up to
            // 103 covers columns 100, 101 and 102, and (100 + 103 - 1) / 2 is 101.
            EXPECT_NEAR(columns[b] / ink[b], (dots(m.x) + dots(m.x + m.w) - 1) / 2.0, 1.0)
                << m.what.toStdString() << " at " << m.x << "," << m.y;
        }
    }
    // One label for each line typed. The 18 ports of the two panels left without a line have no
    // text and are not counted.
    EXPECT_EQ(labels, 30);
    EXPECT_GT(marks, 0);

    // The job saved and drawn by qv-job at the printer's 300 dpi is the
    // printer's page, within the dot the printer's whole-dot page size
    // (591 dots for 50 mm) may move an edge.
    const QString file = root + QStringLiteral("/rack.qzj");
    // Save As opens the file dialog and possibly the job's details, both modal. The timer answers
    // them from inside their event loops.
    QTimer dialogs;
    dialogs.setInterval(5);
    QObject::connect(&dialogs, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            d->selectFile(file);
            QMetaObject::invokeMethod(d, "accept");
        } else if (auto* notes = dynamic_cast<TFormEditDetails*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(notes->btnSkip, Qt::LeftButton);
        }
    });
    dialogs.start();
    main->UpdateMenus();
    main->Action(QStringLiteral("actFileSaveAs"))->trigger();
    dialogs.stop();
    ASSERT_EQ(main->JobFullFileName(), file);
    const QString png = root + QStringLiteral("/render.png");
    // The renderer is a separate process that knows the job only from the saved file, so agreement
    // with the print also shows that the file is complete enough to draw the page.
    const ToolRun r = runTool(QStringLiteral(QV_BIN_DIR "/qv-job"), {QStringLiteral("render"), file, QStringLiteral("--page"),
                                                       QStringLiteral("1"), QStringLiteral("--dpi"),
                                                       QStringLiteral("300"), QStringLiteral("--out"), png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage render(png);
    // The comparison below uses the same coordinates in both images, so the sizes must agree. A
    // picture that failed to load is null and is caught here.
    ASSERT_EQ(render.size(), strip.size());
    int inkedDots = 0, differ = 0;
    QImage diff(strip.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            const bool printed = inked(strip, x, y), drawn = inked(render, x, y);
            inkedDots += printed ? 1 : 0;
            if (printed != drawn) {
                // A dot found in one image only is forgiven when the other has ink within one dot,
                // diagonals included. Printed at 10,10 and drawn at 11,10 is no difference; drawn
                // at 12,10 is one.
                const QImage& other = printed ? render : strip;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = inked(other, x + dx, y + dy);
                differ += near ? 0 : 1;
            }
            // In the saved picture black is ink in both, red is ink of the print alone and blue
            // ink of the renderer alone.
            if (printed || drawn)
                diff.setPixel(x, y, printed == drawn ? qRgb(0, 0, 0) : printed ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
    diff.save(shot(QStringLiteral("print-job-against-render.png")));
    // Fewer than one in 50 inked dots may differ: with 10000 dots the count must stay below 200.
    EXPECT_LT(differ, inkedDots / 50) << differ << " of " << inkedDots;

    // Opened again and printed from the main window: the same pictures (the
    // saved template keeps the strips along the roll, and the text was
    // fitted to its fields before the first print as on opening).
    OpenJob(file);
    // The first print is removed from the queue, so the next capture holds the second print alone.
    spooler->clear();
    answers = {plat::mrOk};
    confirmPrintOptions();
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    const QImage again = printedRoll(dots(pageMu.cy), &error);
    ASSERT_FALSE(again.isNull()) << error.toStdString() << prompts.join('|').toStdString();
    again.save(shot(QStringLiteral("print-job-reopened-roll.png")));
    ASSERT_EQ(again.size(), strip.size());
    // Unlike the comparison with the renderer there is no tolerance here: both prints take the
    // same path, so every dot must be the same.
    int changed = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            changed += inked(strip, x, y) != inked(again, x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

// The controls of a window that do not fit: outside the window or their
// parent, or narrower or lower than they need.
QStringList misfits(QWidget& window)
{
    QStringList out;
    const QRect all = window.rect();
    // The search covers all levels of children. Hidden ones belong to other pages, and windows of
    // their own, such as popups, are not laid out in this one.
    for (QWidget* c : window.findChildren<QWidget*>()) {
        if (!c->isVisible() || c->isWindow())
            continue;
        // Plain containers are left out; what matters is the controls a user reads or operates.
        if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QComboBox*>(c) && !qobject_cast<QLineEdit*>(c) &&
            !qobject_cast<QLabel*>(c) && !qobject_cast<QAbstractItemView*>(c))
            continue;
        if (c->parentWidget() && qobject_cast<QComboBox*>(c->parentWidget()))
            continue; // a combo box's own parts
        if (qobject_cast<QHeaderView*>(c) || c->width() == 0 || c->height() == 0)
            continue; // a view's header; a panel its splitter has closed
        const QRect r(c->mapTo(&window, QPoint(0, 0)), c->size());
        // What the layout must give it: its hint unless it is sized by hand.
        const QSize need = c->minimumSizeHint().expandedTo(c->minimumSize()).boundedTo(c->maximumSize());
        // Controls without an object name are identified by their text, so that the report can be
        // traced to something on the screen.
        QString name = c->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && name.isEmpty())
            name = b->text();
        if (auto* l = qobject_cast<QLabel*>(c); l && name.isEmpty())
            name = l->text();
        const QString where = QStringLiteral("%1 %2 at %3,%4 %5x%6 (needs %7x%8)")
                                  .arg(QString::fromLatin1(c->metaObject()->className()), name)
                                  .arg(r.x())
                                  .arg(r.y())
                                  .arg(r.width())
                                  .arg(r.height())
                                  .arg(need.width())
                                  .arg(need.height());
        // The cases are tried from the worst down, and a control is reported for the first that
        // applies.
        if (!all.contains(r))
            out << QStringLiteral("outside the window: ") + where;
        else if (c->parentWidget() && !c->parentWidget()->rect().contains(c->geometry()))
            out << QStringLiteral("cut by its parent: ") + where;
        else if (need.isValid() && (c->width() < need.width() || c->height() < need.height()))
            out << QStringLiteral("squeezed: ") + where;
    }
    return out;
}

TEST_F(PatchPanelJob, EveryPageFitsA1024By768Screen)
{
    ChoosePatchPanelTile();
    QStringList report;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
        if (!ed) {
            ADD_FAILURE() << "not the patch-panel designer";
            w.reject();
            return;
        }
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 768);
        QApplication::processEvents();
        // A layout does not let a window get smaller than its minimum, so a larger hint would
        // already mean that the screen is too small.
        EXPECT_LE(w.minimumSizeHint().width(), 1024);
        EXPECT_LE(w.minimumSizeHint().height(), 768);
        ASSERT_TRUE(WaitFor([&] { return ed->StartupPanelShown(); }));
        w.grab().save(shot(QStringLiteral("screen-1024-startup.png")));
        // The start-up panel is checked before Continue, as it is gone afterwards.
        for (const QString& m : misfits(w))
            report << QStringLiteral("start-up: ") + m;
        TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
        choose(ed->cmbRollHeight2, ed->cmbRollHeight2->findData(QVariant::fromValue<void*>(roll)));
        choose(ed->cmbStripHeight2,
               ed->cmbStripHeight2->findData(QVariant::fromValue<void*>(roll->FindLayoutByHeightMu(9000))));
        QTest::mouseClick(ed->btnContinue, Qt::LeftButton);
        // Indexed by the page number, so the order has to follow the ribbon's pages.
        static const char* const pages[] = {"favourites", "panel-design", "label-design", "data-entry", "settings"};
        for (int p = 0; p < 5; ++p)
            for (int d = 0; d < 2; ++d) {
                // Each of the five settings pages is combined with both design pages, ten layouts
                // in all, because the two share the window's space.
                ed->ShowSettingsPage(p);
                ed->ShowDesignPage(d);
                QApplication::processEvents();
                // A page that needs more room would push the window beyond the size set above.
                // Without this check the controls would then seem to fit.
                EXPECT_EQ(w.size(), QSize(1024, 768));
                const QString name = QString::fromLatin1(pages[p]) + (d ? QStringLiteral("-print") : QString());
                // All five pages are saved with the first design page, and "Label Design" also
                // with the print preview, which makes six pictures. The checks run for all ten.
                if (d == 0 || p == 2)
                    w.grab().save(shot(QStringLiteral("screen-1024-%1.png").arg(name)));
                for (const QString& m : misfits(w))
                    report << name + QStringLiteral(": ") + m;
                // The page needs no scrolling across either.
                for (QScrollBar* bar : w.findChildren<QScrollBar*>())
                    if (bar->isVisible() && bar->orientation() == Qt::Horizontal && bar->maximum() > 0 &&
                        ed->isAncestorOf(bar) && !ed->PanelBox().isAncestorOf(bar) &&
                        !ed->LabelBox().isAncestorOf(bar))
                        report << name + QStringLiteral(": scrolls across by %1 px").arg(bar->maximum());
            }
        // One build: no build list on the "Label Design" page, nor its caption.
        EXPECT_FALSE(ed->findChild<QLabel*>(QStringLiteral("lblBuildNav2"))->isVisibleTo(ed));
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
    // The findings are collected across all pages and reported together, so one run shows
    // everything that does not fit.
    report.removeDuplicates();
    EXPECT_TRUE(report.isEmpty()) << report.join('\n').toStdString();
}

} // namespace patchpaneljob
