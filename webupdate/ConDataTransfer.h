#pragma once
// TDataTransfer: one HTTP(S) exchange with the update service at a time,
// the base of the file download, the update query and the form post.
//
// The client is a QNetworkAccessManager made on the thread that runs the
// exchange (so a transfer created on the GUI thread may run in a worker).
// Waits run a local event loop of that thread with their time-outs and test
// Abort, which any thread may set. The answer's body is taken from the
// network reply only as fast as the input buffer has room, so nothing that
// arrives is ever dropped; Qt stops reading the socket meanwhile.
// TLS is always verified; a CA file setting adds certificates (tests).
#include "foundation/TimeTrack.h"
#include "platform/rtl/DateTime.h"
#include "webupdate/Buffer.h"
#include "webupdate/ConnectionSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

enum TTraceLevelType { TraceNone = 0, TraceHighlights = 1, TraceDetails = 2, TraceEverything = 3 };

// The fields of the last answer header; empty or 0 before one was read.
class TDataHead {
public:
    QString Name;                 // file name of "Content-Disposition"
    plat::TDateTime DateStamp = 0; // "Date"
    QString ServerName;           // "Server"
    plat::TDateTime ModStamp = 0;  // "Last-Modified"
    QString ETag;
    QString MD5;                  // "Content-MD5"
    int64_t Length = 0;           // "Content-Length"
    QString Content;              // "Content-Type"

    void Clear() { *this = TDataHead(); }
};

// "Tue, 05 Mar 24 10:20:30 GMT" (the zone is ignored); 0 when it is no date.
plat::TDateTime ParseHttpDate(const QString& value);

using TDoingProc = std::function<void(const QString& sDoing)>;
using TLoggerProc = std::function<void(const QString& logstr, bool append)>;

// Time-outs of the waits in milliseconds; tests shorten them.
struct TTransferTimeouts {
    int HeaderMs = 8000;  // DoReadHead: until the answer header
    int BlockMs = 3000;   // GetBlock: until the bytes of one field or block
    int ClientMs = 5000;  // the client gives up on a silent connection
    int CloseMs = 2000;   // ending a request that is still running
    int TrackerMs = 5000; // the tracker's first period
};

// Nearest socket error code of the service's table for a Qt network error
// (0 for HTTP answers, which are not socket errors).
int SocketErrorCode(int qtNetworkError);

class THttpClient;

class TDataTransfer {
public:
    // Client states as txtState names them.
    enum { csReady = 0, csNotConnected = 1, csConnected = 2, csDnsLookup = 3, csDnsLookupDone = 4,
           csWaitingHeader = 5, csWaitingBody = 6, csAborting = 10 };
    // Exchange states.
    enum { ssIdle = 0, ssWaitingHeader = 1, ssBody = 2, ssHeaderComplete = 16 };

    static constexpr int InDataSize = 33554432;
    static constexpr int InBlockSize = 32769;

