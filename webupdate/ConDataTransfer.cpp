/*
 * Runs one HTTPS request at a time over Qt's network classes and offers the answer as a stream of
 * bytes that the caller reads with blocking calls. StartRequest checks the address and the proxy,
 * builds the request and gives the reply to the client's Begin, whose signal handlers move the
 * socket state, the status and the log along. The caller's loops run the thread's events through
 * WaitForEvents, then ProcessHeader reads the header fields and GetBlock the body, first from the
 * input buffer and then from the reply. The client belongs to the thread that made it, so start
 * and read a request on one thread.
 */
#include "webupdate/ConDataTransfer.h"

#include "webupdate/DirectGet.h"

#include "foundation/FieldDefs.h"
#include "foundation/Features.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// Longest a wait sleeps before it looks at Abort again (another thread may
// set it without waking this one).
constexpr int kPollMs = 20;
// While a file's body arrives fast, a wait first runs the thread's events
// without sleeping, for up to kSpinNs: a direct reply's socket is read as
// soon as more comes, and Qt's network thread (through a proxy) hands each
// piece to a thread that is awake instead of waking a sleeping one for
// every piece. Only once kSpinAfter bytes came at kSpinRate or faster, far
// above what a connection to the internet brings, and while the last wait
// was shorter than kSpinNs; a slower download never spins.
constexpr qint64 kSpinNs = 1000000;
constexpr qint64 kSpinAfter = 1 << 20;
// 64 MiB a second, so the first 1 MiB must have been taken within 1/64 s, about 15.6 ms, for a
// wait to spin.
constexpr double kSpinRate = 64.0 * (1 << 20) / 1e9; // bytes a nanosecond
// Qt reads the socket without a limit while the transfer keeps up: with a
// read buffer limit its network thread waits for every piece to be taken
// first, and a download takes about half as long again. Once the answer
// waiting in the reply passes kReplyHighMark (the disk is slower than the
// network), the limit holds for the rest of the answer, and Qt stops
// reading the socket until the transfer has taken bytes.
// Qt's buffer of the whole answer (MaximumDownloadBufferSizeAttribute) is
// not asked for: it is fresh memory of the answer's length for every
// request, and faulting in and clearing its pages cost the network thread
// more than the pieces it saves; a 64 MiB download ran at 0.6 to 0.8 of the
// pieces' speed, and it would hold the whole answer whatever the disk's pace.
constexpr qint64 kReplyBufferSize = 4 * 1024 * 1024;
// Four times the limit above: when the limit is set the reply already holds more than it allows,
// so Qt pauses until the transfer has read the reply down below 4 MiB.
constexpr qint64 kReplyHighMark = 16 * 1024 * 1024;

enum RequestKind { rkNone = 0, rkGet = 1, rkPost = 2, rkHead = 3 };

QString requestName(int kind, bool aborted)
{
    // The abort goes before the kind, so a cancelled GET is logged as httpAbort, not as httpGET.
    if (aborted)
        return QStringLiteral("httpAbort");
    switch (kind) {
    case rkGet: return QStringLiteral("httpGET");
    case rkPost: return QStringLiteral("httpPOST");
    case rkHead: return QStringLiteral("httpHEAD");
    default: return QString();
    }
}

QString hex8(uint32_t v)
{
    return plat::IntToHex(v, 8);
}

// The check value register: the low 16 bits are the remainder of the bit
// stream (each byte followed by a 0 bit) divided by P = x^16 + x^12 + x^5 + 1,
// the high 16 bits the last quotient bits. Eight bytes at a time:
// L' = (L x^72 + b0 x^64 + b1 x^55 + ... + b6 x^10 + b7 x) mod P.
constexpr uint32_t kPoly = 0x11021;

constexpr uint32_t mulXmod(uint32_t a, int k)
{
    // a (below 2^16) times x^k modulo P.
    for (int i = 0; i < k; ++i) {
        // With a below 2^16 the shift can set bit 16 at most, so one XOR with P brings it back
        // into range: 0x8000 becomes 0x10000 and then 0x1021.
        a <<= 1;
        if (a & 0x10000)
            a ^= kPoly;
    }
    return a;
}

// The step is linear over XOR, so each input byte can be looked up alone and the results XORed: hi
// and lo serve the two bytes of the remainder, b the first seven data bytes.
struct CrcTables {
    uint16_t hi[256], lo[256], b[7][256];
    constexpr CrcTables() : hi(), lo(), b()
    {
        for (uint32_t v = 0; v < 256; ++v) {
            hi[v] = uint16_t(mulXmod(v << 8, 72));
            lo[v] = uint16_t(mulXmod(v, 72));
            // Every byte takes nine steps (eight bits and the 0 bit), so byte i is moved by 9 * (7
            // - i) + 1 places: 64 for byte 0, 55 for byte 1, 10 for byte 6. Byte 7 would be moved
            // by 1, which never leaves 16 bits and needs no table.
            for (int i = 0; i < 7; ++i)
                b[i][v] = uint16_t(mulXmod(v, 9 * (7 - i) + 1));
        }
    }
};

// Computed at compile time and constant, so threads can share it without any set-up.
constexpr CrcTables kCrc;

// Eight bytes into the 16-bit remainder l.
inline uint32_t crcStep(uint32_t l, const uint8_t* d)
{
    // l must be below 2^16, as l >> 8 indexes 256 entries. The result keeps to that too: the table
    // entries are 16 bits wide and d[7] << 1 is at most 0x1FE.
    return uint32_t(kCrc.hi[l >> 8] ^ kCrc.lo[l & 0xFF] ^ kCrc.b[0][d[0]] ^ kCrc.b[1][d[1]] ^ kCrc.b[2][d[2]]
                    ^ kCrc.b[3][d[3]] ^ kCrc.b[4][d[4]] ^ kCrc.b[5][d[5]] ^ kCrc.b[6][d[6]])
        ^ (uint32_t(d[7]) << 1);
}

} // namespace

// ------------------------------------------------------------------ client

