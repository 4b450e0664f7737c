// The whole run of `stars` after the run-time's start-up: the start-up
// sequence, frames without end, and the quit sequence.
//
//   seed from the clock -> 256-colour mode -> 50 stars, star 1 respawned
//   -> frames ... "q" -> two-colour mode -> text mode -> end of run
#pragma once

#include "common/runtime.hpp"
#include "platform/screen/keyboard.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/video.hpp"
#include "stars/random_source.hpp"

namespace stars {

struct StarsServices {
    platform::Video& video;
    platform::Keyboard& keyboard;
    platform::TimeOfDayClock& clock;
    RandomSource& random;
};

// Never returns: the run ends through `runtime` (end of run, or a fatal error).
[[noreturn]] void run_stars(common::Runtime& runtime, StarsServices services);

}  // namespace stars
