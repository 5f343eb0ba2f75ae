// The main window's job commands: sending a job to a Vuvizerod user marks
// it with the sent-job marker of the settings.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "editing/LISTMAN.h"
#include "editing/PrnOpts.h"
#include "foundation/PrnRec.h"
#include "editing/TLISTMAN.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"
#include "shell/MainJobCommands.h"
#include "shell/EditDetails.h"
#include "shell/StartAt.h"
#include "tests/support/TestSupport.h"
#include "webupdate/senddata/SendToSat.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace shelltest;

// Runs the commands InstallMainJobCommands gives the main window and checks their windows and
// their effect on the job. Where a command opens a modal window, the test first queues a
// zero-delay timer: it fires inside that window's own event loop, fills in the controls and
// presses a button, and only then does the command return. Windows that stay open beside the main
// one are examined after the command and then hidden or freed, because they outlive it. Hooks
// replaced for a test, such as the save dialog and the document opener, are put back at its end.
TEST_F(ShellTest, SentJobCarriesTheMarkerOfTheSettings)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("send/job to send.qzj")));
    InstallMainJobCommands(*main);
    const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("send/out"));
    QDir().mkpath(dir);
    // Answers the save dialog with the suggested name inside the output folder. The function
    // refers to this test's local folder name, so it has to be removed before the test ends.
    TfrmSendData::SetSaveDialog([&](const TSaveDialogRequest& r) { return QDir(dir).filePath(r.FileName); });
    for (const char* marker : {"", "ABCDE"}) {
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("SentJobMarker"), QLatin1String(marker));
        const QString expected = *marker ? QLatin1String(marker) : DefaultSentJobMarker();
        EXPECT_EQ(SentJobMarker(), expected);
        // Both passes save under the same name. Removing the earlier file makes the existence
        // check below speak for this pass alone.
        QFile::remove(QDir(dir).filePath(QStringLiteral("job to send.sje")));
        main->UpdateMenus();
        QAction* send = main->Action(QStringLiteral("actFileSendToSat"));
        if (send->isEnabled())
            send->trigger();
        else
            SendJobToVuvizerod(*main); // the command's rule depends on the edition
        const QString sent = QDir(dir).filePath(QStringLiteral("job to send.sje"));
        ASSERT_TRUE(QFileInfo::exists(sent)) << marker;
        // The sent file loads like any job, so the marker is read from the file itself and not
        // from the job in memory.
        TJobSet back(nullptr);
        ASSERT_TRUE(back.LoadFromFile(sent, false));
        EXPECT_EQ(back.JobInfo->FKey, expected);
    }
    TfrmSendData::SetSaveDialog({});
    TfrmSendToSat::SetJobFileHooks({});
    DeleteRegValue(0, QStringLiteral("settings"), QStringLiteral("SentJobMarker"));
    EXPECT_EQ(DefaultSentJobMarker().size(), 5);
    // One message for each of the two sends.
    ASSERT_EQ(prompts.size(), 2);
    for (const QString& p : prompts)
        EXPECT_TRUE(p.startsWith(QStringLiteral("Your data has been saved to file as:"))) << p.toStdString();
}

