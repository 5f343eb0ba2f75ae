/*
 * Streams raw documents to CUPS queues and answers questions about queues, jobs and devices over
 * IPP. Each open document has an HTTP connection of its own, kept in m_open under its job number
 * from doStartDoc until endDoc, doCancelJob or the destructor closes it. Queries and cancels share
 * one control connection, which is opened when first needed and then kept. Everything goes through
 * api(), which loads libcups and works out host and port once. The public requests hold m_lock
 * throughout, so a slow server makes other threads using the same spooler wait.
 */
#include "platform/spooler/CupsSpooler.h"

#include "platform/spooler/CupsApi.h"

#include <QByteArray>

#include <cstring>

namespace plat {

namespace {

// libcups keeps only the text of its latest error, so this has to be read before another request
// replaces it.
QString cupsError(const CupsApi* c)
{
    const char* text = c->cupsLastErrorString();
    return text ? QString::fromUtf8(text) : QStringLiteral("Unknown spooler error");
}

QByteArray printerUri(const CupsApi* c, const QByteArray& printer)
{
    char uri[HTTP_MAX_URI];
    c->httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                        "/printers/%s", printer.constData());
    return QByteArray(uri);
}

// A request for one attribute of a queue.
ipp_t* printerAttributesRequest(const CupsApi* c, const QString& printer, const char* attribute)
{
    ipp_t* request = c->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    c->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                    printerUri(c, printer.toUtf8()).constData());
    c->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, attribute);
    // The caller passes this on to cupsDoRequest, which frees it; it must not be deleted
    // afterwards.
    return request;
}

// IPP job states to the status bits the drivers test.
uint32_t jobStateBits(ipp_jstate_t state)
{
    // A state may set several bits: a stopped job gives 0x0002 | 0x0200 = 0x0202. A value outside
    // the listed states falls through to 0, the same as a waiting job.
    switch (state) {
    case IPP_JSTATE_PENDING: return 0;
    case IPP_JSTATE_HELD: return JobPaused;
    case IPP_JSTATE_PROCESSING: return JobPrinting;
    case IPP_JSTATE_STOPPED: return JobError | JobBlockedDevq;
    case IPP_JSTATE_CANCELED: return JobDeleted;
    case IPP_JSTATE_ABORTED: return JobError | JobDeleted;
    case IPP_JSTATE_COMPLETED: return JobPrinted | JobComplete;
    }
    return 0;
}

} // namespace

// libcups is opened by the first request, not here: the program makes its
// default spooler long before anything prints.
CupsSpooler::CupsSpooler(const QString& server) : m_server(server) {}

// Documents still open here were never ended, so their jobs are cancelled rather than left half
// sent. The cancel goes over the control connection because the document's own one is in the
// middle of its upload. If the server cannot be reached, the connections are still closed.
CupsSpooler::~CupsSpooler()
{
    if (!m_api)
        return;
    for (auto& [job, doc] : m_open) {
        if (http_t* http = control())
            m_api->cupsCancelJob2(http, doc.printer.constData(), job, 0);
        m_api->httpClose(doc.http);
    }
    if (m_control)
        m_api->httpClose(m_control);
}

// Loads libcups and settles m_host and m_port on the first successful call; later calls return at
// once. After a failure m_api stays null, so each request sets the reason again.
const CupsApi* CupsSpooler::api()
{
    if (m_api)
        return m_api;
    QString why;
    m_api = LoadCupsApi(&why);
    if (!m_api) {
        setError(why);
        return nullptr;
    }
    QString host = m_server.isEmpty() ? QString::fromUtf8(m_api->cupsServer()) : m_server;
    m_port = m_api->ippPort();
    // A leading slash means a socket path, which has no port to split off.
    if (!host.startsWith(QLatin1Char('/'))) {
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && !host.contains(QLatin1Char(']'), Qt::CaseInsensitive)) {
            bool ok = false;
            const int port = host.mid(colon + 1).toInt(&ok);
            // "printhost:8631" becomes host "printhost" and port 8631. With a port that is not a
            // number from 1 to 65535 the text stays whole and the default port is kept.
            if (ok && port > 0 && port < 65536) {
                m_port = port;
                host.truncate(colon);
            }
        }
    }
    m_host = host.toUtf8();
    return m_api;
}

