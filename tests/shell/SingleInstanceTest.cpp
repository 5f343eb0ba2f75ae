// The real program started twice: the second start hands its arguments to
// the first and ends before any window; the first takes the switch and the
// file, and saves what it had open when it is asked to end.
#include "tests/shell/ShellTestSupport.h"

#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "platform/ipc/LocalInstance.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using namespace shelltest;

namespace {

QString program() { return QStringLiteral(QV_BIN_DIR "/quibrel-vextane"); }

bool waitForInstance(QProcess& first)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (plat::InstanceRunning(MainWindowClass(), 200))
            return true;
        if (first.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
}

// Settings written by another process, as the store reads them now.
QString setting(const QString& key, const QString& name) { return ReadRegString(0, key, name); }

} // namespace

TEST(SingleInstanceTest, SecondStartHandsOverAndEnds)
{
    ASSERT_TRUE(QFileInfo::exists(program()));
    const QString job = CopyOfSampleJob(QStringLiteral("two starts/my job with blanks.qzj"));
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program(), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitForInstance(first)) << first.readAllStandardOutput().toStdString();

    // The second start with a path with blanks, then with a switch: each
    // ends with 0 at once and leaves no instance of its own.
    for (const QStringList& args : {QStringList{job}, QStringList{QStringLiteral("-NOSPLASH+")}}) {
        QProcess second;
        QElapsedTimer t;
        t.start();
        second.start(program(), args);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    // The first answers at once and handles the arguments afterwards.
    EXPECT_TRUE(WaitFor([] { return !setting(QStringLiteral("settings"), QStringLiteral("featNOSPLASH")).isEmpty(); },
                        10000));

    // Asked to end, the first instance shuts down step by step: the handed
    // file was open, whole.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(setting(CurrentFilesKey(), QStringLiteral("Job")), job);
    QStringList closed;
    ASSERT_TRUE(ReadRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), closed));
    EXPECT_EQ(closed, QStringList{job});
}

// A first instance that is hung: its endpoint takes the connection and never
// answers. The second start waits a bounded time for the answer, then starts
// as the program, takes the endpoint over and opens the file it was given.
TEST(SingleInstanceTest, AHungFirstInstanceDoesNotSwallowTheStart)
{
    const QString job = CopyOfSampleJob(QStringLiteral("hung first/job.qzj"));
    const QString endpoint = plat::InstanceEndpointPath(MainWindowClass());
    ASSERT_FALSE(endpoint.isEmpty());
    QLocalServer::removeServer(endpoint);
    QLocalServer hung; // never reads, never answers: its backlog accepts
    ASSERT_TRUE(hung.listen(endpoint));
    ASSERT_TRUE(plat::InstanceRunning(MainWindowClass(), 200));

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    second.start(program(), {job});
    ASSERT_TRUE(second.waitForStarted(10000));
    // It answers on the endpoint as the running program within the wait.
    bool answers = false;
    while (!answers && t.elapsed() < 30000 && second.state() == QProcess::Running) {
        const plat::HandOverResult r = plat::SendRequest(MainWindowClass(), plat::InstanceRequest::IsBusy, 500);
        answers = r == plat::HandOverResult::Delivered || r == plat::HandOverResult::Rejected;
        if (!answers)
            QThread::msleep(100);
    }
    ASSERT_TRUE(answers) << "the start ended or never listened; exit code " << second.exitCode();
    EXPECT_LT(t.elapsed(), kHandOverWaitMs + 15000);

    second.terminate();
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(setting(CurrentFilesKey(), QStringLiteral("Job")), job); // the file was open
    hung.close();
}
