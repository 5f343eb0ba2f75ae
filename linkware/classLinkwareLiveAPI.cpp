/*
 * Fetches user, project, label-set, label and equipment records from the LinkWare Live web service
 * and turns its JSON answers into objects. A Get or Login sets the credentials, address and
 * parameters, then Execute runs the exchange, copies the answer and, on status 200, passes the
 * parsed JSON to the class's LoadFromResponse before AfterExecute is called. Paged lists also keep
 * the received JSON text and a flag per page, so a repeated Get can be answered without a request.
 * Credentials must be in place before the request is built. TLinkwareCache separately holds one
 * project text per persona in process-wide state.
 */
#include "linkware/classLinkwareLiveAPI.h"

#include "designitems/functions_Bitwise.h"
#include "document/JobSet.h"
#include "foundation/FieldDefs.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

const QString kConnectionSettingsKey = QStringLiteral("LinkWare");
// The two overrides live for the process and are not written to the settings. While one is
// non-empty it wins over the stored value; setting it to an empty string brings the stored value
// back.
QString g_hostOverride;
QString g_caOverride;

// Rounds up without floating point: 51 items at 25 per page give (51 + 24) / 25 = 3 pages, 50 give
// 2 and 0 give 0. A size of zero or less yields 0 instead of a division by zero.
int ceilDiv(int count, int size)
{
    return size > 0 ? (count + size - 1) / size : 0;
}

QString intText(int64_t v)
{
    return QString::number(v);
}

// Standard Base64 with a line break after every 76 output characters, as
// the service expects the sign-in value.
QString mimeBase64(const QString& text)
{
    // The text is encoded as UTF-8 first, so names and passwords outside ASCII survive. The break
    // goes in front of each later chunk, not behind each chunk: 100 output characters become 76, a
    // line break and 24, with no break at the end.
    const QByteArray b64 = text.toUtf8().toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out += b64.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

// Shared by the containers' index checks, so that a bad index surfaces as ELinkwareRangeError
// instead of reading past the vector.
void raiseRange()
{
    throw ELinkwareRangeError(QStringLiteral("Argument out of range"));
}

} // namespace

// ---- Settings and address builders ----

QString LinkwareApiHost()
{
    if (!g_hostOverride.isEmpty())
        return g_hostOverride;
    return ReadRegString(0, kConnectionSettingsKey, QStringLiteral("ApiHost"));
}

void SetLinkwareApiHost(const QString& host)
{
    WriteRegString(0, kConnectionSettingsKey, QStringLiteral("ApiHost"), host);
}

// The environment variable wins over the settings and has the form user:password. It is split at
// the first colon, so a password may itself contain colons: "a:b:c" gives user "a" and password
// "b:c". Without a colon the whole text is the user and the password is empty.
TLinkwareCredentials LinkwareApiAccount()
{
    const QString env = qEnvironmentVariable("QV_LINKWARE_API_ACCOUNT");
    if (!env.isEmpty()) {
        const qsizetype colon = env.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return {env, QString()};
        return {env.left(colon), env.mid(colon + 1)};
    }
    // The key is stored scrambled, and SettingsScrambleKey must give the same value here as in
    // SetLinkwareApiAccount, or the password no longer reads back.
    return {ReadRegString(0, kConnectionSettingsKey, QStringLiteral("ApiAccount")),
            UnscrambleString(ReadRegString(0, kConnectionSettingsKey, QStringLiteral("ApiAccountKey")), SettingsScrambleKey())};
}

void SetLinkwareApiAccount(const QString& user, const QString& password)
{
    WriteRegString(0, kConnectionSettingsKey, QStringLiteral("ApiAccount"), user);
    WriteRegString(0, kConnectionSettingsKey, QStringLiteral("ApiAccountKey"), ScrambleString(password, SettingsScrambleKey()));
}

QString LinkwareWebsiteAddress()
{
    return ReadRegString(0, kConnectionSettingsKey, QStringLiteral("WebsiteURL"));
}

void SetLinkwareWebsiteAddress(const QString& url)
{
    WriteRegString(0, kConnectionSettingsKey, QStringLiteral("WebsiteURL"), url);
}

QString LinkwareCAFile()
{
    if (!g_caOverride.isEmpty())
        return g_caOverride;
    return ReadRegString(0, kConnectionSettingsKey, QStringLiteral("CAFile"));
}

void SetLinkwareCAFile(const QString& path)
{
    WriteRegString(0, kConnectionSettingsKey, QStringLiteral("CAFile"), path);
}

// The value is in milliseconds. A missing, zero or negative setting gives 30000, since a timer
// started with 0 would abort a request almost at once.
int LinkwareTimeoutMs()
{
    const int ms = ReadRegInteger(0, kConnectionSettingsKey, QStringLiteral("TimeoutMs"), 30000);
    return ms > 0 ? ms : 30000;
}

void SetLinkwareApiHostOverride(const QString& host)
{
    g_hostOverride = host;
}

void SetLinkwareCAFileOverride(const QString& path)
{
    g_caOverride = path;
}

QString GetApiRoot()
{
    // Requests always go over TLS, so a scheme in the setting is dropped.
    QString host = LinkwareApiHost().trimmed();
    const qsizetype scheme = host.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/v1");
}

QString GetRequestBaseURL()
{
    return QStringLiteral("https://") + GetApiRoot();
}

// Encodes each segment on its own, then joins them with slashes. A label set id "a/b" becomes
// "a%2Fb" and stays one segment. Callers must therefore pass plain text, because an already
// encoded segment would be encoded twice.
QString BuildRequestURL(const QStringList& aSegments)
{
    // Ids from the service are encoded so that none can change the path.
    QString url = GetRequestBaseURL();
    for (const QString& s : aSegments)
        url += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
    return url;
}

// The service expects the user name as prefix, hyphen and user id, with the remember token as the
// password. Two empty arguments give empty credentials instead of a bare prefix.
TLinkwareCredentials GetRequestCredentials(const QString& aUserId, const QString& aRememberToken)
{
    if (aUserId.isEmpty() && aRememberToken.isEmpty())
        return {};
    return {QString::fromLatin1(LinkwareUserPrefix) + QLatin1Char('-') + aUserId, aRememberToken};
}

QString GetLoginURL()
{
    return GetRequestBaseURL() + QStringLiteral("/users/login");
}

// These identify the application's account and not the person signing in, whose name and password
// travel in the request body that Login builds.
TLinkwareCredentials GetLoginCredentials()
{
    return LinkwareApiAccount();
}

QString GetWebsiteURL()
{
    return LinkwareWebsiteAddress();
}

// ---- JSON helpers ----

QString JsonText(const plat::JsonObject& o, const QString& key)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return QString();
    switch (v->type()) {
    case plat::JsonType::String: return v->toString();
    case plat::JsonType::Int: return QString::number(v->toInt64());
    case plat::JsonType::Double: return QString::number(v->toDouble(), 'g', 15);
    case plat::JsonType::Bool: return v->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

// Accepts what a loosely typed answer may hold: 2.9 gives 2, the text " 12 " gives 12, true gives
// 1 and 3000000000 gives 0. A caller cannot tell a real 0 from a missing or unusable value.
int32_t JsonInt(const plat::JsonObject& o, const QString& key)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return 0;
    if (v->isNumber()) {
        // A fraction is cut toward zero; a number no 32-bit field can hold
        // reads as a missing one (0), never as a wrapped or undefined value.
        if (v->isInt()) {
            const int64_t i = v->toInt64();
            return i < INT32_MIN || i > INT32_MAX ? 0 : int32_t(i);
        }
        // Cutting the fraction before the range test lets 2147483647.5 pass as 2147483647.
        // Not-a-number fails both comparisons and so gives 0 without reaching the cast.
        const double d = std::trunc(v->toDouble());
        return d >= INT32_MIN && d <= INT32_MAX ? int32_t(d) : 0;
    }
    if (v->isString())
        return plat::StrToIntDef(v->toString().trimmed(), 0);
    if (v->isBool())
        return v->toBool() ? 1 : 0;
    return 0;
}

// Numbers count as true unless they are 0. Of the texts, "true" in any case and "1" are true;
// other texts, null, objects and a missing key are false.
bool JsonBool(const plat::JsonObject& o, const QString& key)
{
    const plat::JsonValue* v = o.find(key);
    if (!v)
        return false;
    if (v->isBool())
        return v->toBool();
    if (v->isNumber())
        return v->toDouble() != 0;
    if (v->isString())
        return v->toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v->toString() == "1";
    return false;
}

// Zero stands for "no date" throughout these records, so a missing, empty or unreadable value
// gives 0. Three readings are tried in turn: ISO with milliseconds, plain ISO, then the first ten
// characters as a date alone, which becomes the start of that day in local time.
plat::TDateTime JsonDateTime(const plat::JsonObject& o, const QString& key)
{
    const plat::JsonValue* v = o.find(key);
    if (!v || !v->isString())
        return 0;
    QString s = v->toString().trimmed();
    if (s.isEmpty())
        return 0;
    // Fractions finer than milliseconds are dropped: Qt reads three digits.
    static const QRegularExpression fine(QStringLiteral("(\\.\\d{3})\\d+"));
    // For example "12:00:05.123456Z" becomes "12:00:05.123Z". The zone after the digits is left in
    // place, as it decides which moment the text means.
    s.replace(fine, QStringLiteral("\\1"));
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid())
            return 0;
        dt = d.startOfDay();
    }
    return plat::FromQDateTime(dt);
}

// The counterpart of JsonDateTime: 0 becomes a JSON null, which reads back as 0. Other times are
// written in UTC, so a stored text means the same moment when it is read in another time zone.
plat::JsonValue DateTimeToJson(plat::TDateTime dt)
{
    if (dt == 0)
        return plat::JsonValue();
    return plat::ToQDateTime(dt).toUTC().toString(Qt::ISODateWithMs);
}

// ---- TLinkwareAPIBaseClass ----

struct TLinkwareAPIBaseClass::Answer {
    // Holds copies of what the reply delivered, because the network reply is destroyed when
    // RunExchange returns.
    int Status = 0;
    QString Reason;
    QString ContentType;
    QByteArray Body;
};

TLinkwareAPIBaseClass::TLinkwareAPIBaseClass(const QString& userId, const QString& rememberToken,
                                             TApiEvent afterExecute, TApiEvent onError, const QString& aUserAgent)
    : AfterExecute(std::move(afterExecute)), OnError(std::move(onError))
{
    // Goes through setAuthentication, so a token passed without a user id is dropped and both stay
    // empty.
    setAuthentication(userId, rememberToken);
    FUserAgent = aUserAgent;
    FEnabled = true;
}

