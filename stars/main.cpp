// stars: a 320 x 200 star field in a window. "+" and "-" change the number of
// stars, "q" quits.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/standard_handles.hpp"
#include "platform/runtime/standard_output.hpp"
#include "platform/runtime/terminal_console.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/window_display.hpp"
#include "platform/screen/window_keyboard.hpp"
#include "stars/program_arguments.hpp"
#include "stars/random_source.hpp"
#include "stars/stars_program.hpp"

int main(int argc, char** argv) {
    // --help and --version are answered before anything else: no window opens.
    if (const std::optional<std::string> answer =
            stars::answer_to_arguments(std::span(argv, static_cast<std::size_t>(argc)))) {
        return platform::print_to_standard_output(*answer) ? 0 : 1;
    }

    // Before the display connection is opened: on a closed standard input it
    // would be read as the keyboard, on a closed standard error it would receive
    // the window library's messages.
    platform::fill_closed_standard_handles();

    platform::TerminalConsole console;
    platform::LinuxProcess process;
    platform::WindowDisplay display;
    common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
    runtime.start_up();

    // The keys are the bytes of standard input when it is redirected, otherwise
    // the window's. This is not the console test of the run-time: /dev/null is
    // not the console, yet its keys are the window's.
    platform::WindowKeyboard window_keys(display);
    platform::StandardInputKeyboard input_keys(display);
    platform::Keyboard& keyboard = platform::keys_from_standard_input()
                                       ? static_cast<platform::Keyboard&>(input_keys)
                                       : window_keys;
    platform::SystemClock clock;
    stars::SeededRandomSource random;

    stars::run_stars<platform::WindowDisplay>(runtime, {display, keyboard, clock, random});
}
