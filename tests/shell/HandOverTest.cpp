// A job file handed over by a second start while another job is open: the
// open job is asked about and saved under its own name, the name changes
// only once the new job loaded, and nothing that works on the open job (the
// data-entry window, a print run, a LinkWare Live request) has it replaced
// or freed under it; the file opens once they ended.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "foundation/Features.h"
#include "linkware/classLinkwareLiveAPI.h"
#include "printing/PrintShellHooks.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "tests/linkware/LinkwareTestSupport.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The job description the file holds, as the job model reads it.
QString descriptionIn(const QString& path)
{
    TJobSet job(nullptr);
    return job.LoadFromFile(path, false) ? job.JobInfo->FJobDescription : QStringLiteral("(unreadable)");
}

class HandOverTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFeatures(TFeatureSet{swVivor}, fmRemove);
        SetDataEntryKeyboardQuery([] { return Qt::AltModifier; }); // the classic editor
        InstallMainJobCommands(*main);
        PrintCommandHooks() = {};
        const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("hand over"));
        QDir(dir).removeRecursively();
        a = CopyOfSampleJob(QStringLiteral("hand over/A.qzj"));
        b = ThreeTemplateJob(QDir(dir).filePath(QStringLiteral("B.qzj")), true);
        aBefore = contents(a);
        bBefore = contents(b);
        OpenJob(a);
        jobA = CurrentJob();
    }
    void TearDown() override
    {
        SetDataEntryKeyboardQuery(nullptr);
        PrintCommandHooks() = {};
        ShellTest::TearDown();
    }
    void editA()
    {
        CurrentJob()->JobInfo->SetJobDescription(QStringLiteral("edited in A"));
        CurrentJob()->SetAltered(true);
    }
    // Hands b over as a second start does and waits until it was taken.
    void handOver(const QString& file)
    {
        main->ExecMessageEvent({file});
        ASSERT_TRUE(WaitFor([] { return CommandLineFileToOpen().isEmpty(); }));
        QApplication::processEvents();
    }
    bool showsA() const { return main->JobFullFileName() == a && main->windowTitle().endsWith(a); }

    QString a, b;
    QByteArray aBefore, bBefore;
    TJobSet* jobA = nullptr;
};

// The save question is about A under A's name; B's file is never written.
TEST_F(HandOverTest, TheOpenJobIsAskedAboutAndSavedUnderItsOwnName)
{
    struct Case {
        const char* name;
        int answer;
        bool damagedB;
        bool aWritten; // A's file holds the edit
        bool opensB;
    };
    const Case cases[] = {
        {"Yes", plat::mrYes, false, true, true},
        {"No", plat::mrNo, false, false, true},
        {"Cancel", plat::mrCancel, false, false, false},
        {"damaged B, Yes", plat::mrYes, true, true, false},
        {"damaged B, No", plat::mrNo, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (CurrentJob())
            CurrentJob()->SetAltered(false); // the case before asks nothing more
        QFile::remove(a);
        ASSERT_TRUE(QFile::copy(SampleJobFile(), a));
        if (c.damagedB) {
            QFile f(b);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bBefore.left(bBefore.size() / 3));
        } else {
            QFile::remove(b);
            ThreeTemplateJob(b, true);
        }
        const QByteArray bNow = contents(b);
        OpenJob(a);
        TJobSet* open = CurrentJob();
        editA();
        prompts.clear();
        answers = {c.answer};
        handOver(b);
        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Overwrite currrent saved job?"))) << prompts[0].toStdString();
        EXPECT_EQ(contents(b), bNow) << "B's file was written";
        EXPECT_EQ(descriptionIn(a) == QStringLiteral("edited in A"), c.aWritten);
        if (c.opensB) {
            EXPECT_EQ(main->JobFullFileName(), b);
            EXPECT_TRUE(main->windowTitle().endsWith(b)) << main->windowTitle().toStdString();
            EXPECT_EQ(CurrentJob()->JobInfo->FJobDescription, QString());
            EXPECT_FALSE(CurrentJob()->GetAltered());
            continue;
        }
        EXPECT_TRUE(showsA()) << main->JobFullFileName().toStdString() << " / " << main->windowTitle().toStdString();
        ASSERT_EQ(CurrentJob(), open);
        EXPECT_EQ(CurrentJob()->JobInfo->FJobDescription, QStringLiteral("edited in A"));
        // The next save goes to A as well.
        if (!c.aWritten) {
            EXPECT_TRUE(CurrentJob()->GetAltered());
            prompts.clear();
            answers = {plat::mrYes};
            EXPECT_TRUE(main->ExecuteMainAction(QStringLiteral("actFileSave")));
            QApplication::processEvents();
            EXPECT_EQ(descriptionIn(a), QStringLiteral("edited in A")) << prompts.join('|').toStdString();
            EXPECT_EQ(contents(b), bNow);
        }
    }
}

// A hand-over while the data-entry window is open waits for it to close;
// keys typed meanwhile reach the job the window shows.
TEST_F(HandOverTest, WaitsForTheDataEntryWindow)
{
    bool ran = false, sameJob = false;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        ran = true;
        QApplication::processEvents();
        main->ExecMessageEvent({b});
        QTest::qWait(500);
        sameJob = CurrentJob() == jobA && showsA() && !CommandLineFileToOpen().isEmpty();
        if (sameJob) {
            QWidget* typed = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
            QTest::keyClicks(typed, QStringLiteral("x"));
            QTest::qWait(300);
        }
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->Action(QStringLiteral("actEditDavivUredozer"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(ran);
    EXPECT_TRUE(sameJob) << "the job was replaced under the data-entry window";
    ASSERT_TRUE(WaitFor([&] { return main->JobFullFileName() == b; }));
    EXPECT_TRUE(main->windowTitle().endsWith(b));
}

// During a LinkWare Live request (its local event loop runs queued events)
// the job stays; the file opens after the answer.
TEST_F(HandOverTest, WaitsForALinkwareRequest)
{
    LinkwareTestServer& server = LinkwareTestServer::instance();
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString host = LinkwareApiHost(), ca = LinkwareCAFile();
    SetLinkwareApiHost(server.host());
    SetLinkwareCAFile(server.caFile());
    server.clearControl();
    bool delivered = false, laterEventRan = false;
    QTimer::singleShot(0, main.get(), [&] {
        main->ExecMessageEvent({b});
        delivered = true;
        // Queued after the hand-over's own open: once it ran, that one ran too.
        QMetaObject::invokeMethod(main.get(), [&] { laterEventRan = true; }, Qt::QueuedConnection);
    });
    TLinkwareCustomAPIRequest request(lwdata::AcmeId, lwdata::AcmeToken);
    request.setPath({QStringLiteral("customs")});
    const bool answered = request.Get();
    const bool ranInside = laterEventRan;
    TJobSet* during = CurrentJob();
    const QString nameDuring = main->JobFullFileName();
    SetLinkwareApiHost(host);
    SetLinkwareCAFile(ca);
    EXPECT_TRUE(answered) << request.StatusText().toStdString();
    ASSERT_TRUE(delivered);
    ASSERT_TRUE(ranInside) << "the request's loop ran no queued events";
    EXPECT_EQ(during, jobA);
    EXPECT_EQ(nameDuring, a);
    ASSERT_TRUE(WaitFor([&] { return main->JobFullFileName() == b; }));
}

} // namespace
