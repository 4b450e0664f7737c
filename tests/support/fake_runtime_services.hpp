// In-memory stand-ins for the run-time's platform services. The fake process
// ends a run by throwing ProcessExit, so that a test can look at what the run
// did before it ended.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/display_mode.hpp"
#include "common/open_files.hpp"
#include "common/process.hpp"

namespace test_support {

struct ProcessExit {
    int status = 0;
};

// Every service call is appended to one journal, so that tests can check order.
using Journal = std::vector<std::string>;

class FakeConsole final : public common::Console {
  public:
    explicit FakeConsole(Journal& journal) : journal_(journal) {}

    void write(std::string_view bytes) override {
        output += bytes;
        journal_.push_back("write");
    }
    void write_error(std::string_view bytes) override {
        errors += bytes;
        journal_.push_back("write error");
    }
    bool is_console(common::StandardHandle handle) override {
        return handle == common::StandardHandle::input ? input_is_console : output_is_console;
    }
    void read_key_after_pause(std::chrono::milliseconds pause) override {
        journal_.push_back("key");
        last_pause = pause;
    }

    std::string output;
    std::string errors;  // standard error
    bool input_is_console = false;
    bool output_is_console = false;
    std::chrono::milliseconds last_pause{0};

  private:
    Journal& journal_;
};

class FakeProcess final : public common::Process {
  public:
    explicit FakeProcess(Journal& journal) : journal_(journal) {}

    common::DosVersion dos_version() override { return version; }
    bool memory_block_sufficient() override { return memory_sufficient; }
    void ignore_broken_pipe() override { journal_.push_back("ignore pipe"); }
    void install_handlers(common::TrapHandler on_trap) override {
        trap = on_trap;
        journal_.push_back("install handlers");
    }
    void restore_handlers() override { journal_.push_back("restore handlers"); }
    void switch_break_checking_off() override { journal_.push_back("break off"); }
    void restore_break_checking() override { journal_.push_back("restore break"); }
    [[noreturn]] void exit(int status) override {
        journal_.push_back("exit " + std::to_string(status));
        throw ProcessExit{status};
    }

    common::DosVersion version{5, 0};
    bool memory_sufficient = true;
    common::TrapHandler trap = nullptr;

  private:
    Journal& journal_;
};

class FakeOpenFiles final : public common::OpenFiles {
  public:
    explicit FakeOpenFiles(Journal& journal) : journal_(journal) {}
    void close_all() override { journal_.push_back("close files"); }

  private:
    Journal& journal_;
};

class FakeDisplayModes final : public common::DisplayModeControl {
  public:
    explicit FakeDisplayModes(Journal& journal) : journal_(journal) {}
    common::DisplayMode current_mode() override { return mode; }
    void set_mode(common::DisplayMode new_mode) override {
        mode = new_mode;
        journal_.push_back("set mode " + std::to_string(static_cast<int>(new_mode.number)));
    }
    bool was_used() override { return used; }
    void release() override { journal_.push_back("release"); }

    common::DisplayMode mode = common::text_mode_80x25;
    bool used = false;

  private:
    Journal& journal_;
};

}  // namespace test_support
