#include "platform/screen/host_sleep.hpp"

#include <thread>

namespace platform {

void sleep_until(std::chrono::steady_clock::time_point wake) {
    std::this_thread::sleep_until(wake);
}

}  // namespace platform
