// The browser page as the paced display's output: the screen's picture on the
// page's canvas in the palette's colours, the keys of the page's keydown
// handler, and the page's own keys and buttons (full screen, Save picture).
// The page (index.html) holds the canvas and queues the keys; this side draws
// and takes them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/pc/display_output.hpp"

namespace platform {

class WebOutput final : public pc::DisplayOutput {
  public:
    bool open(std::string& why_not) override;
    // Half the browser's animation frame: see the sleep (web_sleep.cpp).
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const override;
    // Only the changed rectangles are put on the canvas, or the whole picture
    // when that is fewer pixels to hand over.
    void present(pc::ScreenMemory& screen) override;
    bool take_input(pc::KeyBuffer& keys, const pc::ScreenMemory& screen) override;
    // The page has nothing to give back: it shows the run to its end.
    void release() override {}

    // Draws what the screen shows now, refresh due or not: the last picture of
    // the run before it ends.
    void show_last_picture();
    // The keys pressed on the page since the last take, also after release:
    // the closing key wait reads them.
    void take_keys(pc::KeyBuffer& keys);

  private:
    void draw_changes(pc::ScreenMemory& screen);
    void draw_all(const pc::ScreenMemory& screen);

    pc::ScreenMemory* screen_ = nullptr;  // the screen last presented
    int presented_frame_ = -1;            // the animation frame of the last refresh drawn
    int width_px_ = 0;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint8_t> rgba_;
    std::vector<pc::PictureRect> changes_;
};

}  // namespace platform