TLinkwareAPIBaseClass::~TLinkwareAPIBaseClass() = default;

// An empty user id means "keep what is set": neither the id nor the token changes. This lets a
// later Get without arguments reuse the credentials given to the constructor. Clearing the
// credentials therefore needs SetUserID and SetToken.
void TLinkwareAPIBaseClass::setAuthentication(const QString& userId, const QString& rememberToken)
{
    if (userId.isEmpty())
        return;
    FUserID = userId;
    FToken = rememberToken;
}

QString TLinkwareAPIBaseClass::GetParam(const QString& aName) const
{
    for (const auto& p : FParams)
        if (p.first == aName)
            return p.second;
    return QString();
}

// Replaces a value in place, or appends a new name at the end. Names stay unique and the query
// keeps the order in which they were first set. Parameters last until they are cleared, which is
// why the Get methods call ClearQueryParams before setting their own.
void TLinkwareAPIBaseClass::SetParam(const QString& aName, const QString& aValue)
{
    for (auto& p : FParams)
        if (p.first == aName) {
            p.second = aValue;
            return;
        }
    FParams.emplace_back(aName, aValue);
}

void TLinkwareAPIBaseClass::SetRequest(const QString& url, const TLinkwareCredentials& auth)
{
    FURL = url;
    FRequestAuth = auth;
}

// The credentials are taken from FUserID and FToken at this moment, so setAuthentication must run
// first; a later change does not reach a request that is already set.
void TLinkwareAPIBaseClass::SetRequestSegments(const QStringList& segments)
{
    SetRequest(BuildRequestURL(segments), GetRequestCredentials(FUserID, FToken));
}

void TLinkwareAPIBaseClass::SetRequestBody(const QByteArray& body, const QString& contentType)
{
    FBody = body;
    FBodyContentType = contentType;
}

// The bytes are overwritten before the buffer is released, because clear alone would leave a
// sign-in's encoded password in freed memory.
void TLinkwareAPIBaseClass::ClearRequestBody()
{
    FBody.fill('\0');
    FBody.clear();
    FBodyContentType.clear();
}

// Stores the credentials and sends nothing, hence the false. Classes that fetch something override
// this, build their address and call ExecuteGet.
bool TLinkwareAPIBaseClass::Get(const QString& aUserId, const QString& aRememberToken)
{
    setAuthentication(aUserId, aRememberToken);
    return false;
}

// Uses the address, parameters and credentials as they were last set, so a request must have been
// set before the call.
bool TLinkwareAPIBaseClass::ExecuteGet()
{
    FMethod = "GET";
    return Execute(FURL);
}

bool TLinkwareAPIBaseClass::ExecutePost()
{
    FMethod = "POST";
    return Execute(FURL);
}

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

// Other 3xx codes, such as 304, name no new address to go to; they are returned as the answer and
// Execute handles them as a protocol error.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A configured CA file replaces the system's certificates for these requests and does not add to
// them. Reading it again for each exchange makes a changed setting take effect without a restart.
QSslConfiguration tlsConfiguration()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = LinkwareCAFile();
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(caFile, QSsl::Pem);
        // An empty list would let Qt fall back to the system's CAs.
        if (cas.isEmpty())
            throw ELinkwareTransportError(QStringLiteral("No certificate could be read from the CA file %1").arg(caFile));
        conf.setCaCertificates(cas);
    }
    return conf;
}

} // namespace

// Sends the prepared request and waits for the final answer, following redirects itself. An HTTP
// error such as 404 or 500 is an answer and is returned; ELinkwareTransportError means that no
// usable answer came. The call blocks its caller but keeps the event loop running, so other code
// can run before it returns.
TLinkwareAPIBaseClass::Answer TLinkwareAPIBaseClass::RunExchange(const QString& address)
{
    QUrl url(address);
    url.setUserInfo(QString()); // credentials never travel in the address
    if (!FParams.empty()) {
        QString query;
        for (const auto& p : FParams) {
            if (!query.isEmpty())
                query += QLatin1Char('&');
            // Name and value are encoded separately, so a value "a b&c" is sent as "a%20b%26c" and
            // cannot start a parameter of its own.
            query += QString::fromLatin1(QUrl::toPercentEncoding(p.first)) + QLatin1Char('=')
                   + QString::fromLatin1(QUrl::toPercentEncoding(p.second));
        }
        url.setQuery(query, QUrl::StrictMode);
    }
    // Recorded before the checks below, so that the log entry for a rejected address can still
    // show it.
    FFullRequestURI = url.toString(QUrl::FullyEncoded);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https"))
        throw ELinkwareTransportError(QStringLiteral("The LinkWare Live server address is not set or not valid"));

    // Created at the first request and then kept, so cookies and open connections carry over to
    // later requests of this object, while another object has its own.
    if (!FClient)
        FClient = std::make_unique<QNetworkAccessManager>();
    const QSslConfiguration tls = tlsConfiguration();
    // A redirect may turn the request into a GET without a body. That change is made on these
    // copies, so FMethod and FBody still describe the original request.
    QByteArray method = FMethod;
    QByteArray body = FBody;
    const QByteArray agent = (FUserAgent.isEmpty() ? QString::fromLatin1(LinkwareDefaultUserAgent) : FUserAgent).toUtf8();

    // Cleared once a redirect has left the service's own server: from then
    // on nothing that identifies the user goes along.
    bool credentials = true;
    // Each pass sends one request. A followed redirect continues the loop, and anything else
    // returns or throws. With hops running from 0, ten redirects are followed at most; an eleventh
    // is returned as the answer.
    for (int hops = 0;; ++hops) {
        QNetworkRequest req(url);
        // Qt must not follow redirects by itself, because the decision whether credentials and
        // body may go along is made further down for each target.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setSslConfiguration(tls);
        req.setRawHeader("Accept", "*/*");
        req.setRawHeader("Accept-Charset", "utf-8, *;q=0.8");
        req.setRawHeader("User-Agent", agent);
        if (!credentials) {
            // The manager's cookie jar is shared by the passes of this loop, so both sending and
            // storing cookies are switched off for a foreign server.
            req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        }
        // The header is sent with the first request instead of waiting for the server's challenge.
        // User and password are joined with a colon and encoded as UTF-8 before Base64.
        if (!FRequestAuth.isEmpty() && credentials)
            req.setRawHeader("Authorization",
                             "Basic " + (FRequestAuth.User + QLatin1Char(':') + FRequestAuth.Password).toUtf8().toBase64());
        if (method == "POST")
            req.setHeader(QNetworkRequest::ContentTypeHeader, FBodyContentType);

        // Declared before the loop and the timer on purpose: locals are destroyed in reverse
        // order, so the connections made with the loop as context are gone before the reply is
        // deleted and can no longer call into dead variables.
        std::unique_ptr<QNetworkReply> owned(method == "POST" ? FClient->post(req, body) : FClient->get(req));
        QNetworkReply* reply = owned.get();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        // Aborting makes the reply emit finished, which ends the loop. The flag is needed
        // afterwards, since otherwise an abort by the timer would look like any other failure.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        bool tooLarge = false;
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
            // The total is -1 when the server announces no length, so the bytes received so far
            // are tested as well. An announced length over the limit stops the transfer before the
            // whole body has arrived.
            if (received > LinkwareMaxAnswerBytes || total > LinkwareMaxAnswerBytes) {
                tooLarge = true;
                reply->abort();
            }
        });
        // The time limit covers one pass and starts anew after each redirect, so an exchange with
        // two redirects may take up to three times the setting.
        timer.start(LinkwareTimeoutMs());
        // A reply that is already finished may not signal again, and the loop would then wait for
        // the timer.
        if (!reply->isFinished()) {
            // The loop runs queued events; the answer goes into the open job.
            const TJobHold hold(CurrentJob());
            // Mouse and keyboard events stay queued until the answer is there, so the user cannot
            // start a second action in the middle of this one. Timers and other posted events
            // still run.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        timer.stop();
        // The second test catches a large answer that was complete without a progress signal
        // having stopped it.
        if (tooLarge || reply->bytesAvailable() > LinkwareMaxAnswerBytes)
            throw ELinkwareTransportError(QStringLiteral("The LinkWare Live server's answer is too large"));

        // Without a status code no HTTP answer arrived, for instance because the name did not
        // resolve or the TLS handshake failed. The timer flag is tested too, because the headers
        // may have come in before the body stalled.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || timedOut)
            throw ELinkwareTransportError(timedOut ? QStringLiteral("The LinkWare Live server did not answer in time")
                                                   : reply->errorString());
        Answer a;
        a.Status = status.toInt();
        a.Reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // Keeps the media type alone: "application/json; charset=utf-8" becomes
        // "application/json", the form Login compares with.
        a.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0).trimmed();
        a.Body = reply->readAll();

        if (isRedirect(a.Status) && reply->hasRawHeader("Location") && hops < 10) {
            // The Location may be relative, so it is resolved against the address of this pass,
            // not against the first one.
            const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            // A 303 asks for a GET in any case, and 301 and 302 turn a POST into a GET, as
            // browsers do. After 307 and 308 the method and body stay the same.
            const bool toGet = a.Status == 303 || ((a.Status == 301 || a.Status == 302) && method == "POST");
            // Followed over https only, as standard clients do. Another
            // server gets neither the Authorization header nor cookies, and
            // never a body (a sign-in's body is a credential).
            const bool same = sameOrigin(url, target);
            // For example, a 307 that sends a POST with a body to another server is refused. The
            // redirect then becomes the result, and its status of 300 or more is reported through
            // HandleProtocolError.
            const bool follow = target.scheme() == QLatin1String("https") && !target.host().isEmpty()
                             && (same || toGet || body.isEmpty());
            if (follow) {
                // Once false, this stays false: a chain that leaves the server and later returns
                // to it still gets no credentials.
                credentials = credentials && same;
                url = target;
                url.setUserInfo(QString());
                FFullRequestURI = url.toString(QUrl::FullyEncoded);
                if (toGet) {
                    method = "GET";
                    body.clear();
                }
                continue;
            }
            if (DumpSwitchOn())
                Dumper().Dump(QStringLiteral("LinkWare Live redirect refused"), target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        }
        return a;
    }
}

// The length counts the bytes received, not the characters of the decoded text, so the two differ
// as soon as the answer holds characters outside ASCII.
void TLinkwareAPIBaseClass::CopyResponse(const Answer& a)
{
    FStatusText = a.Reason;
    FStatusCode = a.Status;
    FResponseContentType = a.ContentType;
    FResponseContentLength = a.Body.size();
    FResponseContent = QString::fromUtf8(a.Body);
}

