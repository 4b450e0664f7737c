// stars: a 320 x 200 star field in a window, or in the terminal when there is
// no graphical display. "+" makes the stars fewer, "-" more, "q" quits.
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/fatal_report.hpp"
#include "common/pc/display_keyboard.hpp"
#include "common/pc/memory_display.hpp"
#include "common/pc/paced_display.hpp"
#include "platform/pc/standard_input_keyboard.hpp"
#include "platform/pc/system_clock.hpp"
#include "platform/pc/thread_real_time.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/raw_terminal.hpp"
#include "platform/runtime/standard_handles.hpp"
#include "platform/runtime/standard_output.hpp"
#include "platform/runtime/terminal_console.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "platform/window/sdl_video.hpp"
#include "platform/window/window_output.hpp"
#include "stars/display_choice.hpp"
#include "stars/program_arguments.hpp"
#include "stars/star_field_icon.hpp"
#include "stars/stars_run.hpp"

namespace {

constexpr int standard_output = 1;

// The run on this host: its time of day is the host's local time, its console
// the terminal, its process Linux's.
template <pc::Video Display>
[[noreturn]] void run(Display& display, pc::Keyboard& keyboard) {
    platform::SystemClock clock;
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    stars::run_program(display, keyboard, clock, console, process);
}

// An exception where none may pass (a destructor, a noexcept function, the
// report itself failing) ends the run as C++ does, by abort, but not with the
// terminal left raw: its settings and screen are given back first.
[[noreturn]] void on_terminate() {
    platform::RawTerminal::put_back();
    std::abort();
}

// The star field shown on `output` at the emulated machine's pace. The keys
// are the bytes of standard input when it is redirected, otherwise the
// display's. This is not the console test of the run-time: /dev/null is not
// the console, yet its keys are the display's.
[[noreturn]] void run_on(pc::DisplayOutput& output) {
    platform::ThreadRealTime time;
    pc::PacedDisplay display(output, time);
    pc::DisplayKeyboard display_keys(display);
    platform::StandardInputKeyboard input_keys(display);
    if (platform::keys_from_standard_input()) {
        run(display, input_keys);
    }
    run(display, display_keys);
}

// No display offers the modes: the first mode set is error 5, and `why` is
// the line on standard error.
[[noreturn]] void run_without_display(const std::string& why) {
    pc::MemoryDisplay display(false, why);
    pc::MemoryKeyboard keyboard;
    run(display, keyboard);
}

std::optional<std::string_view> forced_display() {
    const char* forced = std::getenv("STARS_DISPLAY");
    return forced == nullptr ? std::nullopt : std::optional<std::string_view>(forced);
}

// The window's icon, drawn at run time with the code that drew the package's
// icon files: the same picture, and nothing to find on disk.
platform::WindowIcon star_field_icon() {
    constexpr int icon_size_px = 64;
    return {icon_size_px, stars::StarFieldIcon().rgba(icon_size_px)};
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything can write or take long: a library's message into a
    // closed pipe loses the text, and Ctrl-C during the start-up (the window
    // library's may take a while) is a break, ignored as the run ignores it.
    platform::ignore_breaks_and_broken_pipes_from_the_start();
    std::set_terminate(&on_terminate);

    // --help and --version are answered before anything else: no window opens.
    if (const std::optional<std::string> answer =
            stars::answer_to_arguments(std::span(argv, static_cast<std::size_t>(argc)))) {
        return platform::print_to_standard_output(*answer) ? 0 : 1;
    }

    // Before the display connection is opened: on a closed standard input it
    // would be read as the keyboard, on a closed standard error it would receive
    // the window library's messages.
    platform::fill_closed_standard_handles();
    // A screenshot beyond the file-size limit makes the write fail (EFBIG)
    // rather than end the run, so that its part can be removed.
    (void)std::signal(SIGXFSZ, SIG_IGN);

    // The window library is tried only on a desktop that the environment names
    // (sdl_video.hpp): on a text console it could take the whole screen, where
    // the user sits at the terminal. Started for the check, it stays up for the
    // window; refused, its reason is the line on standard error.
    std::unique_ptr<platform::SdlVideo> video;
    std::string no_window;
    const stars::DisplayChoice choice = stars::choose_display(
        forced_display(),
        [&video, &no_window] {
            video = platform::SdlVideo::start(no_window);
            return video != nullptr;
        },
        platform::is_terminal(standard_output));
    switch (choice.kind) {
        case stars::DisplayKind::window: {
            platform::WindowOutput window(std::move(video), &star_field_icon);
            run_on(window);
        }
        case stars::DisplayKind::terminal: {
            platform::TerminalOutput terminal(standard_output);
            run_on(terminal);
        }
        case stars::DisplayKind::none:
            break;
    }
    // A display that was asked for and cannot be had says why; otherwise the
    // window's refusal names what is missing (DISPLAY and WAYLAND_DISPLAY
    // unset, or a display that cannot be reached).
    run_without_display(choice.complaint.empty() ? no_window : choice.complaint);
}
