/*
 * Decides when to look for a software update, and installs one that has been downloaded.
 * CheckForUpdate is the centre: it first deals with an update the registry marks as ready, and
 * otherwise starts a check if one is due. A check runs either in a separate tool process, which
 * reports through UpdateCallback, or on a thread inside the program, depending on embeddedUpdate.
 * InstallUpdateCheck connects all this to the main window's hooks and has to run before the
 * in-program way can be used. The last part moves an older product's files and settings to the
 * current one.
 */
#include "shell/UpdateCheck.h"

#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/RegistryPlus.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "platform/ipc/LocalInstance.h"
#include "platform/rtl/Rtl.h"
#include "shell/Download.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "shell/Splash.h"
#include "webupdate/ConWebUpdate.h"
#include "webupdate/ModUpdThread.h"
#include "webupdate/UpdateObj.h"
#include "webupdate/WebUpdThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kWebUpdateKey = QStringLiteral("WebUpdate");
const QString kToolClass = QStringLiteral("TFrmUpdate");    // the tool's endpoint (compared without case)
const QString kOlderToolClass = QStringLiteral("TUpdateForm"); // a tool of an older release
constexpr int kCloseWaitMs = 5000;

QString webUpdateValue(const QString& name, const QString& def = QString())
{
    return ReadRegString(0, kWebUpdateKey, name, def);
}

// The mark is stored as text, and the readers here compare it with exactly "1".
void setReadyAndWaiting(bool ready)
{
    WriteRegString(0, kWebUpdateKey, QStringLiteral("WebUpdReadyAndWaiting"),
                   ready ? QStringLiteral("1") : QStringLiteral("0"));
}

