// The run-time's process in the page: a DOS 5 with memory enough, no traps or
// signals to take over, no break key. The end of the process shows the last
// picture and says on the page's status line that the run has ended.
#pragma once

#include "common/pc/paced_display.hpp"
#include "common/process.hpp"

namespace platform {

class WebProcess final : public common::Process {
  public:
    explicit WebProcess(pc::PacedDisplay& display) : display_(display) {}

    common::DosVersion dos_version() override { return {}; }
    bool memory_block_sufficient() override { return true; }
    void ignore_broken_pipe() override {}
    void install_handlers(common::TrapHandler /*on_trap*/) override {}
    void restore_handlers() override {}
    void switch_break_checking_off() override {}
    void restore_break_checking() override {}
    [[noreturn]] void exit(int status) override;

  private:
    pc::PacedDisplay& display_;
};

}  // namespace platform
