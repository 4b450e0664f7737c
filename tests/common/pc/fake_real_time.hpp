// A real time for the paced display's tests that stands still until the
// display sleeps, and then moves to the wake time at once: the display's
// schedule is seen exactly, without waiting, whatever else the machine does.
#pragma once

#include <algorithm>
#include <chrono>

#include "common/pc/real_time.hpp"

namespace screen_test {

class FakeRealTime final : public pc::RealTime {
  public:
    Clock::time_point now() override { return now_; }
    void sleep_until(Clock::time_point wake) override {
        ++sleeps;
        now_ = std::max(now_, wake);
    }
    // Time that passes without a sleep: a slow host, a wait elsewhere.
    void pass(Clock::duration time) { now_ += time; }
    [[nodiscard]] Clock::duration since_start() const { return now_ - start; }

    // Any fixed point: the display takes only differences.
    const Clock::time_point start = Clock::time_point(std::chrono::hours(1000));
    int sleeps = 0;

  private:
    Clock::time_point now_ = start;
};

}  // namespace screen_test
