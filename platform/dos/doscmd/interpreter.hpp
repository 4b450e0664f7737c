// The command interpreter doscmd: started with "/C" and a command line it runs
// that line; started without one it reads command lines from standard input
// until EXIT or the end of the input. It knows the internal command DIR and the
// redirection of standard output; anything else is "Bad command or file name".
// Its own messages go to standard error, so that a redirection takes only what
// the command writes.
#pragma once

#include <string_view>

namespace doscmd {

// Runs one command line; false when it was EXIT.
bool run_command_line(std::string_view line);

// The whole run for an argument text; the exit status of the process.
int run_interpreter(std::string_view argument_text);

}  // namespace doscmd
