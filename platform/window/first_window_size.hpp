// The size the window opens at: the largest whole multiple of 320 x 240 (so
// that every screen pixel is the same number of window pixels) whose height is
// at most about two thirds of the display's usable area, and which fits its
// width. "About": 7/10, so that a panel or a title bar does not cost
// 1920 x 1080 its 960 x 720. Never below 640 x 480 where 640 x 480 with the
// window manager's frame around it fits the usable area: a 320 x 240 window
// is too small to look at, and the two-thirds rule alone gives it to every
// screen under 686 pixels high (800 x 600 among them). 320 x 240 where even
// that does not fit. Examples: 640 x 480 on 800 x 600, 1024 x 768 and
// 1280 x 1024, 960 x 720 on 1920 x 1080, 1920 x 1440 on 3840 x 2160,
// 320 x 240 on 640 x 480. The usable area and the frame are in the window
// system's units (logical points on a scaled Wayland output), as the window's
// size is.
#pragma once

namespace platform {

struct WindowExtent {
    int width_px = 0;
    int height_px = 0;
    friend bool operator==(const WindowExtent&, const WindowExtent&) = default;
};

// What a frame adds to the window's own area: borders and title bar.
struct FrameExtent {
    int width_px = 0;
    int height_px = 0;
};

// The frame taken where the window manager does not tell its own: a title bar
// and borders of the usual sizes, generously.
inline constexpr FrameExtent frame_allowance{10, 50};

[[nodiscard]] WindowExtent first_window_size(int usable_width_px, int usable_height_px,
                                             FrameExtent frame);

// Whether the frame decides the first size on this usable area, so that it is
// worth asking the window manager for it.
[[nodiscard]] bool frame_decides_first_size(int usable_width_px, int usable_height_px);

}  // namespace platform
