// stars: a 320 x 200 star field in a window, or in the terminal when there is
// no graphical display. "+" and "-" change the number of stars, "q" quits.
#include <string>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "platform/posix_io.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/standard_handles.hpp"
#include "platform/runtime/terminal_console.hpp"
#include "platform/screen/memory_display.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/window_display.hpp"
#include "platform/screen/window_keyboard.hpp"
#include "platform/terminal/display_choice.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/terminal/terminal_hand_back.hpp"
#include "platform/terminal/terminal_keyboard.hpp"
#include "stars/random_source.hpp"
#include "stars/stars_program.hpp"

namespace {

constexpr int standard_output = 1;
constexpr int standard_error = 2;

template <platform::Video Display>
[[noreturn]] void run(Display& display, common::Console& console, common::Process& process,
                      platform::Keyboard& keyboard) {
    common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
    runtime.start_up();
    platform::SystemClock clock;
    stars::SeededRandomSource random;
    stars::run_stars<Display>(runtime, {display, keyboard, clock, random});
}

// The keys are the bytes of standard input when it is redirected, otherwise
// the display's. This is not the console test of the run-time: /dev/null is
// not the console, yet its keys are the window's.
template <typename DisplayKeys, typename InputKeys>
platform::Keyboard& chosen_keyboard(DisplayKeys& display_keys, InputKeys& input_keys) {
    if (platform::keys_from_standard_input()) {
        return input_keys;
    }
    return display_keys;
}

[[noreturn]] void run_in_window() {
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    platform::WindowDisplay display;
    platform::WindowKeyboard window_keys(display);
    platform::StandardInputKeyboard input_keys(display);
    run(display, console, process, chosen_keyboard(window_keys, input_keys));
}

// The terminal is given back before the run-time writes to it and before the
// process ends.
[[noreturn]] void run_in_terminal() {
    platform::TerminalConsole terminal_console;
    platform::LinuxProcess linux_process;
    platform::TerminalDisplay display(standard_output);
    platform::HandingBackConsole console(terminal_console, display);
    platform::HandingBackProcess process(linux_process, display);
    platform::TerminalKeyboard terminal_keys(display);
    platform::TerminalInputKeyboard input_keys(display);
    run(display, console, process, chosen_keyboard(terminal_keys, input_keys));
}

// No display offers the modes: the first mode set is error 5.
[[noreturn]] void run_without_display() {
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    platform::MemoryDisplay display(false);
    platform::MemoryKeyboard keyboard;
    run(display, console, process, keyboard);
}

}  // namespace

int main() {
    // Before the display connection is opened: on a closed standard input it
    // would be read as the keyboard, on a closed standard error it would receive
    // the window library's messages.
    platform::fill_closed_standard_handles();

    const platform::DisplayChoice choice = platform::choose_display_for_this_process();
    if (!choice.complaint.empty()) {
        (void)platform::write_all(standard_error, choice.complaint + "\n");
    }
    switch (choice.kind) {
        case platform::DisplayKind::window:
            run_in_window();
        case platform::DisplayKind::terminal:
            run_in_terminal();
        case platform::DisplayKind::none:
            break;
    }
    run_without_display();
}
