#include "platform/pc/system_clock.hpp"

#include <time.h>

namespace platform {

pc::TimeOfDay SystemClock::time_of_day() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return pc::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                         static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace platform
