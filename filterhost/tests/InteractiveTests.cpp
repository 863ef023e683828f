// The interactive view's set-up: the settings backend the file dialogs get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "desktop/Interactive.h"

namespace kivo::filterhost::test {
namespace {

// One environment and its expected outcome. Null means the variable is absent, which is distinct
// from an empty string.
struct BackendCase {
    const char* name;
    const char* backend;  // GSETTINGS_BACKEND before, or null
    const char* bus;      // DBUS_SESSION_BUS_ADDRESS, or null
    bool busSocket;       // XDG_RUNTIME_DIR holds "bus"
    const char* chosen;   // GSETTINGS_BACKEND after, or null
};

class SettingsBackendTest : public ::testing::TestWithParam<BackendCase> {};

TEST_P(SettingsBackendTest, IsMemoryOnlyWithoutASessionBusOrAChoice) {
    const BackendCase& c = GetParam();
    // A new folder for each case, so "bus" exists only where the case creates it.
    ScratchFolder runtime;
    if (c.busSocket) writeBytes(runtime.path("bus"), {});
    // Overwrites or removes what the test process inherited. Every case sets all three variables
    // before the call, so none depends on what an earlier one left.
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    set("GSETTINGS_BACKEND", c.backend);
    set("DBUS_SESSION_BUS_ADDRESS", c.bus);
    set("XDG_RUNTIME_DIR", runtime.root().c_str());
    hostkit::chooseSettingsBackend();
    const char* chosen = std::getenv("GSETTINGS_BACKEND");
    // A std::string cannot be made from null, so both sides turn it into the same marker text
    // before comparing.
    EXPECT_EQ(chosen ? std::string(chosen) : "(unset)", c.chosen ? std::string(c.chosen) : "(unset)");
}

// EmptyBus expects an empty address to count as no bus; BusSocket expects the file alone to be
// enough.
INSTANTIATE_TEST_SUITE_P(
    Environments, SettingsBackendTest,
    ::testing::Values(BackendCase{"NoBus", nullptr, nullptr, false, "memory"},
                      BackendCase{"EmptyBus", nullptr, "", false, "memory"},
                      BackendCase{"SessionBus", nullptr, "unix:path=/run/user/0/bus", false, nullptr},
                      BackendCase{"BusSocket", nullptr, nullptr, true, nullptr},
                      BackendCase{"ChosenAlready", "keyfile", nullptr, false, "keyfile"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivo::filterhost::test
