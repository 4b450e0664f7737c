// The browser page as the paced display's output: the frame's picture on the
// page's canvas in the palette's colours, presented once an animation frame,
// and the keys of the page's keydown handler. The page (index.html) holds the
// canvas, queues the keys and has its own keys and buttons (full screen, Save
// picture); this side draws and takes the keys (web_bridge.hpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/pc/display_output.hpp"

namespace platform {

class WebOutput final : public pc::DisplayOutput {
  public:
    bool open(std::string& why_not) override;
    // The browser's animation frames, 60 a second where it tells nothing else.
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const override;
    [[nodiscard]] std::optional<long> picture_signal() const override;
    // Only the changed rectangles are put on the canvas, or the whole picture
    // when that is fewer pixels to hand over.
    void present(const pc::ScreenFrame& frame) override;
    // The keys pressed on the page since the last take, also after release:
    // the closing key wait reads them.
    bool take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& shown) override;
    // The page has nothing to give back: it shows the run to its end.
    void release() override {}

  private:
    void draw_all(const pc::ScreenFrame& frame);

    int width_px_ = 0;
    std::vector<std::uint8_t> rgba_;  // the canvas's picture
};

}  // namespace platform
