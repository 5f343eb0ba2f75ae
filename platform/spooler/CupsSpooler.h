#pragma once
// Spooler over libcups: raw documents are streamed to a queue of a CUPS
// server (the default server, or the one named here: a socket path or
// host[:port]). Jobs are listed and cancelled through IPP. libcups is
// opened by the first request (a missing library fails each request with
// its reason in lastError()).
#include "platform/spooler/Spooler.h"

#include <map>
#include <mutex>

typedef struct _http_s http_t;

namespace plat {

struct CupsApi;

// A device the CUPS server can see (what "lpinfo -v" lists).
struct SpoolDevice {
    QString uri;
    QString makeAndModel;
};
// Runs the server's device discovery (the backends); nothing on failure.
std::optional<QList<SpoolDevice>> cupsDevices(const QString& server = QString(), int timeoutSeconds = 10);

class CupsSpooler : public Spooler {
public:
    explicit CupsSpooler(const QString& server = QString());
    ~CupsSpooler() override;
    CupsSpooler(const CupsSpooler&) = delete;
    CupsSpooler& operator=(const CupsSpooler&) = delete;

    bool printerExists(const QString& printer) override;
    bool startPage(int32_t job) override;
    bool endPage(int32_t job) override;
    bool write(int32_t job, const QByteArray& data) override;
    bool endDoc(int32_t job) override;
    std::optional<QList<SpoolJob>> jobs(const QString& printer, int max) override;
    std::optional<QList<SpoolQueue>> queues() override;
    bool queuePaused(const QString& printer) override;
    std::optional<QList<SpoolDevice>> devices(int timeoutSeconds);

protected:
    int32_t doStartDoc(const QString& printer, const QString& document) override;
    bool doCancelJob(const QString& printer, int32_t job) override;

private:
    struct OpenDoc {
        http_t* http = nullptr;
        QByteArray printer;
        qint64 bytes = 0;
    };
    const CupsApi* api();
    http_t* connect();
    http_t* control();
    uint32_t printerReasonBits(const QString& printer);

    QString m_server;
    const CupsApi* m_api = nullptr;
    QByteArray m_host;
    int m_port = 0;
    http_t* m_control = nullptr;
    std::map<int32_t, OpenDoc> m_open;
    std::recursive_mutex m_lock; // the driver and the locate thread may share one spooler
};

} // namespace plat
