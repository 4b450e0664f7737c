// The keyboard buffer of the PC: 15 keys, taken out oldest first. A key typed
// while the buffer is full is lost, as it was on the PC.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace pc {

class KeyBuffer {
  public:
    static constexpr std::size_t capacity = 15;

    // False, and the key dropped, when the buffer is full.
    bool push(std::string key) {
        if (count_ == capacity) {
            return false;
        }
        keys_[(first_ + count_) % capacity] = std::move(key);
        ++count_;
        return true;
    }

    std::optional<std::string> take() {
        if (count_ == 0) {
            return std::nullopt;
        }
        std::string key = std::move(keys_[first_]);
        first_ = (first_ + 1) % capacity;
        --count_;
        return key;
    }

  private:
    std::array<std::string, capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace pc
