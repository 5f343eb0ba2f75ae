/*
 * Collects form fields, posts them over the inherited transfer and turns the first line of the
 * answer into a status code. Init starts a new set of fields, the Add overloads extend it and
 * Submit sends it. Submit clears the topic once it has tried, so Init must run again before the
 * next Submit.
 */
#include "webupdate/ConDataPost.h"

#include "foundation/ProductInfo.h"
#include "platform/rtl/Ansi.h"
#include "webupdate/UpdateHost.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <QThread>
#include <mutex>

namespace {

std::mutex g_probeMutex;
std::function<bool()> g_tlsProbe;

bool onGuiThread()
{
    // Without an application object there is no GUI thread, and the answer is false.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// Keeps only the characters from space (32) to 'z' (122), so "Café" becomes "Caf". The suffix is
// added when the current OEM version is not in the default set.
QString SoftwareTitleText()
{
    QString title;
    for (QChar c : ProductInfo().ApplicationTitle)
        if (c.unicode() >= 32 && c.unicode() <= 122)
            title += c;
    if (!DefaultOEMSet().contains(CurrentOEMVersion()))
        title += QStringLiteral(" Version");
    return title;
}

bool TDataPost::TlsAvailable()
{
    // The probe is copied under the lock and called outside it, so a probe may itself call
    // SetTlsProbe without a deadlock.
    std::function<bool()> probe;
    {
        std::lock_guard<std::mutex> g(g_probeMutex);
        probe = g_tlsProbe;
    }
    return probe ? probe() : QSslSocket::supportsSsl();
}

void TDataPost::SetTlsProbe(std::function<bool()> probe)
{
    std::lock_guard<std::mutex> g(g_probeMutex);
    g_tlsProbe = std::move(probe);
}

TDataPost::TDataPost()
{
    // Tested at construction and remembered for Submit; a probe set afterwards does not change the
    // flag of an existing object.
    if (!TlsAvailable()) {
        FNoTls = true;
        Log(QStringLiteral(">< SSL Libraries not present: posts are refused"), TraceNone);
        // A dialog only where windows live; a worker just logs.
        if (onGuiThread())
            UpdateHost().TlsUnavailable(
                {NoTlsMessage(), QStringLiteral("SSL Libraries not present"), QStringLiteral("Fatal Error")});
    }
}

TDataPost::~TDataPost() = default;

// One pass over the value, so the '%' of an escape is not escaped again: "a&b+c" becomes
// "a%26b%2Bc". Other characters, spaces included, pass unchanged, and a null character ends the
// value.
QString TDataPost::EscapeFormValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case 0: return out;
        case '%': out += QStringLiteral("%25"); break;
        case '&': out += QStringLiteral("%26"); break;
        case '+': out += QStringLiteral("%2B"); break;
        case '<': out += QStringLiteral("%3C"); break;
        case '>': out += QStringLiteral("%3E"); break;
        default: out += c;
        }
    }
    return out;
}

void TDataPost::Init(const QString& strtopic)
{
    FData.clear();
    // The topic travels as 8-bit text.
    FTopic = plat::FromAnsi(plat::ToAnsi(strtopic));
    Add(QStringLiteral("currentversion"), GetVer());
    Add(QStringLiteral("version"), SoftwareTitleText());
}

void TDataPost::Add(const QString& fldName, const QString& fldData)
{
    if (fldName.isEmpty())
        return;
    // An empty value is sent as one space, so the field still has content.
    const QString line = fldName + QLatin1Char('=') + EscapeFormValue(fldData.isEmpty() ? QStringLiteral(" ") : fldData);
    const QString prefix = fldName + QLatin1Char('=');
    // A repeated name replaces its line in place and keeps its position. The '=' in the prefix
    // stops "version" from matching a longer name that begins the same way.
    for (QString& l : FData)
        if (l.startsWith(prefix)) {
            l = line;
            return;
        }
    FData << line;
}

