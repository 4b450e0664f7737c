// The run-time's console and process as the terminal display needs them: the
// terminal is given back before the run-time writes anything (a fatal error's
// report, the closing key wait), so that the text lands on the screen the user
// had rather than on the picture, and before the process ends.
#pragma once

#include <cstdlib>

#include "common/console.hpp"
#include "common/process.hpp"
#include "platform/terminal/terminal_display.hpp"

namespace platform {

class HandingBackConsole final : public common::Console {
  public:
    HandingBackConsole(common::Console& console, TerminalDisplay& display)
        : console_(console), display_(display) {}

    void write(std::string_view bytes) override {
        display_.give_back();
        console_.write(bytes);
    }
    void write_error(std::string_view bytes) override {
        display_.give_back();
        console_.write_error(bytes);
    }
    bool is_console(common::StandardHandle handle) override { return console_.is_console(handle); }
    void read_key_after_pause(std::chrono::milliseconds pause) override {
        display_.give_back();
        console_.read_key_after_pause(pause);
    }

  private:
    common::Console& console_;
    TerminalDisplay& display_;
};

class HandingBackProcess final : public common::Process {
  public:
    HandingBackProcess(common::Process& process, TerminalDisplay& display)
        : process_(process), display_(display) {}

    common::DosVersion dos_version() override { return process_.dos_version(); }
    bool memory_block_sufficient() override { return process_.memory_block_sufficient(); }
    void ignore_broken_pipe() override { process_.ignore_broken_pipe(); }
    void install_handlers(common::TrapHandler on_trap) override {
        process_.install_handlers(on_trap);
    }
    void restore_handlers() override { process_.restore_handlers(); }
    void switch_break_checking_off() override { process_.switch_break_checking_off(); }
    void restore_break_checking() override { process_.restore_break_checking(); }
    [[noreturn]] void exit(int status) override {
        display_.give_back();
        process_.exit(status);
        std::abort();  // exit never returns; the compiler cannot see that through the interface
    }

  private:
    common::Process& process_;
    TerminalDisplay& display_;
};

}  // namespace platform
