// The emulated speed of the PC: every video and keyboard service costs a fixed
// amount of machine time, and the machine is held back (by sleeping, never by
// spinning) whenever its time runs ahead of real time, as an emulator with a
// fixed processor speed does. The animation's pace depends on it: with 50 stars
// a frame takes about 10 ms, with fewer stars less.
#pragma once

#include <chrono>
#include <optional>

namespace pc {

// The cost of each service in machine time. A frame with 50 stars makes about
// 100 pixel reads and 100 writes, one key poll, one cursor placement and nine
// characters: 9.9 ms.
namespace service_cost {
inline constexpr std::chrono::microseconds pixel_read{45};
inline constexpr std::chrono::microseconds pixel_write{45};
inline constexpr std::chrono::microseconds cursor_placement{20};
inline constexpr std::chrono::microseconds character{90};
inline constexpr std::chrono::microseconds key_poll{50};
inline constexpr std::chrono::milliseconds mode_set{5};
}  // namespace service_cost

class MachineClock {
  public:
    using RealClock = std::chrono::steady_clock;

    // Real time is looked at after this much machine time...
    static constexpr std::chrono::microseconds check_interval{500};
    // A machine further behind than this (a slow host, a wait for input) is
    // moved up instead of running in a burst to catch up.
    static constexpr std::chrono::milliseconds max_lag{50};

    // The machine sleeps once it is `sleep_lead` ahead of real time, so that
    // sleeps are few and long rather than one per service. The paced display
    // gives its output's refresh period: each refresh then shows one more
    // period of machine time.
    MachineClock(RealClock::time_point start, RealClock::duration sleep_lead)
        : machine_time_(start), checked_at_(start), sleep_lead_(sleep_lead) {}

    // Adds the cost of one service. True when it is time to look at real time.
    bool charge(RealClock::duration cost) {
        machine_time_ += cost;
        return machine_time_ - checked_at_ >= check_interval;
    }

    // Looks at real time `now`. Gives the real time to sleep until when the
    // machine runs ahead by the sleep lead or more; nothing otherwise.
    std::optional<RealClock::time_point> wake_time(RealClock::time_point now);

    [[nodiscard]] RealClock::time_point machine_time() const { return machine_time_; }

  private:
    RealClock::time_point machine_time_;
    RealClock::time_point checked_at_;
    RealClock::duration sleep_lead_;
};

}  // namespace pc
