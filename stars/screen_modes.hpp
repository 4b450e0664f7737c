// The mode switches of the star field, each a fatal error 5 "Illegal function
// call" when the display does not offer the mode, reported at the program's own
// call with the display's reason on standard error.
#pragma once

#include <string>

#include "common/display_mode.hpp"
#include "common/failure_location.hpp"
#include "common/pc/video.hpp"
#include "common/runtime.hpp"

namespace stars {

// The fatal error of a mode the display did not offer, the display's reason on
// standard error.
void require_mode_set(bool mode_set, const std::string& refusal_reason, common::Runtime& runtime,
                      common::CallSite at);

// 25 rows of colour text: 40 columns when the text layout of `current` has 40,
// otherwise 80.
common::VideoMode text_mode_after(common::DisplayMode current);

// 320 x 200, 256 colours: screen cleared, default palette, text 40 x 25.
template <pc::Video Display>
void switch_to_256_colour_mode(Display& video, common::Runtime& runtime,
                               common::CallSite at = common::CallSite::here()) {
    const bool mode_set = video.set_video_mode(common::VideoMode::graphics_320x200);
    require_mode_set(mode_set, mode_set ? "" : pc::refusal_reason_of(video), runtime, at);
}

// 640 x 200, two colours: screen cleared, text 80 x 25.
template <pc::Video Display>
void switch_to_two_colour_mode(Display& video, common::Runtime& runtime,
                               common::CallSite at = common::CallSite::here()) {
    const bool mode_set = video.set_video_mode(common::VideoMode::graphics_640x200);
    require_mode_set(mode_set, mode_set ? "" : pc::refusal_reason_of(video), runtime, at);
}

// The text mode of the layout in force, cleared.
template <pc::Video Display>
void switch_to_text_mode(Display& video, common::Runtime& runtime,
                         common::CallSite at = common::CallSite::here()) {
    const bool mode_set = video.set_video_mode(text_mode_after(video.current_mode()));
    require_mode_set(mode_set, mode_set ? "" : pc::refusal_reason_of(video), runtime, at);
}

}  // namespace stars
