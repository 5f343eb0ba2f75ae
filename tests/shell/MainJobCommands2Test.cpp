// Copy Job, Delete labels and Auto Create Labels on real jobs, the edits
// checked after a save and a reload.
#include "tests/shell/ShellTestSupport.h"

#include "document/CopiedJob.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "shell/MainJobCommands.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>

using namespace shelltest;

namespace {

class MainJobCommands2Test : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
    }
    void Run(const char* command)
    {
        QAction* a = main->Action(QString::fromLatin1(command));
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
    }
    // The label count of the job as saved and read back by the job model.
    static int SavedLabels(const QString& file)
    {
        EXPECT_TRUE(WriteJobFile(file));
        TJobSet reread(nullptr);
        EXPECT_TRUE(reread.LoadFromFile(file, false));
        return reread.NumOfLabelBricks();
    }
};

TEST_F(MainJobCommands2Test, AutoCreateFillsAnEmptyTemplateOnce)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("empty template.qzj"));
    {
        TJobSet job(nullptr);
        SetCurrentJob(&job);
        job.MakeNewTemplate(210000, 297000);
        for (int i = 0; i < 3; ++i) {
            job.MakeCutTemplate(10000 + i * 60000, 10000, 50000, 20000);
            job.MakeUserTemplate(10000 + i * 60000, 10000, 50000, 20000, 0, QStringLiteral("List1"));
        }
        ASSERT_TRUE(job.SaveTofile(file));
        SetCurrentJob(nullptr);
    }
    OpenJob(file);
    ASSERT_EQ(CurrentJob()->NumOfLabelBricks(), 0);
    Run("actEditAutoCreate");
    EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), 3);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    Run("actEditAutoCreate");
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Can't autocreate Labels when some Labels already exist")});
    EXPECT_EQ(SavedLabels(file), 3);
}

TEST_F(MainJobCommands2Test, DeleteRemovesTheSelectedLabels)
{
    const QString file = CopyOfSampleJob(QStringLiteral("delete/sample.qzj"));
    OpenJob(file);
    const int before = CurrentJob()->NumOfLabelBricks();
    TLabelList* list = CurrentJob()->GetLabelListset()->GetList(0);
    ASSERT_TRUE(list && list->Count() > 1);
    main->SelectedBricks()->Add(TDocItem{list->GetLabelBrick(0), nullptr}, false);
    main->SelectedBricks()->Add(TDocItem{list->GetLabelBrick(1), nullptr}, false);
    Run("actEditDelete");
    EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), before - 2);
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
    EXPECT_EQ(SavedLabels(file), before - 2);
}

TEST_F(MainJobCommands2Test, CopyJobKeepsTheJobsData)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("copy/sample.qzj")));
    TCopiedJob::Reset();
    Run("actFileCopy");
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Job sucessfully copied")});
    ASSERT_TRUE(TCopiedJob::Valid());
    EXPECT_TRUE(TCopiedJob::toText().contains(QStringLiteral("100")));
}

} // namespace
