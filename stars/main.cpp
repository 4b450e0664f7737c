// stars: a 320 x 200 star field in a window. "+" and "-" change the number of
// stars, "q" quits.
#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/terminal_console.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/window_display.hpp"
#include "platform/screen/window_keyboard.hpp"
#include "stars/random_source.hpp"
#include "stars/stars_program.hpp"

int main() {
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    platform::WindowDisplay display;
    common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
    runtime.start_up();

    // With standard input the console the keys are the window's; otherwise
    // they are the bytes of standard input.
    platform::WindowKeyboard window_keys(display);
    platform::StandardInputKeyboard input_keys(display);
    platform::Keyboard& keyboard =
        runtime.input_is_console() ? static_cast<platform::Keyboard&>(window_keys) : input_keys;
    platform::SystemClock clock;
    stars::SeededRandomSource random;

    stars::run_stars(runtime, {display, keyboard, clock, random});
}
