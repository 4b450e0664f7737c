// Process services of a Linux process. There is no system version or memory
// block to check: the version reported is 5.0 and memory is always sufficient.
// Break checking off means SIGINT and SIGQUIT ignored; the trap handler is the
// SIGFPE handler; broken pipes are ignored.
#pragma once

#include <signal.h>

#include "common/process.hpp"

namespace platform {

// For a program whose own start-up comes before the run-time's and may take a
// while and write (stars starts the window library first): broken pipes and
// breaks (SIGPIPE, SIGINT, SIGQUIT) ignored from the first step of `main`, as
// the run-time ignores them once it runs, so that neither a library's message
// into a closed pipe nor Ctrl-C ends the start-up. The dispositions found here
// are the ones a LinuxProcess records and puts back.
void ignore_breaks_and_broken_pipes_from_the_start();

class LinuxProcess final : public common::Process {
  public:
    common::DosVersion dos_version() override { return common::DosVersion{5, 0}; }
    bool memory_block_sufficient() override { return true; }

    void ignore_broken_pipe() override;
    void install_handlers(common::TrapHandler on_trap) override;
    void restore_handlers() override;
    void switch_break_checking_off() override;
    void restore_break_checking() override;
    [[noreturn]] void exit(int status) override;

  private:
    struct Saved {
        bool recorded = false;
        struct sigaction action {};
    };
    void save_and_set(int signal_number, Saved& saved, const struct sigaction& action);
    static void put_back(int signal_number, Saved& saved);

    Saved broken_pipe_;
    Saved trap_;
    Saved interrupt_;
    Saved quit_;
};

}  // namespace platform
