/*
 * Passes one short message per connection between two processes over a local socket. A sender
 * connects, writes a framed message and blocks for one reply byte; the receiver gathers bytes
 * until the frame is whole, runs the handler for its kind and answers. Sender and receiver meet
 * through InstanceEndpointPath, so both must see the same runtime or temp folder. Listen first
 * probes the endpoint as an ordinary sender would, and Close removes the socket file only while it
 * is still the one Listen put there. The receiving side is driven by Qt signals and needs an event
 * loop, while the sending side blocks its caller.
 */
#include "platform/ipc/LocalInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace plat {

namespace {

// The three magics share one length, so onData can wait for kMagic.size() bytes and then compare
// against any of them.
const QByteArray kMagic("QVHO");
const QByteArray kCodeMagic("QVRC");
const QByteArray kRequestMagic("QVRQ");
// Four magic bytes and two of code; a request below is four and one. Both kinds have a fixed size
// and carry no length field.
constexpr qsizetype kCodeMessageSize = 6;
constexpr qsizetype kRequestMessageSize = 5;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
// How long a listener about to take over an endpoint waits for its owner.
constexpr int kAnswerWaitMs = 1000;

// Looks at the path itself with lstat, so a symbolic link in the folder's place fails the
// directory test instead of being followed. It can change the folder: loose permissions on one we
// own are tightened, not just reported.
bool folderIsPrivate(const QString& path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Any group or other bit counts: 0755 & 077 is 055, so chmod follows, while 0700 & 077 is 0
    // and the mode stays as it is.
    if ((st.st_mode & 077) != 0) {
        if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
            return false;
    }
    return true;
}

QString ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing folder is the normal case after the first run, so EEXIST goes on to the
    // ownership and mode test. mkdir makes one level only; the parent must exist.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return folderIsPrivate(path) ? path : QString();
}

// The peer must run as this user; the folder's mode already keeps others
// out, this also covers a socket reached some other way.
bool peerIsSameUser(QLocalSocket* socket)
{
    // The kernel fills in these credentials, so the peer cannot choose what it reports. If they
    // cannot be had, the peer counts as a stranger.
    ucred cred{};
    socklen_t len = sizeof(cred);
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

void answer(QLocalSocket* socket, bool accepted)
{
    // Exactly one byte goes out before the connection is closed. The disconnect leads to the
    // deleteLater set up in onConnection, so the socket must not be kept after this call.
    socket->write(accepted ? &kAck : &kNak, 1);
    socket->flush();
    socket->disconnectFromServer();
}

// One deadline for the whole exchange: an instance that accepts the
// connection and never answers (hung, or stopped in a debugger) costs the
// sender timeoutMs, not that per step.
HandOverResult sendMessage(const QString& windowClass, const QByteArray& message, int timeoutMs)
{
    const QString path = InstanceEndpointPath(windowClass);
    if (path.isEmpty() || !QFile::exists(path))
        return HandOverResult::NoInstance;
    QDeadlineTimer deadline(std::max(timeoutMs, 0));
    // At least 1 ms is handed to each wait, even when the deadline has passed. A timeoutMs of 0 or
    // less therefore still gives the connection attempt 1 ms.
    auto left = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 1)); };
    QLocalSocket socket;
    socket.connectToServer(path);
    // Up to here nothing was sent, so NoInstance is certain to mean an undelivered message. From
    // the write on, a problem is Failed, because the receiver may already have acted on it.
    if (!socket.waitForConnected(left()))
        return HandOverResult::NoInstance;
    socket.write(message);
    // One wait may cover only part of a large message, hence the loop until Qt's write buffer is
    // empty.
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(left()))
            return HandOverResult::Failed;
    while (socket.bytesAvailable() < 1)
        if (deadline.hasExpired() || !socket.waitForReadyRead(left()))
            return HandOverResult::Failed;
    char reply = 0;
    socket.read(&reply, 1);
    socket.disconnectFromServer();
    // kAck alone means success; any other byte, not just kNak, counts as a rejection.
    return reply == kAck ? HandOverResult::Delivered : HandOverResult::Rejected;
}

} // namespace

