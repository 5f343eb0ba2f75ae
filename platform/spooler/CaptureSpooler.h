#pragma once
// Spooler that keeps every raw write in memory (and optionally appends it to
// a file), with the job list under the caller's control. Used by tests, by
// printing to a file and by the developers' tools.
#include "platform/spooler/Spooler.h"

#include <QMap>

namespace plat {

class CaptureSpooler : public Spooler {
public:
    struct Document {
        int32_t job = 0;
        QString printer;
        QString name;
        QList<QByteArray> writes; // one entry per raw write, as sent
        QList<int> pageStarts;    // index into writes where each page began
        int pagesEnded = 0;
        bool ended = false;
        QByteArray bytes() const; // all writes joined
    };

    CaptureSpooler() = default;

    // Printers that exist; none listed means every name exists.
    void addPrinter(const QString& name);
    // Every write is also appended to this file (empty: memory only).
    void setMirrorFile(const QString& path);
    // Failure injection for tests.
    void setFailStartDoc(bool fail) { m_failStartDoc = fail; }
    void setFailWriteAfter(int okWrites) { m_failWriteAfter = okWrites; }
    void setFailEndPage(bool fail) { m_failEndPage = fail; }
    // Ended documents stay in the job list with this status until
    // finishJob; 0 means they leave the list as soon as they end.
    void setJobStatusAfterEnd(uint32_t status) { m_statusAfterEnd = status; }
    void setJobStatus(int32_t job, uint32_t status);
    void finishJob(int32_t job);
    // A job of another program on the printer (never cancellable by us).
    int32_t addForeignJob(const QString& printer, const QString& document, uint32_t status = 0);

    const QList<Document>& documents() const { return m_docs; }
    QList<int32_t> cancelled() const { return m_cancelled; }
    // Every byte written to every document, in order.
    QByteArray allBytes() const;
    void clear();

    bool printerExists(const QString& printer) override;
    bool startPage(int32_t job) override;
    bool endPage(int32_t job) override;
    bool write(int32_t job, const QByteArray& data) override;
    bool endDoc(int32_t job) override;
    std::optional<QList<SpoolJob>> jobs(const QString& printer, int max) override;
    // The printers added, in order, without devices.
    std::optional<QList<SpoolQueue>> queues() override;

protected:
    int32_t doStartDoc(const QString& printer, const QString& document) override;
    bool doCancelJob(const QString& printer, int32_t job) override;

private:
    struct Queued {
        int32_t job;
        QString printer;
        QString document;
        uint32_t status;
    };
    Document* find(int32_t job);

    QList<QString> m_printers;
    QString m_mirror;
    QList<Document> m_docs;
    QList<Queued> m_queue;
    QList<int32_t> m_cancelled;
    int32_t m_nextJob = 1;
    int m_writes = 0;
    bool m_failStartDoc = false;
    int m_failWriteAfter = -1;
    bool m_failEndPage = false;
    uint32_t m_statusAfterEnd = 0;
};

} // namespace plat