// Returns true for status 200 alone. For an answered request AfterExecute runs whatever the
// status, after OnError when the status is 300 or more; when no answer came, OnError runs and
// AfterExecute does not. Handlers shared by several objects get the sender as their argument.
bool TLinkwareAPIBaseClass::Execute(const QString& address)
{
    // Nothing of an earlier answer may be read as this one's.
    FResponseContent.clear();
    FResponseContentType.clear();
    FResponseContentLength = 0;
    FStatusText.clear();
    FStatusCode = 0;
    FTransportFailed = false;
    try {
        const Answer a = RunExchange(address);
        CopyResponse(a);
        if (DumpSwitchOn())
            Dumper().Dump(QStringLiteral("LinkWare Live"),
                          QString::fromLatin1(FMethod) + QLatin1Char(' ') + FFullRequestURI + QStringLiteral(" -> ")
                              + QString::number(FStatusCode) + QLatin1Char(' ') + FStatusText);
        if (FStatusCode >= 300)
            HandleProtocolError();
        HandleAfterExecute();
        return FStatusCode == 200;
    } catch (const ELinkwareTransportError& e) {
        FStatusText = e.Message();
        // A failed transport shows the same status as a missing page; FTransportFailed is what
        // tells the two apart.
        FStatusCode = 404;
        FTransportFailed = true;
        FResponseContent.clear();
        FResponseContentType.clear();
        FResponseContentLength = 0;
        LogError(0, QStringLiteral("LinkWare Live request failed: %1 (%2)").arg(e.Message(), FFullRequestURI));
        // Without an OnError handler the exception goes on to the caller. With one, the handler is
        // the report and the call simply returns false.
        if (!OnError)
            throw;
        OnError(this);
        return false;
    } catch (...) {
        // Reached, for example, when an answer with status 200 holds broken JSON. The status is
        // reset first, so that the object does not claim success for data it could not load.
        FStatusText.clear();
        FStatusCode = 0;
        throw;
    }
}

void TLinkwareAPIBaseClass::HandleAfterExecute()
{
    // The data is loaded before AfterExecute, so the handler already sees the new records.
    // FLastFetched is set even when the content turns out to be empty.
    if (FStatusCode == 200) {
        FLastFetched = plat::Now();
        LoadFromContent();
    }
    if (AfterExecute)
        AfterExecute(this);
}

void TLinkwareAPIBaseClass::HandleProtocolError()
{
    if (OnError)
        OnError(this);
}

// A blank answer, or one that is a bare number or text, leaves the object's data as it was. Text
// that is not JSON throws out of here into Execute.
void TLinkwareAPIBaseClass::LoadFromContent()
{
    if (FResponseContent.trimmed().isEmpty())
        return;
    const plat::JsonValue v = plat::JsonValue::parse(FResponseContent);
    if (v.isObject() || v.isArray())
        LoadFromResponse(v);
}

// For requests where the status alone matters, such as the test request in isLoggedIn.
void TLinkwareAPIBaseClass::LoadFromResponse(const plat::JsonValue&)
{
}

// The remember token and the request credentials are left out, so a stored text cannot be used to
// sign in again.
plat::JsonObject TLinkwareAPIBaseClass::toJsonObject() const
{
    plat::JsonObject o;
    o.add(QStringLiteral("index"), FIndex);
    o.add(QStringLiteral("lastFetched"), DateTimeToJson(FLastFetched));
    o.add(QStringLiteral("userId"), FUserID);
    o.add(QStringLiteral("userAgent"), FUserAgent);
    o.add(QStringLiteral("url"), FURL);
    o.add(QStringLiteral("statusCode"), FStatusCode);
    o.add(QStringLiteral("statusText"), FStatusText);
    o.add(QStringLiteral("responseContent"), FResponseContent);
    o.add(QStringLiteral("responseContentType"), FResponseContentType);
    o.add(QStringLiteral("responseContentLen"), static_cast<long long>(FResponseContentLength));
    // fromJsonObject reads this key with exactly this spelling; changing it on one side would lose
    // the label of texts already stored.
    o.add(QStringLiteral("displyLabel"), FDisplayLabel);
    return o;
}

// A key missing from the text resets its field to empty or 0 and does not keep the old value. The
// token and the enabled flag are not in the text and stay as they are.
void TLinkwareAPIBaseClass::fromJsonObject(const plat::JsonObject& o)
{
    FIndex = JsonInt(o, QStringLiteral("index"));
    FLastFetched = JsonDateTime(o, QStringLiteral("lastFetched"));
    FUserID = JsonText(o, QStringLiteral("userId"));
    FUserAgent = JsonText(o, QStringLiteral("userAgent"));
    FURL = JsonText(o, QStringLiteral("url"));
    FStatusCode = JsonInt(o, QStringLiteral("statusCode"));
    FStatusText = JsonText(o, QStringLiteral("statusText"));
    FResponseContent = JsonText(o, QStringLiteral("responseContent"));
    FResponseContentType = JsonText(o, QStringLiteral("responseContentType"));
    FResponseContentLength = o.getInt64(QStringLiteral("responseContentLen"));
    FDisplayLabel = JsonText(o, QStringLiteral("displyLabel"));
}

QString TLinkwareAPIBaseClass::toJson() const
{
    const plat::JsonObject o = toJsonObject();
    return o.isEmpty() ? QString() : o.toJsonString();
}

// Text that cannot be parsed, or that is not a JSON object, leaves this object unchanged and
// raises nothing.
void TLinkwareAPIBaseClass::fromJson(const QString& aText)
{
    plat::JsonValue v;
    try {
        v = plat::JsonValue::parse(aText);
    } catch (const plat::EJsonError&) {
        return;
    }
    if (const plat::JsonObject* o = v.toObject())
        fromJsonObject(*o);
}

// Copies the token, the request credentials and the event handlers too, so the copy can send
// requests and reports to the same handlers. The query parameters, the request body, the status
// code and the fetch time of the destination are not touched.
void TLinkwareAPIBaseClass::AssignTo(TLinkwareAPIBaseClass& d) const
{
    d.FUserID = FUserID;
    d.FToken = FToken;
    d.FUserAgent = FUserAgent;
    d.FResponseContent = FResponseContent;
    d.FStatusText = FStatusText;
    d.FURL = FURL;
    d.FRequestAuth = FRequestAuth;
    d.FDisplayLabel = FDisplayLabel;
    d.FResponseContentType = FResponseContentType;
    d.FResponseContentLength = FResponseContentLength;
    d.FIndex = FIndex;
    d.FEnabled = FEnabled;
    d.AfterExecute = AfterExecute;
    d.OnError = OnError;
}

// In these format strings "nn" stands for minutes.
QString TLinkwareAPIBaseClass::LastFetchedStr() const
{
    return FLastFetched > 0 ? plat::FormatDateTime(QStringLiteral("hh:nn:ss"), FLastFetched) : QString();
}

// Rounding to whole milliseconds first keeps a floating-point error from turning exactly 5 minutes
// into 4. The rest is then cut, so 119999 ms counts as 1 minute. Data that was never fetched
// reports 0.
int TLinkwareAPIBaseClass::DataAgeMins() const
{
    if (FLastFetched <= 0)
        return 0;
    const int64_t ms = std::llround(std::fabs(plat::Now() - FLastFetched) * plat::MSecsPerDay);
    return int(ms / 60000);
}

// With an empty path the address set earlier is used again, together with the credentials that
// were set with it. Query parameters are dropped either way.
bool TLinkwareCustomAPIRequest::Get(const QString& aUserId, const QString& aRememberToken)
{
    setAuthentication(aUserId, aRememberToken);
    if (!FPath.isEmpty())
        SetRequestSegments(FPath);
    ClearQueryParams();
    return ExecuteGet();
}

// ---- Personas ----

TLinkwarePersona::TLinkwarePersona(const QString& userId, const QString& rememberToken, TApiEvent afterExecute,
                                   TApiEvent onError)
    : TLinkwareAPIBaseClass(userId, rememberToken, std::move(afterExecute), std::move(onError))
{
}

// Reading the persona ends with a request for its roles, so this constructor blocks for an
// exchange and can throw.
TLinkwarePersona::TLinkwarePersona(const QString& userId, const QString& rememberToken, TApiEvent afterExecute,
                                   TApiEvent onError, const plat::JsonObject& aJsonPersona)
    : TLinkwarePersona(userId, rememberToken, std::move(afterExecute), std::move(onError))
{
    ReadPersona(aJsonPersona);
}

// Id and token must be filled in before the closing RequestRoles, which signs with them. An answer
// without an organization keeps the earlier organisation fields, while a missing base user clears
// BaseUserID.
void TLinkwarePersona::ReadPersona(const plat::JsonObject& o)
{
    SetUserID(JsonText(o, QStringLiteral("id")));
    FRememberToken = JsonText(o, QStringLiteral("remember_token"));
    UserName = JsonText(o, QStringLiteral("username"));
    PersonName = JsonText(o, QStringLiteral("first_name")) + QLatin1Char(' ') + JsonText(o, QStringLiteral("last_name"));
    LastLoggedIn = JsonDateTime(o, QStringLiteral("last_login_at"));
    if (const plat::JsonObject* org = o.getObject(QStringLiteral("organization"))) {
        OrganisationID = JsonText(*org, QStringLiteral("id"));
        OrganisationName = JsonText(*org, QStringLiteral("name"));
    }
    const plat::JsonObject* base = o.getObject(QStringLiteral("base_user"));
    BaseUserID = base ? JsonText(*base, QStringLiteral("id")) : QString();
    RequestRoles();
}

bool TLinkwarePersona::Get(const QString& aUserId, const QString& aRememberToken)
{
    // The persona's password is its own remember token; the inherited one stays empty.
    if (!aUserId.isEmpty()) {
        SetUserID(aUserId);
        FRememberToken = aRememberToken;
    }
    return RequestRoles();
}

// Signs with the persona's own token in place of the inherited one, which is why it calls
// SetRequest directly and not SetRequestSegments.
bool TLinkwarePersona::RequestRoles()
{
    SetRequest(BuildRequestURL({QStringLiteral("users"), UserID(), QStringLiteral("roles")}),
               GetRequestCredentials(UserID(), FRememberToken));
    ClearQueryParams();
    return ExecuteGet();
}

