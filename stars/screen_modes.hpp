// The mode switches of the star field, each a fatal error 5 "Illegal function
// call" when the display does not offer the mode, reported at the program's own
// call with the display's reason on standard error.
#pragma once

#include "common/failure_location.hpp"
#include "common/runtime.hpp"
#include "platform/screen/video.hpp"

namespace stars {

// 320 x 200, 256 colours: screen cleared, default palette, text 40 x 25.
void switch_to_256_colour_mode(platform::Video& video, common::Runtime& runtime,
                               common::CallSite at = common::CallSite::here());

// 640 x 200, two colours: screen cleared, text 80 x 25.
void switch_to_two_colour_mode(platform::Video& video, common::Runtime& runtime,
                               common::CallSite at = common::CallSite::here());

// 25 rows of colour text, cleared: 40 columns when the text layout in force has
// 40, otherwise 80.
void switch_to_text_mode(platform::Video& video, common::Runtime& runtime,
                         common::CallSite at = common::CallSite::here());

}  // namespace stars
