/*
 * Runs https GETs on a TLS link of its own behind the QNetworkReply interface. createRequest
 * chooses this path, the constructor queues Connect, and from then on the link's callbacks drive
 * the exchange: encrypted sends the request, readable pumps the answer reader, ended or failed
 * closes the matter. Readable shows the head once, follows redirects by connecting anew and
 * announces body bytes, which the caller pulls through readData. Finish and Fail set FDone and
 * drop the link; body bytes already moved into the reader stay readable.
 */
#include "webupdate/DirectGet.h"

#include "webupdate/HttpAnswer.h"
#include "webupdate/TlsLink.h"

#include <QBuffer>
#include <QNetworkProxy>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <algorithm>

namespace {

// What Qt's HTTP client reports for an error status, so that both kinds of
// reply end alike.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    // 502 becomes UnknownServerError and 429 UnknownContentError.
    default: return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// The three TLS errors fold into one code, which SocketFailed then tests to word its message.
QNetworkReply::NetworkError errorOfSocket(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// 300 and 304 are left out, so they reach the caller as ordinary answers even with a Location
// field.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header that would end its line early is not sent.
bool oneLine(const QByteArray& s)
{
    return !s.contains('\r') && !s.contains('\n');
}

} // namespace

TDirectGetReply::TDirectGetReply(const QNetworkRequest& request, QNetworkRequest::RedirectPolicy policy,
                                 QObject* parent)
    : QNetworkReply(parent), FPolicy(policy), FRedirectsLeft(request.maximumRedirectsAllowed())
{
    // Opened at once because Source() hands this buffer to the reader whenever there is no link,
    // and the reader asks it for bytes like a live connection.
    FNothing.open(QIODevice::ReadOnly);
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    // Unbuffered keeps QIODevice from copying the body into a buffer of its own; bytes go from the
    // link or the reader straight to the caller's memory.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // As with Qt's replies, the caller connects first: the exchange starts
    // from the event loop.
    QMetaObject::invokeMethod(this, [this] { Connect(); }, Qt::QueuedConnection);
}

TDirectGetReply::~TDirectGetReply()
{
    // The link's callbacks capture this reply, and the link, made as its child, is still alive
    // while this destructor runs.
    if (FSocket)
        FSocket->Forget();
}

QIODevice& TDirectGetReply::Source()
{
    return FSocket ? static_cast<QIODevice&>(*FSocket) : FNothing;
}

const QIODevice& TDirectGetReply::Source() const
{
    return FSocket ? static_cast<const QIODevice&>(*FSocket) : FNothing;
}

void TDirectGetReply::DropSocket()
{
    if (!FSocket)
        return;
    TTlsLink* s = FSocket;
    // Cleared before the link is touched, so that code entered again from here finds no socket and
    // returns.
    FSocket = nullptr;
    s->Forget();
    // The connection and its TLS state end now, on the thread that made
    // them; the object itself may be inside one of its own callbacks and
    // goes from the event loop.
    s->Close();
    s->setParent(nullptr); // one owner: the event loop
    s->deleteLater();
}

// Runs for the first address and again for a followed redirect. Each run starts with a fresh
// reader and a new generation, so neither parsed state nor a queued end carries over from the
// connection before.
void TDirectGetReply::Connect()
{
    if (FDone)
        return;
    DropSocket();
    ++FGeneration;
    FReader = std::make_unique<THttpAnswerReader>();
    FHeadShown = false;
    FSocket = new TTlsLink(this);
    FSocket->OnEncrypted = [this] { SendRequest(); };
    FSocket->OnReadable = [this] { Readable(); };
    FSocket->OnEnded = [this] { QueueEnd(); };
    FSocket->OnFailed = [this](QAbstractSocket::SocketError e, const QString& text) { SocketFailed(e, text); };
    FSocket->OnSslErrors = [this](const QList<QSslError>& errors) { emit sslErrors(errors); };
    const QUrl u = url();
    // A slot on the signal may abort or delete this reply, so the guard is tested before any
    // member. The same pattern follows the other signals after which work goes on.
    QPointer<TDirectGetReply> self(this);
    emit socketStartedConnecting();
    if (!self || FDone || !FSocket)
        return;
    FSocket->ConnectToHost(u.host(), quint16(u.port(443)), request().sslConfiguration());
}

void TDirectGetReply::SendRequest()
{
    const QUrl u = url();
    QByteArray target = u.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = u.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 address without brackets, and its colons would run into the port: "::1"
    // with port 8443 has to become "[::1]:8443".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (u.port() >= 0 && u.port() != 443)
        host += ':' + QByteArray::number(u.port());
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QNetworkRequest req = request();
    // Host and Connection are written by this method itself, so the caller's are skipped to avoid
    // sending them twice.
    for (const QByteArray& name : req.rawHeaderList()) {
        const QByteArray value = req.rawHeader(name);
        if (name.compare("Host", Qt::CaseInsensitive) == 0 || name.compare("Connection", Qt::CaseInsensitive) == 0
            || !oneLine(name) || !oneLine(value))
            continue;
        head += name + ": " + value + "\r\n";
    }
    // One answer a connection: its end is never in doubt.
    head += "Connection: close\r\n\r\n";
    FSocket->Send(head);
    emit requestSent();
}

// Besides the link's callback, Ended and the queued call from readData lead here, so it must cope
// with finding nothing new.
void TDirectGetReply::Readable()
{
    if (FDone || !FSocket)
        return;
    // Decoded chunks wait here no further than the read buffer allows; the
    // socket's own limit then holds the rest back.
    const qint64 limit = readBufferSize();
    if (!FReader->HeadComplete() || limit <= 0 || FReader->HeldBytes() < limit) {
        if (!FReader->Pump(*FSocket)) {
            Fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's answer is malformed: ") + FReader->Problem());
            return;
        }
    }
    if (!FReader->HeadComplete())
        return;
    QPointer<TDirectGetReply> self(this);
    if (!FHeadShown) {
        // True means the redirect was dealt with: the reply has failed, is connecting anew or may
        // even be deleted, so nothing may be touched after it.
        if (FollowRedirect())
            return;
        FHeadShown = true;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, FReader->Status());
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(FReader->Reason()));
        setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
        // Field() joins repeated fields, so two Via lines "a" and "b" are set once as "a, b"; the
        // hasRawHeader test skips the repeats.
        for (const auto& field : FReader->Fields())
            if (!hasRawHeader(field.first))
                setRawHeader(field.first, FReader->Field(field.first));
        emit metaDataChanged();
        if (!self || FDone || !FSocket)
            return;
    }
    if (FReader->Available(*FSocket) > 0) {
        emit readyRead();
        if (!self || FDone || !FSocket)
            return;
    }
    // A body of known length counts as complete while its last bytes still wait on the link. They
    // are moved into the reader first, because Finish drops the link.
    if (FReader->Complete(*FSocket)) {
        FReader->TakeRest(*FSocket);
        Finish();
    }
}