// The answer is a bare array of role objects. Anything else leaves the known roles in place, and
// entries that are not objects are skipped.
void TLinkwarePersona::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonArray* roles = aJson.toArray();
    if (!roles)
        return;
    FRoles.clear();
    for (const plat::JsonValue& r : *roles)
        if (const plat::JsonObject* o = r.toObject())
            FRoles << JsonText(*o, QStringLiteral("name"));
}

// Maps the service's role names to display texts; a role not listed here gives an empty string,
// which getRole also returns for an index outside the list.
QString TLinkwarePersona::RoleDisplayName(const QString& aRole)
{
    if (aRole == QLatin1String("admin"))
        return QStringLiteral("Admin");
    if (aRole == QLatin1String("owner"))
        return QStringLiteral("Owner");
    if (aRole == QLatin1String("tech"))
        return QStringLiteral("Tech");
    if (aRole == QLatin1String("project_manager"))
        return QStringLiteral("Manager");
    return QString();
}

QString TLinkwarePersona::getRole(int index) const
{
    return index >= 0 && index < FRoles.size() ? RoleDisplayName(FRoles[index]) : QString();
}

// Emptying the remember token is what makes isLoggedIn refuse this persona afterwards.
void TLinkwarePersona::ClearPersona()
{
    SetUserID(QString());
    OrganisationID.clear();
    OrganisationName.clear();
    Address1.clear();
    Address2.clear();
    Address3.clear();
    FRememberToken.clear();
    BaseUserID.clear();
}

QString TLinkwarePersona::LastLoggedInTime() const
{
    return LastLoggedIn != 0 ? plat::FormatDateTime(QStringLiteral("hh:nn"), LastLoggedIn) : QString();
}

plat::JsonObject TLinkwarePersona::toJsonObject() const
{
    plat::JsonObject o = TLinkwareAPIBaseClass::toJsonObject();
    o.set(QStringLiteral("baseUserId"), BaseUserID);
    o.set(QStringLiteral("personName"), PersonName);
    o.set(QStringLiteral("organisationId"), OrganisationID);
    o.set(QStringLiteral("organisationName"), OrganisationName);
    o.set(QStringLiteral("address1"), Address1);
    o.set(QStringLiteral("address2"), Address2);
    o.set(QStringLiteral("address3"), Address3);
    o.set(QStringLiteral("lastLoggedIn"), DateTimeToJson(LastLoggedIn));
    o.set(QStringLiteral("lastFetched"), DateTimeToJson(LastFetched()));
    // The service's role names are written, joined with commas, and not their display texts.
    o.set(QStringLiteral("roles"), FRoles.join(QLatin1Char(',')));
    return o;
}

void TLinkwarePersona::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    auto* d = dynamic_cast<TLinkwarePersona*>(&aDest);
    if (!d)
        return;
    d->OrganisationID = OrganisationID;
    d->OrganisationName = OrganisationName;
    d->Address1 = Address1;
    d->Address2 = Address2;
    d->Address3 = Address3;
}

// ---- Sign-in ----

TLinkwareAPILogin::TLinkwareAPILogin(const QString& userId, const QString& rememberToken, TApiEvent afterExecute,
                                     TApiEvent onError, const QString& aUserAgent)
    : TLinkwareAPIBaseClass(userId, rememberToken, std::move(afterExecute), std::move(onError), aUserAgent)
{
    KeepToken = true;
}

TLinkwareAPILogin::~TLinkwareAPILogin() = default;

// Stores the credentials without sending anything; signing in goes through Login.
bool TLinkwareAPILogin::Get(const QString& aUserId, const QString& aRememberToken)
{
    return TLinkwareAPIBaseClass::Get(aUserId, aRememberToken);
}

// Posts the user's name and password, Base64-encoded, under the application's own account. A 200
// answer fills the user and the personas through LoadFromResponse while ExecutePost is still
// running. The result is true when the status is 200 and the account is neither deleted nor
// locked; ResultMessage and ResultCode then hold the outcome for display.
bool TLinkwareAPILogin::Login(const QString& aUserName, const QString& aPassword)
{
    SetRequest(GetLoginURL(), GetLoginCredentials());
    plat::JsonObject body;
    body.add(QStringLiteral("type"), "basic");
    body.add(QStringLiteral("value"), mimeBase64(aUserName + QLatin1Char(':') + aPassword));
    SetRequestBody(body.toJson(), QStringLiteral("application/json"));
    // The encoded password lives only for the exchange.
    struct BodyGuard {
        TLinkwareAPILogin* self;
        // Runs on every way out of Login, including an exception thrown by ExecutePost.
        ~BodyGuard() { self->ClearRequestBody(); }
    } guard{this};

    // The return value is not needed, since the status is examined below. If no OnError handler is
    // set, a transport failure leaves Login here as an exception.
    ExecutePost();
    if (StatusCode() != 200)
        ClearUser();
    // The HTTP status text is the fallback. It is replaced when the answer is JSON with an error
    // object; content that cannot be parsed leaves it standing.
    ResultMessage = StatusText();
    ResultCode = 0;
    if (ResponseContentType().compare(QStringLiteral("application/json"), Qt::CaseInsensitive) == 0) {
        try {
            const plat::JsonValue v = plat::JsonValue::parse(ResponseContent());
            if (const plat::JsonObject* o = v.toObject())
                if (const plat::JsonObject* err = o->getObject(QStringLiteral("error"))) {
                    ResultMessage = JsonText(*err, QStringLiteral("message"));
                    ResultCode = JsonInt(*err, QStringLiteral("code"));
                }
        } catch (const plat::EJsonError&) {
        }
    }
    // Must be worked out before ClearUser below, which resets Deleted and LockedUntil, so that
    // canLogin would then approve the refused account.
    const bool ok = StatusCode() == 200 && canLogin();
    // A refused account keeps no sign-in that isLoggedIn would accept.
    if (!ok && StatusCode() == 200)
        ClearUser();
    return ok;
}

// Fills the user from the answer and replaces the personas. The parsed value is independent of the
// text, so the text can be cleared first and is gone even if a later step throws.
void TLinkwareAPILogin::LoadFromResponse(const plat::JsonValue& aJson)
{
    // The answer holds every persona's remember token: it is not kept as text.
    ClearResponseContent();
    const plat::JsonObject* o = aJson.toObject();
    if (!o)
        return;
    SetUserID(JsonText(*o, QStringLiteral("id")));
    username = JsonText(*o, QStringLiteral("username"));
    SetToken(JsonText(*o, QStringLiteral("remember_token")));
    email = JsonText(*o, QStringLiteral("email"));
    Name = JsonText(*o, QStringLiteral("first_name")) + QLatin1Char(' ') + JsonText(*o, QStringLiteral("last_name"));
    LockedUntil = JsonDateTime(*o, QStringLiteral("locked_out_until"));
    Deleted = JsonBool(*o, QStringLiteral("deleted"));
    lastLoggedIn = JsonDateTime(*o, QStringLiteral("last_login_at"));
    // Destroys the old personas, so pointers obtained from getPersona or ActivePersona before a
    // sign-in must not be used after it. Each persona requests its roles while it is built: a
    // sign-in with three personas takes four exchanges.
    FPersonas.clear();
    if (const plat::JsonArray* personas = o->getArray(QStringLiteral("personas")))
        for (const plat::JsonValue& p : *personas)
            if (const plat::JsonObject* po = p.toObject())
                FPersonas.push_back(std::make_unique<TLinkwarePersona>(QString(), QString(), TApiEvent(), TApiEvent(), *po));
    // The first persona becomes active without the switch events being called; -1 marks an account
    // without personas.
    FActivePersonaIndex = FPersonas.empty() ? -1 : 0;
}

// The persona objects stay in the list but lose their ids and tokens, so pointers to them remain
// valid while isLoggedIn turns false.
void TLinkwareAPILogin::ClearUser()
{
    FActivePersonaIndex = 0;
    SetToken(QString());
    SetUserID(QString());
    Name.clear();
    email.clear();
    LockedUntil = 0;
    Deleted = false;
    lastLoggedIn = 0;
    for (auto& p : FPersonas)
        p->ClearPersona();
}

void TLinkwareAPILogin::Logout()
{
    SetToken(QString());
    SetUserID(QString());
    ClearUser();
}

// An account that was never locked has LockedUntil 0, which lies in the past. At the exact moment
// of LockedUntil the account still counts as locked.
bool TLinkwareAPILogin::canLogin() const
{
    return !Deleted && plat::Now() > LockedUntil;
}

// Without aTestRequest the answer rests on the stored tokens alone, and a token that has expired
// on the server still counts. With it, a small request is sent with the active persona's
// credentials and has to return 200.
bool TLinkwareAPILogin::isLoggedIn(bool aTestRequest)
{
    if (FPersonas.empty() || Deleted || Token().isEmpty())
        return false;
    TLinkwarePersona* p = ActivePersona();
    if (!p || p->RememberToken().isEmpty())
        return false;
    if (!aTestRequest)
        return true;
    // The login's handlers receive this temporary object as the sender, so they must not take it
    // for the login or keep the pointer.
    TLinkwareCustomAPIRequest test(p->UserID(), p->RememberToken(), AfterExecute, OnError);
    test.setPath({QStringLiteral("customs")});
    return test.Get();
}

// The persona still belongs to the login. An index outside the list gives null.
TLinkwarePersona* TLinkwareAPILogin::getPersona(int index) const
{
    return index >= 0 && index < PersonaCount() ? FPersonas[size_t(index)].get() : nullptr;
}

// An active index that fits no persona, such as -1, is repaired to 0 and stored, which is why this
// method is not const. Null is returned when there are no personas.
TLinkwarePersona* TLinkwareAPILogin::ActivePersona()
{
    if (TLinkwarePersona* p = getPersona(FActivePersonaIndex))
        return p;
    if (FPersonas.empty())
        return nullptr;
    FActivePersonaIndex = 0;
    return FPersonas.front().get();
}

// BeforeSwitchPersona still finds the old index in place, AfterSwitchPersona the new one. The
// index is stored unchecked; ActivePersona falls back to the first persona if it does not fit.
void TLinkwareAPILogin::SetActivePersonaIndex(int index)
{
    if (BeforeSwitchPersona)
        BeforeSwitchPersona(this, index);
    FActivePersonaIndex = index;
    if (AfterSwitchPersona)
        AfterSwitchPersona(this, index);
}

QString TLinkwareAPILogin::ActiveRememberToken()
{
    const TLinkwarePersona* p = ActivePersona();
    return p ? p->RememberToken() : QString();
}

