// Linked into the suites whose tests watch the core's messages as dialogs
// (with SetDialogAutomation): the windows' hosts are installed for the whole
// run, as the programs install them at start-up.
#include "editing/EditingHosts.h"
#include "foundation/ui/WindowHosts.h"
#include "printing/ui/PrintHosts.h"
#include "webupdate/ui/UpdateHosts.h"

#include <gtest/gtest.h>

namespace {

class WindowHostsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { install(true); }
    void TearDown() override { install(false); }

private:
    static void install(bool on)
    {
        InstallFoundationWindowHosts(on);
        InstallPrintWindowHosts(on);
        InstallUpdateWindowHosts(on);
        InstallEditingWindowHosts(on);
    }
};

// An object file's static: the environment is registered before main runs.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WindowHostsEnvironment);

} // namespace
