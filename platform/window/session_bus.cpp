/*
 * Copies two environment variables into a struct, lets a function that changes nothing choose an
 * address from them, and writes the variable back only when one was chosen. The socket test
 * arrives as a function pointer, so the choice itself never touches the file system.
 */
#include "platform/window/session_bus.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

// As the D-Bus library looks for it: a socket owned by the user.
bool is_users_bus_socket(const std::string& path) {
    struct stat status {};
    // A failed stat ends the test before `status` is read; stat follows links, so a link to the
    // user's socket counts.
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == getuid();
}

}  // namespace

std::optional<std::string> session_bus_address_to_set(
    const SessionBusEnvironment& environment, bool (*user_bus_is_there)(const std::string& path)) {
    // Set but empty counts as unset.
    if (environment.address && !environment.address->empty()) {
        return std::nullopt;
    }
    if (!environment.runtime_directory.empty() &&
        user_bus_is_there(environment.runtime_directory + "/bus")) {
        return std::nullopt;
    }
    return "disabled:";
}

void keep_from_starting_a_session_bus() {
    SessionBusEnvironment environment;
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        environment.address = address;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        environment.runtime_directory = runtime;
    }
    if (const std::optional<std::string> address =
            session_bus_address_to_set(environment, &is_users_bus_socket)) {
        (void)setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    }
}

}  // namespace platform