QString InstanceEndpointFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder has to pass the same test as our own folder inside it. If either fails,
    // the temp folder is used.
    if (!runtime.isEmpty() && folderIsPrivate(runtime)) {
        const QString dir = ensurePrivateFolder(runtime + QStringLiteral("/quibrel-vextane"));
        if (!dir.isEmpty())
            return dir;
    }
    // The user id keeps the users of a shared temp folder apart: user 1000 gets a folder ending in
    // "-1000".
    return ensurePrivateFolder(QDir::tempPath() + QStringLiteral("/quibrel-vextane-%1").arg(::getuid()));
}

QString InstanceEndpointPath(const QString& windowClass)
{
    const QString folder = InstanceEndpointFolder();
    if (folder.isEmpty())
        return QString();
    QString name;
    // Only ASCII letters and digits survive, in lower case, so the name cannot hold a path
    // separator: "Main_Form.1" becomes "mainform1.sock". Classes that differ only in the dropped
    // characters share an endpoint.
    for (QChar c : windowClass.toLower())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
    if (name.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + name + QStringLiteral(".sock");
}

// The limits are not applied here; a list beyond them is encoded and then refused by the decoder.
// The list {"ab"} takes 14 bytes: magic, count 1, length 2 and the two letters.
QByteArray EncodeHandOver(const QStringList& arguments)
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds.setByteOrder(QDataStream::BigEndian);
    // Raw writing matters: the stream operator for a QByteArray would put a length of its own in
    // front.
    ds.writeRawData(kMagic.constData(), kMagic.size());
    ds << static_cast<quint32>(arguments.size());
    for (const QString& a : arguments) {
        const QByteArray utf8 = a.toUtf8();
        ds << static_cast<quint32>(utf8.size());
        ds.writeRawData(utf8.constData(), static_cast<int>(utf8.size()));
    }
    return out;
}

bool DecodeHandOver(const QByteArray& data, QStringList& arguments)
{
    // The result is filled only at the very end, so a false return leaves the caller with an empty
    // list, never a partial one.
    arguments.clear();
    // The largest size a valid message can have: 262144 bytes of text, 8 of header and 64 length
    // fields of 4 bytes, 262408 in all. onData uses the same cap.
    if (data.size() > HandOverLimits::MaxTotalBytes + 8 + 4 * HandOverLimits::MaxArguments)
        return false;
    if (data.size() < 8 || !data.startsWith(kMagic))
        return false;
    auto readU32 = [&](qsizetype pos, quint32& v) {
        if (pos + 4 > data.size())
            return false;
        // Read as unsigned bytes, since a plain char of 0x80 or more may be negative and would
        // spoil the higher bits when widened.
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + pos);
        v = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        return true;
    };
    quint32 count = 0;
    if (!readU32(4, count) || count > static_cast<quint32>(HandOverLimits::MaxArguments))
        return false;
    qsizetype pos = 8;
    qsizetype total = 0;
    QStringList out;
    for (quint32 i = 0; i < count; ++i) {
        quint32 len = 0;
        if (!readU32(pos, len))
            return false;
        pos += 4;
        // The length is compared with what remains instead of being added to pos first. readU32
        // has just shown that pos is within the data, so the difference cannot be negative.
        if (len > static_cast<quint32>(HandOverLimits::MaxArgumentBytes) || static_cast<qsizetype>(len) > data.size() - pos)
            return false;
        // Counts text bytes alone. The size test at the top leaves room for 64 length fields, so a
        // list with fewer arguments could otherwise slip a little over the text limit.
        total += len;
        if (total > HandOverLimits::MaxTotalBytes)
            return false;
        const QByteArray bytes = data.mid(pos, len);
        // Stateless makes a sequence cut off at the end of an argument an error instead of
        // something held for the next call. The decoding happens on conversion to QString, so
        // hasError is meaningful only after that.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError() || text.contains(QChar(0)))
            return false;
        out << text;
        pos += len;
    }
    if (pos != data.size())
        return false; // trailing bytes: not a message of ours
    arguments = out;
    return true;
}

QByteArray EncodeResultCode(uint16_t code)
{
    // High byte first: code 0x0102 ends the message with the bytes 01 02.
    return kCodeMagic + QByteArray(1, char(code >> 8)) + QByteArray(1, char(code & 0xFF));
}

