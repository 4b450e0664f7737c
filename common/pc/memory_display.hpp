// A display and a keyboard that live in memory only: no window, no emulated
// cost. The tests look straight at the screen memory, and the benchmark times
// the frame loop compiled for it. Offering no mode, it also stands in for a
// display that cannot be had, so that the first mode set is refused with the
// reason.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "common/pc/keyboard.hpp"
#include "common/pc/screen_memory.hpp"
#include "common/pc/video.hpp"

namespace pc {

class MemoryDisplay final : public common::DisplayModeControl {
  public:
    // With `display_present` false no mode can be set, as on a machine whose
    // display does not offer them; `refusal_reason` then tells why.
    explicit MemoryDisplay(bool display_present = true, std::string refusal_reason = {})
        : display_present_(display_present), refusal_reason_(std::move(refusal_reason)) {}

    // The services of pc::Video.
    bool set_video_mode(common::VideoMode number);
    // A graphics screen was set by a mode set, which made the display used:
    // only a pixel service that finds no pixel there (a text screen) has to
    // say so, and the frame loop stores nothing more per pixel.
    int read_pixel(int column, int row) {
        const int colour = screen_.read_pixel(column, row);
        if (colour < 0) {
            used_ = true;
        }
        return colour;
    }
    void write_pixel(int column, int row, int colour) {
        if (!screen_.write_pixel(column, row, colour)) {
            used_ = true;
        }
    }
    void place_cursor(int row, int column) {
        used_ = true;
        screen_.place_cursor(row, column);
    }
    void write_line(std::string_view text) {
        used_ = true;
        screen_.write_line(text);
    }

    common::DisplayMode current_mode() override { return screen_.mode(); }
    void set_mode(common::DisplayMode mode) override { set_video_mode(mode.number); }
    bool was_used() override { return used_; }

    ScreenMemory& screen() { return screen_; }
    [[nodiscard]] const std::string& refusal_reason() const { return refusal_reason_; }

  private:
    ScreenMemory screen_;
    bool display_present_ = true;
    std::string refusal_reason_;
    bool used_ = false;
};

static_assert(Video<MemoryDisplay>);

// Keys handed out oldest first; once the queue is empty, either "no key" or,
// after end_input(), the end of the input.
class MemoryKeyboard final : public Keyboard {
  public:
    KeyPoll poll_key() override;

    void type(std::string key) { keys_.push_back(std::move(key)); }
    void end_input() { input_ends_ = true; }
    [[nodiscard]] int polls() const { return polls_; }

  private:
    std::deque<std::string> keys_;
    bool input_ends_ = false;
    int polls_ = 0;
};

}  // namespace pc
