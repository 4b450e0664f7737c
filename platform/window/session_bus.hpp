// The session bus as the window library may use it. SDL asks the D-Bus
// library for the session bus as its video starts (for the screen saver and
// the input methods); where none is named, that library starts one of its own
// for the X display ("autolaunch": dbus-launch and a dbus-daemon), which costs
// about 3 s of the start, outlives the program and leaves ~/.dbus/session-bus/
// behind: on a bare X server, under `ssh -X`, in Xvfb. The program starts no
// bus: where DBUS_SESSION_BUS_ADDRESS is unset or empty and the user has no
// bus of the kind the D-Bus library finds by itself ($XDG_RUNTIME_DIR/bus, a
// socket of the user's), the variable becomes "disabled:" for the program's
// own process, an address no bus library connects to. A bus that is there is
// used as before. Pure, apart from keep_from_starting_a_session_bus().
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct SessionBusEnvironment {
    std::optional<std::string> address;  // DBUS_SESSION_BUS_ADDRESS
    std::string runtime_directory;       // XDG_RUNTIME_DIR
};

// The address to set before SDL starts; nothing where the environment is to
// stay as it is. `user_bus_is_there(path)` tells whether `path` is the
// user's own bus socket.
std::optional<std::string> session_bus_address_to_set(
    const SessionBusEnvironment& environment, bool (*user_bus_is_there)(const std::string& path));

// Sets it for this process, before SDL's video starts.
void keep_from_starting_a_session_bus();

}  // namespace platform
