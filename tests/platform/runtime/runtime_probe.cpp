// A program over the real run-time for the end-to-end tests.
//   runtime_probe normal          start-up, then the normal end
//   runtime_probe fatal N         start-up, then fatal error N
//   runtime_probe sleep MS        start-up, sleep, then the normal end
//   runtime_probe late-fatal MS   start-up, sleep, then fatal error 53
//   runtime_probe divide 0        start-up, then an integer division by zero
//   runtime_probe signals         prints the ignored-signal mask during the run and
//                                 after the clean-up that precedes a hand-over
//   runtime_probe early-signals   the same, with breaks and broken pipes ignored from
//                                 the first step of main, as stars ignores them
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/terminal_console.hpp"
#include "tests/support/ignored_signals.hpp"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "normal";
    if (mode == "early-signals") {
        platform::ignore_breaks_and_broken_pipes_from_the_start();
    }
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    common::Runtime runtime(common::kaldover_module_name, {console, process});
    runtime.start_up();

    const int value = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "fatal") {
        runtime.fatal(static_cast<common::ErrorNumber>(value), {0x0ABC, 0x0123});
    }
    if (mode == "sleep" || mode == "late-fatal") {
        std::this_thread::sleep_for(std::chrono::milliseconds(value));
    }
    if (mode == "late-fatal") {
        runtime.fatal(common::ErrorNumber::file_not_found, {0x0ABC, 0x0123});
    }
    if (mode == "divide") {
        // The divisor comes from the command line, so the division really runs.
        console.write(std::to_string(1000 / value));
    }
    if (mode == "signals" || mode == "early-signals") {
        console.write("during " + test_support::ignored_signal_mask() + "\n");
        runtime.clean_up();
        console.write("after " + test_support::ignored_signal_mask() + "\n");
    }
    runtime.end_of_run();
}
