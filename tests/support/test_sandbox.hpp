// The test process's own home: HOME, the XDG folders and a runtime directory
// (mode 0700) in a private folder under /tmp, and no session bus
// (DBUS_SESSION_BUS_ADDRESS "disabled:", which no bus library can connect to
// or start a daemon for), set in the process's environment before a test
// starts a program. Whatever the programs under test and the tools around them
// (X servers, compositors, window managers, terminals) keep in a home goes
// there, not into the user's, and is removed with the folder when the process
// ends; a program still running then with the sandbox's environment (one that
// put itself in the background) is ended, and named on standard error. A test
// about the bus unsets the variable for its child itself.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

// Sets the environment up once for the process (later calls change nothing);
// the sandbox's folder. The test main calls it first, and so does every
// helper that starts a program, for programs that have a main of their own.
const std::string& enter_sandbox();

// The processes whose environment holds any of `entries` ("NAME=value"),
// from /proc; a zombie's, or another user's, environment reads as empty.
std::vector<pid_t> processes_whose_environment_holds(std::initializer_list<std::string> entries);

}  // namespace test_support
