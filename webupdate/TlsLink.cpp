/*
 * Carries one TLS client connection over a descriptor taken from a Qt socket, and hands the
 * decrypted bytes out as a QIODevice. ConnectToHost leads to TakeOver, SetUp and Handshake; from
 * then on the two notifiers call Drive, which first sends what waits in FOut and then reads into
 * FBuf. The unread bytes lie between FBegin and FEnd, and a full buffer stops reading until
 * readData makes room. A callback may destroy the link, so code that goes on after one checks a
 * QPointer first. Fail reports only the first failure.
 */
#include "webupdate/TlsLink.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QUrl>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

namespace {

QString openSslProblem()
{
    // Takes the oldest entry, the one nearest the cause, and empties the rest: a leftover entry
    // would mislead the next SSL_get_error on this thread.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0)
        return QStringLiteral("The secure connection failed");
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return QString::fromLatin1(text);
}

QSslError::SslError sslErrorOf(long result)
{
    switch (result) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT: return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY: return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE: return QSslError::CertificateSignatureFailed;
    case X509_V_ERR_CERT_NOT_YET_VALID: return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED: return QSslError::CertificateExpired;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_CERT_REVOKED: return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA: return QSslError::InvalidCaCertificate;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED: return QSslError::PathLengthExceeded;
    case X509_V_ERR_INVALID_PURPOSE: return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED: return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED: return QSslError::CertificateRejected;
    // Both mismatches map to one Qt error, as SetUp checks either a name or an address.
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return QSslError::HostNameMismatch;
    default: return QSslError::UnspecifiedError;
    }
}

} // namespace

TTlsLink::TTlsLink(QObject* parent) : QIODevice(parent) {}

TTlsLink::~TTlsLink()
{
    Close();
}

void TTlsLink::Forget()
{
    OnEncrypted = nullptr;
    OnReadable = nullptr;
    OnEnded = nullptr;
    OnFailed = nullptr;
    OnSslErrors = nullptr;
}

void TTlsLink::ConnectToHost(const QString& host, quint16 port, const QSslConfiguration& configuration)
{
    FHost = host;
    FConfiguration = configuration;
    // Sized once and never grown, so positions in it stay valid for the whole connection.
    // Unbuffered below keeps QIODevice from holding a second copy.
    FBuf.resize(size_t(kBuffer));
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    FTcp = new QTcpSocket(this);
    FTcp->setProxy(QNetworkProxy::NoProxy);
    // Taken over from the event loop, not inside Qt's own signal. The server
    // sends nothing before the client's first TLS message, so Qt's socket
    // reads nothing meanwhile.
    connect(FTcp, &QTcpSocket::connected, this,
            [this] { QMetaObject::invokeMethod(this, [this] { TakeOver(); }, Qt::QueuedConnection); });
    connect(FTcp, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (FTcp)
            Fail(e, FTcp->errorString());
    });
    FTcp->connectToHost(host, port);
}

