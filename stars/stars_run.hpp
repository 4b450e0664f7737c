// The run of `stars`, as every build of the program has it, on the display,
// keyboard and clock that its `main` hands in (the paced display in a window,
// the terminal or the page, or the memory display offering no mode; the
// memory display in the tests):
//
//   run-time start-up -> seed from the clock -> 256-colour mode
//   -> 50 stars, star 1 respawned -> frames ... "q" -> two-colour mode
//   -> text mode -> end of run
//
// An exception is a failure of the run-time itself, reported as its fatal
// errors are, after the display has let go: memory that cannot be had is "Out
// of memory" (7), anything else an error the run-time has no message for
// ("Unprintable error", 255), its text the reason on standard error.
#pragma once

#include <exception>
#include <new>

#include "common/console.hpp"
#include "common/fatal_report.hpp"
#include "common/pc/keyboard.hpp"
#include "common/pc/time_of_day.hpp"
#include "common/pc/video.hpp"
#include "common/process.hpp"
#include "common/runtime.hpp"
#include "stars/random_source.hpp"
#include "stars/screen_modes.hpp"
#include "stars/star_field.hpp"

namespace stars {

template <pc::Video Display>
struct StarsServices {
    Display& video;
    pc::Keyboard& keyboard;
    pc::TimeOfDayClock& clock;
    RandomSource& random;
};

// Coming from the two-colour mode's 80-column layout the text screen has 80
// columns; straight from the 256-colour mode it would have 40.
template <pc::Video Display>
[[noreturn]] void quit(Display& video, common::Runtime& runtime) {
    switch_to_two_colour_mode(video, runtime);
    switch_to_text_mode(video, runtime);
    runtime.end_of_run();
}

// The run after the run-time's start-up. Never returns: the run ends through
// `runtime` (end of run, or a fatal error).
template <pc::Video Display>
[[noreturn]] void run_stars(common::Runtime& runtime, StarsServices<Display> services) {
    // Seeded before the screen is touched, so the pattern depends on the time
    // the program was started.
    services.random.seed(seconds_since_midnight(services.clock.time_of_day()));
    switch_to_256_colour_mode(services.video, runtime);

    StarField<Display> field(services.video, services.keyboard, services.random);
    field.start();
    while (true) {
        switch (field.run_frame()) {
            case FrameEnd::next_frame:
                break;
            case FrameEnd::quit:
                quit(services.video, runtime);
            case FrameEnd::input_ended:
                runtime.end_of_run();
        }
    }
}

// The whole run: the run-time's start-up, the star field, and the end of the
// run or the run-time's report of a failure. The console and the process are
// the host's: the terminal and Linux natively, the page in the browser.
template <pc::Video Display>
[[noreturn]] void run_program(Display& display, pc::Keyboard& keyboard, pc::TimeOfDayClock& clock,
                              common::Console& console, common::Process& process) {
    common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
    runtime.start_up();
    SeededRandomSource random;
    try {
        run_stars<Display>(runtime, {display, keyboard, clock, random});
    } catch (const std::bad_alloc&) {
        runtime.fatal(common::ErrorNumber::out_of_memory);
    } catch (const std::exception& failure) {
        runtime.fatal({common::ErrorNumber::unprintable_error, "", failure.what()});
    } catch (...) {
        runtime.fatal(common::ErrorNumber::unprintable_error);
    }
}

}  // namespace stars
