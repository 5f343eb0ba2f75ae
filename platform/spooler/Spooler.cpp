/*
 * Holds what the spooler back ends share: job ownership, the last error and the process-wide
 * default spooler. startDoc and cancelJob wrap the back end's doStartDoc and doCancelJob, so only
 * jobs recorded by the same object can be cancelled through it.
 */
#include "platform/spooler/Spooler.h"

#include "platform/spooler/CupsSpooler.h"

namespace plat {

// The position in the table is the bit number, so its order must follow SpoolJobStatus: 0x0018 has
// bits 3 and 4 and gives SPOOLING, PRINTING. Bits beyond the table are ignored.
QList<QString> spoolJobStatusNames(uint32_t status)
{
    static const char* const names[] = {
        "JOB_STATUS_PAUSED", "JOB_STATUS_ERROR", "JOB_STATUS_DELETING", "JOB_STATUS_SPOOLING",
        "JOB_STATUS_PRINTING", "JOB_STATUS_OFFLINE", "JOB_STATUS_PAPEROUT", "JOB_STATUS_PRINTED",
        "JOB_STATUS_DELETED", "JOB_STATUS_BLOCKED_DEVQ", "JOB_STATUS_USER_INTERVENTION",
        "JOB_STATUS_RESTART", "JOB_STATUS_COMPLETE", "JOB_STATUS_RETAINED",
        "JOB_STATUS_RENDERING_LOCALLY",
    };
    QList<QString> out;
    if (status == 0) {
        out << QStringLiteral("JOB_STATUS_UNSPECIFIED");
        return out;
    }
    for (unsigned bit = 0; bit < sizeof(names) / sizeof(names[0]); ++bit)
        if (status & (1u << bit))
            out << QString::fromLatin1(names[bit]);
    return out;
}

int32_t Spooler::startDoc(const QString& printer, const QString& document)
{
    const int32_t job = doStartDoc(printer, document);
    if (job > 0) {
        // Locked only after doStartDoc returns: the back end may call setError, which takes this
        // same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ownJobs.insert(job);
    }
    return job;
}

bool Spooler::cancelJob(const QString& printer, int32_t job)
{
    if (!ownsJob(job)) {
        setError(QStringLiteral("Job %1 was not started by this program").arg(job));
        return false;
    }
    return doCancelJob(printer, job);
}

bool Spooler::ownsJob(int32_t job) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownJobs.count(job) != 0;
}

QString Spooler::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

bool Spooler::queuePaused(const QString&) { return false; }

void Spooler::setError(const QString& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError = text;
}

namespace {
std::mutex g_defaultMutex;
std::shared_ptr<Spooler> g_default;
}

// Returns a shared pointer, so a caller's spooler stays alive after setDefaultSpooler replaces it.
std::shared_ptr<Spooler> defaultSpooler()
{
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    if (!g_default)
        g_default = std::make_shared<CupsSpooler>();
    return g_default;
}

void setDefaultSpooler(std::shared_ptr<Spooler> spooler)
{
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    // Passing null makes the next defaultSpooler call create a new CUPS spooler.
    g_default = std::move(spooler);
}

} // namespace plat
