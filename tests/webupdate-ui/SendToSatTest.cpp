// The job export's side of the window: the proposed name and filter, the
// overwrite question that shows the dialog again, the saved and reloaded
// copy written under the export extension, the altered flag, and failures.
// The job file is given by the caller; here a small double records what
// the export asks of it.
#include "document/DocumentClasses.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/senddata/SendToSat.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Brings expected texts into the form in which the fixture records them, so "Disk full" is
// compared as "Diskfull" wherever the dialog breaks its lines.
QString squash(QString s)
{
    return s.remove(QRegularExpression("\\s"));
}

// Works without a server. The job file hooks are replaced by a double whose files hold just the
// job's description, which makes the origin of each written file readable from its content.
class JobExport : public WebUpdateSandbox {
protected:
    void SetUp() override
    {
        WebUpdateSandbox::SetUp();
        registerDocumentClasses();
        SetDialogAutomation([this](TfrmConfirm& d) {
            // The dialog breaks its prompt into lines: kept without white space.
            shown << QString(d.Header() + "|" + d.GetPrompt() + "|" + d.windowTitle()).remove(QRegularExpression("\\s"));
            // Questions take their answers from the front of the list. The empty test comes first,
            // so takeFirst is not called on an empty list, and a test that queues nothing agrees
            // to everything.
            if (d.btnOk->text().contains("Yes"))
                return int(answers.isEmpty() || answers.takeFirst() ? plat::mrOk : plat::mrCancel);
            return int(plat::mrOk);
        });
        // The double keeps the description, so the copy's origin shows.
        TfrmSendToSat::SetJobFileHooks(
            {[this](TJobSet& job, const QString& path, QString& error) {
                 // Recorded before the outcome is known, so a failing attempt is counted too.
                 saves << QFileInfo(path).fileName();
                 // The first save succeeds and later ones fail. The failure thus falls on the
                 // final file, after the temporary one has been written and needs cleaning up.
                 if (failSave && saves.size() > 1) {
                     error = "Disk full";
                     return false;
                 }
                 // The mark is added only for a job the loader below handed out. A final file
                 // written straight from the caller's job would lack it.
                 return writeFile(path, job.JobInfo->FJobDescription.toUtf8() + (loaded.contains(&job) ? " (copy)" : ""));
             },
             [this](const QString& path, QString& error) -> std::unique_ptr<TJobSet> {
                 auto job = std::make_unique<TJobSet>(nullptr);
                 const QByteArray text = readAll(path);
                 if (text.isEmpty()) {
                     error = "Not a job file";
                     return nullptr;
                 }
                 job->JobInfo->SetJobDescription(QString::fromUtf8(text));
                 loaded << job.get();
                 return job;
             }});
        job = std::make_unique<TJobSet>(nullptr);
        job->JobInfo->SetJobDescription("Rack A/B: \"main\"");
    }
    // The hooks capture this fixture and would outlive it, so they are cleared before its members
    // go.
    void TearDown() override
    {
        TfrmSendToSat::SetJobFileHooks({});
        SetDialogAutomation({});
        job.reset();
        WebUpdateSandbox::TearDown();
    }
    TSaveDialogProc dialog()
    {
        return [this](const TSaveDialogRequest& r) {
            requests.push_back(r);
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
    }
    std::unique_ptr<TJobSet> job;
    // Remembers which jobs came from the loader. The pointers are compared and not followed, so it
    // does not matter that the export has already destroyed those jobs.
    QList<const TJobSet*> loaded;
    QStringList shown, saves, chosen;
    QList<bool> answers;
    std::vector<TSaveDialogRequest> requests;
    bool failSave = false;
};

TEST_F(JobExport, TheProposedNameComesFromTheJobFileOrItsDescription)
{
    // A path gives its base name with either kind of separator, whatever the platform. Without a
    // path the description is used, with characters unfit for a file name replaced: slash by "^",
    // colon by "_" and double quotes by single ones, so Rack A/B: "main" becomes Rack A^B_ 'main'.
    const struct {
        const char* jobFile;
        const char* proposed;
    } cases[] = {
        {"/home/u/Jobs/Rack A.qzj", "Rack A.sje"},
        {"C:\\Jobs\\Rack A.qzj", "Rack A.sje"},
        {"", "Rack A^B_ 'main'.sje"},
    };
    for (const auto& c : cases) {
        requests.clear();
        TfrmSendToSat w;
        EXPECT_FALSE(w.ExportJob(*job, c.jobFile, dialog())) << "cancelled";
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].FileName, QLatin1String(c.proposed));
        EXPECT_EQ(requests[0].DefaultExt, QStringLiteral("sje"));
        EXPECT_EQ(requests[0].Filter, QStringLiteral("Vuvizerod Export files (*.sje)|*.sje"));
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        EXPECT_EQ(requests[0].Folder, QDir(desktop).exists() ? desktop : QDir::homePath());
    }
    EXPECT_TRUE(saves.isEmpty()) << "cancelling writes nothing";
}