TEST_F(ShellTest, StartAtLineOpensInsideTheRowsAndTakesTheKeyboard)
{
    OpenJob(SampleJobFile());
    InstallMainJobCommands(*main);
    int across = 0, down = 0;
    ASSERT_TRUE(RowsInTemplate(*CurrentJob(), across, down));
    EXPECT_EQ(across, 5);
    // The rows of the largest template list, its count over its row: the
    // sample's list 1 leaves every tenth position to list 2 (90 / 5).
    EXPECT_EQ(down, 18);

    // A start row beyond the 18 rows, such as 25, opens at 1, and two presses of Down lead to 3.
    // Down raises the number because it moves down the sheet, so Up turns 7 into 6 and stays at 1
    // on the first row. Cancelling keeps 7 although Down was pressed.
    const struct {
        int startRow;
        int opensAt;
        QList<Qt::Key> keys;
        bool ok;
        int result;
    } cases[] = {
        {25, 1, {Qt::Key_Down, Qt::Key_Down}, true, 3}, // beyond the rows: opens at 1; down goes down the sheet
        {0, 1, {Qt::Key_Up}, true, 1},                  // already the first row
        {7, 7, {Qt::Key_Up}, true, 6},
        {7, 7, {Qt::Key_Down}, false, 7},               // cancelled
    };
    // Static so that the opener below, which captures nothing, can still reach it. It is emptied
    // because it would keep its content if the test ran again in the same process.
    static QStringList opener;
    opener.clear();
    QStringList videoOpened;
    bool videoVisible = false;
    plat::SetDocumentOpener([](const QString& url) {
        opener << url;
        return true;
    });
    for (const auto& c : cases) {
        main->iStartRow = c.startRow;
        int opened = 0, maximum = 0;
        // The references captured here stay valid because the timer fires while trigger() below is
        // still running, within the same pass of the loop.
        QTimer::singleShot(0, [&] {
            TfrmStartAt& w = frmStartAt();
            opened = w.edtStartAt->text().toInt();
            maximum = w.UpDown1->maximum();
            for (Qt::Key k : c.keys)
                QTest::keyClick(w.UpDown1, k);
            // The layout and the video button are checked once, in the first case only.
            if (c.startRow == 25) {
                // One number, one control: the up-down shows what it counts.
                int shown = 0;
                // Counts the visible number boxes. The line edit inside a spin box is skipped, or
                // one control would count as two.
                for (QWidget* child : w.findChildren<QWidget*>())
                    if ((qobject_cast<QLineEdit*>(child) || qobject_cast<QAbstractSpinBox*>(child)) &&
                        child->isVisible() && !qobject_cast<QAbstractSpinBox*>(child->parentWidget()))
                        ++shown;
                EXPECT_EQ(shown, 1);
                EXPECT_EQ(w.UpDown1->text(), w.edtStartAt->text());
                w.grab().save(QStringLiteral(QV_BIN_DIR "/shell-startat.png"));
                // Emptied just before the click, so the list holds only what the video button
                // opened.
                opener.clear();
                w.btnVideo->click(); // the tutorial plays; the window stays
                videoOpened = opener;
                videoVisible = w.isVisible();
            }
            (c.ok ? w.btnOk : w.btnCancel)->click();
        });
        main->Action(QStringLiteral("actEditStartAt"))->trigger();
        EXPECT_EQ(opened, c.opensAt) << c.startRow;
        EXPECT_EQ(maximum, down);
        EXPECT_EQ(main->iStartRow, c.result) << c.startRow;
    }
    // Takes out the test's opener so later tests do not go through it.
    plat::SetDocumentOpener(nullptr);
    ASSERT_EQ(videoOpened.size(), 1);
    EXPECT_TRUE(videoOpened[0].endsWith(QLatin1String("Start-at-Line.mp4"))) << videoOpened[0].toStdString();
    EXPECT_TRUE(videoVisible);
}

TEST_F(ShellTest, TheDevelopmentOutputCommandShowsThePrintOptionSwitcher)
{
    InstallMainJobCommands(*main);
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actSetOutputDev")));
    TfrmPrnOpts* shown = nullptr;
    // The command returns with the window still open, so it is looked up among the top-level
    // windows by type and visibility.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TfrmPrnOpts*>(w); p && p->isVisible())
            shown = p;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Print option switcher"));
    // The box mirrors the print record's own value, whichever way that is set.
    EXPECT_EQ(shown->cbxShowTemplates->isChecked(), PrnRec().ShowTemplates);
    shown->hide();
}

// Goes through the notes window twice: saved, the entries must survive a reload; skipped, they
// must leave the job as it was.
TEST_F(ShellTest, JobNotesAreEditedAndSurviveSaveAndReload)
{
    const QString file = CopyOfSampleJob(QStringLiteral("notes/job with notes.qzj"));
    OpenJob(file);
    InstallMainJobCommands(*main);
    // Put straight into the job, so the window has an earlier note to show.
    CurrentJob()->JobInfo->Notes = {QStringLiteral("first note")};
    QString shownNotes, skipCaption;
    QTimer::singleShot(0, [&] {
        TFormEditDetails& w = FormEditDetails();
        shownNotes = w.MemoJobNotes->toPlainText();
        skipCaption = w.btnSkip->text();
        QTest::keyClicks(w.EditUserName, QStringLiteral("Ann"));
        QTest::keyClicks(w.EditUserRef, QStringLiteral("R-7"));
        // Replaces the whole text, including the arrow line the window adds after the stored
        // notes. The two lines must come back as two separate notes.
        w.MemoJobNotes->setPlainText(QStringLiteral("first note\nsecond note"));
        w.grab().save(QStringLiteral(QV_BIN_DIR "/shell-jobnotes.png"));
        w.btnSave->click();
    });
    main->Action(QStringLiteral("actEditNotes"))->trigger();
    EXPECT_TRUE(shownNotes.startsWith(QStringLiteral("first note\n --->\n"))) << shownNotes.toStdString();
    EXPECT_EQ(skipCaption, QStringLiteral("&Skip"));
    EXPECT_TRUE(CurrentJob()->GetAltered());
    ASSERT_TRUE(CurrentJob()->SaveTofile(file));
    TJobSet back(nullptr);
    ASSERT_TRUE(back.LoadFromFile(file, false));
    EXPECT_EQ(back.JobInfo->Notes, (QStringList{QStringLiteral("first note"), QStringLiteral("second note")}));
    EXPECT_EQ(back.JobInfo->FUserName, QStringLiteral("Ann"));
    EXPECT_EQ(back.JobInfo->FUserRef, QStringLiteral("R-7"));

    // Skipped: nothing changes; run by the main window it offers "S&kip".
    CurrentJob()->SetAltered(false);
    QTimer::singleShot(0, [&] {
        TFormEditDetails& w = FormEditDetails();
        skipCaption = w.btnSkip->text();
        w.EditUserName->setText(QStringLiteral("Bob"));
        w.btnSkip->click();
    });
    // Called directly with true, which gives the button the caption "S&kip" where the menu command
    // showed "&Skip".
    RunJobNotes(*main, true);
    EXPECT_EQ(skipCaption, QStringLiteral("S&kip"));
    EXPECT_FALSE(CurrentJob()->GetAltered());
    EXPECT_EQ(CurrentJob()->JobInfo->FUserName, QStringLiteral("Ann"));
}

