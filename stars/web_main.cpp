// stars in a web page: the star field on the page's canvas at the emulated
// machine's pace, its keys the page's. "+" and "-" change the number of
// stars, "q" quits; the page's status line then says that the run has ended.
#include "common/pc/display_keyboard.hpp"
#include "common/pc/paced_display.hpp"
#include "platform/pc/system_clock.hpp"
#include "platform/web/web_console.hpp"
#include "platform/web/web_output.hpp"
#include "platform/web/web_process.hpp"
#include "platform/web/web_real_time.hpp"
#include "stars/stars_run.hpp"

int main() {
    platform::WebOutput output;
    platform::WebRealTime time;
    pc::PacedDisplay display(output, time);
    time.set_picture_waiting([&display] { return display.picture_waiting(); });
    pc::DisplayKeyboard keyboard(display);
    platform::SystemClock clock;
    platform::WebConsole console(display);
    platform::WebProcess process(display);
    stars::run_program(display, keyboard, clock, console, process);
}
