// Real time in the browser: the steady clock, and a sleep that gives the
// worker's control back to the browser until the next animation frame.
#pragma once

#include <functional>
#include <utility>

#include "common/pc/real_time.hpp"

namespace platform {

class WebRealTime final : public pc::RealTime {
  public:
    Clock::time_point now() override;
    // While a picture waits for the screen, ends at the first animation frame
    // (at or after `wake`, as the paced display sleeps again if it woke
    // early); otherwise at `wake`, and the browser draws no frame meanwhile.
    // While the page is hidden, not before it is shown again.
    void sleep_until(Clock::time_point wake) override;
    // What tells whether a picture waits (the paced display's).
    void set_picture_waiting(std::function<bool()> picture_waiting) {
        picture_waiting_ = std::move(picture_waiting);
    }

  private:
    std::function<bool()> picture_waiting_;
};

}  // namespace platform
