// The PC display in the terminal that standard output is: the screen memory
// drawn as pixel graphics when the terminal offers them (sixel or kitty
// images), otherwise in braille text cells; only what changed is sent, at most
// once a refresh (60 per second). Every service costs its machine time as in
// the window (machine_clock.hpp), and the refresh happens where the machine
// looks at real time, so the speed is the window's. One thread.
//
// The terminal is taken at the first mode set (terminal_session.hpp); until
// then the display reports the 80-column text mode that a run finds at start.
// Once it is given back nothing more is drawn.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/key_buffer.hpp"
#include "platform/screen/machine_clock.hpp"
#include "platform/screen/screen_memory.hpp"
#include "platform/screen/video.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace platform {

class TerminalSession;
class CellPicture;
class PixelPicture;

// How a terminal display draws.
enum class TerminalDrawing { cells, sixel, kitty };

class TerminalDisplay final : public common::DisplayModeControl {
  public:
    explicit TerminalDisplay(int output_fd);
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // The services of platform::Video. False when the terminal cannot be taken.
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

    common::DisplayMode current_mode() override { return screen_.mode(); }
    void set_mode(common::DisplayMode mode) override { set_video_mode(mode.number); }
    bool was_used() override { return used_; }

    // What the keyboards need.
    void charge_key_poll() { charge(service_cost::key_poll); }
    // Takes the bytes the terminal sent; its keys go into the keyboard buffer.
    // False once the terminal's input has ended.
    bool handle_input();
    std::optional<std::string> take_key() { return keys_.take(); }
    // Waits until `fd` has input (or its end, or an error), the picture being
    // refreshed meanwhile.
    void wait_for_input(int fd);

    // Puts the terminal back as it was found. Nothing is drawn afterwards.
    void give_back();

    [[nodiscard]] std::optional<TerminalDrawing> drawing() const;

  private:
    void charge(MachineClock::RealClock::duration cost) {
        if (session_ != nullptr && clock_.charge(cost)) {
            keep_pace();
        }
    }
    void keep_pace();
    void refresh_if_due(MachineClock::RealClock::time_point now);
    void refresh();
    void lay_out();

    int output_fd_;
    ScreenMemory screen_;
    std::unique_ptr<TerminalSession> session_;
    std::unique_ptr<CellPicture> cells_;
    std::unique_ptr<PixelPicture> pixels_;
    std::optional<TerminalDrawing> drawing_;
    bool offers_pixels_ = false;
    std::vector<std::uint8_t> indices_;
    std::vector<char32_t> shown_cells_;
    bool cleared_ = true;  // the terminal shows black only: everything is drawn
    std::vector<PictureRect> changes_;
    std::chrono::nanoseconds refresh_period_{16'666'667};
    MachineClock clock_;  // after the refresh period, which it is made with
    KeyBuffer keys_;
    KeyDecoder decoder_;
    MachineClock::RealClock::time_point next_refresh_{};
    bool given_back_ = false;
    bool used_ = false;
};

static_assert(Video<TerminalDisplay>);

}  // namespace platform
