// Real time as the PC sees it from its host: what time it is, and a sleep
// until a point of it. The host hands in its own (the thread's sleep natively,
// the page's animation frames in the browser), the tests one that only moves
// when the display sleeps.
#pragma once

#include <chrono>

namespace pc {

class RealTime {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~RealTime() = default;
    virtual Clock::time_point now() = 0;
    // Returns at `wake` or later; never earlier.
    virtual void sleep_until(Clock::time_point wake) = 0;
};

}  // namespace pc
