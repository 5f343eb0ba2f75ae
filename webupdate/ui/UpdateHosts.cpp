/*
 * Turns the web update's two notices into user info dialogs; installing passes the window host to
 * InstallUpdateHost, and false passes a null pointer in its place.
 */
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

IUpdateHost& WindowUpdateHost() { return OneWindowHost<TWindowUpdateHost>(); }

void InstallUpdateWindowHosts(bool install) { InstallUpdateHost(install ? &WindowUpdateHost() : nullptr); }
