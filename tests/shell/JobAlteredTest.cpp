// The job's altered flag follows changes to the job only: printing, opening
// and closing the data-entry window and clicking a label leave it clear, so
// closing the job asks nothing; a real edit still asks.
#include "tests/shell/ShellTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/EdObj.h"
#include "foundation/Features.h"
#include "printing/PrintShellHooks.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace shelltest;

namespace {

class JobAlteredTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFeatures(TFeatureSet{swVivor}, fmRemove);
        SetDataEntryKeyboardQuery([] { return Qt::AltModifier; });
        InstallMainJobCommands(*main);
        PrintCommandHooks() = {};
    }
    void TearDown() override
    {
        SetDataEntryKeyboardQuery(nullptr);
        PrintCommandHooks() = {};
        ShellTest::TearDown();
    }
    void run(const char* name)
    {
        QAction* a = main->Action(QLatin1String(name));
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
        QApplication::processEvents();
    }
    // Names what set the flag, part by part.
    static std::string alteredParts()
    {
        TJobSet* j = CurrentJob();
        std::string s;
        if (j->FAltered)
            s += " job";
        if (j->JobInfo && j->JobInfo->Altered)
            s += " info";
        if (j->TemplateSet && j->TemplateSet->GetAltered())
            s += " template";
        if (j->Labelset && j->Labelset->GetAltered())
            s += " labels";
        if (j->CounterSet && j->CounterSet->GetAltered())
            s += " counters";
        return s;
    }
};

} // namespace

TEST_F(JobAlteredTest, OnlyChangesMarkTheJobAltered)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("altered/job.qzj")));
    ASSERT_FALSE(CurrentJob()->GetAltered()) << alteredParts();

    // A print to PDF.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    PrintCommandHooks().PrintDialog = [pdf](QPrinter& p, TPrintDialogValues&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(72);
        return true;
    };
    answers = {plat::mrOk};
    run("actFilePrint");
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "after printing:" << alteredParts();

    // A click on a label.
    TBrick* b = CurrentJob()->Labelset->GetLabelBrick_IJ(0, 0);
    const QPoint c(int((b->muLeft() + b->GetmuWidth() / 2) * main->ScaleX),
                   int((b->muTop() + b->GetmuHeight() / 2) * main->ScaleY));
    Press(c.x(), c.y());
    Release(c.x(), c.y());
    ASSERT_EQ(main->SelectedBricks()->GetCount(), 1);
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "after a click:" << alteredParts();

    // The data-entry window opened and closed without a change. (The first
    // session gives the developers' sample the classic editor's own line
    // fields; saved, the job is one the program made.)
    auto session = [this] {
        qvtest::WhenModal<TfrmDataEntry>([](TfrmDataEntry& w) {
            QApplication::processEvents();
            QTest::mouseClick(w.btnFinish, Qt::LeftButton);
        });
        run("actEditDavivUredozer");
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    };
    session();
    if (main->Action(QStringLiteral("actFileSave"))->isEnabled())
        run("actFileSave");
    ASSERT_FALSE(CurrentJob()->GetAltered()) << alteredParts();
    session();
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "after the data entry:" << alteredParts();
    EXPECT_FALSE(main->Action(QStringLiteral("actFileSave"))->isEnabled());

    prompts.clear();
    run("actFileClose");
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();

    // A real change still asks.
    OpenJob(CopyOfSampleJob(QStringLiteral("altered/edited.qzj")));
    TWheel* w = CurrentJob()->CounterSet->getCounter(0)->getWheel(0);
    QStringList cogs = w->Cogs.list();
    cogs << QStringLiteral("new");
    w->Cogs = cogs;
    CurrentJob()->CounterSet->getCounter(0)->FAltered = true;
    prompts.clear();
    answers = {plat::mrNo};
    run("actFileClose");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Overwrite currrent saved job?"))) << prompts[0].toStdString();
}
