// Linked into the suites whose tests watch the core's messages as dialogs
// (with SetDialogAutomation): the windows' hosts are installed for the whole
// run, as the programs install them at start-up.
#include "document/JobLoadHost.h"
#include "document/ListEditHost.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/NamingHost.h"
#include "foundation/SettingsHost.h"
#include "foundation/ui/WindowHosts.h"
#include "printing/StockHost.h"
#include "printing/options/PrintHost.h"
#include "webupdate/UpdateHost.h"

#include <gtest/gtest.h>

namespace {

class WindowHostsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InstallErrorLogHost(&WindowErrorLogHost());
        InstallSettingsHost(&WindowSettingsHost());
        InstallNamingHost(&WindowNamingHost());
        InstallJobLoadHost(&WindowJobLoadHost());
        InstallListEditHost(&WindowListEditHost());
        InstallUpdateHost(&WindowUpdateHost());
        InstallPrintHost(&WindowPrintHost());
        InstallStockHost(&WindowStockHost());
    }
    void TearDown() override
    {
        InstallErrorLogHost(nullptr);
        InstallSettingsHost(nullptr);
        InstallNamingHost(nullptr);
        InstallJobLoadHost(nullptr);
        InstallListEditHost(nullptr);
        InstallUpdateHost(nullptr);
        InstallPrintHost(nullptr);
        InstallStockHost(nullptr);
    }
};

// An object file's static: the environment is registered before main runs.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WindowHostsEnvironment);

} // namespace
