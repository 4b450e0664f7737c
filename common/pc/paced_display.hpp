// The PC display of the star field as the emulated machine runs it: the
// screen memory shown on an output (display_output.hpp: the window, the
// terminal or the page). Every service costs its machine time (machine_clock.hpp), and the
// machine is held back to real time where it looks at it; a refresh that falls
// due is handed to the output there, so the frame loop never waits for it:
// the changes of the screen are collected into a frame (screen_frame.hpp),
// the same for every output. One thread.
//
// The output opens at the first mode set. Until then the display reports the
// 80-column text mode that a run finds at start, and no service costs time.
// The pixel services are inline, so that the frame loop compiled for this
// display makes no call per pixel: only a due refresh leaves the inline path.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pc/display_output.hpp"
#include "common/pc/key_buffer.hpp"
#include "common/pc/machine_clock.hpp"
#include "common/pc/real_time.hpp"
#include "common/pc/screen_frame.hpp"
#include "common/pc/screen_memory.hpp"
#include "common/pc/video.hpp"

namespace pc {

class PacedDisplay final : public common::DisplayModeControl {
  public:
    using RealClock = MachineClock::RealClock;

    // Input is taken from the output at most once in this much real time: a
    // frame without stars polls the keyboard a thousand times a second, and
    // each look at the window's or the terminal's input costs a system call.
    static constexpr std::chrono::milliseconds input_interval{1};

    // `time` is the host's real time, which the machine is held to.
    PacedDisplay(DisplayOutput& output, RealTime& time);
    PacedDisplay(const PacedDisplay&) = delete;
    PacedDisplay& operator=(const PacedDisplay&) = delete;

    // The services of pc::Video. False when the output cannot be opened.
    // A mode set takes its time in real time too, as a monitor's switch does:
    // it waits until real time has caught up with the machine, so that the
    // quit sequence's two mode sets keep the picture on screen for their 10 ms.
    // The first one opens the output, which is its switch: it costs what the
    // opening took.
    bool set_video_mode(common::VideoMode number);
    // A graphics screen was set by a mode set, which made the display used:
    // only a pixel service that finds no pixel there (a text screen) says so.
    int read_pixel(int column, int row) {
        charge(service_cost::pixel_read);
        const int colour = screen_.read_pixel(column, row);
        if (colour < 0) {
            used_ = true;
        }
        return colour;
    }
    void write_pixel(int column, int row, int colour) {
        charge(service_cost::pixel_write);
        if (!screen_.write_pixel(column, row, colour)) {
            used_ = true;
        }
    }
    void place_cursor(int row, int column);
    void write_line(std::string_view text);
    // Why the output could not be opened, when a mode set was refused for that.
    [[nodiscard]] std::string refusal_reason() const { return refusal_reason_; }

    common::DisplayMode current_mode() override { return screen_.mode(); }
    void set_mode(common::DisplayMode mode) override { set_video_mode(mode.number); }
    bool was_used() override { return used_; }
    // The output gives back what it took; the machine keeps its pace.
    void release() override;
    // Whether the screen holds changes that no frame has shown yet: a host
    // whose sleep can end at the screen's next picture (the page's animation
    // frame) asks for it only then.
    [[nodiscard]] bool picture_waiting() const { return open_ && screen_.has_changes(); }
    // Presents the screen now, refresh due or not: the last picture of a run
    // whose end leaves the output as it is (the page).
    void present_now();
    // The closing key wait of a console that is this display (the page's):
    // the keys typed during `pause` are dropped, then the first key is waited
    // for, the picture refreshed meanwhile. The keys are the output's, also
    // after release (an output that shows the run to its end). False when the
    // output closed first.
    bool wait_for_key_after(std::chrono::milliseconds pause);

    // What the keyboards need.
    void charge_key_poll() { charge(service_cost::key_poll); }
    // Takes the output's input into the keyboard buffer, at most once an input
    // interval. False once the output was closed or hung up.
    bool take_input();
    std::optional<std::string> take_key() { return keys_.take(); }
    // What waits for the host's input (redirected standard input): true once
    // it has come (or its end, or an error), false when `until` passed first;
    // without `until` it waits as long as it takes.
    using InputWait = std::function<bool(std::optional<RealClock::time_point> until)>;
    // Waits on `input_ready`, the picture being refreshed and the output's
    // input taken meanwhile. False when the output was closed or hung up.
    bool wait_for_input(const InputWait& input_ready);

  private:
    // Before the output is open no service costs time.
    void charge(RealClock::duration cost) {
        if (open_ && clock_.charge(cost)) {
            keep_pace();
        }
    }
    bool open_output();
    void keep_pace();
    void catch_up();
    void refresh_if_due(RealClock::time_point now);
    void present_first_frame();
    void present_first_frame_before_waiting();
    // The screen's changes since the last frame, drawn into the picture and
    // handed to the output as the next frame.
    void present();
    [[nodiscard]] ScreenFrame frame(bool with_changes) const;
    [[nodiscard]] bool showing() const { return open_ && !released_; }

    // Until the output tells its own.
    static constexpr std::chrono::nanoseconds default_refresh_period{16'666'667};

    ScreenMemory screen_;
    // The picture as the last frame showed it, and that frame's changes.
    std::vector<std::uint8_t> picture_;
    std::vector<PictureRect> changes_;
    int picture_width_px_ = 0;
    bool whole_ = false;
    bool open_ = false;
    MachineClock clock_;  // made anew when the output opens
    DisplayOutput& output_;
    RealTime& time_;
    std::chrono::nanoseconds refresh_period_ = default_refresh_period;
    RealClock::time_point next_refresh_{};
    long presented_signal_ = -1;  // of the output's picture signal, if it has one
    // After a mode set the first frame waits for what the program draws: it
    // goes out when the machine first waits for real time (it has run a
    // refresh ahead, or waits for input), or at the refresh a period later,
    // whichever comes first. So the first picture seen is not the mode set's
    // blank screen, nor a frame half drawn around its first key poll (the
    // stars without the caption written after it), and it costs no wait.
    std::optional<RealClock::time_point> first_frame_due_;
    KeyBuffer keys_;
    RealClock::time_point input_taken_at_{};
    bool closed_ = false;
    bool released_ = false;
    bool used_ = false;
    std::string refusal_reason_;
};

static_assert(Video<PacedDisplay>);

}  // namespace pc