// The HTTP client of one transfer on the thread that runs its exchanges.
class THttpClient : public QObject {
public:
    // The manager is a child of this object and goes with it; the owner is only pointed to.
    // Manager, timer and replies live on the constructing thread, which is why TDataTransfer
    // compares thread() before it touches the client.
    explicit THttpClient(TDataTransfer* owner) : FOwner(owner), Manager(new TUpdateNetworkManager(this))
    {
        // A finished reply must stay, since GetBlockInto still reads its remaining bytes; Drop
        // frees it.
        Manager->setAutoDeleteReplies(false);
        Silence.setSingleShot(true);
        connect(&Silence, &QTimer::timeout, this, [this] { CheckSilence(); });
    }
    ~THttpClient() override { Drop(); }

    void Drop()
    {
        Silence.stop();
        if (Reply) {
            // Disconnected before the abort: abort() makes the reply signal its error and its end,
            // and the handlers would then log them and change the owner's state for a request that
            // is being thrown away.
            Reply->disconnect(this);
            if (Reply->isRunning())
                Reply->abort();
            // Freed on the spot, so Drop must not be called from within a signal of this reply.
            delete Reply.data();
        }
        Reply = nullptr;
    }

    bool Running() const { return Reply && Reply->isRunning(); }

    // Bounds what Qt keeps ahead of the transfer once the transfer falls
    // behind. Only ever switched on: taken off again, Qt would not resume
    // reading a socket it had stopped at the limit.
    void LimitWhenBehind()
    {
        // Once the reply has finished no more is read from the network, and a limit would have no
        // effect.
        if (!Limited && Reply && Reply->isRunning() && Reply->bytesAvailable() > kReplyHighMark) {
            Limited = true;
            Reply->setReadBufferSize(kReplyBufferSize);
        }
    }

    void Abort()
    {
        if (!Running())
            return;
        // Set before the reply is aborted, because the handlers that run during that call look at
        // it: the error handler then stays silent and the finished handler names the request
        // httpAbort without an error code.
        Aborted = true;
        FOwner->ClientStateChanged(TDataTransfer::csAborting);
        Reply->abort();
    }

    // Ends the request as Qt's transfer timeout does once nothing arrived
    // or left for silenceMs (0: never). Qt's own timeout is not used: it
    // stops its timer and posts a restart of it for every piece that
    // arrives, which cost the receiving thread about a tenth of a fast
    // download; here a piece only notes the time.
    void Begin(QNetworkReply* reply, int kind, int silenceMs)
    {
        // One client carries one reply at a time; starting a request discards the former one along
        // with its unread bytes.
        Drop();
        Reply = reply;
        Kind = kind;
        // The client is reused from request to request, so a flag left over from the last one
        // would, for example, suppress the handling of the new header.
        HeaderSeen = Finished = DocEnded = Aborted = SocketFailed = Limited = false;
        SilenceMs = silenceMs;
        Quiet.start();
        if (SilenceMs > 0)
            Silence.start(SilenceMs);
        connect(reply, &QNetworkReply::readyRead, this, [this] { Quiet.start(); });
        TDataTransfer* t = FOwner;
        connect(reply, &QNetworkReply::socketStartedConnecting, this,
                [t] { t->ClientStateChanged(TDataTransfer::csDnsLookupDone); });
        // The command line is put together for the log; its HTTP/1.1 is fixed text and does not
        // tell which version was negotiated. It is built only when that level is logged.
        connect(reply, &QNetworkReply::requestSent, this, [this, t, reply] {
            t->ClientStateChanged(TDataTransfer::csConnected);
            t->Log(QStringLiteral("<> Session Connected"), TraceHighlights);
            if (t->Logs(TraceDetails)) {
                const QUrl u = reply->url();
                const char* verb = Kind == rkPost ? "POST " : Kind == rkHead ? "HEAD " : "GET ";
                t->Log(QStringLiteral("<> Command .. ") + QLatin1String(verb)
                           + u.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
                           + QStringLiteral(" HTTP/1.1"),
                       TraceDetails);
            }
            t->ClientStateChanged(TDataTransfer::csWaitingHeader);
        });
        // Sent bytes count as activity too, so a long upload is not ended as silent while it
        // moves. The test for total > 0 leaves out signals without a known body size.
        connect(reply, &QNetworkReply::uploadProgress, this, [this, t](qint64 sent, qint64 total) {
            Quiet.start();
            if (total > 0 && sent == total)
                t->Log(QStringLiteral("<> Send Data %1 End").arg(sent), TraceDetails);
        });
        connect(reply, &QNetworkReply::redirected, this,
                [t] { t->Log(QStringLiteral("<> Location change"), TraceDetails); });
        // The signal may come more than once and before there is a status, hence the two checks.
        // Qt hands over the header as a whole, so the header steps are passed through in one go;
        // leaving ssWaitingHeader is what ends the wait in DoReadHead.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, t, reply] {
            if (HeaderSeen || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return;
            HeaderSeen = true;
            t->FHttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            t->FSocketState = TDataTransfer::ssWaitingHeader;
            t->Log(QStringLiteral("-> Header started"), TraceDetails);
            t->FSocketState = TDataTransfer::ssHeaderComplete;
            t->Log(QStringLiteral("-> Header ended"), TraceDetails);
            t->ClientStateChanged(TDataTransfer::csWaitingBody);
            t->FSocketState = TDataTransfer::ssBody;
            t->Log(QStringLiteral("-> DocBegin"), TraceDetails);
        });
        connect(reply, &QNetworkReply::errorOccurred, this, [this, t, reply](QNetworkReply::NetworkError e) {
            // Code 0 stands for answers such as a 404 page, which Qt also signals as errors: the
            // connection worked, so the state and the body are left alone.
            int code = SocketErrorCode(int(e));
            if (code == 0 || Aborted)
                return;
            // Nobody here cancelled it: Qt ends a silent transfer (its
            // transfer timeout) as cancelled.
            if (e == QNetworkReply::OperationCanceledError)
                code = SocketErrorCode(int(QNetworkReply::TimeoutError));
            // Keeps PullReceived from logging a regular DocEnd for an answer that broke off; the
            // ssIdle below ends a wait for the header early.
            SocketFailed = true;
            t->FSocketState = TDataTransfer::ssIdle;
            // PlainProblem takes this text apart again ("Socket Error .. 10061: ..."), and Log
            // recognises a problem by the leading "><", so the wording must change in those places
            // together.
            t->Log(QStringLiteral(">< Socket Error .. %1: %2").arg(code).arg(TDataTransfer::SocketErrorText(code)),
                   TraceNone);
            t->Log(QStringLiteral(">< ") + reply->errorString(), TraceDetails);
        });
        // The errors are only logged here. As nothing in these handlers calls ignoreSslErrors, Qt
        // goes on to fail the request, and the error handler reports that.
        connect(reply, &QNetworkReply::sslErrors, this, [t](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& e : errors)
                texts << e.errorString();
            t->Log(QStringLiteral(">< Certificate not accepted: ") + texts.join(QStringLiteral("; ")), TraceNone);
        });
        // The end of the network exchange is not yet the end of the body, as bytes may still wait
        // in the reply. With direct reads they stay there for GetBlockInto (0 only checks for the
        // end); otherwise -1 moves them to the input buffer as far as it has room.
        connect(reply, &QNetworkReply::finished, this, [this, t, reply] {
            Finished = true;
            Silence.stop();
            QString line = QStringLiteral("<> ") + requestName(Kind, Aborted) + QStringLiteral(" done");
            const int code = Aborted ? 0 : SocketErrorCode(int(reply->error()));
            if (code & 0xFFFF)
                line += QStringLiteral(" .. err=%1 (%2)").arg(code).arg(TDataTransfer::SocketErrorText(code));
            t->Log(line, TraceDetails);
            t->ClientStateChanged(TDataTransfer::csReady);
            t->PullReceived(t->FDirectReads ? 0 : -1);
        });
        FOwner->ClientStateChanged(TDataTransfer::csDnsLookup);
    }

    // The timer is not restarted by arriving pieces, so when it fires it first works out what is
    // left. With a silence of 30000 ms and the last piece at 20000 ms, it fires at 30000, finds
    // 20000 left and fires again at 50000, which is 30000 ms after that piece.
    void CheckSilence()
    {
        if (!Reply || !Reply->isRunning() || SilenceMs <= 0)
            return;
        const qint64 left = SilenceMs - Quiet.elapsed();
        if (left > 0)
            Silence.start(int(left));
        else
            Reply->abort(); // not Aborted: reported as timed out, as Qt's timeout is
    }

    TDataTransfer* FOwner;
    QNetworkAccessManager* Manager;
    QTimer Silence;
    QElapsedTimer Quiet; // since something last arrived or left
    int SilenceMs = 0;
    // Turns null by itself when the reply is destroyed, so a test of Reply also covers a reply
    // that was deleted elsewhere.
    QPointer<QNetworkReply> Reply;
    int Kind = rkNone;
    bool HeaderSeen = false;
    // The exchange is over, but unread bytes may remain in the reply.
    bool Finished = false;
    // Finished and read empty; makes PullReceived note the end once.
    bool DocEnded = false;
    // Set by Abort() alone, so an end by the silence timer still counts as an error.
    bool Aborted = false;
    bool SocketFailed = false;
    bool Limited = false;
};

