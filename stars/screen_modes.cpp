#include "stars/screen_modes.hpp"

namespace stars {

namespace {

void switch_mode(platform::Video& video, std::uint8_t number, common::Runtime& runtime,
                 common::CallSite at) {
    if (!video.set_video_mode(number)) {
        runtime.fatal({common::ErrorNumber::illegal_function_call, "", video.refusal_reason()},
                      at.location());
    }
}

}  // namespace

void switch_to_256_colour_mode(platform::Video& video, common::Runtime& runtime,
                               common::CallSite at) {
    switch_mode(video, platform::video_mode_320x200, runtime, at);
}

void switch_to_two_colour_mode(platform::Video& video, common::Runtime& runtime,
                               common::CallSite at) {
    switch_mode(video, platform::video_mode_640x200, runtime, at);
}

void switch_to_text_mode(platform::Video& video, common::Runtime& runtime, common::CallSite at) {
    const bool forty_columns = video.current_mode().text_columns == 40;
    switch_mode(video,
                forty_columns ? platform::video_mode_text_40x25 : platform::video_mode_text_80x25,
                runtime, at);
}

}  // namespace stars
