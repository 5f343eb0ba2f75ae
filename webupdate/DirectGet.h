#pragma once
// A GET over https without a proxy, run on the asking thread's own TLS
// connection (TTlsLink) instead of Qt's network thread. Qt's HTTP client
// hands every 4 KiB it decrypts to the asking thread as a queued event with a
// wake-up, and its TLS socket copies each byte through growing buffers; a
// fast download was bound by that. The answer is read here with
// THttpAnswerReader and offered through the QNetworkReply interface, so the
// transfer code treats both alike. Everything else (POST, HEAD, a proxy)
// stays with QNetworkAccessManager.
#include <QAbstractSocket>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

class THttpAnswerReader;
class TTlsLink;

class TDirectGetReply : public QNetworkReply {
public:
    TDirectGetReply(const QNetworkRequest& request, QNetworkRequest::RedirectPolicy policy, QObject* parent);
    ~TDirectGetReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;

    // WaitOnSocket waits up to ms for more of the answer on the socket
    // itself, without running the thread's events; it can once the
    // connection is encrypted and the head is shown, until the end.
    bool CanWaitOnSocket() const;
    void WaitOnSocket(int ms);

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void Connect();
    void SendRequest();
    void Readable();
    void SocketFailed(QAbstractSocket::SocketError e, const QString& text);
    void QueueEnd();
    void Ended();
    bool FollowRedirect();
    void Fail(QNetworkReply::NetworkError code, const QString& text);
    void Finish();
    void DropSocket();
    // The socket, or an empty stand-in once it is gone.
    QIODevice& Source();
    const QIODevice& Source() const;

    QNetworkRequest::RedirectPolicy FPolicy;
    int FRedirectsLeft;
    TTlsLink* FSocket = nullptr;
    std::unique_ptr<THttpAnswerReader> FReader;
    bool FHeadShown = false;
    bool FDone = false;
    bool FReadableQueued = false;
    int FGeneration = 0; // a new connection for every redirect
    int FEndQueued = 0;
    QBuffer FNothing;
};

// The transfer's manager: a GET over https goes direct when the manager is
// set to no proxy.
class TUpdateNetworkManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};