// ------------------------------------------------------------------ helpers

int SocketErrorCode(int e)
{
    // Translates Qt's errors to Winsock numbers, the ones SocketErrorText and PlainProblem have
    // texts for. Proxy errors share the number of the matching direct error: a refusing proxy
    // gives 10061 just as a refusing server does.
    switch (QNetworkReply::NetworkError(e)) {
    case QNetworkReply::NoError: return 0;
    case QNetworkReply::ConnectionRefusedError: return 10061;
    case QNetworkReply::RemoteHostClosedError: return 10054;
    case QNetworkReply::HostNotFoundError: return 11001;
    case QNetworkReply::TimeoutError: return 10060;
    case QNetworkReply::OperationCanceledError: return 10004;
    case QNetworkReply::SslHandshakeFailedError: return 10053;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError: return 10050;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return 10053;
    case QNetworkReply::ProxyConnectionRefusedError: return 10061;
    case QNetworkReply::ProxyConnectionClosedError: return 10054;
    case QNetworkReply::ProxyNotFoundError: return 11001;
    case QNetworkReply::ProxyTimeoutError: return 10060;
    case QNetworkReply::ProxyAuthenticationRequiredError: return 10061;
    case QNetworkReply::UnknownProxyError: return 10050;
    case QNetworkReply::ProtocolUnknownError: return 10043;
    case QNetworkReply::ProtocolInvalidOperationError: return 10022;
    case QNetworkReply::ProtocolFailure: return 10053;
    default: return 0; // an HTTP answer of the server, not a socket error
    }
}

plat::TDateTime ParseHttpDate(const QString& value)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT" gives the day in parts[1], then month, year and time. The
    // zone is not looked at, so the result is in the header's own time. A form with fewer parts,
    // such as "Sunday, 06-Nov-94 08:49:37 GMT", yields 0, as do a month or numbers that make no
    // date.
    const QStringList parts = value.simplified().split(QLatin1Char(' '));
    if (parts.size() < 5)
        return 0;
    const int day = parts[1].toInt();
    // The two leading blanks make the division come out: "jan" is found at 2 and (2 + 1) / 3 is 1,
    // "dec" at 35 gives 12. Three letters are compared, so a full month name works too.
    const qsizetype at = QStringLiteral("  janfebmaraprmayjunjulaugsepoctnovdec").indexOf(parts[2].toLower().left(3));
    const int month = at < 0 ? 0 : int(at + 1) / 3;
    int year = parts[3].toInt();
    // Two digits are read around 1970: 69 becomes 2069, 70 becomes 1970 and 94 becomes 1994.
    if (year <= 99)
        year += year < 70 ? 2000 : 1900;
    const QStringList hms = parts[4].split(QLatin1Char(':'));
    // value() gives an empty text for a missing part, which counts as 0: "08:49" is read as
    // 08:49:00.
    const int h = hms.value(0).toInt(), m = hms.value(1).toInt(), s = hms.value(2).toInt();
    plat::TDateTime date = 0, time = 0;
    if (month < 1 || !plat::TryEncodeDate(year, month, day, date) || !plat::TryEncodeTime(h, m, s, 0, time))
        return 0;
    return date + time;
}

