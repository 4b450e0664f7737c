// Real time in the browser: the steady clock, and a sleep that gives the
// worker's control back to the browser until the next animation frame.
#pragma once

#include "common/pc/real_time.hpp"

namespace platform {

class WebRealTime final : public pc::RealTime {
  public:
    Clock::time_point now() override;
    // Ends at the first animation frame at or after `wake`; while the page is
    // hidden, not before it is shown again.
    void sleep_until(Clock::time_point wake) override;
};

}  // namespace platform
