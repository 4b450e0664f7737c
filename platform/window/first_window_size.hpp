// The size the window opens at: the largest whole multiple of 320 x 240 (so
// that every screen pixel is the same number of window pixels) whose height is
// at most about two thirds of the display's usable area, and which fits its
// width; 320 x 240 on a display smaller than that. "About": 7/10, so that a
// panel or a title bar does not cost 1920 x 1080 its 960 x 720. Examples:
// 640 x 480 on 1280 x 1024, 960 x 720 on 1920 x 1080, 1920 x 1440 on
// 3840 x 2160. The usable area is in the window system's units (logical
// points on a scaled Wayland output), as the window's size is.
#pragma once

namespace platform {

struct WindowExtent {
    int width_px = 0;
    int height_px = 0;
    friend bool operator==(const WindowExtent&, const WindowExtent&) = default;
};

[[nodiscard]] WindowExtent first_window_size(int usable_width_px, int usable_height_px);

}  // namespace platform