bool DecodeResultCode(const QByteArray& data, uint16_t& code)
{
    // The size must match exactly, so a message with extra bytes fails too; code is then left
    // untouched.
    if (data.size() != kCodeMessageSize || !data.startsWith(kCodeMagic))
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    code = uint16_t((p[4] << 8) | p[5]);
    return true;
}

QByteArray EncodeRequest(InstanceRequest request)
{
    return kRequestMagic + QByteArray(1, char(request));
}

bool DecodeRequest(const QByteArray& data, InstanceRequest& request)
{
    if (data.size() != kRequestMessageSize || !data.startsWith(kRequestMagic))
        return false;
    const auto kind = uint8_t(data.at(4));
    // Unknown numbers are turned away before the cast, so handlers see only the named requests. A
    // new request has to be added here as well.
    if (kind != uint8_t(InstanceRequest::IsBusy) && kind != uint8_t(InstanceRequest::CloseWindow))
        return false;
    request = InstanceRequest(kind);
    return true;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer()
{
    Close();
}

bool InstanceServer::Listen(const QString& windowClass, Handler handler)
{
    // An earlier endpoint of this object goes first. Otherwise the probe below could reach our own
    // server, which cannot answer while this thread is waiting.
    Close();
    const QString path = InstanceEndpointPath(windowClass);
    if (path.isEmpty())
        return false;
    // A live instance answers; an endpoint that takes the connection and
    // never answers belongs to a hung run and is taken over, as is the
    // socket file of a crashed one.
    if (InstanceRunning(windowClass, 300) && InstanceAnswers(windowClass, kAnswerWaitMs))
        return false;
    // Bound under a name of its own and renamed into place: the endpoint is
    // replaced in one step, and a hung owner that recovers and closes later
    // removes only its own file, never this one (Close checks the inode).
    const QString fresh = path + QStringLiteral(".%1.new").arg(::getpid());
    // A crashed process with the same process id may have left this name behind, and listen fails
    // on a name that exists.
    QLocalServer::removeServer(fresh);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    if (!m_server->listen(fresh)) {
        m_server.reset();
        return false;
    }
    ::chmod(QFile::encodeName(fresh).constData(), 0600);
    struct stat st{};
    // A rename keeps the inode, so the number read at the final path identifies our socket file
    // for Close.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0 ||
        ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        m_server.reset();
        QFile::remove(fresh);
        return false;
    }
    m_path = path;
    m_inode = st.st_ino;
    m_handler = std::move(handler);
    // Connecting this late loses nothing: newConnection is raised from the event loop, which does
    // not run before Listen returns.
    QObject::connect(m_server.get(), &QLocalServer::newConnection, this, [this] { onConnection(); });
    return true;
}

void InstanceServer::Close()
{
    if (!m_server)
        return;
    // The server knows only the temporary name it was bound under, so the renamed file has to be
    // removed by hand below. The handlers stay set for a later Listen.
    m_server->close();
    m_server.reset();
    struct stat st{};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && st.st_ino == m_inode)
        QFile::remove(m_path);
    m_path.clear();
}

bool InstanceServer::IsListening() const
{
    return m_server && m_server->isListening();
}

QString InstanceServer::EndpointPath() const
{
    return m_server ? m_path : QString();
}

void InstanceServer::onConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The bytes received so far live on the socket itself, so each connection has its own
        // buffer and it goes away with the socket.
        socket->setProperty("qvBuffer", QByteArray());
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onData(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data that came in before readyRead was connected may raise no further signal, so it is
        // handled at once.
        if (socket->bytesAvailable() > 0)
            onData(socket);
    }
}

