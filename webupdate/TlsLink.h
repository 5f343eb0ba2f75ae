#pragma once
// A TLS client connection read straight from its socket with OpenSSL: one
// copy from the kernel into OpenSSL's record, decryption into a fixed buffer
// of kBuffer bytes, one copy out. Qt's TLS socket copies every byte three
// times more through growing buffers and decrypts 4 KiB a call, which bound
// a fast download on the asking thread.
//
// Qt's TCP socket makes the connection (name lookup, connecting, its errors);
// the link then takes the socket over. The peer is verified as Qt verifies
// it: the system's trusted certificates and those of the configuration, the
// host name (or address) against the certificate, TLS 1.2 or later.
//
// A QIODevice for reading; Send() writes. What happens is told through the
// callbacks, never from inside read().
#include <QAbstractSocket>
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <functional>
#include <vector>

class QSocketNotifier;
class QTcpSocket;
struct ssl_st;
struct ssl_ctx_st;

class TTlsLink : public QIODevice {
public:
    static constexpr qsizetype kBuffer = 256 * 1024;

    explicit TTlsLink(QObject* parent = nullptr);
    ~TTlsLink() override;

    std::function<void()> OnEncrypted;
    std::function<void()> OnReadable;
    std::function<void()> OnEnded; // the peer closed the connection
    std::function<void(QAbstractSocket::SocketError, const QString&)> OnFailed;
    std::function<void(const QList<QSslError>&)> OnSslErrors; // before OnFailed

    // Drops every callback: nothing more is told.
    void Forget();
    void ConnectToHost(const QString& host, quint16 port, const QSslConfiguration& configuration);
    bool IsEncrypted() const { return FEncrypted; }
    // Queues bytes to send once the connection is encrypted.
    void Send(const QByteArray& bytes);
    // Waits up to ms for more to read on the socket itself, without running
    // the thread's events; what arrives is told through OnReadable.
    void WaitForReadable(int ms);
    void Close();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool canReadLine() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 readLineData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void TakeOver();
    bool SetUp();
    void Drive();
    void Handshake();
    void Pump();
    void Flush();
    void Fail(QAbstractSocket::SocketError e, const QString& text);
    void Watch(bool read, bool write);
    qsizetype Held() const { return FEnd - FBegin; }

    QString FHost;
    QSslConfiguration FConfiguration;
    QTcpSocket* FTcp = nullptr;
    int FFd = -1;
    ssl_ctx_st* FCtx = nullptr;
    ssl_st* FSsl = nullptr;
    QSocketNotifier* FReadWatch = nullptr;
    QSocketNotifier* FWriteWatch = nullptr;
    bool FEncrypted = false;
    bool FEnded = false;
    bool FFailed = false;
    bool FPumpQueued = false;
    bool FPaused = false;  // the buffer is full: the socket waits for reads
    bool FEndTold = false;
    std::vector<char> FBuf;
    qsizetype FBegin = 0, FEnd = 0;
    QByteArray FOut;
};