// Returns false when the answer is to be shown as it is, true when it was followed or refused.
bool TDirectGetReply::FollowRedirect()
{
    const QByteArray location = FReader->Field("Location");
    if (!isRedirect(FReader->Status()) || location.isEmpty())
        return false;
    if (FPolicy != QNetworkRequest::NoLessSafeRedirectPolicy && FPolicy != QNetworkRequest::SameOriginRedirectPolicy)
        return false; // the caller sees the redirect itself
    const QUrl from = url();
    const QUrl to = from.resolved(QUrl::fromEncoded(location.trimmed()));
    // Tested before it is lowered: with 1 allowed, the first redirect passes and leaves 0, the
    // second fails.
    if (FRedirectsLeft-- <= 0) {
        Fail(QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return true;
    }
    // This reply only speaks https: a redirect elsewhere is refused as Qt
    // refuses one from https to http.
    if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || to.host().isEmpty()
        || (FPolicy == QNetworkRequest::SameOriginRedirectPolicy
            && (to.host() != from.host() || to.port(443) != from.port(443)))) {
        Fail(QNetworkReply::InsecureRedirectError, QStringLiteral("Insecure redirect"));
        return true;
    }
    // Set before Connect, because Connect and SendRequest take host, port and path from url().
    setUrl(to);
    QPointer<TDirectGetReply> self(this);
    emit redirected(to);
    if (self && !FDone)
        Connect();
    return true;
}

void TDirectGetReply::SocketFailed(QAbstractSocket::SocketError e, const QString& text)
{
    // The link tells the end of an encrypted connection through OnEnded:
    // what comes here is a failure.
    if (FDone || !FSocket)
        return;
    const QNetworkReply::NetworkError code = errorOfSocket(e);
    Fail(code, code == QNetworkReply::SslHandshakeFailedError ? QStringLiteral("SSL handshake failed: ") + text : text);
}

void TDirectGetReply::QueueEnd()
{
    // One end is queued per connection. Connect raises the generation to 1 before the first link
    // exists, so the initial 0 in FEndQueued matches no connection.
    if (FEndQueued == FGeneration)
        return;
    FEndQueued = FGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation = FGeneration] {
            // A redirect may have replaced the connection while this call was queued; the old
            // one's end must not finish the new exchange.
            if (generation == FGeneration)
                Ended();
        },
        Qt::QueuedConnection);
}

