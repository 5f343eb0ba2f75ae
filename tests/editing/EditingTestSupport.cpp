/*
 * Sets up and clears away the surroundings that the editing tests share, and builds the jobs they
 * work on. For each test the fixture makes a folder, installs the recording shell and answers
 * message dialogs from queues the test fills. A job handed to SetCurrentJob is deleted by
 * TearDown, so a test must not delete it as well. The free functions build sample jobs, write them
 * to disk, save screenshots and pump events until a condition holds.
 */
#include "tests/editing/EditingTestSupport.h"

#include "barcodes/BarCodes.h"
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/EditingClasses.h"
#include "editing/JobOptions.h"
#include "foundation/FieldDefs.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace edtest {

void EditingTest::SetUpTestSuite()
{
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
}

void EditingTest::SetUp()
{
    // Counts through the whole program run, so two tests never share a folder. The numbers start
    // over with the next run, hence the removal of what an earlier one left.
    static int n = 0;
    m_dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("editing-%1").arg(++n));
    QDir(m_dir).removeRecursively();
    QDir().mkpath(m_dir);
    registerEditingClasses();
    SetEditingShell(&shell);
    ResetRememberedFolders();
    // Remembers where the log ends now, so that newLogLines can skip what earlier tests wrote.
    m_logSize = QFileInfo(ErrorLogFileName()).size();
    // Queued answers are used up in order; once they run out, the dialog's default button is
    // taken.
    SetDialogAutomation([this](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        headers << d.Header();
        // A text is taken from the queue just when the dialog shows its input panel, so plain
        // messages use none up.
        if (!d.pnlInput->isHidden() && !inputs.isEmpty())
            d.cbxInput->setEditText(inputs.takeFirst());
        return answers.isEmpty() ? DefaultButtonResult(d) : answers.takeFirst();
    });
}

void EditingTest::TearDown()
{
    // The callback holds this fixture, so it goes first. The job stops being current before it is
    // deleted, so nobody can reach it through CurrentJob() meanwhile.
    SetDialogAutomation(nullptr);
    TJobSet* job = CurrentJob();
    SetCurrentJob(nullptr);
    delete job;
    SetEditingShell(nullptr);
    ResetDocumentHooks();
    InitPrnRec(PrnRec());
    PrnRec().Canvas = nullptr;
}

QStringList EditingTest::newLogLines() const
{
    QFile f(ErrorLogFileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(m_logSize);
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The caller owns the selection and the shell gets a bare pointer to it, so the selection has to
// outlive its use by the shell.
TJobSet* UseOneLabelJob(RecordingShell& shell, std::unique_ptr<TSelectedBricks>& selection)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    job->TemplateSet->MakeCutTemplate(10000, 10000, 60000, 30000);
    job->TemplateSet->MakeUserTemplate(10000, 10000, 60000, 30000, 0, QStringLiteral("List1"));
    SetCurrentJob(job);
    selection = std::make_unique<TSelectedBricks>(nullptr);
    selection->Add(TDocItem{job->GetUserTemplateListset()->getUTL(0)->GetUserTemplate(0), nullptr}, false);
    shell.selection = selection.get();
    return job;
}

// The job is not made current here; until the caller does that, the caller owns it.
TJobSet* MakeLabelJob(const QString& application)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    ts->SetApplication(application);
    ts->SetTemplateName(QStringLiteral("Cable wrap 50x30"));
    ts->SetQzPartNum(QStringLiteral("QZ-5030"));
    ts->MakeCutTemplate(10000, 10000, 50000, 30000);
    ts->MakeCutTemplate(70000, 10000, 50000, 30000);
    ts->MakeUserTemplate(10000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
    ts->MakeUserTemplate(70000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
    TLabelDefinition* d = job->MakeLabelDefinition(50000, 30000, 0, QStringLiteral("Build 1"));
    d->MakeTextField(2000, 2000, 30000, 8000, QString());
    job->MakeLabelBrick(10000, 10000, 50000, 30000, 0, QStringLiteral("List1"), d->UserName());
    job->MakeLabelBrick(70000, 10000, 50000, 30000, 0, QStringLiteral("List1"), d->UserName());
    job->JobInfo->FJobDescription = QStringLiteral("Rack A");
    return job;
}

QString WriteJob(TJobSet& job, const QString& path)
{
    // A failed save is reported but the path is returned anyway, so the test goes on to its load.
    EXPECT_TRUE(job.SaveTofile(path)) << path.toStdString();
    return path;
}

void SaveShot(QWidget& w, const QString& name)
{
    // Pending layout and paint events are handled first, so the picture shows the final state.
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name))) << name.toStdString();
}

void Activate(QWidget& w)
{
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one that already holds returns true at once.
    while (!done()) {
        if (t.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace edtest
