#include "foundation/NamingHost.h"

namespace {

class TQuietNamingHost final : public INamingHost {
public:
    void NameCharactersRemoved(const TUserMessage& m) override { LogUnshownMessage("NameCharactersRemoved", m); }
};

THostSlot<INamingHost, TQuietNamingHost>& slot()
{
    static THostSlot<INamingHost, TQuietNamingHost> s;
    return s;
}

} // namespace

INamingHost& NamingHost() { return slot().Current(); }
INamingHost* InstallNamingHost(INamingHost* host) { return slot().Install(host); }
