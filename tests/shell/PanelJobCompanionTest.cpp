// The panel job's companion file through the main window: Save and Save As
// write it, every way of opening a job reads it, closing unsaved leaves it
// as it was, a failed open keeps the old job's design, and the browser
// tells panel label stock by its order code.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "editing/JobOptions.h"
#include "editing/OpenFileDialog.h"
#include "panels/model/classPanelJob.h"
#include "shell/Browser.h"
#include "shell/EditDetails.h"
#include "shell/MainEditorEvents.h"
#include "shell/MainJobCommands.h"
#include "shell/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// The design text is held in static state of TPanelJob, not in the fixture, so it outlives a test;
// it is reset both before and after each one.
class PanelJobCompanion : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        TPanelJob::InitJob();
    }
    void TearDown() override
    {
        TPanelJob::InitJob();
        ShellTest::TearDown();
    }
    // A disabled QAction ignores trigger() silently, so a command that is not on offer is made a
    // failure here instead of a step that does nothing.
    void Run(const char* command)
    {
        QAction* a = main->Action(QString::fromLatin1(command));
        ASSERT_TRUE(a && a->isEnabled()) << command;
        a->trigger();
    }
    // Save is offered for a changed job.
    void save()
    {
        // The flag is set before the menus are updated, since Run accepts only an enabled command.
        CurrentJob()->SetAltered(true);
        main->UpdateMenus();
        Run("actFileSave");
    }
    // A copy of the sample job made a panel job of the part number.
    QString panelJob(const QString& name, const QString& partNumber)
    {
        const QString file = CopyOfSampleJob(QStringLiteral("panels/") + name);
        OpenJob(file);
        CurrentJob()->SetQzPartNum(partNumber);
        // Writing the job file directly leaves no companion beside it; SaveAndSaveAsWriteIt checks
        // this before its first save.
        EXPECT_TRUE(WriteJobFile(file));
        // Leaves the job unchanged, so a test that wants the save question has to set the flag
        // itself.
        CurrentJob()->SetAltered(false);
        return file;
    }
    // Reads the companion through the program's own loader, which fills the static text. That text
    // is put aside and restored, so a check does not disturb the design of the open job. The
    // argument is the path of the job, not of the companion.
    static QString companionText(const QString& jobFile)
    {
        const QString saved = TPanelJob::JobJson();
        // Without this, a companion that could not be read might pass off the text already in
        // memory as its own.
        TPanelJob::Clear();
        TPanelJob::LoadJobCompanionFile(jobFile);
        const QString text = TPanelJob::JobJson();
        TPanelJob::SetJobJson(saved);
        return text;
    }
    // Answers the next modal dialogs while `run` runs.
    void answering(const std::function<void(QWidget*)>& answer, const std::function<void()>& run)
    {
        // run() blocks inside the dialog's own event loop, where the timer still fires. It looks
        // every 5 ms, so answer may be called several times for one dialog and for dialogs it does
        // not expect; it has to tolerate both.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget())
                answer(modal);
        });
        timer.start();
        run();
        timer.stop();
    }
    void openByDialog(const QString& file)
    {
        answering(
            [&](QWidget* modal) {
                // Two dialogs can follow each other here, the file dialog and then the job's
                // details; each tick deals with the one active at that moment.
                if (auto* d = dynamic_cast<TfrmOpenFileDialog*>(modal)) {
                    d->SetFolder(QFileInfo(file).absolutePath());
                    d->SetFileName(QFileInfo(file).fileName());
                    QTest::mouseClick(d->btnOpenFile, Qt::LeftButton);
                } else if (auto* notes = dynamic_cast<TFormEditDetails*>(modal)) {
                    QTest::mouseClick(notes->btnSkip, Qt::LeftButton);
                }
            },
            [&] { Run("actFileOpen"); });
    }
};

