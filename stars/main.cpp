// stars: a 320 x 200 star field in a window, or in the terminal when there is
// no graphical display. "+" and "-" change the number of stars, "q" quits.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/standard_handles.hpp"
#include "platform/runtime/standard_output.hpp"
#include "platform/runtime/terminal_console.hpp"
#include "platform/screen/memory_display.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/window_display.hpp"
#include "platform/screen/window_keyboard.hpp"
#include "platform/terminal/display_choice.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/terminal/terminal_hand_back.hpp"
#include "platform/terminal/terminal_keyboard.hpp"
#include "stars/program_arguments.hpp"
#include "stars/random_source.hpp"
#include "stars/stars_program.hpp"

namespace {

constexpr int standard_output = 1;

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

// No display offers the modes: the first mode set is error 5, and `why` is
// the line on standard error.
[[noreturn]] void run_without_display(const std::string& why) {
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    platform::MemoryDisplay display(false, why);
    platform::MemoryKeyboard keyboard;
    run(display, console, process, keyboard);
}

}  // namespace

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

    const platform::DisplayChoice choice = platform::choose_display_for_this_process();
    switch (choice.kind) {
        case platform::DisplayKind::window:
            run_in_window();
        case platform::DisplayKind::terminal:
            run_in_terminal();
        case platform::DisplayKind::none:
            break;
    }
    // A display that was asked for and cannot be had says why; otherwise the
    // window's own refusal names what is missing (DISPLAY and WAYLAND_DISPLAY
    // unset, or a display that cannot be reached).
    if (!choice.complaint.empty()) {
        constexpr std::string_view program_prefix = "stars: ";
        run_without_display(choice.complaint.starts_with(program_prefix)
                                ? choice.complaint.substr(program_prefix.size())
                                : choice.complaint);
    }
    run_in_window();
}
