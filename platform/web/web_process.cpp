#include "platform/web/web_process.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace platform {

namespace {

// The page has no process to end: the program stays suspended for good once
// the page's status line tells the end (an exit would throw through the
// worker's promises and count as an error there).
// clang-format off
EM_ASYNC_JS(void, web_run_ended, (), {
    postMessage({status : "The run has ended."});
    await new Promise(function() {});
});
// clang-format on

}  // namespace

void WebProcess::exit(int /*status*/) {
    output_.show_last_picture();
    web_run_ended();
    std::abort();  // never reached: the run was suspended for good
}

}  // namespace platform
