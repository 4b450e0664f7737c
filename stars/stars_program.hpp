// The whole run of `stars` after the run-time's start-up: the start-up
// sequence, frames without end, and the quit sequence.
//
//   seed from the clock -> 256-colour mode -> 50 stars, star 1 respawned
//   -> frames ... "q" -> two-colour mode -> text mode -> end of run
//
// Compiled for the display the program runs on: the paced display, in a
// window or the terminal, or the memory display offering no mode where
// STARS_DISPLAY forces a terminal that cannot be had or names no display; the
// memory display in the tests.
#pragma once

#include "common/runtime.hpp"
#include "platform/screen/keyboard.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/video.hpp"
#include "stars/random_source.hpp"
#include "stars/screen_modes.hpp"
#include "stars/star_field.hpp"

namespace stars {

template <platform::Video Display>
struct StarsServices {
    Display& video;
    platform::Keyboard& keyboard;
    platform::TimeOfDayClock& clock;
    RandomSource& random;
};

// Coming from the two-colour mode's 80-column layout the text screen has 80
// columns; straight from the 256-colour mode it would have 40.
template <platform::Video Display>
[[noreturn]] void quit(Display& video, common::Runtime& runtime) {
    switch_to_two_colour_mode(video, runtime);
    switch_to_text_mode(video, runtime);
    runtime.end_of_run();
}

// Never returns: the run ends through `runtime` (end of run, or a fatal error).
template <platform::Video Display>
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

}  // namespace stars
