/*
 * Stands in for a print spooler by keeping documents in memory and simulating a job queue.
 * Starting a document adds both a Document, which collects the writes and page marks, and a queue
 * entry, which carries the status. The two live separately: ending or cancelling a job can remove
 * its queue entry while the captured data stays until clear(). Page calls, writes and endDoc need
 * a document that has been started and not yet ended. Configured failures make chosen calls fail
 * with an error text.
 */
#include "platform/spooler/CaptureSpooler.h"

#include <QFile>

namespace plat {

QByteArray CaptureSpooler::Document::bytes() const
{
    QByteArray all;
    for (const QByteArray& w : writes)
        all += w;
    return all;
}

void CaptureSpooler::addPrinter(const QString& name) { m_printers << name; }

void CaptureSpooler::setMirrorFile(const QString& path) { m_mirror = path; }

void CaptureSpooler::setJobStatus(int32_t job, uint32_t status)
{
    for (Queued& q : m_queue)
        if (q.job == job)
            q.status = status;
}

void CaptureSpooler::finishJob(int32_t job)
{
    // Removes only the queue entry; the captured document stays readable.
    m_queue.removeIf([job](const Queued& q) { return q.job == job; });
}

int32_t CaptureSpooler::addForeignJob(const QString& printer, const QString& document, uint32_t status)
{
    // Shares the counter with doStartDoc, so a foreign job and a captured one do not get the same
    // number.
    const int32_t job = m_nextJob++;
    m_queue.append({job, printer, document, status});
    return job;
}

QByteArray CaptureSpooler::allBytes() const
{
    QByteArray all;
    for (const Document& d : m_docs)
        all += d.bytes();
    return all;
}

void CaptureSpooler::clear()
{
    // The job counter, printers, mirror path and failure settings survive, so job numbers continue
    // after a clear.
    m_docs.clear();
    m_queue.clear();
    m_cancelled.clear();
    m_writes = 0;
}

bool CaptureSpooler::printerExists(const QString& printer)
{
    // With no printers registered, any name is accepted.
    return m_printers.isEmpty() || m_printers.contains(printer);
}

CaptureSpooler::Document* CaptureSpooler::find(int32_t job)
{
    // Ended documents are passed over, so later calls on such a job fail. The pointer refers into
    // m_docs and must not be kept across a change to that list.
    for (Document& d : m_docs)
        if (d.job == job && !d.ended)
            return &d;
    return nullptr;
}

int32_t CaptureSpooler::doStartDoc(const QString& printer, const QString& document)
{
    if (m_failStartDoc) {
        setError(QStringLiteral("The spooler refused a new document"));
        return 0;
    }
    if (!printerExists(printer)) {
        setError(QStringLiteral("The printer name is invalid: ") + printer);
        return 0;
    }
    Document d;
    d.job = m_nextJob++;
    d.printer = printer;
    d.name = document;
    m_docs.append(d);
    m_queue.append({d.job, printer, document, JobSpooling});
    return d.job;
}

bool CaptureSpooler::startPage(int32_t job)
{
    Document* d = find(job);
    if (!d) {
        setError(QStringLiteral("No open document"));
        return false;
    }
    // Records the index of the page's first write: if three writes exist already, the page starts
    // at index 3.
    d->pageStarts << int(d->writes.size());
    return true;
}

bool CaptureSpooler::endPage(int32_t job)
{
    Document* d = find(job);
    if (!d || m_failEndPage) {
        setError(QStringLiteral("The page could not be ended"));
        return false;
    }
    ++d->pagesEnded;
    return true;
}

bool CaptureSpooler::write(int32_t job, const QByteArray& data)
{
    Document* d = find(job);
    if (!d) {
        setError(QStringLiteral("No open document"));
        return false;
    }
    // With a limit of 2, two writes succeed and the third fails. The count runs across all
    // documents until clear(); a negative limit turns this off.
    if (m_failWriteAfter >= 0 && m_writes >= m_failWriteAfter) {
        setError(QStringLiteral("The device is not ready"));
        return false;
    }
    // The mirror is written first, so if it fails the data is neither counted nor recorded.
    // Appending puts successive writes and documents one after another in the same file.
    if (!m_mirror.isEmpty()) {
        QFile f(m_mirror);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(data) != data.size()) {
            setError(QStringLiteral("Cannot write ") + m_mirror + QStringLiteral(": ") + f.errorString());
            return false;
        }
    }
    ++m_writes;
    d->writes << data;
    return true;
}

bool CaptureSpooler::endDoc(int32_t job)
{
    Document* d = find(job);
    if (!d) {
        setError(QStringLiteral("No open document"));
        return false;
    }
    d->ended = true;
    // A nonzero status keeps the ended job in the queue with that status, until finishJob or a
    // cancel removes it; zero removes it at once.
    if (m_statusAfterEnd)
        setJobStatus(job, m_statusAfterEnd);
    else
        finishJob(job);
    return true;
}

std::optional<QList<SpoolJob>> CaptureSpooler::jobs(const QString& printer, int max)
{
    QList<SpoolJob> out;
    for (const Queued& q : m_queue) {
        if (out.size() >= max)
            break;
        // Only entries of the requested printer count towards max.
        if (q.printer == printer)
            out.append({q.job, q.document, q.status});
    }
    return out;
}

bool CaptureSpooler::doCancelJob(const QString& printer, int32_t job)
{
    for (const Queued& q : m_queue) {
        if (q.job == job && q.printer == printer) {
            m_cancelled << job;
            // A foreign job has no document here, so find may return null. For a captured job,
            // ending the document makes later writes fail.
            if (Document* d = find(job))
                d->ended = true;
            // This removes the element q refers to, so the function must return without touching q
            // or continuing the loop.
            finishJob(job);
            return true;
        }
    }
    setError(QStringLiteral("No such job"));
    return false;
}

} // namespace plat

namespace plat {

std::optional<QList<SpoolQueue>> CaptureSpooler::queues()
{
    QList<SpoolQueue> list;
    // Lists registered printers only, so the result is empty when none are registered, although
    // any name is then accepted.
    for (const QString& name : m_printers)
        list.append(SpoolQueue{name, QString()});
    return list;
}

} // namespace plat
