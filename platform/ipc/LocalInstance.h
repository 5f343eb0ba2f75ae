#pragma once
// Single-instance hand-over between two processes of one user: the running
// program listens on a local socket named after its window class (compared
// without case) in a per-user folder of mode 0700; a second start sends its
// arguments as a length-prefixed list and waits until they were handled.
//
// Wire format (integers unsigned big-endian), one message per connection:
//   arguments: "QVHO" magic, 32-bit argument count, then per argument its
//     32-bit UTF-8 byte length and the bytes;
//   result code (the update tool reporting to the main window): "QVRC"
//     magic and the 16-bit code, nothing more;
//   request (the main window asking the update tool): "QVRQ" magic and one
//     byte, 1 "are you busy", 2 "close your window".
// The receiver answers one byte 0x06 once its handler ran, or 0x15 when it
// rejected the message (a request: 0x06 for yes, 0x15 for no). Limits: 64 arguments, 32 KiB per argument, 256 KiB
// in all; anything beyond, a short read or bad UTF-8 rejects the whole
// message. A receiver without a code handler rejects result codes.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace plat {

// The folder of the endpoints: $XDG_RUNTIME_DIR/quibrel-vextane (falling back
// to the temp folder + "/quibrel-vextane-<uid>"), created with mode 0700.
// Empty when the folder exists with another owner or looser permissions
// than 0700 and cannot be tightened: no endpoint is then used.
QString InstanceEndpointFolder();
QString InstanceEndpointPath(const QString& windowClass);

struct HandOverLimits {
    static constexpr int MaxArguments = 64;
    static constexpr int MaxArgumentBytes = 32 * 1024;
    static constexpr int MaxTotalBytes = 256 * 1024;
};

QByteArray EncodeHandOver(const QStringList& arguments);
// Decodes a complete message; false for anything malformed or too big.
bool DecodeHandOver(const QByteArray& data, QStringList& arguments);
QByteArray EncodeResultCode(uint16_t code);
bool DecodeResultCode(const QByteArray& data, uint16_t& code);

enum class InstanceRequest : uint8_t { IsBusy = 1, CloseWindow = 2 };
QByteArray EncodeRequest(InstanceRequest request);
bool DecodeRequest(const QByteArray& data, InstanceRequest& request);

class InstanceServer : public QObject {
public:
    // Handler of a received list; returns false to reject it.
    using Handler = std::function<bool(const QStringList& arguments)>;
    // Handler of a received result code; returns false to reject it.
    using CodeHandler = std::function<bool(uint16_t code)>;

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Starts listening; a stale endpoint is taken over: the socket file of a
    // crashed run, or one whose owner accepts and does not answer within a
    // second. False when another live instance owns the endpoint or the
    // folder is unsafe.
    bool Listen(const QString& windowClass, Handler handler);
    // Accepts result codes besides argument lists from now on.
    void SetCodeHandler(CodeHandler handler) { m_codeHandler = std::move(handler); }
    // Answers requests from now on (true: yes); without one every request
    // is answered no.
    using RequestHandler = std::function<bool(InstanceRequest request)>;
    void SetRequestHandler(RequestHandler handler) { m_requestHandler = std::move(handler); }
    void Close();
    bool IsListening() const;
    QString EndpointPath() const;

private:
    void onConnection();
    void onData(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> m_server;
    QString m_path;       // the endpoint while listening
    uint64_t m_inode = 0; // its socket file, which Close removes only if still ours
    Handler m_handler;
    CodeHandler m_codeHandler;
    RequestHandler m_requestHandler;
};

// True when a running instance listens under that window class.
bool InstanceRunning(const QString& windowClass, int timeoutMs = 500);
// True when the instance listening under that window class answers a
// request within the time (a hung one accepts and never answers).
bool InstanceAnswers(const QString& windowClass, int timeoutMs = 1000);

enum class HandOverResult { NoInstance, Delivered, Rejected, Failed };
// Sends the arguments to the running instance and waits for its answer, at
// most timeoutMs for the whole exchange: Failed when none came.
HandOverResult SendToRunningInstance(const QString& windowClass, const QStringList& arguments, int timeoutMs = 5000);
// Sends one result code to the instance listening under that window class.
HandOverResult SendResultCode(const QString& windowClass, uint16_t code, int timeoutMs = 5000);
// Asks the instance listening under that window class: Delivered is yes,
// Rejected is no, NoInstance when nobody listens.
HandOverResult SendRequest(const QString& windowClass, InstanceRequest request, int timeoutMs = 2000);

} // namespace plat
