// The paced display's sleep in the browser: the worker gets control back
// until the next animation frame (ASYNCIFY unwinds the frame loop and resumes
// it), which is when the picture drawn meanwhile goes to the screen; the
// paced display sleeps again if it woke before its wake time. While the page
// is hidden the sleep lasts until it is shown again, so that a hidden tab
// draws nothing and does nothing; the machine clock then moves the machine up
// to real time rather than racing to catch up, and the run goes on where it
// was.
#include "platform/web/web_real_time.hpp"

#include "platform/web/web_bridge.hpp"

namespace platform {

pc::RealTime::Clock::time_point WebRealTime::now() {
    return Clock::now();
}

void WebRealTime::sleep_until(Clock::time_point wake) {
    const auto left = wake - Clock::now();
    const double milliseconds = std::chrono::duration<double, std::milli>(left).count();
    stars_sleep(milliseconds > 0 ? milliseconds : 0);
}

}  // namespace platform
