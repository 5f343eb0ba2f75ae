// Linked into the suites whose tests watch the core's messages as dialogs
// (with SetDialogAutomation): the windows' hosts are installed for the whole
// run, as the programs install them at start-up.
#include "foundation/ui/WindowHosts.h"

#include <gtest/gtest.h>

namespace {

class WindowHostsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallEveryWindowHost(true); }
    void TearDown() override { InstallEveryWindowHost(false); }
};

// An object file's static: the environment is registered before main runs.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WindowHostsEnvironment);

} // namespace
