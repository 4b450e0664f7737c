// The console of a Linux process: standard output is file descriptor 1 and
// standard error 2, a standard handle is the console when it is a terminal, and the key read puts
// the terminal on standard input into non-canonical, no-echo mode for one byte: awaited also on a
// description that another program left non-blocking, and raw again after a stop and `fg`.
#pragma once

#include "common/console.hpp"

namespace platform {

class TerminalConsole final : public common::Console {
  public:
    void write(std::string_view bytes) override;
    void write_error(std::string_view bytes) override;
    bool is_console(common::StandardHandle handle) override;
    void read_key_after_pause(std::chrono::milliseconds pause) override;
};

}  // namespace platform
