// How the bytes that a terminal sends become the PC keyboard's key texts.
// Every byte is a key of its own (Ctrl-C is 3, "+" is "+"), except the escape
// sequences: those of the cursor, editing and function keys give 0 and the PC
// scan code, as the window's keys do; any other sequence (a late reply to a
// query, a focus or mouse report) gives no key at all. An Escape that no
// sequence follows within `escape_timeout` is the Escape key, 27.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    // A sequence arrives in one piece even over a slow link; a person cannot
    // type Escape and the next key this close together.
    static constexpr std::chrono::milliseconds escape_timeout{50};

    // Takes `bytes` received at `now` (none when only the time has moved on)
    // and appends the keys that are complete to `keys`.
    void decode(std::string_view bytes, Clock::time_point now, std::vector<std::string>& keys);

    // Whether a started sequence waits for more bytes.
    [[nodiscard]] bool waiting() const { return !pending_.empty(); }

  private:
    std::string pending_;  // the sequence begun, from its Escape on
    Clock::time_point pending_since_{};
};

}  // namespace platform