// Opens a new connection that belongs to the caller, who must close it. Null means failure, with
// the error already set.
http_t* CupsSpooler::connect()
{
    const CupsApi* c = api();
    if (!c)
        return nullptr;
    // The 1 asks for a blocking connection and 10000 is the connect timeout in milliseconds, so an
    // unreachable server can hold the caller for about ten seconds.
    http_t* http = c->httpConnect2(m_host.constData(), m_port, nullptr, AF_UNSPEC,
                                   HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
    if (!http)
        setError(QStringLiteral("Cannot reach the print server ") + QString::fromUtf8(m_host));
    return http;
}

// The spooler owns this connection, so callers must not close it. A failed attempt leaves
// m_control null and the next request tries again.
http_t* CupsSpooler::control()
{
    if (!m_control)
        m_control = connect();
    return m_control;
}

// False covers both an unknown queue and an unreachable server; only lastError() tells them apart.
bool CupsSpooler::printerExists(const QString& printer)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    http_t* http = control();
    if (!http)
        return false;
    ipp_t* response = m_api->cupsDoRequest(http, printerAttributesRequest(m_api, printer, "printer-name"), "/");
    // IPP numbers its success codes lowest, so everything up to this one counts as success. The
    // other requests here use the same test.
    const bool ok = response && m_api->ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    m_api->ippDelete(response);
    if (!ok)
        setError(cupsError(m_api));
    return ok;
}

// "cupsdisable" stops a queue: it takes jobs and holds them.
bool CupsSpooler::queuePaused(const QString& printer)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    http_t* http = control();
    if (!http)
        return false;
    ipp_t* response = m_api->cupsDoRequest(http, printerAttributesRequest(m_api, printer, "printer-state"), "/");
    // Stays false when the request fails or the attribute is missing, so false does not prove that
    // the queue is printing.
    bool paused = false;
    if (response && m_api->ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE)
        if (ipp_attribute_t* a = m_api->ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            paused = m_api->ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    m_api->ippDelete(response);
    return paused;
}

// Takes no lock itself; jobs() calls it with m_lock held. A failed request gives 0, so a job list
// is still returned without these bits.
uint32_t CupsSpooler::printerReasonBits(const QString& printer)
{
    http_t* http = control();
    if (!http)
        return 0;
    ipp_t* response =
        m_api->cupsDoRequest(http, printerAttributesRequest(m_api, printer, "printer-state-reasons"), "/");
    uint32_t bits = 0;
    if (response) {
        if (ipp_attribute_t* a = m_api->ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < m_api->ippGetCount(a); ++i) {
                // Reasons may carry a severity suffix, hence the prefix tests:
                // "media-empty-warning" counts as paper out. Bits add up over the list, so that
                // reason together with "cover-open" gives 0x0040 | 0x0400 = 0x0440.
                const QByteArray r = m_api->ippGetString(a, i, nullptr);
                if (r.startsWith("offline") || r.startsWith("shutdown"))
                    bits |= JobOffline;
                else if (r.startsWith("media-empty") || r.startsWith("media-needed"))
                    bits |= JobPaperOut;
                else if (r.startsWith("media-jam") || r.startsWith("cover-open") ||
                         r.startsWith("door-open"))
                    bits |= JobUserIntervention;
            }
        }
    }
    m_api->ippDelete(response);
    return bits;
}