// Falls back to the login's own id when there is no persona, whereas ActiveRememberToken returns
// an empty string then.
QString TLinkwareAPILogin::ActiveUserID()
{
    const TLinkwarePersona* p = ActivePersona();
    return p ? p->UserID() : UserID();
}

QString TLinkwareAPILogin::organisationName()
{
    const TLinkwarePersona* p = ActivePersona();
    return p ? p->OrganisationName : QString();
}

plat::JsonObject TLinkwareAPILogin::toJsonObject() const
{
    plat::JsonObject o = TLinkwareAPIBaseClass::toJsonObject();
    o.set(QStringLiteral("activePersonaIndex"), FActivePersonaIndex);
    o.set(QStringLiteral("keepToken"), KeepToken);
    o.set(QStringLiteral("userName"), username);
    o.set(QStringLiteral("email"), email);
    o.set(QStringLiteral("name"), Name);
    o.set(QStringLiteral("deleted"), Deleted);
    o.set(QStringLiteral("lockedUntil"), DateTimeToJson(LockedUntil));
    o.set(QStringLiteral("lastLoggedIn"), DateTimeToJson(lastLoggedIn));
    plat::JsonArray personas;
    for (const auto& p : FPersonas)
        personas.add(p->toJsonObject());
    o.set(QStringLiteral("personas"), std::move(personas));
    return o;
}

// The type is tested because the destination may be any API object; one of another kind receives
// the fields of the base class alone. The other AssignTo methods that call their base class work
// the same way.
void TLinkwareAPILogin::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    if (auto* d = dynamic_cast<TLinkwareAPILogin*>(&aDest)) {
        d->Name = Name;
        d->Deleted = Deleted;
        d->lastLoggedIn = lastLoggedIn;
        d->email = email;
        d->username = username;
        d->LockedUntil = LockedUntil;
        d->ResultCode = ResultCode;
        d->ResultMessage = ResultMessage;
    }
    TLinkwareAPIBaseClass::AssignTo(aDest);
}

// ---- Projects ----

QString TLinkwareProject::StartDateStr() const
{
    return StartDate > 0 ? plat::FormatDateTime(QStringLiteral("dd-mmm-yy"), StartDate) : QString();
}

QString TLinkwareProject::GetUpdatedAtStr(bool includeAge) const
{
    if (UpdatedAt <= 0)
        return QString();
    const QString date = plat::FormatDateTime(QStringLiteral("dd-mmm-yy"), UpdatedAt);
    if (!includeAge)
        return date;
    return plat::Format(QStringLiteral("%s (%s)"), date,
                        plat::Format(QStringLiteral("%s ago"), DateSpanText(false, false, UpdatedAt, plat::Date())));
}

// Splits the search text at spaces, commas and semicolons and looks for each term inside the
// fields, so parts of words match too. Each term may match in a different field: with the "and"
// operator, "smith london" finds a project whose customer is Smith and whose address holds London.
// An empty search text matches every project.
bool TLinkwareProject::Matches(const QString& aSearchString, TSearchOperator aOperator) const
{
    if (aSearchString.isEmpty())
        return true;
    const QString lowered = QLocale().toLower(aSearchString);
    QStringList terms;
    QString term;
    for (QChar c : lowered) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            terms << term;
            term.clear();
        } else {
            term += c;
        }
    }
    terms << term;
    const QString fields[] = {LowerCaseAZ(Name),     LowerCaseAZ(Description), LowerCaseAZ(ProjectNumber),
                              LowerCaseAZ(Customer), LowerCaseAZ(Address1),    LowerCaseAZ(Address2)};
    auto termMatches = [&](const QString& t) {
        // Splitting "a, b" gives an empty term between the comma and the space. Counting it as a
        // match keeps it from ruling out a project when the terms are joined by "and".
        if (t.isEmpty())
            return true;
        return std::any_of(std::begin(fields), std::end(fields), [&](const QString& f) { return f.contains(t); });
    };
    bool result = termMatches(terms.front());
    // The terms are combined from left to right, and any operator other than soOr works as "and".
    for (qsizetype i = 1; i < terms.size(); ++i) {
        const bool m = termMatches(terms[i]);
        result = aOperator == soOr ? (result || m) : (result && m);
    }
    return result;
}

// Takes the first non-empty text in the order description, name, number, customer. If all four are
// empty, the earlier label stays.
void TLinkwareProject::UpdateDisplayLabel()
{
    if (!Description.isEmpty())
        SetDisplayLabel(Description);
    else if (!Name.isEmpty())
        SetDisplayLabel(Name);
    else if (!ProjectNumber.isEmpty())
        SetDisplayLabel(ProjectNumber);
    else if (!Customer.isEmpty())
        SetDisplayLabel(QStringLiteral("Project for ") + Customer);
}

void TLinkwareProject::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* o = aJson.toObject();
    if (!o)
        return;
    ID = JsonText(*o, QStringLiteral("id"));
    Name = JsonText(*o, QStringLiteral("name"));
    ProjectNumber = JsonText(*o, QStringLiteral("project_number"));
    Description = JsonText(*o, QStringLiteral("description"));
    // The parent is a nested object of the answer. A project without one gets empty parent fields,
    // so reloading clears a former parent.
    const plat::JsonObject* parent = o->getObject(QStringLiteral("parent"));
    ParentProjectID = parent ? JsonText(*parent, QStringLiteral("id")) : QString();
    ParentName = parent ? JsonText(*parent, QStringLiteral("name")) : QString();
    NumChildren = JsonInt(*o, QStringLiteral("num_children"));
    Customer = JsonText(*o, QStringLiteral("customer"));
    Status = JsonText(*o, QStringLiteral("status"));
    Address1 = JsonText(*o, QStringLiteral("address1"));
    Address2 = JsonText(*o, QStringLiteral("address2"));
    StartDate = JsonDateTime(*o, QStringLiteral("start_date"));
    UpdatedAt = JsonDateTime(*o, QStringLiteral("updated_at"));
    SumPassing = JsonInt(*o, QStringLiteral("sum_passing_results"));
    SumFailing = JsonInt(*o, QStringLiteral("sum_failing_results"));
    SumWarning = JsonInt(*o, QStringLiteral("sum_warning_results"));
    SumOther = JsonInt(*o, QStringLiteral("sum_other_results"));
    SumResults = JsonInt(*o, QStringLiteral("sum_results"));
    SumExpectedResults = JsonInt(*o, QStringLiteral("sum_expected_results"));
    SumUnknown = JsonInt(*o, QStringLiteral("sum_unknown_results"));
    // Has to come last, since the label is built from the fields read above.
    UpdateDisplayLabel();
}

// Writes its own key names, such as "projectNumber" where the service sends "project_number". A
// stored text is therefore read back with fromJsonObject, and LoadFromResponse is for the
// service's answers.
plat::JsonObject TLinkwareProject::toJsonObject() const
{
    plat::JsonObject o = TLinkwareAPIBaseClass::toJsonObject();
    o.set(QStringLiteral("id"), ID);
    o.set(QStringLiteral("projectNumber"), ProjectNumber);
    o.set(QStringLiteral("parentProjectId"), ParentProjectID);
    o.set(QStringLiteral("name"), Name);
    o.set(QStringLiteral("description"), Description);
    o.set(QStringLiteral("customer"), Customer);
    o.set(QStringLiteral("status"), Status);
    o.set(QStringLiteral("address1"), Address1);
    o.set(QStringLiteral("address2"), Address2);
    o.set(QStringLiteral("startDate"), DateTimeToJson(StartDate));
    o.set(QStringLiteral("updatedAt"), DateTimeToJson(UpdatedAt));
    o.set(QStringLiteral("numChildren"), NumChildren);
    o.set(QStringLiteral("sumExpectedResults"), SumExpectedResults);
    o.set(QStringLiteral("sumPassing"), SumPassing);
    o.set(QStringLiteral("sumFailing"), SumFailing);
    o.set(QStringLiteral("sumWarning"), SumWarning);
    o.set(QStringLiteral("sumOther"), SumOther);
    o.set(QStringLiteral("sumResults"), SumResults);
    o.set(QStringLiteral("sumUnknown"), SumUnknown);
    return o;
}

void TLinkwareProject::fromJsonObject(const plat::JsonObject& o)
{
    TLinkwareAPIBaseClass::fromJsonObject(o);
    ID = JsonText(o, QStringLiteral("id"));
    ProjectNumber = JsonText(o, QStringLiteral("projectNumber"));
    ParentProjectID = JsonText(o, QStringLiteral("parentProjectId"));
    Name = JsonText(o, QStringLiteral("name"));
    Description = JsonText(o, QStringLiteral("description"));
    Customer = JsonText(o, QStringLiteral("customer"));
    Status = o.contains(QStringLiteral("status")) ? JsonText(o, QStringLiteral("status")) : QString();
    Address1 = JsonText(o, QStringLiteral("address1"));
    Address2 = JsonText(o, QStringLiteral("address2"));
    StartDate = JsonDateTime(o, QStringLiteral("startDate"));
    UpdatedAt = JsonDateTime(o, QStringLiteral("updatedAt"));
    NumChildren = JsonInt(o, QStringLiteral("numChildren"));
    SumExpectedResults = JsonInt(o, QStringLiteral("sumExpectedResults"));
    SumPassing = JsonInt(o, QStringLiteral("sumPassing"));
    SumFailing = JsonInt(o, QStringLiteral("sumFailing"));
    SumWarning = JsonInt(o, QStringLiteral("sumWarning"));
    SumOther = JsonInt(o, QStringLiteral("sumOther"));
    SumResults = JsonInt(o, QStringLiteral("sumResults"));
    SumUnknown = JsonInt(o, QStringLiteral("sumUnknown"));
}

void TLinkwareProject::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    if (auto* d = dynamic_cast<TLinkwareProject*>(&aDest)) {
        d->ID = ID;
        d->ProjectNumber = ProjectNumber;
        d->Description = Description;
        d->Name = Name;
        d->ParentProjectID = ParentProjectID;
        d->Customer = Customer;
        d->NumChildren = NumChildren;
        d->StartDate = StartDate;
        d->SumPassing = SumPassing;
        d->SumFailing = SumFailing;
        d->SumWarning = SumWarning;
        d->SumOther = SumOther;
        d->SumResults = SumResults;
        d->SumExpectedResults = SumExpectedResults;
        d->SumUnknown = SumUnknown;
    }
    TLinkwareAPIBaseClass::AssignTo(aDest);
}

// ---- Label sets, cable IDs, equipment ----