void TTlsLink::TakeOver()
{
    QTcpSocket* tcp = FTcp;
    if (!tcp || FFailed)
        return;
    // Cleared before the socket is touched: abort() can emit signals, and the error handler does
    // nothing once FTcp is null. The local pointer carries on with the socket.
    FTcp = nullptr;
    // The duplicate must exist before abort() closes Qt's descriptor. It shares the open
    // connection and its non-blocking mode, which the handshake and the reads rely on to return
    // instead of waiting.
    tcp->disconnect(this);
    if (tcp->state() == QAbstractSocket::ConnectedState)
        FFd = ::fcntl(int(tcp->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    // Qt's socket closes its descriptor and stops watching it; the
    // connection lives on in ours.
    tcp->abort();
    tcp->setParent(nullptr); // one owner: the event loop
    tcp->deleteLater();
    if (FFd < 0) {
        Fail(QAbstractSocket::RemoteHostClosedError, QStringLiteral("The connection was closed"));
        return;
    }
    // The request follows the handshake's last message at once.
    const int on = 1;
    ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The notifiers come after SetUp, so Drive is never called for a connection without an SSL
    // object. Handshake then starts at once, since the client speaks first.
    if (!SetUp())
        return;
    FReadWatch = new QSocketNotifier(qintptr(FFd), QSocketNotifier::Read, this);
    FWriteWatch = new QSocketNotifier(qintptr(FFd), QSocketNotifier::Write, this);
    connect(FReadWatch, &QSocketNotifier::activated, this, [this] { Drive(); });
    connect(FWriteWatch, &QSocketNotifier::activated, this, [this] { Drive(); });
    Handshake();
}

bool TTlsLink::SetUp()
{
    ERR_clear_error();
    FCtx = SSL_CTX_new(TLS_client_method());
    if (!FCtx) {
        Fail(QAbstractSocket::SslInternalError, openSslProblem());
        return false;
    }
    SSL_CTX_set_min_proto_version(FCtx, TLS1_2_VERSION);
    // A peer that closes without a close_notify ends the connection as a
    // close does; the answer's own framing tells whether it came whole.
    SSL_CTX_set_options(FCtx, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    // Send may append to FOut between a blocked SSL_write and its retry, which can move the bytes
    // in memory. Without this mode OpenSSL refuses the retry.
    SSL_CTX_set_mode(FCtx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Records are read from the kernel in large reads, not header and body
    // apart.
    SSL_CTX_set_read_ahead(FCtx, 1);
    SSL_CTX_set_default_read_buffer_len(FCtx, 64 * 1024);
    // Trusted as Qt trusts: the system's certificates, looked up by name in
    // the system's folder when a chain needs one (loading the whole bundle
    // for every connection took a tenth of a second), and the
    // configuration's.
    const char* dir = std::getenv(X509_get_default_cert_dir_env());
    SSL_CTX_load_verify_dir(FCtx, dir && *dir ? dir : X509_get_default_cert_dir());
    if (!dir || !*dir)
        SSL_CTX_load_verify_dir(FCtx, "/etc/ssl/certs");
    X509_STORE* store = SSL_CTX_get_cert_store(FCtx);
    for (const QSslCertificate& c : FConfiguration.caCertificates()) {
        const QByteArray der = c.toDer();
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
        if (X509* x = d2i_X509(nullptr, &p, long(der.size()))) {
            // The store takes its own reference, so ours is released here. A certificate that
            // cannot be parsed is skipped.
            X509_STORE_add_cert(store, x);
            X509_free(x);
        }
    }
    ERR_clear_error(); // a certificate the system has as well is no fault
    // With no callback set, a failed verification ends the handshake itself; Handshake then reads
    // the reason from the verify result.
    SSL_CTX_set_verify(FCtx, SSL_VERIFY_PEER, nullptr);
    FSsl = SSL_new(FCtx);
    if (!FSsl || SSL_set_fd(FSsl, FFd) != 1) {
        Fail(QAbstractSocket::SslInternalError, openSslProblem());
        return false;
    }
    // The host is an address only when Qt can parse it as one. Names go out in their ASCII form,
    // both in the server name extension and for the certificate check; an address is compared with
    // the certificate's IP entries and sends no server name.
    const QHostAddress address(FHost);
    if (address.isNull()) {
        const QByteArray name = QUrl::toAce(FHost);
        SSL_set_tlsext_host_name(FSsl, name.constData());
        SSL_set1_host(FSsl, name.constData());
    } else {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(FSsl), address.toString().toLatin1().constData());
    }
    // A length byte precedes the protocol name: 1 + 8 bytes, and sizeof counts the closing zero as
    // well, so 10 - 1 = 9 bytes are passed.
    static const unsigned char kAlpn[] = "\x08http/1.1";
    SSL_set_alpn_protos(FSsl, kAlpn, sizeof kAlpn - 1);
    SSL_set_connect_state(FSsl);
    return true;
}

void TTlsLink::Watch(bool read, bool write)
{
    // The notifiers are null before TakeOver has made them and after Close.
    if (FReadWatch)
        FReadWatch->setEnabled(read);
    if (FWriteWatch)
        FWriteWatch->setEnabled(write);
}

void TTlsLink::Drive()
{
    if (FFailed || !FSsl)
        return;
    if (!FEncrypted) {
        Handshake();
        return;
    }
    // Either notifier leads here, because TLS may need to write in order to read and the reverse.
    // Flush runs first; Pump then sets the watches again from the state both have left.
    Flush();
    if (!FFailed)
        Pump();
}

void TTlsLink::Handshake()
{
    ERR_clear_error();
    const int r = SSL_do_handshake(FSsl);
    if (r == 1) {
        // Set before the callback, so that a Send made inside it is written at once rather than
        // queued.
        FEncrypted = true;
        QPointer<TTlsLink> self(this);
        if (OnEncrypted)
            OnEncrypted();
        if (!self || FFailed)
            return;
        Flush();
        if (!FFailed)
            Pump(); // the server's first records may have come with the handshake
        return;
    }
    const int e = SSL_get_error(FSsl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        // Only the direction OpenSSL asks for is watched. A connected socket is nearly always
        // writable, and watching that without need would wake the event loop without pause.
        Watch(e == SSL_ERROR_WANT_READ, e == SSL_ERROR_WANT_WRITE);
        return;
    }
    // A refused certificate is told apart from other failures, so that OnSslErrors comes before
    // OnFailed. A handshake that broke off before any certificate was checked still reads
    // X509_V_OK and goes on to the general message.
    const long verified = SSL_get_verify_result(FSsl);
    if (verified != X509_V_OK) {
        QPointer<TTlsLink> self(this);
        if (OnSslErrors)
            OnSslErrors({QSslError(sslErrorOf(verified))});
        if (self)
            Fail(QAbstractSocket::SslHandshakeFailedError, QString::fromLatin1(X509_verify_cert_error_string(verified)));
        return;
    }
    Fail(QAbstractSocket::SslHandshakeFailedError,
         e == SSL_ERROR_SYSCALL || e == SSL_ERROR_ZERO_RETURN ? QStringLiteral("The remote host closed the connection")
                                                              : openSslProblem());
}

void TTlsLink::Send(const QByteArray& bytes)
{
    FOut += bytes;
    if (FEncrypted)
        Flush();
}

void TTlsLink::Flush()
{
    while (!FOut.isEmpty() && FSsl && !FFailed) {
        ERR_clear_error();
        // SSL_write takes an int, so a very long queue goes out in pieces of at most 1 GiB.
        const int n = SSL_write(FSsl, FOut.constData(), int(std::min<qsizetype>(FOut.size(), 1 << 30)));
        if (n > 0) {
            FOut.remove(0, n);
            continue;
        }
        const int e = SSL_get_error(FSsl, n);
        if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) {
            // FOut keeps its bytes for the retry, and the write watch calls Drive when the socket
            // can take more.
            Watch(!FEnded && FEnd < kBuffer, true);
            return;
        }
        Fail(QAbstractSocket::NetworkError, openSslProblem());
        return;
    }
    // All is sent: the write watch goes off, and reading stays on only while the buffer has room
    // or can make some.
    Watch(!FEnded && !FFailed && (FBegin > 0 || FEnd < kBuffer), false);
}

void TTlsLink::Pump()
{
    if (FFailed || FEnded || !FSsl || !FEncrypted)
        return;
    // Everything was read: starting again at 0 gives the whole buffer without moving bytes.
    if (FBegin == FEnd)
        FBegin = FEnd = 0;
    bool got = false, wantWrite = !FOut.isEmpty();
    // Reads until OpenSSL has no more to give. With read-ahead it may hold whole records already
    // taken from the kernel, for which the notifier would not fire again.
    for (;;) {
        if (FEnd == kBuffer) {
            if (FBegin == 0)
                break; // full: reading makes room
            // The unread bytes move to the front. With FBegin 200000 and FEnd 262144, 62144 bytes
            // are moved, FEnd becomes 62144 and 200000 bytes are free again.
            std::memmove(FBuf.data(), FBuf.data() + FBegin, size_t(Held()));
            FEnd -= FBegin;
            FBegin = 0;
        }
        ERR_clear_error();
        const int n = SSL_read(FSsl, FBuf.data() + FEnd, int(kBuffer - FEnd));
        if (n > 0) {
            FEnd += n;
            got = true;
            continue;
        }
        const int e = SSL_get_error(FSsl, n);
        if (e == SSL_ERROR_WANT_READ)
            break;
        if (e == SSL_ERROR_WANT_WRITE) {
            wantWrite = true; // a message of the protocol's own goes first
            break;
        }
        if (e == SSL_ERROR_ZERO_RETURN || e == SSL_ERROR_SYSCALL) {
            FEnded = true; // closed, or reset: the answer's framing decides
            break;
        }
        Fail(QAbstractSocket::SslInternalError, openSslProblem());
        return;
    }
    // Paused only when every byte of the buffer is unread. The read watch then goes off, or the
    // waiting socket would call Drive over and over.
    FPaused = !FEnded && FEnd == kBuffer && FBegin == 0;
    Watch(!FEnded && !FPaused, wantWrite);
    QPointer<TTlsLink> self(this);
    if (got && OnReadable)
        OnReadable();
    // Told after OnReadable, so the last bytes are announced before the end, and only once. The
    // watches go off because a closed socket stays readable.
    if (self && FEnded && !FFailed && !FEndTold) {
        FEndTold = true;
        Watch(false, false);
        if (OnEnded)
            OnEnded();
    }
}

void TTlsLink::WaitForReadable(int ms)
{
    if (FFailed || FEnded || !FEncrypted || !FSsl || FPaused)
        return;
    // Polls only when neither the buffer nor OpenSSL holds anything, since poll sees the kernel's
    // bytes alone. A negative ms counts as 0, which would otherwise mean waiting without limit; a
    // timeout or an interrupted poll just returns.
    if (Held() == 0 && !SSL_has_pending(FSsl)) {
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, std::max(ms, 0)) <= 0)
            return;
    }
    Pump();
}

