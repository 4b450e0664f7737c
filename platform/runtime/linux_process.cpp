#include "platform/runtime/linux_process.hpp"

#include <unistd.h>

#include <array>

#include "common/error_number.hpp"

namespace platform {

namespace {

common::TrapHandler trap_handler = nullptr;

void on_sigfpe(int /*signal_number*/, siginfo_t* info, void* /*context*/) {
    // An integer overflow trap inside an operation is error 5; every other
    // arithmetic trap the programs can meet is a divide fault.
    const auto number = (info != nullptr && info->si_code == FPE_INTOVF)
                            ? common::ErrorNumber::illegal_function_call
                            : common::ErrorNumber::division_by_zero;
    if (trap_handler != nullptr) {
        trap_handler(number);
    }
    _exit(1);
}

struct sigaction ignoring() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return action;
}

// What ignore_breaks_and_broken_pipes_from_the_start() found.
struct FoundAtStart {
    int signal_number;
    bool recorded = false;
    struct sigaction action {};
};
std::array<FoundAtStart, 3> found_at_start{{{SIGPIPE}, {SIGINT}, {SIGQUIT}}};

const struct sigaction* action_found_at_start(int signal_number) {
    for (const FoundAtStart& found : found_at_start) {
        if (found.signal_number == signal_number && found.recorded) {
            return &found.action;
        }
    }
    return nullptr;
}

}  // namespace

void ignore_breaks_and_broken_pipes_from_the_start() {
    const struct sigaction action = ignoring();
    for (FoundAtStart& found : found_at_start) {
        if (sigaction(found.signal_number, &action, &found.action) == 0) {
            found.recorded = true;
        }
    }
}

void LinuxProcess::save_and_set(int signal_number, Saved& saved, const struct sigaction& action) {
    struct sigaction previous {};
    sigaction(signal_number, &action, &previous);
    if (!saved.recorded) {
        // Ignored since the start of `main`: the disposition before that counts.
        const struct sigaction* at_start = action_found_at_start(signal_number);
        saved.action = at_start != nullptr ? *at_start : previous;
        saved.recorded = true;
    }
}

void LinuxProcess::put_back(int signal_number, Saved& saved) {
    if (saved.recorded) {
        sigaction(signal_number, &saved.action, nullptr);
        saved.recorded = false;
    }
}

void LinuxProcess::ignore_broken_pipe() {
    save_and_set(SIGPIPE, broken_pipe_, ignoring());
}

void LinuxProcess::install_handlers(common::TrapHandler on_trap) {
    trap_handler = on_trap;
    struct sigaction action {};
    action.sa_sigaction = &on_sigfpe;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    save_and_set(SIGFPE, trap_, action);
}

void LinuxProcess::restore_handlers() {
    put_back(SIGFPE, trap_);
    put_back(SIGPIPE, broken_pipe_);
}

void LinuxProcess::switch_break_checking_off() {
    save_and_set(SIGINT, interrupt_, ignoring());
    save_and_set(SIGQUIT, quit_, ignoring());
}

void LinuxProcess::restore_break_checking() {
    put_back(SIGINT, interrupt_);
    put_back(SIGQUIT, quit_);
}

void LinuxProcess::exit(int status) {
    _exit(status);
}

}  // namespace platform
