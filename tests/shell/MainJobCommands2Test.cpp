// Open Job, Copy Job, Delete labels and Auto Create Labels on real jobs, the edits
// checked after a save and a reload, and the printed job notes.
#include "tests/shell/ShellTestSupport.h"

#include "barcodes/BarData.h"
#include "document/CopiedJob.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "editing/OpenFileDialog.h"
#include "printing/Material.h"
#include "printing/PrinterSetup.h"
#include "printing/pageprinter/PagePrinterSetup.h"
#include "printing/options/ThermalOptions.h"
#include "shell/EditDetails.h"
#include "foundation/regutils.h"
#include "shell/MainJobCommands.h"
#include "shell/MainJobCommands2.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Runs the menu commands on job files and, where the file matters, reads it back through a second
// job object, so that a change held only in memory does not pass.
class MainJobCommands2Test : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
    }
    // Checks that the action is enabled first, because trigger() on a disabled one does nothing
    // and the test would then fail somewhere less telling. A command that shows a modal window
    // returns only once that window is closed.
    void Run(const char* command)
    {
        QAction* a = main->Action(QString::fromLatin1(command));
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
    }
    // The label count of the job as saved and read back by the job model.
    static int SavedLabels(const QString& file)
    {
        // Overwrites the given file with the open job, then counts in a separate TJobSet so the
        // number comes from the file. EXPECT is used because ASSERT cannot stand in a function
        // that returns a value.
        EXPECT_TRUE(WriteJobFile(file));
        TJobSet reread(nullptr);
        EXPECT_TRUE(reread.LoadFromFile(file, false));
        return reread.NumOfLabelBricks();
    }
};

TEST_F(MainJobCommands2Test, AutoCreateFillsAnEmptyTemplateOnce)
{
    const QString file = ThreeTemplateJob(QDir(qvtest::sandboxDir()).filePath(QStringLiteral("empty template.qzj")));
    OpenJob(file);
    ASSERT_EQ(CurrentJob()->NumOfLabelBricks(), 0);
    Run("actEditAutoCreate");
    EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), 3);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    // The second run must be refused without adding anything: the saved count stays 3 and does not
    // become 6.
    Run("actEditAutoCreate");
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Can't autocreate Labels when some Labels already exist")});
    EXPECT_EQ(SavedLabels(file), 3);
}

TEST_F(MainJobCommands2Test, DeleteRemovesTheSelectedLabels)
{
    const QString file = CopyOfSampleJob(QStringLiteral("delete/sample.qzj"));
    OpenJob(file);
    // The count is taken from the sample itself, so the test expects two fewer and does not depend
    // on how many labels the sample holds.
    const int before = CurrentJob()->NumOfLabelBricks();
    TLabelList* list = CurrentJob()->GetLabelListset()->GetList(0);
    ASSERT_TRUE(list && list->Count() > 1);
    main->SelectedBricks()->Add(TDocItem{list->GetLabelBrick(0), nullptr}, false);
    main->SelectedBricks()->Add(TDocItem{list->GetLabelBrick(1), nullptr}, false);
    Run("actEditDelete");
    EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), before - 2);
    // Selected items carry label pointers, so the selection has to be emptied along with the
    // labels or it would still refer to removed ones.
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
    EXPECT_EQ(SavedLabels(file), before - 2);
}

TEST_F(MainJobCommands2Test, CopyJobKeepsTheJobsData)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("copy/sample.qzj")));
    // Drops any copy left by an earlier test, so that Valid() below can only be true because of
    // this command.
    TCopiedJob::Reset();
    Run("actFileCopy");
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Job sucessfully copied")});
    ASSERT_TRUE(TCopiedJob::Valid());
    EXPECT_TRUE(TCopiedJob::toText().contains(QStringLiteral("100")));
}

} // namespace

