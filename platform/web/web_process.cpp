#include "platform/web/web_process.hpp"

#include <cstdlib>

#include "platform/web/web_bridge.hpp"

namespace platform {

// The page has no process to end: the program stays suspended for good once
// the page's status line tells the end.
void WebProcess::exit(int /*status*/) {
    display_.present_now();
    stars_run_ended();
    std::abort();  // never reached: the run was suspended for good
}

}  // namespace platform