QString toolFolder()
{
    // The hook's folder is used only if it is set and returns something; otherwise the tool is
    // looked for beside the program.
    const TUpdateCheckHooks& h = UpdateCheckHooks();
    QString folder = h.ToolFolder ? h.ToolFolder() : QString();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void splashToBack()
{
    if (frmSplash && frmSplash->isVisible())
        frmSplash->ToBack();
}

void splashToFront()
{
    if (frmSplash && frmSplash->isVisible())
        frmSplash->ToFront();
}

std::unique_ptr<TUpdateObject> queryWaitingUpdate()
{
    if (UpdateCheckHooks().QueryWaitingUpdate)
        return UpdateCheckHooks().QueryWaitingUpdate();
    TWebUpdate query;
    TUpdateObject* first = query.Query() ? query.getObj(0) : nullptr;
    if (!first)
        return nullptr;
    // The query object ends with this function, so the caller gets a copy that it owns. Null means
    // that nothing is waiting or that no object of that type could be made.
    std::unique_ptr<TUpdateObject> copy = TUpdateObject::CreateTyped(first->Idx(), first->GetMode());
    if (copy)
        copy->Assign(*first);
    return copy;
}

void terminateProgram()
{
    // Without a hook the exit is queued, so the running handler returns to the event loop before
    // the program ends.
    if (UpdateCheckHooks().Terminate)
        UpdateCheckHooks().Terminate();
    else
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// Restores a flag on every way out of the check.
class TFlagKeeper {
public:
    // The old value is taken in the initialiser list, before the body overwrites the flag. The
    // flag must outlive this object, which holds a reference to it.
    TFlagKeeper(bool& flag, bool value) : FFlag(flag), FOld(flag) { FFlag = value; }
    ~TFlagKeeper() { FFlag = FOld; }
    TFlagKeeper(const TFlagKeeper&) = delete;
    TFlagKeeper& operator=(const TFlagKeeper&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

int64_t runTool(const QStringList& params)
{
    // Callers read a result of 0 as "the tool did not start"; any other value counts as started.
    return RunProgramAndWait(toolFolder(), GetUpdateToolFileName(), params, UpdateCheckHooks().ToolWaitMs, kToolClass);
}

void bringToFront(TformMain& main)
{
    main.raise();
    main.activateWindow();
}

QPointer<TModUpdateThread>& modUpdate()
{
    // The pointer turns null by itself when the thread object is deleted, so users test it each
    // time instead of keeping a raw copy.
    static QPointer<TModUpdateThread> thread;
    return thread;
}

QPointer<TWebUpdateThread>& webUpdate()
{
    static QPointer<TWebUpdateThread> thread;
    return thread;
}

// The start-up's download window; one of our own where nothing registered it.
TfrmDownload* downloadWindow()
{
    if (auto* w = dynamic_cast<TfrmDownload*>(StartupWindow(QStringLiteral("TfrmDownload"))))
        return w;
    // Made on first need and then reused. If the window has been destroyed in the meantime, the
    // pointer is null and a new one is made.
    static QPointer<TfrmDownload> own;
    if (!own)
        own = new TfrmDownload;
    return own;
}

void pumpFor(int ms)
{
    // Waits without freezing the windows. Any handler may run during the wait and close a window
    // or end a thread, so callers must test their pointers again afterwards.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// TformMain.UpdateDownloadProgress.
void updateDownloadProgress(const QPointer<TfrmDownload>& window, TUpdateObject* upd)
{
    if (!window || !window->isVisible())
        return;
    // For 3,000,000 bytes the maximum is 2930 and the position ends at 2929. The added 1 keeps the
    // maximum above zero for sizes below 1 KiB. An unknown size only moves the marquee.
    if (upd && upd->Size() > 0) {
        // The gauge counts KiB: sizes beyond 2 GiB still fit.
        window->SetMaxValue(int(std::min<int64_t>(upd->Size() / 1024 + 1, INT32_MAX)));
        window->SetPosition(int(std::min<int64_t>(upd->Received() / 1024, INT32_MAX)));
    } else {
        window->MarqueeTick();
    }
}

// A check no service answered, in words: the first failure is the cause.
QString CheckFailedText(const QString& problem)
{
    QString why = TDataTransfer::PlainProblem(problem);
    // The reason follows a colon, so its capital is lowered, but only when a small letter comes
    // next: "Host not found" becomes "host not found", while "SSL error" stays as it is.
    if (why.isEmpty())
        why = QStringLiteral("no answer came from the update service");
    else if (why.size() > 1 && why.at(0).isUpper() && why.at(1).isLower())
        why[0] = why.at(0).toLower();
    return QStringLiteral("The update check failed: ") + why;
}

// StartUpdateCheck with the embedded switch: the check runs on the update
// thread; "Check for update" follows it in the download window.
bool startEmbeddedCheck(TformMain& main, TUpdateCheckMode mode)
{
    // Only a check the user asked for gets a window. The other modes start the thread and do not
    // wait for it.
    const bool now = mode == updCheckNOW;
    QPointer<TfrmDownload> window = now ? downloadWindow() : nullptr;
    if (window) {
        window->HideEnabled(true);
        window->Display(QStringLiteral("Software update check.."), QStringLiteral("Web Update"));
    }
    QPointer<TWebUpdateThread>& thread = webUpdate();
    // A thread still at work is left alone, and a new request just watches it. A finished one is
    // replaced if it has no update object or that object is idle.
    if (!thread || (thread->Finished() && (!thread->UpdObj() || thread->UpdObj()->Doing() == updIdle))) {
        if (thread)
            TUpdateThread::StopAndFree(thread.data(), 0);
        TProgressProc progress;
        if (now)
            progress = [window](TUpdateObject* upd) { updateDownloadProgress(window, upd); };
        thread = new TWebUpdateThread(true, progress);
        thread->start();
    }
    if (window) {
        // Remembers the last state shown, so that the prompt changes only when the state does. The
        // loop also ends when the window is hidden or destroyed; the thread then carries on
        // unwatched.
        TWebUpdateDoing last = updNone;
        while (thread && !thread->Finished() && window && window->isVisible()) {
            const TWebUpdateDoing doing = thread->UpdObj() ? thread->UpdObj()->Doing() : updNone;
            if (doing != last) {
                last = doing;
                if (doing == updIdle || doing == updQuery) {
                    window->Timer(10, 0, 1);
                    window->SetPrompt(QStringLiteral("Query in progress.."));
                } else if (doing == updDownload) {
                    // Events are handled for half a second here and the thread may go during that
                    // time, which is why it is tested again before its version is read.
                    pumpFor(500);
                    // A copy: the worker may be replacing its entry.
                    const QString id = thread ? thread->UpdItemIDCode() : QString();
                    window->SetPrompt(QStringLiteral("Downloading v") + TVersionNumber(id).GetVersionMessage());
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const TWebUpdate* upd = thread ? thread->UpdObj() : nullptr;
        // A missing update object reads as updNone, so the updIdle branches below can use the
        // pointer without testing it.
        const TWebUpdateDoing doing = upd ? upd->Doing() : updNone;
        QString prompt = QStringLiteral("No update available");
        QString failure; // read now: the finished thread may go while the window shows
        if (thread && !thread->Finished() && doing == updDownload)
            prompt = QStringLiteral("Downloading in background");
        else if (doing == updIdle && upd->DLAvailable())
            prompt = QStringLiteral("Update download completed");
        else if (doing == updIdle && !upd->QueryAnswered()) {
            prompt = QStringLiteral("Update check failed");
            if (thread && thread->Finished())
                failure = CheckFailedText(upd->FirstProblem());
        }
        if (window && window->isVisible()) {
            window->SetPrompt(prompt);
            // Takes the callback away before the closing message, so that a thread still running
            // no longer moves the gauge beneath it.
            if (thread)
                thread->SetOnProgress({});
            window->HideEnabled(false);
            window->Timer(50, 0, 1);
            QElapsedTimer t;
            t.start();
            // The closing message stays for three seconds. The window is tested on each round
            // because pumpFor may let it be destroyed.
            while (window && t.elapsed() < 3000) {
                window->MarqueeTick();
                pumpFor(50);
            }
            if (window)
                window->hide();
        }
        // The window's line goes by itself: the user asked and hears why.
        if (!failure.isEmpty())
            ShowInfo(failure, QStringLiteral("Web Update Error"), QStringLiteral("Web Update"));
    }
    // A download that is complete and marked as ready by now is offered for installation at once,
    // without waiting for the next check.
    TUpdateObject* item = thread && thread->Finished() ? thread->UpdItem() : nullptr;
    if (item && item->GetDone() && webUpdateValue(QStringLiteral("WebUpdReadyAndWaiting")) == QLatin1String("1")) {
        // CheckForUpdate opens dialogs, and the thread may be replaced while they are up, so it
        // works on a copy rather than on the thread's own entry.
        std::unique_ptr<TUpdateObject> copy = TUpdateObject::CreateTyped(item->Idx(), item->GetMode());
        if (copy) {
            copy->Assign(*item);
            CheckForUpdate(main, updCheckInstall, copy.get());
        }
    }
    return true;
}

bool embeddedUpdate()
{
    // Both are needed: the feature switch, and the mark set by InstallUpdateCheck. Until that has
    // run, checks go to the separate tool.
    return HasFeature(swWebUpdate) && UpdateCheckHooks().EmbeddedRegistered;
}

} // namespace

TUpdateCheckHooks& UpdateCheckHooks()
{
    // One shared set for the whole program. Functions that find a hook unset use their built-in
    // behaviour instead.
    static TUpdateCheckHooks hooks;
    return hooks;
}

QString UpdateToolRegKey()
{
    QString company = ProductInfo().CompanyShortName;
    // The pair "\r\n" is replaced first, so that a two-line name gets one underscore: "Ab\r\nCd"
    // becomes "Ab_Cd". Replacing the single characters first would give two.
    company.replace(QStringLiteral("\r\n"), QStringLiteral("_")).replace(QLatin1Char('\n'), QLatin1Char('_'));
    company.replace(QLatin1Char('\r'), QLatin1Char('_'));
    return QStringLiteral("Software\\") + company + QLatin1Char('\\') + ProductInfo().ProductTitle +
           QStringLiteral(" Software");
}

QStringList BuildUpdateToolParams(const QString& caption, bool perform)
{
    QString company = ProductInfo().CompanyShortName;
    company.replace(QStringLiteral("\r\n"), QStringLiteral("_"));
    QStringList params{
        QStringLiteral("/version=") + TVersionNumber().GetVersionMessage(),
        QStringLiteral("/from=") + QCoreApplication::applicationFilePath(),
        QStringLiteral("/title=") + caption,
        QStringLiteral("/regkey=") + UpdateToolRegKey(),
        QStringLiteral("/product=") + ProductInfo().ProductTitle,
        QStringLiteral("/oem=") + company,
    };
    // Added when the user has agreed to install; without it the tool is started for a check.
    if (perform)
        params << QStringLiteral("/perform=1");
    return params;
}

QString GetUpdateToolFileName(TOEMVersion brand)
{
    // A brand without a case of its own gets the default tool name.
    switch (brand) {
    case oemTormaque: return QStringLiteral("dravonel-update");
    case oemVandrel: return QStringLiteral("vandrel-labeling-update");
    case oemQuessor: return QStringLiteral("merrowin-pro-update");
    default: return QStringLiteral("orlenby-update");
    }
}

QString GetUpdateToolFileName()
{
    return GetUpdateToolFileName(CurrentOEMVersion());
}

bool StartUpdateCheck(TformMain& main, TUpdateCheckMode mode)
{
    if (embeddedUpdate())
        return startEmbeddedCheck(main, mode);
    // Nonzero means that a tool was started from here. If it no longer answers it is taken as
    // gone, and the mark is cleared so that a new one can start.
    if (main.hWndUpdate != 0) {
        // The tool we started is still at work: no second check beside it.
        if (plat::SendRequest(kToolClass, plat::InstanceRequest::IsBusy) == plat::HandOverResult::Delivered) {
            ShowInfoButton(QStringLiteral("Please wait for the current update process to complete"),
                           QStringLiteral("Web Update utility already in use"), QStringLiteral("Web Update"),
                           QStringLiteral("&OK"));
            return true;
        }
        main.hWndUpdate = 0;
    }
    QStringList params = BuildUpdateToolParams(main.windowTitle());
    // The check at the start is the program's, not the user's: the tool
    // says nothing when it fails.
    if (mode == updCheckStartup)
        params << QStringLiteral("/startup=1");
    const int64_t pid = runTool(params);
    // Keeps the process number where it fits: 4321 stays 4321, while -1 or 3,000,000,000 becomes
    // 1. Zero stays reserved for "not started", so other code can simply test for a nonzero or
    // positive value.
    main.hWndUpdate = pid == 0 ? 0 : (pid > 0 && pid <= INT32_MAX ? int(pid) : 1);
    if (main.hWndUpdate == 0)
        ShowInfoButton(QStringLiteral("Unable to start Update process"), QString(), QString(), QStringLiteral("&OK"));
    bringToFront(main);
    return main.hWndUpdate != 0;
}

void CheckForUpdate(TformMain& main, TUpdateCheckMode mode, TUpdateObject* updObj)
{
    if (!HasFeature(swWebUpdateMenu))
        return;
    // The function has many early returns; the keeper puts the flag back on each of them. A nested
    // call restores the value it found.
    TFlagKeeper inWebUpdate(main.fInWebUpdate, true);
    main.m_bStartup = mode == updCheckStartup;
    // A request by the user or a nonzero download count makes the check due whatever the date; the
    // date is looked at further down.
    bool due = mode == updCheckNOW || ReadRegInteger(0, kWebUpdateKey, QStringLiteral("WebUpdDownCount"), 0) != 0;

    if (webUpdateValue(QStringLiteral("WebUpdReadyAndWaiting")) == QLatin1String("1")) {
        std::unique_ptr<TUpdateObject> waiting;
        // A caller's unfinished update ends the call and leaves the mark alone. If the program's
        // own query finds nothing finished, the mark is out of date and is cleared, so the next
        // call can go on to an ordinary check.
        if (updObj) {
            if (!updObj->GetDone())
                return;
        } else {
            waiting = queryWaitingUpdate();
            if (!waiting || !waiting->GetDone()) {
                setReadyAndWaiting(false);
                return;
            }
        }
        // The splash window would otherwise cover the question; it comes forward again if the user
        // declines.
        splashToBack();
        const QString ready = QStringLiteral("A software update has been downloaded and is ready to install.");
        const QString header = QStringLiteral("IMPORTANT: Software Update ready");
        // At shutdown nothing is asked: the user is only told that the update follows.
        if (mode != updCheckShutdown &&
            !ConfirmCustom(ready, header, QStringLiteral("Web Update"), QStringLiteral("&Update Now"), 69,
                           QStringLiteral("&Ignore and update later"), 55)) {
            splashToFront();
            return;
        }
        ShowInfoButton(ready, header, QStringLiteral("Web Update"),
                       QStringLiteral("&Perform the software update after closing"));
        const bool embedded = embeddedUpdate();
        // A tool of an older release would hold the download folder.
        if (!embedded && plat::InstanceRunning(kOlderToolClass) && !CloseWindowAndWait(kOlderToolClass, kCloseWaitMs))
            ShowInfo(QStringLiteral("Warning: Unable to close Update tool"));
        // If the user keeps the program open, the installation is dropped. The mark stays set, so
        // the update is offered again later. A program already closing is not asked twice.
        if (!main.bClosing && !main.FormCloseQuery())
            return;
        if (embedded) {
            QCoreApplication::processEvents();
            // Only the installer the update names, downloaded and checked,
            // ever runs; nothing is picked from the download folder.
            TUpdateObject* install = updObj ? updObj : waiting.get();
            if (install)
                install->Deploy({});
            else
                LogError(0, QStringLiteral("Web update: no downloaded update names an installer"));
            splashToFront();
            return;
        }
        // The mark is cleared only once the tool has started, so a failed start does not lose the
        // waiting update. The program then ends to let the tool replace it.
        if (runTool(BuildUpdateToolParams(main.windowTitle(), true)) != 0) {
            setReadyAndWaiting(false);
            terminateProgram();
        }
    }

    if (mode != updCheckShutdown) {
        // Dates are whole day numbers, so this allows one check a day: after a check on day 45000,
        // day 45000 is not due and day 45001 is. With no date stored the check is due.
        if (!due)
            due = int(plat::Date()) >= ReadRegInteger(0, kWebUpdateKey, QStringLiteral("WebUpdLastCheck"), 0) + 1;
        if (due)
            StartUpdateCheck(main, mode);
    } else if (main.hWndUpdate != 0) {
        // On shutdown a tool still at work is asked to close, with a wait of up to five seconds.
        // The mark is cleared even if it does not close in that time.
        CloseWindowAndWait(kToolClass, kCloseWaitMs);
        main.hWndUpdate = 0;
    }
}

TUpdateResultMessage UpdateResultMessage(int16_t code, bool afterStartupCheck)
{
    const QString error = QStringLiteral("Web Update Error");
    // The codes arrive as signed 16-bit numbers, so 0xF001 comes in as -4095. The cast makes it
    // match its case; an unlisted code is shown in its signed form, 0xF006 as -4090.
    switch (uint16_t(code)) {
    case 0:
        // A check the user did not ask for stays silent when there is nothing new.
        if (afterStartupCheck)
            return {};
        return {QStringLiteral("Web Update"), QStringLiteral("No updates available at this time")};
    // No text, because UpdateCallback answers this code by offering the installation.
    case 1: return {};
    case 2: return {QStringLiteral("Web Update"), QStringLiteral("Update tool configuration complete")};
    case 0xF001: return {error, QStringLiteral("Download folder not specified")};
    case 0xF002: return {error, QStringLiteral("Download folder missing")};
    case 0xF003: return {error, QStringLiteral("Software version not specified on calling")};
    case 0xF004: return {error, QStringLiteral("Cannot perform update - no update available")};
    case 0xF005: return {error, QStringLiteral("Cannot perform update - error in server response")};
    case 0xF007: return {error, QStringLiteral("Cannot perform update - download not yet completed")};
    default:
        return {error, QStringLiteral("Unknown response code ") + QString::number(code) + QStringLiteral(" from Update tool")};
    }
}

void UpdateCallback(TformMain& main, int16_t code)
{
    if (code == 1) {
        // The mark must be set first: CheckForUpdate reads it to choose between installing and
        // starting another check.
        setReadyAndWaiting(true);
        CheckForUpdate(main, updCheckStartup, nullptr);
    } else {
        // The main window still holds whether the latest CheckForUpdate was the one at start-up,
        // which decides if "no updates" is reported.
        const TUpdateResultMessage m = UpdateResultMessage(code, main.m_bStartup);
        if (!m.Prompt.isEmpty())
            ShowInfo(m.Prompt, m.Header, QStringLiteral("Web Update"));
    }
    bringToFront(main);
}

void StopModuleUpdate()
{
    if (TModUpdateThread* t = modUpdate().data()) {
        // Cleared before the stop, so that a completion arriving meanwhile no longer matches the
        // current thread and is ignored.
        modUpdate().clear();
        TUpdateThread::StopAndFree(t, 5000);
    }
}

void StopWebUpdate()
{
    if (TWebUpdateThread* t = webUpdate().data()) {
        webUpdate().clear();
        TUpdateThread::StopAndFree(t, 5000);
    }
}

void StartModuleUpdate(TformMain& main)
{
    // Only one module update runs at a time; an earlier one is stopped before its successor is
    // made.
    StopModuleUpdate();
    auto* t = new TModUpdateThread(true, {});
    QPointer<TformMain> window(&main);
    t->SetOnComplete([window, t] {
        // Completion may come after the main window has gone or after another thread has taken
        // over; both cases are ignored.
        if (!window || modUpdate().data() != t)
            return;
        TUpdateObject* item = t->UpdItem();
        // New settings may change the edition's defaults, so these are applied again before the
        // caption is rebuilt.
        if (item && item->SettingsUpdated()) {
            ApplyEditionDefaults();
            window->SetCaption(false);
        }
        if (t->ReloadTemplates() && MainHooks().ReloadTemplateCatalogue) {
            // The catalogue reloads without its progress display.
            MainHooks().ReloadTemplateCatalogue(false);
        }
    });
    // Must come before the start. The completion handler compares its thread with this pointer,
    // and a quick finish would otherwise be ignored.
    modUpdate() = t;
    t->start();
}

void InstallUpdateCheck(TformMain& main)
{
    TMainHooks& h = MainHooks();
    // The hooks can outlive the window. Each handler that needs it holds this guarded pointer and
    // does nothing once the window is destroyed.
    QPointer<TformMain> window(&main);
    h.UpdateCallback = [window](int code) {
        if (window)
            UpdateCallback(*window, int16_t(code));
    };
    h.StartModuleUpdate = [window] {
        if (window)
            StartModuleUpdate(*window);
    };
    // The software update thread first, then the module update thread.
    h.StopUpdateThreads = [] {
        // The pointer is cleared before the thread is stopped, as in StopWebUpdate, but the stop
        // goes through the shutdown routine, which is given the thread's name.
        if (TWebUpdateThread* t = webUpdate().data()) {
            webUpdate().clear();
            TUpdateThread::StopAtShutdown(t, QStringLiteral("TWebUpdateThread"));
        }
        if (TModUpdateThread* t = modUpdate().data()) {
            modUpdate().clear();
            TUpdateThread::StopAtShutdown(t, QStringLiteral("TModUpdateThread"));
        }
    };
    h.CheckForUpdate = [window](int mode) {
        if (window)
            CheckForUpdate(*window, TUpdateCheckMode(mode), nullptr);
    };
    h.CloseUpdateTool = [window] {
        if (window && window->hWndUpdate > 0) {
            CloseWindowAndWait(kToolClass, kCloseWaitMs);
            window->hWndUpdate = 0;
        }
    };
    // The in-program check of the embedded switch is built: with the
    // switch on, checks run here rather than in the tool.
    UpdateCheckHooks().EmbeddedRegistered = true;
    // The menu command passes updCheckNOW, so it checks even if today's check has already been
    // made.
    main.SetCommandHandler(QStringLiteral("actHelpWebUpdate"), [window] {
        if (window)
            CheckForUpdate(*window, updCheckNOW, nullptr);
    });
}

// --- the distributor brand's older product ---

namespace {

bool removeEntry(const QFileInfo& fi)
{
    // A link to a folder is removed as a link. Removing it recursively would delete the contents
    // of the folder it points to.
    return fi.isDir() && !fi.isSymLink() ? QDir(fi.absoluteFilePath()).removeRecursively()
                                         : QFile::remove(fi.absoluteFilePath());
}

} // namespace

bool MoveFolderContents(const QString& source, const QString& target)
{
    QDir src(source);
    // Nothing to move counts as success.
    if (!src.exists())
        return true;
    if (!QDir().mkpath(target))
        return false;
    // Collects failures without stopping. Each step below stands to the left of "&& ok", so it
    // still runs after an earlier one has failed.
    bool ok = true;
    const QFileInfoList entries = src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : entries) {
        // Names with a leading dot stay where they are and do not count as failures.
        if (fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        const QString dest = QDir(target).filePath(fi.fileName());
        // Folders present on both sides are merged entry by entry. A link to a folder is treated
        // like a file, so the walk does not leave the source.
        if (fi.isDir() && !fi.isSymLink()) {
            // The second test catches a link whose target is missing, for which exists() returns
            // false.
            ok = MoveFolderContents(fi.absoluteFilePath(), dest) && ok;
        } else if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink()) {
            ok = removeEntry(fi) && ok; // the newer product's copy wins
        } else if (!QFile::rename(fi.absoluteFilePath(), dest)) {
            // Across file systems: copy, then remove the original.
            ok = QFile::copy(fi.absoluteFilePath(), dest) && QFile::remove(fi.absoluteFilePath()) && ok;
        }
    }
    // Only an emptied folder goes (the "." entries keep it).
    return src.rmdir(source) && ok;
}

void MigrateDistributorSettings()
{
    const QString data = IncludeBackslash(GetDataFolder());
    const QString product = ProductInfo().ProductTitle;
    const QString oldFolder = data + QStringLiteral("Kavoth Labeling Software");
    // Each of the three steps first looks for its old item, so a repeat run with nothing left to
    // move changes nothing.
    if (QFileInfo(oldFolder).isDir())
        MoveFolderContents(oldFolder, data + product);

    {
        TRegistry reg;
        reg.SetRootKey(plat::HKEY_CURRENT_USER);
        const QString oldKey = QStringLiteral("\\Software\\Quessor\\Kavoth Labeling Software");
        const QString newKey = QLatin1Char('\\') + ProductInfo().BaseRegKey;
        // Opening the old key proves that it is accessible before the new key is deleted. It is
        // closed again so that it is not held open during the move.
        if (reg.KeyExists(oldKey) && reg.OpenKey(oldKey, false)) {
            reg.CloseKey();
            // Here the older settings win, unlike with the files: the new key is removed so that
            // the old one takes its place whole.
            reg.DeleteKey(newKey);
            reg.MoveKey(oldKey, newKey, true);
            if (reg.OpenKey(newKey + QStringLiteral("\\Files\\Current"), false)) {
                // The old product's value came along with the move and is dropped; the rest of the
                // key stays.
                reg.DeleteValue(QStringLiteral("BrowserDir"));
                reg.CloseKey();
            }
        }
    }

    const QString oldIni = data + QStringLiteral("Settings/Kavoth Labelling Software.ini");
    const QString newIni = data + QStringLiteral("Settings/") + product + QStringLiteral(".ini");
    if (QFileInfo::exists(oldIni)) {
        // An ini file that already has the new name is kept and the old one deleted. QFile::rename
        // does not overwrite an existing file, so the two cases need separate handling.
        if (QFileInfo::exists(newIni))
            QFile::remove(oldIni);
        else
            QFile::rename(oldIni, newIni);
    }
}
