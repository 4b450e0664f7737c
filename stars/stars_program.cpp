#include "stars/stars_program.hpp"

#include "stars/screen_modes.hpp"
#include "stars/star_field.hpp"

namespace stars {

namespace {

// Coming from the two-colour mode's 80-column layout the text screen has 80
// columns; straight from the 256-colour mode it would have 40.
[[noreturn]] void quit(platform::Video& video, common::Runtime& runtime) {
    switch_to_two_colour_mode(video, runtime);
    switch_to_text_mode(video, runtime);
    runtime.end_of_run();
}

}  // namespace

void run_stars(common::Runtime& runtime, StarsServices services) {
    // Seeded before the screen is touched, so the pattern depends on the time
    // the program was started.
    services.random.seed(seconds_since_midnight(services.clock.time_of_day()));
    switch_to_256_colour_mode(services.video, runtime);

    StarField field(services.video, services.keyboard, services.random);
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
