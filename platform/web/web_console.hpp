// The run-time's console in the page: its direct output (the fatal report,
// "Hit any key ...") goes on the page's text screen, as a PC writes it on the
// screen, and the closing key wait reads a key of the page; the paced display
// shows that screen as every other. The line on standard error goes to the
// browser's console.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/pc/paced_display.hpp"

namespace platform {

class WebConsole final : public common::Console {
  public:
    explicit WebConsole(pc::PacedDisplay& display) : display_(display) {}

    void write(std::string_view bytes) override;
    void write_error(std::string_view bytes) override;
    // The page is the console.
    bool is_console(common::StandardHandle /*handle*/) override { return true; }
    void read_key_after_pause(std::chrono::milliseconds pause) override;

  private:
    pc::PacedDisplay& display_;
    std::string line_;  // written up to its end of line
};

}  // namespace platform
