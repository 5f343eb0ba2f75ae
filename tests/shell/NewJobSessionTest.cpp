// A new user's first job with the label designer: New Job from the shipped
// stock through the real browser, values typed into the data entry, the job
// saved from the designer's header (the save dialog names it) and the
// session closed; the main window then holds the job as saved.
#include "tests/shell/WorkshopShellTest.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "editing/DataEntryClasses.h"
#include "foundation/ui/ImageMenu.h"
#include "shell/AppSettings.h"
#include "shell/MainPrint.h"
#include "shell/Browser.h"
#include "shell/StockCatalogue.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "workshop/frmWorkshop.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

using namespace shelltest;
using qvtest::WhenModal;

// Not in an anonymous namespace: the suite's unity batches include this file.
class NewJobSessionTest : public WorkshopShellTest {
protected:
    // The data folders are redirected and the stock installed before the base class sets up, so
    // anything its set-up reads from those folders comes from this test's own tree. The browser is
    // made last, when the folders and the base fixture are in place.
    void SetUp() override
    {
        // The counter gives each test of the process its own folder, such as shell-new-session-1
        // and then shell-new-session-2. It starts at 1 again in the next process, so a folder of
        // the same name may be left from an earlier run and is removed first.
        static int n = 0;
        root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("shell-new-session-%1").arg(++n));
        QDir(root).removeRecursively();
        qputenv("QV_USER_DIR", (root + QStringLiteral("/user/")).toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
        // The reset follows both variables, so the folders are looked up again from the new
        // values. TearDown repeats it after unsetting them.
        ResetDataFolderCache();
        // A fatal failure during SetUp makes GoogleTest skip the test body, so no test runs
        // against a catalogue without its tiles.
        ASSERT_TRUE(InstallStockCatalogue(QStringLiteral(QV_BIN_DIR "/Stock")).Installed);
        WorkshopShellTest::SetUp();
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        // FormBrowser is a plain pointer to the object that the fixture's unique_ptr owns, so it
        // must not outlive it.
        FormBrowser = browser.get();
        AppOptions() = TAppOptions();
    }
    // Undoes SetUp from the end: the shared pointer is cleared before the browser is destroyed,
    // and the base class tears down while the variables still name this test's folders. Only then
    // do the folders go back to their defaults.
    void TearDown() override
    {
        FormBrowser = nullptr;
        browser.reset();
        WorkshopShellTest::TearDown();
        AppOptions() = TAppOptions();
        qunsetenv("QV_USER_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        ResetDataFolderCache();
    }

    // Only arms a handler and returns; the clicks happen once the browser is modal, so this must
    // be called before the command that opens it. The captions are the path through the catalogue,
    // for example group, printer type, then sheet. They are captured by value because the handler
    // runs after this call has ended.
    void chooseTiles(const QStringList& captions)
    {
        WhenModal<TFormBrowser>([captions](TFormBrowser& w) {
            QApplication::processEvents();
            for (const QString& caption : captions) {
                bool found = false;
                // The menu is read afresh for each caption, since a click can replace its tiles.
                // Testing found in the loop condition ends the scan after the click, so the new
                // tiles are not compared with the old caption.
                for (int i = 0; i < w.ImageMenu->Images().Count() && !found; ++i)
                    if (w.ImageMenu->Images().Label(i)->text().simplified() == caption) {
                        found = true;
                        QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                        QApplication::processEvents();
                    }
                if (!found) {
                    ADD_FAILURE() << "no tile " << caption.toStdString();
                    // ADD_FAILURE does not leave the handler, so the browser can still be
                    // cancelled here. Left open, it would keep its modal loop running and the test
                    // would wait for tiles that never come.
                    w.SetModalResult(plat::mrCancel);
                    return;
                }
            }
        });
    }

    // Types the lines into the first data-entry line and closes the session
    // with the designer's Close.
    void typeAndClose(const QStringList& lines)
    {
        // Like chooseTiles, this arms a handler for a window that opens later, so the lines are
        // captured by value.
        WhenModal<TfrmDataEntry>([lines](TfrmDataEntry& w) {
            auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
            ASSERT_NE(ed, nullptr);
            QApplication::processEvents();
            TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
            ASSERT_NE(line, nullptr);
            auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
            w.activateWindow();
            memo->setFocus();
            // Return goes before each line except the first: F-1, F-2 and F-3 are typed with two
            // Returns between them, and no trailing one opens an empty fourth line.
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, lines[i]);
            }
            // Runs the buffer step directly instead of waiting for its timer, so the typed text
            // has been handled before Close is clicked.
            w.RunBufferTimer();
            QApplication::processEvents();
            auto* close = ed->Control<QToolButton>(QStringLiteral("spdClose"));
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        });
    }

    std::unique_ptr<TFormBrowser> browser;
    QString root;
};

