#pragma once
// Raw print spooler: documents of raw bytes on a named queue, pages, job
// list with status bits, and cancelling of the jobs this process started.
// Two back ends: CUPS (the real queues) and a capture spooler that records
// every raw write (tests, print to file, developer tools).
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace plat {

// Job status bits as the drivers read them (a queued job that is waiting
// has no bit set at all).
enum SpoolJobStatus : uint32_t {
    JobPaused = 0x0001,
    JobError = 0x0002,
    JobDeleting = 0x0004,
    JobSpooling = 0x0008,
    JobPrinting = 0x0010,
    JobOffline = 0x0020,
    JobPaperOut = 0x0040,
    JobPrinted = 0x0080,
    JobDeleted = 0x0100,
    JobBlockedDevq = 0x0200,
    JobUserIntervention = 0x0400,
    JobRestart = 0x0800,
    JobComplete = 0x1000,
    JobRetained = 0x2000,
    JobRenderingLocally = 0x4000,
};

// A printer queue and the device it sends to ("usb://...", "file:/...").
struct SpoolQueue {
    QString name;
    QString deviceUri;
};

struct SpoolJob {
    int32_t id = 0;
    QString document;
    uint32_t status = 0;
};

// Names of the set status bits in bit order ("JOB_STATUS_SPOOLING", ...),
// or "JOB_STATUS_UNSPECIFIED" for 0.
QList<QString> spoolJobStatusNames(uint32_t status);

class Spooler {
public:
    virtual ~Spooler() = default;

    virtual bool printerExists(const QString& printer) = 0;
    // Starts a raw document; the job identifier (> 0) or 0 on failure.
    int32_t startDoc(const QString& printer, const QString& document);
    virtual bool startPage(int32_t job) = 0;
    virtual bool endPage(int32_t job) = 0;
    // Writes all bytes or fails; a partial write counts as a failure.
    virtual bool write(int32_t job, const QByteArray& data) = 0;
    virtual bool endDoc(int32_t job) = 0;
    // Up to max jobs of the printer, oldest first; nothing on failure.
    virtual std::optional<QList<SpoolJob>> jobs(const QString& printer, int max) = 0;
    // The printer queues in the spooler's order; nothing on failure.
    virtual std::optional<QList<SpoolQueue>> queues() = 0;
    // True when the queue holds its jobs (stopped by its administrator):
    // they wait in it until it is resumed. False when it prints or is unknown.
    virtual bool queuePaused(const QString& printer);
    // Cancels a job, but only one this spooler object started.
    bool cancelJob(const QString& printer, int32_t job);

    bool ownsJob(int32_t job) const;
    QString lastError() const;

protected:
    virtual int32_t doStartDoc(const QString& printer, const QString& document) = 0;
    virtual bool doCancelJob(const QString& printer, int32_t job) = 0;
    void setError(const QString& text) const;

private:
    mutable std::mutex m_mutex;
    mutable QString m_lastError;
    std::set<int32_t> m_ownJobs;
};

// The spooler the drivers use: CUPS unless a test or tool installed another.
std::shared_ptr<Spooler> defaultSpooler();
void setDefaultSpooler(std::shared_ptr<Spooler> spooler);

} // namespace plat
