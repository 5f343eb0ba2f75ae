/*
 * Keeps a list of pending software downloads in the settings, merges the service's answer into it
 * and downloads what is listed. Execute prunes the list, runs Query, saves the list and then gives
 * each entry in turn to Download through SetUpdateObject. Download works on the transfer's own
 * copy, so Execute assigns the result back to the list entry before saving again. In the settings,
 * entries are numbered from 1 without gaps, and the stored count has to match them. An abort
 * request ends the loops for waiting, parsing and downloading.
 */
#include "webupdate/ConWebUpdate.h"

#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/rtl/DateTime.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Stored counts are trusted no further than a list of pending downloads
// could sensibly grow.
constexpr int kMaxPending = 100;

// A value of the query: blanks become "+" in SetURL; what would end or
// change the value is escaped.
QString queryValue(QString v)
{
    // The percent sign has to go first, or it would escape the escapes added after it: "A&B"
    // becomes "A%26B", but with this step last it would end as "A%2526B".
    v.replace(QLatin1Char('%'), QStringLiteral("%25"));
    v.replace(QLatin1Char('&'), QStringLiteral("%26"));
    v.replace(QLatin1Char('#'), QStringLiteral("%23"));
    v.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    return v;
}

// The clamp keeps a negative or huge stored number from driving the loops over the numbered keys:
// -3 gives 0 and 5000 gives 100.
int storedCount()
{
    return std::clamp(ReadRegInteger(0, wu::kWebUpdateKey, QStringLiteral("WebUpdDownCount"), 0), 0, kMaxPending);
}

// Matches a mode word followed by digits and nothing else, in either case: "Update12" is a state
// key, "news" and "update1a" are not.
bool isStateKeyName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(addon|update|query|advert|news|help|command)[0-9]+$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

} // namespace

TWebUpdate::TWebUpdate()
{
    PrunePending();
}

TWebUpdate::~TWebUpdate() = default;

TUpdateObject* TWebUpdate::getObj(int index) const
{
    return index >= 0 && index < int(FUpdFiles.size()) ? FUpdFiles[size_t(index)].get() : nullptr;
}

void TWebUpdate::DeleteEntry(int index)
{
    if (index >= 0 && index < int(FUpdFiles.size()))
        FUpdFiles.erase(FUpdFiles.begin() + index);
}

void TWebUpdate::ClearEntries()
{
    FUpdFiles.clear();
}

// States that yield no entry are skipped, so the list can be shorter than the stored count until
// SavePending renumbers it.
void TWebUpdate::LoadPending()
{
    ClearEntries();
    const int count = storedCount();
    for (int n = 1; n <= count; ++n)
        if (auto e = TUpdateObject::CreateTyped(n, umSoftware))
            FUpdFiles.push_back(std::move(e));
}

void TWebUpdate::PrunePending()
{
    LoadPending();
    const QString ver = GetVer();
    // Running from the back lets an entry be erased without moving those still to be looked at.
    for (size_t i = FUpdFiles.size(); i-- > 0;) {
        TUpdateObject& e = *FUpdFiles[i];
        if (e.IsNewVersion(ver))
            continue;
        // Only a bare file name leads to a deletion on disk; an entry with any other name just
        // leaves the list.
        if (TUpdateObject::IsBareFileName(e.FileName()))
            QFile::remove(e.FullName());
        FUpdFiles.erase(FUpdFiles.begin() + ptrdiff_t(i));
    }
    SavePending();
}

void TWebUpdate::SavePending()
{
    // The old count must be read before the new one is written below, since it tells which
    // numbered keys to delete.
    const int stored = storedCount();
    for (int n = 1; n <= stored; ++n)
        DeleteRegKeyTree(0, wu::kWebUpdateKey + QStringLiteral("\\update") + QString::number(n));
    // Entry states only: the news videos keep their keys beside them.
    QStringList subKeys;
    GetRegKeyNames(0, wu::kWebUpdateKey, subKeys);
    for (const QString& k : subKeys)
        if (isStateKeyName(k))
            DeleteRegKeyTree(0, wu::kWebUpdateKey + QLatin1Char('\\') + k);
    WriteRegString(0, wu::kWebUpdateKey, QStringLiteral("WebUpdDownCount"), QString::number(FUpdFiles.size()));
    for (size_t i = 0; i < FUpdFiles.size(); ++i) {
        // Positions are numbered afresh from 1, as LoadPending reads them: after the second of
        // three entries is dropped, the third is saved as number 2.
        FUpdFiles[i]->SetIdx(int(i) + 1);
        FUpdFiles[i]->SaveState();
    }
}

