#include "wait_for_exit.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <thread>

namespace test_support {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds look_interval = 2ms;
constexpr std::chrono::milliseconds stop_grace = 5s;

}  // namespace

std::optional<int> wait_for_exit(pid_t pid, std::chrono::steady_clock::time_point deadline,
                                 const std::function<void()>& meanwhile) {
    while (true) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        if (meanwhile) {
            meanwhile();
        } else {
            std::this_thread::sleep_for(look_interval);
        }
    }
}

void stop_child(pid_t pid, const std::function<void()>& meanwhile) {
    kill(pid, SIGTERM);
    if (!wait_for_exit(pid, stop_grace, meanwhile)) {
        kill(pid, SIGKILL);
        (void)wait_for_exit(pid, stop_grace, meanwhile);
    }
}

}  // namespace test_support
