// The paced display's sleep in the browser: the worker gets control back
// until the next animation frame (ASYNCIFY unwinds the frame loop and resumes
// it), which is when the picture drawn meanwhile goes to the screen; the
// paced display sleeps again if it woke before its wake time. With no
// picture waiting (the picture still) the sleep is a timer: an animation
// frame asked for costs the browser a frame of the page, which a still
// picture does not need. While the page
// is hidden the sleep lasts until it is shown again, so that a hidden tab
// draws nothing and does nothing; the machine clock then moves the machine up
// to real time rather than racing to catch up, and the run goes on where it
// was.
#include "platform/web/web_real_time.hpp"

#include <algorithm>
#include <chrono>

#include "platform/web/web_bridge.hpp"

namespace platform {

pc::RealTime::Clock::time_point WebRealTime::now() {
    return Clock::now();
}

namespace {

// A still picture needs no wake at each refresh: the machine then sleeps at
// least this long (a key ends the sleep at once) and runs the frames it
// missed when it wakes, which its clock allows up to 50 ms of.
constexpr std::chrono::milliseconds still_wake_interval{40};

}  // namespace

void WebRealTime::sleep_until(Clock::time_point wake) {
    const Clock::time_point now = Clock::now();
    const bool picture_waiting = !picture_waiting_ || picture_waiting_();
    if (!picture_waiting) {
        wake = std::max(wake, now + still_wake_interval);
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(wake - now).count();
    stars_sleep(milliseconds > 0 ? milliseconds : 0, picture_waiting);
}

}  // namespace platform
