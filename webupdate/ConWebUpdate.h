#pragma once
// TWebUpdate: one software update check. It keeps the pending downloads in
// the settings ("WebUpdate": "WebUpdDownCount" and the entries' states),
// asks the service which files are newer than the running version, merges
// the answer into the pending list and downloads every listed file with
// resume. Repeats are bounded: a download gives up after 5 failed headers
// in a row or after a number of attempts that brought nothing new, with a
// growing pause between attempts; a query has an overall time-out.
#include "webupdate/ConFileTransfer.h"

#include <atomic>

enum TWebUpdateDoing { updNone, updIdle, updQuery, updDownload };

struct TRetryPolicy {
    int MaxFruitlessAttempts = 8; // answered attempts in a row that added nothing
    int FirstDelayMs = 1000;      // pause before the second attempt, doubling
    int MaxDelayMs = 30000;
    int QueryTimeoutMs = 60000;   // the whole inventory answer
};

class TWebUpdate : public TFileTransfer {
public:
    static constexpr int MaxFailedHeaders = 5;

    // Reads the pending list and drops what is not newer than the version.
    TWebUpdate();
    ~TWebUpdate() override;

    QString ClassName() const override { return QStringLiteral("TWebUpdate"); }

    TUpdateObject* getObj(int index) const;
    void DeleteEntry(int index);
    void ClearEntries();
    void LoadPending();
    void PrunePending();
    void SavePending();

    // Asks the service; true when at least one entry is listed or kept.
    bool Query();
    // Downloads the transfer's own entry (SetUpdateObject).
    bool Download();
    // Query, then download every pending entry.
    bool Execute() override;

    TWebUpdateDoing GetDoing() const { return FDoing; }
    TWebUpdateDoing Doing() const { return FDoing; }
    const QString& DownloadedFile() const { return FDownloadedFile; }
    void SetDownloadedFile(const QString& f) { FDownloadedFile = f; }
    bool GetDLAvailable() const { return !FDownloadedFile.isEmpty(); }
    bool DLAvailable() const { return GetDLAvailable(); }
    int GetFileCount() const { return int(FUpdFiles.size()); }
    int FileCount() const { return GetFileCount(); }
    const TUpdateObjectList& Entries() const { return FUpdFiles; }

    // The HTTP status of the last query header (0 before one).
    int QueryStatus() const { return FQueryStatus; }
    // The last query got the service's whole answer, and it was no error:
    // only then does an answer without entries mean that nothing is newer.
    bool QueryAnswered() const { return FQueryAnswered; }
    void SetRetryPolicy(const TRetryPolicy& p) { FPolicy = p; }
    const TRetryPolicy& RetryPolicy() const { return FPolicy; }

    QString QueryAddress() const;
    QString DownloadAddress(const TUpdateObject& entry) const;

private:
    std::atomic<TWebUpdateDoing> FDoing{updNone}; // watched by the GUI thread
    QString FDownloadedFile;
    TUpdateObjectList FUpdFiles;
    TRetryPolicy FPolicy;
    int FQueryStatus = 0;
    bool FQueryAnswered = false;
};
