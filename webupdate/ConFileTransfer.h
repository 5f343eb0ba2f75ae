#pragma once
// TFileTransfer: the download of one update entry's file from the chunked
// answer of the update service. Each chunk carries its offset, length and
// check value; a good chunk is written where the file has reached and the
// entry's state saved, so that a broken download resumes there. The whole
// file is checked against the listed MD5 digest at the end.
#include "webupdate/ConDataTransfer.h"
#include "webupdate/UpdateObj.h"

#include <mutex>

using TProgressProc = std::function<void(TUpdateObject* upd)>;
using TCompleteProc = std::function<void()>;

class TFileTransfer : public TDataTransfer {
public:
    TFileTransfer();
    ~TFileTransfer() override;

    QString ClassName() const override { return QStringLiteral("TFileTransfer"); }
    bool checkInProgress() const override { return TDataTransfer::checkInProgress() && FDownloading; }

    // A fresh copy of the entry, so that the caller's one is never written.
    void SetUpdateObject(const TUpdateObject& entry);
    // Worker side only while a transfer runs: SetUpdateObject replaces it.
    TUpdateObject* UpdateObject() const { return FUpdateObject.get(); }
    // The entry's ID code, a copy safe to read from any thread while the
    // worker replaces the entry.
    QString UpdateObjectIDCode() const;

    // Reads the chunked answer of the request the caller issued and writes
    // the file; true when the whole file is there and its digest matches.
    bool DoGetFile();

    void SetOnProgress(TProgressProc p) { FOnProgress = std::move(p); }
    bool HasOnProgress() const { return bool(FOnProgress); }
    void SetOnComplete(TCompleteProc p) { FOnComplete = std::move(p); }
    const TCompleteProc& OnComplete() const { return FOnComplete; }
    bool Downloading() const { return FDownloading; }

protected:
    void Progress();

private:
    bool FDownloading = false;
    TProgressProc FOnProgress;
    TCompleteProc FOnComplete;
    std::unique_ptr<TUpdateObject> FUpdateObject;
    mutable std::mutex FEntryIDLock;
    QString FEntryID; // FUpdateObject's ID code, under FEntryIDLock
};
