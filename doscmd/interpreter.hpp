// The command interpreter doscmd: started with "/C" and a command line it runs
// that line; started without one it reads command lines from standard input
// until EXIT or the end of the input, with a prompt when the input is a
// terminal. "/?", "--help" and "--version" alone are answered on standard
// output (help_text.hpp). It knows the internal command DIR and the redirection of standard
// output (command_host.hpp); anything else is "Bad command or file name".
// Its own messages go to standard error, so that a redirection takes only what
// the command writes. The exit status tells whether the command succeeded.
#pragma once

#include <string_view>

#include "common/dos/command_host.hpp"
#include "common/dos/directory_host.hpp"

namespace doscmd {

enum class LineOutcome {
    succeeded,     // a blank line too
    failed,        // a bad command, DIR found nothing, a redirection file could not be made
    exit,          // the line was EXIT
    write_failed,  // the command's output could not all be written into its file
};

// Runs one command line.
LineOutcome run_command_line(std::string_view line, common::dos::CommandHost& host,
                             common::dos::DirectoryHost& directories);

// The whole run for an argument text; the exit status of the process: 0 when
// the command succeeded (reading standard input: every command line did), 1
// when one failed. Output that could not all be written into its redirection
// file leaves the file as it was found and ends the run with 1; output lost on
// standard output, the console, changes nothing.
int run_interpreter(std::string_view argument_text, common::dos::CommandHost& host,
                    common::dos::DirectoryHost& directories);

}  // namespace doscmd