qint64 TTlsLink::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + Held();
}

bool TTlsLink::canReadLine() const
{
    return std::memchr(FBuf.data() + FBegin, '\n', size_t(Held())) != nullptr || QIODevice::canReadLine();
}

qint64 TTlsLink::readData(char* data, qint64 maxSize)
{
    // Returns 0 while nothing is held but more may come, and -1 once the connection has ended or
    // failed and the buffer is empty. Bytes held at the end can still be read.
    const qint64 n = std::min<qint64>(maxSize, Held());
    if (n > 0) {
        std::memcpy(data, FBuf.data() + FBegin, size_t(n));
        FBegin += n;
    }
    // Once the buffer was full, the socket was left alone; what OpenSSL or
    // the kernel holds is read again from the event loop, never from here.
    if (n > 0 && FPaused && !FPumpQueued && !FFailed) {
        // One pump is queued however many reads follow. FPaused stays set until it runs, so
        // WaitForReadable does nothing meanwhile.
        FPumpQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FPumpQueued = false;
                Pump();
            },
            Qt::QueuedConnection);
    }
    return n > 0 || !(FEnded || FFailed) ? n : -1;
}

qint64 TTlsLink::readLineData(char* data, qint64 maxSize)
{
    const char* from = FBuf.data() + FBegin;
    const void* lf = std::memchr(from, '\n', size_t(std::min<qint64>(Held(), maxSize)));
    // The line feed counts as part of the line: for "ab\ncd" the offset is 2 and n is 3. Without
    // one, as much as is held and fits is returned. readData does the copy, so a paused connection
    // resumes here too.
    const qint64 n = lf ? static_cast<const char*>(lf) - from + 1 : std::min<qint64>(Held(), maxSize);
    return readData(data, n);
}

void TTlsLink::Close()
{
    // Possibly from inside a notifier's own signal: they stay, switched off,
    // until this object goes.
    Watch(false, false);
    // Switched off before the descriptor is closed, since a notifier must not watch a closed one.
    // The bytes in FBuf stay readable, and a pump still queued finds no FSsl and returns.
    FReadWatch = FWriteWatch = nullptr;
    if (FSsl)
        SSL_free(FSsl);
    if (FCtx)
        SSL_CTX_free(FCtx);
    FSsl = nullptr;
    FCtx = nullptr;
    // SSL_set_fd leaves the descriptor with its caller, so SSL_free does not close it.
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    FEncrypted = false;
    if (FTcp) {
        FTcp->disconnect(this);
        FTcp->abort();
    }
}

void TTlsLink::Fail(QAbstractSocket::SocketError e, const QString& text)
{
    if (FFailed)
        return;
    // Set before the callback, so a failure raised from inside it is not told again. Nothing
    // follows the callback, as it may destroy the link.
    FFailed = true;
    Watch(false, false);
    if (OnFailed)
        OnFailed(e, text);
}
