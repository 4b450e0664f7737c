// Process services of the run-time: the system version and memory checks, the
// handlers that a run takes over from the system (traps, broken pipes), the
// break-check setting, and ending the process.
#pragma once

#include "common/error_number.hpp"

namespace common {

struct DosVersion {
    int major = 5;
    int minor = 0;
};

// Called by the trap handler with the error number of a processor trap.
using TrapHandler = void (*)(ErrorNumber number);

class Process {
  public:
    virtual ~Process() = default;

    virtual DosVersion dos_version() = 0;

    // True when the memory granted to the program reaches the end of its data
    // area and stack.
    virtual bool memory_block_sufficient() = 0;

    // Output to a closed pipe must lose the text, never end the run: broken pipes
    // are ignored from the very start of the run until the handlers are put back.
    virtual void ignore_broken_pipe() = 0;

    // Records the system's handlers and installs the run's: processor traps
    // (divide fault, overflow) go to `on_trap`.
    virtual void install_handlers(TrapHandler on_trap) = 0;
    // Puts back what ignore_broken_pipe() and install_handlers() found. Harmless
    // when nothing was installed.
    virtual void restore_handlers() = 0;

    // Records the break-check setting and switches break checking off: Ctrl-C
    // (SIGINT) and Ctrl-\ (SIGQUIT) no longer stop the program.
    virtual void switch_break_checking_off() = 0;
    // Sets the recorded break-check setting again. Harmless when nothing was
    // recorded.
    virtual void restore_break_checking() = 0;

    [[noreturn]] virtual void exit(int status) = 0;
};

}  // namespace common