namespace {

// "&Print notes" after the printer set-up: the notes on the page printer.
TEST_F(MainJobCommands2Test, PrintNotesSendsTheNotesToThePrinter)
{
    // The printed page can only be checked by turning the PDF back into text, so the tool is
    // looked for before anything is changed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QV_SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    const QString file = CopyOfSampleJob(QStringLiteral("notes/sample.qzj"));
    OpenJob(file);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    // A reference to the shared printer: the PDF format and file name set on it apply to the print
    // run started by the notes window below.
    QPrinter& printer = CurrentPagePrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TFormEditDetails& w = FormEditDetails();
    w.EditUserName->setText(QStringLiteral("Installer"));
    w.EditUserRef->setText(QStringLiteral("REF-7"));
    w.MemoJobNotes->setPlainText(QStringLiteral("Rack 4 patch panel\nSecond line"));
    // The printer set-up answers OK as soon as it shows.
    auto* timer = new QTimer;
    // Started before btnPrntClick because that call blocks while the set-up dialog is open. The
    // timer keeps firing inside the dialog's own event loop and tries again every 5 ms until a
    // dialog is there.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before accept() so that it answers one dialog only. deleteLater is used
            // because the timer is still running its own slot here.
            timer->stop();
            timer->deleteLater();
            d->accept();
        }
    });
    timer->start();
    ASSERT_TRUE(w.btnPrntClick());
    EXPECT_EQ(prompts, QStringList{QStringLiteral("All notes sent to printer.")});
    QProcess p;
    // The "-" makes pdftotext write to standard output, from where the text is read without a
    // second file.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The pieces are looked for one by one, so line breaks and spacing in the extracted text do
    // not matter. Both lines of the notes are listed, which shows that the text after the line
    // break is printed too.
    for (const char* expected : {"File name:", "Name: Installer", "Ref: REF-7", "Job notes:", "Rack 4 patch panel",
                                 "Second line", "sample.qzj"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}

} // namespace

namespace {

// "Set Default &Font" in job mode keeps the fitted size; the font goes to
// the job (and its file) and to the settings.
TEST_F(MainJobCommands2Test, TheDefaultFontKeepsTheFittedSize)
{
    const QString file = CopyOfSampleJob(QStringLiteral("font/sample.qzj"));
    OpenJob(file);
    // Copies of the shared font and dialog function, put back at the end. The replacement function
    // refers to a local variable and must not outlive this test.
    const plat::Font kept = BarcodeDefaultFont();
    const TDefaultFontDialog keptDialog = DefaultFontDialog();
    bool sizeFixed = false;
    // Stands in for the font dialog: it changes the font in place and returns true as for OK. It
    // sets size 30 although the size is fixed, so the test can see that this size is not taken
    // over.
    DefaultFontDialog() = [&sizeFixed](plat::Font& f, bool fixed) {
        sizeFixed = fixed;
        f.Name = QStringLiteral("Courier New");
        f.SetSize(30);
        return true;
    };
    Run("actEditSetFont");
    EXPECT_TRUE(sizeFixed);
    EXPECT_EQ(BarcodeDefaultFont().Name, QStringLiteral("Courier New"));
    EXPECT_EQ(BarcodeDefaultFont().Size(), main->FLastFitSize);
    EXPECT_TRUE(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("defaultFont")).contains(QStringLiteral("Courier New")));
    ASSERT_TRUE(WriteJobFile(file));
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    EXPECT_EQ(reread.JobInfo->GetFont().Name, QStringLiteral("Courier New"));
    BarcodeDefaultFont() = kept;
    DefaultFontDialog() = keptDialog;
}

} // namespace

