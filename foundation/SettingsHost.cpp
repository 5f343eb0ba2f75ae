#include "foundation/SettingsHost.h"

namespace {

class TQuietSettingsHost final : public ISettingsHost {
public:
    void DataFolderNotCreated(const TUserMessage& m) override { LogUnshownMessage("DataFolderNotCreated", m); }
};

THostSlot<ISettingsHost, TQuietSettingsHost>& slot()
{
    static THostSlot<ISettingsHost, TQuietSettingsHost> s;
    return s;
}

} // namespace

ISettingsHost& SettingsHost() { return slot().Current(); }
ISettingsHost* InstallSettingsHost(ISettingsHost* host) { return slot().Install(host); }
