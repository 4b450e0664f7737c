// The part of the display that the end of a run needs: the mode found at start
// is set again when the program used the display and left another mode behind,
// and what the display took (a terminal) is let go before the run-time writes.
#pragma once

#include <cstdint>

namespace common {

// The PC video mode numbers that a display offers.
enum class VideoMode : std::uint8_t {
    text_40x25 = 0x01,
    text_80x25 = 0x03,  // the mode found at start
    graphics_640x200 = 0x06,
    graphics_320x200 = 0x13,
};

struct DisplayMode {
    VideoMode number = VideoMode::text_80x25;
    std::uint8_t text_columns = 80;
    std::uint8_t text_rows = 25;

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

inline constexpr DisplayMode text_mode_80x25{VideoMode::text_80x25, 80, 25};
inline constexpr DisplayMode text_mode_40x25{VideoMode::text_40x25, 40, 25};
inline constexpr DisplayMode graphics_mode_320x200{VideoMode::graphics_320x200, 40, 25};
inline constexpr DisplayMode graphics_mode_640x200{VideoMode::graphics_640x200, 80, 25};

class DisplayModeControl {
  public:
    virtual ~DisplayModeControl() = default;

    virtual DisplayMode current_mode() = 0;
    virtual void set_mode(DisplayMode mode) = 0;
    // False until the program's first screen operation.
    virtual bool was_used() = 0;
    // Lets go of what the display took, before the run-time writes anything (a
    // fatal error's report, the closing key wait) and before the end of the run,
    // so that the text lands on the screen the user had rather than on the
    // picture. Nothing is shown afterwards; mode sets still count.
    virtual void release() {}
};

}  // namespace common
