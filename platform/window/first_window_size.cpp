#include "platform/window/first_window_size.hpp"

#include <algorithm>

namespace platform {

WindowExtent first_window_size(int usable_width_px, int usable_height_px) {
    constexpr int unit_width_px = 320;
    constexpr int unit_height_px = 240;
    const int by_height = usable_height_px * 7 / 10 / unit_height_px;
    const int by_width = usable_width_px / unit_width_px;
    const int multiple = std::max(1, std::min(by_height, by_width));
    return {unit_width_px * multiple, unit_height_px * multiple};
}

}  // namespace platform
