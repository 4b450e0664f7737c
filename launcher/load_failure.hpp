// How the process ends when loading a program failed after the launcher had
// released itself: no fatal error report, only a message (or nothing) and an
// exit code of its own. Pure.
#pragma once

#include <string_view>

#include "common/dos/process_control.hpp"

namespace launcher {

struct LoadFailureEnd {
    std::string_view message;  // written as it stands; empty for none
    int exit_code = 0;
};

LoadFailureEnd load_failure_end(common::dos::LoadFailure failure);

}  // namespace launcher
