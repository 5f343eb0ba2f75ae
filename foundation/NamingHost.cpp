/*
 * Keeps the process's one naming host in a slot created on first use; the quiet class passes
 * messages to LogUnshownMessage instead of showing them.
 */
#include "foundation/NamingHost.h"

namespace {

class TQuietNamingHost final : public INamingHost {
public:
    void NameCharactersRemoved(const TUserMessage& m) override { LogUnshownMessage("NameCharactersRemoved", m); }
};

THostSlot<INamingHost, TQuietNamingHost>& namingHostSlot()
{
    static THostSlot<INamingHost, TQuietNamingHost> s;
    return s;
}

} // namespace

INamingHost& NamingHost() { return namingHostSlot().Current(); }
INamingHost* InstallNamingHost(INamingHost* host) { return namingHostSlot().Install(host); }
