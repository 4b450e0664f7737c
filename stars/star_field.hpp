// The frame of the star field: every active star erased, moved, bound-tested
// (and respawned) and drawn, one key poll, the caption. Frames are not paced:
// the speed is the machine's.
#pragma once

#include <string_view>

#include "platform/screen/keyboard.hpp"
#include "platform/screen/video.hpp"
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
    input_ended,  // end of redirected input, or the window closed: the run ends
};

class StarField {
  public:
    StarField(platform::Video& video, platform::Keyboard& keyboard, RandomSource& random)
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

    platform::Video& video_;
    platform::Keyboard& keyboard_;
    RandomSource& random_;
    StarTable table_;
    Integer active_count_ = 0;
};

}  // namespace stars
