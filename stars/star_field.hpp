// The frame of the star field: every active star erased, moved, bound-tested
// (and respawned) and drawn, one key poll, the caption. Frames are not paced:
// the speed is the machine's.
#pragma once

#include <algorithm>
#include <string_view>

#include "common/pc/keyboard.hpp"
#include "common/pc/video.hpp"
#include "stars/random_source.hpp"
#include "stars/star_table.hpp"

namespace stars {

inline constexpr Integer colour_black = 0;
inline constexpr Integer colour_white = 15;

// A star must lie in these columns and rows after its move, ends included.
inline constexpr Integer first_column = 5;
inline constexpr Integer last_column = 315;
inline constexpr Integer first_row = 5;
inline constexpr Integer last_row = 195;

inline constexpr Integer initial_active_count = 50;
inline constexpr Integer count_step = 2;

inline constexpr std::string_view caption = "VOKATRUL!";
inline constexpr Integer caption_row = 10;
inline constexpr Integer caption_column = 10;

enum class FrameEnd {
    next_frame,
    quit,         // the "q" key: the quit sequence follows
    input_ended,  // end of redirected input, or the output closed: the run ends
};

// What the frame's key poll does: "q" quits, "+" lowers the active count by
// two and "-" raises it (for the next frame), in the count's 16-bit arithmetic;
// every other key is ignored. The keys are compared as exact bytes.
FrameEnd take_key(const pc::KeyPoll& poll, Integer& active_count);

// The frame loop, compiled for the display the program runs on: its pixel
// services are the display's own inline members. The keyboard is chosen at run
// time, and polled once a frame through its interface.
template <pc::Video Display>
class StarField {
  public:
    StarField(Display& video, pc::Keyboard& keyboard, RandomSource& random)
        : video_(video), keyboard_(keyboard), random_(random) {}

    // Active count 50 and the start-up fill: star 1 respawned, stars 2 to 100
    // left as zero stars (each is respawned when a frame first reaches it).
    void start();

    FrameEnd run_frame();

    [[nodiscard]] const StarTable& table() const { return table_; }
    StarTable& table() { return table_; }
    [[nodiscard]] Integer active_count() const { return active_count_; }
    void set_active_count(Integer count) { active_count_ = count; }

  private:
    void process_star(std::size_t i);
    void move_with_respawn(std::size_t i);
    void light(Integer x, Integer y);

    Display& video_;
    pc::Keyboard& keyboard_;
    RandomSource& random_;
    StarTable table_;
    Integer active_count_ = 0;
};

template <pc::Video Display>
void StarField<Display>::start() {
    active_count_ = initial_active_count;
    respawn(table_, 1, random_);
}

template <pc::Video Display>
FrameEnd StarField<Display>::run_frame() {
    // The count is read once: a key changes it for the next frame only. Nothing
    // bounds the count itself ("+" and "-" stay symmetric in its 16-bit range),
    // but only the stars that the table holds are processed.
    const Integer frame_limit = active_count_;
    const int last_star = std::min<int>(frame_limit, star_capacity);
    for (int i = 1; i <= last_star; ++i) {
        process_star(static_cast<std::size_t>(i));
    }

    const FrameEnd end = take_key(keyboard_.poll_key(), active_count_);
    if (end != FrameEnd::next_frame) {
        return end;
    }
    // Written after all stars, so it covers whatever star landed on it.
    video_.place_cursor(caption_row, caption_column);
    video_.write_line(caption);
    return FrameEnd::next_frame;
}

// A star lights only a black pixel and darkens only a white one, so that a star
// that lands on a lit pixel (another star, the caption) leaves it alone.
template <pc::Video Display>
void StarField<Display>::process_star(std::size_t i) {
    if (video_.read_pixel(table_.x[i], table_.y[i]) == colour_white) {
        video_.write_pixel(table_.x[i], table_.y[i], colour_black);
    }
    // Most stars stay in bounds. That move is made apart from the one that may
    // respawn, so that no call to the random source comes between the star's
    // two pixels and the display's state stays at hand for the second.
    const auto x = static_cast<Integer>(table_.x[i] + table_.dx[i]);
    const auto y = static_cast<Integer>(table_.y[i] + table_.dy[i]);
    if (x >= first_column && x <= last_column && y >= first_row && y <= last_row) {
        table_.x[i] = x;
        table_.y[i] = y;
        light(x, y);
        return;
    }
    move_with_respawn(i);
    light(table_.x[i], table_.y[i]);
}

// The move, each coordinate bound-tested after its own step: a star that
// leaves the columns is respawned before its row moves.
template <pc::Video Display>
void StarField<Display>::move_with_respawn(std::size_t i) {
    const auto star = static_cast<Integer>(i);
    table_.x[i] = static_cast<Integer>(table_.x[i] + table_.dx[i]);
    if (table_.x[i] < first_column || table_.x[i] > last_column) {
        respawn(table_, star, random_);
    }
    table_.y[i] = static_cast<Integer>(table_.y[i] + table_.dy[i]);
    if (table_.y[i] < first_row || table_.y[i] > last_row) {
        respawn(table_, star, random_);
    }
}

template <pc::Video Display>
void StarField<Display>::light(Integer x, Integer y) {
    if (video_.read_pixel(x, y) == colour_black) {
        video_.write_pixel(x, y, colour_white);
    }
}

}  // namespace stars