TEST_F(PanelJobCompanion, SaveAndSaveAsWriteIt)
{
    const QString file = panelJob(QStringLiteral("Rack 1.qzj"), QStringLiteral("PP/K4-06/50X2TW"));
    const QString companion = QFileInfo(file).absolutePath() + QStringLiteral("/Rack 1.qzpp");
    EXPECT_FALSE(QFile::exists(companion));
    // Any text serves as the design, because no designer is opened in these tests and the text is
    // only compared.
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"rack 1\"}"));
    save();
    ASSERT_TRUE(QFile::exists(companion));
    EXPECT_EQ(companionText(file), QStringLiteral("{\"design\": \"rack 1\"}"));

    const QString other = QFileInfo(file).absolutePath() + QStringLiteral("/Rack 2.qzj");
    answering(
        [&](QWidget* modal) {
            if (auto* d = qobject_cast<QFileDialog*>(modal)) {
                d->selectFile(other);
                // Called by name because accept() is protected in QFileDialog.
                QMetaObject::invokeMethod(d, "accept");
            }
        },
        [&] {
            main->UpdateMenus();
            Run("actFileSaveAs");
        });
    // Fatal, because the companion checked next belongs to the new name, which matters only if the
    // job really moved there.
    ASSERT_EQ(main->JobFullFileName(), other);
    EXPECT_EQ(companionText(other), QStringLiteral("{\"design\": \"rack 1\"}"));

    // A terminal-block job writes one too; a job of the label designer none.
    const QString block = panelJob(QStringLiteral("Block.qzj"), QStringLiteral("TB/G3-12/100TW"));
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"block\"}"));
    save();
    EXPECT_EQ(companionText(block), QStringLiteral("{\"design\": \"block\"}"));
    const QString plain = CopyOfSampleJob(QStringLiteral("panels/Plain.qzj"));
    OpenJob(plain);
    // Set after the job is opened, because opening a job without a companion empties the text and
    // there would be nothing stray to write.
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"stray\"}"));
    save();
    EXPECT_FALSE(QFile::exists(TPanelJob::CompanionFileName(plain)));
}

TEST_F(PanelJobCompanion, EveryWayOfOpeningReadsIt)
{
    const QString file = panelJob(QStringLiteral("Open.qzj"), QStringLiteral("PP/G3-12/100TW"));
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"open\"}"));
    save();
    // This job never gets a companion. Opening it between the checks empties the text, so each way
    // of opening has to read the file afresh.
    const QString second = CopyOfSampleJob(QStringLiteral("panels/Second.qzj"));

    // The command line.
    TPanelJob::InitJob();
    // The text was reset just before, so it cannot be left over from the save.
    OpenJob(file);
    EXPECT_EQ(TPanelJob::JobJson(), QStringLiteral("{\"design\": \"open\"}"));
    // A second job without a companion leaves no text.
    OpenJob(second);
    EXPECT_TRUE(TPanelJob::JobJson().isEmpty());
    // The Open Job dialog.
    openByDialog(file);
    ASSERT_EQ(main->JobFullFileName(), file);
    EXPECT_EQ(TPanelJob::JobJson(), QStringLiteral("{\"design\": \"open\"}"));
    OpenJob(second);
    // The recent-job list.
    QAction* entry = nullptr;
    // The menu entry is recognised by its text, which has to be the full path of the job.
    for (QAction* a : main->mnuReopen->actions())
        if (a->text() == file)
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(main->JobFullFileName(), file);
    EXPECT_EQ(TPanelJob::JobJson(), QStringLiteral("{\"design\": \"open\"}"));
    EXPECT_FALSE(PanelJobCacheActive());
}

TEST_F(PanelJobCompanion, CloseUnsavedKeepsTheFileAndAFailedOpenKeepsTheText)
{
    const QString file = panelJob(QStringLiteral("Close.qzj"), QStringLiteral("PP/K4-06/50X2TW"));
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"saved\"}"));
    save();

    // A failed open brings the old job back with its design.
    const QString broken = QFileInfo(file).absolutePath() + QStringLiteral("/broken.qzj");
    {
        // The inner block closes the file before the dialog opens it, so the written text is on
        // disk by then.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a job");
    }
    openByDialog(broken);
    // Name and text are checked together: getting the old job back with an empty design would lose
    // the design at the next save.
    EXPECT_EQ(main->JobFullFileName(), file);
    EXPECT_EQ(TPanelJob::JobJson(), QStringLiteral("{\"design\": \"saved\"}"));

    // Changed in the designer, then closed without saving: the file stays.
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"changed\"}"));
    Run("actFileClose");
    EXPECT_TRUE(main->JobFullFileName().isEmpty());
    EXPECT_TRUE(TPanelJob::JobJson().isEmpty());
    // Works with no job open, since the companion is found from the path alone.
    EXPECT_EQ(companionText(file), QStringLiteral("{\"design\": \"saved\"}"));
}

