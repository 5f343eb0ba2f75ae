/*
 * Keeps the host that answers printing's messages. With none installed, a quiet host logs each
 * message and answers questions with false, so nothing that needs a user's consent goes ahead
 * unattended.
 */
#include "printing/options/PrintHost.h"

namespace {

class TQuietPrintHost final : public IPrintHost {
public:
    void ShowInfo(const TUserMessage& m) override { LogUnshownMessage("ShowInfo", m); }
    bool ConfirmCustom(const TUserMessage& m, const QString&, int, const QString&, int) override
    {
        LogUnshownMessage("ConfirmCustom", m);
        return false;
    }
};

THostSlot<IPrintHost, TQuietPrintHost>& printHostSlot()
{
    static THostSlot<IPrintHost, TQuietPrintHost> s;
    return s;
}

} // namespace

IPrintHost& PrintHost() { return printHostSlot().Current(); }
IPrintHost* InstallPrintHost(IPrintHost* host) { return printHostSlot().Install(host); }
