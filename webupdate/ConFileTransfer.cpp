#include "webupdate/ConFileTransfer.h"

#include "foundation/TimeTrack.h"
#include "foundation/Utils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <openssl/evp.h>
#include <thread>

namespace {

constexpr int64_t kLargestChunk = 32768;
constexpr int64_t kRxLogStep = 1048576;
// Chunks waiting for the disk before the receiving loop waits too.
constexpr size_t kQueuedChunks = 64;

QString hex8(int64_t v)
{
    return QStringLiteral("%1").arg(quint32(v), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The file's MD5 digest. OpenSSL's runs at about 1.6 times the speed of
// Qt's, and the digest thread alone would otherwise hold a fast download
// to its pace; Qt's is kept for a library that refuses MD5 (FIPS mode).
class TFileDigest {
public:
    TFileDigest() : FCtx(EVP_MD_CTX_new())
    {
        if (FCtx && EVP_DigestInit_ex(FCtx, EVP_md5(), nullptr) != 1) {
            EVP_MD_CTX_free(FCtx);
            FCtx = nullptr;
        }
    }
    ~TFileDigest() { EVP_MD_CTX_free(FCtx); }
    TFileDigest(const TFileDigest&) = delete;
    TFileDigest& operator=(const TFileDigest&) = delete;

    void Add(const QByteArray& data)
    {
        if (FCtx)
            EVP_DigestUpdate(FCtx, data.constData(), size_t(data.size()));
        else
            FQt.addData(data);
    }
    // Lower-case hexadecimal digits.
    QString Hex()
    {
        if (!FCtx)
            return QString::fromLatin1(FQt.result().toHex());
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(FCtx, md, &n);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(n)).toHex());
    }

private:
    EVP_MD_CTX* FCtx;
    QCryptographicHash FQt{QCryptographicHash::Md5};
};

// Saves the entry's state after every chunk without holding the download
// up: a settings write waits for the disk, so each chunk's state goes to a
// writer thread, which always writes the newest one it was given.
class TStateSaver {
public:
    TStateSaver() : FThread([this] { Run(); }) {}
    ~TStateSaver()
    {
        {
            std::lock_guard<std::mutex> g(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    void Post(QString key, TUpdateObject::TStateValues values)
    {
        {
            std::lock_guard<std::mutex> g(FMutex);
            FKey = std::move(key);
            FValues = std::move(values);
            FPending = true;
        }
        FWake.notify_all();
    }
    // Returns once the last state posted is written.
    void Flush()
    {
        std::unique_lock<std::mutex> l(FMutex);
        FIdle.wait(l, [this] { return !FPending && !FWriting; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> l(FMutex);
        for (;;) {
            FWake.wait(l, [this] { return FPending || FStop; });
            if (!FPending)
                return;
            const QString key = std::move(FKey);
            const TUpdateObject::TStateValues values = std::move(FValues);
            FPending = false;
            FWriting = true;
            l.unlock();
            TUpdateObject::WriteState(key, values);
            l.lock();
            FWriting = false;
            FIdle.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake, FIdle;
    QString FKey;
    TUpdateObject::TStateValues FValues;
    bool FPending = false, FWriting = false, FStop = false;
    std::thread FThread;
};

// Hands work to a thread of its own, in order, with a bounded queue.
template <class Item> class TWorkQueue {
public:
    explicit TWorkQueue(std::function<bool(Item&)> work, size_t limit)
        : FWork(std::move(work)), FLimit(limit), FThread([this] { Run(); })
    {
    }
    ~TWorkQueue() { Close(); }

    // False once the work has failed.
    bool Put(Item item)
    {
        std::unique_lock<std::mutex> l(FMutex);
        FRoom.wait(l, [this] { return FQueue.size() < FLimit || FFailed; });
        if (FFailed)
            return false;
        FQueue.push_back(std::move(item));
        FWake.notify_all();
        return true;
    }
    bool Failed()
    {
        std::lock_guard<std::mutex> g(FMutex);
        return FFailed;
    }
    void Fail()
    {
        std::lock_guard<std::mutex> g(FMutex);
        FFailed = true;
        FQueue.clear();
        FRoom.notify_all();
    }
    // Waits until everything queued is done (or the work failed).
    void Close()
    {
        {
            std::lock_guard<std::mutex> g(FMutex);
            FClosing = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> l(FMutex);
        for (;;) {
            FWake.wait(l, [this] { return !FQueue.empty() || FClosing || FFailed; });
            if (FFailed || FQueue.empty())
                return;
            Item item = std::move(FQueue.front());
            FQueue.pop_front();
            FRoom.notify_all();
            l.unlock();
            const bool ok = FWork(item);
            l.lock();
            if (!ok) {
                FFailed = true;
                FQueue.clear();
                FRoom.notify_all();
                return;
            }
        }
    }

    std::function<bool(Item&)> FWork;
    size_t FLimit;
    std::mutex FMutex;
    std::condition_variable FWake, FRoom;
    std::deque<Item> FQueue;
    bool FClosing = false, FFailed = false;
    std::thread FThread;
};

// Writes the checked chunks to the file and computes its digest, each in a
// thread of its own beside the receiving loop (the digest alone costs about
// as much as the whole transfer). A chunk's state is handed to the saver
// only once its bytes are in the file, so a saved count never claims more
// than the file holds.
class TChunkWriter {
public:
    struct Chunk {
        QByteArray Data;
        QString Key;
        TUpdateObject::TStateValues State;
        uint32_t Check = 0; // the check value the service sent with it
        int64_t Offset = 0;
    };
    struct Result {
        bool Ok = false;
        int64_t Length = 0; // bytes in the file
        QString MD5;
        QString Error;
        int64_t ShortChunk = 0, ShortWritten = 0; // the write that came up short
        QByteArray BadChunk; // the chunk whose check value did not match
        int64_t BadOffset = 0;
    };

    TChunkWriter(const QString& path, int64_t length, TStateSaver& saver)
        : FFile(path), FLength(length), FSaver(saver),
          FHasher([this](QByteArray& data) { return Hash(data); }, kQueuedChunks),
          FWriter([this](Chunk& c) { return Write(c); }, kQueuedChunks)
    {
        // The part already there counts into the digest.
        bool ok = FFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        for (int64_t left = length; ok && left > 0;) {
            QByteArray piece = FFile.read(std::min<int64_t>(left, 1 << 20));
            ok = !piece.isEmpty();
            left -= piece.size();
            FHasher.Put(std::move(piece));
        }
        if (!ok || !FFile.seek(length)) {
            FResult.Error = FFile.isOpen() ? QStringLiteral("the file is shorter than its saved count") : FFile.errorString();
            FWriter.Fail();
        }
    }
    ~TChunkWriter() { Finish(); }

    bool Failed() { return FWriter.Failed(); }
    // A buffer of size bytes for the next chunk: one that the writer and the
    // digest are both done with is used again, so that the receiving loop
    // does not allocate (and the other threads free) 32 KiB a chunk. Only
    // this buffer holds it, so writing into it copies nothing.
    QByteArray& NextBuffer(qsizetype size)
    {
        QByteArray& slot = FBuffers[FNextBuffer++ % FBuffers.size()];
        if (slot.size() != size || !slot.isDetached())
            slot = QByteArray(size, Qt::Uninitialized);
        return slot;
    }
    void Put(Chunk chunk)
    {
        const QByteArray data = chunk.Data; // shared, not copied
        if (FWriter.Put(std::move(chunk)))
            FHasher.Put(data);
    }
    // Waits for the queued chunks; the file's length and digest.
    Result Finish()
    {
        if (FFinished)
            return FResult;
        FFinished = true;
        FWriter.Close();
        FHasher.Close();
        FResult.Ok = !FWriter.Failed();
        FResult.Length = FLength;
        FResult.MD5 = FMD5.Hex();
        if (!FResult.Ok && FFile.isOpen())
            FFile.resize(FLength); // a half-written chunk does not stay
        FFile.close();
        return FResult;
    }

private:
    bool Hash(QByteArray& data)
    {
        FMD5.Add(data);
        return true;
    }
    bool Write(Chunk& c)
    {
        // Checked here rather than in the receiving loop, which is the
        // busier thread: nothing of a chunk that fails is written, nor any
        // chunk after it, and its state is never saved.
        if (TDataTransfer::GetCrc(reinterpret_cast<const uint8_t*>(c.Data.constData()), size_t(c.Data.size())) != c.Check) {
            FResult.BadChunk = c.Data;
            FResult.BadOffset = c.Offset;
            return false;
        }
        const qint64 written = FFile.write(c.Data);
        if (written != c.Data.size()) {
            FResult.Error = FFile.errorString();
            FResult.ShortChunk = c.Data.size();
            FResult.ShortWritten = std::max<qint64>(0, written);
            return false;
        }
        FLength += written;
        FSaver.Post(std::move(c.Key), std::move(c.State));
        return true;
    }

    QFile FFile;
    int64_t FLength;
    TStateSaver& FSaver;
    TFileDigest FMD5;
    Result FResult;
    bool FFinished = false;
    // More than both queues hold, so a buffer comes round again mostly free.
    std::array<QByteArray, 2 * kQueuedChunks + 4> FBuffers;
    size_t FNextBuffer = 0;
    TWorkQueue<QByteArray> FHasher;
    TWorkQueue<Chunk> FWriter;
};

TFileTransfer::TFileTransfer() : FUpdateObject(TUpdateObject::CreateTyped(0, umAddOn)) {}

TFileTransfer::~TFileTransfer() = default;

void TFileTransfer::SetUpdateObject(const TUpdateObject& entry)
{
    std::unique_ptr<TUpdateObject> fresh = TUpdateObject::CreateTyped(0, entry.GetMode());
    if (!fresh)
        fresh = TUpdateObject::CreateTyped(0, umAddOn);
    fresh->Assign(entry);
    const std::lock_guard<std::mutex> lock(FEntryIDLock);
    FEntryID = fresh->IDCode();
    FUpdateObject = std::move(fresh);
}

QString TFileTransfer::UpdateObjectIDCode() const
{
    const std::lock_guard<std::mutex> lock(FEntryIDLock);
    return FEntryID;
}

void TFileTransfer::Progress()
{
    if (FOnProgress)
        FOnProgress(FUpdateObject.get());
}

bool TFileTransfer::DoGetFile()
{
    TUpdateObject& e = *FUpdateObject;
    HeaderData().Length = e.Size();
    const QString path = e.FullName();
    Log(QStringLiteral("<> Storing file ") + path, TraceHighlights);
    FDownloading = true;
    // The chunks are read straight from the reply while the file is stored.
    struct DirectReads {
        bool& flag;
        explicit DirectReads(bool& f) : flag(f) { flag = true; }
        ~DirectReads() { flag = false; }
    } direct(FDirectReads);

    if (!TUpdateObject::IsBareFileName(e.FileName()) || e.Size() <= 0) {
        Log(QStringLiteral(">< Unable to create update file (no plain file name or size listed)"), TraceHighlights);
        FDownloading = false;
        return false;
    }
    {
        // Resume where the saved count says: bytes after it never survive.
        QFile file(path);
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadWrite)) {
            // A file cut shorter than its count (outside this program) resumes at its end.
            if (file.size() < e.Received())
                e.SetReceived(file.size());
            Log(QStringLiteral("<> Resuming ") + path + QStringLiteral(" at ") + QString::number(e.Received()),
                TraceDetails);
            file.resize(e.Received());
        } else {
            Log(QStringLiteral("<> Rewrite file "), TraceDetails);
            if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
                Log(QStringLiteral(">< Unable to create update file ") + file.errorString(), TraceHighlights);
                FDownloading = false;
                return false;
            }
            e.SetReceived(0);
        }
    }
    TStateSaver saver;
    const int64_t start = e.Received();
    TChunkWriter writer(path, start, saver);

    SetRetry(false);
    GetBlock(2); // two leading bytes, not interpreted
    int64_t expected = 0;
    while (!e.Done() && !GetAbort() && !GetRetry() && !writer.Failed()) {
        if (Logs(TraceEverything))
            Log(QStringLiteral("Offset ") + hex8(e.Received()) + QStringLiteral(" received: expected ") + hex8(expected),
                TraceEverything);
        const int64_t received = e.Received();
        const uint32_t offset = DoGetHexVal(8, uint32_t(received));
        if (GetRetry())
            break;
        // A chunk belongs where the file has reached, nowhere else.
        if (int64_t(offset) != received) {
            Log(QStringLiteral(">< Offset ") + hex8(offset) + QStringLiteral(" found - ") + hex8(received)
                    + QStringLiteral(" expected"),
                TraceDetails);
            SetRetry(true);
            break;
        }
        // No longer than what is missing, nor than the block buffer holds.
        const int64_t limit = std::min(e.Size() - received, kLargestChunk);
        const uint32_t length = DoGetHexVal(4, uint32_t(std::max<int64_t>(limit, 1)));
        if (GetRetry())
            break;
        if (length == 0)
            break; // the service has no more for now
        const uint32_t check = DoGetHexVal(8, 0);
        if (GetRetry())
            break;
        if (check == 0) {
            Log(QStringLiteral(">< CRC32 checksum data not received"), TraceNone);
            SetRetry(true);
            break;
        }
        // Read into the chunk the writer takes: one copy from the reply.
        QByteArray& chunk = writer.NextBuffer(qsizetype(length));
        const int got = GetBlockInto(reinterpret_cast<uint8_t*>(chunk.data()), int(length));
        if (got < int(length)) {
            Log(QStringLiteral(">< ") + formatMbKb(got) + QStringLiteral(" data bytes read - ") + formatMbKb(length)
                    + QStringLiteral(" expected"),
                TraceNone);
            SetRetry(true);
            break;
        }
        if (offset % kRxLogStep == 0)
            Log(QStringLiteral("-> RX ") + QString::number(offset), TraceDetails);
        e.SetReceived(received + length);
        expected = int64_t(offset) + length;
        e.SetTixStart(GetTickCount32());
        writer.Put({chunk, e.StateKey(), e.StateValues(), check, int64_t(offset)}); // shared with the buffer kept
        Progress();
    }
    const TChunkWriter::Result written = writer.Finish();
    saver.Flush();
    if (!written.Ok && !written.BadChunk.isNull()) {
        const QString data = QString::fromLatin1(written.BadChunk);
        const int length = int(written.BadChunk.size());
        Log(QStringLiteral(">< CRC32 checksum comparison failed - %1 bytes of data not intact at offs %2 ")
                    .arg(length)
                    .arg(written.BadOffset)
                + StringToHex(data.left(40), QString()) + QLatin1Char(' ')
                + StringToHex(data.mid(std::max(0, length - 41), 40), QString()),
            TraceNone);
        // The chunks read after it are not in the file either.
        e.SetReceived(written.BadOffset);
        SetRetry(true);
    } else if (!written.Ok) {
        if (written.ShortChunk > 0)
            Log(QStringLiteral(">< ") + formatMbKb(written.ShortChunk) + QStringLiteral(" read, ")
                    + formatMbKb(written.ShortWritten) + QStringLiteral(" written"),
                TraceNone);
        Log(QStringLiteral(">< Unable to write update file ") + written.Error, TraceNone);
        // Only what is in the file counts: the next attempt starts there.
        e.SetReceived(std::min(e.Received(), written.Length));
        SetRetry(true);
    } else if (e.Done() && written.MD5.compare(e.MD5(), Qt::CaseInsensitive) != 0) {
        Log(QStringLiteral(">< MD5 checksum comparison failed - downloaded file is corrupted"), TraceNone);
        e.SetReceived(0);
        e.SaveState(); // a later check starts again from the beginning too
        SetRetry(true);
    }
    Progress();
    const bool ok = !GetAbort() && !GetRetry() && e.Done();
    EndTrans();
    FDownloading = false;
    return ok;
}