    TDataTransfer();
    virtual ~TDataTransfer();
    TDataTransfer(const TDataTransfer&) = delete;
    TDataTransfer& operator=(const TDataTransfer&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDataTransfer"); }

    // Empties the input buffer, turns blanks into "+" and takes the address.
    virtual void SetURL(const QString& url);
    QString GetURL() const { return FURL; }
    QString URL() const { return FURL; }

    // The version reported to the service: the one set, else the program's.
    QString GetVer() const;
    void SetVer(const QString& ver) { FVer = ver; }

    // Base address of the update service, ending in "/": the test service
    // while feature switch 41 is on, else the live one. Both are per-user
    // settings ("WebUpdate": "ServiceAddress", "TestServiceAddress"), empty
    // unless deployed; SetServerText overrides them for this transfer.
    QString GetSERVER_TEXT() const;
    // Why an address may not be used: empty for a valid "https://" address
    // with a host. Plain http is refused because an installer and its digest
    // arriving over it could be swapped by anyone on the way.
    static QString AddressRefusal(const QString& url);
    // The refusal of the service address the transfers use (settings and
    // feature switch 41), for the settings window; empty when it is sound or
    // not set.
    static QString ServiceAddressRefusal();
    QString GetSUBFOLDER_TEXT() const { return QString(); }
    void SetServerText(const QString& base) { FServerText = base; }

    void StartTrans();
    // Ends the request in progress.
    void EndTrans();
    // GET of the address, waiting for its header; the HTTP status (404 when
    // no header came).
    int DoReadHead();
    // The status of the answer header received (404 without one).
    int ProcessHead();
    // Whether an address answers with success (the video menu's test of a
    // link); any failure counts as no answer.
    static bool AddressAnswers(const QString& url);
    // The parsing step of ProcessHead: the status and reason of the answer
    // and its header lines ("Name: value", one a line).
    int ProcessHeader(int status, const QString& reason, const QByteArray& headerLines);

    // Starts a request of the current address without waiting.
    bool StartGet();
    bool StartHead();
    bool StartPost(const QByteArray& body, const QByteArray& contentType);
    // Frees the client; the next request makes a new one.
    void ResetHttpClient();

    // Up to n bytes of the answer into the block buffer; Retry when they did
    // not come in time.
    int GetBlock(int n);
    // Up to n bytes into dest (as GetBlock, any length): what the input
    // buffer holds first, then straight from the reply, one copy.
    int GetBlockInto(uint8_t* dest, int n);
    QString BufToString(int n) const;
    const uint8_t* Block() const { return FInBlock.data(); }
    // count hexadecimal digits; 0 and Retry when short or above high (high 0: no limit).
    uint32_t DoGetHexVal(int count, uint32_t high);

    // The chunk check value of the service: CrcCalc feeds one byte bit by
    // bit; GetCrc gives the same value through tables.
    static uint32_t CrcCalc(uint32_t checksum, uint8_t ch);
    static uint32_t GetCrc(const uint8_t* data, size_t len);
    static uint32_t GetCrc(const QByteArray& text)
    {
        return GetCrc(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
    }

    static QString formatMbKb(int64_t value);
    static QString txtState(int state);
    static QString SocketErrorText(int code);

    // Passes "<class>/<level>: <text>" to the logger when the level is on.
    // The first failure (a ">< " line) since ClearFirstProblem is kept.
    void Log(const QString& txt, TTraceLevelType lev, bool append = false);
    QString FirstProblem() const { return FFirstProblem; }
    void ClearFirstProblem() { FFirstProblem.clear(); }
    // A failure as a person reads it: socket error numbers in words, and
    // without the address it names (the log keeps that).
    static QString PlainProblem(const QString& problem);
    bool Logs(TTraceLevelType lev) const { return FDebugLevel >= lev && bool(FLogger); }
    void DoDoing(const QString& text);
    // Lets the client handle what has arrived; only on the transfer's own
    // thread (Qt delivers the client's events there).
    void processMessages();

    bool GetAbort() const { return FAbort.load(); }
    void SetAbort(bool value) { FAbort.store(value); }
    // Abort for good (any thread): a stopped transfer's later exchanges,
    // which would clear Abort as they start, begin aborted.
    void Stop()
    {
        FStopped.store(true);
        FAbort.store(true);
    }
    bool Stopped() const { return FStopped.load(); }
    bool GetRetry() const { return FRetry; }
    void SetRetry(bool value) { FRetry = value; }
    int SocketState() const { return FSocketState; }
    void SetSocketState(int state) { FSocketState = state; }
    int ClientState() const { return FClientState; }
    // The HTTP status of the answer in hand (0 before one).
    int HttpStatus() const { return FHttpStatus; }

    void SetLogger(TLoggerProc logger) { FLogger = std::move(logger); }
    void SetOnDoing(TDoingProc doing) { FOnDoing = std::move(doing); }
    TTraceLevelType DebugLevel() const { return FDebugLevel; }
    void SetDebugLevel(TTraceLevelType level) { FDebugLevel = level; }

    // The proxy this transfer uses; from the stored connection settings at
    // creation. SOCKS 4 and 4a are refused with a log line.
    void SetProxy(const TConnectionSettings& settings) { FProxy = settings; }
    const TConnectionSettings& Proxy() const { return FProxy; }
    void SetAgent(const QString& agent) { FAgent = agent; }
    // Extra CA certificates (PEM); the setting "WebUpdate" / "CAFile" by default.
    void SetCAFile(const QString& path) { FCAFile = path; }
    QString CAFile() const { return FCAFile; }
    void SetTimeouts(const TTransferTimeouts& t) { FTimeouts = t; }
    const TTransferTimeouts& Timeouts() const { return FTimeouts; }

    TDataHead& HeaderData() { return FHeaderData; }
    TBuffer& InData() { return FInData; }
    TTimeTrack& SocketTimer() { return FSocketTimer; }

    virtual bool checkInProgress() const { return FSocketState != ssIdle; }
    virtual bool Execute() { return false; }
    bool InProgress() const { return checkInProgress(); }

protected:
    // Moves what the reply holds into the input buffer, as room allows;
    // notes the end of the body once the reply is drained.
    // want >= 0: at most that many (0: only the end of the body noted).
    void PullReceived(int64_t want = -1);
    // While set, the end of the reply leaves its bytes where they are, for
    // GetBlockInto to take straight from it rather than through the input buffer.
    bool FDirectReads = false;
    // Runs the thread's events for at most ms (less when something arrives).
    void WaitForEvents(int ms);
    // Runs the thread's events without sleeping until the reply has bytes
    // or ends (true), for at most ns or until Abort (false).
    bool SpinForReply(qint64 ns);
    // Waits ms while the thread's events run, unless Abort is set.
    void Pause(int ms);
    // The request is finished and its bytes all taken.
    bool ReplyDrained() const;

private:
    friend class THttpClient;
    bool StartRequest(int kind, const QByteArray& body, const QByteArray& contentType);
    THttpClient* Client();
    void ClientStateChanged(int state);

    TDataHead FHeaderData;
    int FSocketState = ssIdle;
    std::atomic<bool> FAbort{false};
    std::atomic<bool> FStopped{false};
    bool FRetry = false;
    std::array<uint8_t, InBlockSize> FInBlock{};
    TBuffer FInData{InDataSize};
    std::unique_ptr<THttpClient> FClient;
    TDoingProc FOnDoing;
    QString FVer;
    QString FFirstProblem;
    TLoggerProc FLogger;
    TTraceLevelType FDebugLevel = TraceNone;
    TTimeTrack FSocketTimer;
    QString FURL;
    QString FServerText;
    QString FAgent;
    QString FCAFile;
    TConnectionSettings FProxy;
    TTransferTimeouts FTimeouts;
    int FClientState = csReady;
    int FHttpStatus = 0;
    qint64 FLastWaitNs = 0; // how long the last wait for the reply took
    qint64 FTaken = 0;      // bytes of the answer taken since the request
    QElapsedTimer FRequestClock; // since the request
};