// Creates the job and opens its single raw document on a new connection. That connection stays
// inside the upload request until the document ends, which is why it cannot be the shared control
// connection.
int32_t CupsSpooler::doStartDoc(const QString& printer, const QString& document)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    http_t* http = connect();
    if (!http)
        return 0;
    const QByteArray name = printer.toUtf8();
    const QByteArray title = document.toUtf8();
    const int job = m_api->cupsCreateJob(http, name.constData(), title.constData(), 0, nullptr);
    if (job <= 0) {
        setError(cupsError(m_api));
        m_api->httpClose(http);
        return 0;
    }
    if (m_api->cupsStartDocument(http, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The error is stored before the cancel, whose own request would replace the text. The job
        // already exists on the server at this point and has to be withdrawn.
        setError(cupsError(m_api));
        if (http_t* control = this->control())
            m_api->cupsCancelJob2(control, name.constData(), job, 0);
        m_api->httpClose(http);
        return 0;
    }
    // From here the map entry owns the connection, and its byte count starts at 0.
    m_open[job] = {http, name};
    return job;
}

// The raw stream has no page structure: pages only need an open document.
bool CupsSpooler::startPage(int32_t job)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_open.count(job))
        return true;
    setError(QStringLiteral("No open document"));
    return false;
}

// Sends nothing; it only repeats the open-document check.
bool CupsSpooler::endPage(int32_t job) { return startPage(job); }

// A failed write leaves the document in m_open, so the caller still has to end or cancel it.
bool CupsSpooler::write(int32_t job, const QByteArray& data)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_open.find(job);
    if (it == m_open.end()) {
        setError(QStringLiteral("No open document"));
        return false;
    }
    if (m_api->cupsWriteRequestData(it->second.http, data.constData(), size_t(data.size())) !=
        HTTP_STATUS_CONTINUE) {
        setError(cupsError(m_api));
        return false;
    }
    // endDoc uses this count to recognise an empty document; writes of no bytes leave it at 0.
    it->second.bytes += data.size();
    return true;
}

bool CupsSpooler::endDoc(int32_t job)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_open.find(job);
    if (it == m_open.end()) {
        setError(QStringLiteral("No open document"));
        return false;
    }
    bool ok = true;
    if (it->second.bytes == 0) {
        // CUPS refuses an empty document; a document with nothing in it
        // has nothing to print, so its job is simply withdrawn.
        m_api->httpClose(it->second.http);
        // Copied because erasing the entry destroys the name the cancel still needs.
        const QByteArray printer = it->second.printer;
        m_open.erase(it);
        if (http_t* http = control())
            m_api->cupsCancelJob2(http, printer.constData(), job, 0);
        return true;
    }
    // Finishing sends the end of the upload and reads the server's verdict, so a document can fail
    // here although every write succeeded.
    const ipp_status_t status = m_api->cupsFinishDocument(it->second.http, it->second.printer.constData());
    ok = status <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (!ok)
        setError(cupsError(m_api));
    // The entry goes whether or not finishing worked, so a second endDoc for the job reports "No
    // open document".
    m_api->httpClose(it->second.http);
    m_open.erase(it);
    return ok;
}

std::optional<QList<SpoolJob>> CupsSpooler::jobs(const QString& printer, int max)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    http_t* http = control();
    if (!http)
        return std::nullopt;
    cups_job_t* list = nullptr;
    const QByteArray name = printer.toUtf8();
    // The 0 asks for the jobs of all users, not just our own; "active" leaves out finished ones. A
    // negative count is a failure, while 0 is a valid empty list.
    const int n = m_api->cupsGetJobs2(http, &list, name.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (n < 0) {
        setError(cupsError(m_api));
        return std::nullopt;
    }
    // An empty queue saves the extra request.
    const uint32_t reasons = n > 0 ? printerReasonBits(printer) : 0;
    QList<SpoolJob> out;
    for (int i = 0; i < n && out.size() < max; ++i) {
        SpoolJob j;
        j.id = list[i].id;
        j.document = QString::fromUtf8(list[i].title ? list[i].title : "");
        j.status = jobStateBits(list[i].state);
        // Being in m_open means this object is still sending the job's data, whatever state the
        // server reports.
        if (m_open.count(j.id))
            j.status |= JobSpooling;
        // Printer trouble is attached only to jobs that have reached the device: a processing job
        // with paper out gets 0x0010 | 0x0040 = 0x0050, while pending ones keep their plain
        // status.
        if (list[i].state == IPP_JSTATE_PROCESSING || list[i].state == IPP_JSTATE_STOPPED)
            j.status |= reasons;
        out.append(j);
    }
    // All n entries are freed even when max cut the loop short; the titles were already copied
    // into QStrings.
    m_api->cupsFreeJobs(n, list);
    return out;
}

