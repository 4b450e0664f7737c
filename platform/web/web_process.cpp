#include "platform/web/web_process.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace platform {

namespace {

EM_JS(void, web_run_ended, (),
      { document.getElementById("status").textContent = "The run has ended."; });

}  // namespace

void WebProcess::exit(int status) {
    output_.show_last_picture();
    web_run_ended();
    std::exit(status);
}

}  // namespace platform