TEST_F(PanelJobCompanion, TheSaveQuestionWritesItToo)
{
    // Yes to "save?" on Close Job and on Open saves the design with the job.
    const QString file = panelJob(QStringLiteral("Asked.qzj"), QStringLiteral("PP/K4-06/50X2TW"));
    // Creating this job leaves it open, so the loop has to open the first job again in each round.
    // It is also the job the second case moves on to.
    const QString other = panelJob(QStringLiteral("Other.qzj"), QStringLiteral("PP/K4-06/50X2TW"));
    struct Case {
        const char* design;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"{\"design\": \"closed\"}", [&] { Run("actFileClose"); }},
        {"{\"design\": \"opened\"}", [&] { openByDialog(other); }},
    };
    // Each round uses a design text of its own. The second starts with the first one's companion
    // on disk, so finding the new text proves that this round wrote it.
    for (const Case& c : cases) {
        OpenJob(file);
        TPanelJob::SetJobJson(QString::fromLatin1(c.design));
        CurrentJob()->SetAltered(true);
        main->UpdateMenus();
        prompts.clear();
        // Yes is the answer to the save question, which has to be the first prompt of the round.
        answers = {plat::mrYes};
        c.close();
        ASSERT_FALSE(prompts.isEmpty()) << c.design;
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Overwrite currrent saved job?"))) << c.design;
        EXPECT_EQ(companionText(file), QString::fromLatin1(c.design));
    }
}

TEST_F(PanelJobCompanion, ADesignThatCannotBeWrittenIsAFailedSave)
{
    const QString file = panelJob(QStringLiteral("Locked.qzj"), QStringLiteral("PP/K4-06/50X2TW"));
    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"first\"}"));
    save();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    // Nothing can be written where the companion goes.
    const QString companion = TPanelJob::CompanionFileName(file);
    // The first save left a file here, and a folder cannot be made under a name that a file holds.
    // Once the folder is there, opening the companion for writing fails.
    ASSERT_TRUE(QFile::remove(companion));
    ASSERT_TRUE(QDir().mkpath(companion));

    TPanelJob::SetJobJson(QStringLiteral("{\"design\": \"second\"}"));
    // A different part number makes sure that a job written by mistake would differ from the bytes
    // read before.
    CurrentJob()->SetQzPartNum(QStringLiteral("PP/K4-06/50X3TW"));
    CurrentJob()->SetAltered(true);
    main->UpdateMenus();
    prompts.clear();
    answers = {plat::mrYes};
    Run("actFileClose");
    // Told, the job kept open and changed, its file as it was.
    ASSERT_FALSE(prompts.isEmpty());
    // The last prompt is taken, because the question whether to save comes before it.
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("The panel design could not be saved, so the job was not "
                                                       "saved.")))
        << prompts.join('|').toStdString();
    EXPECT_EQ(main->JobFullFileName(), file);
    // The job must still count as changed, or the next close would drop the edit without asking.
    EXPECT_TRUE(CurrentJob()->GetAltered());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    saved.close();

    // Save itself fails the same way (its Save As offer declined).
    main->UpdateMenus();
    prompts.clear();
    // The file dialog is rejected and a details dialog skipped, so the command ends without the
    // job being stored under another name.
    answering(
        [](QWidget* modal) {
            if (auto* d = qobject_cast<QFileDialog*>(modal))
                QMetaObject::invokeMethod(d, "reject");
            else if (auto* notes = dynamic_cast<TFormEditDetails*>(modal))
                QTest::mouseClick(notes->btnSkip, Qt::LeftButton);
        },
        [&] { Run("actFileSave"); });
    EXPECT_TRUE(prompts.join('|').contains(QStringLiteral("The panel design could not be saved")));
    EXPECT_TRUE(CurrentJob()->GetAltered());
    // Removes the folder standing in the companion's place, so nothing is left to block a later
    // save under this name.
    QDir(companion).removeRecursively();
}

TEST_F(PanelJobCompanion, BrowserKnowsPanelStock)
{
    InstallPanelDesignerHooks();
    EXPECT_TRUE(IsPatchPanelOrderCode(QStringLiteral("PP/K4-06/50X2TW")));
    EXPECT_TRUE(IsPatchPanelOrderCode(QStringLiteral("PP/G3-12/100TW")));
    // The prefix decides here: the rest, G3-12/100TW, is the same as in the accepted code above.
    EXPECT_FALSE(IsPatchPanelOrderCode(QStringLiteral("TB/G3-12/100TW")));
    // The right prefix is not enough: this code stops after 50, where the accepted one goes on
    // with X2TW.
    EXPECT_FALSE(IsPatchPanelOrderCode(QStringLiteral("PP/K4-06/50")));
    EXPECT_FALSE(IsPatchPanelOrderCode(QStringLiteral("Qz-1234")));
}

} // namespace
