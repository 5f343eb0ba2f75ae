/*
 * Asks the service which assets it offers, then works through that list from the front: each asset
 * is fetched if it has something to fetch, acknowledged, deployed and taken off the list. Execute
 * drives the run, with FeatureQuery filling FFiles and SetUpdateObject copying the front entry
 * into the transfer. AssetGrab, AssetAck and DeployCopy all work on that copy, so it must be set
 * before they are called. A failed asset stays at the front for another attempt until the retry
 * policy's count is used up.
 */
#include "webupdate/ConModUpdate.h"

#include "foundation/Features.h"
#include "foundation/regutils.h"

#include <QFileInfo>

namespace {

const QString kScript = QStringLiteral("ClientSubmit.php");

// std::clamp needs low <= high, so a caller that passes a computed bound must keep the two in
// order.
int storedInt(const char* name, int fallback, int low, int high)
{
    return std::clamp(ReadRegInteger(0, wu::kWebUpdateKey, QLatin1String(name), fallback), low, high);
}

} // namespace

TAssetRetryPolicy TAssetRetryPolicy::Load()
{
    TAssetRetryPolicy p;
    p.MaxAttempts = storedInt("AssetAttempts", p.MaxAttempts, 1, 100);
    p.FirstDelayMs = storedInt("AssetRetryDelayMs", p.FirstDelayMs, 0, 600000);
    // The first delay is the lower bound, so the growing pause cannot start above its cap: with
    // 60000 stored as first delay and no maximum stored, the fallback of 30000 is raised to 60000.
    // FirstDelayMs is at most 600000 here, which keeps the bounds in order.
    p.MaxDelayMs = storedInt("AssetRetryMaxDelayMs", p.MaxDelayMs, p.FirstDelayMs, 3600000);
    return p;
}

TModUpdate::TModUpdate() : FPolicy(TAssetRetryPolicy::Load())
{
    if (HasFeature(swLogComms))
        SetDebugLevel(TraceDetails);
}

TModUpdate::~TModUpdate() = default;

// Null for an index outside the list; otherwise the list keeps ownership and the pointer dies with
// its entry.
TUpdateObject* TModUpdate::GetUpd(int index) const
{
    return index >= 0 && index < int(FFiles.size()) ? FFiles[size_t(index)].get() : nullptr;
}

void TModUpdate::DeleteUpd(int index)
{
    if (index >= 0 && index < int(FFiles.size()))
        FFiles.erase(FFiles.begin() + index);
}

void TModUpdate::ClearFiles()
{
    FFiles.clear();
}

