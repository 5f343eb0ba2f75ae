#include "platform/ipc/LocalInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace plat;

TEST(LocalInstance, MessageRoundTripAndLimits)
{
    const QStringList args{"-NOSPLASH+", "/home/u/Jobs/a b.qzj", QString::fromUtf8("Ünïcode")};
    QStringList back;
    ASSERT_TRUE(DecodeHandOver(EncodeHandOver(args), back));
    EXPECT_EQ(back, args);
    ASSERT_TRUE(DecodeHandOver(EncodeHandOver({}), back));
    EXPECT_TRUE(back.isEmpty());

    QByteArray msg = EncodeHandOver(args);
    EXPECT_FALSE(DecodeHandOver(msg.left(msg.size() - 1), back)); // short
    EXPECT_FALSE(DecodeHandOver(msg + "x", back));                // trailing bytes
    QByteArray badMagic = msg;
    badMagic[0] = 'X';
    EXPECT_FALSE(DecodeHandOver(badMagic, back));
    QByteArray hugeLen = EncodeHandOver({"a"});
    hugeLen[8] = char(0x7F); // length 0x7F000001
    EXPECT_FALSE(DecodeHandOver(hugeLen, back));
    QStringList many;
    for (int i = 0; i <= HandOverLimits::MaxArguments; ++i)
        many << "x";
    EXPECT_FALSE(DecodeHandOver(EncodeHandOver(many), back));
}

TEST(LocalInstance, EndpointFolderIsPrivate)
{
    const QString folder = InstanceEndpointFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(InstanceEndpointPath("TFormMain"), InstanceEndpointPath("tformmain"));
}

TEST(LocalInstance, HandOverBetweenTwoProcesses)
{
    InstanceServer server;
    QStringList received;
    ASSERT_TRUE(server.Listen("TQvTestWindow", [&](const QStringList& a) {
        received = a;
        return !a.contains("reject-me");
    }));
    EXPECT_FALSE(InstanceServer().Listen("TQvTestWindow", nullptr)); // one owner per endpoint

    // The second process is this test binary running the sender case.
    auto runSender = [](const QStringList& args) {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({"--gtest_filter=LocalInstance.SenderChild"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_HANDOVER_ARGS", args.join(QChar(0x1F)));
        env.insert("QV_HANDOVER_RUNTIME", qEnvironmentVariable("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        p.start();
        EXPECT_TRUE(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        return p.exitCode();
    };
    EXPECT_EQ(runSender({"-NOSPLASH+", "/tmp/job.qzj"}), 0);
    EXPECT_EQ(received, (QStringList{"-NOSPLASH+", "/tmp/job.qzj"}));
    EXPECT_EQ(runSender({"reject-me"}), 0);
    server.Close();
    EXPECT_EQ(SendToRunningInstance("TQvTestWindow", {"x"}, 500), HandOverResult::NoInstance);
}

// Runs only as the child of HandOverBetweenTwoProcesses.
TEST(LocalInstance, SenderChild)
{
    if (!qEnvironmentVariableIsSet("QV_HANDOVER_ARGS"))
        GTEST_SKIP() << "child process of the hand-over test";
    // The test main gave this process a runtime folder of its own; talk to
    // the parent's.
    qputenv("XDG_RUNTIME_DIR", qgetenv("QV_HANDOVER_RUNTIME"));
    const QString packed = qEnvironmentVariable("QV_HANDOVER_ARGS");
    const QStringList args = packed.split(QChar(0x1F));
    const HandOverResult r = SendToRunningInstance("TQvTestWindow", args, 5000);
    if (args.contains("reject-me"))
        EXPECT_EQ(r, HandOverResult::Rejected);
    else
        EXPECT_EQ(r, HandOverResult::Delivered);
}