TEST_F(JobExport, TheCopyIsWrittenUnderTheExportExtensionAndTheJobIsUntouched)
{
    // Both starting values are needed: a save that cleared the flag would go unnoticed with false,
    // and one that set it would go unnoticed with true.
    for (bool altered : {true, false}) {
        SCOPED_TRACE(altered);
        saves.clear();
        shown.clear();
        job->SetAltered(altered);
        const QString out = root.path() + "/Out";
        QDir().mkpath(out);
        // The first pass leaves this file behind. If it stayed, the second pass would ask about
        // overwriting and show two dialogs where one is expected.
        QFile::remove(out + "/Site 1.sje");
        // The extension typed here is replaced and not added to: the result is "Site 1.sje", and
        // no "Site 1.txt" may appear.
        chosen = {out + "/Site 1.txt"};
        TfrmSendToSat w;
        EXPECT_TRUE(w.ExportJob(*job, "/j/Rack A.qzj", dialog()));
        // The export saves twice. The open job goes to a temporary file in the target folder, that
        // file is loaded as a separate job, and the loaded copy is saved under the final name,
        // which keeps the changes of the export away from the open job.
        EXPECT_EQ(saves, (QStringList{"$$xxexpxx$$.exp", "Site 1.sje"}));
        EXPECT_EQ(readAll(out + "/Site 1.sje"), QByteArray("Rack A/B: \"main\" (copy)")) << "the reloaded copy";
        EXPECT_FALSE(QFileInfo::exists(out + "/$$xxexpxx$$.exp"));
        EXPECT_FALSE(QFileInfo::exists(out + "/Site 1.txt"));
        EXPECT_EQ(w.AttachPath(), out + "/");
        EXPECT_EQ(w.Attach(), out + "/");
        EXPECT_EQ(job->GetAltered(), altered);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(squash("Information saved to file|Your data has been saved to file as:" + out
                                               + "/Site 1.sje")));
        EXPECT_TRUE(shown[0].endsWith("|SendtoVuvizerod"));
    }
}

