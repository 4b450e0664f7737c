#include "platform/window/first_window_size.hpp"

#include <algorithm>

namespace platform {

namespace {

constexpr int unit_width_px = 320;
constexpr int unit_height_px = 240;
constexpr int least_width_px = 2 * unit_width_px;
constexpr int least_height_px = 2 * unit_height_px;

}  // namespace

WindowExtent first_window_size(int usable_width_px, int usable_height_px, FrameExtent frame) {
    const int by_height = usable_height_px * 7 / 10 / unit_height_px;
    const int by_width = usable_width_px / unit_width_px;
    int multiple = std::max(1, std::min(by_height, by_width));
    const bool least_fits = least_width_px + frame.width_px <= usable_width_px &&
                            least_height_px + frame.height_px <= usable_height_px;
    if (multiple < 2 && least_fits) {
        multiple = 2;
    }
    return {unit_width_px * multiple, unit_height_px * multiple};
}

bool frame_decides_first_size(int usable_width_px, int usable_height_px) {
    return first_window_size(usable_width_px, usable_height_px, {}) !=
           first_window_size(usable_width_px, usable_height_px,
                             {usable_width_px, usable_height_px});
}

}  // namespace platform
