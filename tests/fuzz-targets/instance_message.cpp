// The single-instance hand-over (platform/ipc): what a second start of the
// program, or the update tool, sends to the running one. The fuzzer's input
// after the first byte goes over a local socket to a listening instance in
// pieces whose size the first byte sets, as a slow sender delivers them; the
// arguments handled must be what the message begins with, and a message
// that decodes must encode back to the same bytes.
#include "FuzzSupport.h"

#include "platform/ipc/LocalInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kWindowClass = QStringLiteral("TQvFuzzMain");
plat::InstanceServer* g_server = nullptr;
QStringList g_received;
bool g_argumentsHandled = false;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    const QString runtime = qvfuzz::Sandbox() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    if (qvfuzz::WritingSeeds()) {
        qvfuzz::WriteSeed(QStringLiteral("open-job"),
                          QByteArray(1, '\3') + plat::EncodeHandOver({QStringLiteral("/jobs/Rack 1.qzj")}));
        qvfuzz::WriteSeed(QStringLiteral("print-options"),
                          QByteArray(1, '\0') + plat::EncodeHandOver({QStringLiteral("-p"), QStringLiteral("Größe.qzj"),
                                                                      QString()}));
        qvfuzz::WriteSeed(QStringLiteral("result-code"), QByteArray(1, '\1') + plat::EncodeResultCode(3));
        qvfuzz::WriteSeed(QStringLiteral("request"),
                          QByteArray(1, '\2') + plat::EncodeRequest(plat::InstanceRequest::CloseWindow));
        qvfuzz::SeedsDone();
    }
    g_server = new plat::InstanceServer();
    if (!g_server->Listen(kWindowClass, [](const QStringList& args) {
            g_received = args;
            g_argumentsHandled = true;
            return true;
        })) {
        std::fprintf(stderr, "fuzz: cannot listen\n");
        std::exit(2);
    }
    g_server->SetCodeHandler([](uint16_t) { return true; });
    g_server->SetRequestHandler([](plat::InstanceRequest) { return true; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + qsizetype(data[0]) * 97;
    const QByteArray message = qvfuzz::Input(data + 1, size - 1);
    g_received.clear();
    g_argumentsHandled = false;
    QLocalSocket socket;
    socket.connectToServer(g_server->EndpointPath());
    if (!socket.waitForConnected(2000))
        fail("the instance does not accept a connection");
    QByteArray answer;
    for (qsizetype at = 0; at < message.size() && socket.state() == QLocalSocket::ConnectedState; at += piece) {
        socket.write(message.mid(at, piece));
        socket.flush();
        QCoreApplication::processEvents();
    }
    // A message still short of its declared length waits for more: no answer.
    for (int round = 0; round < 40 && answer.isEmpty() && socket.state() == QLocalSocket::ConnectedState; ++round) {
        QCoreApplication::processEvents();
        socket.waitForReadyRead(0);
        answer += socket.readAll();
    }
    socket.abort();
    QCoreApplication::processEvents();
    if (answer.size() > 1 || (answer.size() == 1 && answer[0] != '\x06' && answer[0] != '\x15'))
        fail("the instance answered something other than one acknowledgement byte");
    // The instance takes the first complete message; what follows it on the
    // connection is never read.
    if (g_argumentsHandled && !message.startsWith(plat::EncodeHandOver(g_received)))
        fail("the instance handled arguments the message does not begin with");
    QStringList decoded;
    if (plat::DecodeHandOver(message, decoded) && plat::EncodeHandOver(decoded) != message)
        fail("a decoded hand-over does not encode back to its message");
    return 0;
}