namespace {

// Blocks of 5 x 5 pixels of one mid grey: the marks of a selected item, each
// counted at its top left pixel.
int greyMarks(const QImage& page)
{
    // One known pixel format, whatever format the PNG was loaded in.
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    // A channel passes from 105 to 151, which leaves room for small rendering differences around
    // 128. Positions left of or above the image count as not grey, so a mark touching those edges
    // still has a top left pixel. The right and bottom limits are kept by the loops below.
    auto grey = [&](int x, int y) {
        if (x < 0 || y < 0)
            return false;
        const QRgb c = img.pixel(x, y);
        return qAbs(qRed(c) - 128) < 24 && qAbs(qGreen(c) - 128) < 24 && qAbs(qBlue(c) - 128) < 24;
    };
    int marks = 0;
    // The bounds keep the whole 5 x 5 block inside the image; an image smaller than that in either
    // direction gives 0.
    for (int y = 0; y + 5 <= img.height(); ++y)
        for (int x = 0; x + 5 <= img.width(); ++x) {
            // A pixel with grey to its left or above it is not a corner. A solid 10 x 10 grey
            // square therefore counts once and not once for each 5 x 5 block that fits in it.
            if (!grey(x, y) || grey(x - 1, y) || grey(x, y - 1))
                continue;
            bool all = true;
            for (int dy = 0; dy < 5 && all; ++dy)
                for (int dx = 0; dx < 5 && all; ++dx)
                    all = grey(x + dx, y + dy);
            // All 25 pixels must be grey, so thin grey lines and the soft edges of text do not
            // count.
            marks += all ? 1 : 0;
        }
    return marks;
}

} // namespace

// The handlers are nested in the order the windows open: browser, data entry, then the save dialog
// from within the data entry. All checks on the finished session wait until no modal window is
// left.
TEST_F(NewJobSessionTest, ANewJobSavedFromTheDesignerIsNotAlteredAfterTheSession)
{
    const QString file = QDir(root).filePath(QStringLiteral("wraps.qzj"));
    chooseTiles({QStringLiteral("Cable wraps"), QStringLiteral("Laser Printer"), QStringLiteral("A4 wrap 38.1 x 50.8 mm")});
    // Shows that the data-entry handler ran to the typing; its own checks would otherwise be
    // skipped silently if the window never came up.
    bool ran = false;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        ASSERT_NE(ed, nullptr);
        ran = true;
        QApplication::processEvents();
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_NE(line, nullptr);
        auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
        w.activateWindow();
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("W-1"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("W-2"));
        w.RunBufferTimer();
        QApplication::processEvents();
        // Armed before the Save click, because that click is what opens the dialog.
        WhenModal<QFileDialog>([file](QFileDialog& d) {
            d.setDirectory(QFileInfo(file).absolutePath());
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            // Only "wraps" is typed, without its extension, so finding wraps.qzj below also shows
            // that the extension was added.
            QTest::keyClicks(edit, QFileInfo(file).completeBaseName());
            // Return closes the dialog as it goes down.
            QTest::keyPress(edit, Qt::Key_Return);
        });
        auto* save = ed->Control<QToolButton>(QStringLiteral("spdSave"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        QApplication::processEvents();
        // ... and comes up in the memo, which has the focus again.
        QTest::keyRelease(memo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(file));
        // Checked after the stray key release has been delivered, so a release that counted as an
        // edit would show here.
        EXPECT_FALSE(CurrentJob()->GetAltered()) << "just saved";
        auto* close = ed->Control<QToolButton>(QStringLiteral("spdClose"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
    });
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 15000));
    ASSERT_TRUE(ran);
    ASSERT_TRUE(CurrentJob() && CurrentJob()->TemplateExists());
    // Canonical paths resolve symbolic links, so a sandbox reached through a link still compares
    // equal.
    EXPECT_EQ(QFileInfo(main->JobFullFileName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "saved in the session, nothing changed since";
    EXPECT_FALSE(main->Action(QStringLiteral("actFileSave"))->isEnabled());
    // Drops questions from the session itself; what remains afterwards comes from Close alone.
    prompts.clear();
    main->Action(QStringLiteral("actFileClose"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

// Save As onto the job's own file asks once, in the program's words.
TEST_F(NewJobSessionTest, SaveAsOverAnExistingJobAsksOnce)
{
    const QString file = QDir(root).filePath(QStringLiteral("rack.qzj"));
    chooseTiles({QStringLiteral("Cable wraps"), QStringLiteral("Laser Printer"), QStringLiteral("A4 wrap 38.1 x 50.8 mm")});
    typeAndClose({QStringLiteral("R-1")});
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 15000));
    // The older file is plain text and no job, so the file can only load at the end if Save As
    // really replaced it.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older job");
    old.close();
    // Collects questions asked by the file dialog itself, apart from those the program asks, which
    // arrive in prompts. The test expects the first list empty and the second with exactly one
    // entry.
    QStringList dialogQuestions;
    WhenModal<QFileDialog>([file, &dialogQuestions](QFileDialog& d) {
        d.setDirectory(QFileInfo(file).absolutePath());
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QFileInfo(file).completeBaseName());
        // Should the dialog ask as well, its question is answered Yes.
        WhenModal<QMessageBox>([&dialogQuestions](QMessageBox& box) {
            dialogQuestions << box.text();
            // A box without a Yes button is accepted instead, so an unexpected message cannot
            // block the test.
            box.button(QMessageBox::Yes) ? box.button(QMessageBox::Yes)->click() : box.accept();
        });
        QTest::keyClick(edit, Qt::Key_Return);
    });
    prompts.clear();
    answers = {plat::mrOk}; // Yes
    main->Action(QStringLiteral("actFileSaveAs"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogQuestions.isEmpty()) << dialogQuestions.join('|').toStdString();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Overwrite previously saved job?")});
    // A fresh job set reads the file from disk, so the value found is the one written and not the
    // one still held by the open job.
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false)) << "the job was written over the older file";
    EXPECT_EQ(reread.CounterSet->getCounter(0)->GetString(0), QStringLiteral("R-1"));
}

// The page view marks the labels it selected after the session; the sheet
// printed from it carries the labels only.
TEST_F(NewJobSessionTest, ThePrintedSheetCarriesNoSelectionMarks)
{
    // Templates and pre-printing shown, as an earlier session of the run
    // leaves them: the labels the page view selects show their marks.
    for (const char* name : {"actViewTemplates", "actViewPrePrinting"})
        main->Action(QLatin1String(name))->setChecked(true);
    chooseTiles({QStringLiteral("Cable flags"), QStringLiteral("Laser Printer"), QStringLiteral("A4 flag 60 x 20 mm")});
    typeAndClose({QStringLiteral("F-1"), QStringLiteral("F-2"), QStringLiteral("F-3")});
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 15000));
    ASSERT_TRUE(CurrentJob() && CurrentJob()->TemplateExists());
    // Without a selection there would be no marks to leave out, and the count of 0 at the end
    // would prove nothing.
    ASSERT_GT(main->SelectedBricks()->GetCount(), 0) << "the page view selected the labels";

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("flags.pdf"));
    // Stands in for the print dialog: it directs the printer to a PDF file and returns true, as if
    // the user had accepted. The 200 dpi match the -r 200 given to pdftoppm below, so the page is
    // rasterised at the printer's resolution.
    PrintCommandHooks().PrintDialog = [pdf](QPrinter& p, TPrintDialogValues&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(200);
        p.setFullPage(true);
        return true;
    };
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    // Cleared before the next assertion, which may leave the test early; the hook would otherwise
    // stay set for later tests.
    PrintCommandHooks() = {};
    ASSERT_GT(QFileInfo(pdf).size(), 0) << prompts.join('|').toStdString();
    QProcess ppm;
    // The options -f 1 and -l 1 limit the output to the first page. The tool adds the page number
    // to the given prefix, which makes page-1.png for a document of fewer than ten pages.
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
                                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                           QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    // Also false when the tool could not be started, so a machine without pdftoppm fails here.
    ASSERT_TRUE(ppm.waitForFinished(60000));
    ASSERT_EQ(ppm.exitCode(), 0) << ppm.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    // A copy is kept in the build folder for inspection, because the temporary folder is deleted
    // with its contents when the test ends.
    page.save(QStringLiteral(QV_BIN_DIR "/shell-new-job-flags-printed.png"));
    EXPECT_EQ(greyMarks(page), 0);
}

