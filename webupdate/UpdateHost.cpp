/*
 * Holds the host that receives the update messages; until one is installed, a quiet one passes
 * them to LogUnshownMessage.
 */
#include "webupdate/UpdateHost.h"

namespace {

class TQuietUpdateHost final : public IUpdateHost {
public:
    void TlsUnavailable(const TUserMessage& m) override { LogUnshownMessage("TlsUnavailable", m); }
    void UpdateNotInstalled(const TUserMessage& m) override { LogUnshownMessage("UpdateNotInstalled", m); }
};

THostSlot<IUpdateHost, TQuietUpdateHost>& updateHostSlot()
{
    // Made on first use, so callers need no start-up order.
    static THostSlot<IUpdateHost, TQuietUpdateHost> s;
    return s;
}

} // namespace

IUpdateHost& UpdateHost() { return updateHostSlot().Current(); }
IUpdateHost* InstallUpdateHost(IUpdateHost* host) { return updateHostSlot().Install(host); }
