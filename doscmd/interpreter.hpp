// The command interpreter doscmd: started with "/C" and a command line it runs
// that line; started without one it reads command lines from standard input
// until EXIT or the end of the input, with a prompt when the input is a
// terminal. "/?", "--help" and "--version" alone are answered on standard
// output (help_text.hpp). It knows the internal command DIR and the redirection of standard
// output (command_host.hpp); anything else is "Bad command or file name".
// Its own messages go to standard error, so that a redirection takes only what
// the command writes. The exit status tells whether the command succeeded, and
// whether it could not run for want of memory.
#pragma once

#include <string_view>

#include "common/dos/command_host.hpp"
#include "common/dos/directory_host.hpp"
#include "common/dos/process_control.hpp"

namespace doscmd {

enum class LineOutcome {
    succeeded,      // a blank line too
    failed,         // a bad command, DIR found nothing, a redirection file could not be made
    exit,           // the line was EXIT
    write_failed,   // the command's output could not all be written into its file
    out_of_memory,  // memory ran out: "Insufficient memory", its file put back as found
};

// The exit status of a run that ran out of memory, DOS's code for insufficient
// memory: the launcher tells a listing that could not be made for want of
// memory from one that could not be made at all (process_control.hpp).
inline constexpr int out_of_memory_status = common::dos::interpreter_out_of_memory_status;

// Runs one command line. Memory that cannot be had (std::bad_alloc) ends it
// with out_of_memory, never the process.
LineOutcome run_command_line(std::string_view line, common::dos::CommandHost& host,
                             common::dos::DirectoryHost& directories);

// The whole run for an argument text; the exit status of the process: 0 when
// the command succeeded (reading standard input: every command line did), 1
// when one failed. Output that could not all be written into its redirection
// file leaves the file as it was found and ends the run with 1; output lost on
// standard output, the console, changes nothing. A command that ran out of
// memory ends the run with out_of_memory_status.
int run_interpreter(std::string_view argument_text, common::dos::CommandHost& host,
                    common::dos::DirectoryHost& directories);

// Says "Insufficient memory" on standard error without asking for memory;
// out_of_memory_status.
int report_insufficient_memory(common::dos::CommandHost& host);

}  // namespace doscmd
