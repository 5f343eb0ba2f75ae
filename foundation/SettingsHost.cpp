/*
 * Keeps the process-wide settings host in a slot that is a function-local static, so it is built
 * on first use and answers quietly before any installation.
 */
#include "foundation/SettingsHost.h"

namespace {

class TQuietSettingsHost final : public ISettingsHost {
public:
    void DataFolderNotCreated(const TUserMessage& m) override { LogUnshownMessage("DataFolderNotCreated", m); }
};

THostSlot<ISettingsHost, TQuietSettingsHost>& settingsHostSlot()
{
    static THostSlot<ISettingsHost, TQuietSettingsHost> s;
    return s;
}

} // namespace

ISettingsHost& SettingsHost() { return settingsHostSlot().Current(); }
ISettingsHost* InstallSettingsHost(ISettingsHost* host) { return settingsHostSlot().Install(host); }