void TLinkwareLabelSet::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* o = aJson.toObject();
    if (!o)
        return;
    // A limit sent as JSON null reads as "0", while a missing key gives an empty string. JsonText
    // cannot make that difference, so the value is looked at directly.
    auto orZero = [&](const char* key) {
        const plat::JsonValue* v = o->find(QString::fromLatin1(key));
        return v && v->isNull() ? QStringLiteral("0") : JsonText(*o, QString::fromLatin1(key));
    };
    ID = JsonText(*o, QStringLiteral("id"));
    Start = orZero("start");
    Stop = orZero("stop");
    SetType = JsonText(*o, QStringLiteral("type"));
    Count = JsonInt(*o, QStringLiteral("count"));
    ProjectID = JsonText(*o, QStringLiteral("project_id"));
    Name = JsonText(*o, QStringLiteral("name"));
    // Gives "1 to 48" for an unnamed set and "Rack A (1 to 48)" for a named one.
    SetDisplayLabel(Name.isEmpty() ? plat::Format(QStringLiteral("%s to %s"), Start, Stop)
                                   : plat::Format(QStringLiteral("%s (%s to %s)"), Name, Start, Stop));
}

void TLinkwareLabelSet::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    if (auto* d = dynamic_cast<TLinkwareLabelSet*>(&aDest)) {
        d->Stop = Stop;
        d->Start = Start;
        d->SetType = SetType;
        d->ID = ID;
        d->Name = Name;
        d->Count = Count;
        d->ProjectID = ProjectID;
    }
    TLinkwareAPIBaseClass::AssignTo(aDest);
}

// The text is derived from the number, so the status should be changed through this method to keep
// the two in step.
void TLinkwareLabel::SetLabelStatus(int aStatus)
{
    FLabelStatus = aStatus;
    FLabelStatusText = ::LabelStatusText(aStatus);
}

// Reads the full form of a label. In a plain label list the entries are names alone, and
// TLinkwareLabels fills Name itself.
void TLinkwareLabel::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* o = aJson.toObject();
    if (!o)
        return;
    Name = JsonText(*o, QStringLiteral("name"));
    SetLabelStatus(JsonInt(*o, QStringLiteral("status")));
    Test = JsonText(*o, QStringLiteral("test"));
    TestStandard = JsonText(*o, QStringLiteral("test_standard"));
}

void TLinkwareLabel::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    if (auto* d = dynamic_cast<TLinkwareLabel*>(&aDest)) {
        d->Name = Name;
        d->FLabelStatus = FLabelStatus;
        d->Test = Test;
        d->TestStandard = TestStandard;
        d->FLabelStatusText = FLabelStatusText;
    }
    TLinkwareAPIBaseClass::AssignTo(aDest);
}

void TLinkwareAsset::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* o = aJson.toObject();
    if (!o)
        return;
    Id = JsonText(*o, QStringLiteral("id"));
    HwVersion = JsonText(*o, QStringLiteral("hw_version"));
    Version = JsonText(*o, QStringLiteral("version"));
    // The number is checked against the range of the enumeration before the cast, so a type
    // introduced by the service later shows as "Unknown" and does not become an invalid
    // enumeration value.
    const int type = JsonInt(*o, QStringLiteral("type"));
    if (type >= hwNone && type <= hwAdapter) {
        HWType = TLinkwareAssetHWType(type);
        HWTypeText = ::HWTypeText(HWType);
    } else {
        HWType = hwNone;
        HWTypeText = QStringLiteral("Unknown");
    }
    Model = JsonText(*o, QStringLiteral("model"));
    SerialNumber = JsonText(*o, QStringLiteral("serial_number"));
    OrganizationId = JsonText(*o, QStringLiteral("organization_id"));
    FirstUseDate = JsonDateTime(*o, QStringLiteral("first_use_date"));
    UpdatedAt = JsonDateTime(*o, QStringLiteral("updated_at"));
    CalibrationDate = JsonDateTime(*o, QStringLiteral("calibration_date"));
    LastTestId = JsonText(*o, QStringLiteral("last_test_id"));
    LastTestAt = JsonDateTime(*o, QStringLiteral("last_test_at"));
}

void TLinkwareAsset::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    if (auto* d = dynamic_cast<TLinkwareAsset*>(&aDest)) {
        d->CreatedAt = CreatedAt;
        d->HwVersion = HwVersion;
        d->HWType = HWType;
        d->Id = Id;
        d->Model = Model;
        d->OrganizationId = OrganizationId;
        d->SerialNumber = SerialNumber;
        d->UpdatedAt = UpdatedAt;
        d->Version = Version;
        d->CalibrationDate = CalibrationDate;
        d->FirstUseDate = FirstUseDate;
        d->LastTestAt = LastTestAt;
        d->LastTestId = LastTestId;
        d->HWTypeText = HWTypeText;
    }
    TLinkwareAPIBaseClass::AssignTo(aDest);
}

// ---- Paging ----

bool TLinkwarePagedAPI::GetPageCached(int i)
{
    if (i < 0)
        return false;
    // A page never heard of counts as not cached. The vector grows to include it, so asking for
    // page 3 of an empty list leaves four false flags; this is why the method is not const.
    if (size_t(i) >= FPageCached.size())
        FPageCached.resize(size_t(i) + 1, false);
    return FPageCached[size_t(i)];
}

void TLinkwarePagedAPI::SetPageCached(int i, bool value)
{
    if (i < 0)
        return;
    if (size_t(i) >= FPageCached.size())
        FPageCached.resize(size_t(i) + 1, false);
    FPageCached[size_t(i)] = value;
}

// Flags, text and the full mark describe the same data and have to be dropped together; a set flag
// with an empty text would let Get skip a request it needs. Records already loaded are not
// touched.
void TLinkwarePagedAPI::InvalidateCache()
{
    FPageCached.clear();
    Cache.clear();
    isCacheFull = false;
}

int TLinkwarePagedAPI::GetPageStart() const
{
    return PageIndex * PageSize;
}

int TLinkwarePagedAPI::GetPageEnd() const
{
    // The end is exclusive: with 25 per page, page index 2 covers positions 50 up to but not
    // including 75.
    return Limit <= 0 ? 25 : (PageIndex + 1) * PageSize;
}

int TLinkwarePagedAPI::ItemCount(const plat::JsonObject* aAnswer)
{
    const plat::JsonArray* items = aAnswer ? aAnswer->getArray(QStringLiteral("items")) : nullptr;
    return items ? items->count() : 0;
}

// Adds a page's items to the cached text. The first answer becomes the cache as a whole; later
// ones contribute their items alone, so the other fields remain those of the first. Items are
// appended in order of arrival and duplicates are not looked for, so a page must not be merged
// twice.
void TLinkwarePagedAPI::MergeIntoCache(const plat::JsonObject* aAnswer)
{
    if (!aAnswer)
        throw ELinkwareDataError(QStringLiteral("Invalid received data (Projects Cache)"));
    if (Cache.isEmpty()) {
        Cache = aAnswer->toJsonString();
        return;
    }
    plat::JsonObject merged;
    try {
        merged = plat::JsonObject::parse(Cache);
    } catch (const plat::EJsonError&) {
        // Broken cache text is reported as a data error, so callers need not know about the JSON
        // parser's exceptions.
        throw ELinkwareDataError(QStringLiteral("Invalid cache (Projects Cache)"));
    }
    plat::JsonArray* items = merged.getArray(QStringLiteral("items"));
    if (!items)
        items = merged.set(QStringLiteral("items"), plat::JsonArray()).toArray();
    if (const plat::JsonArray* received = aAnswer->getArray(QStringLiteral("items")))
        for (const plat::JsonValue& v : *received)
            items->add(v);
    Cache = merged.toJsonString();
}

// Updates the cache state for a received or cached answer. It must run before the items are read,
// because callers dereference the answer afterwards and rely on the exception thrown here for a
// null one.
void TLinkwarePagedAPI::ReadPage(const plat::JsonObject* aAnswer)
{
    if (!aAnswer)
        throw ELinkwareDataError(QStringLiteral("Invalid received data (Projects Cache)"));
    const int received = ItemCount(aAnswer);
    // A limit of 0 means the answer holds the complete list, so it replaces the cached text
    // instead of being merged, and no further page has to be fetched.
    if (Limit == 0) {
        ItemsCount = received;
        Cache = aAnswer->toJsonString();
        isCacheFull = true;
        const int m = ceilDiv(GetCount(), PageSize);
        for (int i = 0; i <= m; ++i)
            SetPageCached(i, true);
        MaxPageCount = m;
    } else if (!isCacheFull) {
        MergeIntoCache(aAnswer);
    }
    // A page seen for the first time makes the project text stored for the active persona out of
    // date, so that slot is emptied; the other personas keep theirs.
    if (!GetPageCached(PageIndex) && received > 0)
        TLinkwareCache::InvalidateCache(false);
    // An empty page is not marked as fetched.
    if (received > 0)
        SetPageCached(PageIndex, true);
    // A page shorter than asked for must be the last: 17 items at 25 per page complete the list.
    // If the total is an exact multiple, such as 50, the end shows itself when page index 2 comes
    // back empty.
    if (!isCacheFull)
        isCacheFull = PageSize == 0 || (PageSize > 0 && received < PageSize);
}

// Needs the new items to be in the list already, because it counts them. Call it after they have
// been added.
void TLinkwarePagedAPI::UpdateMaxPageCount()
{
    const int n = ceilDiv(GetCount(), PageSize);
    if (Limit <= 0) {
        MaxPageCount = n;
    } else if (isCacheFull) {
        MaxPageCount = n;
        // Moves back from an empty last page: with 50 items at 25 per page and PageIndex 2, n is 2
        // and PageIndex becomes 1.
        if (n > 0 && PageIndex >= n)
            PageIndex = n - 1;
    } else {
        // The total is not yet known, so one page beyond the current one is offered; on page index
        // 0 the count is 2. Without it there would be no way to ask for the next page.
        MaxPageCount = PageIndex + 2;
    }
}

plat::JsonObject TLinkwarePagedAPI::toJsonObject() const
{
    plat::JsonObject o = TLinkwareAPIBaseClass::toJsonObject();
    o.set(QStringLiteral("pageSize"), PageSize);
    // The position is not stored: a restored list opens at its first page.
    o.set(QStringLiteral("pageIndex"), 0);
    o.set(QStringLiteral("limit"), Limit);
    // One flag per page: a 32-bit mask would let page 32 read as page 0.
    plat::JsonArray flags;
    for (bool f : FPageCached)
        flags.add(f);
    o.set(QStringLiteral("pageCache"), std::move(flags));
    o.set(QStringLiteral("pageCacheLen"), int(FPageCached.size()));
    o.set(QStringLiteral("cache"), Cache);
    o.set(QStringLiteral("isCacheFull"), isCacheFull);
    o.set(QStringLiteral("maxPageCount"), MaxPageCount);
    return o;
}

