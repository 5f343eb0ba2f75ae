/*
 * Keeps one slot for the current host, with a fallback that logs each refusal instead of showing
 * it.
 */
#include "document/ListEditHost.h"

namespace {

class TQuietListEditHost final : public IListEditHost {
public:
    void ListNameTaken(const TUserMessage& m) override { LogUnshownMessage("ListNameTaken", m); }
    void IndexOutOfRange(const TUserMessage& m) override { LogUnshownMessage("IndexOutOfRange", m); }
};

THostSlot<IListEditHost, TQuietListEditHost>& listEditHostSlot()
{
    // Built on first use, so other static initializers can already install a host.
    static THostSlot<IListEditHost, TQuietListEditHost> s;
    return s;
}

} // namespace

IListEditHost& ListEditHost() { return listEditHostSlot().Current(); }
IListEditHost* InstallListEditHost(IListEditHost* host) { return listEditHostSlot().Install(host); }
