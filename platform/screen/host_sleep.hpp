// The paced display's one way to wait: the host sleeps until a point of real
// time. Natively the thread sleeps; in the browser the page gets control back
// meanwhile, and a hidden page's wait lasts until the page is shown again.
#pragma once

#include <chrono>

namespace platform {

void sleep_until(std::chrono::steady_clock::time_point wake);

}  // namespace platform