// ------------------------------------------------------------------ transfer

TDataTransfer::TDataTransfer() : FSocketTimer(5000)
{
    FSocketTimer.Start(FTimeouts.TrackerMs);
    // The default until the caller sets another logger; Log copes with an empty one.
    FLogger = [](const QString& line, bool) { LogError(0, line); };
    FProxy = TConnectionSettings::Load();
    // StartRequest adds the certificates of this file to Qt's default ones; without a file name
    // the defaults stand alone.
    FCAFile = ReadRegString(0, wu::kWebUpdateKey, QStringLiteral("CAFile"));
}

TDataTransfer::~TDataTransfer()
{
    if (!FClient)
        return;
    // While its thread runs, an object with sockets and a timer may only be destroyed on that
    // thread. Once the thread has finished nothing else can be using the client, so it is freed
    // here.
    QThread* home = FClient->thread();
    if (home == QThread::currentThread() || !home || home->isFinished()) {
        FClient.reset();
    } else {
        // Its thread still runs: it must be freed there.
        FClient.release()->deleteLater();
    }
}

THttpClient* TDataTransfer::Client()
{
    // A transfer may be used by one thread after another, but a client can't move along. One left
    // by another thread is given up together with its reply, and the current thread gets a new
    // one; unread bytes of that reply are lost.
    if (FClient && FClient->thread() != QThread::currentThread()) {
        QThread* home = FClient->thread();
        if (!home || home->isFinished())
            FClient.reset();
        else
            FClient.release()->deleteLater();
    }
    if (!FClient)
        FClient = std::make_unique<THttpClient>(this);
    return FClient.get();
}

void TDataTransfer::ClientStateChanged(int state)
{
    // Repeated reports are dropped, so the log shows real changes only.
    if (state == FClientState)
        return;
    FClientState = state;
    if (Logs(TraceDetails))
        Log(QStringLiteral("<> State Change to ") + txtState(state), TraceDetails);
}

void TDataTransfer::SetURL(const QString& url)
{
    // Bytes left from an earlier answer would otherwise be read as the start of the next one.
    FInData.Empty();
    FURL = url;
    // "a b" becomes "a+b", the form for a blank in a query.
    FURL.replace(QLatin1Char(' '), QLatin1Char('+'));
    Log(QStringLiteral("<> URL set to ") + FURL, TraceHighlights);
}

QString TDataTransfer::GetVer() const
{
    // A version set on the transfer goes before the program's own file version.
    return FVer.isEmpty() ? ProductInfo().FileVersion : FVer;
}

namespace {

QString StoredServiceAddress()
{
    // The test address has a registry value of its own, so turning the feature on or off leaves
    // both addresses as they are.
    return ReadRegString(0, wu::kWebUpdateKey,
                         HasFeature(swUseHBTest) ? QStringLiteral("TestServiceAddress") : QStringLiteral("ServiceAddress"));
}

} // namespace

QString TDataTransfer::GetSERVER_TEXT() const
{
    QString base = FServerText.isEmpty() ? StoredServiceAddress() : FServerText;
    base = base.trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString TDataTransfer::AddressRefusal(const QString& url)
{
    const QUrl u(url.trimmed());
    if (!u.isValid() || u.host().isEmpty())
        return QStringLiteral("No valid address of the update service");
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("The update service is reached over https only: the address must begin with "
                              "\"https://\"");
    return QString();
}

QString TDataTransfer::ServiceAddressRefusal()
{
    const QString base = StoredServiceAddress().trimmed();
    // No stored address at all is not a refusal here, unlike in AddressRefusal.
    return base.isEmpty() ? QString() : AddressRefusal(base);
}

void TDataTransfer::StartTrans()
{
    FSocketState = ssIdle;
    // An abort of the last transfer is cleared, but a stop is taken over: while FStopped is set
    // every new transfer starts aborted.
    FAbort = FStopped.load();
    FRetry = false;
    FHttpStatus = 0;
    FInData.Empty();
}

void TDataTransfer::EndTrans()
{
    // A reply may only be touched on its own thread, so on another thread this does nothing; there
    // a transfer is stopped by setting Abort, which the waits look at.
    if (FClient && FClient->thread() == QThread::currentThread())
        FClient->Abort();
}

void TDataTransfer::ResetHttpClient()
{
    // Ended first, so that the abort is still logged and the state set; freeing the client would
    // do it silently. The next Client() call makes a new one with a new network manager.
    EndTrans();
    if (!FClient)
        return;
    if (FClient->thread() == QThread::currentThread() || FClient->thread()->isFinished())
        FClient.reset();
    else
        FClient.release()->deleteLater();
}

bool TDataTransfer::StartGet()
{
    return StartRequest(rkGet, QByteArray(), QByteArray());
}

bool TDataTransfer::StartHead()
{
    return StartRequest(rkHead, QByteArray(), QByteArray());
}

bool TDataTransfer::StartPost(const QByteArray& body, const QByteArray& contentType)
{
    return StartRequest(rkPost, body, contentType);
}

bool TDataTransfer::StartRequest(int kind, const QByteArray& body, const QByteArray& contentType)
{
    // True means that the request is on its way, not that the server was reached. Each refusal
    // happens before a reply is made, leaves the state at ssIdle and logs its reason as a problem.
    const QUrl url(FURL);
    const QString refusal = AddressRefusal(FURL);
    if (!refusal.isEmpty()) {
        // The address follows in quotes after a colon, and PlainProblem cuts the text at exactly
        // that place.
        Log(QStringLiteral(">< ") + refusal + QStringLiteral(": \"") + FURL + QLatin1Char('"'), TraceNone);
        FSocketState = ssIdle;
        return false;
    }

    // Set explicitly, because a manager without a proxy of its own would use the application-wide
    // one.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    switch (FProxy.ProxyType) {
    case ptNone: break;
    case ptHttp:
    case ptSocks5:
        // Incomplete settings fail the request; it does not quietly go out without the proxy.
        if (!FProxy.Complete()) {
            Log(QStringLiteral(">< Proxy settings incomplete: a server and a port are needed"), TraceNone);
            FSocketState = ssIdle;
            return false;
        }
        proxy = QNetworkProxy(FProxy.ProxyType == ptHttp ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy,
                              FProxy.ProxyServer.trimmed(), quint16(FProxy.PortNumber()));
        // Stored credentials are handed over only while authentication is switched on.
        if (FProxy.ProxyAuth) {
            proxy.setUser(FProxy.ProxyUser);
            proxy.setPassword(FProxy.ProxyPass);
        }
        break;
    // Qt has no proxy type for these two, so the request is refused here.
    default:
        Log(QStringLiteral(">< Socks 4 and Socks 4a proxies are not supported: choose None, HTTP or Socks 5"),
            TraceNone);
        FSocketState = ssIdle;
        return false;
    }

    THttpClient* client = Client();
    // Set for every request, as the manager is reused and FProxy may have changed since, for
    // instance when ProcessHeader turned it off.
    client->Manager->setProxy(proxy);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader,
                  FAgent.isEmpty() ? ProductInfo().ProductTitle + QStringLiteral(" Web Update") : FAgent);
    // The answer must come from the server and not from a cache.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Stated outright, so a changed default configuration can't relax it. The CA file extends
        // the default certificates; if it can't be read, that is logged and the request goes on
        // with the defaults.
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!FCAFile.isEmpty() && !ssl.addCaCertificates(FCAFile))
            Log(QStringLiteral(">< Unable to read the CA file ") + FCAFile, TraceNone);
        req.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = nullptr;
    switch (kind) {
    case rkPost:
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        reply = client->Manager->post(req, body);
        break;
    case rkHead: reply = client->Manager->head(req); break;
    default: reply = client->Manager->get(req); break;
    }
    // Cleared before Begin connects the handlers, which fill in the status. FTaken and the clock
    // together give the speed of this request, on which WaitForEvents decides whether to spin.
    FHttpStatus = 0;
    FLastWaitNs = 0;
    FTaken = 0;
    FRequestClock.start();
    client->Begin(reply, kind, FTimeouts.ClientMs);
    FSocketState = ssWaitingHeader;
    return true;
}

