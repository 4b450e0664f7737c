#include "stars/star_field.hpp"

namespace stars {

FrameEnd take_key(const pc::KeyPoll& poll, Integer& active_count) {
    if (poll.input_ended) {
        return FrameEnd::input_ended;
    }
    if (poll.key == "q") {
        return FrameEnd::quit;
    }
    if (poll.key == "+") {
        active_count = static_cast<Integer>(active_count - count_step);
    }
    if (poll.key == "-") {
        active_count = static_cast<Integer>(active_count + count_step);
    }
    return FrameEnd::next_frame;
}

}  // namespace stars
