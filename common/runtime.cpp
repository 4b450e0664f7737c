#include "common/runtime.hpp"

#include <cstdlib>

#include "common/fatal_report.hpp"

namespace common {

namespace {

// The trap handler is a plain function called by the system; it reaches the run
// through the one run-time that is active.
Runtime* active_runtime = nullptr;

void on_processor_trap(ErrorNumber number) {
    if (active_runtime != nullptr) {
        active_runtime->fatal(number, FailureLocation{});
    }
}

// A failed start-up check, and a fatal error report, end the process with 1 so
// that a caller never takes the failure for success; a normal end gives 0.
constexpr int failure_exit_status = 1;
constexpr int normal_exit_status = 0;

}  // namespace

Runtime::Runtime(std::string_view module_name, RuntimeServices services)
    : module_name_(module_name), services_(services) {
    active_runtime = this;
}

Runtime::~Runtime() {
    if (active_runtime == this) {
        active_runtime = nullptr;
    }
}

void Runtime::start_up() {
    common::Process& process = services_.process;
    process.ignore_broken_pipe();

    const common::DosVersion version = process.dos_version();
    if (version.major < 2) {
        release_display();
        process.restore_handlers();
        process.exit(failure_exit_status);
    }
    if (version.major == 2 && version.minor < 10) {
        end_start_up("Requires DOS 2.10 or later");
    }

    process.install_handlers(&on_processor_trap);

    if (services_.display != nullptr) {
        recorded_display_mode_ = services_.display->current_mode();
        display_recorded_ = true;
    }

    if (!process.memory_block_sufficient()) {
        end_start_up("Out of memory");
    }

    output_is_console_ = services_.console.is_console(common::StandardHandle::output);
    input_is_console_ = services_.console.is_console(common::StandardHandle::input);

    process.switch_break_checking_off();
}

void Runtime::end_start_up(std::string_view message) {
    release_display();
    services_.console.write(start_up_message_text(message));
    services_.process.restore_handlers();
    services_.process.exit(failure_exit_status);
    std::abort();  // exit never returns; the compiler cannot see that through the interface
}

void Runtime::fatal(const Error& error, FailureLocation location) {
    if (ending_) {
        // A failure while the run is already ending reports nothing more.
        run_end_sequence();
    }
    error_number_ = error.number;
    release_display();
    services_.console.write(fatal_report_text(error.number, module_name_, location));
    write_diagnostic(error);
    run_end_sequence();
}

void Runtime::write_diagnostic(const Error& error) {
    services_.console.write_error(diagnostic_line(module_name_, error));
}

void Runtime::end_of_run() {
    run_end_sequence();
}

void Runtime::run_end_sequence() {
    release_display();
    if (!ending_) {
        ending_ = true;
        close_open_files();
        closing_key_wait();
        put_display_back();
        hand_back();
    }
    services_.process.exit(error_number_ == ErrorNumber::none ? normal_exit_status
                                                              : failure_exit_status);
    std::abort();
}

void Runtime::clean_up() {
    close_open_files();
    put_display_back();
    hand_back();
}

void Runtime::hand_back() {
    services_.process.restore_break_checking();
    services_.process.restore_handlers();
}

void Runtime::take_back() {
    services_.process.ignore_broken_pipe();
    services_.process.install_handlers(&on_processor_trap);
    services_.process.switch_break_checking_off();
}

void Runtime::close_open_files() {
    if (services_.open_files != nullptr) {
        services_.open_files->close_all();
    }
}

void Runtime::closing_key_wait() {
    if (error_number_ == ErrorNumber::none || !input_is_console_ || !output_is_console_) {
        return;
    }
    services_.console.write("\r\nHit any key to return to system");
    services_.console.read_key_after_pause(closing_key_wait_pause);
    services_.console.write("\r\n");
}

// Once, at the first of the points that need it.
void Runtime::release_display() {
    if (services_.display != nullptr && !display_released_) {
        display_released_ = true;
        services_.display->release();
    }
}

void Runtime::put_display_back() {
    common::DisplayModeControl* display = services_.display;
    if (display == nullptr || !display_recorded_ || !display->was_used()) {
        return;
    }
    if (display->current_mode() != recorded_display_mode_) {
        display->set_mode(recorded_display_mode_);
    }
}

}  // namespace common
