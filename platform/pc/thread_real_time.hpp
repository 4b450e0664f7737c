// Real time on a native host: the steady clock, and the thread's sleep.
#pragma once

#include "common/pc/real_time.hpp"

namespace platform {

class ThreadRealTime final : public pc::RealTime {
  public:
    Clock::time_point now() override;
    void sleep_until(Clock::time_point wake) override;
};

}  // namespace platform
