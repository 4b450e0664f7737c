// stars in a web page: the star field on the page's canvas at the emulated
// machine's pace, its keys the page's. "+" and "-" change the number of
// stars, "q" quits; the page's status line then says that the run has ended.
#include "platform/screen/display_keyboard.hpp"
#include "platform/screen/paced_display.hpp"
#include "platform/web/web_console.hpp"
#include "platform/web/web_output.hpp"
#include "platform/web/web_process.hpp"
#include "stars/program_run.hpp"

int main() {
    platform::WebOutput output;
    platform::PacedDisplay display(output);
    platform::DisplayKeyboard keyboard(display);
    platform::WebConsole console(display, output);
    platform::WebProcess process(output);
    stars::run_program(display, keyboard, console, process);
}