TEST_F(ShellTest, ListManagerOpensBesideTheMainWindowAndSelectsOnThePage)
{
    OpenJob(SampleJobFile());
    InstallMainJobCommands(*main);
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actEditListMan")));
    TFormLISTMAN& w = *FormLISTMAN();
    ASSERT_TRUE(w.isVisible());
    TLabelListSet* lls = CurrentJob()->GetLabelListset();
    ASSERT_GT(lls->Count(), 0);
    EXPECT_EQ(w.ListBox->count(), lls->Count());
    // Starts with no row marked, so only the bricks of the first list can end up selected on the
    // page.
    w.ListBox->clearSelection();
    w.ListBox->item(0)->setSelected(true);
    w.actSelectLabels->trigger();
    EXPECT_EQ(main->SelectedBricks()->GetCount(), lls->GetList(0)->GetAll_Count());
    // First shown left of the main window, 10 pixels above its top (never
    // off the screen's left or top); restored when minimised.
    const QRect m = main->frameGeometry();
    // With the main window at 500 and a manager 300 wide, the left edge lands at 200; with the
    // main window at 200 the sum is -100 and the edge stays at 0.
    EXPECT_EQ(w.frameGeometry().left(), std::max(0, m.left() - w.frameGeometry().width()));
    EXPECT_EQ(w.frameGeometry().top(), std::max(0, m.top() - 10));
    w.showMinimized();
    // Running the command again must bring the same window back from its minimised state.
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actEditListMan")));
    EXPECT_FALSE(w.isMinimized());
    w.hide();
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actTempListMan")));
    EXPECT_TRUE(FormTLISTMAN()->isVisible());
    FormTLISTMAN()->hide();
    // Both managers outlive the commands that opened them, so they are freed here and do not reach
    // the next test with this one's job.
    FreeFormLISTMAN();
    FreeFormTLISTMAN();
}

// The command works as a switch: the first run shows the editor, the second hides it and the third
// shows it again.
TEST_F(ShellTest, FieldEditorShowsTheOneSelectedTemplateAndHides)
{
    OpenJob(SampleJobFile());
    InstallMainJobCommands(*main);
    TCutTemplate* cut = CurrentJob()->TemplateSet->CutTemplateList->GetCutTemplate(0);
    ASSERT_NE(cut, nullptr);
    // With exactly one template selected the editor takes it up and names its kind in the prompt.
    main->SelectedBricks()->Add({cut, nullptr}, false);
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actEditProperties")));
    TfrmFieldEdit& w = *frmFieldEdit();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.GetTemplate(), cut);
    EXPECT_EQ(w.Prompt(), QStringLiteral("Cut template editor"));
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actEditProperties")));
    EXPECT_FALSE(w.isVisible());
    // Several selected: the editor opens on nothing.
    main->SelectedBricks()->Add({CurrentJob()->TemplateSet->CutTemplateList->GetCutTemplate(1), nullptr}, false);
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actEditProperties")));
    // The second cut template was added to the first, so two are selected and the editor must hold
    // no field.
    EXPECT_TRUE(w.Field().isNull());
    FreeFrmFieldEdit();
}