// A new job has neither a file name nor a description: Save As proposes no
// name (not the bare extension), and the name typed gets the job extension.
TEST_F(NewJobSessionTest, SaveAsOfANewJobProposesNoNameAndAddsTheExtension)
{
    chooseTiles({QStringLiteral("Cable wraps"), QStringLiteral("Laser Printer"), QStringLiteral("A4 wrap 38.1 x 50.8 mm")});
    typeAndClose({QStringLiteral("N-1")});
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 15000));
    ASSERT_TRUE(CurrentJob() && CurrentJob()->JobInfo->FJobDescription.isEmpty());
    ASSERT_TRUE(main->JobFullFileName().trimmed().isEmpty());
    // Differs from the empty text expected later, so a dialog that never appeared cannot pass as
    // one that proposed nothing.
    QString proposed = QStringLiteral("(no dialog)");
    QString folder;
    WhenModal<QFileDialog>([&proposed, &folder](QFileDialog& d) {
        // The test sets no directory here, so it takes the dialog's own to know where the file
        // will be written.
        folder = d.directory().absolutePath();
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        proposed = edit->text();
        // Typed where the dialog puts the cursor, as a person types.
        QTest::keyClicks(edit, QStringLiteral("first job"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    main->Action(QStringLiteral("actFileSaveAs"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 15000));
    EXPECT_EQ(proposed, QString());
    const QString file = QDir(folder).filePath(QStringLiteral("first job.qzj"));
    EXPECT_EQ(main->JobFullFileName(), file);
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    EXPECT_EQ(reread.CounterSet->getCounter(0)->GetString(0), QStringLiteral("N-1"));
}