void TDirectGetReply::Ended()
{
    if (FDone || !FSocket)
        return;
    Readable();
    if (FDone || !FSocket || (FReader->HeadComplete() && !FHeadShown))
        return;
    // A body cut off before its length or its last chunk is an error; one without a stated length
    // ends properly here.
    if (!FReader->Closed(*FSocket)) {
        Fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
        return;
    }
    QPointer<TDirectGetReply> self(this);
    if (FReader->Available(*FSocket) > 0)
        emit readyRead();
    if (self)
        Finish();
}

void TDirectGetReply::Fail(QNetworkReply::NetworkError code, const QString& text)
{
    if (FDone)
        return;
    // Set before any signal, so an abort or a late callback during the signals below returns at
    // once and finished is emitted a single time.
    FDone = true;
    // What came stays readable, as with Qt's replies.
    if (FSocket && FReader && FReader->HeadComplete())
        FReader->TakeRest(*FSocket);
    DropSocket();
    setError(code, text);
    QPointer<TDirectGetReply> self(this);
    emit errorOccurred(code);
    if (!self)
        return;
    setFinished(true);
    emit finished();
}

void TDirectGetReply::Finish()
{
    if (FDone)
        return;
    const int status = FReader ? FReader->Status() : 0;
    // Error statuses end through Fail while FDone is still false, otherwise Fail would return
    // without a signal. The body of a 404 page stays readable.
    if (status >= 400) {
        Fail(errorOfStatus(status), QStringLiteral("Error transferring %1 - server replied: %2")
                                        .arg(url().toString(), QString::fromLatin1(FReader->Reason())));
        return;
    }
    FDone = true;
    DropSocket();
    setFinished(true);
    emit finished();
}

void TDirectGetReply::abort()
{
    if (FDone)
        return;
    // The base class's close is named outright, since the override calls abort. With the device
    // closed first, slots on the signals from Fail see a reply that is no longer open.
    QNetworkReply::close();
    Fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void TDirectGetReply::close()
{
    // Closing a running reply cancels it, with error and finished signals; after the end abort
    // does nothing and only the device is closed.
    abort();
    QNetworkReply::close();
}

qint64 TDirectGetReply::bytesAvailable() const
{
    if (!isOpen() || !FReader)
        return QNetworkReply::bytesAvailable();
    return QNetworkReply::bytesAvailable() + FReader->Available(Source());
}

// Follows QIODevice's convention: 0 means nothing yet, -1 means nothing more will come, which
// holds only once FDone is set.
qint64 TDirectGetReply::readData(char* data, qint64 maxSize)
{
    if (!FReader)
        return FDone ? -1 : 0;
    const qint64 n = FReader->Read(Source(), data, maxSize);
    // Chunks held back at the read buffer's limit are decoded once there is
    // room again.
    if (n > 0 && !FDone && FSocket && FReader->BodyFraming() == THttpAnswerReader::Framing::Chunked
        && FSocket->bytesAvailable() > 0 && !FReadableQueued) {
        // One queued call is enough however many small reads follow; the flag is cleared before
        // Readable so that reads made from its signals can queue the next.
        FReadableQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FReadableQueued = false;
                Readable();
            },
            Qt::QueuedConnection);
    }
    return n > 0 || !FDone ? n : -1;
}

bool TDirectGetReply::CanWaitOnSocket() const
{
    // A queued Readable needs the event loop: its bytes have already arrived, and waiting on the
    // socket for newer ones would hold it up.
    return !FDone && FSocket && FSocket->IsEncrypted() && FHeadShown && !FReadableQueued;
}

void TDirectGetReply::WaitOnSocket(int ms)
{
    if (CanWaitOnSocket())
        FSocket->WaitForReadable(ms);
}

QNetworkReply* TUpdateNetworkManager::createRequest(Operation op, const QNetworkRequest& request,
                                                    QIODevice* outgoingData)
{
    const QUrl u = request.url();
    // Only an explicit NoProxy qualifies; DefaultProxy fails the comparison and stays with Qt's
    // own client.
    if (op == GetOperation && !outgoingData && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !u.host().isEmpty() && proxy().type() == QNetworkProxy::NoProxy) {
        // A policy set on the request wins over the manager's.
        const auto policy = QNetworkRequest::RedirectPolicy(
            request.attribute(QNetworkRequest::RedirectPolicyAttribute, int(redirectPolicy())).toInt());
        return new TDirectGetReply(request, policy, this);
    }
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