namespace {

// "&Open Job" through its dialog: a job that loads shows its notes with
// "S&kip" and leaves template editing; a cancelled dialog or a file that
// does not load keeps the open job and shows no notes. The mounted
// material is released either way.
TEST_F(MainJobCommands2Test, OpenJobRunsTheAfterOpenSteps)
{
    // The test keeps its own share of the tag, so it can see whether the command released the very
    // object the thermal options hold.
    auto tag = std::make_shared<TRFIDTagData>();
    ProgramThermalOptions().SetRFIDTag(tag);
    const QString first = CopyOfSampleJob(QStringLiteral("open/first.qzj"));
    const QString second = CopyOfSampleJob(QStringLiteral("open/second.qzj"));
    const QString broken = QFileInfo(first).absolutePath() + QStringLiteral("/broken.qzj");
    {
        // The inner block closes the file before any case tries to open it, so its contents are
        // written out by then.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a job");
    }
    struct Case {
        const char* what;
        QString chosen; // empty: the dialog is cancelled
        QString expectedJob;
        bool notesShown;
    };
    const Case cases[] = {
        {"a job that loads", second, second, true},
        {"cancelled", QString(), first, false},
        {"a file that does not load", broken, first, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the same start, and the previous one may have changed it: the first
        // leaves the second job open, template editing off and the tag released.
        OpenJob(first);
        main->SetTemplateMode(true);
        tag->SetInUse(true);
        QString skipCaption;
        bool notesShown = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        // One timer serves both windows that can appear during the command, the open dialog and
        // then the notes. Unlike a single-answer timer it keeps running after the first click and
        // is stopped once Run returns.
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* d = dynamic_cast<TfrmOpenFileDialog*>(modal)) {
                if (c.chosen.isEmpty()) {
                    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
                } else {
                    d->SetFolder(QFileInfo(c.chosen).absolutePath());
                    d->SetFileName(QFileInfo(c.chosen).fileName());
                    QTest::mouseClick(d->btnOpenFile, Qt::LeftButton);
                }
            } else if (auto* n = dynamic_cast<TFormEditDetails*>(modal)) {
                notesShown = true;
                skipCaption = n->btnSkip->text();
                // The notes window is modal as well, so without this click the command would never
                // return.
                QTest::mouseClick(n->btnSkip, Qt::LeftButton);
            }
        });
        timer->start();
        Run("actFileOpen");
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(main->JobFullFileName(), c.expectedJob);
        ASSERT_NE(CurrentJob(), nullptr);
        EXPECT_GT(CurrentJob()->NumOfLabelBricks(), 0);
        EXPECT_EQ(notesShown, c.notesShown);
        // Checked in all three cases: the tag was marked in use before the command and must be
        // free even if no job was loaded.
        EXPECT_FALSE(tag->InUse());
        if (c.notesShown) {
            EXPECT_EQ(skipCaption, QStringLiteral("S&kip"));
            EXPECT_FALSE(main->bTemplateEditing);
            EXPECT_TRUE(main->Action(QStringLiteral("actFileFineTune"))->isVisible());
        }
    }
    ProgramThermalOptions().SetRFIDTag(nullptr);
}

} // namespace

namespace {

// The job dialogs open where the last job came from, also once it is closed
// (the job folder its file name set), not in the per-product "Job Data".
TEST_F(MainJobCommands2Test, TheOpenDialogOpensWhereTheLastJobCameFrom)
{
    const QString job = CopyOfSampleJob(QStringLiteral("elsewhere/jobs/rack.qzj"));
    // absolutePath() gives no trailing slash, while GetJobFolder() is expected to return one, so
    // it is added for the string comparison.
    const QString folder = QFileInfo(job).absolutePath() + QLatin1Char('/');
    OpenJob(job);
    EXPECT_EQ(GetJobFolder(), folder);
    Run("actFileClose");
    EXPECT_TRUE(main->JobFullFileName().isEmpty());
    // Closing empties the job's file name but must leave the folder, as that is what the next open
    // dialog starts from.
    EXPECT_EQ(GetJobFolder(), folder);
    QString shownIn;
    QTimer poll; // the dialog may take a moment to come up
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = dynamic_cast<TfrmOpenFileDialog*>(QApplication::activeModalWidget())) {
            // Read before the click on Cancel, while the dialog is certain to exist.
            shownIn = d->GetFolder();
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        }
    });
    poll.start();
    Run("actFileOpen");
    poll.stop();
    // Compared as QDir so that a trailing slash makes no difference. If the dialog never appeared,
    // shownIn is empty and stands for the current directory, which does not match the job's
    // folder.
    EXPECT_EQ(QDir(shownIn), QDir(folder)) << shownIn.toStdString();
}

} // namespace