void InstanceServer::onData(QLocalSocket* socket)
{
    // A message may arrive in several pieces; each call joins the new bytes to the kept ones and
    // judges the whole again from the start.
    QByteArray buffer = socket->property("qvBuffer").toByteArray() + socket->readAll();
    const qsizetype cap = HandOverLimits::MaxTotalBytes + 8 + 4 * HandOverLimits::MaxArguments;
    if (buffer.size() > cap) {
        answer(socket, false);
        return;
    }
    auto keep = [&] { socket->setProperty("qvBuffer", buffer); };
    // Two bytes "QV" could still begin any of the three kinds, so nothing is decided before four
    // are there.
    if (buffer.size() < kMagic.size()) {
        keep();
        return;
    }
    if (buffer.startsWith(kCodeMagic)) {
        if (buffer.size() < kCodeMessageSize) {
            keep();
            return;
        }
        // Emptied before the handler runs, so that data arriving while a handler processes events
        // is not joined to a message already dealt with.
        socket->setProperty("qvBuffer", QByteArray());
        uint16_t code = 0;
        // A malformed message, a missing handler and a handler's refusal all end in the same
        // rejection.
        answer(socket, DecodeResultCode(buffer, code) && m_codeHandler && m_codeHandler(code));
        return;
    }
    if (buffer.startsWith(kRequestMagic)) {
        if (buffer.size() < kRequestMessageSize) {
            keep();
            return;
        }
        socket->setProperty("qvBuffer", QByteArray());
        InstanceRequest request{};
        answer(socket, DecodeRequest(buffer, request) && m_requestHandler && m_requestHandler(request));
        return;
    }
    if (!buffer.startsWith(kMagic)) {
        answer(socket, false);
        return;
    }
    // The message is complete once the declared lengths are all present.
    bool complete = false;
    if (buffer.size() >= 8) {
        qsizetype pos = 8;
        const auto* p = reinterpret_cast<const uchar*>(buffer.constData());
        const quint32 count = (quint32(p[4]) << 24) | (quint32(p[5]) << 16) | (quint32(p[6]) << 8) | quint32(p[7]);
        bool ok = count <= static_cast<quint32>(HandOverLimits::MaxArguments);
        quint32 i = 0;
        // Walks the length fields without decoding text. For the 14-byte {"ab"} message pos goes
        // from 8 to 14 and it is complete; with 10 bytes there, the length field is still cut off
        // and the loop stops at i = 0. An oversized length is refused at once instead of waiting
        // for its bytes.
        for (; ok && i < count; ++i) {
            if (pos + 4 > buffer.size())
                break;
            const auto* q = reinterpret_cast<const uchar*>(buffer.constData() + pos);
            const quint32 len = (quint32(q[0]) << 24) | (quint32(q[1]) << 16) | (quint32(q[2]) << 8) | quint32(q[3]);
            if (len > static_cast<quint32>(HandOverLimits::MaxArgumentBytes)) {
                ok = false;
                break;
            }
            if (pos + 4 + static_cast<qsizetype>(len) > buffer.size())
                break;
            pos += 4 + len;
        }
        if (!ok) {
            answer(socket, false);
            return;
        }
        complete = i == count && pos == buffer.size();
    }
    if (!complete) {
        keep();
        return;
    }
    socket->setProperty("qvBuffer", QByteArray());
    QStringList args;
    // The walk above checked only lengths; the text and the total are checked here. Without a
    // handler a well-formed list is still acknowledged.
    bool accepted = DecodeHandOver(buffer, args);
    if (accepted && m_handler)
        accepted = m_handler(args);
    answer(socket, accepted);
}

bool InstanceRunning(const QString& windowClass, int timeoutMs)
{
    const QString path = InstanceEndpointPath(windowClass);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    // A connection alone proves little: the system can complete it for a process that is hung,
    // which is why InstanceAnswers exists. No message is sent, so no handler runs on the other
    // side.
    const bool up = socket.waitForConnected(timeoutMs);
    socket.abort();
    return up;
}

bool InstanceAnswers(const QString& windowClass, int timeoutMs)
{
    // Any answer will do: a receiver without a request handler says no.
    const HandOverResult r = sendMessage(windowClass, EncodeRequest(InstanceRequest::IsBusy), timeoutMs);
    // NoInstance and Failed both mean that no answer came in time.
    return r == HandOverResult::Delivered || r == HandOverResult::Rejected;
}

HandOverResult SendToRunningInstance(const QString& windowClass, const QStringList& arguments, int timeoutMs)
{
    return sendMessage(windowClass, EncodeHandOver(arguments), timeoutMs);
}

HandOverResult SendResultCode(const QString& windowClass, uint16_t code, int timeoutMs)
{
    return sendMessage(windowClass, EncodeResultCode(code), timeoutMs);
}

HandOverResult SendRequest(const QString& windowClass, InstanceRequest request, int timeoutMs)
{
    return sendMessage(windowClass, EncodeRequest(request), timeoutMs);
}

} // namespace plat