void TLinkwarePagedAPI::fromJsonObject(const plat::JsonObject& o)
{
    TLinkwareAPIBaseClass::fromJsonObject(o);
    PageSize = JsonInt(o, QStringLiteral("pageSize"));
    PageIndex = JsonInt(o, QStringLiteral("pageIndex"));
    Limit = JsonInt(o, QStringLiteral("limit"));
    // The flag count comes from a text: bound it before it sizes anything.
    const int len = std::clamp(JsonInt(o, QStringLiteral("pageCacheLen")), 0, 1 << 20);
    FPageCached.assign(size_t(len), false);
    const plat::JsonValue* flags = o.find(QStringLiteral("pageCache"));
    if (flags && flags->isArray()) {
        const plat::JsonArray& a = *flags->toArray();
        // Both bounds matter: the stored length and the array may disagree, and flags without an
        // entry stay false, so those pages are fetched again.
        for (int i = 0; i < len && i < a.count(); ++i)
            FPageCached[size_t(i)] = a.getBool(i);
    } else if (flags && flags->isNumber()) {
        // The older bit mask: only its first 32 pages can be trusted.
        const int32_t mask = flags->toInt();
        // Bit i stands for page i, so a mask of 5 marks pages 0 and 2.
        for (int i = 0; i < len && i < 32; ++i)
            FPageCached[size_t(i)] = TestBit(mask, i);
    }
    Cache = JsonText(o, QStringLiteral("cache"));
    isCacheFull = JsonBool(o, QStringLiteral("isCacheFull"));
    MaxPageCount = JsonInt(o, QStringLiteral("maxPageCount"));
}

void TLinkwarePagedAPI::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    if (auto* d = dynamic_cast<TLinkwarePagedAPI*>(&aDest)) {
        // The cached text, flags and full mark are copied as a set, so that they still agree in
        // the copy. The records are copied by the derived lists.
        d->Cache = Cache;
        d->FPageCached = FPageCached;
        d->PageIndex = PageIndex;
        d->PageSize = PageSize;
        d->MaxPageCount = MaxPageCount;
        d->isCacheFull = isCacheFull;
        d->Limit = Limit;
    }
    TLinkwareAPIBaseClass::AssignTo(aDest);
}

// ---- Project list ----

TLinkwareProjects::~TLinkwareProjects() = default;

// Prepares the request in full, then looks for a way to do without it: first the complete cache,
// then the flag of the current page. In both cases AfterExecute is called as after a real request,
// so callers need no separate path.
bool TLinkwareProjects::Get(const QString& aUserId, const QString& aRememberToken)
{
    setAuthentication(aUserId, aRememberToken);
    int offset;
    // A search needs the whole list, because the filtering is done here by Matches and not by the
    // service. With Limit 0 neither limit nor offset is sent.
    if (!FSearchString.isEmpty()) {
        Limit = 0;
        offset = 0;
    } else {
        Limit = PageSize;
        offset = PageIndex * PageSize;
    }
    ClearQueryParams();
    if (IncludeSubProjects)
        SetParam(QStringLiteral("show_sites"), QStringLiteral("true"));
    if (JoinNames)
        SetParam(QStringLiteral("join_names"), QStringLiteral("true"));
    if (Limit > 0) {
        SetParam(QStringLiteral("limit"), intText(Limit));
        SetParam(QStringLiteral("offset"), intText(offset));
    }
    // FOrderby serves as an index into the text table, so its values and the table must keep the
    // same order and length.
    SetParam(QStringLiteral("orderBy"), QString::fromLatin1(ProjectOrderByQueryTexts[size_t(FOrderby)]));
    SetRequestSegments({QStringLiteral("projects")});

    if (isCacheFull) {
        // The records are built anew from the cached text, which applies the current search to
        // them. Without clearing first, each call would add them once more.
        ClearItems();
        plat::JsonValue cached;
        try {
            cached = plat::JsonValue::parse(Cache);
        } catch (const plat::EJsonError&) {
            throw ELinkwareDataError(QStringLiteral("Invalid cache (Projects Cache)"));
        }
        LoadFromResponse(cached);
        if (AfterExecute)
            AfterExecute(this);
        return true;
    }
    // The records of a fetched page are still in the list. A search cannot use this shortcut,
    // since one page is not enough to search in.
    if (GetPageCached(PageIndex) && FSearchString.isEmpty()) {
        if (AfterExecute)
            AfterExecute(this);
        return true;
    }
    return ExecuteGet();
}

// Ids are compared without regard to case. The project still belongs to the list, and the pointer
// ends with the next clearing of the items.
TLinkwareProject* TLinkwareProjects::Find(const QString& aProjectID) const
{
    for (const auto& p : FItems)
        if (p->ID.compare(aProjectID, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// Position 30 at 25 per page lies on page index 1. An unknown id gives -1, and a page size of zero
// or less puts everything on page 0.
int TLinkwareProjects::PageIndexOf(const QString& aID, int aPageSize) const
{
    for (int i = 0; i < FItems.Count(); ++i)
        if (FItems.At(i)->ID == aID)
            return aPageSize > 0 ? i / aPageSize : 0;
    return -1;
}

// Drops the records shown but fetches nothing; the next Get fills the list under the new text.
// Setting the same text again keeps the records.
void TLinkwareProjects::SetSearchString(const QString& v)
{
    if (v == FSearchString)
        return;
    FSearchString = v;
    ClearItems();
}

// Restores the unfiltered list from the cached text without a request. The cache is parsed before
// anything is changed, so if it is unusable, both the search and its results stay.
void TLinkwareProjects::ClearSearch()
{
    if (FSearchString.isEmpty())
        return;
    plat::JsonObject cached;
    try {
        cached = plat::JsonObject::parse(Cache);
    } catch (const plat::EJsonError&) {
        return;
    }
    const plat::JsonArray* items = cached.getArray(QStringLiteral("items"));
    if (!items)
        return;
    // Has to be cleared before AddItems, whose filter reads it.
    FSearchString.clear();
    PageIndex = 0;
    Limit = PageSize;
    ClearItems();
    AddItems(items);
    UpdateMaxPageCount();
}

int TLinkwareProjects::GetPageStart() const
{
    if (Limit <= 0)
        return 0;
    int start = PageIndex * PageSize;
    // A page beyond the end starts at the last item: page index 2 at 25 per page with 50 items
    // gives 49, not 50. An empty list is left out, as it would give -1.
    if (GetCount() != 0 && start >= GetCount())
        start = GetCount() - 1;
    return start;
}

// The end is exclusive and stops at the number of items: page index 1 of 40 items at 25 per page
// ends at 40.
int TLinkwareProjects::GetPageEnd() const
{
    if (Limit <= 0)
        return GetCount();
    return std::min((PageIndex + 1) * PageSize, GetCount());
}

// Projects that do not match the search are left out of the list but remain in the cached text,
// from which ClearSearch brings them back.
void TLinkwareProjects::AddItems(const plat::JsonArray* aItems)
{
    FItems.AddFrom(aItems, *this, {},
                   [this](const TLinkwareProject& p) { return p.Matches(FSearchString, SearchOperator); });
}

void TLinkwareProjects::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* answer = aJson.toObject();
    // Throws when the answer is not a JSON object, which is what allows the next line to use the
    // pointer unchecked.
    ReadPage(answer);
    AddItems(answer->getArray(QStringLiteral("items")));
    UpdateMaxPageCount();
}

plat::JsonObject TLinkwareProjects::toJsonObject() const
{
    plat::JsonObject o = TLinkwarePagedAPI::toJsonObject();
    plat::JsonArray items;
    for (const auto& p : FItems)
        items.add(p->toJsonObject());
    o.set(QStringLiteral("items"), std::move(items));
    return o;
}

// The projects are created with the handlers this list has at that moment; handlers assigned to
// the list later do not reach them.
void TLinkwareProjects::fromJsonObject(const plat::JsonObject& o)
{
    TLinkwarePagedAPI::fromJsonObject(o);
    ClearItems();
    if (const plat::JsonArray* items = o.getArray(QStringLiteral("items")))
        for (const plat::JsonValue& v : *items)
            if (const plat::JsonObject* po = v.toObject()) {
                auto p = std::make_unique<TLinkwareProject>(QString(), QString(), AfterExecute, OnError);
                p->fromJsonObject(*po);
                FItems.Add(std::move(p));
            }
}

void TLinkwareProjects::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    TLinkwarePagedAPI::AssignTo(aDest);
    if (auto* d = dynamic_cast<TLinkwareProjects*>(&aDest))
        d->FItems.CopyFrom(FItems, *d);
}

// ---- Label-set list ----

TLinkwareLabelsets::~TLinkwareLabelsets() = default;

// Fetches one page, newest change first. For a known page, or once the list is complete, no
// request is sent: the records are still in the list, and nothing is rebuilt from the cached text.
bool TLinkwareLabelsets::Get(const QString& aUserId, const QString& aRememberToken)
{
    setAuthentication(aUserId, aRememberToken);
    ClearQueryParams();
    SetRequestSegments({QStringLiteral("labelsets")});
    if (!ProjectID.isEmpty())
        SetParam(QStringLiteral("project_id"), ProjectID);
    Limit = PageSize;
    if (PageSize > 0) {
        SetParam(QStringLiteral("limit"), intText(PageSize));
        // Multiplied in 64 bits, so a high page index cannot overflow.
        SetParam(QStringLiteral("offset"), intText(int64_t(PageIndex) * PageSize));
    }
    SetParam(QStringLiteral("orderBy"), QStringLiteral("updated_at DESC"));
    if (GetPageCached(PageIndex) || isCacheFull) {
        if (AfterExecute)
            AfterExecute(this);
        return true;
    }
    return ExecuteGet();
}

TLinkwareLabelSet* TLinkwareLabelsets::Find(const QString& aID) const
{
    for (const auto& s : FItems)
        if (s->ID == aID)
            return s.get();
    return nullptr;
}

int TLinkwareLabelsets::PageIndexOf(const QString& aID, int aPageSize) const
{
    for (int i = 0; i < FItems.Count(); ++i)
        if (FItems.At(i)->ID == aID)
            return aPageSize > 0 ? i / aPageSize : 0;
    return -1;
}

int TLinkwareLabelsets::GetPageStart() const
{
    // A page beyond the end gives an empty range instead of a start past the last record.
    return std::min(PageIndex * PageSize, GetCount());
}

int TLinkwareLabelsets::GetPageEnd() const
{
    const int end = (PageIndex + 1) * PageSize;
    // A page size of 0 means no paging, so the single page reaches to the last record.
    return PageSize == 0 || GetCount() < end ? GetCount() : end;
}

void TLinkwareLabelsets::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* answer = aJson.toObject();
    ReadPage(answer);
    // Each page is appended to those before it, so positions in the list follow the order in which
    // the pages were fetched.
    FItems.AddFrom(answer->getArray(QStringLiteral("items")), *this);
    UpdateMaxPageCount();
}

