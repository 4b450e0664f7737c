// The two ways the launcher leaves its own code: running a command line through
// the command interpreter as a child, and loading another program into its own
// process in its place. Also the process's environment and current directory,
// which both of them need.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "common/text.hpp"

namespace common::dos {

// A program file that has been examined and may be loaded.
struct ExaminedProgram {
    std::string host_path;
};

// Why loading a program failed after the launcher had released itself.
enum class LoadFailure {
    program_too_large,  // the memory cannot hold the program
    not_enough_memory,  // any failure without a more precise reason
    bad_format,         // not a program the system can load
    bad_environment,    // the arguments and environment do not fit
};

// A failed load, and the host's reason for the line on standard error.
struct LoadFailed {
    LoadFailure failure = LoadFailure::not_enough_memory;
    std::string reason;
};

// The entry that run_interpreter adds to the interpreter's environment. A
// launcher that finds an entry of that name in its own environment is run,
// directly or through others, as the interpreter of a launcher: its own command
// run would lead back to a launcher without end.
inline constexpr std::string_view command_run_marker = "KALDOVER_COMMAND_RUN=1";
inline constexpr std::string_view command_run_marker_name = "KALDOVER_COMMAND_RUN";

// DOS's error code for insufficient memory: the exit status of an interpreter
// that could not run its command for want of memory.
inline constexpr int interpreter_out_of_memory_status = 8;

class ProcessControl {
  public:
    virtual ~ProcessControl() = default;

    // The environment entries ("NAME=value"), in their order.
    virtual std::vector<common::Text> environment() = 0;

    // The current directory of `drive` in DOS form, without the drive and the
    // leading "\" ("" for the root); nothing when it cannot be read.
    virtual std::optional<common::Text> current_directory(char drive) = 0;

    // Starts the interpreter at `interpreter_path` (a DOS path, or a host path) as
    // a child with `argument_text` and a copy of the environment with
    // `command_run_marker` added, and waits until it has ended. Signal
    // dispositions that the run has changed are the system's again in the child,
    // and no file it creates may be written by other users. Fails with 7 when the
    // system could not start it for lack of memory, with 5 when it could not be
    // started at all (missing, not a program, access refused) or is the
    // launcher's own program file, which is never started. Of what it did only
    // its end is examined: an interpreter that ended with DOS's code for
    // insufficient memory (8) fails with 7, one ended by a signal with 5, since
    // its listing may be cut short. The failure names "COMSPEC" and the path, or
    // the host file of the interpreter it stood for.
    virtual common::Failure run_interpreter(std::string_view interpreter_path,
                                            std::string_view argument_text) = 0;

    // Opens the program file of a full DOS path and reads its 28-byte header:
    // refused access or a file that may not be executed 75, no free handle 67,
    // missing or shorter than the header 53. A failure names the file as the
    // user finds it from the current directory.
    virtual common::Result<ExaminedProgram> examine_program(std::string_view program_path) = 0;

    // Replaces the process by the program, with the process's own arguments and
    // a copy of its environment. Returns only when that failed.
    [[nodiscard]] virtual LoadFailed load_program(const ExaminedProgram& program) = 0;
};

}  // namespace common::dos
