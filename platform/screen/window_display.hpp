// The PC display in a window on the user's desktop. The screen memory is shown
// at the display's refresh rate; every service costs its machine time
// (machine_clock.hpp), and the refresh happens at the points where the machine
// looks at real time, so the frame loop never waits for it. One thread.
//
// The window opens at the first mode set. Until then the display reports the
// 80-column text mode that a run finds at start. The pixel services are inline,
// so that the frame loop compiled for this display makes no call per pixel.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/key_buffer.hpp"
#include "platform/screen/machine_clock.hpp"
#include "platform/screen/screen_memory.hpp"
#include "platform/screen/video.hpp"

namespace platform {

class SdlWindow;

class WindowDisplay final : public common::DisplayModeControl {
  public:
    WindowDisplay();
    ~WindowDisplay() override;
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // The services of platform::Video. False when no window can be opened (no
    // display).
    bool set_video_mode(common::VideoMode number);
    int read_pixel(int column, int row) {
        used_ = true;
        charge(service_cost::pixel_read);
        return screen_.read_pixel(column, row);
    }
    void write_pixel(int column, int row, int colour) {
        used_ = true;
        charge(service_cost::pixel_write);
        screen_.write_pixel(column, row, colour);
    }
    void place_cursor(int row, int column);
    void write_line(std::string_view text);
    // Why the window could not be opened, when a mode set was refused for that.
    [[nodiscard]] std::string refusal_reason() const { return refusal_reason_; }

    common::DisplayMode current_mode() override { return screen_.mode(); }
    void set_mode(common::DisplayMode mode) override { set_video_mode(mode.number); }
    bool was_used() override { return used_; }

    // What the keyboards need.
    void charge_key_poll() { charge(service_cost::key_poll); }
    // Takes the window's pending events once; its keys go into the keyboard
    // buffer. PrintScreen writes the picture to a file of the current directory.
    void handle_events();
    [[nodiscard]] bool window_closed() const;
    std::optional<std::string> take_key() { return keys_.take(); }
    // Waits until `fd` has input (or its end, or an error), the window being
    // shown and its events taken meanwhile. False when the window was closed.
    bool wait_for_input(int fd);

  private:
    // Before a window is open no service costs time.
    void charge(MachineClock::RealClock::duration cost) {
        if (window_ != nullptr && clock_.charge(cost)) {
            keep_pace();
        }
    }
    void write_screenshot_file() const;
    void keep_pace();
    void catch_up();
    void refresh_if_due(MachineClock::RealClock::time_point now);

    ScreenMemory screen_;
    std::unique_ptr<SdlWindow> window_;
    std::chrono::nanoseconds refresh_period_{16'666'667};
    MachineClock clock_;
    KeyBuffer keys_;
    MachineClock::RealClock::time_point next_refresh_{};
    static constexpr std::chrono::milliseconds event_interval{1};
    MachineClock::RealClock::time_point events_taken_at_{};
    bool used_ = false;
    std::string refusal_reason_;
};

static_assert(Video<WindowDisplay>);

}  // namespace platform