TEST_F(JobExport, DecliningToOverwriteShowsTheDialogAgain)
{
    const QString out = root.path();
    ASSERT_TRUE(writeFile(out + "/Site.sje", "previous"));
    // Only the first two names are used: the first is declined and the second, for the same file,
    // accepted. The third stays in the queue and would show up as an extra request if the dialog
    // came back once too often.
    chosen = {out + "/Site.sje", out + "/Site.sje", out + "/Other.sje"};
    answers = {false, true};
    TfrmSendToSat w;
    EXPECT_TRUE(w.ExportJob(*job, "", dialog()));
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].FileName, QStringLiteral("Site.sje")) << "the dialog comes back where the user was";
    EXPECT_EQ(shown[0], squash("Existing file found|Overwrite previously saved export file?|Send To Vuvizerod"));
    EXPECT_EQ(readAll(out + "/Site.sje"), QByteArray("Rack A/B: \"main\" (copy)"));

    // No to every question, then cancel: nothing written.
    saves.clear();
    requests.clear();
    // One name and one No: the dialog returns, finds the queue empty and is thereby cancelled.
    // That makes two requests and no save.
    chosen = {out + "/Site.sje"};
    answers = {false};
    EXPECT_FALSE(w.ExportJob(*job, "", dialog()));
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(JobExport, AFailureIsReportedAndLeavesNoTemporaryFile)
{
    failSave = true;
    job->SetAltered(true);
    ASSERT_TRUE(writeFile(root.path() + "/Keep.sje", "old export"));
    // The answer list is empty, so the overwrite is agreed to. The old content checked below
    // therefore survives because of how the failure is handled and not because of a refusal.
    chosen = {root.path() + "/Keep.sje"};
    TfrmSendToSat w;
    EXPECT_FALSE(w.ExportJob(*job, "/j/Keep.qzj", dialog()));
    EXPECT_TRUE(job->GetAltered());
    EXPECT_EQ(readAll(root.path() + "/Keep.sje"), QByteArray("old export"));
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/$$xxexpxx$$.exp"));
    ASSERT_FALSE(shown.isEmpty());
    // The last entry is checked because the overwrite question was shown before it.
    EXPECT_EQ(shown.last(), squash("Export not completed|Disk full|Export to Vuvizerod"));

    // Without a job file to write, the export says so.
    TfrmSendToSat::SetJobFileHooks({});
    chosen = {root.path() + "/None.sje"};
    EXPECT_FALSE(w.ExportJob(*job, "/j/None.qzj", dialog()));
    EXPECT_TRUE(shown.last().startsWith("Exportnotcompleted"));
}

// The export through the job model's own files, as the main window wires it:
// the ".sje" written loads again as a Vuvizerod job.
TEST_F(JobExport, TheExportOfARealJobLoadsAgainAsAVuvizerodJob)
{
    // Replaces the double from SetUp with the job model's own save and load, turning their plain
    // false into the error text the export reports.
    TfrmSendToSat::SetJobFileHooks(
        {[](TJobSet& j, const QString& path, QString& error) {
             if (j.SaveTofile(path))
                 return true;
             error = "The job file could not be written";
             return false;
         },
         [](const QString& path, QString& error) -> std::unique_ptr<TJobSet> {
             auto j = std::make_unique<TJobSet>(nullptr);
             if (j->LoadFromFile(path, false))
                 return j;
             error = "Not a job file";
             return nullptr;
         }});
    job->MakeNewTemplate(100000, 50000);
    job->SetAltered(true);
    const QString out = root.path() + "/Real";
    QDir().mkpath(out);
    chosen = {out + "/Site.sje"};
    TfrmSendToSat w;
    ASSERT_TRUE(w.ExportJob(*job, "/j/Rack A.qzj", dialog())) << shown.join('\n').toStdString();
    EXPECT_TRUE(job->GetAltered()) << "the open job keeps its unsaved state";
    EXPECT_FALSE(QFileInfo::exists(out + "/$$xxexpxx$$.exp"));

    TJobSet site(nullptr);
    // The job being loaded is made the current one for the duration of the load. It is a local, so
    // the pointer is taken back before the function can return.
    SetCurrentJob(&site);
    const bool read = site.LoadFromFile(out + "/Site.sje", false);
    // Results are copied into locals first, because the next lines restore the shared state.
    // Loading the export is expected to switch swVuvizerod on for the whole process, and an
    // assertion failing before the restore would leave it on.
    const bool locked = site.JobInfo->FLock, mode = HasFeature(swVuvizerod);
    const QString description = site.JobInfo->FJobDescription;
    SetCurrentJob(nullptr);
    ReplaceFeatures(DefaultFeatures());
    ASSERT_TRUE(read);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(mode);
    EXPECT_EQ(description, job->JobInfo->FJobDescription);
}

} // namespace
