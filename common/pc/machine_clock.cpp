#include "common/pc/machine_clock.hpp"

namespace pc {

std::optional<MachineClock::RealClock::time_point> MachineClock::wake_time(
    RealClock::time_point now) {
    checked_at_ = machine_time_;
    if (machine_time_ < now - max_lag) {
        machine_time_ = now - max_lag;
        checked_at_ = machine_time_;
    }
    if (machine_time_ - now >= sleep_lead_) {
        return machine_time_;
    }
    return std::nullopt;
}

}  // namespace pc
