// The launcher's whole run: have the interpreter list the current directory into
// the listing file, scan the listing for the saved-state file, delete the
// listing, and start the next program. Every path ends in a program start or a
// fatal error report.
#pragma once

#include "launcher/hand_over.hpp"
#include "launcher/launcher_files.hpp"

namespace launcher {

[[noreturn]] void run_launcher(LauncherFiles& files, HandOver& hand_over);

// Entered once the listing has been closed and deleted: reads the resume code of
// the saved-state file and starts the program that the choice table names.
[[noreturn]] void saved_state_step(LauncherFiles& files, HandOver& hand_over);

}  // namespace launcher
