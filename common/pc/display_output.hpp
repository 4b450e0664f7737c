// Where the paced display (paced_display.hpp) shows the screen: the window,
// the terminal or the page. The display decides when a refresh is due and
// when input is taken, and collects what changed; the output draws the frame
// it is handed, reads what the user did, and gives back what it took.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/pc/key_buffer.hpp"
#include "common/pc/screen_frame.hpp"

namespace pc {

class DisplayOutput {
  public:
    virtual ~DisplayOutput() = default;

    // Takes the window or the terminal, at the first mode set. False when it
    // cannot be had; `why_not` then tells why, in the words of the line on
    // standard error (maybe empty).
    virtual bool open(std::string& why_not) = 0;

    // One refresh of the open output.
    [[nodiscard]] virtual std::chrono::nanoseconds refresh_period() const = 0;

    // An output whose host says when its screen takes a picture (the page's
    // animation frames) gives the number of the last such moment, and is
    // presented once for each, whenever it comes; the others are presented at
    // their refresh period.
    [[nodiscard]] virtual std::optional<long> picture_signal() const { return std::nullopt; }

    // Shows the frame: its changes, or everything when the output needs it.
    // Called at every refresh, changes or none, so that an output can redraw
    // what it lost meanwhile.
    virtual void present(const ScreenFrame& frame) = 0;

    // Takes what the user did since the last call: the keys into `keys`; the
    // output's own keys act on `shown`, the frame last presented (the
    // window's PrintScreen). False once the output was closed or hung up.
    virtual bool take_input(KeyBuffer& keys, const ScreenFrame& shown) = 0;

    // Gives back what open() took, before the run-time writes its last words
    // or ends the process. The display still presents afterwards: an output
    // that gave its screen back (the terminal) draws nothing more, one that
    // took nothing of the user's (the window) shows the run to its end.
    virtual void release() = 0;
};

}  // namespace pc