QString TWebUpdate::QueryAddress() const
{
    return GetSERVER_TEXT() + GetSUBFOLDER_TEXT() + QStringLiteral("SoftwareUpdateQuery.php?currentversion=")
           + queryValue(GetVer()) + QStringLiteral("&version=") + queryValue(ProductInfo().ProductTitle);
}

// The byte offset is the entry's received count at the time of the call, so the address must be
// built anew for each attempt to resume at the right place.
QString TWebUpdate::DownloadAddress(const TUpdateObject& e) const
{
    return GetSERVER_TEXT() + GetSUBFOLDER_TEXT() + QStringLiteral("SoftwareDownloadFile.php?filename=")
           + queryValue(e.FileName()) + QStringLiteral("&currentversion=") + queryValue(e.IDCode())
           + QStringLiteral("&version=") + queryValue(ProductInfo().ProductTitle) + QStringLiteral("&byteoffset=")
           + QString::number(e.Received()) + QStringLiteral("&buffersize=32768");
}

bool TWebUpdate::Query()
{
    SetURL(QueryAddress());
    UpdateObject()->Clear();
    PrunePending();
    Progress();
    FQueryAnswered = false;
    ClearFirstProblem();
    FQueryStatus = DoReadHead();
    // A status above 200 ends the query here; one of 0 or less goes on, but cannot set
    // FQueryAnswered at the end.
    if (FQueryStatus > 200) {
        EndTrans();
        return false;
    }
    Progress();
    // One time limit covers the whole answer, so a service that sends a few bytes now and then
    // cannot hold the loop open.
    TTimeTrack overall(FPolicy.QueryTimeoutMs);
    while (SocketState() != ssIdle && !GetAbort() && !GetRetry()) {
        if (overall.TimeUp()) {
            Log(QStringLiteral(">< The update query did not complete in time"), TraceNone);
            EndTrans();
            SetRetry(true);
            break;
        }
        if (InData().Room() == 0) {
            Log(QStringLiteral(">< The update query answer does not fit the input buffer"), TraceNone);
            EndTrans();
            // The retry flag also keeps the parse loop below from running, so a cut-off answer
            // never changes the pending list.
            SetRetry(true);
            break;
        }
        WaitForEvents(20);
        PullReceived();
        Progress();
    }
    // Picks up what arrived between the last pull and the socket going idle.
    PullReceived();

    bool result = false;
    bool refused = false;
    const QString ver = GetVer();
    while (InData().Last() > 0 && !GetAbort() && !GetRetry()) {
        Progress();
        Log(QStringLiteral("<> %1 bytes of the answer left").arg(InData().Last()), TraceDetails);
        const QString line = QString::fromLatin1(InData().NextLine());
        Log(QStringLiteral("-> ") + line, TraceNone);
        if (line.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
            break;
        if (line.isEmpty())
            continue;
        if (line.left(5) == QLatin1String("ERROR")) {
            Log(QStringLiteral(">< The update service refused the query: ") + line, TraceNone);
            refused = true;
            break;
        }
        QString why;
        std::unique_ptr<TUpdateObject> entry = TUpdateObject::CreateTyped(0, line, &why);
        if (!entry) {
            if (!why.isEmpty())
                Log(QStringLiteral(">< Line skipped: ") + why, TraceNone);
            continue;
        }
        auto pending = std::find_if(FUpdFiles.begin(), FUpdFiles.end(),
                                    [&](const auto& p) { return p->FileName() == entry->FileName(); });
        if (pending != FUpdFiles.end()) {
            const TUpdateObject& p = **pending;
            // An unchanged offer leaves the pending entry in place, because that one carries the
            // received count needed to resume. A newer ID code, another size or a missing file
            // puts the listed entry in its stead.
            if (!entry->IsNewVersion(p.IDCode()) && entry->Size() == p.Size() && QFileInfo::exists(p.FullName())) {
                result = true; // the pending one goes on downloading
                continue;
            }
            FUpdFiles.erase(pending);
        }
        const QString fields = TUpdateObject::GetModeText(entry->GetMode()) + QStringLiteral(", File=")
                               + entry->FileName() + QStringLiteral(", Version=") + entry->IDCode()
                               + QStringLiteral(", Size=") + QString::number(entry->Size());
        if (entry->IsNewVersion(ver)) {
            entry->SetIdx(int(FUpdFiles.size()) + 1);
            Log(QStringLiteral("-> Item: ") + fields, TraceHighlights);
            FUpdFiles.push_back(std::move(entry));
            result = true;
        } else {
            // An offer no newer than the running version is not listed, and a file left from it is
            // removed. The name comes from the service's line, so it must be a bare file name
            // before anything is deleted.
            if (TUpdateObject::IsBareFileName(entry->FileName()) && QFileInfo::exists(entry->FullName()))
                QFile::remove(entry->FullName());
            Log(QStringLiteral("-> Cancelling download of Item: ") + fields, TraceHighlights);
        }
    }
    // Kept apart from the result: an answer with status 200 and no entries returns false but still
    // counts as answered, while a refusal, an abort or a retry request does not.
    FQueryAnswered = FQueryStatus > 0 && FQueryStatus <= 200 && !refused && !GetAbort() && !GetRetry();
    Progress();
    return result;
}

bool TWebUpdate::Download()
{
    TUpdateObject& e = *UpdateObject();
    Log(QStringLiteral("<> Download ") + e.FileName() + QStringLiteral(" asset ") + e.IDCode(), TraceNone);
    FDownloadedFile.clear();
    int failedHeaders = 0;
    int fruitless = 0;
    int delay = FPolicy.FirstDelayMs;
    bool ok = false;
    try {
        for (;;) {
            // Compared with the count after the attempt, this shows whether the attempt brought
            // anything new.
            const int64_t before = e.Received();
            SetURL(DownloadAddress(e));
            const int status = DoReadHead();
            const bool answered = status <= 200;
            if (answered) {
                ok = DoGetFile();
                failedHeaders = 0;
            } else {
                ++failedHeaders;
                // The first four failed headers in a row ask for a retry; the fifth clears the
                // flag and the loop ends below. An answered attempt starts this count again.
                SetRetry(failedHeaders < MaxFailedHeaders);
            }
            ResetHttpClient();
            if (ok || !GetRetry() || GetAbort())
                break;
            // New bytes restore the full number of attempts and the short pause, so a slow but
            // advancing download is not given up.
            if (e.Received() > before) {
                fruitless = 0;
                delay = FPolicy.FirstDelayMs;
            } else if (answered && ++fruitless >= FPolicy.MaxFruitlessAttempts) {
                Log(QStringLiteral(">< Giving up on %1 after %2 attempts without progress").arg(e.FileName()).arg(fruitless),
                    TraceNone);
                break;
            }
            Pause(delay);
            if (GetAbort())
                break;
            // By default the pauses run 1000, 2000, 4000, 8000, 16000 and then 30000 ms, where the
            // cap replaces 32000.
            delay = std::min(delay * 2, FPolicy.MaxDelayMs);
        }
    } catch (const std::exception& ex) {
        Log(QStringLiteral(">< ") + QString::fromLocal8Bit(ex.what()), TraceNone);
        ok = false;
    }
    // Set only after the digest matched, so GetDLAvailable does not report a partial file.
    if (ok)
        FDownloadedFile = e.FullName();
    return ok;
}

bool TWebUpdate::Execute()
{
    FDoing = updQuery;
    PrunePending();
    FDownloadedFile.clear();
    bool result = Query();
    if (result) {
        // Stored before the first chunk: a check that ends in the middle of
        // a download (the program ends, the tool is killed) resumes there.
        SavePending();
        for (auto& entry : FUpdFiles) {
            FDoing = updDownload;
            SetUpdateObject(*entry);
            result = Download();
            // The download advanced the transfer's copy, not the list entry; without this,
            // SavePending would store the old received count.
            entry->Assign(*UpdateObject());
            // A stop request ends the check, not just this file.
            if (GetAbort())
                break;
        }
        SavePending();
    }
    // The result here is that of the last file tried, or the query's when it found nothing.
    if (result && UpdateObject()->Done()) {
        WriteRegString(0, wu::kWebUpdateKey, QStringLiteral("WebUpdLastCheck"), QString::number(int(plat::Date())));
        WriteRegString(0, wu::kWebUpdateKey, QStringLiteral("WebUpdReadyAndWaiting"), QStringLiteral("1"));
    }
    FDoing = updIdle;
    return result;
}
