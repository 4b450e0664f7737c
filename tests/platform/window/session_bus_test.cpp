// Whether the program keeps SDL from starting a session bus of its own: only
// where the D-Bus library would find none, and never over a bus that is set.
#include "platform/window/session_bus.hpp"

#include <gtest/gtest.h>

namespace {

using platform::SessionBusEnvironment;

bool bus_at_run_user(const std::string& path) {
    return path == "/run/user/1000/bus";
}

TEST(SessionBus, NoneIsStartedWhereNoneIsThereAndABusThatIsThereIsUsed) {
    struct Case {
        const char* name;
        SessionBusEnvironment environment;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"unset, no runtime directory", {std::nullopt, ""}, "disabled:"},
        {"empty", {"", ""}, "disabled:"},
        {"unset, a runtime directory without a bus", {std::nullopt, "/run/user/0"}, "disabled:"},
        {"unset, the user's bus in the runtime directory",
         {std::nullopt, "/run/user/1000"},
         std::nullopt},
        {"empty, the user's bus in the runtime directory", {"", "/run/user/1000"}, std::nullopt},
        {"a bus named", {"unix:path=/tmp/bus", ""}, std::nullopt},
        {"already disabled", {"disabled:", "/run/user/0"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::session_bus_address_to_set(c.environment, &bus_at_run_user), c.want)
            << c.name;
    }
}

}  // namespace
