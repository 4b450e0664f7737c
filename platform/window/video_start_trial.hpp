// SDL's video started first in a child process, where a crash of the window
// library costs the child and not the run: SDL's Wayland driver on a
// compositor without a seat dies of SIGSEGV as it starts. A child that a
// signal ended means that no window can be had here; forking after SDL's
// video started here would not be safe, so the trial comes first.
//
// Only where SDL may take another driver than X11 (video_start_may_crash):
// SDL's X11 driver ends a process on a lost connection by an orderly exit
// and has not been seen to crash as it starts, and a trial would cost a fork
// and a second start of SDL's video.
#pragma once

#include <string>

#include "platform/window/display_environment.hpp"

namespace platform {

// Whether SDL's start is to be tried in a child first: SDL may go to another
// display than an X server (`environment` names no driver or names one other
// than x11 alone, and DISPLAY alone is not what it names).
bool video_start_may_crash(const DisplayEnvironment& environment);

// How the child ended when it crashed on the way ("SIGSEGV", or "exit status
// 1" where a sanitizer's handler took the signal); empty when it survived,
// or took longer than a few seconds and was killed here. What the child wrote
// on standard error is passed on only when it crashed: otherwise the start
// that follows here says it again (standard_error_capture.hpp).
std::string crash_of_video_start();

}  // namespace platform
