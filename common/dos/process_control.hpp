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

class ProcessControl {
  public:
    virtual ~ProcessControl() = default;

    // The environment entries ("NAME=value"), in their order.
    virtual std::vector<common::Text> environment() = 0;

    // The current directory of `drive` in DOS form, without the drive and the
    // leading "\" ("" for the root); nothing when it cannot be read.
    virtual std::optional<common::Text> current_directory(char drive) = 0;

    // Starts the interpreter at `interpreter_path` (a DOS path, or a host path) as
    // a child with `argument_text` and a copy of the environment, and waits until
    // it has ended; what it did is not examined. Signal dispositions that the run
    // has changed are the system's again in the child. Fails with 7 when the
    // system could not start it for lack of memory, with 5 when it could not be
    // started at all (missing, not a program, access refused) or is the
    // launcher's own program file, which is never started; the failure names
    // "COMSPEC" and the path, or the host file of the interpreter it stood for.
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