// Reached through cancelJob, which has checked that the job is ours. An open document is closed
// and forgotten first, so later writes to it fail even if the server then refuses the cancel.
bool CupsSpooler::doCancelJob(const QString& printer, int32_t job)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const QByteArray name = printer.toUtf8();
    auto it = m_open.find(job);
    if (it != m_open.end()) {
        m_api->httpClose(it->second.http);
        m_open.erase(it);
    }
    http_t* http = control();
    if (!http)
        return false;
    if (m_api->cupsCancelJob2(http, name.constData(), job, 0) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        setError(cupsError(m_api));
        return false;
    }
    return true;
}

std::optional<QList<SpoolQueue>> CupsSpooler::queues()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    http_t* http = control();
    if (!http)
        return std::nullopt;
    ipp_t* request = m_api->ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const wanted[] = {"printer-name", "device-uri"};
    // The 2 must match the number of entries in wanted.
    m_api->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = m_api->cupsDoRequest(http, request, "/");
    if (!response || m_api->ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // No queue at all answers "not found".
        const bool none = response && m_api->ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
        if (!none)
            setError(cupsError(m_api));
        m_api->ippDelete(response);
        // A server without queues yields an empty list, not a failure.
        return none ? std::optional<QList<SpoolQueue>>(QList<SpoolQueue>()) : std::nullopt;
    }
    QList<SpoolQueue> out;
    SpoolQueue q;
    // Stores the printer collected so far and starts afresh. Groups without a printer name, such
    // as the response's leading operation attributes, add nothing.
    auto flush = [&] {
        if (!q.name.isEmpty())
            out.append(q);
        q = SpoolQueue();
    };
    for (ipp_attribute_t* a = m_api->ippFirstAttribute(response); a; a = m_api->ippNextAttribute(response)) {
        const char* name = m_api->ippGetName(a);
        if (!name) {
            flush(); // group separator: the next printer
            continue;
        }
        if (!strcmp(name, "printer-name"))
            q.name = QString::fromUtf8(m_api->ippGetString(a, 0, nullptr));
        else if (!strcmp(name, "device-uri"))
            q.deviceUri = QString::fromUtf8(m_api->ippGetString(a, 0, nullptr));
    }
    // No separator follows the last printer, so it has to be stored here.
    flush();
    m_api->ippDelete(response);
    return out;
}

namespace {

// cupsGetDevices calls this for each device found; data is the list that devices() passed in.
void addDevice(const char* /*deviceClass*/, const char* /*id*/, const char* /*info*/, const char* makeAndModel,
               const char* uri, const char* /*location*/, void* data)
{
    static_cast<QList<SpoolDevice>*>(data)->append(
        SpoolDevice{QString::fromUtf8(uri ? uri : ""), QString::fromUtf8(makeAndModel ? makeAndModel : "")});
}

} // namespace

// Uses a connection of its own, closed straight after the search, and holds m_lock for the whole
// search. On failure any devices already collected are dropped.
std::optional<QList<SpoolDevice>> CupsSpooler::devices(int timeoutSeconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    http_t* http = connect();
    if (!http)
        return std::nullopt;
    QList<SpoolDevice> out;
    const ipp_status_t status =
        m_api->cupsGetDevices(http, timeoutSeconds, CUPS_INCLUDE_ALL, CUPS_EXCLUDE_NONE, addDevice, &out);
    m_api->httpClose(http);
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        setError(cupsError(m_api));
        return std::nullopt;
    }
    return out;
}

// The temporary spooler takes its error text with it, so the caller learns only that the search
// failed.
std::optional<QList<SpoolDevice>> cupsDevices(const QString& server, int timeoutSeconds)
{
    CupsSpooler spooler(server);
    return spooler.devices(timeoutSeconds);
}

} // namespace plat