void TDataTransfer::PullReceived(int64_t want)
{
    if (!FClient || !FClient->Reply)
        return;
    QNetworkReply* r = FClient->Reply;
    // Looked at before anything is taken, while the backlog still shows its full size.
    FClient->LimitWhenBehind();
    // A negative want takes what there is, 0 takes nothing and only runs the checks. What finds no
    // room in the input buffer stays in the reply for a later call.
    const qint64 avail = want < 0 ? r->bytesAvailable() : std::min<qint64>(r->bytesAvailable(), want);
    if (avail > 0 && FInData.Room() > 0) {
        const int n = FInData.Fill(*r, avail);
        if (n > 0 && Logs(TraceEverything))
            Log(QStringLiteral("<> Received %1 bytes").arg(n), TraceEverything);
    }
    // The end is noted only when the reply is finished and read empty. The input buffer may still
    // hold the last bytes then, so ssIdle does not mean that the caller has seen the whole body.
    if (FClient->Finished && !FClient->DocEnded && r->bytesAvailable() == 0) {
        FClient->DocEnded = true;
        if (!FClient->SocketFailed && !FClient->Aborted)
            Log(QStringLiteral("-> DocEnd"), TraceDetails);
        FSocketState = ssIdle;
    }
}

bool TDataTransfer::ReplyDrained() const
{
    // Without a client or a reply nothing can arrive, which counts as drained so that GetBlockInto
    // stops waiting. Bytes in the input buffer are not considered.
    return !FClient || !FClient->Reply || (FClient->Finished && FClient->Reply->bytesAvailable() == 0);
}

