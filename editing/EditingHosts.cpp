/*
 * Shows what the job loader and the list editor report in message dialogs. Each override hands its
 * message on unchanged, to ShowUserInfo or ShowUserInfoOK, and gives no answer back.
 * InstallEditingWindowHosts switches both hosts together, so loader and list editor are either
 * both answered by windows or both quiet.
 */
#include "editing/EditingHosts.h"

#include "document/JobLoadHost.h"
#include "document/ListEditHost.h"
#include "foundation/ui/WindowHosts.h"

namespace {

class TWindowJobLoadHost final : public IJobLoadHost {
public:
    void GraphicsNotLoaded(const TUserMessage& m) override { ShowUserInfo(m); }
    void JobFromNewerVersion(const TUserMessage& m) override { ShowUserInfo(m); }
    void JobNotReadable(const TUserMessage& m) override { ShowUserInfoOK(m); }
    void MultiListBuildsConverted(const TUserMessage& m) override { ShowUserInfo(m); }
    void CounterNotLoaded(const TUserMessage& m) override { ShowUserInfo(m); }
    void TemplateNotLoaded(const TUserMessage& m) override { ShowUserInfo(m); }
    void TemplateNotSaved(const TUserMessage& m) override { ShowUserInfoOK(m); }
    void FineTuneNotLoaded(const TUserMessage& m) override { ShowUserInfo(m); }
};

class TWindowListEditHost final : public IListEditHost {
public:
    void ListNameTaken(const TUserMessage& m) override { ShowUserInfo(m); }
    void IndexOutOfRange(const TUserMessage& m) override { ShowUserInfo(m); }
};

} // namespace

IJobLoadHost& WindowJobLoadHost() { return OneWindowHost<TWindowJobLoadHost>(); }
IListEditHost& WindowListEditHost() { return OneWindowHost<TWindowListEditHost>(); }

// The installed pointers are the addresses of the hosts returned above, so nothing here is handed
// over for the receiver to delete.
void InstallEditingWindowHosts(bool install)
{
    InstallJobLoadHost(install ? &WindowJobLoadHost() : nullptr);
    InstallListEditHost(install ? &WindowListEditHost() : nullptr);
}
