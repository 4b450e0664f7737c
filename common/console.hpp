// The console as both programs use it: the system's direct console output on
// standard output, the line on standard error that names a failure, the device
// information of the standard handles, and the closing key wait's key read.
#pragma once

#include <chrono>
#include <string_view>

namespace common {

enum class StandardHandle { input, output };

class Console {
  public:
    virtual ~Console() = default;

    // Writes `bytes` to standard output. Never fails and never reports: text that
    // cannot be written (full disk, closed pipe, closed handle) is lost.
    virtual void write(std::string_view bytes) = 0;

    // Writes `bytes` to standard error, with the same rules: lost when they
    // cannot be written.
    virtual void write_error(std::string_view bytes) = 0;

    // True when the handle is the console, that is a terminal. Files, pipes and
    // other devices (the null device included) are not.
    virtual bool is_console(StandardHandle handle) = 0;

    // The key read of the closing key wait: from now on nothing typed is echoed;
    // after `pause` every key typed ahead is discarded, then one key is awaited and
    // read. The terminal's settings are put back exactly as they were, also when
    // the process is ended by a signal meanwhile.
    virtual void read_key_after_pause(std::chrono::milliseconds pause) = 0;
};

}  // namespace common
