// The run-time's console in the page: its direct output (the fatal report,
// "Hit any key ...") goes on the page's text screen, as a PC writes it on the
// screen, and the closing key wait reads a key of the page. The line on
// standard error goes to the browser's console.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/pc/paced_display.hpp"
#include "platform/web/web_output.hpp"

namespace platform {

class WebConsole final : public common::Console {
  public:
    WebConsole(pc::PacedDisplay& display, WebOutput& output, pc::RealTime& time)
        : display_(display), output_(output), time_(time) {}

    void write(std::string_view bytes) override;
    void write_error(std::string_view bytes) override;
    // The page is the console.
    bool is_console(common::StandardHandle /*handle*/) override { return true; }
    void read_key_after_pause(std::chrono::milliseconds pause) override;

  private:
    // Waits one refresh, the picture drawn meanwhile.
    void wait_a_refresh();

    pc::PacedDisplay& display_;
    WebOutput& output_;
    pc::RealTime& time_;
    std::string line_;  // written up to its end of line
};

}  // namespace platform
