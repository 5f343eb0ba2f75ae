#include "webupdate/ui/UpdateHosts.h"

#include "foundation/ui/WindowHosts.h"
#include "webupdate/UpdateHost.h"

namespace {

class TWindowUpdateHost final : public IUpdateHost {
public:
    void TlsUnavailable(const TUserMessage& m) override { ShowUserInfo(m); }
    void UpdateNotInstalled(const TUserMessage& m) override { ShowUserInfo(m); }
};

} // namespace

// The host lives for the program, made on first use.
IUpdateHost& WindowUpdateHost()
{
    static TWindowUpdateHost host;
    return host;
}

void InstallUpdateWindowHosts(bool install) { InstallUpdateHost(install ? &WindowUpdateHost() : nullptr); }
