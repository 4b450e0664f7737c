// The time-of-day service on the host: its local time.
#pragma once

#include "common/pc/time_of_day.hpp"

namespace platform {

class SystemClock final : public pc::TimeOfDayClock {
  public:
    pc::TimeOfDay time_of_day() override;
};

}  // namespace platform
