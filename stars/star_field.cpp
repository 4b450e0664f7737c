#include "stars/star_field.hpp"

#include <algorithm>

namespace stars {

void StarField::start() {
    active_count_ = initial_active_count;
    respawn(table_, 1, random_);
}

FrameEnd StarField::run_frame() {
    // The count is read once: a key changes it for the next frame only. Nothing
    // bounds the count itself ("+" and "-" stay symmetric in its 16-bit range),
    // but only the stars that the table holds are processed.
    const Integer frame_limit = active_count_;
    const int last_star = std::min<int>(frame_limit, star_capacity);
    for (int i = 1; i <= last_star; ++i) {
        process_star(static_cast<std::size_t>(i));
    }

    const platform::KeyPoll poll = keyboard_.poll_key();
    if (poll.input_ended) {
        return FrameEnd::input_ended;
    }
    if (poll.key == "q") {
        return FrameEnd::quit;
    }
    if (poll.key == "+") {
        active_count_ = static_cast<Integer>(active_count_ - count_step);
    }
    if (poll.key == "-") {
        active_count_ = static_cast<Integer>(active_count_ + count_step);
    }

    // Written after all stars, so it covers whatever star landed on it.
    video_.place_cursor(caption_row, caption_column);
    video_.write_line(caption);
    return FrameEnd::next_frame;
}

// A star lights only a black pixel and darkens only a white one, so a star that
// lands on a lit pixel (another star, the caption) leaves it alone.
void StarField::process_star(std::size_t i) {
    const auto star = static_cast<Integer>(i);
    if (video_.read_pixel(table_.x[i], table_.y[i]) == colour_white) {
        video_.write_pixel(table_.x[i], table_.y[i], colour_black);
    }
    table_.x[i] = static_cast<Integer>(table_.x[i] + table_.dx[i]);
    if (table_.x[i] < first_column || table_.x[i] > last_column) {
        respawn(table_, star, random_);
    }
    table_.y[i] = static_cast<Integer>(table_.y[i] + table_.dy[i]);
    if (table_.y[i] < first_row || table_.y[i] > last_row) {
        respawn(table_, star, random_);
    }
    if (video_.read_pixel(table_.x[i], table_.y[i]) == colour_black) {
        video_.write_pixel(table_.x[i], table_.y[i], colour_white);
    }
}

}  // namespace stars