void TDataPost::Add(const QString& fldName, int fldData)
{
    Add(fldName, QString::number(fldData));
}

// These lines are neither escaped nor matched against fields already held, so they must arrive as
// finished name=value text.
void TDataPost::Add(const QStringList& lines)
{
    FData << lines;
}

void TDataPost::SetURL(const QString& url)
{
    TFileTransfer::SetURL(url);
    Log(QStringLiteral("<> POST params set to ") + QString::fromLatin1(FDataStr), TraceHighlights);
}

int TDataPost::Submit(const QString& sURL, int timeout)
{
    if (FData.isEmpty() || FTopic.isEmpty())
        return 404;
    QString body = QStringLiteral("topic=") + FTopic;
    for (const QString& line : FData)
        body += QLatin1Char('&') + line;
    FDataStr = plat::ToAnsi(body);

    // A bare script name is one of the service's.
    const QString url = sURL.contains(QStringLiteral("://")) ? sURL : GetSERVER_TEXT() + GetSUBFOLDER_TEXT() + sURL;
    // FDataStr has to be filled before this call, because SetURL logs it.
    SetURL(url);
    // Read before StartTrans, so that the refusal below can put the flag back as the caller left
    // it.
    const bool aborted = GetAbort();
    StartTrans();
    if (aborted || FNoTls) {
        SetAbort(aborted);
        if (FNoTls)
            Log(QStringLiteral(">< ") + NoTlsMessage() + QStringLiteral(" (SSL Libraries not present)"), TraceNone);
        FTopic.clear();
        return 404;
    }

    // The wait is at least one second: a timeout of 0 gives 1000 ms.
    const int ms = std::max(1, timeout) * 1000;
    const TTransferTimeouts kept = Timeouts();
    TTransferTimeouts t = kept;
    t.ClientMs = ms;
    SetTimeouts(t);
    int result = 404;
    try {
        processMessages();
        if (StartPost(FDataStr, QByteArrayLiteral("application/x-www-form-urlencoded"))) {
            // One clock covers both waits: with 30 seconds, a header that takes 25 leaves 5 for
            // the first line.
            TTimeTrack wait(ms);
            while (SocketState() == ssWaitingHeader && !GetAbort() && !wait.TimeUp())
                WaitForEvents(20);
            // The first line, or the whole answer when it is shorter.
            for (;;) {
                PullReceived();
                if (GetAbort() || wait.TimeUp() || ReplyDrained()
                    || std::memchr(InData().Front(), '\n', size_t(InData().Last())) != nullptr)
                    break;
                WaitForEvents(20);
            }
            PullReceived();
        }
    } catch (const std::exception& e) {
        // The exception ends here, so the kept timeouts are still restored and ProcessHead still
        // supplies a result.
        Log(QStringLiteral("<> Comms exception ") + QString::fromLocal8Bit(e.what()), TraceHighlights);
    }
    SetTimeouts(kept);
    const bool headerSeen = HttpStatus() > 0 && !GetAbort();
    result = ProcessHead();
    // With a header seen, the first line can override the code from ProcessHead: "ack" and "noreg"
    // give 200, a line starting with "ERROR" gives 422, and so does an answer without a body.
    // Other text leaves the code alone.
    if (headerSeen) {
        if (InData().Last() > 0) {
            // NextLine takes this line out of the buffer, so whoever reads on starts with the line
            // after it.
            const QString line = QString::fromLatin1(InData().NextLine()).trimmed();
            Log(QStringLiteral("-> ") + line, TraceDetails);
            if (line == QLatin1String("ack") || line == QLatin1String("noreg"))
                result = 200;
            else if (line.startsWith(QLatin1String("ERROR")))
                result = 422;
        } else {
            result = 422;
        }
    }
    // The rest of the answer is the caller's; a finished one is ended.
    if (ReplyDrained())
        EndTrans();
    FTopic.clear();
    return result;
}
