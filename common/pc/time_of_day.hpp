// The time-of-day service: the local time of day to the hundredth of a second.
// The host's local time is platform::SystemClock (platform/pc).
#pragma once

namespace pc {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

class TimeOfDayClock {
  public:
    virtual ~TimeOfDayClock() = default;
    virtual TimeOfDay time_of_day() = 0;
};

}  // namespace pc