// Rebuilds FFiles from the answer, one entry a line; true once a line was accepted or found to
// repeat an entry already held.
bool TModUpdate::FeatureQuery()
{
    Init(QStringLiteral("FeatureQuery"));
    ClearFiles();
    if (Submit(kScript, ExchangeTimeout) != 200)
        return false;
    while (SocketState() != ssIdle && !GetAbort() && !GetRetry()) {
        // A full buffer takes no more bytes, so waiting on could not complete the answer; what is
        // held is still parsed.
        if (InData().Room() == 0) {
            Log(QStringLiteral(">< The feature list does not fit the input buffer"), TraceNone);
            break;
        }
        WaitForEvents(20);
        PullReceived();
    }
    // Bytes may have arrived between the last pull and the socket going idle.
    PullReceived();
    EndTrans();

    bool result = false;
    QString line = QString::fromLatin1(InData().Line()).trimmed();
    while ((InData().Last() > 0 || !line.isEmpty()) && !GetAbort() && !GetRetry()) {
        Log(QStringLiteral("<> %1 bytes held, line ").arg(InData().Last()) + line, TraceDetails);
        // The line after an acknowledgement is handled in this same pass, so it may itself be the
        // end mark.
        if (line.compare(QLatin1String("ack"), Qt::CaseInsensitive) == 0)
            line = QString::fromLatin1(InData().NextLine()).trimmed();
        if (line.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
            break;
        if (!line.isEmpty()) {
            if (line.startsWith(QLatin1String("ERROR")))
                break;
            QString why;
            std::unique_ptr<TUpdateObject> entry = TUpdateObject::CreateTyped(0, line, &why);
            if (!entry && !why.isEmpty())
                Log(QStringLiteral(">< Line skipped: ") + why, TraceNone);
            if (entry && (entry->GetMode() == umSoftware || entry->GetMode() == umQuery)) {
                Log(QStringLiteral(">< Software is not a module update: ") + entry->FileName(), TraceNone);
                entry.reset();
            }
            if (entry && !entry->MD5().isEmpty() && entry->GetMode() != umCommand) {
                auto same = std::find_if(FFiles.begin(), FFiles.end(),
                                         [&](const auto& p) { return p->FileName() == entry->FileName(); });
                if (same != FFiles.end()) {
                    const TUpdateObject& p = **same;
                    // The earlier entry stays if the new line is no newer, has the same size and
                    // the file is on disk; otherwise the new entry takes its place.
                    if (!entry->IsNewVersion(p.IDCode()) && entry->Size() == p.Size() && QFileInfo::exists(p.FullName())) {
                        entry.reset();
                        result = true;
                    } else {
                        FFiles.erase(same);
                    }
                }
            }
            if (entry) {
                entry->SetIdx(int(FFiles.size()));
                result = true;
                Log(QStringLiteral("-> Item: ") + TUpdateObject::GetModeText(entry->GetMode()) + QStringLiteral(", File=")
                        + entry->FileName() + QStringLiteral(", ID=") + entry->IDCode() + QStringLiteral(", Size=")
                        + QString::number(entry->Size()),
                    TraceHighlights);
                FFiles.push_back(std::move(entry));
            }
        }
        if (InData().Last() == 0)
            break;
        line = QString::fromLatin1(InData().NextLine()).trimmed();
    }
    return result;
}

bool TModUpdate::AssetGrab()
{
    TUpdateObject& e = *UpdateObject();
    Log(QStringLiteral("<> Download ") + e.FileName() + QStringLiteral(" asset ") + e.IDCode(), TraceNone);
    Init(QStringLiteral("AssetGrab"));
    Add(QStringLiteral("id_asset"), e.IDCode());
    // With 65536 bytes already received, the service is asked to go on at offset 65536.
    Add(QStringLiteral("offset"), QString::number(e.Received()));
    if (Submit(kScript, ExchangeTimeout) != 200) {
        EndTrans();
        return false;
    }
    const QString line = QString::fromLatin1(InData().Line()).trimmed();
    if (line.startsWith(QLatin1String("ERROR")) || line == QLatin1String("end")) {
        Log(QStringLiteral(">< ") + line, TraceNone);
        EndTrans();
        return false;
    }
    // The name line precedes the chunks; another name means the bytes belong to another asset, so
    // DoGetFile must not write them to this entry's file.
    if (line != e.FileName()) {
        Log(QStringLiteral(">< The service sent ") + line + QStringLiteral(" for ") + e.FileName(), TraceNone);
        EndTrans();
        return false;
    }
    bool ok = false;
    // An exception counts as a failed attempt: the transaction is still ended below, and Execute
    // can try again.
    try {
        ok = DoGetFile();
    } catch (const std::exception& ex) {
        Log(QStringLiteral(">< ") + QString::fromLocal8Bit(ex.what()), TraceNone);
        ok = false;
    }
    EndTrans();
    // No acknowledgement goes out unless the file is whole and its digest matches; a failed
    // acknowledgement fails the grab too.
    return ok && AssetAck();
}

bool TModUpdate::AssetAck()
{
    Init(QStringLiteral("AssetAck"));
    Add(QStringLiteral("id_asset"), UpdateObject()->IDCode());
    const bool ok = Submit(kScript, ExchangeTimeout) == 200;
    EndTrans();
    if (ok) {
        DoReadHead();
        EndTrans();
    }
    return ok;
}

bool TModUpdate::DeployCopy()
{
    TUpdateObject& copy = *UpdateObject();
    // The GUI call waits for its function, so this local is set before it is read and the captured
    // references stay valid.
    bool deployed = false;
    // A command changes settings the windows read: it runs where they live.
    if (copy.GetMode() == umCommand && FGuiCall)
        FGuiCall([&] { deployed = copy.Deploy(FFiles); });
    else
        deployed = copy.Deploy(FFiles);
    if (!deployed)
        Log(QStringLiteral(">< ") + copy.FileName() + QStringLiteral(" was not deployed"), TraceHighlights);
    return deployed;
}

bool TModUpdate::Execute()
{
    SetOnProgress({});
    FReloadTemplates = false;
    bool result = FeatureQuery();
    bool settingsUpdated = false;
    int attempts = 0;
    int delay = FPolicy.FirstDelayMs;
    while (!GetAbort() && !FFiles.empty()) {
        // A transfer still marked as running would collide with the next one; if a reset does not
        // end it, the run is aborted.
        if (InProgress()) {
            ResetHttpClient();
            if (InProgress()) {
                SetAbort(true);
                break;
            }
        }
        SetUpdateObject(*FFiles.front());
        // Nothing to fetch for a command, nor for a video listed without
        // size: its deployment takes the old one away.
        const TUpdateObject& next = *FFiles.front();
        const bool nothingToFetch = next.GetMode() == umCommand
                                    || ((next.GetMode() == umNews || next.GetMode() == umAdvert) && next.Size() < 1);
        result = nothingToFetch ? AssetAck() : AssetGrab();
        if (result) {
            // Once acknowledged, the asset leaves the list whatever the deployment returns; a
            // failure there is logged, not repeated.
            DeployCopy();
            if (UpdateObject()->ReloadReqd())
                FReloadTemplates = true;
            settingsUpdated = settingsUpdated || UpdateObject()->SettingsUpdated();
            FFiles.erase(FFiles.begin());
            attempts = 0;
            delay = FPolicy.FirstDelayMs;
            continue;
        }
        if (GetAbort())
            break;
        // With MaxAttempts at 5, the fifth failure in a row drops the asset, after four pauses of
        // 1000, 2000, 4000 and 8000 ms by default.
        if (++attempts >= FPolicy.MaxAttempts) {
            Log(QStringLiteral(">< Giving up on asset %1 after %2 attempts").arg(FFiles.front()->FileName()).arg(attempts),
                TraceNone);
            FFiles.erase(FFiles.begin());
            attempts = 0;
            delay = FPolicy.FirstDelayMs;
            continue;
        }
        Pause(delay);
        delay = std::min(delay * 2, FPolicy.MaxDelayMs);
    }
    // checkInProgress needs a non-empty list, so emptying it also ends the in-progress state after
    // an abort.
    ClearFiles();
    // The main window reads the last entry: an earlier command's change counts too.
    if (settingsUpdated)
        UpdateObject()->SetSettingsUpdated(true);
    return result;
}
