#include "common/pc/memory_display.hpp"

namespace pc {

bool MemoryDisplay::set_video_mode(common::VideoMode number) {
    used_ = true;
    return display_present_ && screen_.set_mode(number);
}

KeyPoll MemoryKeyboard::poll_key() {
    ++polls_;
    if (keys_.empty()) {
        return KeyPoll{input_ends_, {}};
    }
    KeyPoll poll{false, std::move(keys_.front())};
    keys_.pop_front();
    return poll;
}

}  // namespace pc
