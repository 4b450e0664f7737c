// Waiting for a child that a test or benchmark started, always with a bound:
// a child that hangs fails the test instead of hanging the suite. Only the
// child named by its process id is ever waited for or signalled.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace test_support {

// The wait status of child `pid` (as waitpid gives it) once it has ended and
// been reaped; nothing when it still runs at `deadline`. It is looked at every
// few milliseconds; `meanwhile`, when given, runs between the looks instead of
// the sleep (a pseudo-terminal is drained there, so that the child never
// blocks on its output).
std::optional<int> wait_for_exit(pid_t pid, std::chrono::steady_clock::time_point deadline,
                                 const std::function<void()>& meanwhile = {});

inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout,
                                        const std::function<void()>& meanwhile = {}) {
    return wait_for_exit(pid, std::chrono::steady_clock::now() + timeout, meanwhile);
}

// Ends child `pid` as a session ends a server: SIGTERM, then SIGKILL when it
// has not ended within a few seconds; reaped either way.
void stop_child(pid_t pid, const std::function<void()>& meanwhile = {});

}  // namespace test_support
