/*
 * Turns each call on five host interfaces into one callback that receives the method's name and
 * the message, so a test can check what would have been shown. Construction installs the object
 * and keeps the hosts it displaced, and destruction hands those back. Recorders may therefore be
 * nested, but must end in the reverse order of their creation.
 */
#pragma once
// The core's messages recorded instead of shown: for its life a recorder is
// the host of every boundary the job model tests reach (the job loader, the
// list edits, the error log, names, the settings store) and hands each
// message to one callback; the hosts before come back when it goes.
#include "document/JobLoadHost.h"
#include "document/ListEditHost.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/NamingHost.h"
#include "foundation/SettingsHost.h"

#include <functional>
#include <utility>

namespace qvdoc {

// The interfaces are private bases, so only the class itself can pass its address as a host.
class RecordedMessages final : IJobLoadHost, IListEditHost, IErrorLogHost, INamingHost, ISettingsHost {
public:
    using Told = std::function<void(const char* what, const TUserMessage& message)>;

    // Members are initialised in declaration order, so FTold is ready before the first install
    // makes this object reachable. Each install call returns the host it replaces.
    explicit RecordedMessages(Told told)
        : FTold(std::move(told)),
          FJobLoad(InstallJobLoadHost(this)),
          FListEdit(InstallListEditHost(this)),
          FErrorLog(InstallErrorLogHost(this)),
          FNaming(InstallNamingHost(this)),
          FSettings(InstallSettingsHost(this))
    {
    }
    ~RecordedMessages() override
    {
        // Undone in the reverse order of the constructor.
        InstallSettingsHost(FSettings);
        InstallNamingHost(FNaming);
        InstallErrorLogHost(FErrorLog);
        InstallListEditHost(FListEdit);
        InstallJobLoadHost(FJobLoad);
    }
    // A copy would put the old hosts back a second time when it is destroyed.
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

private:
    // The literal equals the method name, which lets one callback tell the messages apart. An
    // empty callback would throw std::bad_function_call here.
    void GraphicsNotLoaded(const TUserMessage& m) override { FTold("GraphicsNotLoaded", m); }
    void JobFromNewerVersion(const TUserMessage& m) override { FTold("JobFromNewerVersion", m); }
    void JobNotReadable(const TUserMessage& m) override { FTold("JobNotReadable", m); }
    void MultiListBuildsConverted(const TUserMessage& m) override { FTold("MultiListBuildsConverted", m); }
    void CounterNotLoaded(const TUserMessage& m) override { FTold("CounterNotLoaded", m); }
    void TemplateNotLoaded(const TUserMessage& m) override { FTold("TemplateNotLoaded", m); }
    void TemplateNotSaved(const TUserMessage& m) override { FTold("TemplateNotSaved", m); }
    void FineTuneNotLoaded(const TUserMessage& m) override { FTold("FineTuneNotLoaded", m); }
    void ListNameTaken(const TUserMessage& m) override { FTold("ListNameTaken", m); }
    void IndexOutOfRange(const TUserMessage& m) override { FTold("IndexOutOfRange", m); }
    void ShowLoggedError(const TUserMessage& m) override { FTold("ShowLoggedError", m); }
    void LogFileFailed(const TUserMessage& m) override { FTold("LogFileFailed", m); }
    void DumpFileFailed(const TUserMessage& m) override { FTold("DumpFileFailed", m); }
    void ShowProfile(const TUserMessage& m) override { FTold("ShowProfile", m); }
    void NameCharactersRemoved(const TUserMessage& m) override { FTold("NameCharactersRemoved", m); }
    void DataFolderNotCreated(const TUserMessage& m) override { FTold("DataFolderNotCreated", m); }

    Told FTold;
    // The displaced hosts are only kept to be handed back; they are not deleted here.
    IJobLoadHost* FJobLoad;
    IListEditHost* FListEdit;
    IErrorLogHost* FErrorLog;
    INamingHost* FNaming;
    ISettingsHost* FSettings;
};

} // namespace qvdoc