void TDataTransfer::WaitForEvents(int ms)
{
    // One short wait that ends when the reply brings something or after at most kPollMs, whichever
    // is first. It does not tell which, so callers loop and check their own condition, time limit
    // and Abort.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QElapsedTimer waited;
    bool forReply = false;
    // Without a reply on this thread the wait is just the timed event loop below.
    if (FClient && FClient->Reply && FClient->thread() == QThread::currentThread()) {
        QNetworkReply* r = FClient->Reply;
        if (r->bytesAvailable() > 0 || r->isFinished())
            return; // something is there already
        waited.start();
        forReply = true;
        const bool fast = FTaken >= kSpinAfter && double(FTaken) >= kSpinRate * double(FRequestClock.nsecsElapsed());
        // A spin that uses up its time without result goes on to a sleeping wait, and as waited
        // keeps running, FLastWaitNs then passes kSpinNs. The next wait therefore sleeps at once,
        // and spinning resumes only after a wait shorter than 1 ms.
        if (FDirectReads && fast && FLastWaitNs < kSpinNs
            && SpinForReply(std::min<qint64>(kSpinNs, qint64(std::max(ms, 1)) * 1000000))) {
            FLastWaitNs = waited.nsecsElapsed();
            return;
        }
        // A direct reply's socket is waited on itself, between two passes
        // over the thread's events (its timers, the link's queued reads).
        if (auto* direct = dynamic_cast<TDirectGetReply*>(r); direct && direct->CanWaitOnSocket()) {
            // The events may delete or replace the reply, so direct is used again only if the
            // guard still holds and r is still the current reply. Bytes that came in during this
            // pass also rule out the wait, which would sleep although there is something to read.
            QPointer<QNetworkReply> guard(r);
            QCoreApplication::processEvents();
            if (guard && FClient && FClient->Reply == r && r->bytesAvailable() == 0 && !r->isFinished()
                && direct->CanWaitOnSocket()) {
                direct->WaitOnSocket(std::clamp(ms, 1, kPollMs));
                QCoreApplication::processEvents();
            }
            FLastWaitNs = waited.nsecsElapsed();
            return;
        }
        // The reply signals on this thread, so nothing can slip through between the check above
        // and exec(). metaDataChanged is needed for a header that arrives before any of the body.
        QObject::connect(r, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(r, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    }
    timer.start(std::clamp(ms, 1, kPollMs));
    loop.exec();
    if (forReply)
        FLastWaitNs = waited.nsecsElapsed();
    // Asked for anew, since the events run by the loop may have freed the client or its reply.
    if (FClient && FClient->thread() == QThread::currentThread())
        FClient->LimitWhenBehind();
}

bool TDataTransfer::SpinForReply(qint64 ns)
{
    QElapsedTimer spin;
    spin.start();
    // The events run at least once, however short the time. True means that bytes or the end are
    // there; false that the time is up, Abort is set or the reply has gone.
    do {
        QCoreApplication::processEvents();
        // Checked after every pass, because an event handler may have dropped the reply.
        if (!FClient || !FClient->Reply)
            return false;
        if (FClient->Reply->bytesAvailable() > 0 || FClient->Reply->isFinished()) {
            FClient->LimitWhenBehind();
            return true;
        }
    } while (spin.nsecsElapsed() < ns && !GetAbort());
    return false;
}

void TDataTransfer::Pause(int ms)
{
    TTimeTrack t(ms);
    // WaitForEvents may return early, so the clock decides when the pause is over.
    while (!GetAbort() && !t.TimeUp())
        WaitForEvents(ms);
}

void TDataTransfer::processMessages()
{
    // Runs pending events without waiting; on a thread that doesn't own the client it does
    // nothing.
    if (FClient && FClient->thread() == QThread::currentThread()) {
        QCoreApplication::processEvents();
        FClient->LimitWhenBehind();
    }
}

int TDataTransfer::DoReadHead()
{
    DoDoing(QStringLiteral(" Getting header info"));
    StartTrans();
    // A GET, not a HEAD, so the body follows on the same request and GetBlock can read on from
    // here. If the start fails, the status stays 0 from StartTrans and ProcessHeader makes it 404.
    if (StartGet()) {
        FSocketState = ssWaitingHeader;
        TTimeTrack wait(FTimeouts.HeaderMs);
        // Left when the header is there, on a socket error (ssIdle), on Abort or when the time is
        // up. In the last case the request itself keeps running until EndTrans or the next
        // request.
        while (FSocketState == ssWaitingHeader && !GetAbort() && !wait.TimeUp())
            WaitForEvents(kPollMs);
    }
    return ProcessHead();
}

bool TDataTransfer::AddressAnswers(const QString& url)
{
    // A transfer of its own, so the state of a running one is not disturbed. It blocks for up to
    // the header time.
    TDataTransfer t;
    t.SetURL(url);
    const int status = t.DoReadHead();
    // The header was enough; this stops the body from being downloaded.
    t.EndTrans();
    // Redirect and error statuses fail, and so does the 404 that stands for no header or an abort.
    return status > 0 && status <= 200;
}

int TDataTransfer::ProcessHead()
{
    if (GetAbort())
        return 404;
    QByteArray lines;
    QString reason;
    int status = 0;
    if (FClient && FClient->Reply && FClient->HeaderSeen) {
        QNetworkReply* r = FClient->Reply;
        status = FHttpStatus;
        reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The fields Qt has parsed are written out as text lines again, the form in which
        // ProcessHeader takes them. Without a header the status stays 0 and no lines are passed
        // on.
        for (const auto& pair : r->rawHeaderPairs())
            lines += pair.first + ": " + pair.second + "\r\n";
    }
    return ProcessHeader(status, reason, lines);
}

int TDataTransfer::ProcessHeader(int status, const QString& reason, const QByteArray& headerLines)
{
    // 404 also stands for "no answer", so the caller can't tell a missing header from a page that
    // was not found by the result alone.
    int result = 404;
    if (GetAbort())
        return result;
    TBuffer buf(8192);
    if (status > 0)
        buf.Add("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason.toLatin1() + "\r\n" + headerLines);
    if (buf.Last() > 0) {
        // This also takes the status line off the buffer, so that the loop below begins with the
        // first field.
        Log(QStringLiteral("-> (ph flush) ") + QString::fromLatin1(buf.NextLine()), TraceDetails);
        // The status as the client parsed it: the status line's layout
        // differs between HTTP versions.
        result = status;
        // Whole hundreds are compared: 299 still passes, while 304 counts as an error response.
        if (result / 100 > 2)
            Log(QStringLiteral(">< HTTP Error Response = %1 %2").arg(result).arg(reason), TraceNone);
    } else {
        Log(QStringLiteral(">< No header info received"), TraceDetails);
        if (FProxy.ProxyType != ptNone) {
            // For this transfer only: the user's setting stays as it is.
            Log(QStringLiteral(">< Turning off proxy"), TraceNone);
            FProxy.ProxyType = ptNone;
        }
    }
    // Error answers and a missing header leave FHeaderData untouched.
    if (result / 100 > 2)
        return result;

    DoDoing(QStringLiteral(" Analyse header info"));
    int empties = 0;
    while (buf.Last() > 0 && !GetAbort()) {
        const QString line = QString::fromLatin1(buf.NextLine());
        if (line.isEmpty()) {
            // Up to three empty lines in a row are skipped, the fourth ends the header.
            if (++empties > 3)
                break;
            continue;
        }
        empties = 0;
        Log(QStringLiteral("-> (ph) ") + line, TraceDetails);
        // The first colon separates name and value, so the colons in a time such as 08:49:37 stay
        // in the value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Header names are not case-sensitive (HTTP/2 sends them in lower case).
        const QString name = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1, 999).trimmed();
        // Only fields present in this answer are written, the others keep their values. A length
        // or a date that can't be read is stored as 0.
        TDataHead& h = FHeaderData;
        if (name == QLatin1String("date"))
            h.DateStamp = ParseHttpDate(value);
        else if (name == QLatin1String("server"))
            h.ServerName = value;
        else if (name == QLatin1String("last-modified"))
            h.ModStamp = ParseHttpDate(value);
        else if (name == QLatin1String("etag"))
            h.ETag = value;
        else if (name == QLatin1String("content-length"))
            h.Length = value.toLongLong();
        else if (name == QLatin1String("content-type"))
            h.Content = value;
        else if (name == QLatin1String("content-md5"))
            h.MD5 = value;
        else if (name == QLatin1String("content-disposition")) {
            // Everything after the first "=" is the name: "attachment; filename=a.zip" gives
            // a.zip. Quotes around the name are kept.
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            h.Name = eq < 0 ? QString() : value.mid(eq + 1, 9999);
        }
    }
    DoDoing(QStringLiteral(" Header complete"));
    return result;
}

int TDataTransfer::GetBlock(int n)
{
    // The block lands at the start of FInBlock, where BufToString reads it, and overwrites the one
    // before. A larger n is cut to InBlockSize, so compare the result with what was asked for.
    return GetBlockInto(FInBlock.data(), std::clamp(n, 0, InBlockSize));
}

int TDataTransfer::GetBlockInto(uint8_t* dest, int n)
{
    // dest needs room for n bytes. Fewer come back on Abort, at the end of the answer or when the
    // time is up; the last two also set FRetry.
    n = std::max(0, n);
    int got = 0;
    // Started once for the block and not for each piece, so all n bytes must arrive within
    // BlockMs.
    FSocketTimer.Start(FTimeouts.BlockMs);
    for (;;) {
        // The input buffer goes first, because its bytes came before those still in the reply.
        // Asked for 100 with 30 here and 50 in the reply, the first pass gets 80 and then waits
        // for 20.
        const int held = FInData.Get(dest + got, n - got);
        got += held;
        FTaken += held;
        // The input buffer is empty now (or the block complete): the rest
        // comes from the reply without passing through it.
        if (got < n && FClient && FClient->Reply) {
            const qint64 read = FClient->Reply->read(reinterpret_cast<char*>(dest + got), n - got);
            if (read > 0) {
                got += int(read);
                FTaken += read;
                if (Logs(TraceEverything))
                    Log(QStringLiteral("<> Received %1 bytes").arg(read), TraceEverything);
            }
            PullReceived(0); // notes the end of the body
        }
        // Checked before the time, so a block completed at the last moment is not marked for a
        // retry. A request for 0 bytes also ends here.
        if (got >= n || GetAbort())
            break;
        // A finished answer brings nothing more: no need to sit out the time.
        if (FSocketTimer.TimeUp() || ReplyDrained()) {
            FRetry = true;
            break;
        }
        WaitForEvents(kPollMs);
    }
    return got;
}

QString TDataTransfer::BufToString(int n) const
{
    n = std::clamp(n, 0, InBlockSize);
    // Latin-1 turns each byte into one character, so positions in the text match those in the
    // block. n should not exceed what the last GetBlock returned, as older bytes follow it.
    return QString::fromLatin1(reinterpret_cast<const char*>(FInBlock.data()), n);
}

uint32_t TDataTransfer::DoGetHexVal(int count, uint32_t high)
{
    // Reads a number written as count hex digits from the body: "00001F40" gives 8000. As 0 is
    // also the result of a failure, check FRetry to tell the two apart. count must not be above
    // InBlockSize, since GetBlock would never return that many.
    const int got = GetBlock(count);
    if (got < count) {
        Log(QStringLiteral(">< %1 bytes read -  %2 expected").arg(got).arg(count), TraceDetails);
        FRetry = true;
        return 0;
    }
    const uint32_t v = uint32_t(uint64_t(HexToInt64(BufToString(count))) & 0xFFFFFFFFu);
    // high is the largest value accepted, and 0 means no bound: with high at 4096 a value of 8000
    // is logged and refused.
    if (high == 0 || v <= high)
        return v;
    Log(QStringLiteral(">< Offset ") + hex8(v) + QStringLiteral(" found - ") + hex8(high) + QStringLiteral(" expected"),
        TraceDetails);
    FRetry = true;
    return 0;
}

uint32_t TDataTransfer::CrcCalc(uint32_t checksum, uint8_t ch)
{
    // Nine steps a byte: bits 7 to 0, then at -1 the 0 bit. From an empty register the byte 0x01
    // gives 2.
    for (int i = 7; i >= -1; --i) {
        const uint32_t bit = i >= 0 ? (ch >> i) & 1u : 0u;
        const bool high = (checksum & 0x8000u) != 0;
        checksum = (checksum << 1) | bit;
        // 0x1021 is P without its x^16 term. The bit shifted out of the low half stays in bit 16
        // and moves up from there, which is how the high half collects the quotient.
        if (high)
            checksum ^= 0x1021u;
    }
    return checksum;
}

uint32_t TDataTransfer::GetCrc(const uint8_t* data, size_t len)
{
    // The high half only holds quotient bits of the last 16 steps, so all
    // but the last two bytes can run on the 16-bit remainder by tables; the
    // rest goes bit by bit on the whole register.
    uint32_t reg = 0;
    size_t i = 0;
    // Also keeps len - 2 from wrapping around for shorter data. For 20 bytes fast is 18: two table
    // steps take 16 bytes and the loop below the last 4. Below 10 bytes no table step runs, and no
    // data at all gives 0.
    if (len > 2) {
        const size_t fast = len - 2;
        uint32_t l = 0;
        for (; i + 8 <= fast; i += 8)
            l = crcStep(l, data + i);
        reg = l;
    }
    // At least the last two bytes come through here: their 18 steps push out whatever the high
    // half held, so its 0 after the table steps does no harm.
    for (; i < len; ++i)
        reg = CrcCalc(reg, data[i]);
    return reg;
}

QString TDataTransfer::formatMbKb(int64_t value)
{
    QString unit;
    int64_t scaled;
    // The limits themselves belong to the smaller unit: 1024 gives "1024b" and 1048576 gives
    // "1024Kb". Values are held in hundredths and cut, not rounded: 1536 becomes 150 and "1.50Kb",
    // 2048 becomes "2Kb" without decimals.
    if (value > 1048576) {
        unit = QStringLiteral("Mb");
        scaled = int64_t(double(value) / 1048576.0 * 100.0);
    } else if (value > 1024) {
        unit = QStringLiteral("Kb");
        scaled = int64_t(double(value) / 1024.0 * 100.0);
    } else {
        unit = QStringLiteral("b");
        scaled = value * 100;
    }
    QString text = QString::number(scaled / 100);
    if (unit != QLatin1String("b") && scaled % 100 != 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(scaled % 100, 2, 10, QLatin1Char('0'));
    return text + unit;
}

QString TDataTransfer::txtState(int state)
{
    // The numbers are the client states passed to ClientStateChanged; the trailing blank is part
    // of each text.
    switch (state) {
    case 0: return QStringLiteral("Ready ");
    case 1: return QStringLiteral("Not Connected ");
    case 2: return QStringLiteral("Connected ");
    case 3: return QStringLiteral("DNSLookup ");
    case 4: return QStringLiteral("DNSLookup Done ");
    case 5: return QStringLiteral("Waiting for header ");
    case 6: return QStringLiteral("Waiting for body ");
    case 10: return QStringLiteral("Aborting ");
    default: return QStringLiteral("(unknown) ");
    }
}

QString TDataTransfer::SocketErrorText(int code)
{
    // Covers more codes than SocketErrorCode returns; a code without a text gives an empty string.
    switch (code) {
    case 0: return QStringLiteral("(none)");
    case 10004: return QStringLiteral("The operation was canceled.");
    case 10013: return QStringLiteral("The requested address is a broadcast address, but flag is not set.");
    case 10014: return QStringLiteral("Invalid argument.");
    case 10022: return QStringLiteral("Socket not bound, invalid address or listen is not invoked prior to accept.");
    case 10024: return QStringLiteral("No more file descriptors are available, accept queue is empty.");
    case 10035: return QStringLiteral("Socket is non-blocking and the specified operation will block.");
    case 10036: return QStringLiteral("A blocking Winsock operation is in progress.");
    case 10037: return QStringLiteral("The operation is completed.  No blocking operation is in progress.");
    case 10038: return QStringLiteral("The descriptor is not a socket.");
    case 10039: return QStringLiteral("Destination address is required.");
    case 10040: return QStringLiteral("The datagram is too large to fit into the buffer and is truncated.");
    case 10041: return QStringLiteral("The specified port is the wrong type for this socket.");
    case 10042: return QStringLiteral("Option unknown, or unsupported.");
    case 10043: return QStringLiteral("The specified port is not supported.");
    case 10044: return QStringLiteral("Socket type not supported in this address family.");
    case 10045: return QStringLiteral("Socket is not a type that supports connection oriented service.");
    case 10047: return QStringLiteral("Address Family is not supported.");
    case 10048: return QStringLiteral("Address in use.");
    case 10049: return QStringLiteral("Address is not available from the local machine.");
    case 10050: return QStringLiteral("Network subsystem failed.");
    case 10051: return QStringLiteral("The network cannot be reached from this host at this time.");
    case 10052: return QStringLiteral("Connection has timed out when KEEP ALIVE is set.");
    case 10053: return QStringLiteral("Connection was aborted due to timeout or other failure.");
    case 10054: return QStringLiteral("The connection was reset by remote side.");
    case 10055: return QStringLiteral("No buffer space is available.");
    case 10056: return QStringLiteral("Socket is already connected.");
    case 10057: return QStringLiteral("Socket is not connected.");
    case 10058: return QStringLiteral("Socket has been shut down.");
    case 10060: return QStringLiteral("The attempt to connect timed out.");
    case 10061: return QStringLiteral("Connection is forcefully rejected.");
    case 10201: return QStringLiteral("Socket already created for this object.");
    case 10202: return QStringLiteral("Socket has not been created for this object.");
    case 11001: return QStringLiteral("Authoritative answer: Host not found.");
    case 11002: return QStringLiteral("Non-Authoritative answer: Host not found.");
    case 11003: return QStringLiteral("Non-recoverable errors.");
    case 11004: return QStringLiteral("Valid name, no data record of requested type.");
    default: return QString();
    }
}

void TDataTransfer::Log(const QString& txt, TTraceLevelType lev, bool /*append: always false*/)
{
    // The first problem is kept whatever the trace level and even without a logger, so later
    // errors that merely follow from it don't replace it. The leading "><" and its blank are cut
    // off.
    if (FFirstProblem.isEmpty() && txt.startsWith(QLatin1String(">< ")))
        FFirstProblem = txt.mid(3);
    if (FDebugLevel >= lev && FLogger)
        FLogger(ClassName() + QLatin1Char('/') + QString::number(int(lev)) + QStringLiteral(": ") + txt, false);
}

QString TDataTransfer::PlainProblem(const QString& problem)
{
    // Makes a text for the user from a logged problem. "Socket Error .. 11001: ..." becomes "host
    // not found"; other texts only lose a quoted address at their end.
    QString plain = problem;
    if (const qsizetype quote = plain.indexOf(QLatin1String(": \"")); quote > 0)
        plain.truncate(quote);
    static const QLatin1String marker("Socket Error .. ");
    if (!plain.startsWith(marker))
        return plain;
    bool ok = false;
    // The number is what stands between the marker and the next colon; if it can't be read, the
    // text is returned as it is.
    const int code = plain.mid(marker.size()).section(QLatin1Char(':'), 0, 0).toInt(&ok);
    if (!ok)
        return plain;
    switch (code) {
    case 10061: return QStringLiteral("connection refused (no update service answers at the address)");
    case 10060: return QStringLiteral("the connection timed out");
    case 10054: return QStringLiteral("the connection was reset by the server");
    case 10053: return QStringLiteral("the connection was broken off (the secure connection may have failed)");
    case 11001: return QStringLiteral("host not found");
    case 10050:
    case 10051: return QStringLiteral("the network is unreachable");
    case 10004: return QStringLiteral("the transfer was cancelled");
    // Codes without a wording of their own keep their number, such as "network error 10022".
    default: return QStringLiteral("network error %1").arg(code);
    }
}

void TDataTransfer::DoDoing(const QString& text)
{
    // The progress callback is optional; calling an empty std::function would throw.
    if (FOnDoing)
        FOnDoing(text);
}