void TLinkwareLabelsets::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    TLinkwarePagedAPI::AssignTo(aDest);
    if (auto* d = dynamic_cast<TLinkwareLabelsets*>(&aDest))
        d->FItems.CopyFrom(FItems, *d);
}

// ---- Lists fetched at once ----

QString TLinkwareBaseList::ItemClass() const
{
    // Judges by the first record and takes the others to be of the same class. An empty list gives
    // an empty name.
    if (GetCount() == 0)
        return QString();
    const TLinkwareAPIBaseClass* r = GetItemObject(0);
    if (dynamic_cast<const TLinkwareLabel*>(r))
        return QStringLiteral("TLinkwareLabel");
    if (dynamic_cast<const TLinkwareAsset*>(r))
        return QStringLiteral("TLinkwareAsset");
    return QStringLiteral("TLinkwareAPIBaseClass");
}

// An empty list counts as fully enabled, since no record is found that is not.
bool TLinkwareBaseList::isAllEnabled() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (!GetItemObject(i)->Enabled())
            return false;
    return true;
}

void TLinkwareBaseList::ToggleAll(bool aEnabled)
{
    for (int i = 0; i < GetCount(); ++i)
        GetItemObject(i)->SetEnabled(aEnabled);
}

TLinkwareLabels::~TLinkwareLabels() = default;

// LabelsetID and Expanded must be set beforehand, as they decide the address and the format. The
// old labels are dropped before the request, so a failed fetch leaves an empty list and not the
// labels of another set.
bool TLinkwareLabels::Get(const QString& aUserId, const QString& aRememberToken)
{
    setAuthentication(aUserId, aRememberToken);
    ClearQueryParams();
    SetRequestSegments({QStringLiteral("labelsets"), LabelsetID, QStringLiteral("labels")});
    FLabels.Clear();
    if (Expanded)
        SetParam(QStringLiteral("format"), QStringLiteral("min"));
    LabelsCount = 0;
    return ExecuteGet();
}

void TLinkwareLabels::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* answer = aJson.toObject();
    if (!answer)
        return;
    // The two answer formats use different keys, so Expanded must have the same value here as when
    // Get built the request.
    const plat::JsonArray* items = answer->getArray(Expanded ? QStringLiteral("items") : QStringLiteral("labels"));
    LabelsCount = items ? items->count() : 0;
    // Plain answers list the names alone.
    FLabels.AddFrom(items, *this, [this](TLinkwareLabel& l, const plat::JsonValue& v) {
        // A name may arrive as a JSON number, so 12 becomes the text "12". Entries of any other
        // type leave the name empty.
        if (Expanded)
            l.LoadFromResponse(v);
        else if (v.isString())
            l.Name = v.toString();
        else if (v.isNumber())
            l.Name = v.isInt() ? QString::number(v.toInt64()) : QString::number(v.toDouble(), 'g', 15);
    });
}

void TLinkwareLabels::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    TLinkwarePagedAPI::AssignTo(aDest);
    if (auto* d = dynamic_cast<TLinkwareLabels*>(&aDest)) {
        d->LabelsCount = LabelsCount;
        d->Expanded = Expanded;
        d->FLabels.CopyFrom(FLabels, *d);
    }
}

TLinkwareAssets::~TLinkwareAssets() = default;

// Fetches the equipment in one request without paging parameters. The old records go first, so
// after a failure the list is empty.
bool TLinkwareAssets::Get(const QString& aUserId, const QString& aRememberToken)
{
    setAuthentication(aUserId, aRememberToken);
    ClearQueryParams();
    SetRequestSegments({QStringLiteral("equipment")});
    FAssets.Clear();
    return ExecuteGet();
}

void TLinkwareAssets::LoadFromResponse(const plat::JsonValue& aJson)
{
    const plat::JsonObject* answer = aJson.toObject();
    FAssets.AddFrom(answer ? answer->getArray(QStringLiteral("items")) : nullptr, *this);
}

void TLinkwareAssets::AssignTo(TLinkwareAPIBaseClass& aDest) const
{
    TLinkwarePagedAPI::AssignTo(aDest);
    if (auto* d = dynamic_cast<TLinkwareAssets*>(&aDest))
        d->FAssets.CopyFrom(FAssets, *d);
}

// ---- Containers ----

void TLinkwareCollection::SetCount(int n)
{
    // Shrinking destroys the lists at the end, growing adds empty slots, and a negative count is
    // treated as 0.
    FItems.resize(size_t(std::max(n, 0)));
}

// The collection keeps ownership. A slot that has not been filled since SetCount gives null, so
// the result needs a check.
TLinkwareBaseList* TLinkwareCollection::Items(int i) const
{
    if (i < 0 || i >= Count())
        raiseRange();
    return FItems[size_t(i)].get();
}

// Takes over the list and destroys the one that was in the slot, which ends pointers obtained from
// Items. The index must already exist; SetCount makes the room.
void TLinkwareCollection::SetItem(int i, std::unique_ptr<TLinkwareBaseList> list)
{
    if (i < 0 || i >= Count())
        raiseRange();
    FItems[size_t(i)] = std::move(list);
}

int TLinkwareLabelsetsList::Add(std::unique_ptr<TLinkwareLabelsets> list)
{
    FItems.push_back(std::move(list));
    return Count() - 1;
}

TLinkwareLabelsets* TLinkwareLabelsetsList::Items(int i) const
{
    if (i < 0 || i >= Count())
        raiseRange();
    return FItems[size_t(i)].get();
}

// Skips empty slots and returns the first list for the project, or -1.
int TLinkwareLabelsetsList::indexOf(const QString& aProjectID) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] && FItems[i]->ProjectID == aProjectID)
            return int(i);
    return -1;
}

// ---- Project cache ----

namespace {

// One text per persona, found by the persona's index, with the projects under a "projects" key.
// The active index is the persona last read or written and decides which slot CacheTime and
// InvalidateCache work on.
struct CacheStore {
    QStringList slotTexts;
    int active = 0;
};

CacheStore& cacheStore()
{
    // Created at first use, so it is ready even when another static object asks for it during
    // start-up.
    static CacheStore store;
    return store;
}

// Adds empty slots up to the index, so asking for slot 2 of an empty store leaves three. The index
// must not be negative. An empty or unreadable text gives an empty object. The result is a copy,
// and changes count once the caller writes the text back.
plat::JsonObject readSlot(int index)
{
    CacheStore& s = cacheStore();
    while (s.slotTexts.size() <= index)
        s.slotTexts << QString();
    try {
        const plat::JsonValue v = plat::JsonValue::parse(s.slotTexts[index]);
        if (const plat::JsonObject* o = v.toObject())
            return *o;
    } catch (const plat::EJsonError&) {
    }
    return {};
}

} // namespace

// Reading also makes this persona the active one, so a later CacheTime or InvalidateCache(false)
// refers to it. A negative index changes nothing.
QString TLinkwareCache::GetProjectsJson(int personaIndex)
{
    if (personaIndex < 0)
        return QString();
    cacheStore().active = personaIndex;
    const plat::JsonObject slot = readSlot(personaIndex);
    const plat::JsonValue* projects = slot.find(QStringLiteral("projects"));
    return projects && !projects->isNull() ? projects->toJsonString() : QString();
}

void TLinkwareCache::SetProjectsJson(int personaIndex, const QString& value)
{
    if (personaIndex < 0)
        return;
    cacheStore().active = personaIndex;
    plat::JsonObject slot = readSlot(personaIndex);
    try {
        // The value is parsed and stored as an object instead of a quoted text, which lets
        // CacheTime look up the fetch time inside it.
        slot.set(QStringLiteral("projects"), plat::JsonObject::parse(value));
    } catch (const plat::EJsonError&) {
        slot.remove(QStringLiteral("projects")); // nothing usable to keep
    }
    // The slot is sure to exist, because readSlot above has extended the list as far as this
    // index.
    cacheStore().slotTexts[personaIndex] = slot.toJsonString();
}

plat::TDateTime TLinkwareCache::CacheTime()
{
    const CacheStore& s = cacheStore();
    if (s.active >= 0 && s.active < s.slotTexts.size()) {
        const plat::JsonObject slot = readSlot(s.active);
        // The time is the "lastFetched" that the project list wrote into its own JSON. If the key
        // is missing, the result is 0, which makes the cache look very old.
        if (const plat::JsonObject* projects = slot.getObject(QStringLiteral("projects")))
            return JsonDateTime(*projects, QStringLiteral("lastFetched"));
    }
    return plat::Now() - ExpiryMinutes / (24.0 * 60.0);
}

// Compares whole minutes, so the cache expires once a full minute beyond ExpiryMinutes has passed;
// 59 seconds over the limit do not count yet.
bool TLinkwareCache::CacheExpired()
{
    const int64_t ms = std::llround((plat::Now() - CacheTime()) * plat::MSecsPerDay);
    return ms / 60000 > ExpiryMinutes;
}

QString TLinkwareCache::LastFetchedStr()
{
    const plat::TDateTime t = CacheTime();
    return t > 0 ? plat::FormatDateTime(QStringLiteral("hh:mm"), t) : QString();
}

void TLinkwareCache::InvalidateCache(bool allPersonas)
{
    CacheStore& s = cacheStore();
    if (allPersonas) {
        // The texts are emptied but the slots stay, so the indexes of the personas remain valid.
        for (QString& slot : s.slotTexts)
            slot.clear();
    } else if (s.active >= 0 && s.active < s.slotTexts.size()) {
        s.slotTexts[s.active].clear();
    }
}

// Returns a copy; changing it does not change the store.
QStringList TLinkwareCache::Slots()
{
    return cacheStore().slotTexts;
}

int TLinkwareCache::ActiveIndex()
{
    return cacheStore().active;
}
