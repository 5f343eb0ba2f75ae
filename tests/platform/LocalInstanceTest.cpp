/*
 * Tests how arguments, result codes and requests reach the instance that owns a named endpoint,
 * and how its answer comes back. The encoders and decoders are first checked on their own; then an
 * InstanceServer listens and the Send functions talk to it. The server answers from its thread's
 * event loop, so the tests pump events while a sender runs elsewhere, or leave them unpumped to
 * imitate a hung owner. A handler's true or false returns as Delivered or Rejected, a missing
 * listener gives NoInstance, and an answer that never comes gives Failed.
 */
#include "platform/ipc/LocalInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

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
    // The length is stored high byte first, so changing byte 8 turns a length of 1 into one far
    // beyond the bytes that follow.
    hugeLen[8] = char(0x7F); // length 0x7F000001
    EXPECT_FALSE(DecodeHandOver(hugeLen, back));
    QStringList many;
    // The loop includes its bound, giving one argument more than the limit allows.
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
    // The mask removes the file type bits; what remains must grant access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Names differing only in case lead to the same endpoint.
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

    // The second process is this test binary running the sender case.
    auto runSender = [](const QStringList& args) {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments(qvtest::ChildArguments("LocalInstance.SenderChild"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // One environment variable carries the whole list, joined by a control character that
        // occurs in none of the arguments; the child splits on the same one.
        env.insert("QV_HANDOVER_ARGS", args.join(QChar(0x1F)));
        // The parent's folder travels under another name because the child's XDG_RUNTIME_DIR is
        // replaced before the sender case runs.
        env.insert("QV_HANDOVER_RUNTIME", qEnvironmentVariable("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        p.start();
        EXPECT_TRUE(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        // The server lives on this thread, so one long wait would block the very answer the child
        // is waiting for. Short waits alternate with event processing until the child exits or 20
        // seconds pass.
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        return p.exitCode();
    };
    EXPECT_EQ(runSender({"-NOSPLASH+", "/tmp/job.qzj"}), 0);
    EXPECT_EQ(received, (QStringList{"-NOSPLASH+", "/tmp/job.qzj"}));
    // Exit code 0 here means that the child saw the Rejected it expected, not that the arguments
    // were accepted.
    EXPECT_EQ(runSender({"reject-me"}), 0);
    server.Close();
    EXPECT_EQ(SendToRunningInstance("TQvTestWindow", {"x"}, 500), HandOverResult::NoInstance);
}

// One owner per endpoint while the owner answers; an owner that takes the
// connection and never answers (a hung program) loses the endpoint to the
// next listener, which then answers in its place.
TEST(LocalInstance, ALiveOwnerKeepsItsEndpointAHungOneLosesIt)
{
    QThread ownerThread; // the live owner answers from its own event loop
    ownerThread.start();
    QObject onOwnerThread;
    onOwnerThread.moveToThread(&ownerThread);
    InstanceServer* owner = nullptr;
    // Creating the server on the owner thread ties its events to that thread's loop. The blocking
    // call also keeps the captured locals valid and has owner set before it is used.
    QMetaObject::invokeMethod(&onOwnerThread, [&] {
        owner = new InstanceServer;
        EXPECT_TRUE(owner->Listen("TQvLiveWindow", nullptr));
    }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(InstanceAnswers("TQvLiveWindow", 2000));
    EXPECT_FALSE(InstanceServer().Listen("TQvLiveWindow", nullptr));
    // The server is deleted on its own thread, and before quit(): once that loop has stopped, the
    // queued call would never run and this thread would wait forever.
    QMetaObject::invokeMethod(&onOwnerThread, [&] { delete owner; }, Qt::BlockingQueuedConnection);
    ownerThread.quit();
    ownerThread.wait();

    // This thread runs no events while it waits: its owner never answers.
    auto hung = std::make_unique<InstanceServer>();
    ASSERT_TRUE(hung->Listen("TQvHungWindow", nullptr));
    // Being able to connect is enough for InstanceRunning(), so it is true here although
    // InstanceAnswers() is false for the same owner further down.
    ASSERT_TRUE(InstanceRunning("TQvHungWindow", 200));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(SendToRunningInstance("TQvHungWindow", {"x"}, 700), HandOverResult::Failed);
    EXPECT_LT(t.elapsed(), 3000); // one bound for the whole exchange
    EXPECT_FALSE(InstanceAnswers("TQvHungWindow", 300));
    InstanceServer successor;
    // Unlike the attempt against the live owner above, this one succeeds although the hung server
    // object still exists.
    ASSERT_TRUE(successor.Listen("TQvHungWindow", nullptr));
    EXPECT_TRUE(successor.IsListening());
    // The hung owner recovers and ends: the successor's endpoint stays.
    hung.reset();
    EXPECT_TRUE(InstanceRunning("TQvHungWindow", 200));
}

// The second process of HandOverBetweenTwoProcesses: exits 0 when the hand-over
// had the expected result.
QV_CHILD_ENTRY(LocalInstanceSender, "LocalInstance.SenderChild")
{
    // The test main gave this process a runtime folder of its own; talk to
    // the parent's.
    qputenv("XDG_RUNTIME_DIR", qgetenv("QV_HANDOVER_RUNTIME"));
    const QString packed = qEnvironmentVariable("QV_HANDOVER_ARGS");
    const QStringList args = packed.split(QChar(0x1F));
    const HandOverResult r = SendToRunningInstance("TQvTestWindow", args, 5000);
    // Either outcome can be the right one, so the exit code reports a match with the expectation
    // and not the delivery itself.
    const HandOverResult expected = args.contains("reject-me") ? HandOverResult::Rejected : HandOverResult::Delivered;
    return r == expected ? 0 : 1;
}

namespace {
// The receiver needs the event loop: the sender runs on a worker thread.
template <typename Call>
HandOverResult sendFromWorker(Call&& call)
{
    // r needs no lock: the worker writes it before setting done, and it is read only after join().
    // If the 5 seconds run out, join() still waits for the call to return, which the callers bound
    // with a 2000 ms timeout of their own.
    std::atomic<bool> done{false};
    HandOverResult r = HandOverResult::Failed;
    std::thread t([&] {
        r = call();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    return r;
}
} // namespace

TEST(LocalInstance, ResultCodesReachOnlyAReceiverThatTakesThem)
{
    for (uint16_t code : {uint16_t(0), uint16_t(1), uint16_t(0xF006), uint16_t(0xFFFF)}) {
        // The start value is none of the codes tested, so a decoder that reported success without
        // writing back would be noticed.
        uint16_t back = 0x1234;
        ASSERT_TRUE(DecodeResultCode(EncodeResultCode(code), back));
        EXPECT_EQ(back, code);
    }
    uint16_t back = 0;
    const QByteArray msg = EncodeResultCode(0xF004);
    EXPECT_FALSE(DecodeResultCode(msg.left(5), back));
    EXPECT_FALSE(DecodeResultCode(msg + '\0', back));
    QStringList none;
    // A result code message must not pass for an argument list, as both kinds arrive at the same
    // server.
    EXPECT_FALSE(DecodeHandOver(msg, none)); // not an argument list

    InstanceServer server;
    QStringList args;
    ASSERT_TRUE(server.Listen("TQvCodeWindow", [&](const QStringList& a) {
        args = a;
        return true;
    }));
    auto send = [](auto&& call) { return sendFromWorker(call); };
    // The argument handler would return true, but it has no say over codes; with no code handler
    // set the answer is a refusal.
    EXPECT_EQ(send([] { return SendResultCode("TQvCodeWindow", 0xF004, 2000); }), HandOverResult::Rejected);
    std::vector<uint16_t> codes;
    server.SetCodeHandler([&](uint16_t c) {
        codes.push_back(c);
        return true;
    });
    EXPECT_EQ(send([] { return SendResultCode("TQvCodeWindow", 0xF004, 2000); }), HandOverResult::Delivered);
    EXPECT_EQ(send([] { return SendToRunningInstance("TQvCodeWindow", {"a"}, 2000); }), HandOverResult::Delivered);
    // The code sent before the handler was set is absent: it was refused, not kept for later.
    EXPECT_EQ(codes, std::vector<uint16_t>{0xF004});
    EXPECT_EQ(args, QStringList{"a"});
}

TEST(LocalInstance, RequestsAreAnsweredYesOnlyByTheirHandler)
{
    InstanceRequest back{};
    for (InstanceRequest r : {InstanceRequest::IsBusy, InstanceRequest::CloseWindow}) {
        ASSERT_TRUE(DecodeRequest(EncodeRequest(r), back));
        EXPECT_EQ(back, r);
    }
    // A request value outside the known ones is refused even though the message has the right
    // form.
    EXPECT_FALSE(DecodeRequest(QByteArray("QVRQ") + char(9), back));
    EXPECT_FALSE(DecodeRequest(EncodeRequest(InstanceRequest::IsBusy) + '\0', back));

    InstanceServer server;
    ASSERT_TRUE(server.Listen("TQvRequestWindow", [](const QStringList&) { return true; }));
    auto send = [](InstanceRequest request) {
        return sendFromWorker([request] { return SendRequest("TQvRequestWindow", request, 2000); });
    };
    // No handler: every request is a no.
    EXPECT_EQ(send(InstanceRequest::IsBusy), HandOverResult::Rejected);
    // The handler runs inside the event processing on this thread, so seen needs no lock.
    std::vector<InstanceRequest> seen;
    server.SetRequestHandler([&](InstanceRequest r) {
        seen.push_back(r);
        return r == InstanceRequest::CloseWindow;
    });
    // A handler's no looks the same to the sender as having no handler; only seen shows that the
    // request arrived.
    EXPECT_EQ(send(InstanceRequest::IsBusy), HandOverResult::Rejected);
    EXPECT_EQ(send(InstanceRequest::CloseWindow), HandOverResult::Delivered);
    EXPECT_EQ(seen, (std::vector<InstanceRequest>{InstanceRequest::IsBusy, InstanceRequest::CloseWindow}));
    server.Close();
    EXPECT_EQ(SendRequest("TQvRequestWindow", InstanceRequest::IsBusy, 500), HandOverResult::NoInstance);
}
