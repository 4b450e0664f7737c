#include "platform/pc/thread_real_time.hpp"

#include <thread>

namespace platform {

pc::RealTime::Clock::time_point ThreadRealTime::now() {
    return Clock::now();
}

void ThreadRealTime::sleep_until(Clock::time_point wake) {
    std::this_thread::sleep_until(wake);
}

}  // namespace platform
